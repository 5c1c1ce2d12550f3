#include "providers/history_provider.h"
#include "providers/order_list_totals.h"
#include "providers/start_on.h"

#include "db/db.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "models/helpers/restaurant_rows.h"
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "models/order_money.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "sync/sync_provider.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kZero = QStringView(kZeroUuid).toString();

template <class E> qint64 code(E value)
{
    return enumCode(value);
}

bool isTopLevel(const PosOrderItem &line)
{
    return line.itemParentId < 1 && !isUsableUuid(line.localParentId);
}

// The order pays the restaurant's own charges (service charge, delivery tax):
// it is the restaurant's own, or an outside channel's handed to the outside
// courier service.
bool ownCharges(const PosOrder &order)
{
    return OrderMoney::ownCharges(order);
}

constexpr qint64 kDelivery = 2;

// What the overpaid order asks again once the invoice is given back, from
// the order, its lines and its paid invoices as stored now.
double storedDueAfterRefund(DbConnection &c, const QString &orderId, const QString &invoiceId, double percent)
{
    const QList<Row> orders
        = c.query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {orderId}, .limit = 1});
    if (orders.isEmpty())
        return 0.0;
    const PosOrder order = PosOrder::fromJsonDB(orders.first());
    OrderMoney money;
    for (const Row &row : c.query(u"pos_order_item"_s, {.where = u"order_id = ?"_s, .whereArgs = {orderId}}))
        money.add(PosOrderItem::fromJsonDB(row));
    money.finish(ownCharges(order) ? percent : 0, order.deliveryPrice, order.deliveryExclusiveTax);
    QList<PosInvoice> invoices;
    for (const Row &row : c.query(u"pos_invoice"_s,
             {.where = u"order_id = ? AND status = ?"_s, .whereArgs = {orderId, code(InvoiceStatus::paid)}}))
        invoices.append(PosInvoice::fromJsonDB(row));
    return HistoryProvider::dueAfterRefund(order, money.total, invoices, invoiceId);
}

} // namespace

HistoryProvider::HistoryProvider(const Clock &clock, QObject *parent)
    : QObject(parent)
    , _clock(clock)
    , _day(clock.now())
{
    logd(u"HistoryProvider init"_s);
}

HistoryProvider::~HistoryProvider() = default;

// --- wiring ----------------------------------------------------------------------

HistoryProvider &HistoryProvider::addTo(ProviderTree &tree, const Clock &clock)
{
    auto store = std::make_unique<HistoryProvider>(clock);
    HistoryProvider &added = *store;
    tree.addDependent(std::move(store), [](QObject &provider, const ProviderTree &t) {
        const std::optional<PosSync> &last = t.sync().lastSync();
        if (!last)
            return;
        static_cast<HistoryProvider &>(provider).update(SessionProvider::session(), last);
    });
    return added;
}

void HistoryProvider::update(const std::optional<PosSession> &session, const std::optional<PosSync> &sync)
{
    if (sync && isChanged(session, sync)) {
        setSession(session);
        setLastSync(sync);
    }
}

bool HistoryProvider::isChanged(
    const std::optional<PosSession> &session, const std::optional<PosSync> &sync) const
{
    if (PosSession::isChanged(_session, session))
        return true;
    return sync && sync->syncType == PosSync::kOrders
        && (!_lastSync || _lastSync->syncDate != sync->syncDate);
}

void HistoryProvider::setSession(const std::optional<PosSession> &session)
{
    if (!PosSession::isChanged(_session, session))
        return;
    logd(u"HistoryProvider set session"_s);
    const QString before = restaurantId();
    _session = session;
    if (restaurantId() == before)
        return;
    // Nothing of the restaurant left behind stays listed, selected or shown:
    // its receipt could otherwise be cancelled from the new session, and its
    // delivery tax reach the new restaurant's receipts. Loads still under way
    // for it are dropped.
    _here = PerRestaurant {};
    ++_receiptLoads;
    ++_historyLoads;
    notify();
    if (_session)
        startGetHistory();
}

void HistoryProvider::setLastSync(const std::optional<PosSync> &sync)
{
    if (!sync || sync->syncType != PosSync::kOrders || (_lastSync && _lastSync->syncDate == sync->syncDate))
        return;
    logd(u"HistoryProvider set lastSync: "_s + logJson(sync->toJson()));
    _lastSync = sync;
    startGetHistory();
    if (!_here.selected.isEmpty())
        startGetReceipt(_here.selected);
}

void HistoryProvider::setTab(HistoryTab tab)
{
    _tab = tab;
    startGetHistory();
}

void HistoryProvider::setDay(const QDateTime &day)
{
    _day = day;
    startGetHistory();
}

void HistoryProvider::setSelected(const QString &orderId)
{
    _here.selected = orderId;
    notify();
}

void HistoryProvider::dispose()
{
    _disposed = true;
}

QString HistoryProvider::restaurantId() const
{
    return _session ? _session->restaurantId : QString();
}

QString HistoryProvider::now() const
{
    return _clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

void HistoryProvider::notify()
{
    if (!_disposed)
        emit changed();
}

void HistoryProvider::startGetHistory()
{
    startOn(
        this, [](HistoryProvider &s) { return s.getHistory(); }, u"HistoryProvider getHistory"_s);
}

void HistoryProvider::startGetReceipt(const QString &orderId)
{
    startOn(
        this,
        [orderId](HistoryProvider &s) -> QCoro::Task<> {
            auto loading = s.getReceipt(orderId);
            co_await std::move(loading);
        },
        u"HistoryProvider getReceipt"_s);
}

void HistoryProvider::reloadIfSelected(const QString &orderId)
{
    if (!orderId.isEmpty() && orderId == _here.selected)
        startGetReceipt(orderId);
}

// --- the list ----------------------------------------------------------------------

QString HistoryProvider::historyStatement(QVariantList &args) const
{
    // The ids and every other value are bound arguments.
    // The total is made from the sums of the lines by the order's own routine.
    QString sql = u"SELECT o.*, "_s + order_list_totals::sumsColumns()
        + u"(SELECT group_concat(IFNULL(mi.name, oi.name) || '[oid]' || IFNULL(oi.component_id, ''), "_s
          u"'[oi]') FROM pos_order_item oi LEFT JOIN pos_menu mi ON oi.menu_id = mi.id AND "_s
        + restaurant_rows::joinedWithin(u"mi"_s, u"o.restaurant_id"_s)
        + u" WHERE oi.order_id = o.id AND oi.item_parent_id = 0 "_s
          u"AND (IFNULL(oi.local_parent_id, '') = '' OR oi.local_parent_id = ?)) AS dishes "_s
          u"FROM pos_order o WHERE o.restaurant_id = ? AND o.status >= ? AND o.status_kitchen IN (?, ?)"_s;
    args << kZero << restaurantId() << code(OrderStatus::paid) << code(OrderStatusKitchen::processed)
         << code(OrderStatusKitchen::removed);
    switch (_tab) {
    case HistoryTab::all:
        break;
    case HistoryTab::cash:
        sql += u" AND o.payment_method = ?"_s;
        args << code(PosPaymentMethod::cash);
        break;
    case HistoryTab::card:
        sql += u" AND o.payment_method = ?"_s;
        args << code(PosPaymentMethod::card);
        break;
    case HistoryTab::refunds:
        sql += u" AND o.status = ?"_s;
        args << code(OrderStatus::canceled);
        break;
    }
    sql += u" AND SUBSTR(o.updated, 1, 10) = ? ORDER BY o.updated DESC"_s;
    args << _day.toString(u"yyyy-MM-dd"_s);
    return sql;
}

QCoro::Task<> HistoryProvider::getHistory()
{
    logd(u"HistoryProvider getHistory: "_s + (_session ? logJson(_session->toJson()) : u"null"_s));
    if (!_session)
        co_return;
    QPointer<HistoryProvider> self(this);
    const quint64 load = ++_historyLoads;
    QVariantList args;
    const QString sql = historyStatement(args);
    auto reading = DB::rawQuery(args, sql);
    const QList<Row> rows = co_await std::move(reading);
    // A later load (another day or tab) has the last word.
    if (!self || load != _historyLoads)
        co_return;
    QList<PosOrder> orders;
    orders.reserve(rows.size());
    const double serviceChargePercent = RestaurantProvider::serviceCharge();
    for (const Row &row : rows) {
        orders.append(PosOrder::fromJsonDB(row));
        orders.last().total = order_list_totals::totalOf(orders.last(), row, serviceChargePercent);
    }
    _here.orders = std::move(orders);
    notify();
}

// --- the receipt -------------------------------------------------------------------

void HistoryProvider::addTaxes(const PosOrderItem &line, QList<PosTaxData> &summary)
{
    const double base = roundDouble(line.price * double(line.quantity) - line.discount - line.discountPromo);
    for (const PosTaxData &tax : line.taxData)
        PosTaxData::addTo(summary, tax, PosOrderItem::calculateSingleTax(base, tax), base);
}

QCoro::Task<std::optional<PosOrder>> HistoryProvider::getReceipt(QString orderId)
{
    logd(u"HistoryProvider getReceipt"_s);
    QPointer<HistoryProvider> self(this);
    const quint64 load = ++_receiptLoads;
    _here.receipt = Receipt {};
    const auto current = [&] { return self && load == _receiptLoads; };

    // Only an order of the signed-in restaurant is a receipt of this session.
    auto readingOrder = DB::query(u"pos_order"_s,
        {.where = u"id = ? AND restaurant_id = ?"_s, .whereArgs = {orderId, restaurantId()}, .limit = 1});
    const QList<Row> orderRows = co_await std::move(readingOrder);
    if (orderRows.isEmpty())
        co_return std::nullopt;
    Receipt r;
    PosOrder order = PosOrder::fromJsonDB(orderRows.first());
    order.formatDates();
    r.order = order;

    if (!order.clientId.isEmpty()) {
        auto reading = DB::query(u"pos_client"_s,
            restaurant_rows::scoped(DbQuery {.where = u"id = ?"_s, .whereArgs = {order.clientId}, .limit = 1},
                order.restaurantId));
        const QList<Row> rows = co_await std::move(reading);
        if (!rows.isEmpty())
            r.client = PosClient::fromJsonDB(rows.first());
    }
    const bool delivery = order.orderType == kDelivery;
    if (delivery && self && !_here.deliveryConfig) {
        const QString restaurant = restaurantId();
        auto reading = DB::query(u"pos_delivery_config"_s,
            {.where = u"restaurant_id = ?"_s, .whereArgs = {restaurant}, .limit = 1});
        const QList<Row> rows = co_await std::move(reading);
        // Kept only while the session is still on that restaurant.
        if (self && !rows.isEmpty() && restaurantId() == restaurant)
            _here.deliveryConfig = PosDeliveryConfig::fromJsonDB(rows.first());
    }
    if (delivery && (order.clientAddressId != 0 || !order.clientAddressSid.isEmpty())) {
        const bool byId = order.clientAddressId != 0;
        auto reading = DB::query(u"pos_client_address"_s,
            restaurant_rows::scoped(
                DbQuery {.where = byId ? u"id = ?"_s : u"sync_id = ?"_s,
                    .whereArgs = {byId ? QVariant(order.clientAddressId) : QVariant(order.clientAddressSid)},
                    .limit = 1},
                order.restaurantId));
        const QList<Row> rows = co_await std::move(reading);
        if (!rows.isEmpty())
            r.address = PosClientAddress::fromJsonDB(rows.first());
    }

    auto readingInvoices = DB::query(u"pos_invoice"_s,
        {.where = u"order_id = ? AND status IN (?, ?)"_s,
            .whereArgs = {order.id, code(InvoiceStatus::paid), code(InvoiceStatus::removed)},
            .order = u"created ASC"_s});
    const QList<Row> invoiceRows = co_await std::move(readingInvoices);
    for (const Row &row : invoiceRows) {
        PosInvoice invoice = PosInvoice::fromJsonDB(row);
        invoice.formatDates();
        r.invoices.append(invoice);
    }
    r.tips = ReceivedMoney::of(r.invoices).tips;

    auto readingLines = DB::query(u"pos_order_item"_s, {.where = u"order_id = ?"_s, .whereArgs = {order.id}});
    const QList<Row> lineRows = co_await std::move(readingLines);
    if (!current())
        co_return order;

    OrderMoney money;
    for (const Row &row : lineRows) {
        PosOrderItem line = PosOrderItem::fromJsonDB(row);
        money.add(line);
        addTaxes(line, r.taxData);
        if (!isTopLevel(line)) {
            r.options[line.getItemParentId()].append(line);
            continue;
        }
        if (line.isMulti()) {
            line.isFragment = r.members.contains(line.componentId);
            r.members[line.componentId].append(line);
        }
        r.items.append(line);
    }

    const bool own = ownCharges(order);
    if (delivery && order.deliveryPrice > 0 && _here.deliveryConfig && _here.deliveryConfig->taxData && own) {
        const PosTaxData &tax = *_here.deliveryConfig->taxData;
        PosTaxData::addTo(
            r.taxData, tax, PosOrderItem::calculateSingleTax(order.deliveryPrice, tax), order.deliveryPrice);
    }
    money.finish(
        own ? RestaurantProvider::serviceCharge() : 0, order.deliveryPrice, order.deliveryExclusiveTax);
    r.subtotal = money.subtotal;
    r.discounts = money.discounts;
    r.discountsPromo = money.discountsPromo;
    r.serviceCharge = money.serviceCharge;
    r.total = money.total;
    _here.receipt = std::move(r);
    notify();
    co_return order;
}

HistoryProvider::Lines HistoryProvider::getItemOptions(const PosOrderItem &line) const
{
    const ItemId identity = line.getItemId();
    const ItemId other = line.getItemId(false);
    Lines out = _here.receipt.options.value(identity);
    if (other != identity)
        out += _here.receipt.options.value(other);
    return out;
}

HistoryProvider::Lines HistoryProvider::getItemOptionsAll(const PosOrderItem &line) const
{
    if (line.isMulti() && _here.receipt.members.contains(line.componentId)) {
        Lines out;
        for (const PosOrderItem &member : _here.receipt.members.value(line.componentId))
            out += getItemOptions(member);
        return out;
    }
    return getItemOptions(line);
}

HistoryProvider::Lines HistoryProvider::getItemMembers(const PosOrderItem &line) const
{
    if (line.isMulti() && _here.receipt.members.contains(line.componentId))
        return _here.receipt.members.value(line.componentId);
    return {line};
}

// --- writes ------------------------------------------------------------------------

QCoro::Task<> HistoryProvider::markOrder(QString orderId)
{
    auto marking = SyncProvider::skipOrder(std::move(orderId));
    co_await std::move(marking);
}

QCoro::Task<bool> HistoryProvider::writeOrder(QString orderId, std::function<void(DbConnection &)> job)
{
    QPointer<HistoryProvider> self(this);
    // The write is checked against the restaurant signed in when it was
    // asked for: an order of another restaurant is never touched.
    const QString restaurant = restaurantId();
    // Marked before and after the write: a merge that starts on either side
    // of the commit keeps the local change.
    {
        auto marking = markOrder(orderId);
        co_await std::move(marking);
    }
    auto opening = DB::getDb();
    DbHandle db = co_await std::move(opening);
    auto writing = db.transaction([orderId, restaurant, job = std::move(job)](DbConnection &c) {
        const QList<Row> own = c.query(u"pos_order"_s,
            {.where = u"id = ? AND restaurant_id = ?"_s, .whereArgs = {orderId, restaurant}, .limit = 1});
        if (restaurant.isEmpty() || own.isEmpty())
            return false;
        job(c);
        return true;
    });
    const bool written = co_await std::move(writing);
    if (self)
        reloadIfSelected(orderId);
    auto marking = markOrder(orderId);
    co_await std::move(marking);
    co_return written;
}

QCoro::Task<std::optional<OrderStatus>> HistoryProvider::cancel(PosOrder order)
{
    if (!_session)
        co_return std::nullopt;
    // The order is judged as it is stored when the cancel runs, found by its
    // id: a receipt cancelled meanwhile (here or on another till) gives its
    // loyalty bonus back once, and the bonus given back is the one stored,
    // never a figure copied when the question opened.
    const QString at = now();
    const QString orderId = order.id;
    auto cancelled = std::make_shared<bool>(false);
    auto writing = writeOrder(orderId, [orderId, at, cancelled](DbConnection &c) {
        const QList<Row> stored
            = c.query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {orderId}, .limit = 1});
        if (stored.isEmpty())
            return;
        const PosOrder current = PosOrder::fromJsonDB(stored.first());
        if (current.status != OrderStatus::paid)
            return;
        c.rawUpdate(u"UPDATE pos_invoice SET status = ?, updated = ?, sync_date = 0 WHERE order_id = ?"_s,
            {code(InvoiceStatus::removed), at, orderId});
        c.rawUpdate(u"UPDATE pos_order SET status = ?, updated = ?, sync_date = 0 WHERE id = ?"_s,
            {code(OrderStatus::canceled), at, orderId});
        *cancelled = true;
        // The loyalty bonus paid with the order goes back to the customer.
        if (current.clientId.isEmpty() || current.paidBonus <= 0)
            return;
        const QList<Row> customers = c.query(u"pos_client"_s,
            restaurant_rows::scoped(
                DbQuery {.where = u"id = ?"_s, .whereArgs = {current.clientId}, .limit = 1},
                current.restaurantId));
        if (customers.isEmpty())
            return;
        const PosClient customer = PosClient::fromJsonDB(customers.first());
        c.rawUpdate(
            u"UPDATE pos_client SET bonus_account = ?, sync_date = 0"_s + restaurant_rows::whereKey(u"id"_s),
            restaurant_rows::bind(
                {roundDouble(customer.bonusAccount + current.paidBonus), customer.id}, current.restaurantId));
    });
    if (!co_await std::move(writing) || !*cancelled)
        co_return std::nullopt;
    co_return OrderStatus::canceled;
}

QCoro::Task<std::optional<InvoiceStatus>> HistoryProvider::cancelInvoice(PosInvoice invoice)
{
    if (!_session)
        co_return std::nullopt;
    // The order is marked like the other writes, so that a synchronisation
    // answer that still carries the payment as paid does not undo the refund.
    const QString stamp = now();
    const QString orderId = invoice.orderId;
    const QString invoiceId = invoice.id;
    const double percent = RestaurantProvider::serviceCharge();
    // Whether the order asks again for money is decided from its rows as
    // stored in the same transaction, never from the receipt shown: a reload
    // of the panel (a sync round) may have emptied it, and another till may
    // have changed the order since it was read.
    auto writing = writeOrder(orderId, [orderId, invoiceId, stamp, percent](DbConnection &c) {
        const bool reopen = storedDueAfterRefund(c, orderId, invoiceId, percent) > 0;
        // Exactly the refunded payment is cancelled, or nothing is written.
        if (c.rawUpdate(u"UPDATE pos_invoice SET status = ?, updated = ?, sync_date = 0 WHERE id = ?"_s,
                {code(InvoiceStatus::removed), stamp, invoiceId})
            != 1)
            throw HandledException(u"invoice_not_found"_s);
        if (reopen) {
            c.rawUpdate(
                u"UPDATE pos_order SET status = ?, updated = ?, sync_date = 0 WHERE id = ? AND status = ?"_s,
                {code(OrderStatus::isNew), stamp, orderId, code(OrderStatus::paid)});
        }
    });
    // A payment of an order this restaurant does not hold is not recorded:
    // said so, never taken for done.
    if (!co_await std::move(writing))
        throw HandledException(u"invoice_not_found"_s);
    co_return InvoiceStatus::removed;
}

QCoro::Task<double> HistoryProvider::dueAfterRefund(PosInvoice invoice)
{
    const QString restaurant = restaurantId();
    const double percent = RestaurantProvider::serviceCharge();
    const QString orderId = invoice.orderId;
    const QString invoiceId = invoice.id;
    auto opening = DB::getDb();
    DbHandle db = co_await std::move(opening);
    auto reading = db.transaction([orderId, invoiceId, restaurant, percent](DbConnection &c) {
        // Only an order of the signed-in restaurant is asked about.
        if (restaurant.isEmpty()
            || c.query(u"pos_order"_s,
                    {.where = u"id = ? AND restaurant_id = ?"_s,
                        .whereArgs = {orderId, restaurant},
                        .limit = 1})
                   .isEmpty())
            return 0.0;
        return storedDueAfterRefund(c, orderId, invoiceId, percent);
    });
    co_return co_await std::move(reading);
}

double HistoryProvider::dueAfterRefund(
    const PosOrder &order, double total, const QList<PosInvoice> &invoices, const QString &invoiceId)
{
    qint64 kept = 0;
    qint64 received = 0;
    for (const PosInvoice &other : invoices) {
        if (other.status != InvoiceStatus::paid || other.orderId != order.id)
            continue;
        received += OrderMoney::centsOf(other.amount);
        if (other.id != invoiceId)
            kept += OrderMoney::centsOf(other.amount);
    }
    // Only a paid order that was overpaid is opened again, and only when the
    // refund gives back more than its surplus. Any other refund leaves the
    // order as it is (a paid or closed order stays so), the payment shown
    // as cancelled.
    if (order.status != OrderStatus::paid || received - OrderMoney::centsOf(total) < 1)
        return 0.0;
    const qint64 due = OrderMoney::centsOf(total) - kept;
    return due >= 1 ? double(due) / 100.0 : 0.0;
}

QCoro::Task<> HistoryProvider::sendReceipt(QString orderId, QString series)
{
    QString sql = u"UPDATE pos_order SET receipt_email = ?, "_s;
    QVariantList args {code(ReceiptEmail::send)};
    if (!series.isEmpty()) {
        sql += u"extended_invoice = ?, "_s;
        args << series;
    }
    // An e-mail already queued is left as it is.
    sql += u"updated = ?, sync_date = 0 WHERE id = ? AND receipt_email <> ?"_s;
    args << now() << orderId << code(ReceiptEmail::send);
    auto writing = writeOrder(orderId, [sql, args](DbConnection &c) { c.rawUpdate(sql, args); });
    co_await std::move(writing);
}

QCoro::Task<> HistoryProvider::extendReceipt(QString orderId, QString series)
{
    QPointer<HistoryProvider> self(this);
    const QVariantList args {series, now(), orderId};
    auto writing = writeOrder(orderId, [args](DbConnection &c) {
        c.rawUpdate(
            u"UPDATE pos_order SET extended_invoice = ?, updated = ?, sync_date = 0 WHERE id = ?"_s, args);
    });
    co_await std::move(writing);
    // The receipt shown is complete again, with its series, when this ends:
    // the fiscal receipt is printed from it.
    if (self && orderId == _here.selected) {
        auto reloading = getReceipt(orderId);
        co_await std::move(reloading);
    }
}

} // namespace quelby

#include "stores/report_store.h"

#include "helpers/log_helper.h"
#include "models/helpers/date_text.h"
#include "models/helpers/report_language.h"
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "models/order_money.h"
#include "models/pos_invoice.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Bound values of one statement stay well below SQLite's limit.
constexpr qsizetype kIdsPerStatement = 500;

QVariant code(auto value)
{
    return QVariant(enumCode(value));
}

// The orders of a report with their lines and paid invoices, by order id.
struct ShiftOrders
{
    QList<PosOrder> orders;
    QHash<QString, QList<PosOrderItem>> lines;
    QHash<QString, QList<PosInvoice>> invoices;
};

// "Created since the shift began", on stored local texts that carry no
// offset. On the night the clocks go back the texts of the repeated hour
// name two instants each and their order as texts is not the order of time:
// a shift opened at the first 02:45 is followed, half an hour later, by the
// second 02:15. So the statement reads from a bound lowered by the hour
// repeated around the start, and each order read counts when the latest
// instant its text may name is not before the earliest one the start's
// may: an order that may belong to the shift is never left out (one made
// at the first 02:15, before a start at the first 02:45, cannot be told
// from one of the second 02:15 and counts too). Texts that do not read as
// dates are compared as texts.
class CreatedSince
{
public:
    explicit CreatedSince(QString start)
        : _start(std::move(start))
        , _startFirst(localPasses(parseDateText(_start)).first)
    { }

    // The lowest `created` text an order of the shift can have.
    QString lowestText() const
    {
        if (!_startFirst.isValid())
            return _start;
        const qint64 back
            = _startFirst.addSecs(-kAround).offsetFromUtc() - _startFirst.addSecs(kAround).offsetFromUtc();
        if (back <= 0)
            return _start;
        const QDateTime wall(_startFirst.date(), _startFirst.time(), Qt::UTC);
        return wall.addSecs(-back).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }

    bool operator()(const QString &created) const
    {
        const QDateTime order = parseDateText(created);
        if (!_startFirst.isValid() || !order.isValid())
            return created >= _start;
        return localPasses(order).last >= _startFirst;
    }

private:
    // Wide enough to hold the change of offset around the start.
    static constexpr qint64 kAround = 6 * 3600;

    QString _start;
    QDateTime _startFirst;
};

// One job: the orders created since the shift began, then their lines and
// paid invoices, so no write comes between them. The statement's last
// argument is the lowest creation text.
QCoro::Task<ShiftOrders> readShiftOrders(QVariantList args, QString sql, CreatedSince since)
{
    args.append(since.lowestText());
    auto reading = storeReads([args, sql, since](DbConnection &db) {
        ShiftOrders out;
        const QList<Row> orderRows = db.rawQuery(args, sql);
        QStringList ids;
        for (const Row &row : orderRows) {
            PosOrder order = PosOrder::fromJsonDB(row);
            if (!since(order.created))
                continue;
            ids.append(order.id);
            out.orders.append(std::move(order));
        }
        for (qsizetype from = 0; from < ids.size(); from += kIdsPerStatement) {
            const QStringList chunk = ids.mid(from, kIdsPerStatement);
            QStringList marks;
            marks.fill(u"?"_s, chunk.size());
            const QString in = u"order_id IN ("_s + marks.join(u',') + u')';
            QVariantList chunkArgs;
            for (const QString &id : chunk)
                chunkArgs.append(id);
            const QList<Row> lineRows = db.query(u"pos_order_item"_s, {.where = in, .whereArgs = chunkArgs});
            for (const Row &row : lineRows) {
                PosOrderItem line = PosOrderItem::fromJsonDB(row);
                out.lines[line.orderId].append(line);
            }
            chunkArgs.append(code(InvoiceStatus::paid));
            const QList<Row> invoiceRows
                = db.query(u"pos_invoice"_s, {.where = in + u" AND status = ?"_s, .whereArgs = chunkArgs});
            for (const Row &row : invoiceRows) {
                PosInvoice invoice = PosInvoice::fromJsonDB(row);
                out.invoices[invoice.orderId].append(invoice);
            }
        }
        return out;
    });
    co_return co_await reading;
}

// An order's value as the order itself adds it up (OrderMoney); the service
// charge and the delivery tax apply only to orders of this restaurant's own
// channels.
double orderValue(const PosOrder &order, const QList<PosOrderItem> &lines, double serviceCharge)
{
    const bool own = order.externalSystem.isEmpty();
    OrderMoney money;
    for (const PosOrderItem &line : lines)
        money.add(line);
    money.finish(own ? serviceCharge : 0, order.deliveryPrice, own ? order.deliveryExclusiveTax : 0);
    return money.total;
}

bool isTopLevel(const PosOrderItem &line)
{
    return line.itemParentId == 0 && (line.localParentId.isEmpty() || line.localParentId == kZeroUuid);
}

// The value-added tax contained in a paid delivery charge joins the report's
// tax entries.
void addDeliveryTax(
    CashShiftReport &report, const PosOrder &order, const std::optional<PosDeliveryConfig> &config)
{
    if (order.orderType != 2 || order.deliveryPrice <= 0 || !config || !order.externalSystem.isEmpty())
        return;
    if (!config->taxData || config->taxData->taxType != TaxType::valueAdded)
        return;
    const PosTaxData &tax = *config->taxData;
    // Taken as the lines' arithmetic takes it: a rate of -100 % or below
    // contains no tax, rather than an infinite amount.
    report.addTax(tax, PosOrderItem::calculateSingleTax(order.deliveryPrice, tax), order.deliveryPrice);
}

qint64 guestsOf(const PosOrder &order, const QList<PosOrderItem> &lines)
{
    QSet<qint64> groupings;
    for (const PosOrderItem &line : lines) {
        if (line.grouping > 0)
            groupings.insert(line.grouping);
    }
    if (!groupings.isEmpty())
        return groupings.size();
    return std::max<qint64>(order.guestCount, 1);
}

} // namespace

ReportStore::ReportStore(StoreContext context, CacheSource cache)
    : _context(std::move(context))
    , _cache(std::move(cache))
{ }

qint64 ReportStore::getFilterId(const QString &menuId, const Cache &cache)
{
    QString id = menuId;
    QSet<QString> seen;
    while (cache.menuMap.contains(id)) {
        if (seen.contains(id))
            return 0;
        seen.insert(id);
        id = cache.menuMap.value(id).parentId;
    }
    if (id.isEmpty())
        return 0;
    for (const PosMenu &category : cache.topCategories) {
        if (category.id == id)
            return category.filterId;
    }
    return 0;
}

QCoro::Task<std::optional<CashShiftReport>> ReportStore::getCashShiftReport(PosCashShift shift)
{
    logd(u"RestaurantProvider getCashShiftReport"_s);
    const std::optional<PosSession> session = _context.session();
    if (!session)
        co_return std::nullopt;
    const Cache cache = _cache ? _cache() : Cache {};
    CashShiftReport report(_context.nowText());

    QString condition = u"o.restaurant_id = ? AND o.status IN (?, ?, ?) AND o.close_reason <> ?"_s;
    QVariantList args {session->restaurantId, code(OrderStatus::paid), code(OrderStatus::removed),
        code(OrderStatus::canceled), code(OrderCloseReason::waste)};
    if (cache.restaurant) {
        condition += u" AND o.status_kitchen IN (?, ?)"_s;
        args << code(OrderStatusKitchen::processed) << code(OrderStatusKitchen::removed);
    }
    condition += u" AND o.created >= ?"_s;
    auto reading = readShiftOrders(args,
        u"SELECT o.* FROM pos_order o WHERE "_s + condition + u" ORDER BY o.created"_s,
        CreatedSince(shift.startDate));
    const ShiftOrders data = co_await reading;
    if (data.orders.isEmpty())
        co_return report;

    report.firstNum = data.orders.first().code;
    report.lastNum = data.orders.last().code;
    report.taxData = {};
    QMap<PosPaymentMethod, double> takings;
    QMap<PosPaymentMethod, double> tips;
    QHash<qint64, double> sales;
    qint64 paidCount = 0;

    for (const PosOrder &order : data.orders) {
        const QList<PosOrderItem> lines = data.lines.value(order.id);
        const bool paid = order.status == OrderStatus::paid;
        qint64 quantity = 0;
        double discount = 0;
        const double value = orderValue(order, lines, cache.serviceCharge);
        for (const PosOrderItem &line : lines) {
            if (paid) {
                if (isTopLevel(line))
                    quantity += line.quantity;
                discount += line.discount + line.discountPromo;
                report.calcTaxTotal(line);
                sales[getFilterId(line.menuId, cache)] += double(line.quantity) * line.price;
            }
        }
        if (paid)
            addDeliveryTax(report, order, cache.deliveryConfig);

        if (paid) {
            report.clients += 1;
            report.guests += guestsOf(order, lines);
            report.total += value;
            report.discounts += discount;
            report.qty += quantity;
            for (const PosInvoice &invoice : ReceivedMoney::of(data.invoices.value(order.id)).invoices) {
                takings[invoice.paymentMethod] += invoice.amount + invoice.tips;
                if (invoice.tips > 0)
                    tips[invoice.paymentMethod] += invoice.tips;
            }
            if (order.orderType == 0) {
                report.indoorQty += 1;
                report.indoorTotal += value;
            } else {
                report.outdoorQty += 1;
                report.outdoorTotal += value;
            }
            paidCount += 1;
        } else if (order.status == OrderStatus::canceled) {
            report.totalCanceled += value;
            report.qtyCanceled += 1;
        } else if (order.status == OrderStatus::removed) {
            report.totalRemoved += value;
            report.qtyRemoved += 1;
        }
    }

    QList<CashShiftReportRow> paymentRows;
    QList<CashShiftReportRow> tipRows;
    for (auto it = cache.paymentTypes.cbegin(); it != cache.paymentTypes.cend(); ++it) {
        paymentRows.append(CashShiftReportRow::value(it->name, reportAmount(takings.value(it.key()))));
        tipRows.append(CashShiftReportRow::value(it->name, reportAmount(tips.value(it.key()))));
    }
    const QString language = cache.restaurant ? cache.restaurant->languageApp : QString();
    QList<CashShiftReportRow> groupRows;
    for (const PosMenuFilter &filter : cache.menuFilters)
        groupRows.append(
            CashShiftReportRow::value(filter.getName(language), reportAmount(sales.value(filter.id))));
    report.paymentTypes = paymentRows;
    report.menuGroups = groupRows;
    report.tips = tipRows;
    report.avg = paidCount >= 1 ? report.total / double(paidCount) : 0;
    co_return report;
}

QCoro::Task<std::optional<CouriersReport>> ReportStore::getCouriersReport(PosCashShift shift)
{
    logd(u"RestaurantProvider getCouriersReport"_s);
    const std::optional<PosSession> session = _context.session();
    if (!session)
        co_return std::nullopt;
    const Cache cache = _cache ? _cache() : Cache {};
    CouriersReport report(_context.nowText());

    const QVariantList args {session->restaurantId, 2, QString::fromUtf16(kZeroUuid),
        code(OrderStatusKitchen::delivered), code(OrderStatusKitchen::processed)};
    auto reading = readShiftOrders(args,
        u"SELECT o.* FROM pos_order o WHERE o.restaurant_id = ? AND o.order_type = ? "
        u"AND o.courier_id <> '' AND o.courier_id <> ? AND o.status_kitchen IN (?, ?) "
        u"AND o.created >= ? ORDER BY o.courier_id, o.created"_s,
        CreatedSince(shift.startDate));
    const ShiftOrders data = co_await reading;
    if (data.orders.isEmpty())
        co_return report;

    QList<CouriersReportRow> rows;
    for (const PosOrder &order : data.orders) {
        CouriersReportRow row;
        row.courierId = order.courierId;
        row.orderId = order.id;
        row.code = order.code;
        row.total = orderValue(order, data.lines.value(order.id), cache.serviceCharge);
        row.status = order.status;
        row.statusKitchen = order.statusKitchen;
        row.date = order.created;
        PaymentMethodAmounts methods;
        double paid = 0;
        // Tips are not part of what settles the order.
        for (const PosInvoice &invoice : ReceivedMoney::of(data.invoices.value(order.id)).invoices) {
            methods.add(invoice.paymentMethod, invoice.amount);
            paid = roundDouble(paid + invoice.amount);
        }
        row.paymentMethods = methods;
        row.due = paid >= row.total ? 0 : roundDouble(row.total - paid);
        rows.append(row);
    }
    report.data = rows;
    co_return report;
}

} // namespace quelby

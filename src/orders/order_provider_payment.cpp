// Payment of the open order into invoices: one paid invoice per payment
// method, the invoice lines, the invoice number and the special discount of a
// payment that completes the order, all in one transaction.
#include "db/db.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/api/api_response.h"
#include "models/helpers/restaurant_rows.h"
#include "models/helpers/round_double.h"
#include "models/pos_loyalty_config.h"
#include "models/pos_restaurant.h"
#include "network/dojo_api.h"
#include "orders/order_provider.h"
#include "orders/order_rows.h"
#include "orders/payment_methods.h"
#include "sync/sync_provider.h"

#include <QCoroTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

using namespace payment;

QCoro::Task<double> OrderProvider::allowedBonus(double asked, double amount)
{
    const double balance = _client ? _client->bonusAccount : 0.0;
    if (asked <= 0 || balance <= 0 || !_session)
        co_return 0.0;
    auto reading = DB::query(u"pos_loyalty_config"_s,
        {.where = u"restaurant_id = ?"_s, .whereArgs = {_session->restaurantId}, .limit = 1});
    const QList<Row> rows = co_await std::move(reading);
    std::optional<PosLoyaltyConfig> config;
    if (!rows.isEmpty())
        config = PosLoyaltyConfig::fromJsonDB(rows.first());
    co_return roundDouble(
        std::max(0.0, std::min(asked, PosLoyaltyConfig::maxBonus(balance, config, amount))));
}

void OrderProvider::refuseCutBonus(
    const PaymentExtras &extras, const std::optional<PosInvoice> &dojoInvoice, double asked, double allowed)
{
    // Another till's round lowered the customer's balance after the bonus was
    // confirmed: the rest would be left due without a word. Nothing is
    // written; the form shows the bonus the balance allows now.
    if (extras.confirmedDue && !dojoInvoice && cents(allowed) < cents(asked))
        throw std::runtime_error("bonus_changed");
}

double OrderProvider::applySpecialDiscount(double amount, PosOrderItem &line, OrderBatch &batch) const
{
    const double net = roundDouble(line.price * double(line.quantity) - line.discount - line.discountPromo);
    const double exclusiveBefore = line.exclusiveTax;
    const double gross = roundDouble(net + exclusiveBefore);
    const double part = std::min(gross, amount);
    if (part <= 0)
        return amount;
    double divisor = 1;
    for (const PosTaxData &tax : std::as_const(line.taxData)) {
        if (tax.taxType == TaxType::sales)
            divisor = roundDouble(divisor + tax.percent / 100);
    }
    const double netPart = roundDouble(part / divisor);
    line.discount = roundDouble(line.discount + netPart);
    line.calculateTax();
    batch.execute(u"UPDATE pos_order_item SET discount = ?, inclusive_tax = ?, exclusive_tax = ?"_s
            + order_rows::keyCondition(line),
        QVariantList {line.discount, line.inclusiveTax, line.exclusiveTax} + order_rows::keyValues(line));
    return roundDouble(amount - netPart - (exclusiveBefore - line.exclusiveTax));
}

double OrderProvider::spreadSpecialDiscount(
    double amount, QList<PosOrderItem> &lines, OptionMap &optionMap, OrderBatch &batch) const
{
    for (PosOrderItem &line : lines) {
        if (line.status == OrderItemStatus::paid)
            continue;
        amount = applySpecialDiscount(amount, line, batch);
        if (cents(amount) == 0)
            return amount;
        for (const PosOrderItem &option : itemOptions(line, optionMap)) {
            const auto [key, index] = itemOptionIndex(line, option.menuId, optionMap);
            if (index < 0)
                continue;
            PosOrderItem &located = optionMap[key][index];
            if (located.status == OrderItemStatus::paid)
                continue;
            amount = applySpecialDiscount(amount, located, batch);
            if (cents(amount) == 0)
                return amount;
        }
    }
    return amount;
}

double OrderProvider::specialDiscountPlaced(double amount, const QString &invoiceId) const
{
    if (amount <= 0)
        return 0;
    OrderBatch unused;
    if (!invoiceId.isEmpty()) {
        if (!_draftInvoice || _draftInvoice->id != invoiceId)
            return 0;
        const DraftLines lines
            = payDraftLines(draftQuantities(_draftInvoice->invoiceItems), amount, {}, unused);
        return roundDouble(amount - lines.left);
    }
    QList<PosOrderItem> lines = _items;
    OptionMap options = _options;
    const double left = spreadSpecialDiscount(amount, lines, options, unused);
    return roundDouble(amount - left);
}

double OrderProvider::dueBefore(const std::optional<PosInvoice> &card) const
{
    qint64 paid = 0;
    for (const PosInvoice &invoice : std::as_const(_invoices)) {
        if (invoice.status == InvoiceStatus::paid && !(card && invoice.id == card->id))
            paid += cents(invoice.amount);
    }
    // Summed as the totals sum them: without a card charge, this is the
    // amount due the order shows.
    return double(std::max<qint64>(0, cents(_total) - paid)) / 100;
}

double OrderProvider::specialDiscountAsked(double discount, bool percent, double base)
{
    if (discount <= 0)
        return 0;
    return percent ? roundDouble(base / 100 * discount) : discount;
}

double OrderProvider::amountToPay(qint64 person) const
{
    if (person != 0) {
        const auto part = _parts.constFind(person);
        if (part != _parts.cend() && part->status == InvoiceStatus::isNew)
            return roundDouble(part->due);
    }
    return _totalDue;
}

QCoro::Task<OrderStatus> OrderProvider::payOrder(PaymentMethodAmounts payments,
    std::optional<PosInvoice> dojoInvoice, QString invoiceId, PaymentTypeMap paymentTypes, qint64 person,
    double tips, QString userId, PaymentExtras extras)
{
    // A reload fills the lines before it reads the invoices and totals: the
    // payment waits for its end rather than weigh the money against a half
    // loaded order.
    while (_loading) {
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(std::chrono::milliseconds(20));
        co_await pause;
    }
    _receiptTask.reset();
    if (!_session)
        throw std::runtime_error("session_expired");
    if (!_order || _items.isEmpty())
        throw std::runtime_error("order_invalid");
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    if (!_order || _items.isEmpty())
        throw std::runtime_error("order_invalid");
    // What the terminal charged is what the card pays, whatever the form
    // still shows.
    if (dojoInvoice)
        payments.set(PosPaymentMethod::card, roundDouble(dojoInvoice->amount + dojoInvoice->tips));
    const auto checkPerson = [this, person, &dojoInvoice] {
        if (person <= 0)
            return;
        if (!_parts.contains(person))
            throw std::runtime_error("person_invalid");
        // What the terminal took is recorded even when the bill was paid
        // meanwhile: it shows as overpaid.
        if (!dojoInvoice && sharePaidWithout(person, dojoInvoice))
            throw std::runtime_error("order_paid");
    };
    checkPerson();
    // No other payment of the order is taken beside a card payment the
    // terminal has not ended: the terminal is asked first.
    if (!dojoInvoice && unresolvedCardAttempt()) {
        auto resolving = resolveCardAttempts(_order->id);
        co_await std::move(resolving);
        if (unresolvedCardAttempt()) {
            // The terminal's answer may be being recorded right now (the
            // dialog that owned the attempt settles it under the engine's
            // mutex, its row stored before the engine's copy): let that end
            // before the attempt counts as open.
            auto settled = _mutex.lock();
            AsyncMutex::Guard passing = co_await std::move(settled);
            passing.release();
        }
        if (unresolvedCardAttempt())
            throw std::runtime_error("card_attempt_open");
        if (!_order || _items.isEmpty())
            throw std::runtime_error("order_invalid");
    }
    if (!invoiceId.isEmpty()) {
        auto paying = payDraftInvoice(invoiceId, tips, std::move(payments), userId, extras,
            std::move(dojoInvoice), std::move(paymentTypes));
        co_return co_await std::move(paying);
    }
    if (!_here.integrationLoaded) {
        auto restaurantRead = getRestaurantIntegration();
        co_await std::move(restaurantRead);
    }
    if (!_order || !_session)
        throw std::runtime_error("order_invalid");

    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (!_order || _items.isEmpty())
        throw std::runtime_error("order_invalid");
    // Another till's change may have reached the order since the amount was
    // confirmed: the money is never recorded against a figure the order no
    // longer asks. A charge the terminal took is recorded whatever it asks.
    if (extras.confirmedDue && !dojoInvoice && cents(amountToPay(person)) != cents(*extras.confirmedDue))
        throw std::runtime_error("amount_changed");
    const PosOrder order = *_order;
    const QString orderId = order.id;
    const std::optional<PosOrderPart> part
        = person > 0 && _parts.contains(person) ? std::optional(_parts.value(person)) : std::nullopt;

    // A percentage is of what this payment is for: an approved card charge it
    // records is not yet paid before it, whether or not its approval is
    // stored by now.
    double special = specialDiscountAsked(extras.discount, extras.isDiscountPercent, dueBefore(dojoInvoice));
    // A special discount is kept by spreading it over the lines of the order
    // it completes. One person's share has no place to keep one (the payment
    // form offers the discount only on an order not split among persons): it
    // would show as still due once the shares are rebuilt, and the last share
    // would complete the order below its total. Refused before anything is
    // written; a charge the terminal took is recorded without it.
    if (person > 0 && special > 0) {
        if (!dojoInvoice)
            throw std::runtime_error("amount_invalid");
        special = 0;
    }
    // The lines keep the discount, so what counts is what they can take:
    // never the service or delivery charge (a discount past the lines would
    // leave the paid order with money due), and the cents of exclusive taxes
    // as they fall. The payment form shows the same amount.
    const double asked = special;
    if (person == 0 && special > 0 && order.status != OrderStatus::paid)
        special = specialDiscountPlaced(asked);

    double paidBefore = 0;
    double paidBeforePerson = 0;
    for (const PosInvoice &invoice : std::as_const(_invoices)) {
        if (invoice.status != InvoiceStatus::paid || (dojoInvoice && invoice.id == dojoInvoice->id))
            continue;
        paidBefore = roundDouble(paidBefore + invoice.amount);
        if (person > 0 && invoice.person == person)
            paidBeforePerson = roundDouble(paidBeforePerson + invoice.amount);
    }
    // A share never takes more than the order still owes (the shares are
    // built so, and a share computed before another till's payment arrived
    // is held to it here too).
    const double orderDue = roundDouble(_total - special - paidBefore);
    const double due
        = part ? roundDouble(std::min(part->total - special - paidBeforePerson, orderDue)) : orderDue;

    // The bonus counts only as far as the customer's balance and the
    // restaurant's loyalty share allow, in the invoices as in the balance.
    double bonusUsed = 0;
    if (payments.value(PosPaymentMethod::bonus) > 0) {
        const double bonusAsked = payments.value(PosPaymentMethod::bonus);
        auto capping = allowedBonus(bonusAsked, std::max(0.0, due));
        bonusUsed = co_await std::move(capping);
        refuseCutBonus(extras, dojoInvoice, bonusAsked, bonusUsed);
        payments.set(PosPaymentMethod::bonus, bonusUsed);
    }

    double paidNow = 0;
    for (const auto &[method, amount] : payments.entries())
        paidNow = roundDouble(paidNow + amount);
    // More than is left to pay is refused before anything is written: stored,
    // it would be money received on an order that never counts as paid. So
    // "paid in full" below is reaching the amount due, to the cent.
    if (cents(paidNow - tips) > cents(due)) {
        if (!dojoInvoice)
            throw std::runtime_error("amount_invalid");
        // The terminal took its charge though the order asks less by now
        // (paid elsewhere, made smaller): the other methods give way, and
        // what the card took above the rest is shown as overpaid.
        double excess = roundDouble(paidNow - tips - std::max(0.0, due));
        for (PosPaymentMethod method : {PosPaymentMethod::cash, PosPaymentMethod::bonus}) {
            const double cut = std::min(excess, payments.value(method));
            if (cut <= 0)
                continue;
            payments.set(method, roundDouble(payments.value(method) - cut));
            excess = roundDouble(excess - cut);
        }
        for (const auto &[method, amount] : payments.entries()) {
            if (method == PosPaymentMethod::card || amount <= 0 || excess <= 0)
                continue;
            const double cut = std::min(excess, amount);
            payments.set(method, roundDouble(amount - cut));
            excess = roundDouble(excess - cut);
        }
        bonusUsed = payments.value(PosPaymentMethod::bonus);
        paidNow = 0;
        for (const auto &[method, amount] : payments.entries())
            paidNow = roundDouble(paidNow + amount);
    }

    bool paidInFull = cents(paidNow - tips + paidBefore) >= cents(_total - special);
    bool shareInFull = false;
    if (part) {
        shareInFull = cents(paidNow - tips + paidBeforePerson) >= cents(part->total - special);
        // Shares cut from unit prices may miss the order total by a cent:
        // the last share paid completes the order all the same.
        if (shareInFull && !paidInFull) {
            bool othersPaid = true;
            for (const PosOrderPart &other : std::as_const(_parts)) {
                if (other.person != person && other.status != InvoiceStatus::paid)
                    othersPaid = false;
            }
            paidInFull = othersPaid && cents(_total - special) - cents(paidNow - tips + paidBefore) <= 1;
        }
    }
    const PaymentMethods methods(payments, tips);

    // The waits above may outlast the session (a sign-out or a switch to
    // another restaurant meanwhile).
    if (!ownsOpenOrder())
        throw std::runtime_error("session_expired");
    auto restaurantReading
        = DB::query(u"pos_restaurant"_s, {.where = u"id = ?"_s, .whereArgs = {_session->restaurantId}});
    const QList<Row> restaurantRows = co_await std::move(restaurantReading);
    if (restaurantRows.isEmpty() || !ownsOpenOrder())
        throw std::runtime_error("session_expired");
    const PosRestaurant restaurant = PosRestaurant::fromJsonDB(restaurantRows.first());

    bool allDelivered = false;
    if (paidInFull) {
        auto counting = DB::rawQuery({orderId, enumCode(OrderItemStatusKitchen::delivered)},
            u"SELECT COUNT(id) AS cnt FROM pos_order_item WHERE order_id = ? AND status_kitchen <> ?"_s);
        const QList<Row> counted = co_await std::move(counting);
        allDelivered = !counted.isEmpty() && counted.first().value(u"cnt"_s).toLongLong() == 0;
        if (!ownsOpenOrder())
            throw std::runtime_error("session_expired");
    }
    const bool kitchenRule = restaurant.integration == RestaurantIntegration::onlinePaymentWithPOS
        && paidInFull && allDelivered
        && (order.orderType == 0
            || (order.orderType == 2 && _isExternal && order.statusKitchen == OrderStatusKitchen::delivered));

    const QString stamp = now();
    QList<PosOrderItem> working = _items;
    OptionMap workingOptions = _options;
    // A charge recorded after the order was paid adds money, never a second
    // number, discount or set of invoice lines.
    const bool wasPaid = order.status == OrderStatus::paid;
    if (wasPaid)
        special = 0;
    // The discount is kept whether the payment completes the order or
    // leaves part of it due: spread over the lines, it lowers what is left
    // as the payment form showed it.
    const bool spread = person == 0 && special > 0;
    OrderBatch batch;
    if (spread)
        spreadSpecialDiscount(asked, working, workingOptions, batch);

    // What the main invoice of this payment holds: its lines, and the taxes
    // of exactly those lines. A payment for the whole order lists the lines
    // not paid before; once bills of a split by person are paid, it lists
    // what those bills did not (the open bills' units and the units no bill
    // lists), as their invoices hold the rest.
    QList<std::pair<PosOrderItem, qint64>> invoiceUnits;
    if (part && shareInFull && order.splitType == SplitType::person && part->items
        && part->status != InvoiceStatus::paid) {
        for (const PosOrderItem &unit : *part->items)
            invoiceUnits.append({unit, unit.index});
    } else if (person == 0 && paidInFull && !wasPaid) {
        const bool billsPaid = order.splitType == SplitType::person && somebodyPaid() && !spread;
        if (billsPaid) {
            const auto addOpen = [&invoiceUnits](const PosOrderPart &open) {
                if (open.status == InvoiceStatus::paid || !open.items)
                    return;
                for (const PosOrderItem &unit : *open.items)
                    invoiceUnits.append({unit, unit.index});
            };
            for (const PosOrderPart &open : std::as_const(_parts))
                addOpen(open);
            addOpen(_unassigned);
        } else {
            for (const PosOrderItem &line : std::as_const(working)) {
                if (line.status != OrderItemStatus::paid)
                    invoiceUnits.append({line, 0});
            }
        }
    }
    double invoiceInclusive = 0;
    double invoiceExclusive = 0;
    for (const auto &[unit, index] : std::as_const(invoiceUnits)) {
        invoiceInclusive = roundDouble(invoiceInclusive + unit.inclusiveTax);
        invoiceExclusive = roundDouble(invoiceExclusive + unit.exclusiveTax);
    }

    double tipsLeft = tips;
    QString mainInvoiceId;
    std::optional<PosPaymentMethod> firstMethod;
    QList<PosInvoice> collected;
    for (const auto &[method, amount] : payments.entries()) {
        if (amount <= 0)
            continue;
        const double share = methods.tipsShare(method, amount, tipsLeft);
        PosInvoice invoice = paidInvoice(order, userId.isEmpty() ? _session->id : userId, person, stamp,
            method, amount, share, extras.change, paymentTypes, dojoInvoice);
        if (method == methods.main) {
            if (part && shareInFull && order.splitType == SplitType::person) {
                invoice.inclusiveTax = part->inclusiveTax;
                invoice.exclusiveTax = part->exclusiveTax;
            } else if (person == 0 && paidInFull) {
                invoice.inclusiveTax = invoiceInclusive;
                invoice.exclusiveTax = invoiceExclusive;
            }
            mainInvoiceId = invoice.id;
        }
        batch.insert(u"pos_invoice"_s, invoice.toJsonDB());
        if (!firstMethod)
            firstMethod = method;
        tipsLeft = roundDouble(tipsLeft - share);
        collected.append(invoice);
    }
    // Any other approved card charge of the order is money received: it is
    // recorded with this payment rather than left out of the upload.
    QList<PosInvoice> swept;
    for (const PosInvoice &invoice : std::as_const(_invoices)) {
        if (isUnrecordedCharge(invoice) && !(dojoInvoice && invoice.id == dojoInvoice->id)) {
            swept.append(invoice);
            swept.last().syncDate = 0;
            swept.last().updated = stamp;
            batch.insert(u"pos_invoice"_s, swept.last().toJsonDB());
        }
    }
    for (const auto &[unit, index] : std::as_const(invoiceUnits))
        batch.insert(u"pos_invoice_item"_s, invoiceLine(unit, mainInvoiceId, index).toJsonDB());

    const OrderStatus status = paidInFull ? OrderStatus::paid : order.status;
    const double paidBonus = roundDouble(order.paidBonus + bonusUsed);
    const PosPaymentMethod method = firstMethod.value_or(PosPaymentMethod::cash);
    const bool setMethod = order.paymentMethod == PosPaymentMethod::none;
    const bool numbered = paidInFull && !restaurant.enableTbai && !wasPaid;
    const QString invoiceNumber = restaurant.orderSeries + u'-'
        + QString::number(restaurant.invoiceNumber + 1).rightJustified(8, u'0');
    QString sql = u"UPDATE pos_order SET status = ?, paid_bonus = ?, "_s;
    QVariantList args {enumCode(status), paidBonus};
    if (setMethod) {
        sql += u"payment_method = ?, "_s;
        args.append(enumCode(method));
    }
    if (kitchenRule) {
        sql += u"status_kitchen = ?, "_s;
        args.append(enumCode(OrderStatusKitchen::processed));
    }
    if (paidInFull && extras.extendedTbai)
        sql += u"extended_tba = 1, "_s;
    if (paidInFull && !extras.extendedInvoice.isEmpty()) {
        sql += u"extended_invoice = ?, "_s;
        args.append(extras.extendedInvoice);
    }
    if (numbered) {
        sql += u"invoice_number = ?, "_s;
        args.append(invoiceNumber);
    }
    sql += u"updated = ?, sync_date = 0 WHERE id = ?"_s;
    args.append({stamp, orderId});
    batch.execute(sql, args);
    if (numbered) {
        batch.execute(u"UPDATE pos_restaurant SET invoice_number = ? WHERE id = ?"_s,
            {restaurant.invoiceNumber + 1, restaurant.id});
    }
    const bool withClient = bonusUsed > 0 && _client;
    const double balance = withClient ? roundDouble(_client->bonusAccount - bonusUsed) : 0;
    if (withClient) {
        batch.execute(
            u"UPDATE pos_client SET bonus_account = ?, sync_date = 0"_s + restaurant_rows::whereKey(u"id"_s),
            restaurant_rows::bind({balance, _client->id}, _client->restaurantId));
    }
    auto writing = writeBatch(std::move(batch), orderId);
    co_await std::move(writing);
    logd(u"OrderProvider payOrder: invoices "_s + QString::number(collected.size()) + u", paid in full "_s
        + (paidInFull ? u"yes"_s : u"no"_s));

    if (_order && _order->id == orderId) {
        PosOrder &o = *_order;
        if (kitchenRule)
            o.statusKitchen = OrderStatusKitchen::processed;
        o.status = status;
        if (numbered)
            o.invoiceNumber = invoiceNumber;
        if (paidInFull && extras.extendedTbai)
            o.extendedTba = true;
        if (paidInFull && !extras.extendedInvoice.isEmpty())
            o.extendedInvoice = extras.extendedInvoice;
        o.paidBonus = paidBonus;
        if (setMethod)
            o.paymentMethod = method;
        o.updated = stamp;
        o.syncDate = 0;
        if (withClient && _client)
            _client->bonusAccount = balance;
        if (dojoInvoice) {
            _invoices.removeIf([&](const PosInvoice &i) { return i.id == dojoInvoice->id; });
        }
        for (const PosInvoice &recorded : std::as_const(swept)) {
            for (PosInvoice &invoice : _invoices) {
                if (invoice.id == recorded.id)
                    invoice = recorded;
            }
        }
        _invoices.append(collected);
        if (spread) {
            _items = std::move(working);
            updateItemMembers();
            _options = std::move(workingOptions);
        }
    }
    guard.release();
    setReadOnly();
    // Totals and shares always follow the payment, so that what is shown as
    // due is what a reload of the order would show.
    calcTotal();
    auto splitting = getSplits();
    co_await std::move(splitting);
    notify();
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    renewLock();
    co_return _order && _order->id == orderId ? _order->status : status;
}

namespace {

// The card payments no terminal answer or payment has settled yet: started
// ones and approved ones not yet recorded. Its conditions are those of the
// index that holds only these rows (written out, as a bound value would keep
// the index from being used).
const QString kUnresolvedCardSql
    = u"SELECT * FROM pos_invoice WHERE restaurant_id = ? AND payment_method = 2 "
      u"AND sync_date = 1 AND status IN (0, 1)"_s;

// The terminal's id of a card payment: the server files it in `tx_id` and
// in the invoice code after "Dojo_".
QString terminalTransactionId(const PosInvoice &invoice)
{
    if (!invoice.txId.isEmpty())
        return invoice.txId;
    const QString prefix = u"Dojo_"_s;
    return invoice.code.startsWith(prefix) ? invoice.code.mid(prefix.size()) : QString();
}

} // namespace

bool OrderProvider::sharePaidWithout(qint64 person, const std::optional<PosInvoice> &card) const
{
    const PosOrderPart part = _parts.value(person);
    if (part.status != InvoiceStatus::paid)
        return false;
    if (!card)
        return true;
    double paid = 0;
    for (const PosInvoice &invoice : _invoices) {
        if (invoice.status == InvoiceStatus::paid && invoice.person == person && invoice.id != card->id)
            paid = roundDouble(paid + invoice.amount);
    }
    return cents(paid) >= cents(part.total);
}

QCoro::Task<> OrderProvider::addDojoInvoice(PosInvoice invoice)
{
    if (!_session || !_order)
        co_return;
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    // The terminal's outcome may have been stored first; it is never undone.
    if (!_order || _order->id != invoice.orderId
        || std::any_of(_invoices.cbegin(), _invoices.cend(),
            [&invoice](const PosInvoice &i) { return i.id == invoice.id; }))
        co_return;
    // The server answers the start of a card payment with the invoice it
    // will keep; until the terminal approves it, it is no money.
    invoice.status = InvoiceStatus::isNew;
    auto storing = storeCardInvoice(std::move(invoice));
    co_await std::move(storing);
    guard.release();
    notify();
    renewLock();
}

QCoro::Task<> OrderProvider::settleDojoInvoice(PosInvoice invoice, bool approved)
{
    // No edit lock check: the card was charged or not whoever holds the
    // order, and an approved charge must be on record at once.
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    // A payment that recorded the charge already is never taken back.
    auto reading = DB::query(u"pos_invoice"_s, {.where = u"id = ?"_s, .whereArgs = {invoice.id}, .limit = 1});
    const QList<Row> stored = co_await std::move(reading);
    if (!stored.isEmpty()) {
        const PosInvoice current = PosInvoice::fromJsonDB(stored.first());
        if (current.status == InvoiceStatus::paid && current.syncDate != 1)
            co_return;
    }
    invoice.status = approved ? InvoiceStatus::paid : InvoiceStatus::removed;
    if (approved)
        invoice.paidDate = now();
    const QString orderId = invoice.orderId;
    // The server holds an invoice of every transaction it started, and may
    // show it as paid: a decline of one is uploaded so that its copy says
    // what the terminal did.
    const bool upload = !approved && !terminalTransactionId(invoice).isEmpty();
    auto storing = storeCardInvoice(std::move(invoice), upload);
    co_await std::move(storing);
    logd(u"OrderProvider settleDojoInvoice: "_s + (approved ? u"approved"_s : u"not approved"_s));
    guard.release();
    if (_order && _order->id == orderId) {
        calcTotal();
        auto splitting = getSplits();
        co_await std::move(splitting);
        setReadOnly();
    }
}

QCoro::Task<> OrderProvider::storeCardInvoice(PosInvoice invoice, bool upload)
{
    // Kept out of the upload: a payment records it (see payOrder).
    invoice.syncDate = upload ? 0 : 1;
    OrderBatch batch;
    batch.insert(u"pos_invoice"_s, invoice.toJsonDB());
    auto writing = writeBatch(std::move(batch), invoice.orderId);
    co_await std::move(writing);
    if (!_order || _order->id != invoice.orderId)
        co_return;
    const auto it = std::find_if(
        _invoices.begin(), _invoices.end(), [&invoice](const PosInvoice &i) { return i.id == invoice.id; });
    if (it == _invoices.end())
        _invoices.append(std::move(invoice));
    else
        *it = std::move(invoice);
}

std::optional<PosInvoice> OrderProvider::approvedCardCharge(qint64 person) const
{
    for (const PosInvoice &invoice : _invoices) {
        if (isUnrecordedCharge(invoice) && (person == 0 || invoice.person == person))
            return invoice;
    }
    return std::nullopt;
}

bool OrderProvider::isUnrecordedCharge(const PosInvoice &invoice)
{
    return invoice.paymentMethod == PosPaymentMethod::card && invoice.status == InvoiceStatus::paid
        && invoice.syncDate == 1;
}

bool OrderProvider::isStartedCardAttempt(const PosInvoice &invoice)
{
    return invoice.paymentMethod == PosPaymentMethod::card && invoice.status == InvoiceStatus::isNew
        && invoice.syncDate == 1;
}

const QString &OrderProvider::unresolvedCardQuery()
{
    return kUnresolvedCardSql;
}

std::optional<PosInvoice> OrderProvider::unresolvedCardAttempt() const
{
    for (const PosInvoice &invoice : _invoices) {
        if (isStartedCardAttempt(invoice))
            return invoice;
    }
    return std::nullopt;
}

void OrderProvider::claimCardAttempt(const QString &invoiceId, bool claimed)
{
    if (claimed)
        _claimedAttempts.insert(invoiceId);
    else
        _claimedAttempts.remove(invoiceId);
}

QCoro::Task<int> OrderProvider::resolveCardAttempts(QString orderId)
{
    if (!_session || _resolving)
        co_return 0;
    if (orderId.isEmpty()) {
        if (_resolvingAll)
            co_return 0;
        _resolvingAll = true;
        const auto allDone = qScopeGuard([this] { _resolvingAll = false; });
        // Runs at start and every few seconds: one read of the unresolved
        // card payments alone (the index holds only them), the terminal
        // asked about each started one, and an order's engine touched only
        // where an answer ended an attempt or an approved charge waits to be
        // recorded with its order.
        Q_ASSERT(enumCode(PosPaymentMethod::card) == 2 && enumCode(InvoiceStatus::isNew) == 0
            && enumCode(InvoiceStatus::paid) == 1);
        auto listing = DB::rawQuery({_session->restaurantId}, unresolvedCardQuery());
        const QList<Row> rows = co_await std::move(listing);
        const QString restaurantId = _session->restaurantId;
        QStringList touched; // in the order met
        QHash<QString, int> leftUntouched;
        for (const Row &row : rows) {
            if (!_session)
                break;
            const PosInvoice invoice = PosInvoice::fromJsonDB(row);
            const bool open = _order && _order->id == invoice.orderId;
            if (_claimedAttempts.contains(invoice.id)) {
                if (invoice.status == InvoiceStatus::isNew)
                    ++leftUntouched[invoice.orderId];
                continue;
            }
            if (invoice.status == InvoiceStatus::paid) {
                // A charge of the open order that a form holds is the
                // form's to record while the timer asks.
                if (!(open && _askingOnly) && !touched.contains(invoice.orderId))
                    touched.append(invoice.orderId);
                continue;
            }
            const QString transaction = terminalTransactionId(invoice);
            QString status;
            if (!transaction.isEmpty()) {
                try {
                    auto asking = DojoApi::dojoCheck(restaurantId, transaction);
                    status = (co_await std::move(asking)).status;
                } catch (const std::exception &e) {
                    loge(u"OrderProvider resolveCardAttempts: the terminal did not answer"_s, e);
                }
            }
            if (status == u"S"_s || status == u"F"_s) {
                if (!touched.contains(invoice.orderId))
                    touched.append(invoice.orderId);
            } else {
                // Still running, unanswered, or started with its answer lost
                // (the cashier checks the terminal).
                ++leftUntouched[invoice.orderId];
            }
        }
        int left = 0;
        for (auto it = leftUntouched.cbegin(); it != leftUntouched.cend(); ++it) {
            if (!touched.contains(it.key()))
                left += it.value();
        }
        if (!touched.isEmpty())
            _startResolvers.clear();
        for (const QString &id : std::as_const(touched)) {
            if (!_session)
                break;
            if (_order && _order->id == id) {
                auto resolving = resolveCardAttempts(id);
                left += co_await std::move(resolving);
                if (!_askingOnly) {
                    auto recording = recordKeptCharges();
                    co_await std::move(recording);
                }
                continue;
            }
            // Its own engine, so that the charge is recorded with its order;
            // kept until the next pass that needs one: its lock renewal may
            // still be on its way when its order is done.
            OrderProvider &worker = *_startResolvers.emplace_back(std::make_unique<OrderProvider>(_clock));
            worker.setSession(_session);
            worker._claimedAttempts = _claimedAttempts;
            worker._resolving = true; // its load asks nothing by itself
            auto integrating = worker.getRestaurantIntegration();
            co_await std::move(integrating);
            auto loading = worker.getOrder(
                id, worker._here.integration.value_or(RestaurantIntegration::menuOrder), true);
            co_await std::move(loading);
            worker._resolving = false;
            auto resolving = worker.resolveCardAttempts(id);
            left += co_await std::move(resolving);
            auto recording = worker.recordKeptCharges();
            co_await std::move(recording);
        }
        co_return left;
    }
    _resolving = true;
    const auto done = qScopeGuard([this] { _resolving = false; });
    const QString restaurantId = _session->restaurantId;
    auto reading = DB::query(u"pos_invoice"_s,
        {.where
            = u"restaurant_id = ? AND payment_method = ? AND status = ? AND sync_date = 1 AND order_id = ?"_s,
            .whereArgs
            = {restaurantId, enumCode(PosPaymentMethod::card), enumCode(InvoiceStatus::isNew), orderId}});
    const QList<Row> rows = co_await std::move(reading);
    int left = 0;
    int approved = 0;
    int declined = 0;
    for (const Row &row : rows) {
        const PosInvoice invoice = PosInvoice::fromJsonDB(row);
        if (_claimedAttempts.contains(invoice.id)) {
            ++left;
            continue;
        }
        const QString transaction = terminalTransactionId(invoice);
        if (transaction.isEmpty()) {
            // Written before its start request, whose answer was lost: the
            // card may have been charged. The cashier checks the terminal.
            ++left;
            continue;
        }
        QString status;
        try {
            auto asking = DojoApi::dojoCheck(restaurantId, transaction);
            status = (co_await std::move(asking)).status;
        } catch (const std::exception &e) {
            loge(u"OrderProvider resolveCardAttempts: the terminal did not answer"_s, e);
        }
        // A dialog may have taken the attempt over while the terminal was asked.
        if (_claimedAttempts.contains(invoice.id) || status.isEmpty()) {
            ++left;
            continue;
        }
        if (status == u"S"_s) {
            auto settling = settleDojoInvoice(invoice, true);
            co_await std::move(settling);
            PosInvoice charge = invoice;
            charge.status = InvoiceStatus::paid;
            auto recording = recordCardCharge(std::move(charge));
            co_await std::move(recording);
            ++approved;
        } else if (status == u"F"_s) {
            auto settling = settleDojoInvoice(invoice, false);
            co_await std::move(settling);
            ++declined;
        } else {
            ++left;
        }
    }
    if (!rows.isEmpty()) {
        logd(u"OrderProvider resolveCardAttempts: approved "_s + QString::number(approved) + u", declined "_s
            + QString::number(declined) + u", still open "_s + QString::number(left));
    }
    if ((approved > 0 || declined > 0) && _order)
        notify();
    co_return left;
}

QCoro::Task<> OrderProvider::askTerminalAgain(QString orderId)
{
    auto resolving = resolveCardAttempts(std::move(orderId));
    co_await std::move(resolving);
}

QCoro::Task<> OrderProvider::recordKeptCharges()
{
    for (const PosInvoice &invoice : QList<PosInvoice>(_invoices)) {
        if (!isUnrecordedCharge(invoice) || _claimedAttempts.contains(invoice.id))
            continue;
        auto recording = recordCardCharge(invoice);
        co_await std::move(recording);
    }
}

QCoro::Task<bool> OrderProvider::recordCardCharge(PosInvoice invoice)
{
    if (!_session)
        co_return false;
    if (_order && _order->id == invoice.orderId && !_items.isEmpty()) {
        const qint64 person = invoice.person > 0 && _parts.contains(invoice.person) ? invoice.person : 0;
        PaymentMethodAmounts card;
        card.set(PosPaymentMethod::card, roundDouble(invoice.amount + invoice.tips));
        try {
            auto paying = payOrder(card, invoice, {}, {}, person, invoice.tips, {});
            co_await std::move(paying);
            co_return true;
        } catch (const std::exception &e) {
            loge(u"OrderProvider recordCardCharge: recorded without the order"_s, e);
        }
    }
    // The order is not open here (closed or removed elsewhere) or refused the
    // payment: the money is still recorded and uploaded, on its own.
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    const QString stamp = now();
    OrderBatch batch;
    batch.execute(
        u"UPDATE pos_invoice SET status = ?, paid_date = CASE WHEN paid_date IS NULL OR paid_date = '' "
        u"THEN ? ELSE paid_date END, updated = ?, sync_date = 0 WHERE id = ? AND sync_date = 1"_s,
        {enumCode(InvoiceStatus::paid), stamp, stamp, invoice.id});
    auto writing = writeBatch(std::move(batch), invoice.orderId);
    co_await std::move(writing);
    const bool open = _order && _order->id == invoice.orderId;
    if (open) {
        for (PosInvoice &stored : _invoices) {
            if (stored.id != invoice.id)
                continue;
            stored.status = InvoiceStatus::paid;
            if (stored.paidDate.isEmpty())
                stored.paidDate = stamp;
            stored.updated = stamp;
            stored.syncDate = 0;
        }
    }
    guard.release();
    if (open) {
        calcTotal();
        auto splitting = getSplits();
        co_await std::move(splitting);
        setReadOnly();
        notify();
    }
    co_return true;
}

namespace {

std::function<void(const QString &)> &cardStepHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void cardStep(const QString &step)
{
    if (cardStepHook())
        cardStepHook()(step);
}

} // namespace

void OrderProvider::setCardStepHook(std::function<void(const QString &)> hook)
{
    cardStepHook() = std::move(hook);
}

QCoro::Task<QString> OrderProvider::cardAttemptTerminal(QString invoiceId)
{
    auto reading = DB::rawQuery({invoiceId}, u"SELECT dojo_pay_id FROM pos_invoice WHERE id = ?"_s);
    const QList<Row> rows = co_await std::move(reading);
    co_return rows.isEmpty() ? QString() : rows.first().value(u"dojo_pay_id"_s).toString();
}

QCoro::Task<> OrderProvider::answerLostCardAttempt(QString invoiceId, bool charged)
{
    std::optional<PosInvoice> attempt;
    for (const PosInvoice &invoice : std::as_const(_invoices)) {
        if (invoice.id == invoiceId && isStartedCardAttempt(invoice))
            attempt = invoice;
    }
    if (!attempt)
        co_return;
    auto settling = settleDojoInvoice(*attempt, charged);
    co_await std::move(settling);
    if (!charged)
        co_return;
    PosInvoice charge = *attempt;
    charge.status = InvoiceStatus::paid;
    auto recording = recordCardCharge(std::move(charge));
    co_await std::move(recording);
}

QCoro::Task<> OrderProvider::cancelCardAttempt(QString invoiceId)
{
    if (!_session)
        co_return;
    std::optional<PosInvoice> attempt;
    for (const PosInvoice &invoice : std::as_const(_invoices)) {
        if (invoice.id == invoiceId && isStartedCardAttempt(invoice))
            attempt = invoice;
    }
    if (!attempt || terminalTransactionId(*attempt).isEmpty())
        co_return;
    const QString orderId = attempt->orderId;
    QPointer<OrderProvider> self(this);
    auto cancelling = DojoApi::dojoCancel(_session->restaurantId, terminalTransactionId(*attempt));
    co_await std::move(cancelling);
    if (!self)
        co_return;
    // The terminal's own answer ends the attempt, never the cancel request.
    auto resolving = resolveCardAttempts(orderId);
    co_await std::move(resolving);
}

void OrderProvider::keepAskingTerminal(int intervalMs)
{
    if (intervalMs <= 0) {
        if (_askTimer)
            _askTimer->stop();
        return;
    }
    if (!_askTimer) {
        _askTimer = new QTimer(this);
        connect(_askTimer, &QTimer::timeout, this, [this] {
            if (!_session || _resolving || _resolvingAll)
                return;
            fireAndForget(
                [](QPointer<OrderProvider> self) -> QCoro::Task<> {
                    if (!self)
                        co_return;
                    // A charge of the open order that a form holds is the
                    // form's to record: only the terminal is asked here.
                    self->_askingOnly = true;
                    auto resolving = self->resolveCardAttempts();
                    co_await std::move(resolving);
                    if (self)
                        self->_askingOnly = false;
                }(this),
                u"OrderProvider resolveCardAttempts"_s);
        });
    }
    _askTimer->start(intervalMs);
}

QCoro::Task<OrderProvider::CardStart> OrderProvider::startCardPayment(CardStartRequest request)
{
    if (!_session || !_order || _items.isEmpty())
        throw std::runtime_error("order_invalid");
    if (unresolvedCardAttempt())
        throw std::runtime_error("card_attempt_open");
    // Whatever may wait on the server comes before the attempt is written:
    // nothing waits between the terminal's start and its recording.
    cardStep(u"checking"_s);
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    QPointer<OrderProvider> self(this);
    PosInvoice attempt;
    {
        auto locking = _mutex.lock();
        AsyncMutex::Guard guard = co_await std::move(locking);
        if (!_session || !_order || _items.isEmpty())
            throw std::runtime_error("order_invalid");
        if (unresolvedCardAttempt())
            throw std::runtime_error("card_attempt_open");
        attempt = PosInvoice::makeNew(
            _session->restaurantId, _order->tableId, _order->id, currentUser(), request.person, now());
        attempt.code.clear();
        attempt.paymentMethod = PosPaymentMethod::card;
        attempt.amount = request.amount;
        attempt.tips = request.tips;
        attempt.status = InvoiceStatus::isNew;
        attempt.updated = attempt.created;
        attempt.syncDate = 1; // kept out of the upload until the terminal decides
        OrderBatch batch;
        batch.insert(u"pos_invoice"_s, attempt.toJsonDB());
        batch.execute(
            u"UPDATE pos_invoice SET dojo_pay_id = ? WHERE id = ?"_s, {request.terminalId, attempt.id});
        // A failed write throws here: no start request leaves the till.
        auto writing = writeBatch(std::move(batch), attempt.orderId);
        co_await std::move(writing);
        _claimedAttempts.insert(attempt.id);
        if (_order && _order->id == attempt.orderId)
            _invoices.append(attempt);
    }
    notify();
    cardStep(u"written"_s);
    const QString restaurantId = attempt.restaurantId;
    ApiResponse answer;
    try {
        auto starting = DojoApi::dojoPay(restaurantId, attempt.orderId, request.person, request.amount,
            request.tips, request.currency, request.terminalId);
        answer = co_await std::move(starting);
    } catch (...) {
        // The request may have reached the terminal: the attempt stays
        // unresolved until the terminal's answer or the cashier's word.
        if (self)
            claimCardAttempt(attempt.id, false);
        throw;
    }
    cardStep(u"answered"_s);
    if (!self)
        co_return CardStart {answer, std::nullopt};
    if (answer.status != u"ok"_s) {
        // The server refused the start: no card was asked for anything, and
        // the attempt goes.
        claimCardAttempt(attempt.id, false);
        auto locking = _mutex.lock();
        AsyncMutex::Guard guard = co_await std::move(locking);
        OrderBatch batch;
        batch.execute(u"DELETE FROM pos_invoice WHERE id = ? AND status = ?"_s,
            {attempt.id, enumCode(InvoiceStatus::isNew)});
        auto writing = writeBatch(std::move(batch), attempt.orderId);
        co_await std::move(writing);
        if (self)
            _invoices.removeIf([&attempt](const PosInvoice &i) { return i.id == attempt.id; });
        guard.release();
        if (self)
            notify();
        co_return CardStart {answer, std::nullopt};
    }
    // The attempt becomes the server's invoice of the transaction (its id,
    // code and transaction id), still no money. No edit lock or sync wait
    // here: this write follows the answer at once. An "ok" without an
    // invoice still started a transaction at the terminal: the attempt is
    // kept under its transaction id rather than dropped as an error, since
    // the guest may pay it.
    PosInvoice started = answer.invoice.value_or(attempt);
    started.id = answer.invoice ? answer.invoice->id : attempt.id;
    started.restaurantId = attempt.restaurantId;
    started.orderId = attempt.orderId;
    started.tableId = attempt.tableId;
    started.person = attempt.person;
    started.amount = attempt.amount;
    started.tips = attempt.tips;
    started.paymentMethod = PosPaymentMethod::card;
    if (started.txId.isEmpty())
        started.txId = answer.id;
    if (started.code.isEmpty())
        started.code = u"Dojo_"_s + started.txId;
    started.status = InvoiceStatus::isNew;
    started.created = attempt.created;
    started.updated = attempt.created;
    started.paidDate.clear();
    started.syncDate = 1;
    bool unrecorded = false;
    try {
        auto locking = _mutex.lock();
        AsyncMutex::Guard guard = co_await std::move(locking);
        const PosInvoice row = started;
        const QString attemptId = attempt.id;
        const QString terminal = request.terminalId;
        auto opening = DB::getDb();
        DbHandle db = co_await std::move(opening);
        auto writing = db.transaction([row, attemptId, terminal](DbConnection &c) {
            if (row.id != attemptId)
                c.rawDelete(u"DELETE FROM pos_invoice WHERE id = ?"_s, {attemptId});
            c.insert(u"pos_invoice"_s, row.toJsonDB());
            c.rawUpdate(u"UPDATE pos_invoice SET dojo_pay_id = ? WHERE id = ?"_s, {terminal, row.id});
        });
        co_await std::move(writing);
        if (self) {
            _claimedAttempts.remove(attemptId);
            _claimedAttempts.insert(row.id);
            if (_order && _order->id == row.orderId) {
                _invoices.removeIf([&](const PosInvoice &i) { return i.id == attemptId || i.id == row.id; });
                _invoices.append(row);
            }
        }
    } catch (const std::exception &e) {
        loge(u"OrderProvider startCardPayment: the transaction id was not recorded"_s, e);
        unrecorded = true;
    }
    if (unrecorded) {
        // Unrecorded, the charge could be lost to the books: the terminal
        // is told to stop it.
        bool cancelled = false;
        try {
            auto cancelling = DojoApi::dojoCancel(restaurantId, started.txId);
            cancelled = (co_await std::move(cancelling)).status == u"ok"_s;
        } catch (const std::exception &cancelError) {
            loge(u"OrderProvider startCardPayment: the cancel at the terminal failed"_s, cancelError);
        }
        if (self)
            claimCardAttempt(attempt.id, false);
        if (cancelled && self) {
            // Stopped before the guest paid: the attempt never counts. If this
            // write fails too, the cashier is asked about it later.
            try {
                auto settling = settleDojoInvoice(attempt, false);
                co_await std::move(settling);
            } catch (const std::exception &settleError) {
                loge(
                    u"OrderProvider startCardPayment: the cancelled attempt was not recorded"_s, settleError);
            }
        }
        logd(u"OrderProvider startCardPayment: cancelled at the terminal "_s
            + (cancelled ? u"yes"_s : u"no"_s));
        throw std::runtime_error("card_attempt_cancelled");
    }
    cardStep(u"recorded"_s);
    if (self)
        notify();
    co_return CardStart {answer, started};
}

QCoro::Task<std::optional<PosPaymentMethod>> OrderProvider::applyPaymentMethodToOrder(PosPaymentMethod method)
{
    if (!_order)
        co_return std::nullopt;
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (!_order)
        co_return std::nullopt;
    const QString orderId = _order->id;
    const QString updated = now();
    OrderBatch batch;
    batch.execute(u"UPDATE pos_order SET payment_method = ?, updated = ?, sync_date = 0 WHERE id = ?"_s,
        {enumCode(method), updated, orderId});
    auto writing = writeBatch(std::move(batch), orderId);
    co_await std::move(writing);
    if (!_order || _order->id != orderId)
        co_return std::nullopt;
    _order->paymentMethod = method;
    _order->updated = updated;
    _order->syncDate = 0;
    guard.release();
    notify();
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    renewLock();
    co_return _order ? std::optional(_order->paymentMethod) : std::nullopt;
}

} // namespace quelby

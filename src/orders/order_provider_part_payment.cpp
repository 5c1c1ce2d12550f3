// Part payments: chosen units of an order go into a draft invoice, which a
// later payment pays, marking those lines paid and leaving a receipt to print.
#include "db/db.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/helpers/restaurant_rows.h"
#include "models/helpers/round_double.h"
#include "models/order_money.h"
#include "orders/order_provider.h"
#include "orders/order_rows.h"
#include "orders/payment_methods.h"
#include "providers/restaurant_provider.h"
#include "sync/sync_provider.h"

#include <set>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

using namespace payment;

QCoro::Task<QString> OrderProvider::partPaymentInvoice(QStringList selection)
{
    if (!_session || !_order)
        co_return QString();
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    // Under the engine's mutex like every other payment write: the units are
    // read after a payment in flight has swapped its paid lines in, so a draft
    // never holds a unit that payment is taking.
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (!_session || !_order || _order->splitPerson >= 2 || selection.isEmpty())
        co_return QString();
    const QString orderId = _order->id;
    const QSet<QString> chosen(selection.cbegin(), selection.cend());
    const QString stamp = now();
    PosInvoice draft
        = PosInvoice::makeNew(_order->restaurantId, _order->tableId, _order->id, currentUser(), 0, stamp);
    draft.status = InvoiceStatus::draft;
    draft.syncDate = 1;
    draft.updated = stamp;
    double discounts = 0;
    for (const PosOrderItem &unit : singleOutItems()) {
        if (!chosen.contains(unitKey(unit, true)) && !chosen.contains(unitKey(unit, false)))
            continue;
        discounts = roundDouble(discounts + unit.discount + unit.discountPromo);
        draft.amount = roundDouble(draft.amount + roundDouble(unit.price * double(unit.quantity)));
        draft.inclusiveTax = roundDouble(draft.inclusiveTax + unit.inclusiveTax);
        draft.exclusiveTax = roundDouble(draft.exclusiveTax + unit.exclusiveTax);
        draft.invoiceItems.append(invoiceLine(unit, draft.id, unit.index));
    }
    // The service charge the order's total takes: none on an outside
    // channel's order that does not pay the restaurant's charges.
    const bool ownCharges = OrderMoney::ownCharges(*_order);
    draft.amount = roundDouble(draft.amount
        + OrderMoney::serviceChargeOf(draft.amount, ownCharges ? RestaurantProvider::serviceCharge() : 0));
    draft.amount = roundDouble(draft.amount - discounts + draft.exclusiveTax);
    OrderBatch batch;
    batch.insert(u"pos_invoice"_s, draft.toJsonDB());
    for (const PosInvoiceItem &item : std::as_const(draft.invoiceItems))
        batch.insert(u"pos_invoice_item"_s, item.toJsonDB());
    // Only rows of this till that are never uploaded nor merged: the order
    // itself is not marked as being edited.
    auto opening = DB::getDb();
    DbHandle db = co_await std::move(opening);
    auto writing = db.transaction([batch = std::move(batch)](DbConnection &c) { batch.run(c); });
    co_await std::move(writing);
    if (_order && _order->id == orderId)
        _draftInvoice = draft;
    guard.release();
    notify();
    renewLock();
    co_return draft.id;
}

QCoro::Task<OrderStatus> OrderProvider::payDraftInvoice(QString invoiceId, double tips,
    PaymentMethodAmounts payments, QString userId, PaymentExtras extras,
    std::optional<PosInvoice> dojoInvoice, PaymentTypeMap paymentTypes)
{
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (!_order || !_session)
        throw std::runtime_error("order_invalid");
    const PosOrder order = *_order;
    const QString orderId = order.id;

    auto reading = DB::query(u"pos_invoice"_s,
        {.where = u"order_id = ? AND id = ? AND status = ?"_s,
            .whereArgs = {orderId, invoiceId, enumCode(InvoiceStatus::draft)}});
    const QList<Row> draftRows = co_await std::move(reading);
    if (draftRows.isEmpty())
        throw std::runtime_error("invoice_invalid");
    PosInvoice draft = PosInvoice::fromJsonDB(draftRows.first());
    auto readingLines = DB::query(
        u"pos_invoice_item"_s, {.where = u"invoice_id = ?"_s, .whereArgs = {invoiceId}, .order = u"rowid"_s});
    const QList<Row> lineRows = co_await std::move(readingLines);
    QList<PosInvoiceItem> draftLines;
    for (const Row &row : lineRows)
        draftLines.append(PosInvoiceItem::fromJsonDB(row));
    std::map<ItemId, qint64> toPay = draftQuantities(draftLines);
    if (extras.confirmedDue && !dojoInvoice && cents(draft.amount) != cents(*extras.confirmedDue))
        throw std::runtime_error("amount_changed");

    double paidBefore = 0;
    for (const PosInvoice &invoice : std::as_const(_invoices)) {
        if (invoice.status == InvoiceStatus::paid && !(dojoInvoice && invoice.id == dojoInvoice->id))
            paidBefore = roundDouble(paidBefore + invoice.amount);
    }
    double special = specialDiscountAsked(extras.discount, extras.isDiscountPercent, draft.amount);

    // The bonus counts only as far as the customer's balance and the
    // restaurant's loyalty share of what the draft settles after its
    // discount allow (as much of the discount as its units take).
    double bonusUsed = 0;
    double bonusCut = 0;
    if (payments.value(PosPaymentMethod::bonus) > 0) {
        OrderBatch unused;
        const double placed
            = special > 0 ? roundDouble(special - payDraftLines(toPay, special, {}, unused).left) : 0.0;
        const double bonusAsked = payments.value(PosPaymentMethod::bonus);
        auto capping = allowedBonus(bonusAsked, roundDouble(draft.amount - placed));
        bonusUsed = co_await std::move(capping);
        refuseCutBonus(extras, dojoInvoice, bonusAsked, bonusUsed);
        payments.set(PosPaymentMethod::bonus, bonusUsed);
        bonusCut = roundDouble(bonusAsked - bonusUsed);
    }
    double paidNow = 0;
    for (const auto &[method, amount] : payments.entries())
        paidNow = roundDouble(paidNow + amount);
    if (!_order || _order->id != orderId)
        throw std::runtime_error("order_invalid");
    if (!ownsOpenOrder())
        throw std::runtime_error("session_expired");

    const PaymentMethods methods(payments, tips);
    const QString stamp = now();
    OrderBatch batch;

    double tipsLeft = tips;
    qsizetype mainIndex = -1;
    std::optional<PosPaymentMethod> firstMethod;
    QList<PosInvoice> collected;
    for (const auto &[method, amount] : payments.entries()) {
        if (amount <= 0)
            continue;
        const double share = methods.tipsShare(method, amount, tipsLeft);
        PosInvoice invoice = paidInvoice(order, userId.isEmpty() ? _session->id : userId, 0, stamp, method,
            amount, share, extras.change, paymentTypes, dojoInvoice);
        const bool isMain = method == methods.main;
        invoice.inclusiveTax = isMain ? draft.inclusiveTax : 0;
        invoice.exclusiveTax = isMain ? draft.exclusiveTax : 0;
        batch.insert(u"pos_invoice"_s, invoice.toJsonDB());
        if (isMain)
            mainIndex = collected.size();
        if (!firstMethod)
            firstMethod = method;
        tipsLeft = roundDouble(tipsLeft - share);
        collected.append(invoice);
    }
    const QString mainInvoiceId = mainIndex >= 0 ? collected.at(mainIndex).id : QString();

    DraftLines lines = payDraftLines(std::move(toPay), special, mainInvoiceId, batch);
    // A draft that holds a unit paid since no longer says what this money
    // pays for: nothing is written.
    if (lines.stale)
        throw std::runtime_error("invoice_invalid");
    // Only what the paid units take is a discount, as the payment form
    // counts it and says so; never the service charge or what other units
    // would have to take. A payment past the total less that is refused
    // before anything is written.
    special = roundDouble(special - lines.left);
    if (cents(roundDouble(_total - special)) < cents(roundDouble(paidNow - tips + paidBefore)))
        throw std::runtime_error("amount_invalid");
    if (special > 0 && mainIndex >= 0) {
        collected[mainIndex].inclusiveTax = lines.inclusiveTax;
        collected[mainIndex].exclusiveTax = lines.exclusiveTax;
        batch.execute(u"UPDATE pos_invoice SET inclusive_tax = ?, exclusive_tax = ? WHERE id = ?"_s,
            {lines.inclusiveTax, lines.exclusiveTax, mainInvoiceId});
    }

    const double paidBonus = roundDouble(order.paidBonus + bonusUsed);
    const PosPaymentMethod method = firstMethod.value_or(PosPaymentMethod::cash);
    const bool setMethod = order.paymentMethod == PosPaymentMethod::none;
    QString sql = u"UPDATE pos_order SET paid_bonus = ?, "_s;
    QVariantList args {paidBonus};
    if (setMethod) {
        sql += u"payment_method = ?, "_s;
        args.append(enumCode(method));
    }
    sql += u"updated = ?, sync_date = 0 WHERE id = ?"_s;
    args.append({stamp, orderId});
    batch.execute(sql, args);
    const bool withClient = bonusUsed > 0 && _client;
    const double balance = withClient ? roundDouble(_client->bonusAccount - bonusUsed) : 0;
    if (withClient) {
        batch.execute(
            u"UPDATE pos_client SET bonus_account = ?, sync_date = 0"_s + restaurant_rows::whereKey(u"id"_s),
            restaurant_rows::bind({balance, _client->id}, _client->restaurantId));
    }
    batch.execute(u"DELETE FROM pos_invoice WHERE id = ?"_s, {invoiceId});
    batch.execute(u"DELETE FROM pos_invoice_item WHERE invoice_id = ?"_s, {invoiceId});
    // Only rows of this till that are never uploaded nor merged: the order
    // itself is not marked as being edited.
    auto opening = DB::getDb();
    DbHandle db = co_await std::move(opening);
    auto writing = db.transaction([batch = std::move(batch)](DbConnection &c) { batch.run(c); });
    co_await std::move(writing);
    if (cents(bonusCut) > 0)
        _draftShortfalls.insert(invoiceId, bonusCut);
    logd(u"OrderProvider _payDraftInvoice: invoices "_s + QString::number(collected.size()) + u", lines "_s
        + QString::number(lines.paid.size()));

    if (_order && _order->id == orderId) {
        _order->paidBonus = paidBonus;
        if (setMethod)
            _order->paymentMethod = method;
        _order->updated = stamp;
        _order->syncDate = 0;
        if (withClient && _client)
            _client->bonusAccount = balance;
        if (dojoInvoice)
            _invoices.removeIf([&](const PosInvoice &i) { return i.id == dojoInvoice->id; });
        _invoices.append(collected);
        _items = std::move(lines.working);
        updateItemMembers();
        _options = std::move(lines.options);
    }
    guard.release();
    setReadOnly();
    fireAndForget(checkPromo(), u"OrderProvider _checkPromo"_s);
    calcTotal();
    auto splitting = getSplits();
    co_await std::move(splitting);
    generatePrintTask(roundDouble(draft.amount - special), lines.paid, collected);
    notify();
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    renewLock();
    co_return _order ? _order->status : order.status;
}

std::map<ItemId, qint64> OrderProvider::draftQuantities(const QList<PosInvoiceItem> &draftLines)
{
    std::map<ItemId, qint64> toPay;
    for (const PosInvoiceItem &item : draftLines) {
        const ItemId key = item.orderItemId != 0 ? ItemId(item.orderItemId) : ItemId(item.localId);
        toPay[key] += item.quantity;
    }
    return toPay;
}

OrderProvider::DraftLines OrderProvider::payDraftLines(
    std::map<ItemId, qint64> toPay, double special, const QString &mainInvoiceId, OrderBatch &batch) const
{
    DraftLines out;
    out.working = _items;
    out.options = _options;
    out.members = _members;
    out.left = special;
    QList<PosOrderItem> &working = out.working;
    std::set<ItemId> paidUnits; // units of the draft found paid already
    for (qsizetype i = 0; i < working.size(); ++i) {
        ItemId key = working.at(i).getItemId(false);
        auto found = toPay.find(key);
        if (found == toPay.end()) {
            key = working.at(i).getItemId();
            found = toPay.find(key);
        }
        if (found == toPay.end() || found->second < 1)
            continue;
        // A unit paid since the draft was made (by an earlier draft, or on
        // another till and merged) is never paid again.
        if (working.at(i).status == OrderItemStatus::paid) {
            paidUnits.insert(found->first);
            continue;
        }
        // The guests paid each unit with its promotion discount: both halves
        // keep theirs.
        if (found->second < working.at(i).quantity) {
            splitUpItem(i, found->second, working, out.members, out.options, batch, nullptr, false,
                SplitPromotion::shareOut);
        }
        PosOrderItem &line = working[i];
        found->second -= line.quantity;
        line.status = OrderItemStatus::paid;
        batch.execute(u"UPDATE pos_order_item SET status = ?"_s + order_rows::keyCondition(line),
            QVariantList {enumCode(OrderItemStatus::paid)} + order_rows::keyValues(line));
        if (cents(out.left) > 0) {
            out.left = applySpecialDiscount(out.left, line, batch);
            for (const PosOrderItem &option : itemOptions(line, out.options)) {
                if (cents(out.left) <= 0)
                    break;
                const auto [optionKey, index] = itemOptionIndex(line, option.menuId, out.options);
                if (index >= 0)
                    out.left = applySpecialDiscount(out.left, out.options[optionKey][index], batch);
            }
        }
        out.inclusiveTax = roundDouble(out.inclusiveTax + line.inclusiveTax);
        out.exclusiveTax = roundDouble(out.exclusiveTax + line.exclusiveTax);
        for (const PosOrderItem &option : itemOptions(line, out.options)) {
            out.inclusiveTax = roundDouble(out.inclusiveTax + option.inclusiveTax);
            out.exclusiveTax = roundDouble(out.exclusiveTax + option.exclusiveTax);
        }
        out.paid.append(line);
        batch.insert(u"pos_invoice_item"_s, invoiceLine(line, mainInvoiceId, 0).toJsonDB());
    }
    for (const auto &[key, missing] : toPay) {
        if (missing > 0 && paidUnits.count(key) > 0)
            out.stale = true;
    }
    return out;
}

void OrderProvider::generatePrintTask(
    double settled, const QList<PosOrderItem> &paidLines, const QList<PosInvoice> &newInvoices)
{
    if (!_order)
        return;
    double subtotal = 0;
    double discounts = 0;
    double promo = 0;
    QList<PosTaxData> taxes;
    const auto add = [&](const PosOrderItem &line) {
        subtotal = roundDouble(subtotal + line.price * double(line.quantity));
        discounts = roundDouble(discounts + line.discount);
        promo = roundDouble(promo + line.discountPromo);
        calcTaxTotal(line, taxes);
    };
    for (const PosOrderItem &line : paidLines) {
        add(line);
        for (const PosOrderItem &option : getItemOptions(line))
            add(option);
    }
    auto task = std::make_shared<PrintTask>(_order->id, PrintTaskType::receipt,
        PrintTaskOptions {.address = _clientAddress, .customer = _client, .enableTbai = false});
    task->order = *_order;
    task->items = paidLines;
    for (const auto &[key, lines] : _members)
        task->members.insert(key, lines);
    for (const auto &[key, lines] : _options)
        task->options.insert(key, lines);
    // The Total is what this payment settles: a special discount it placed
    // on the paid lines is on the receipt as a discount, and out of the total.
    task->total = settled;
    task->subtotal = subtotal;
    task->discounts = discounts;
    task->discountsPromo = promo;
    // The service charge the order's total takes: none on an outside
    // channel's order that does not pay the restaurant's charges.
    const bool ownCharges = OrderMoney::ownCharges(*_order);
    task->serviceCharge
        = OrderMoney::serviceChargeOf(subtotal, ownCharges ? RestaurantProvider::serviceCharge() : 0);
    const ReceivedMoney received = ReceivedMoney::of(newInvoices);
    task->tips = received.tips;
    task->taxData = taxes;
    task->invoices = received.invoices;
    _receiptTask = task;
}

} // namespace quelby

// Splitting the bill among persons, and the courses of the open order.
#include "db/db.h"
#include "helpers/exceptions.h"
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "models/order_money.h"
#include "models/pos_order_split.h"
#include "orders/equal_bills.h"
#include "orders/order_provider.h"
#include "orders/order_rows.h"
#include "providers/restaurant_provider.h"
#include "sync/sync_provider.h"

#include <cmath>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

void addRounded(double &sum, double value)
{
    sum = roundDouble(sum + value);
}

qint64 cents(double amount)
{
    return std::llround(amount * 100.0);
}

} // namespace

bool OrderProvider::ownsOpenOrder() const
{
    return _session && _order && _session->restaurantId == _order->restaurantId;
}

bool OrderProvider::somebodyPaid() const
{
    return std::any_of(_invoices.cbegin(), _invoices.cend(),
        [](const PosInvoice &i) { return i.person > 0 && i.status == InvoiceStatus::paid; });
}

QString OrderProvider::unitKey(const PosOrderItem &unit, bool serverForm)
{
    return itemIdToString(unit.getItemId(!serverForm)) + u'_' + QString::number(unit.index);
}

QCoro::Task<> OrderProvider::getSplits()
{
    if (!_session || !_order || _order->splitPerson <= 1) {
        _splitRows.clear();
        buildParts();
        co_return;
    }
    const QString orderId = _order->id;
    auto reading = DB::query(u"pos_order_split"_s,
        {.where = u"order_id = ? AND is_deleted = 0"_s, .whereArgs = {orderId}, .order = u"person ASC"_s});
    const QList<Row> rows = co_await std::move(reading);
    if (!_order || _order->id != orderId)
        co_return;
    QList<PosOrderSplit> splits;
    for (const Row &row : rows)
        splits.append(PosOrderSplit::fromJsonDB(row));
    _splitRows = splits;
    buildParts();
}

void OrderProvider::refreshTotals()
{
    calcTotal();
    buildParts();
}

void OrderProvider::buildParts()
{
    _parts.clear();
    _unassigned = {};
    if (!_order || _splitRows.isEmpty())
        return;
    Shares shares = computeShares(_order->splitType, _order->splitPerson, _splitRows);
    _parts = std::move(shares.parts);
    _unassigned = std::move(shares.unassigned);
}

QList<double> OrderProvider::equalSplitBills(qint64 persons) const
{
    QList<double> bills;
    for (const PosOrderPart &part : computeShares(SplitType::equal, persons, {}).parts)
        bills.append(part.due);
    return bills;
}

OrderProvider::Shares OrderProvider::computeShares(
    SplitType type, qint64 n, const QList<PosOrderSplit> &rows) const
{
    Shares out;
    if (!_session || !_order || n <= 1 || n > kMaxSplitPersons || _items.isEmpty())
        return out;
    const QList<PosOrderItem> units = singleOutItems();
    QMap<qint64, PosOrderPart> parts;
    PosOrderPart unassigned;
    double base = 0;
    const auto addUnit = [](PosOrderPart &part, const PosOrderItem &unit) {
        if (!part.items)
            part.items = QList<PosOrderItem> {};
        part.items->append(unit);
        const double amount = roundDouble(unit.price * double(unit.quantity));
        addRounded(part.discount, unit.discount);
        addRounded(part.discountPromo, unit.discountPromo);
        addRounded(part.amount, amount);
        addRounded(part.inclusiveTax, unit.inclusiveTax);
        addRounded(part.exclusiveTax, unit.exclusiveTax);
        return amount;
    };
    if (type == SplitType::person) {
        // The first unit copy of each line and index, by the line's local
        // and by its server id: the rows find theirs without walking every
        // unit for each row.
        std::map<std::pair<ItemId, qint64>, qsizetype> firstUnit[2];
        for (qsizetype i = 0; i < units.size(); ++i) {
            for (const bool byLocal : {false, true})
                firstUnit[byLocal].emplace(std::pair {units.at(i).getItemId(byLocal), units.at(i).index}, i);
        }
        // A unit is on one bill only: two rows naming it (two tills that
        // split at once) charge it once, on the first.
        std::vector<bool> listed(size_t(units.size()), false);
        for (const PosOrderSplit &split : rows) {
            const bool byLocal = isUsableUuid(split.localItemId);
            const ItemId key = byLocal ? ItemId(split.localItemId) : ItemId(split.itemId);
            const auto found = firstUnit[byLocal].find(std::pair {key, split.itemIndex});
            if (found == firstUnit[byLocal].end() || listed[size_t(found->second)])
                continue;
            listed[size_t(found->second)] = true;
            PosOrderPart &part = parts[split.person];
            part.person = split.person;
            addRounded(base, addUnit(part, units.at(found->second)));
        }
        // What no bill lists (lines regrouped since the split, a line that
        // joined from another till) is no bill's to pay.
        for (qsizetype i = 0; i < units.size(); ++i) {
            if (!listed[size_t(i)])
                addUnit(unassigned, units.at(i));
        }
    } else {
        // The sums are over the unpaid units only: lines paid by a part
        // payment before the split are not shared out again, and neither is
        // their promotion discount.
        double amount = 0;
        double discount = 0;
        double promo = 0;
        double inclusive = 0;
        double exclusive = 0;
        for (const PosOrderItem &unit : units) {
            addRounded(amount, roundDouble(unit.price * double(unit.quantity)));
            addRounded(discount, unit.discount);
            addRounded(promo, unit.discountPromo);
            addRounded(inclusive, unit.inclusiveTax);
            addRounded(exclusive, unit.exclusiveTax);
        }
        base = amount;
        PosOrderPart given;
        for (qint64 person = 1; person <= n; ++person) {
            PosOrderPart part;
            part.person = person;
            if (person < n) {
                part.amount = roundDouble(amount / double(n));
                part.discount = roundDouble(discount / double(n));
                part.discountPromo = roundDouble(promo / double(n));
                part.inclusiveTax = roundDouble(inclusive / double(n));
                part.exclusiveTax = roundDouble(exclusive / double(n));
                addRounded(given.amount, part.amount);
                addRounded(given.discount, part.discount);
                addRounded(given.discountPromo, part.discountPromo);
                addRounded(given.inclusiveTax, part.inclusiveTax);
                addRounded(given.exclusiveTax, part.exclusiveTax);
            } else {
                part.amount = roundDouble(amount - given.amount);
                part.discount = roundDouble(discount - given.discount);
                part.discountPromo = roundDouble(promo - given.discountPromo);
                part.inclusiveTax = roundDouble(inclusive - given.inclusiveTax);
                part.exclusiveTax = roundDouble(exclusive - given.exclusiveTax);
            }
            parts.insert(person, part);
        }
    }
    // The shares take the service charge the order's total takes: none on
    // an outside channel's order that does not pay the restaurant's charges.
    const bool ownCharges = OrderMoney::ownCharges(*_order);
    const double percent = ownCharges ? RestaurantProvider::serviceCharge() : 0;
    unassigned.serviceCharge = OrderMoney::serviceChargeOf(unassigned.amount, percent);
    unassigned.calc();
    if (parts.isEmpty()) {
        out.unassigned = unassigned;
        out.unassigned.status = InvoiceStatus::isNew;
        return out;
    }
    const double charge = OrderMoney::serviceChargeOf(base, percent);
    // The delivery charge is the whole table's: it is shared out like an
    // equal bill.
    const QList<double> deliveryShares
        = equalBills(roundDouble(_order->deliveryPrice + _order->deliveryExclusiveTax), parts.size());
    double givenCharge = 0;
    qsizetype i = 0;
    for (auto it = parts.begin(); it != parts.end(); ++it, ++i) {
        if (i < parts.size() - 1) {
            it->serviceCharge = OrderMoney::serviceChargeOf(it->amount, percent);
            addRounded(givenCharge, it->serviceCharge);
        } else {
            it->serviceCharge = roundDouble(charge - givenCharge);
        }
        it->delivery = deliveryShares.at(i);
        it->calc();
    }
    // What the persons owe together is the order's total less what was paid
    // outside the shares (a part payment before the split) and less the
    // units no bill lists. Unit rounding and the service charge of paid
    // lines leave a difference of cents to that: the last share takes it
    // (whatever was paid since, so the shares never move under a payment),
    // and the shares paid settle the order exactly.
    double outside = 0;
    double paidAll = 0;
    for (const PosInvoice &invoice : std::as_const(_invoices)) {
        if (invoice.status != InvoiceStatus::paid)
            continue;
        addRounded(paidAll, invoice.amount);
        if (!parts.contains(invoice.person))
            addRounded(outside, invoice.amount);
    }
    double shares = 0;
    for (const PosOrderPart &part : std::as_const(parts))
        addRounded(shares, part.total);
    const qint64 gapCents = cents(_total) - cents(outside) - cents(shares) - cents(unassigned.total);
    if (gapCents != 0 && type == SplitType::equal) {
        // Money paid for the whole order before an equal split (not for
        // chosen units) lowers every bill alike, so that none goes below
        // zero; the cents left over go to the last one.
        const qint64 each = gapCents / qint64(parts.size());
        qint64 given = 0;
        for (auto it = parts.begin(); it != parts.end(); ++it) {
            const qint64 share = std::next(it) == parts.end() ? gapCents - given : each;
            it->amount = roundDouble(it->amount + double(share) / 100);
            given += share;
        }
    } else if (gapCents != 0) {
        // Only rounding: a cent or so per unit, per bill and per payment.
        // Anything larger is no bill's dishes and stays off the bills.
        const qint64 rounding = units.size() + parts.size() + _invoices.size() + 1;
        if (std::abs(gapCents) <= rounding) {
            PosOrderPart &last = parts.last();
            last.amount = roundDouble(last.amount + double(gapCents) / 100);
        }
    }
    for (const PosInvoice &invoice : std::as_const(_invoices)) {
        if (invoice.status == InvoiceStatus::paid && parts.contains(invoice.person)) {
            PosOrderPart &part = parts[invoice.person];
            part.paid = roundDouble(part.paid + invoice.amount);
        }
    }
    // A share is paid once nothing of it is left, judged on its final figures.
    const auto settle = [&parts, &unassigned] {
        for (PosOrderPart &part : parts) {
            part.status = InvoiceStatus::isNew;
            part.calc();
        }
        unassigned.status = InvoiceStatus::isNew;
        unassigned.calc();
    };
    settle();
    // The bills never ask more than the order still owes: a payment recorded
    // against figures another till has changed since (a part payment taken
    // before that till had the split, a charge approved twice) leaves less
    // due than the open bills add up to. They are rebuilt from what is due.
    // Until a bill is paid they add up to what is due (a last bill below
    // zero is shown as it is, and refused for a new split).
    if (!somebodyPaid()) {
        out.parts = std::move(parts);
        out.unassigned = std::move(unassigned);
        return out;
    }
    const qint64 dueCents = std::max<qint64>(0, cents(_total) - cents(paidAll));
    QList<PosOrderPart *> open;
    qint64 asked = std::max<qint64>(0, cents(unassigned.due));
    for (PosOrderPart &part : parts) {
        if (part.status != InvoiceStatus::paid) {
            open.append(&part);
            asked += cents(part.due);
        }
    }
    if (asked > dueCents) {
        if (type == SplitType::equal) {
            const QList<double> bills = equalBills(double(dueCents) / 100, open.size());
            for (qsizetype k = 0; k < open.size(); ++k)
                open[k]->amount = roundDouble(open[k]->amount + bills.at(k) - open[k]->due);
            // A bill paid above its share shows what it paid.
            for (PosOrderPart &part : parts) {
                if (part.status == InvoiceStatus::paid && cents(part.due) < 0)
                    part.amount = roundDouble(part.amount - part.due);
            }
        } else {
            // A bill lists its dishes: the excess comes off what no bill
            // lists first, then off the open bills from the last.
            qint64 excess = asked - dueCents;
            const auto lower = [&excess](PosOrderPart &part) {
                const qint64 cut = std::min(excess, std::max<qint64>(0, cents(part.due)));
                part.amount = roundDouble(part.amount - double(cut) / 100);
                excess -= cut;
            };
            lower(unassigned);
            for (auto it = open.rbegin(); it != open.rend() && excess > 0; ++it)
                lower(**it);
        }
        settle();
    }
    out.parts = std::move(parts);
    out.unassigned = std::move(unassigned);
    return out;
}

QCoro::Task<bool> OrderProvider::splitOrder(
    qint64 persons, SplitType type, QList<std::pair<QString, qint64>> assignment)
{
    if (!_session || !_order)
        co_return false;
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    auto locking = _mutex.lock();
    // Taken like every other change, so that no cart write interleaves.
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (!ownsOpenOrder())
        co_return false;
    if (somebodyPaid())
        co_return false;
    const QList<PosOrderItem> units = singleOutItems();
    const QString orderId = _order->id;
    const QString created = now();
    OrderBatch batch;
    QList<PosOrderSplit> made;
    batch.execute(u"UPDATE pos_order_split SET is_deleted = 1 WHERE order_id = ?"_s, {orderId});
    const auto makeRow = [&](qint64 person, qint64 itemId, const QString &localItemId, qint64 index) {
        PosOrderSplit split;
        split.restaurantId = _session->restaurantId;
        split.orderId = orderId;
        split.person = person;
        split.localId = newTimeUuid();
        split.itemId = itemId;
        split.localItemId = localItemId;
        split.itemIndex = index;
        split.created = created;
        batch.insert(u"pos_order_split"_s, split.toJsonDB());
        made.append(split);
    };
    if (type == SplitType::person) {
        QSet<QString> keys;
        for (const auto &[key, person] : assignment)
            keys.insert(key);
        // The first unit copy under each of its keys: each assignment finds
        // its unit at once, so the split follows the units, not their square.
        QHash<QString, qsizetype> unitAt;
        for (qsizetype i = 0; i < units.size(); ++i) {
            const QString local = unitKey(units.at(i), true);
            const QString server = unitKey(units.at(i), false);
            if (!keys.contains(local) && !keys.contains(server))
                throw HandledException(u"item_unassigned"_s);
            for (const QString &k : {local, server}) {
                if (!unitAt.contains(k))
                    unitAt.insert(k, i);
            }
        }
        for (const auto &[key, person] : assignment) {
            const auto found = unitAt.constFind(key);
            if (found == unitAt.cend())
                throw HandledException(u"item_not_found"_s);
            const PosOrderItem &unit = units.at(*found);
            makeRow(person, unit.id, unit.localId, unit.index);
        }
    } else {
        // A last bill below zero would have the guests pay more than is due.
        const QList<double> bills = equalSplitBills(persons);
        if (!bills.isEmpty() && cents(bills.last()) < 0)
            throw HandledException(u"amount_invalid"_s);
        for (qint64 person = 1; person <= persons; ++person)
            makeRow(person, 0, QString(), 0);
    }
    batch.execute(u"UPDATE pos_order SET split_person = ?, split_type = ? WHERE id = ?"_s,
        {persons, enumCode(type), orderId});
    auto writing = commit(std::move(batch), orderId);
    co_await std::move(writing);
    _order->splitPerson = persons;
    _order->splitType = type;
    _splitMode = true;
    _person = 1;
    std::stable_sort(made.begin(), made.end(),
        [](const PosOrderSplit &a, const PosOrderSplit &b) { return a.person < b.person; });
    _splitRows = made;
    buildParts();
    guard.release();
    notify();
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    renewLock();
    co_return true;
}

QCoro::Task<bool> OrderProvider::cancelSplitOrder()
{
    if (!_session || !_order)
        co_return false;
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (!ownsOpenOrder())
        co_return false;
    if (somebodyPaid())
        co_return false;
    const QString orderId = _order->id;
    OrderBatch batch;
    batch.execute(u"UPDATE pos_order_split SET is_deleted = 1 WHERE order_id = ?"_s, {orderId});
    batch.execute(u"UPDATE pos_order SET split_person = 0, split_type = 0 WHERE id = ?"_s, {orderId});
    auto writing = commit(std::move(batch), orderId);
    co_await std::move(writing);
    _order->splitType = SplitType::person;
    _order->splitPerson = 0;
    _splitRows.clear();
    _parts.clear();
    _unassigned = {};
    _splitMode = false;
    _person = 0;
    guard.release();
    fireAndForget(checkPromo(), u"OrderProvider _checkPromo"_s);
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    renewLock();
    notify();
    co_return true;
}

QCoro::Task<> OrderProvider::addGroup()
{
    if (!_session || !_order)
        co_return;
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (!_order)
        co_return;
    const QString orderId = _order->id;
    if (!_groups.isEmpty()) {
        _groups.append(_groups.last() + 1);
    } else {
        QList<PosOrderItem> working = _items;
        OptionMap workingOptions = _options;
        OrderBatch batch;
        const auto toFirstCourse = [&batch](PosOrderItem &line) {
            line.grouping = 1;
            batch.execute(u"UPDATE pos_order_item SET grouping = ?"_s + order_rows::keyCondition(line),
                QVariantList {1} + order_rows::keyValues(line));
        };
        for (PosOrderItem &line : working) {
            toFirstCourse(line);
            QList<ItemId> keys {line.getItemId()};
            if (line.getItemId(false) != line.getItemId())
                keys.append(line.getItemId(false));
            for (const ItemId &key : std::as_const(keys)) {
                auto it = workingOptions.find(key);
                if (it == workingOptions.end())
                    continue;
                for (PosOrderItem &option : it->second)
                    toFirstCourse(option);
            }
        }
        if (!batch.isEmpty()) {
            auto writing = commit(std::move(batch), orderId);
            co_await std::move(writing);
        }
        _groups = {1, 2};
        _items = std::move(working);
        updateItemMembers();
        _options = std::move(workingOptions);
        refreshTotals();
    }
    _groupNum = _groups.last();
    guard.release();
    notify();
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    auto lockRequest = loadOrderLock(true, u"edit"_s);
    co_await std::move(lockRequest);
}

QCoro::Task<> OrderProvider::removeGroup(qint64 course)
{
    if (!_session || !_order)
        co_return;
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    if (!_order || !_groups.contains(course))
        co_return;
    const bool inUse = std::any_of(_items.cbegin(), _items.cend(),
        [course](const PosOrderItem &line) { return line.grouping == course; });
    if (inUse)
        co_return;
    _groups.removeAll(course);
    if (!_groups.contains(_groupNum))
        _groupNum = _groups.isEmpty() ? 0 : _groups.last();
    notify();
    const QString orderId = _order->id;
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    auto lockRequest = loadOrderLock(true, u"edit"_s);
    co_await std::move(lockRequest);
}

} // namespace quelby

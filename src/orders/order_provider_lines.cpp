// Adding lines to the open order, raising and copying them, and cutting them
// into unit parts.
#include "models/helpers/json.h"
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "orders/line_limits.h"
#include "orders/order_provider.h"
#include "orders/order_rows.h"
#include "providers/restaurant_provider.h"
#include "stores/kitchen_ticket_journal.h"
#include "sync/sync_provider.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

using namespace order_rows;

namespace {

// A unit share of one amount of a line: the running sum never passes the
// line's value, and the last share takes what is left so the shares add up
// to the line exactly.
void shareOut(double &share, double &sum, double whole, bool last)
{
    // The last share ignores the amount passed in and takes whole minus sum. With a whole of 5 and
    // two shares of 2 already given, it becomes 1. A negative whole gives 0 for every share.
    if (last) {
        share = std::max(0.0, roundDouble(whole - sum));
        sum = whole;
        return;
    }
    if (sum >= whole) {
        share = 0;
        return;
    }
    sum = roundDouble(sum + share);
    if (sum > whole) {
        // The share that would overshoot is cut to what still fits. For a whole of 3 and shares of
        // 2 each, the first stays 2, the second makes the sum 4 and is cut to 1, and a later one
        // gets 0 from the check above.
        share = roundDouble(share - (sum - whole));
        sum = whole;
    }
}

} // namespace

// Gives a line a new local identity and ties it to the open order and the current group. The
// callers set localParentId and componentId themselves afterwards, and call prepareQtyParts only
// after this, when split is at least 1.
void OrderProvider::completeNewLine(PosOrderItem &line) const
{
    line.id = 0;
    line.restaurantId = _session ? _session->restaurantId : QString();
    line.localId = newTimeUuid();
    line.orderId = _orderId;
    line.itemParentId = 0;
    line.grouping = _groupNum;
    line.created = now();
    // A line of no parts would be invisible to bill splits and part payments
    // while the guest still owes price x quantity for it: a line made here is
    // always in whole units.
    if (line.split < 1)
        line.split = 1;
}

// Answers 1 for a new line, the result of clcPlus when a matching unsent line is raised instead,
// and 0 when no order is open. Weight and price are checked before any waiting, so a bad value
// fails without touching the lock or the mutex.
QCoro::Task<qint64> OrderProvider::addMenuItem(PosMenu menu, qint64 weight, double customPrice)
{
    requireLineWeight(weight, menu.isWeight);
    requireLinePrice(customPrice);
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (!_order)
        co_return 0;
    // A new line moves every bill's share of a split order: not once a bill
    // of it is paid.
    if (_readOnly)
        throw HandledException(u"order_read_only"_s);
    // A line keeps the price it was ordered at: after a menu price change a
    // new unit is a new line at the new price.
    if (!menu.isWeight) {
        for (const PosOrderItem &line : std::as_const(_items)) {
            if (line.menuId == menu.id && line.promoId == 0 && !line.isFinal() && !line.printed
                && !line.sentToPrint && line.status != OrderItemStatus::paid && line.grouping == 0
                && line.weight == 0 && line.price == (menu.isCustomPrice ? customPrice : menu.price)) {
                // The line is copied because the reference into _items cannot be relied on once
                // the mutex is let go. The release has to come first, as clcPlus takes the same
                // mutex, and clcPlus then looks the line up again.
                const PosOrderItem found = line;
                guard.release();
                auto raising = clcPlus(found, 1);
                co_return co_await std::move(raising);
            }
        }
    }
    PosOrderItem line = menu.generateItem(nullptr, weight, customPrice);
    line.name = menu.getName(RestaurantProvider::lang());
    completeNewLine(line);
    line.localParentId.clear();
    line.componentId.clear();
    line.prepareQtyParts();
    line.calculateDiscount(_discountPercent);
    line.calculateTax();
    OrderBatch batch;
    batch.insert(kLineTable, line.toJsonDB());
    const QString orderId = _orderId;
    auto writing = commit(std::move(batch), orderId);
    co_await std::move(writing);
    // The row is committed before memory changes, so a failed commit leaves _items as it was. The
    // lookup keeps the line from being listed twice if it is already there after the wait.
    if (indexOf(line) < 0)
        _items.append(line);
    emit itemAdded(line.localId);
    guard.release();
    auto finishing = finishChange(orderId, false);
    co_await std::move(finishing);
    co_return 1;
}

// Finds an unsent line that holds the same product, the same set members and the same options, so
// that the caller can raise it instead of adding another. Answers its index in _items, or -1. A
// weighed line is not merged, since its weight belongs to that one portion.
qsizetype OrderProvider::findExistedItem(const PosOrderItem &first,
    const QList<std::pair<QString, PosOrderItem>> &lines,
    const QMap<QString, QList<PosOrderItem>> &options) const
{
    if (first.weight >= 1)
        return -1;
    // The keys of lines and options depend on the kind of product: the members of a set are keyed
    // by their menuSubId, a single product by the zero UUID. The caller must have built both
    // containers with these keys, or nothing matches.
    const bool multi = lines.size() > 1;
    const QString zero = QStringView(kZeroUuid).toString();
    const auto lineFor = [&](const QString &key) -> const PosOrderItem * {
        for (const auto &[k, line] : lines) {
            if (k == key)
                return &line;
        }
        return nullptr;
    };
    for (qsizetype i = 0; i < _items.size(); ++i) {
        const PosOrderItem &l = _items.at(i);
        if (l.quantity == 0 || l.promoId >= 1 || !l.promoRelated.isEmpty())
            continue;
        // For a set, menuSubId is left out of this first test because each member's menuSubId is
        // matched against the wanted keys further down.
        if (l.menuId != first.menuId || (!multi && l.menuSubId != first.menuSubId))
            continue;
        if (l.printed || l.sentToPrint || l.isFinal() || l.status == OrderItemStatus::paid || l.grouping >= 1
            || l.weight >= 1)
            continue;
        if (l.price != first.price || l.isFragment || l.isMulti() != multi)
            continue;
        const QList<PosOrderItem> members = getItemMembers(l);
        if (members.size() != lines.size())
            continue;
        bool match = true;
        for (const PosOrderItem &m : members) {
            const QString key = multi ? m.menuSubId : zero;
            if (!lineFor(key)) {
                match = false;
                break;
            }
            const QList<PosOrderItem> wanted = options.value(key);
            const QList<PosOrderItem> held = getItemOptions(m);
            if (wanted.isEmpty()) {
                if (!held.isEmpty())
                    match = false;
            } else if (held.size() != wanted.size()) {
                match = false;
            } else {
                // An option's quantity is the total over its line's units, which is why both line
                // quantities are passed along: 4 on a line of 2 and 2 on a line of 1 are both 2
                // per unit.
                for (const PosOrderItem &o : wanted) {
                    const bool found = std::any_of(held.cbegin(), held.cend(),
                        [&](const PosOrderItem &h) { return sameOption(h, l.quantity, o, first.quantity); });
                    if (!found) {
                        match = false;
                        break;
                    }
                }
            }
            if (!match)
                break;
        }
        if (match)
            return i;
    }
    return -1;
}

// Adds a product, or a set when lines has several entries, with its options. The options and
// waived maps use the same keys as lines. Every quantity, price and weight is checked before the
// first wait, so one bad option stops the whole addition with nothing written. Answers false when
// no order is open or lines is empty.
QCoro::Task<bool> OrderProvider::addItemWithOptions(QList<std::pair<QString, PosOrderItem>> lines,
    QMap<QString, QList<PosOrderItem>> options, QMap<QString, double> waived)
{
    const auto &menu = RestaurantProvider::menuMap();
    for (const auto &[key, line] : std::as_const(lines)) {
        requireLineQuantity(line.quantity);
        requireLinePrice(line.price);
        // A set member is looked up by its own menuSubId, a single product by menuId. A product
        // not found in the menu is checked as one not sold by weight.
        const auto entry = menu.constFind(isUsableUuid(line.menuSubId) ? line.menuSubId : line.menuId);
        requireLineWeight(line.weight, entry != menu.constEnd() && entry->isWeight);
        for (const PosOrderItem &option : options.value(key)) {
            requireLineQuantity(option.quantity);
            requireLinePrice(option.price);
            requireLineWeight(option.weight, false);
        }
    }
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (!_order || lines.isEmpty())
        co_return false;
    if (_readOnly)
        throw HandledException(u"order_read_only"_s);
    const qsizetype index = findExistedItem(lines.first().second, lines, options);
    if (index >= 0) {
        const PosOrderItem found = _items.at(index);
        const qint64 n = lines.first().second.quantity;
        guard.release();
        auto raising = clcPlus(found, n);
        co_await std::move(raising);
        co_return true;
    }
    // The lines of a set are held together by one shared componentId; a single product has an
    // empty one. The first line stands for the set and the later ones are marked as fragments of
    // it.
    const QString componentId = lines.size() > 1 ? newTimeUuid() : QString();
    OrderBatch batch;
    QList<PosOrderItem> newLines;
    OptionMap optionMap;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &key = lines.at(i).first;
        PosOrderItem line = lines.at(i).second;
        // A waived entry makes the line and all its options free. The price is zeroed before
        // discount and tax are calculated, so both start from zero.
        const bool free = waived.value(key) > 0;
        if (free)
            line.price = 0;
        completeNewLine(line);
        line.localParentId.clear();
        line.componentId = componentId;
        line.isFragment = !componentId.isEmpty() && i > 0;
        line.prepareQtyParts();
        line.calculateDiscount(_discountPercent);
        line.calculateTax();
        batch.insert(kLineTable, line.toJsonDB());
        QList<PosOrderItem> made;
        for (PosOrderItem option : options.value(key)) {
            if (free)
                option.price = 0;
            completeNewLine(option);
            // The option points at its line by localId, as a new line's id is still 0. This needs
            // completeNewLine to have run on the line first, because that call replaces the
            // localId.
            option.localParentId = line.localId;
            option.componentId = componentId;
            option.prepareQtyParts(line.quantity);
            option.calculateDiscount(_discountPercent);
            option.calculateTax();
            batch.insert(kLineTable, option.toJsonDB());
            made.append(option);
        }
        optionMap[line.localId] = made;
        newLines.append(line);
    }
    // The order id is copied before the commit, so that the commit and finishChange name the same
    // order even if _orderId changes during a wait.
    const QString orderId = _orderId;
    auto writing = commit(std::move(batch), orderId);
    co_await std::move(writing);
    addItemMembers(newLines.first(), newLines, optionMap);
    emit itemAdded(newLines.first().localId);
    guard.release();
    auto finishing = finishChange(orderId, false, true);
    co_await std::move(finishing);
    co_return true;
}

// Raises a line by n units and answers the new quantity. Answers 0 when the line has left the
// order, and the quantity passed in when the line is not a top-level one. The stored line is read
// again under the mutex, so the sum starts from its present quantity and not from the caller's
// copy.
QCoro::Task<qint64> OrderProvider::clcPlus(PosOrderItem line, qint64 n)
{
    requireLineQuantity(n);
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    if (!isTopLevel(line))
        co_return line.quantity;
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    const qsizetype index = indexOf(line);
    if (index < 0)
        co_return 0;
    const PosOrderItem copy = _items.at(index);
    requireChangeable(copy);
    const qint64 old = copy.quantity;
    const qint64 raised = old + n;
    // The sum needs its own check, since two allowed numbers can add up to one beyond the limit.
    requireLineQuantity(raised);
    // A line whose promotion no longer applies, or which is tied to others through promoRelated,
    // is not raised: the addition becomes a separate line without the promotion. The mutex is
    // released first because clcCopy takes it too.
    const PosPromotion *promotion = findPromo(copy.promoId);
    if ((promotion && (promotion->unavailable || promotion->outsideHours || promotion->notApplicable))
        || !copy.promoRelated.isEmpty()) {
        guard.release();
        auto copying = clcCopy(copy);
        co_return co_await std::move(copying);
    }
    LineEdits edits;
    OrderBatch batch;
    bool bonusChanged = false;
    // Each line that isSame accepts gets the same new quantity, so the lines of one product stay
    // in step. The changes gather in edits and batch, and _items is touched only after the commit;
    // the mutex held meanwhile keeps the stored indexes valid.
    for (qsizetype i = 0; i < _items.size(); ++i) {
        if (!copy.isSame(_items.at(i)))
            continue;
        PosOrderItem w = _items.at(i);
        const qint64 before = w.quantity;
        w.quantity = raised;
        w.prepareQtyParts();
        if (w.promoId > 0) {
            bonusChanged = bonusChanged || w.promoBonus > 0;
            w.calculateDiscountPromo(findPromo(w.promoId), lineCategory(w));
        }
        w.calculateDiscount(_discountPercent);
        w.calculateTax();
        quantityUpdate(batch, w);
        QList<PosOrderItem> opts = itemOptions(w, _options);
        for (PosOrderItem &o : opts) {
            // The option keeps its amount per unit. With 6 of an option on 3 units, 6 / 3 gives 2
            // per unit, and raising the line to 4 units makes it 8. A line that stood at 0 units
            // has no rate to go by, so its options become 0.
            o.quantity = (before > 0 ? o.quantity / before : 0) * raised;
            o.prepareQtyParts(raised);
            if (o.promoId > 0) {
                bonusChanged = bonusChanged || o.promoBonus > 0;
                o.calculateOptionDiscountPromo(findPromo(o.promoId));
            }
            o.calculateDiscount(_discountPercent);
            o.calculateTax();
            quantityUpdate(batch, o);
        }
        if (!opts.isEmpty())
            edits.options.append({w, opts});
        edits.lines.append({i, w});
    }
    const QString orderId = _orderId;
    auto writing = commit(std::move(batch), orderId);
    co_await std::move(writing);
    applyLineEdits(edits);
    emit itemAdded(line.localId);
    guard.release();
    auto finishing = finishChange(orderId, bonusChanged);
    co_await std::move(finishing);
    co_return raised;
}

// Adds one fresh unit of a line as a line of its own, with its set members and options, and
// answers 1. It serves lines that are printed, queued for print or under a promotion; for others,
// or when the kitchen status differs from the caller's copy, it answers 0 and writes nothing.
QCoro::Task<qint64> OrderProvider::clcCopy(PosOrderItem line)
{
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    if (!isTopLevel(line))
        co_return line.quantity;
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (_readOnly)
        throw HandledException(u"order_read_only"_s);
    const ItemId id = line.getItemId();
    const PosOrderItem *found = nullptr;
    for (const PosOrderItem &l : std::as_const(_items)) {
        if (l.getItemId() == id && l.statusKitchen == line.statusKitchen
            && (l.printed || l.sentToPrint || l.promoId > 0 || !l.promoRelated.isEmpty())) {
            found = &l;
            break;
        }
    }
    if (!found)
        co_return 0;
    const PosOrderItem k = *found;
    const qint64 old = k.quantity;
    QList<PosOrderItem> copies = itemMembers(k, _members);
    const bool multi = k.isMulti();
    const QString componentId = multi ? newTimeUuid() : QString();
    const QString created = now();
    OptionMap made;
    OrderBatch batch;
    // Clears what belongs to the source alone: its identity, its printing and kitchen progress,
    // and its promotion. Without this the copy would look already sent, or carry a discount it has
    // not earned.
    const auto reset = [&](PosOrderItem &x) {
        x.id = 0;
        x.localId = newTimeUuid();
        x.componentId = componentId;
        x.created = created;
        x.printed = false;
        x.sentToPrint = false;
        x.statusKitchen = OrderItemStatusKitchen::none;
        x.kitchenStartDate.clear();
        x.kitchenEndDate.clear();
        x.kitchenFeed = 0;
        x.promoId = 0;
        x.promoBonus = 0;
        x.discountPromo = 0;
    };
    for (qsizetype i = 0; i < copies.size(); ++i) {
        PosOrderItem &x = copies[i];
        // The options are read before reset, because they are filed under the line's identity and
        // reset gives the line a new one.
        const QList<PosOrderItem> opts = itemOptions(x, _options);
        reset(x);
        x.promoRelated.clear();
        x.quantity = 1;
        x.prepareQtyParts();
        x.calculateDiscount(_discountPercent);
        x.calculateTax();
        x.isFragment = multi && i > 0;
        batch.insert(kLineTable, x.toJsonDB());
        if (!opts.isEmpty()) {
            QList<PosOrderItem> &list = made[x.localId];
            for (PosOrderItem o : opts) {
                reset(o);
                o.localParentId = x.localId;
                o.itemParentId = 0;
                // The copy is a single unit, so each option is cut to its amount per unit: 6 on a
                // line of 3 becomes 2. The division uses the source's old quantity, as x.quantity
                // is already 1 here.
                o.quantity = old > 0 ? o.quantity / old : 0;
                o.prepareQtyParts(1);
                o.calculateDiscount(_discountPercent);
                o.calculateTax();
                batch.insert(kLineTable, o.toJsonDB());
                list.append(o);
            }
        }
    }
    const QString orderId = line.orderId.isEmpty() ? _orderId : line.orderId;
    auto writing = commit(std::move(batch), orderId);
    co_await std::move(writing);
    addItemMembers(copies.first(), copies, made);
    emit itemAdded(copies.first().localId);
    guard.release();
    auto finishing = finishChange(orderId, false);
    co_await std::move(finishing);
    co_return 1;
}

// Throws when the line may not be edited: first for a read-only order, then for a paid line, then
// for a quantity beyond the bounds. A removal skips only the last test.
void OrderProvider::requireChangeable(const PosOrderItem &line, bool removal) const
{
    if (_readOnly)
        throw HandledException(u"order_read_only"_s);
    // A line can be known by its local or its server identity, so both are compared. For an option
    // the parent is tested as well: once the product is paid, its options are fixed too.
    const auto paid = [this](const ItemId &id) {
        return std::any_of(_items.cbegin(), _items.cend(), [&id](const PosOrderItem &l) {
            return l.status == OrderItemStatus::paid && (l.getItemId() == id || l.getItemId(false) == id);
        });
    };
    if (line.status == OrderItemStatus::paid || paid(line.getItemId())
        || (!isTopLevel(line) && paid(parentKey(line))))
        throw HandledException(u"item_paid"_s);
    if (removal)
        return;
    // A product above the bound can only come from another till or the
    // server: it is kept as it came, so that no order is lost, but no edit
    // acts on it, because each rebuilds a part per unit. The staff see the
    // bound's message and can still remove the line whole.
    const ItemId product = isTopLevel(line) ? line.getItemId() : parentKey(line);
    // The product's line is looked up in _items even when the edit names one of its options, so an
    // option of an oversized product is refused along with it. The line passed in is tested
    // separately below.
    const bool beyond = std::any_of(_items.cbegin(), _items.cend(), [&product](const PosOrderItem &l) {
        return !withinLineBounds(l) && (l.getItemId() == product || l.getItemId(false) == product);
    });
    if (beyond || (isTopLevel(line) ? !withinLineBounds(line) : !partsWithinBound(line)))
        throw HandledException(u"quantity_invalid"_s);
}

// --- unit parts ------------------------------------------------------------------

void OrderProvider::linkPart(OrderBatch &batch, const PosOrderItem &part, const PosOrderItem &whole) const
{
    // The statements go into the caller's batch, so the part's kitchen marks are stored in the
    // same commit as its row. The line's own order id comes first, and the open order's id is used
    // only when that is empty.
    const QString orderId = !whole.orderId.isEmpty() ? whole.orderId : _order ? _order->id : QString();
    // A line never sent has no printers nor waiting ticket to link. It may
    // still hold a failed or uncertain mark (its ticket did not print, and
    // it went back to unsent): the part takes that below, so it is offered
    // again as the line is. Those two statements copy nothing when the line
    // has no such mark.
    if (whole.sentToPrint || whole.printed || whole.statusKitchen != OrderItemStatusKitchen::none) {
        for (const KitchenTicketJournal::Statement &step : KitchenPrintMarks::link(orderId, part, whole))
            batch.execute(step.sql, step.args);
    }
    const KitchenTicketJournal::Statement journal
        = KitchenTicketJournal::inherit(_session ? _session->deviceId : QString(), orderId, part, whole);
    batch.execute(journal.sql, journal.args);
    const KitchenTicketJournal::Statement tickets = KitchenPrintMarks::ticketsInherited(orderId, part, whole);
    batch.execute(tickets.sql, tickets.args);
}

// The counterpart of linkPart for two lines becoming one. It only queues statements in batch;
// nothing is written until the caller commits it. The order is taken from the line that goes, or
// from the open order when that line names none.
void OrderProvider::mergeLineMarks(
    OrderBatch &batch, const PosOrderItem &survivor, const PosOrderItem &gone) const
{
    const QString orderId = !gone.orderId.isEmpty() ? gone.orderId : _order ? _order->id : QString();
    const QString device = _session ? _session->deviceId : QString();
    for (const KitchenTicketJournal::Statement &step :
        KitchenPrintMarks::merged(device, orderId, survivor, gone))
        batch.execute(step.sql, step.args);
}

// Cuts a line in two: keep units stay in the source and the rest go to a new line. A line of 5
// with keep 2 leaves 2 and makes one of 3. Each member of a set is cut the same way. Only the
// containers and batch passed in are changed, so the caller has to commit the batch and take over
// the lists.
void OrderProvider::splitUpItem(qsizetype index, qint64 keep, QList<PosOrderItem> &lines,
    MemberMap &membersMap, OptionMap &optionsMap, OrderBatch &batch, const PosPromotion *promotion,
    bool insertAfter, SplitPromotion promotionRule) const
{
    // Inside this method the name stands for this flag and hides the shareOut function above. When
    // set, the existing promotion amounts are divided between the two lines; otherwise they are
    // calculated anew for each.
    const bool shareOut = promotionRule == SplitPromotion::shareOut;
    const qint64 q = lines.at(index).quantity;
    // The group is a copy, so the loop can alter lines and the maps while walking it. Positions
    // are searched afresh for each member because an insertion shifts the lines behind it; a
    // member not found is passed over.
    const QList<PosOrderItem> group = itemMembers(lines.at(index), membersMap);
    const bool multi = group.size() > 1;
    const QString newComponent = multi ? newTimeUuid() : QString();
    const QString oldComponent = lines.at(index).componentId;
    QList<PosOrderItem> newLines;
    QList<PosOrderItem> keptLines;
    const qint64 rest = q - keep;
    for (qsizetype g = 0; g < group.size(); ++g) {
        const PosOrderItem &x = group.at(g);
        qsizetype e = -1;
        if (g == 0 && x.getItemId() == lines.at(index).getItemId()) {
            e = index;
        } else {
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (lines.at(i).getItemId() == x.getItemId()) {
                    e = i;
                    break;
                }
            }
        }
        if (e < 0)
            continue;
        PosOrderItem n = lines.at(e);
        n.quantity = rest;
        n.id = 0;
        n.localId = newTimeUuid();
        n.componentId = newComponent;
        n.isFragment = false;
        // The new line is finished and linked while the source still holds its full quantity;
        // sharePromotion therefore sees q units on one side and rest on the other. Reducing the
        // source earlier would change what it works from.
        n.prepareQtyParts();
        if (shareOut)
            lines[e].sharePromotion(n);
        else if (n.promoId > 0)
            n.calculateDiscountPromo(promotion, lineCategory(n));
        n.calculateDiscount(_discountPercent);
        n.calculateTax();
        batch.insertNew(kLineTable, n.toJsonDB(), n.getItemIdName());
        linkPart(batch, n, lines.at(e));

        const ItemId sourceId = lines.at(e).getItemId();
        const ItemId sourceServerId = lines.at(e).getItemId(false);
        const bool hasOptions = optionsMap.count(sourceId) || optionsMap.count(sourceServerId);
        if (hasOptions) {
            QList<PosOrderItem> newOptions;
            // Each option of the source, under either of its keys, is cut by
            // position so that two options of one product are both cut.
            QList<ItemId> keys {sourceId};
            if (sourceServerId != sourceId)
                keys.append(sourceServerId);
            for (const ItemId &key : std::as_const(keys)) {
                auto it = optionsMap.find(key);
                if (it == optionsMap.end())
                    continue;
                for (PosOrderItem &o : it->second) {
                    // With 10 of an option on 5 units, perUnit is 2; for keep 2 the new line takes
                    // 6 and the source is left with 4. The new option is copied before the old one
                    // is reduced.
                    const qint64 perUnit = q > 0 ? o.quantity / q : 0;
                    PosOrderItem no = o;
                    no.id = 0;
                    no.quantity = perUnit * rest;
                    no.localId = newTimeUuid();
                    no.itemParentId = 0;
                    no.localParentId = n.localId;
                    no.componentId = newComponent;
                    no.prepareQtyParts(rest);
                    if (shareOut)
                        o.sharePromotion(no);
                    else if (no.promoId > 0)
                        no.calculateOptionDiscountPromo(promotion);
                    no.calculateDiscount(_discountPercent);
                    no.calculateTax();
                    batch.insertNew(kLineTable, no.toJsonDB(), no.getItemIdName());
                    linkPart(batch, no, o);
                    newOptions.append(no);

                    o.quantity = keep * perUnit;
                    o.prepareQtyParts(keep);
                    if (o.promoId > 0 && !shareOut)
                        o.calculateOptionDiscountPromo(promotion);
                    o.calculateDiscount(_discountPercent);
                    o.calculateTax();
                    quantityUpdate(batch, o);
                }
            }
            // Filed after the loop over the keys, when no iterator into the map is still in use.
            // The key is the new line's own identity, so its options can be found from it.
            optionsMap[n.getItemId()] = newOptions;
        }

        // This reference is valid only until the insertion below, which may move the elements of
        // lines. The copy for keptLines is therefore taken before it.
        PosOrderItem &kept = lines[e];
        kept.quantity = keep;
        kept.prepareQtyParts();
        if (kept.promoId > 0 && !shareOut)
            kept.calculateDiscountPromo(promotion, lineCategory(kept));
        kept.calculateDiscount(_discountPercent);
        kept.calculateTax();
        quantityUpdate(batch, kept);
        if (multi) {
            keptLines.append(kept);
            newLines.append(n);
        }
        if (insertAfter)
            lines.insert(e + 1, n);
        else
            lines.append(n);
    }
    // The new set gets its own member list, and the old list is replaced because its copies still
    // hold the quantities from before the cut.
    if (multi) {
        membersMap[newComponent] = newLines;
        membersMap[oldComponent] = keptLines;
    }
}

// Lists the unpaid lines and options of the open order as separate copies, one for each of their
// parts, each line followed by its options. _items stays untouched. The options of a paid line are
// left out with it.
QList<PosOrderItem> OrderProvider::singleOutItems() const
{
    QList<PosOrderItem> out;
    // `keepFragment` is true for a product line, false for an option line.
    const auto single = [&out](const PosOrderItem &line, bool keepFragment) {
        if (keepFragment ? !withinLineBounds(line) : !partsWithinBound(line)) {
            // Kept as it came and counted whole: one copy for the line, so
            // that shares and bills hold its money, and nothing walks its
            // units or the parts it came with.
            PosOrderItem whole = line;
            whole.index = 0;
            whole.isFragment = keepFragment && line.isFragment;
            out.append(whole);
            return;
        }
        // Discounts are first worked out per unit and then multiplied by the part's quantity: 6 on
        // 3 units is 2 per unit, so a part of 2 units starts at 4. A line of zero quantity uses 0
        // instead of dividing.
        const double unitDiscount = line.quantity ? roundDouble(line.discount / double(line.quantity)) : 0;
        const double unitPromo = line.quantity ? roundDouble(line.discountPromo / double(line.quantity)) : 0;
        double discountSum = 0;
        double promoSum = 0;
        double inclusiveSum = 0;
        double exclusiveSum = 0;
        for (qsizetype j = 0; j < line.parts.size(); ++j) {
            const bool last = j == line.parts.size() - 1;
            PosOrderItem u = line;
            u.quantity = line.parts.at(j).quantity;
            u.split = line.parts.at(j).split;
            u.index = j;
            u.discount = roundDouble(unitDiscount * double(u.quantity));
            u.discountPromo = roundDouble(unitPromo * double(u.quantity));
            // The sums carry over from part to part, so the parts must be taken in order with the
            // last one closing each sum. Both discounts are settled before calculateTax, so the
            // tax is worked out on a copy whose discounts are final, and the taxes are then fitted
            // to the line's own in turn.
            shareOut(u.discount, discountSum, line.discount, last);
            shareOut(u.discountPromo, promoSum, line.discountPromo, last);
            u.calculateTax();
            shareOut(u.inclusiveTax, inclusiveSum, line.inclusiveTax, last);
            shareOut(u.exclusiveTax, exclusiveSum, line.exclusiveTax, last);
            u.isFragment = keepFragment && line.isFragment;
            out.append(u);
        }
    };
    for (const PosOrderItem &line : _items) {
        if (line.status == OrderItemStatus::paid)
            continue;
        single(line, true);
        for (const PosOrderItem &option : getItemOptions(line)) {
            if (option.status != OrderItemStatus::paid)
                single(option, false);
        }
    }
    return out;
}

} // namespace quelby

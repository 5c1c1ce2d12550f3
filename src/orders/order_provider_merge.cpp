// Giving a split-off line back to an equal ordinary line of a running change.
#include "orders/order_provider.h"
#include "orders/order_rows.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

using namespace order_rows;

namespace {

// Pairs each member of y's product with a member of x's product: by
// menu_sub_id for multi-component products (each of x's members once), else
// the two lines themselves. Empty when some member finds no partner.
QList<std::pair<PosOrderItem, PosOrderItem>> pairMembers(
    const PosOrderItem &y, const PosOrderItem &x, const MemberMap &membersMap)
{
    const QList<PosOrderItem> ys = OrderProvider::itemMembers(y, membersMap);
    const QList<PosOrderItem> xs = OrderProvider::itemMembers(x, membersMap);
    if (ys.size() != xs.size())
        return {};
    if (!x.isMulti())
        return {{y, x}};
    QList<std::pair<PosOrderItem, PosOrderItem>> pairs;
    QList<bool> used(xs.size(), false);
    for (const PosOrderItem &ym : ys) {
        qsizetype partner = -1;
        for (qsizetype i = 0; i < xs.size() && partner < 0; ++i) {
            if (!used.at(i) && xs.at(i).menuSubId == ym.menuSubId)
                partner = i;
        }
        if (partner < 0)
            return {};
        used[partner] = true;
        pairs.append({ym, xs.at(partner)});
    }
    return pairs;
}

bool sameOptions(const PosOrderItem &y, const PosOrderItem &x, const OptionMap &optionsMap)
{
    const QList<PosOrderItem> yOptions = OrderProvider::itemOptions(y, optionsMap);
    const QList<PosOrderItem> xOptions = OrderProvider::itemOptions(x, optionsMap);
    if (yOptions.size() != xOptions.size())
        return false;
    return std::all_of(xOptions.cbegin(), xOptions.cend(), [&](const PosOrderItem &xo) {
        return std::any_of(yOptions.cbegin(), yOptions.cend(),
            [&](const PosOrderItem &yo) { return sameOption(yo, y.quantity, xo, x.quantity); });
    });
}

qsizetype findLine(const QList<PosOrderItem> &list, const PosOrderItem &line)
{
    const ItemId id = line.getItemId();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).getItemId() == id)
            return i;
    }
    return -1;
}

} // namespace

qsizetype OrderProvider::mergeItem(qsizetype index, QList<PosOrderItem> &list, MemberMap &membersMap,
    OptionMap &optionsMap, OrderBatch &batch) const
{
    if (index < 0 || index >= list.size())
        return -1;
    const PosOrderItem x = list.at(index);
    if (x.weight >= 1)
        return -1;
    qsizetype target = -1;
    QList<std::pair<PosOrderItem, PosOrderItem>> pairs;
    for (qsizetype j = 0; j < list.size() && target < 0; ++j) {
        const PosOrderItem &y = list.at(j);
        if (j == index || y.quantity == 0 || y.weight >= 1 || y.promoId >= 1 || !y.promoRelated.isEmpty()
            || y.grouping >= 1)
            continue;
        if (y.menuId != x.menuId || (!x.isMulti() && y.menuSubId != x.menuSubId))
            continue;
        if (y.printed != x.printed || y.sentToPrint != x.sentToPrint || y.statusKitchen != x.statusKitchen
            || y.status != x.status || y.price != x.price || y.isFragment || y.isMulti() != x.isMulti())
            continue;
        // Two lines waiting for their tickets are one only when they went to
        // the kitchen together, on the same tickets: folded across two
        // tickets, the first to print would mark the whole line printed and
        // the other's check would drop its units unprinted.
        if (x.sentToPrint && !x.printed && y.kitchenStartDate != x.kitchenStartDate)
            continue;
        // What the kitchen and the bill are told of a line tells lines apart
        // too: the merged line keeps only the other line's comment, course
        // and guest, so lines that differ in any of them are never one.
        if (y.comment != x.comment || y.kitchenFeed != x.kitchenFeed || y.grouping != x.grouping)
            continue;
        pairs = pairMembers(y, x, membersMap);
        if (pairs.isEmpty())
            continue;
        const bool equal = std::all_of(pairs.cbegin(), pairs.cend(), [&](const auto &pair) {
            return pair.first.comment == pair.second.comment
                && pair.first.kitchenFeed == pair.second.kitchenFeed
                && sameOptions(pair.first, pair.second, optionsMap);
        });
        if (equal)
            target = j;
    }
    if (target < 0)
        return -1;

    const qint64 merged = list.at(target).quantity + x.quantity;
    QList<PosOrderItem> collected;
    for (const auto &[ym, xm] : std::as_const(pairs)) {
        const qsizetype yi = findLine(list, ym);
        const qsizetype xi = findLine(list, xm);
        if (yi < 0 || xi < 0)
            continue;
        PosOrderItem &y = list[yi];
        // y's options as they pair with x's, before they grow.
        const QList<PosOrderItem> yOptions = itemOptions(y, optionsMap);
        const qint64 yUnits = y.quantity;
        // Every option of y is grown by position (so two options of one menu
        // entry are both grown), under either key it is filed by.
        QList<ItemId> keys {y.getItemId()};
        if (y.getItemId(false) != keys.first())
            keys.append(y.getItemId(false));
        for (const ItemId &key : std::as_const(keys)) {
            auto it = optionsMap.find(key);
            if (it == optionsMap.end())
                continue;
            for (PosOrderItem &o : it->second) {
                o.quantity = merged * (y.quantity > 0 ? o.quantity / y.quantity : 0);
                o.prepareQtyParts(merged);
                o.calculateDiscount(_discountPercent);
                o.calculateTax();
                plainQuantityUpdate(batch, o);
            }
        }
        // What this terminal notes of x's kitchen ticket passes to y (options
        // too), so that a waiting ticket holding x marks y when it prints.
        mergeLineMarks(batch, y, list.at(xi));
        for (const PosOrderItem &o : itemOptions(list.at(xi), optionsMap)) {
            const auto partner = std::find_if(yOptions.cbegin(), yOptions.cend(),
                [&](const PosOrderItem &yo) { return sameOption(yo, yUnits, o, list.at(xi).quantity); });
            if (partner != yOptions.cend())
                mergeLineMarks(batch, *partner, o);
            deletion(batch, o);
        }
        removeItemOptions(list.at(xi), optionsMap);

        y.quantity = merged;
        y.prepareQtyParts();
        y.calculateDiscount(_discountPercent);
        y.calculateTax();
        plainQuantityUpdate(batch, y);

        deletion(batch, list.at(xi));
        list[xi].quantity = 0;
        if (x.isMulti())
            collected.append(list.at(yi));
    }
    const QString targetComponent = list.at(target).componentId;
    if (x.isMulti()) {
        membersMap.erase(x.componentId);
        membersMap[targetComponent] = collected;
    }
    return target;
}

} // namespace quelby

/*
 * Flattens an order engine's lines, options, members, order, sums, taxes and parts into text
 * entries, so that two engines can be compared as string lists. Lines, and the options under one
 * key, are sorted first, so their order in the engine does not count. Taxes and parts keep the
 * order the engine gives, and a change of order there shows as a difference.
 */
#pragma once

#include "models/helpers/json.h"
#include "orders/order_provider.h"

#include <QStringList>

#include <algorithm>

namespace quelby::test {

// The state of the order engine that a reload must reproduce, as text, so a
// failure names the difference.
inline QStringList orderState(const OrderProvider &p)
{
    using namespace Qt::StringLiterals;
    QStringList out;
    // The fragment flag stands beside the JSON, so a difference in it shows even if toJson leaves
    // it out.
    const auto lineText = [](const PosOrderItem &l) {
        return QString::fromUtf8(json::serialize(l.toJson())) + u" fragment="_s
            + QString::number(l.isFragment);
    };
    QList<PosOrderItem> items = p.items();
    std::sort(items.begin(), items.end(), [](const PosOrderItem &a, const PosOrderItem &b) {
        return itemIdToString(a.getItemId()) < itemIdToString(b.getItemId());
    });
    for (const PosOrderItem &l : items)
        out.append(u"line "_s + lineText(l));
    for (const auto &[key, list] : p.options()) {
        QStringList texts;
        for (const PosOrderItem &o : list)
            texts.append(lineText(o));
        texts.sort();
        // A key with an empty list adds no entry and so compares equal to an absent key.
        if (!texts.isEmpty())
            out.append(u"options of "_s + itemIdToString(key) + u": "_s + texts.join(u" | "_s));
    }
    // Only the size of a group is written; its lines are not compared here.
    for (const auto &[key, list] : p.members())
        out.append(u"members "_s + key + u": "_s + QString::number(list.size()));
    if (p.order())
        out.append(u"order "_s + QString::fromUtf8(json::serialize(p.order()->toJson())) + u" unprocessed="_s
            + QString::number(p.order()->unprocessed));
    out.append(u"totals %1 %2 %3 %4 %5 %6"_s.arg(p.subtotal())
                   .arg(p.discounts())
                   .arg(p.discountsPromo())
                   .arg(p.serviceCharge())
                   .arg(p.total())
                   .arg(p.totalDue()));
    for (const PosTaxData &t : p.taxData())
        out.append(u"tax "_s + QString::fromUtf8(json::serialize(t.toJson())));
    for (const PosOrderPart &part : p.parts())
        out.append(u"part "_s + part.toString());
    return out;
}

} // namespace quelby::test

/*
 * Builds the log text of a printable line as "name: value" pairs, joined by line breaks with none
 * after the last. Text members go in unescaped, so a title that holds a line break takes up more
 * than one line of the output.
 */
#include "models/api/order_item.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

QString flagText(bool b)
{
    return b ? u"true"_s : u"false"_s;
}

} // namespace

QString OrderItem::toString() const
{
    // Doubles get six significant digits, the default of QString::number, so a price of 1234.567
    // shows as 1234.57.
    const QStringList lines {
        u"id: "_s + QString::number(id),
        u"orderId: "_s + orderId,
        u"title: "_s + title,
        u"price: "_s + QString::number(price),
        u"count: "_s + QString::number(count),
        u"countStore: "_s + QString::number(countStore),
        u"split: "_s + QString::number(split),
        u"isOrder: "_s + flagText(isOrder),
        u"itemParentId: "_s + QString::number(itemParentId),
        u"menuId: "_s + menuId,
        u"discount: "_s + QString::number(discount),
        u"discountPromo: "_s + QString::number(discountPromo),
        u"isInfo: "_s + flagText(isInfo),
        u"componentId: "_s + componentId,
        u"isFragment: "_s + flagText(isFragment),
    };
    return lines.join(u'\n');
}

} // namespace quelby

#pragma once

#include "helpers/exceptions.h"
#include "models/pos_order_item.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <cmath>

namespace quelby {

// What one order line may hold. Far past anything a restaurant sells on one
// line, and low enough that a line's unit parts stay a few kilobytes and the
// window never stalls on them.
inline constexpr qint64 kMaxLineQuantity = 9999;
// The unit parts a line within the quantity bound can hold: one a unit,
// and one for the rest of a unit shared out.
inline constexpr qsizetype kMaxLineParts = kMaxLineQuantity + 1;
// One tonne, in grams.
inline constexpr qint64 kMaxLineWeight = 1'000'000;
inline constexpr double kMaxLinePrice = 1'000'000;

// Whether a line, however it came, is within the bounds that edits,
// promotions and unit copies work in. A line beyond them can only come from
// another till or the server; it is kept as it came and counted whole, and
// nothing walks its units or its parts. An option line's quantity is its
// count per unit times its product's units, so only its parts are bounded.
inline bool partsWithinBound(const PosOrderItem &line)
{
    return line.parts.size() <= kMaxLineParts;
}
// The same for a product line: its quantity too.
inline bool withinLineBounds(const PosOrderItem &line)
{
    return line.quantity <= kMaxLineQuantity && partsWithinBound(line);
}

// Refuses a quantity below 1 or above the bound with "quantity_invalid".
inline void requireLineQuantity(qint64 quantity)
{
    if (quantity < 1 || quantity > kMaxLineQuantity)
        throw HandledException(QStringLiteral("quantity_invalid"));
}

// A weighed line weighs at least one gram; any other line has no weight (0).
// Refused with "weight_invalid".
inline void requireLineWeight(qint64 weight, bool weighed)
{
    if (weight < 0 || weight > kMaxLineWeight || (weighed && weight < 1))
        throw HandledException(QStringLiteral("weight_invalid"));
}

// A price is a finite amount from 0 up to the bound; "price_invalid" else.
inline void requireLinePrice(double price)
{
    if (!std::isfinite(price) || price < 0 || price > kMaxLinePrice)
        throw HandledException(QStringLiteral("price_invalid"));
}

// The message staff see for one of the refusals above, or for a change of
// what the guests already paid; empty for any other code.
inline QString lineLimitText(const QString &code)
{
    if (code == QLatin1String("quantity_invalid"))
        return QCoreApplication::translate("LineLimits", "The quantity must be from 1 to %1")
            .arg(kMaxLineQuantity);
    if (code == QLatin1String("weight_invalid"))
        return QCoreApplication::translate("LineLimits", "The weight must be from 1 to %1 grams")
            .arg(kMaxLineWeight);
    if (code == QLatin1String("price_invalid"))
        return QCoreApplication::translate("LineLimits", "The price must be from 0 to %1")
            .arg(kMaxLinePrice, 0, 'f', 0);
    if (code == QLatin1String("order_read_only"))
        return QCoreApplication::translate(
            "LineLimits", "A bill of this order is paid: its items can no longer be changed");
    if (code == QLatin1String("item_paid"))
        return QCoreApplication::translate("LineLimits", "This item is paid and can no longer be changed");
    return {};
}

} // namespace quelby

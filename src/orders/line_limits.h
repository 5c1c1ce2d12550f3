#pragma once

#include "helpers/exceptions.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <cmath>

namespace quelby {

// What one order line may hold. Far past anything a restaurant sells on one
// line, and low enough that a line's unit parts stay a few kilobytes and the
// window never stalls on them.
inline constexpr qint64 kMaxLineQuantity = 9999;
// One tonne, in grams.
inline constexpr qint64 kMaxLineWeight = 1'000'000;
inline constexpr double kMaxLinePrice = 1'000'000;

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

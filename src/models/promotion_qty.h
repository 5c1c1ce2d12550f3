#pragma once

#include "models/promotion_qty_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace quelby {

// The lines taken, one by one, while a promotion is bound to an order, and
// whether the condition together with its reward units is complete.
struct PromotionQty
{
    qint64 qty = 0; // units taken (kept by the engine)
    // Value taken for an amount condition, in whole cents (kept by the
    // engine): the sums that decide a deal are exact.
    qint64 cents = 0;
    // Reward-capable items first, cheapest first (newer before older at equal
    // price), then the other items in the order they came.
    std::optional<QList<PromotionQtyItem>> items;
    bool isFull = false;
    double minPrice = 0; // lowest item price seen; 0 while none
    qint64 qtyCanApply = 0;

    double amount() const { return double(cents) / 100.0; }
    void addItem(const PromotionQtyItem &item);
    // `kind`, `qtyThreshold` and `amountThreshold` are the condition's "type",
    // "how_much" and "by_how_much"; `rewardUnits` the promotion's
    // "number_of_products". Stores and returns `isFull`. Amounts are summed
    // and compared in whole cents.
    bool checkFull(qint64 kind, qint64 qtyThreshold, double amountThreshold, qint64 rewardUnits);

    QString toString() const;
};

} // namespace quelby

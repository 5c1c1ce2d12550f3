#pragma once

#include "models/helpers/record.h"
#include "models/helpers/scaled_integer.h"

namespace quelby {

// One condition of a promotion, kept as JSON text inside its promotion's row.
struct PosPromotionCondition : JsonRecord<PosPromotionCondition>
{
    QString menuId; // a product, a category (parent) id, or "all"
    qint64 type = 0; // 0: quantity threshold; 1: quantity, else amount threshold
    qint64 howMuch = 0; // quantity threshold
    double byHowMuch = 0; // amount threshold
    double price = 0; // fixed unit price; counts only above 0

    // Working counters of the promotions engine; never serialised.
    qint64 qtyToApply = 0;
    qint64 qtyApplied = 0;
    qint64 qtyFits = 0;

    static const Fields<PosPromotionCondition> &fields()
    {
        using C = PosPromotionCondition;
        static const Fields<C> f {
            text("menu_id", &C::menuId).required(),
            integer("type", &C::type).required(),
            scaledInteger("how_much", &C::howMuch).required(),
            real("by_how_much", &C::byHowMuch).required(),
            real("price", &C::price).required(),
        };
        return f;
    }
    bool operator==(const PosPromotionCondition &) const = default;
};

} // namespace quelby

#pragma once

#include "models/helpers/record.h"

namespace quelby {

// A reward product of a promotion; with `menuSubId` set, that option of the
// product is counted instead of the product.
class PosPromotionOption : public PosRecord<PosPromotionOption>
{
public:
    QString menuId;
    QString menuSubId;
    bool extraIngredients = false;

    static const Fields<PosPromotionOption> &fields()
    {
        using O = PosPromotionOption;
        static const Fields<O> f {
            text("menu_id", &O::menuId).required(),
            text("menu_sub_id", &O::menuSubId),
            flag("extra_ingredients", &O::extraIngredients),
        };
        return f;
    }
    bool operator==(const PosPromotionOption &) const = default;
};

} // namespace quelby

/*
 * Ties a promotion's serialised keys to its members and works out the discount on one unit. The
 * engine's working fields are left out of the table, so they do not survive a save and reload.
 * calcDiscount picks its formula from customerReceive, and for bonus products from rewards too; it
 * reads neither conditions, days nor hours, so its result does not tell whether the promotion
 * applies.
 */
#include "models/pos_promotion.h"

#include "models/helpers/round_double.h"
#include "models/helpers/scaled_integer.h"

#include <algorithm>

namespace quelby {

const Fields<PosPromotion> &PosPromotion::fields()
{
    using P = PosPromotion;
    static const Fields<P> f {
        integer("id", &P::id).required(),
        text("restaurant_id", &P::restaurantId).required(),
        text("name", &P::name).required(),
        date("promotion_start_date", &P::promotionStartDate),
        date("promotion_end_date", &P::promotionEndDate),
        flag("location_all", &P::locationAll),
        flag("one_per_order", &P::onePerOrder),
        flag("add_cash_back", &P::addCashBack),
        flag("automatically_apply", &P::automaticallyApply),
        enumeration("condition_type", &P::conditionType).required(),
        list("conditions", &P::conditions),
        flag("day_mon", &P::dayMon),
        flag("day_tue", &P::dayTue),
        flag("day_wed", &P::dayWed),
        flag("day_thu", &P::dayThu),
        flag("day_fri", &P::dayFri),
        flag("day_sat", &P::daySat),
        flag("day_sun", &P::daySun),
        list("promotion_times", &P::promotionTimes),
        enumeration("participants", &P::participants),
        integer("participants_group", &P::participantsGroup),
        enumeration("customer_receive", &P::customerReceive),
        real("fixed_discount", &P::fixedDiscount),
        integer("discount_percentage", &P::discountPercentage),
        flag("reward_addition", &P::rewardAddition),
        list("promotion_options", &P::promotionOptions),
        scaledInteger("number_of_products", &P::numberOfProducts),
        enumeration("rewards", &P::rewards),
        real("reward_value", &P::rewardValue),
        flag("condition_take_out", &P::conditionTakeOut),
        flag("condition_delivery", &P::conditionDelivery),
        ids("exclude_for_promo", &P::excludeForPromo),
    };
    return f;
}

double PosPromotion::calcDiscount(double price, double value) const
{
    // An unset reward kind means no discount, not an error; the check must come before the
    // dereference below.
    if (!customerReceive)
        return 0;
    switch (*customerReceive) {
    case PromotionCustomerReceive::rewardsForSpecificProducts:
        if (!rewards)
            return 0;
        switch (*rewards) {
        case PromotionRewards::discountRateForBonusProducts:
            return roundDouble(price * rewardValue / 100);
        case PromotionRewards::fixedDiscountForBonusProducts:
            // Capped at the price: a reward of 5 on a 3.50 product takes off 3.50.
            return std::min(price, rewardValue);
        case PromotionRewards::fixedBonusGoodsPrice:
            // Here rewardValue is the price to pay: a product at 10 with a reward price of 7 gives
            // 3, and one at 6 gives 0 instead of a negative discount.
            return std::max(price - rewardValue, 0.0);
        }
        // Stops an unlisted rewards value from running on into the next case, which uses
        // fixedDiscount.
        return 0;
    case PromotionCustomerReceive::fixedDiscountForEachPromotionalProduct:
        return std::min(price, fixedDiscount);
    case PromotionCustomerReceive::discountRateForPromotionalProducts:
        return roundDouble(price * double(discountPercentage) / 100);
    case PromotionCustomerReceive::fixedPricesForPromotionProducts:
        // With value left at its default of 0 the whole price becomes the discount, so the fixed
        // price has to be passed in.
        return std::max(price - value, 0.0);
    case PromotionCustomerReceive::buyXGetYFree:
        return price;
    case PromotionCustomerReceive::freeDelivery:
        return 0;
    }
    return 0;
}

} // namespace quelby

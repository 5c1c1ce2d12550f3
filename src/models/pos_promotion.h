#pragma once

#include "models/helpers/record.h"
#include "models/pos_promotion_condition.h"
#include "models/pos_promotion_option.h"
#include "models/pos_promotion_time.h"

#include <optional>

namespace quelby {

// A promotion of the restaurant, from the settings download; stored in
// `pos_promotion`, with its three lists as JSON text.
class PosPromotion : public PosRecord<PosPromotion>
{
public:
    qint64 id = 0;
    QString restaurantId;
    QString name;
    QString promotionStartDate; // empty: no start limit
    QString promotionEndDate; // empty: no end limit
    bool locationAll = false;
    bool onePerOrder = false;
    bool addCashBack = false; // the reward goes to the line's bonus, not its discount
    bool automaticallyApply = false;
    PromotionConditionType conditionType = PromotionConditionType::or_;
    QList<PosPromotionCondition> conditions;
    bool dayMon = false;
    bool dayTue = false;
    bool dayWed = false;
    bool dayThu = false;
    bool dayFri = false;
    bool daySat = false;
    bool daySun = false;
    QList<PosPromotionTime> promotionTimes;
    std::optional<PromotionParticipants> participants;
    qint64 participantsGroup = 0;
    std::optional<PromotionCustomerReceive> customerReceive;
    double fixedDiscount = 0;
    qint64 discountPercentage = 0;
    bool rewardAddition = false;
    QList<PosPromotionOption> promotionOptions;
    qint64 numberOfProducts = 0;
    std::optional<PromotionRewards> rewards;
    double rewardValue = 0;
    bool conditionTakeOut = false;
    bool conditionDelivery = false;
    QList<qint64> excludeForPromo;

    // Working fields of the promotions engine; never serialised.
    bool notApplicable = false;
    bool unavailable = false;
    bool outsideHours = false;
    qint64 fitCount = 0;
    qint64 qtyToGive = 0;
    qint64 rewardQty = 0;

    static const Fields<PosPromotion> &fields();
    bool operator==(const PosPromotion &) const = default;

    // The discount for one unit of the given price. `value` is the matching
    // condition's fixed price for fixed-price promotions.
    double calcDiscount(double price, double value = 0) const;
};

} // namespace quelby

/*
 * Limits how much of a payment loyalty bonuses may cover.
 */
#include "models/pos_loyalty_config.h"

#include "models/helpers/round_double.h"

namespace quelby {

const Fields<PosLoyaltyConfig> &PosLoyaltyConfig::fields()
{
    using M = PosLoyaltyConfig;
    static const Fields<PosLoyaltyConfig> f {
        text("id", &M::id).required(),
        text("restaurant_id", &M::restaurantId).required(),
        real("max_percent", &M::maxPercent).required(),
    };
    return f;
}

double PosLoyaltyConfig::bonusCap(double amount) const
{
    return roundDouble(amount / 100.0 * maxPercent);
}

// With a balance of 8, 20 percent and 50 due, the cap is 10 and the result 8. A negative due or
// balance gives 0, as does a missing configuration.
double PosLoyaltyConfig::maxBonus(double balance, const std::optional<PosLoyaltyConfig> &config, double due)
{
    const double cap = config ? config->bonusCap(std::max(0.0, due)) : 0.0;
    return roundDouble(std::max(0.0, std::min(balance, cap)));
}

} // namespace quelby

#pragma once

#include "models/helpers/record.h"

namespace quelby {

// The loyalty rule the terminal applies: the largest share of a payment that
// the customer's loyalty bonus may pay.
struct PosLoyaltyConfig : PosRecord<PosLoyaltyConfig>
{
    QString id;
    QString restaurantId;
    double maxPercent = 0;

    // The most bonus that may pay `amount`: `maxPercent` percent of it, in cents.
    double bonusCap(double amount) const;

    // The most of a payment that a customer's bonus may settle, by one rule
    // for the form that offers it and the engine that records it: the
    // balance, held to the loyalty share of `due`, what the payment settles
    // after its discount. Without a configuration no share may be paid in
    // bonuses.
    static double maxBonus(double balance, const std::optional<PosLoyaltyConfig> &config, double due);

    static const Fields<PosLoyaltyConfig> &fields();
    bool operator==(const PosLoyaltyConfig &) const = default;
};

} // namespace quelby

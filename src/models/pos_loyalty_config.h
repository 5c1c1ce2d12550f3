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

    static const Fields<PosLoyaltyConfig> &fields();
    bool operator==(const PosLoyaltyConfig &) const = default;
};

} // namespace quelby

#pragma once

#include "models/helpers/record.h"

namespace quelby {

// Asks whether an address lies in one of the restaurant's delivery zones.
struct CheckDeliveryRequest : JsonRecord<CheckDeliveryRequest>
{
    QString restaurantId;
    QString address; // one line

    static const Fields<CheckDeliveryRequest> &fields();
    bool operator==(const CheckDeliveryRequest &) const = default;
};

} // namespace quelby

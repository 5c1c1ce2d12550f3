#pragma once

#include "models/helpers/record.h"

namespace quelby {

// The delivery zone an address falls in; status "ok" when there is one.
struct CheckDeliveryResponse : JsonRecord<CheckDeliveryResponse>
{
    QString status;
    QString msg;
    QString zoneName;
    QString zoneId;
    CourierType courierType = CourierType::none;
    double price = 0;

    static const Fields<CheckDeliveryResponse> &fields();
    bool operator==(const CheckDeliveryResponse &) const = default;
};

} // namespace quelby

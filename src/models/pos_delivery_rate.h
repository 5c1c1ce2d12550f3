#pragma once

#include "models/helpers/record.h"

namespace quelby {

// One delivery rate: a named zone price served by one kind of courier.
struct PosDeliveryRate : JsonRecord<PosDeliveryRate>
{
    QString name;
    double rate = 0; // the delivery charge
    double basePrice = 0;
    qint64 deliveryTime = 0; // minutes from now to delivery
    CourierType courierType = CourierType::none;
    QString areaId;

    static const Fields<PosDeliveryRate> &fields();
    bool operator==(const PosDeliveryRate &) const = default;
};

} // namespace quelby

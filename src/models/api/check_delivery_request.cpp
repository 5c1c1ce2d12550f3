/*
 * Maps the restaurant id and the address line to the JSON keys of the zone request.
 */
#include "models/api/check_delivery_request.h"

namespace quelby {

const Fields<CheckDeliveryRequest> &CheckDeliveryRequest::fields()
{
    static const Fields<CheckDeliveryRequest> f {
        text("restaurant_id", &CheckDeliveryRequest::restaurantId),
        text("address", &CheckDeliveryRequest::address),
    };
    return f;
}

} // namespace quelby

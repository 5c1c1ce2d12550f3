/*
 * Ties the JSON keys of the restaurant setting to its members, both marked as required.
 */
#include "models/api/settings.h"

namespace quelby {

const Fields<Settings> &Settings::fields()
{
    static const Fields<Settings> f {
        text("id", &Settings::id).required(),
        boolean("enable_card_payment", &Settings::enableCardPayment).required(),
    };
    return f;
}

} // namespace quelby

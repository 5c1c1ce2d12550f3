/*
 * Binds the receipt settings' serialised names to their members in a single table. The text fields
 * and the creation date are marked required, while the print and tips flags are not.
 */
#include "models/pos_receipt_config.h"

namespace quelby {

const Fields<PosReceiptConfig> &PosReceiptConfig::fields()
{
    using M = PosReceiptConfig;
    // A function-local static is built once, even if several threads make the first call, and the
    // returned reference stays valid until the program exits.
    static const Fields<PosReceiptConfig> f {
        text("id", &M::id).required(),
        text("restaurant_id", &M::restaurantId).required(),
        flag("print_auto", &M::printAuto),
        flag("print_number", &M::printNumber),
        flag("print_comment", &M::printComment),
        flag("print_client", &M::printClient),
        flag("print_wifi", &M::printWifi),
        text("wifi_login", &M::wifiLogin).required(),
        text("wifi_password", &M::wifiPassword).required(),
        text("company_name", &M::companyName).required(),
        flag("print_address", &M::printAddress),
        text("city", &M::city).required(),
        text("zip", &M::zip).required(),
        text("address", &M::address).required(),
        text("phone", &M::phone).required(),
        text("language", &M::language).required(),
        flag("tips_amounts", &M::tipsAmounts),
        date("created", &M::created).required(),
    };
    return f;
}

} // namespace quelby

/*
 * Defines the form of a settings download: a few header values, the restaurant, and the lists and
 * configuration objects that go with it. A single field table drives the conversion, and nested
 * records are converted through their own field tables.
 */
#include "models/sync_settings.h"

#include "models/api/api_fields.h"

namespace quelby {

const Fields<SyncSettings> &SyncSettings::fields()
{
    using S = SyncSettings;
    // Just the status, sync mark, order series and restaurant are required; the lists and the
    // three configuration objects are not. `delivery_street_area` is the one list registered as
    // optional. A new member needs an entry here, or it is left out without any error.
    static const Fields<S> f {
        text("status", &S::status).required(),
        text("sync_date", &S::syncDate).required(),
        text("order_series", &S::orderSeries).required(),
        integer("invoice_number", &S::invoiceNumber),
        object("restaurant", &S::restaurant).required(),
        list("areas", &S::areas),
        list("tables", &S::tables),
        list("payment_types", &S::paymentTypes),
        list("order_types", &S::orderTypes),
        list("stations", &S::stations),
        list("users", &S::users),
        list("menu", &S::menu),
        list("menu_filter", &S::menuFilter),
        list("finance_categories", &S::financeCategories),
        list("clients", &S::clients),
        list("client_group", &S::clientGroup),
        list("client_address", &S::clientAddress),
        list("promotions", &S::promotions),
        list("loyalty_cfg", &S::loyaltyCfg),
        object("delivery_config", &S::deliveryConfig),
        object("receipt_config", &S::receiptConfig),
        object("pos_config", &S::posConfig),
        list("finance_account", &S::financeAccount),
        list("duration", &S::duration),
        boolean("dojo_enabled", &S::dojoEnabled),
        list("dictionary_category", &S::dictionaryCategory),
        optionalList("delivery_street_area", &S::deliveryStreetArea),
    };
    return f;
}

} // namespace quelby

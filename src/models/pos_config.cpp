/*
 * Maps the restaurant's settings to named fields, supplies the settings that hold without a record
 * and decides when an action needs a PIN. The member defaults in the class matter here, because
 * `withoutRecord` builds on them.
 */
#include "models/pos_config.h"

#include "models/helpers/scaled_integer.h"

namespace quelby {

const Fields<PosConfig> &PosConfig::fields()
{
    using M = PosConfig;
    // None of the flags is marked required, nor are the settings for printing the pre-bill and
    // changing the waiter, unlike the other authorization settings. A new setting needs an entry
    // here besides its member.
    static const Fields<PosConfig> f {
        text("id", &M::id).required(),
        text("restaurant_id", &M::restaurantId).required(),
        flag("show_floor_plan", &M::showFloorPlan),
        flag("show_guest_count", &M::showGuestCount),
        flag("quick_waiter_change", &M::quickWaiterChange),
        flag("forbid_precheck", &M::forbidPrecheck),
        flag("forbid_waiter_pay", &M::forbidWaiterPay),
        flag("round_whole", &M::roundWhole),
        flag("duplicate_receipt", &M::duplicateReceipt),
        flag("hide_clients_in_terminal", &M::hideClientsInTerminal),
        flag("uses_cash_shifts_closing", &M::usesCashShiftsClosing),
        integer("pass_remove_product", &M::passRemoveProduct).required(),
        integer("pass_add_discount", &M::passAddDiscount).required(),
        integer("pass_remove_promotion", &M::passRemovePromotion).required(),
        integer("pass_make_report", &M::passMakeReport).required(),
        integer("pass_split_order", &M::passSplitOrder).required(),
        integer("pass_close_order", &M::passCloseOrder).required(),
        integer("pass_add_client", &M::passAddClient).required(),
        integer("pass_print_receipt", &M::passPrintReceipt),
        integer("pass_change_waiter", &M::passChangeWaiter),
        flag("show_full_name_on_pos_products_cards", &M::showFullNameOnPosProductsCards),
        flag("table_redirect", &M::tableRedirect),
        flag("online_receipt", &M::onlineReceipt),
        integer("kitchen_time", &M::kitchenTime),
        flag("menu_show_price", &M::menuShowPrice),
        integer("menu_button_font_size", &M::menuButtonFontSize),
        flag("enabled_grouping", &M::enabledGrouping),
        flag("menu_name_two_rows", &M::menuNameTwoRows),
        flag("use_option_categories", &M::useOptionCategories),
        flag("kitchen_receipt_font_big", &M::kitchenReceiptFontBig),
        flag("delivery_warnings", &M::deliveryWarnings),
        flag("kitchen_warnings", &M::kitchenWarnings),
        flag("kitchen_receipt_all_stations", &M::kitchenReceiptAllStations),
        scaledInteger("printer_disconnect_delay", &M::printerDisconnectDelay),
        flag("payment_warnings", &M::paymentWarnings),
        date("created", &M::created).required(),
    };
    return f;
}

PosConfig PosConfig::withoutRecord()
{
    PosConfig config;
    // The one flag that defaults to true, so the only one to switch off by hand. Another flag with
    // that default would need its own line here.
    config.menuShowPrice = false;
    return config;
}

bool PosConfig::needsAuthorization(qint64 setting, Role role)
{
    // An exact match, not a threshold: a waiter is asked at 100 but not at 0 or 101. Other roles
    // are not asked, even at 100.
    return setting == kProtected && role == Role::waiter;
}

} // namespace quelby

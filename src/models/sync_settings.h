#pragma once

#include "models/helpers/record.h"
#include "models/pos_area.h"
#include "models/pos_client.h"
#include "models/pos_client_address.h"
#include "models/pos_client_group.h"
#include "models/pos_config.h"
#include "models/pos_delivery_config.h"
#include "models/pos_delivery_street_area.h"
#include "models/pos_dictionary_category.h"
#include "models/pos_duration.h"
#include "models/pos_finance_account.h"
#include "models/pos_finance_category.h"
#include "models/pos_loyalty_config.h"
#include "models/pos_menu.h"
#include "models/pos_menu_filter.h"
#include "models/pos_order_type.h"
#include "models/pos_payment_type.h"
#include "models/pos_promotion.h"
#include "models/pos_receipt_config.h"
#include "models/pos_restaurant.h"
#include "models/pos_station.h"
#include "models/pos_table.h"
#include "models/pos_user.h"

#include <optional>

namespace quelby {

// The settings download: the restaurant, the counters of its invoice
// numbering and every settings table of the restaurant, as one answer.
//
// The restaurant's e-invoicing mode travels inside "restaurant" (its key
// "e_invoicing"), so it reaches the stored restaurant with the rest of that
// record and reads as off when the restaurant object does not carry it.
struct SyncSettings : JsonRecord<SyncSettings>
{
    QString status;
    QString syncDate; // the server's mark, decimal milliseconds since the epoch
    QString orderSeries;
    qint64 invoiceNumber = 0;
    PosRestaurant restaurant;
    QList<PosArea> areas;
    QList<PosTable> tables;
    QList<PosPaymentType> paymentTypes;
    QList<PosOrderType> orderTypes;
    QList<PosStation> stations;
    QList<PosUser> users;
    QList<PosMenu> menu;
    QList<PosMenuFilter> menuFilter;
    QList<PosFinanceCategory> financeCategories;
    QList<PosClient> clients;
    QList<PosClientGroup> clientGroup;
    QList<PosClientAddress> clientAddress;
    QList<PosPromotion> promotions;
    QList<PosLoyaltyConfig> loyaltyCfg;
    std::optional<PosDeliveryConfig> deliveryConfig;
    std::optional<PosReceiptConfig> receiptConfig;
    std::optional<PosConfig> posConfig;
    QList<PosFinanceAccount> financeAccount;
    QList<PosDuration> duration;
    bool dojoEnabled = false;
    QList<PosDictionaryCategory> dictionaryCategory;
    // None when the download does not carry the street areas (the stored ones
    // stay as they are); an empty list empties them.
    std::optional<QList<PosDeliveryStreetArea>> deliveryStreetArea;

    static const Fields<SyncSettings> &fields();
    bool operator==(const SyncSettings &) const = default;
};

} // namespace quelby

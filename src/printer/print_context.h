#pragma once

#include "models/payment_type_map.h"
#include "models/pos_area.h"
#include "models/pos_config.h"
#include "models/pos_enums.h"
#include "models/pos_order_type.h"
#include "models/pos_payment_type.h"
#include "models/pos_receipt_config.h"
#include "models/pos_restaurant.h"
#include "models/pos_table.h"
#include "models/pos_user.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace quelby {

class AppLocalizations;
class Clock;
class RestaurantProvider;

// What the layouts read besides the document's own data: the catalogue of
// the language the document prints in and the restaurant's settings as they
// stand when the document is built. Missing settings print as empty texts or
// switched-off blocks.
struct PrintContext
{
    const AppLocalizations *catalogue = nullptr; // English when null
    std::optional<PosRestaurant> restaurant;
    std::optional<PosReceiptConfig> receiptConfig;
    std::optional<PosConfig> posConfig;
    PaymentTypeMap paymentTypes;
    QList<PosOrderType> orderTypes;
    QList<PosUser> waiters;
    QHash<QString, PosTable> tables;
    QHash<QString, PosArea> areas;
    double serviceCharge = 0; // percent
    // Where the payment link of a receipt's QR code points.
    QString paymentSiteUrl;
    // The time a receipt prints when its order has no readable date.
    QDateTime now;

    // The catalogue's text of one of print_texts, marked in the context
    // "PrintReceiptHelper".
    QString text(const char *sourceText) const;
    // "en", "es" or "it".
    QString languageCode() const;
    const PosUser *waiter(const QString &userId) const;
    QString restaurantName() const;

    // The cached settings of the restaurant provider, in `catalogue`'s
    // language, at the clock's time.
    static PrintContext fromProvider(
        RestaurantProvider &provider, const AppLocalizations &catalogue, const Clock &clock);

    // The payment site's base address: QUELBY_PAYMENT_URL when set, else the
    // compiled default.
    static QString defaultPaymentSiteUrl();
};

} // namespace quelby

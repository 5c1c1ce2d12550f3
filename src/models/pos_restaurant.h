#pragma once

#include "models/helpers/record.h"
#include "models/pos_experimental.h"
#include "models/pos_opening_hours.h"

#include <optional>

namespace quelby {

// The restaurant this terminal works for.
struct PosRestaurant : PosRecord<PosRestaurant>
{
    QString id;
    QString companyId;
    QString uniqName;
    QString name;
    QString description;
    QString website;
    QString currency; // a code such as "EUR"
    QString filePdf;
    QString fileLogo;
    QList<qint64> tips; // suggested tip percentages
    bool tipsRequired = false;
    qint64 posType = 0;
    RestaurantIntegration integration = RestaurantIntegration::menuOnly;
    bool enableCardPayment = false;
    QString timezone;
    bool enableCashPayment = false;
    PosWeekHours restaurantOpeningHours;
    QString language;
    QString languageApp; // the interface language after sign-in
    double serviceCharge = 0; // percent of the order total
    qint64 accRestaurantBankId = 0;
    qint64 accRestaurantCashId = 0;
    qint64 accRestaurantSafeId = 0;
    bool enableTbai = false;
    QString taxId;
    QString orderSeries;
    qint64 invoiceNumber = 0; // the last invoice number this terminal issued
    std::optional<PosExperimental> experimental;
    bool dojoEnabled = false;
    bool enableExternalDelivery = false;
    bool externalDeliveryPos = false;
    bool enableExternalCourier = false;
    QString country;
    QString address;
    qint64 waitLockTime = 0; // minutes an order edit lock lives; 0 turns locking off
    bool multicomponentRoundUp = false;
    // E-invoicing mode: extended receipts carry the invoice series "FA". The
    // server carries it as "e_invoicing"; the row has no column of its own and
    // keeps it, only while it is on, inside the "experimental" text.
    bool eInvoicing = false;

    // The symbol of the currency ("€" for "EUR"), or the code itself when it
    // has no known symbol.
    QString getCurrencySymbol() const;

    Row toJsonDB() const override;
    static PosRestaurant fromJsonDB(const Row &row);

    static const Fields<PosRestaurant> &fields();
    bool operator==(const PosRestaurant &) const = default;
};

} // namespace quelby

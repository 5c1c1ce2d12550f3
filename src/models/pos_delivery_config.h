#pragma once

#include "models/helpers/record.h"
#include "models/pos_delivery_rate.h"
#include "models/pos_tax_data.h"

#include <optional>

namespace quelby {

// The restaurant's delivery settings: which order kinds are offered, the
// stages they pass through, the delivery rates and the delivery charge's tax.
struct PosDeliveryConfig : PosRecord<PosDeliveryConfig>
{
    QString id;
    QString restaurantId;
    bool active = false; // delivery orders are offered
    bool activePickup = false; // pick-up orders are offered
    bool statusReady = false;
    bool statusDelivered = false;
    DeliveryPrint printReceipt = DeliveryPrint::duringPayment;
    std::optional<QList<PosDeliveryRate>> rates; // none differs from an empty list
    QString created;
    std::optional<PosTaxData> taxData;
    qint64 preparationTime = 0;
    QString city;

    // The cheapest rate of `name` served by `courierType` (any type for
    // `none`); among equal rates the one listed first. None when no rate fits.
    std::optional<PosDeliveryRate> getRate(const QString &name, CourierType courierType) const;
    // The courier types that serve `name`, each once, in the order listed.
    QList<CourierType> getCourierTypes(const QString &name) const;

    static const Fields<PosDeliveryConfig> &fields();
    bool operator==(const PosDeliveryConfig &) const = default;
};

} // namespace quelby

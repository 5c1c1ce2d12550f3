/*
 * Maps the delivery settings to named fields and looks up delivery rates by name. The rates are an
 * optional list, so both lookups first check that there is one; without it they give no rate and
 * no courier types.
 */
#include "models/pos_delivery_config.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
using Rates = std::optional<QList<PosDeliveryRate>>;
} // namespace

const Fields<PosDeliveryConfig> &PosDeliveryConfig::fields()
{
    using M = PosDeliveryConfig;
    // Absent rates are written as null in JSON but as the text "[]" in the row, where they look
    // like an empty list.
    static const Fields<PosDeliveryConfig> f {
        text("id", &M::id).required(),
        text("restaurant_id", &M::restaurantId).required(),
        flag("active", &M::active),
        flag("active_pickup", &M::activePickup),
        flag("status_ready", &M::statusReady),
        flag("status_delivered", &M::statusDelivered),
        enumeration("print_receipt", &M::printReceipt).required(),
        custom<M, Rates>(
            "rates", &M::rates,
            [](const JsonValue &v, const QString &k) {
                return Rates(record_detail::listFromJson<PosDeliveryRate>(v, k));
            },
            [](const Rates &r) { return r ? JsonValue(record_detail::listToJson(*r)) : JsonValue(nullptr); },
            RowForm::JsonText)
            .nullInRow(u"[]"_s),
        date("created", &M::created).required(),
        object("tax_data", &M::taxData).nullInRow(u""_s),
        integer("preparation_time", &M::preparationTime).required(),
        text("city", &M::city),
    };
    return f;
}

std::optional<PosDeliveryRate> PosDeliveryConfig::getRate(const QString &name, CourierType courierType) const
{
    if (!rates)
        return std::nullopt;
    const PosDeliveryRate *best = nullptr;
    for (const PosDeliveryRate &r : *rates) {
        // `CourierType::none` as the argument means any courier, not just rates of that type. With
        // rates 5, 3 and 4 under the name, the 3 is chosen.
        if (r.name != name || (courierType != CourierType::none && r.courierType != courierType))
            continue;
        // Strictly cheaper only, so the first of equal rates stays.
        if (!best || r.rate < best->rate)
            best = &r;
    }
    // `best` points into `rates`, so the caller gets a copy that does not depend on this object.
    return best ? std::optional<PosDeliveryRate>(*best) : std::nullopt;
}

QList<CourierType> PosDeliveryConfig::getCourierTypes(const QString &name) const
{
    QList<CourierType> out;
    if (!rates)
        return out;
    for (const PosDeliveryRate &r : *rates) {
        // Types come in order of first appearance, without repeats: external, none, external gives
        // external, none. Here `none` is listed like the others.
        if (r.name == name && !out.contains(r.courierType))
            out.append(r.courierType);
    }
    return out;
}

} // namespace quelby

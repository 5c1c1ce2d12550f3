/*
 * Binds the JSON keys of an order change. The quantities need their own reader and writer, because
 * JSON object keys are text while the map is keyed by integer line ids.
 */
#include "models/api/order_item_update.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

QMap<qint64, qint64> readQuantities(const JsonValue &value, const QString &key)
{
    QMap<qint64, qint64> out;
    const JsonObject object = json::toObject(value, key);
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString idText = json::toText(it.key(), key);
        bool ok = false;
        // The whole text must be a decimal 64-bit number: "12" gives 12, while "12a", an empty key
        // or a number out of range clears `ok` and ends the read with a ModelError.
        const qint64 id = idText.toLongLong(&ok);
        if (!ok)
            throw ModelError(u"\"%1\": line id \"%2\" is not a number"_s.arg(key, idText));
        // Keys that differ as text but not as numbers, such as "7" and "07", share one entry, and
        // the one read later wins.
        out.insert(id, json::toInteger(it.value(), key));
    }
    return out;
}

JsonValue writeQuantities(const QMap<qint64, qint64> &data)
{
    JsonObject out;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it)
        out.insert(QString::number(it.key()), it.value());
    return out;
}

} // namespace

const Fields<OrderItemUpdate> &OrderItemUpdate::fields()
{
    static const Fields<OrderItemUpdate> f {
        text("restaurant_id", &OrderItemUpdate::restaurantId),
        text("order_id", &OrderItemUpdate::orderId),
        text("table_id", &OrderItemUpdate::tableId),
        custom<OrderItemUpdate, QMap<qint64, qint64>>(
            "data", &OrderItemUpdate::data, readQuantities, writeQuantities),
        integer("status", &OrderItemUpdate::status),
        integer("status_kitchen", &OrderItemUpdate::statusKitchen),
    };
    return f;
}

} // namespace quelby

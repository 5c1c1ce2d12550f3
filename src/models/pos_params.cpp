/*
 * Stores device parameters as rows and reads them back, moving structured details in and out of
 * the "value" column, and converts between plain and per-restaurant row names.
 */
#include "models/pos_params.h"

#include "models/helpers/optional_fields.h"

using namespace Qt::StringLiterals;

namespace quelby {

const Fields<PosParams> &PosParams::fields()
{
    static const Fields<PosParams> f {
        text("name", &PosParams::name),
        text("restaurant_id", &PosParams::restaurantId),
        integer("type", &PosParams::type),
        text("value", &PosParams::value),
        optionalJsonObject("details", &PosParams::details, u""_s).readOnly().noColumn(),
    };
    return f;
}

Row PosParams::toJsonDB() const
{
    Row row = writeRow(*this);
    // For a structured parameter the details replace whatever the value member holds; without
    // details the column gets empty text.
    if (type == kStructured)
        row.insert(u"value"_s, details ? QString::fromUtf8(json::serialize(*details)) : u""_s);
    return row;
}

PosParams PosParams::fromJsonDB(const Row &row)
{
    JsonObject object = rowToJson<PosParams>(row);
    const JsonValue kind = object.value(u"type"_s);
    if (kind.isInteger() && kind.toInteger() == kStructured) {
        const QString text = row.value(u"value"_s).toString();
        // Empty text means no details, so it becomes null instead of going to the parser.
        object.insert(u"details"_s, text.isEmpty() ? JsonValue(nullptr) : json::parse(text.toUtf8()));
    }
    return readJson<PosParams>(object);
}

QString PosParams::restaurantRowName(const QString &name, const QString &restaurantId)
{
    return name + u'@' + restaurantId;
}

QString PosParams::plainName(
    const QString &rowName, const QString &rowRestaurantId, const QString &restaurantId)
{
    // With an empty id the suffix would be a bare "@", and a device-wide name ending in it would
    // be cut. For restaurant "12", "scanner@12" becomes "scanner".
    if (restaurantId.isEmpty() || rowRestaurantId != restaurantId)
        return rowName;
    const QString suffix = u'@' + restaurantId;
    return rowName.endsWith(suffix) ? rowName.chopped(suffix.size()) : rowName;
}

const JsonObject &PosParams::scannerDefaultDetails()
{
    static const JsonObject details {
        {u"useKeyDownEvent"_s, false},
        {u"useTimer"_s, true},
        {u"bufferDuration"_s, 700},
    };
    return details;
}

} // namespace quelby

/*
 * Converts single values between JSON and database columns, for fields without a direct path of
 * their own. The round trip changes types: true is stored as 1 and comes back as an integer, and
 * an array or object comes back as its JSON text.
 */
#include "models/helpers/record.h"

namespace quelby {

QVariant jsonToColumn(const JsonValue &value)
{
    if (value.isBool())
        return qint64(value.isTrue() ? 1 : 0);
    if (value.isInteger())
        return value.toInteger();
    if (value.isDouble())
        return value.toDouble();
    if (value.isString())
        return value.toString();
    if (value.isArray() || value.isMap())
        return QString::fromUtf8(json::serialize(value));
    // Null and undefined both end here as an invalid QVariant, which columnToJson reads back as
    // null.
    return {};
}

JsonValue columnToJson(const QVariant &value)
{
    // Tested before the type, since a typed null would otherwise turn into 0 or an empty text.
    if (value.isNull())
        return JsonValue(nullptr);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
        return JsonValue(value.toLongLong());
    case QMetaType::Bool:
        return JsonValue(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return JsonValue(value.toDouble());
    default:
        return JsonValue(value.toString());
    }
}

} // namespace quelby

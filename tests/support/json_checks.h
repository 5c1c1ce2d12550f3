#pragma once

#include "models/helpers/json.h"

#include <QStringList>

namespace quelby::test {

inline JsonObject jsonOf(const char *text)
{
    return json::parseObject(QByteArray(text));
}

// A JSON object after the trip through text that it makes to the server.
inline JsonObject throughText(const JsonObject &object)
{
    return json::parseObject(json::serialize(object));
}

// The keys of a JSON object in their written order.
inline QStringList jsonKeys(const JsonObject &object)
{
    QStringList out;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        out.append(it.key().toString());
    return out;
}

// `object` with `key` set to the JSON text `value`, or taken out when `value`
// is empty.
inline JsonObject withKey(JsonObject object, const QString &key, const QByteArray &value)
{
    if (value.isEmpty())
        object.remove(key);
    else
        object.insert(key, json::parse(value));
    return object;
}

inline QStringList sortedKeys(QStringList keys)
{
    keys.sort();
    return keys;
}

} // namespace quelby::test

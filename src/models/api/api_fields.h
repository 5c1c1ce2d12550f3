#pragma once

// Field kinds of the server's request and answer records that the entity
// tables do not need: values that stay absent (rather than empty) when the
// server leaves them out, and are written back as null.

#include "models/helpers/record.h"

#include <QStringList>

#include <optional>

namespace quelby {

template <class T> Field<T> optionalText(const char *key, std::optional<QString> T::*m)
{
    return custom<T, std::optional<QString>>(
        key, m,
        [](const JsonValue &v, const QString &k) { return std::optional<QString>(json::toText(v, k)); },
        [](const std::optional<QString> &s) { return s ? JsonValue(*s) : JsonValue(nullptr); });
}

template <class T> Field<T> optionalTextList(const char *key, std::optional<QStringList> T::*m)
{
    return custom<T, std::optional<QStringList>>(
        key, m,
        [](const JsonValue &v, const QString &k) {
            QStringList out;
            for (const JsonValue &item : json::toArray(v, k))
                out.append(json::toText(item, k));
            return std::optional<QStringList>(std::move(out));
        },
        [](const std::optional<QStringList> &l) {
            return l ? JsonValue(JsonArray::fromStringList(*l)) : JsonValue(nullptr);
        });
}

} // namespace quelby

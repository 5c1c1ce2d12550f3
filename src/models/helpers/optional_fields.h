#pragma once

// Field kinds for members that may hold no value at all, which the field
// factories of record.h do not cover: a row number that the database assigns
// on the first insert, and a free-form JSON map.

#include "models/helpers/record.h"

#include <optional>

namespace quelby {

// An integer that is none until set; none is written as null, so an
// insert-or-replace of such a row lets the database pick the number.
template <class T> Field<T> optionalInteger(const char *key, std::optional<qint64> T::*m)
{
    return custom<T, std::optional<qint64>>(
        key, m,
        [](const JsonValue &v, const QString &k) { return std::optional<qint64>(json::toInteger(v, k)); },
        [](const std::optional<qint64> &n) { return n ? JsonValue(*n) : JsonValue(nullptr); });
}

// A JSON map kept as it is, or none (written as null). In the row it is JSON
// text, and `rowWhenNone` when there is none.
template <class T>
Field<T> optionalJsonObject(const char *key, std::optional<JsonObject> T::*m, const QString &rowWhenNone)
{
    return custom<T, std::optional<JsonObject>>(
        key, m,
        [](const JsonValue &v, const QString &k) { return std::optional<JsonObject>(json::toObject(v, k)); },
        [](const std::optional<JsonObject> &o) { return o ? JsonValue(*o) : JsonValue(nullptr); },
        RowForm::JsonText)
        .nullInRow(rowWhenNone);
}

} // namespace quelby

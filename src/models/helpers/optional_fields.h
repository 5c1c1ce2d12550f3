#pragma once

// Field kinds for members that may hold no value at all, which the field
// factories of record.h do not cover: a row number that the database assigns
// on the first insert, a free-form JSON map, and a list of nested records.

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

// A list of nested records that may be absent (none is written as null, and
// the row holds `rowWhenNone`); an empty list is written as [].
template <class T, class R>
Field<T> optionalList(const char *key, std::optional<QList<R>> T::*m, const QString &rowWhenNone = QString())
{
    return custom<T, std::optional<QList<R>>>(
        key, m,
        [](const JsonValue &v, const QString &k) {
            return std::optional<QList<R>>(record_detail::listFromJson<R>(v, k));
        },
        [](const std::optional<QList<R>> &l) {
            return l ? JsonValue(record_detail::listToJson(*l)) : JsonValue(nullptr);
        },
        RowForm::JsonText)
        .nullInRow(rowWhenNone);
}

} // namespace quelby

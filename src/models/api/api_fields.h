#pragma once

// Field kinds of the server's request and answer records that the entity
// tables do not need: values that stay absent (rather than empty) when the
// server leaves them out, and are written back as null; and JSON objects that
// key records by a text id.

#include "models/helpers/optional_fields.h"
#include "models/helpers/record.h"

#include <QMap>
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

// A JSON object whose member names are ids and whose values are arrays of
// nested records; written as an object, "{}" when empty.
template <class T, class R> Field<T> listsById(const char *key, QMap<QString, QList<R>> T::*m)
{
    return custom<T, QMap<QString, QList<R>>>(
        key, m,
        [](const JsonValue &v, const QString &k) {
            QMap<QString, QList<R>> out;
            const JsonObject object = json::toObject(v, k);
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                const QString id = json::toText(it.key(), k);
                out.insert(id, record_detail::listFromJson<R>(it.value(), k + u'.' + id));
            }
            return out;
        },
        [](const QMap<QString, QList<R>> &lists) {
            JsonObject out;
            for (auto it = lists.constBegin(); it != lists.constEnd(); ++it)
                out.insert(it.key(), record_detail::listToJson(it.value()));
            return JsonValue(out);
        },
        RowForm::JsonText);
}

// A JSON object whose member names are ids and whose values are nested
// records; written as an object, "{}" when empty.
template <class T, class R> Field<T> recordsById(const char *key, QMap<QString, R> T::*m)
{
    return custom<T, QMap<QString, R>>(
        key, m,
        [](const JsonValue &v, const QString &k) {
            QMap<QString, R> out;
            const JsonObject object = json::toObject(v, k);
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                const QString id = json::toText(it.key(), k);
                out.insert(id, R::fromJson(json::toObject(it.value(), k + u'.' + id)));
            }
            return out;
        },
        [](const QMap<QString, R> &records) {
            JsonObject out;
            for (auto it = records.constBegin(); it != records.constEnd(); ++it)
                out.insert(it.key(), it.value().toJson());
            return JsonValue(out);
        },
        RowForm::JsonText);
}

} // namespace quelby

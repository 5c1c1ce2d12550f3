#pragma once

// Reading the parts of a server answer that the endpoint wrappers hand on.
// Every reader throws ModelError when the part is missing or of another JSON
// type; a list element that is not a record fails the whole list.

#include "models/helpers/json.h"
#include "models/helpers/model_error.h"
#include "models/helpers/record.h"

#include <QList>
#include <QString>

namespace quelby::api_reply {

// The answer's "status" text.
QString status(const JsonObject &answer);

// The nested object under `key`.
JsonObject object(const JsonObject &answer, const QString &key);

// Each element of the list under `key`, read as an R.
template <class R> QList<R> list(const JsonObject &answer, const QString &key)
{
    return record_detail::listFromJson<R>(answer.value(key), key);
}

// The same, but an absent or null list reads as empty.
template <class R> QList<R> listOrEmpty(const JsonObject &answer, const QString &key)
{
    const JsonValue value = answer.value(key);
    if (json::isNullish(value))
        return {};
    return record_detail::listFromJson<R>(value, key);
}

// An answer holding a record of another restaurant than `restaurantId` is
// refused whole, as an unreadable one: its orders would open on this
// restaurant's screens. A record that names no restaurant is taken as the
// one asked for. Each throws ModelError naming the part `what`.
void refuseForeign(const QString &named, const QString &restaurantId, const QString &what);

template <class R>
void refuseForeign(const QList<R> &records, const QString &restaurantId, const QString &what)
{
    for (const R &record : records)
        refuseForeign(record.restaurantId, restaurantId, what);
}

// The records of a list answer taken up to a bound, and how many the
// answer held past it (left unread).
template <class R> struct Taken
{
    QList<R> items;
    qsizetype leftOut = 0;
};

// Keeps the first `limit` entries of the list under `key` and drops the rest
// before any record is built from them: each entry becomes a row on a
// screen, and a list far past any restaurant's day would freeze it for
// seconds or minutes. Returns how many entries were dropped (0 when the
// part is absent or not a list: its reader then says what is wrong).
qsizetype keepFirst(JsonObject &answer, const QString &key, qsizetype limit);

// The list under `key` up to `limit` entries, each read as an R.
template <class R> Taken<R> listUpTo(JsonObject answer, const QString &key, qsizetype limit)
{
    Taken<R> taken;
    taken.leftOut = keepFirst(answer, key, limit);
    taken.items = list<R>(answer, key);
    return taken;
}

} // namespace quelby::api_reply

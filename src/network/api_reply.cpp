#include "network/api_reply.h"

namespace quelby::api_reply {

QString status(const JsonObject &answer)
{
    static const QString key = QStringLiteral("status");
    return json::toText(answer.value(key), key);
}

JsonObject object(const JsonObject &answer, const QString &key)
{
    return json::toObject(answer.value(key), key);
}

void refuseForeign(const QString &named, const QString &restaurantId, const QString &what)
{
    if (!named.isEmpty() && named != restaurantId)
        throw ModelError(QStringLiteral("\"%1\": a record of another restaurant").arg(what));
}

qsizetype keepFirst(JsonObject &answer, const QString &key, qsizetype limit)
{
    if (const JsonValue value = answer.value(key); !value.isArray() || value.toArray().size() <= limit)
        return 0;
    // Taken out of the answer, the list is held here alone: the entries
    // past the bound leave from its end without copying the rest.
    JsonArray entries = answer.take(key).toArray();
    const qsizetype leftOut = entries.size() - limit;
    while (entries.size() > limit)
        entries.removeLast();
    answer.insert(key, entries);
    return leftOut;
}

} // namespace quelby::api_reply

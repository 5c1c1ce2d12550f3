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

void refuseLong(const JsonObject &answer, const QString &key, qsizetype limit)
{
    const JsonValue value = answer.value(key);
    if (!value.isArray())
        return;
    const qsizetype count = value.toArray().size();
    if (count > limit)
        throw ModelError(
            QStringLiteral("\"%1\": %2 entries, more than the %3 taken").arg(key).arg(count).arg(limit));
}

} // namespace quelby::api_reply

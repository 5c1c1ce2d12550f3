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

} // namespace quelby::api_reply

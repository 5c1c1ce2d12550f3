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

} // namespace quelby::api_reply

/*
 * Makes record ids as text, time-based through libuuid or random through Qt, and rejects blank
 * ones.
 */
#include "models/helpers/uuid_gen.h"

#include <QUuid>

#include <uuid/uuid.h>

namespace quelby {

QString newTimeUuid()
{
    uuid_t raw;
    uuid_generate_time(raw);
    // 36 characters plus the terminating null.
    char text[37];
    uuid_unparse_lower(raw, text);
    return QString::fromLatin1(text);
}

QString newRandomUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool isUsableUuid(const QString &uuid)
{
    return !uuid.isEmpty() && uuid != QStringView(kZeroUuid);
}

} // namespace quelby

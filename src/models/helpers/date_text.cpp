/*
 * Turns stored date texts into local date-times, works out which instants a wall time can name,
 * and blanks zero dates in rows.
 */
#include "models/helpers/date_text.h"

#include "models/helpers/uuid_gen.h"

#include <array>

namespace quelby {

QDateTime parseDateText(const QString &text)
{
    if (text.isEmpty())
        return {};
    static const std::array<QString, 7> formats {
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"),
        QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"),
        QStringLiteral("yyyy-MM-dd HH:mm"),
        QStringLiteral("yyyy-MM-dd'T'HH:mm"),
        QStringLiteral("yyyy-MM-dd"),
    };
    for (const QString &format : formats) {
        // The whole text must match the format, so a bare date never matches a longer text.
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return parsed;
    }
    return {};
}

LocalPasses localPasses(const QDateTime &local)
{
    LocalPasses passes {local, local};
    if (!local.isValid())
        return passes;
    // Reading the wall time as UTC lets each offset be subtracted: 02:30 with +2 h and +1 h gives
    // 00:30 and 01:30 UTC.
    const QDateTime wall(local.date(), local.time(), Qt::UTC);
    // The zone's offsets a few hours either side hold both of a repeated
    // hour's passes.
    for (const qint64 probe : {-6 * 3600, 6 * 3600}) {
        const QDateTime pass = wall.addSecs(-local.addSecs(probe).offsetFromUtc()).toLocalTime();
        // An offset not in force at that instant yields another wall time, as 03:30 for a skipped
        // 02:30.
        if (pass.date() != local.date() || pass.time() != local.time())
            continue;
        if (pass < passes.first)
            passes.first = pass;
        if (pass > passes.last)
            passes.last = pass;
    }
    return passes;
}

void blankZeroDate(Row &row, const QString &column)
{
    const auto it = row.find(column);
    // A missing column is not added.
    if (it != row.end() && it->toString() == QStringView(kZeroDate))
        *it = QString();
}

} // namespace quelby

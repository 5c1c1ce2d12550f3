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
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return parsed;
    }
    return {};
}

void blankZeroDate(Row &row, const QString &column)
{
    const auto it = row.find(column);
    if (it != row.end() && it->toString() == QStringView(kZeroDate))
        *it = QString();
}

} // namespace quelby

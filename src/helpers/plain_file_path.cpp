/*
 * Screens file names: one check joins a name to a directory only when it is a plain base name, the
 * other recognises reserved names.
 */
#include "helpers/plain_file_path.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace quelby {

std::optional<QString> plainFilePath(const QString &directory, const QString &name)
{
    if (directory.isEmpty() || name.isEmpty() || name == u"."_s || name == u".."_s)
        return std::nullopt;
    // Both separators are refused on every platform, so "a\b" fails even where a backslash is an
    // ordinary character.
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(u'\0')))
        return std::nullopt;
    return QDir(directory).filePath(name);
}

bool isProgramFileName(const QString &name)
{
    static const QStringList names {QStringLiteral("quelby.db"), QStringLiteral("quelby.db-journal"),
        QStringLiteral("quelby.db-wal"), QStringLiteral("quelby.db-shm"), QStringLiteral("quelby_logs.txt"),
        QStringLiteral("deviceID.txt")};
    return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

} // namespace quelby

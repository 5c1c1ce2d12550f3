/*
 * Narrows file permissions to the owner, for a folder when it is set up and for files that already
 * exist, one by one or a folder's direct entries.
 */
#include "helpers/private_files.h"

#include <QDir>
#include <QFileInfo>

namespace quelby {

namespace {

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

bool makePrivateFolder(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

void tightenFile(const QString &file)
{
    const QFileInfo info(file);
    // A link is left alone because setting permissions through it would change its target.
    if (!info.isFile() || info.isSymLink())
        return;
    const QFileDevice::Permissions now = QFile::permissions(file);
    // Bits are only removed and the owner's stay: 0644 becomes 0600, and 0600 is not written
    // again.
    if (now & kOthers)
        QFile::setPermissions(file, now & ~kOthers);
}

void tightenFilesIn(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : names)
        tightenFile(QDir(folder).filePath(name));
}

} // namespace quelby

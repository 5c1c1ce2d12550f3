/*
 * Chooses the caller's directory when one was given, else the platform's, and creates it before
 * returning it. The two platform functions only compute a path; creation happens in created().
 */
#include "services/standard_app_directories.h"

#include "helpers/log_helper.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

QString created(const QString &path)
{
    if (path.isEmpty())
        return {};
    // mkpath also succeeds for an existing directory, so repeated calls do no harm.
    if (!QDir().mkpath(path)) {
        loge(u"StandardAppDirectories: cannot create "_s + path);
        return {};
    }
    return QDir::cleanPath(path);
}

} // namespace

StandardAppDirectories::StandardAppDirectories(QString documents, QString support)
    : _documents(std::move(documents))
    , _support(std::move(support))
{ }

QString StandardAppDirectories::platformDocumentsPath()
{
#ifdef Q_OS_MACOS
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#endif
}

QString StandardAppDirectories::platformSupportPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString documents = platformDocumentsPath();
    // Cleaned before comparing, so a trailing slash cannot hide that both are the same. If both
    // are "/data/app", support becomes "/data/app/support".
    if (data.isEmpty() || QDir::cleanPath(data) == QDir::cleanPath(documents))
        return documents.isEmpty() ? QString() : QDir(documents).filePath(u"support"_s);
    return data;
}

QString StandardAppDirectories::picturesPath()
{
    // Static, so a support directory given to the constructor has no effect here.
    return created(platformSupportPath());
}

QString StandardAppDirectories::documentsPath() const
{
    return created(_documents.isEmpty() ? platformDocumentsPath() : _documents);
}

QString StandardAppDirectories::supportPath() const
{
    return created(_support.isEmpty() ? platformSupportPath() : _support);
}

} // namespace quelby

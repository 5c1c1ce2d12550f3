#include "test_env.h"

#include "helpers/log_helper.h"

#include <QDir>
#include <QStandardPaths>

namespace quelby::test {

TestEnv::TestEnv()
    : _oldHome(qgetenv("HOME"))
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", _dir.path().toLocal8Bit());
    QDir(_dir.path()).mkpath(QStringLiteral("Documents"));
    QDir(_dir.path()).mkpath(QStringLiteral("Support"));
    LogHelper::setLogDirectory(documentsPath());
}

TestEnv::~TestEnv()
{
    // What was logged here is written before the folder goes, not into a
    // folder made again after it.
    LogHelper::instance().flush();
    qputenv("HOME", _oldHome);
}

QString TestEnv::documentsPath() const
{
    return QDir(_dir.path()).filePath(QStringLiteral("Documents"));
}

QString TestEnv::supportPath() const
{
    return QDir(_dir.path()).filePath(QStringLiteral("Support"));
}

} // namespace quelby::test

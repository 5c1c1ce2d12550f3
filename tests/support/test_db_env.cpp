#include "test_db_env.h"

#include "db/db.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace quelby::test {

TestDbEnv::TestDbEnv()
{
    DB::setDocumentsDirectory(documentsPath());
}

TestDbEnv::~TestDbEnv()
{
    DB::close();
    DB::setDocumentsDirectory({});
}

QString TestDbEnv::databasePath() const
{
    return QDir(documentsPath()).filePath(DB::fileName());
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QStringList backupsIn(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("quelby.db.backup-*")}, QDir::Files);
}

} // namespace quelby::test

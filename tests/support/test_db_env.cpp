#include "test_db_env.h"

#include "database/db.h"

#include <QDir>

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

} // namespace quelby::test

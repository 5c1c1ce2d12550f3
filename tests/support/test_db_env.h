#pragma once

#include "test_env.h"

#include <QByteArray>
#include <QStringList>

namespace quelby::test {

// A TestEnv whose documents directory is the database's: the database opens
// there, and is closed again when the environment goes.
class TestDbEnv : public TestEnv
{
public:
    TestDbEnv();
    ~TestDbEnv();

    // "quelby.db" in the documents directory.
    QString databasePath() const;
};

// The SHA-256 of a file's bytes; empty when the file cannot be read.
QByteArray fileHash(const QString &path);
// The names of the old database files that re-initialisations kept aside in
// a directory.
QStringList backupsIn(const QString &dir);

} // namespace quelby::test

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
// Writes over the page of the table's tree that holds its middle rows (the
// table needs more than ten leaf pages) and moves the file's change counter
// on, so a connection that holds the file open reads its pages anew. Damage
// there escapes the check made at opening. False when it could not be done.
bool damageMiddlePage(const QString &path, const QString &table);

} // namespace quelby::test

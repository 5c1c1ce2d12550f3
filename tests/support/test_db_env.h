#pragma once

#include "test_env.h"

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

} // namespace quelby::test

#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quelby::test {

// Private documents and support directories for one test, with HOME pointed
// at a temporary folder and Qt's standard paths in test mode, so a test never
// touches the user's files.
class TestEnv
{
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    QString root() const { return _dir.path(); }
    QString documentsPath() const;
    QString supportPath() const;

private:
    QTemporaryDir _dir;
    QByteArray _oldHome;
};

} // namespace quelby::test

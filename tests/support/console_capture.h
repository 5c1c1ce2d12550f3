#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace quelby::test {

// Catches what the process writes to its standard error (where the
// development build's console log goes) while the object lives.
class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        _file.open();
        std::fflush(stderr);
        _saved = ::dup(STDERR_FILENO);
        ::dup2(_file.handle(), STDERR_FILENO);
    }
    ~ConsoleCapture() { restore(); }
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    // Whether console lines are written at all in this build.
    static constexpr bool available()
    {
#ifdef QUELBY_DEV_BUILD
        return true;
#else
        return false;
#endif
    }

    QString text()
    {
        std::fflush(stderr);
        QFile read(_file.fileName());
        if (!read.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(read.readAll());
    }
    int count(const QString &line)
    {
        return int(text().count(line));
    }

private:
    void restore()
    {
        if (_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(_saved, STDERR_FILENO);
        ::close(_saved);
        _saved = -1;
    }

    QTemporaryFile _file;
    int _saved = -1;
};

// Runs `run` and returns what it wrote to the console (standard error).
template <class F> QString captureConsole(F &&run)
{
    ConsoleCapture capture;
    run();
    return capture.text();
}

} // namespace quelby::test

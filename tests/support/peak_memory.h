#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace quelby::test {

// The process's resident memory, as the kernel counts it, for tests that
// bound what a hostile peer can make the process hold (Linux only).
class PeakMemory
{
public:
    // Starts a measure: the peak so far is forgotten.
    PeakMemory()
        : _baseKb(statusKb("VmRSS"))
    {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
    }
    // How far the peak rose above the resident size at the start, in MB.
    qint64 riseMb() const { return (statusKb("VmHWM") - _baseKb) / 1024; }

private:
    static qint64 statusKb(const char *key)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        const QRegularExpression line(QString::fromLatin1(key) + QStringLiteral(R"(:\s+(\d+) kB)"));
        return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
    }

    qint64 _baseKb = 0;
};

} // namespace quelby::test

#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QUELBY_SANITIZED_BUILD
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELBY_SANITIZED_BUILD
#endif
#endif

#if defined(QUELBY_SANITIZED_BUILD)
// The sanitizer keeps freed blocks aside (256 MB of them by default) to catch
// a use after free, and a measure of the peak would count them as the
// program's: the programs that measure keep a smaller quarantine. Only the
// one source of such a program includes this header.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16";
}
#endif

namespace quelby::test {

// What a bound on the memory the code under test holds comes to in this
// build: the sanitizer adds its shadow (an eighth of what is touched) and
// its quarantine, which keeps freed blocks resident for a while (a large
// answer's intermediate buffers among them).
constexpr qint64 memoryBoundMb(qint64 mb)
{
#if defined(QUELBY_SANITIZED_BUILD)
    return mb + mb / 2 + 16;
#else
    return mb;
#endif
}

// The process's resident memory, as the kernel counts it, for tests that
// bound what a hostile peer can make the process hold (Linux only).
class PeakMemory
{
public:
    // Starts a measure: the peak so far is forgotten. What earlier work freed
    // goes back to the system first: glibc keeps freed heap resident in its
    // arenas, and the code measured would reuse it unseen, so that a rise
    // would depend on what ran before it rather than on what the code holds.
    PeakMemory()
        : _baseKb(trimmedRssKb())
    {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
    }
    // How far the peak rose above the resident size at the start, in MB.
    qint64 riseMb() const { return (statusKb("VmHWM") - _baseKb) / 1024; }
    // How far the resident size now is above the one at the start, in MB:
    // what the process still holds.
    qint64 heldMb() const { return (statusKb("VmRSS") - _baseKb) / 1024; }

private:
    static qint64 trimmedRssKb()
    {
#if defined(__GLIBC__) && !defined(QUELBY_SANITIZED_BUILD)
        malloc_trim(0);
#endif
        return statusKb("VmRSS");
    }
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

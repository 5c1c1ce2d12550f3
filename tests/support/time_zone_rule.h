#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace quelby::test {

// Puts the process in a time zone given as a rule (TZ's POSIX form) for the
// guard's life and restores what was set before. A rule rather than a zone
// name: the test depends neither on the machine's zone nor on its zone data.
class ScopedTimeZoneRule
{
public:
    explicit ScopedTimeZoneRule(const char *rule)
        : _saved(qgetenv("TZ"))
        , _wasSet(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", rule);
        tzset();
    }
    ~ScopedTimeZoneRule()
    {
        if (_wasSet)
            qputenv("TZ", _saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZoneRule(const ScopedTimeZoneRule &) = delete;
    ScopedTimeZoneRule &operator=(const ScopedTimeZoneRule &) = delete;

private:
    QByteArray _saved;
    bool _wasSet;
};

// Central European time: summer time from the last Sunday of March at 02:00
// to the last Sunday of October at 03:00.
inline constexpr const char *kCentralEuropeanRule = "CET-1CEST,M3.5.0,M10.5.0/3";

} // namespace quelby::test

#pragma once

#include <QDateTime>
#include <QString>

namespace quelby {

class Clock;

// The server's base address. Every start of the program begins on the
// load-balanced host; a request that cannot reach it moves the process to the
// direct host, and the first address asked for more than 8 hours later moves
// it back. Nothing of this is stored.
//
// The addresses are compiled defaults, overridden by the environment
// variables QUELBY_SERVER_URL (load-balanced host) and
// QUELBY_DIRECT_SERVER_URL (direct host).
class ServerUrl
{
public:
    static constexpr qint64 kBackToBalancerMs = 8LL * 60 * 60 * 1000;

    static QString balancerUrl();
    static QString directUrl();

    // The current base address, without a trailing slash.
    static QString getServerUrl();
    // Leaves the load-balanced host for the direct one.
    static void switchBalancer();

    static bool useBalancer();
    static QDateTime switchedAt();

    // The time source of the 8-hour rule (the system clock when null).
    static void setClock(const Clock *clock);
    // Back to the state of a fresh start: on the load-balanced host.
    static void reset();

private:
    static const Clock &clock();
};

} // namespace quelby

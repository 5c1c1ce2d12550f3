/*
 * Decides which base address the next request uses. One state for the whole process holds the
 * chosen host and the time the balancer was left; switchBalancer sets both, and getServerUrl
 * undoes them once it is asked late enough. No timer runs, so useBalancer goes on answering false
 * until getServerUrl or reset is called.
 */
#include "network/server_url.h"

#include "helpers/clock.h"
#include "helpers/log_helper.h"

namespace quelby {

namespace {

struct State
{
    bool useBalancer = true;
    QDateTime switchedAt;
    const Clock *clock = nullptr;
};

State &state()
{
    static State s;
    return s;
}

QString fromEnvironment(const char *name, const QString &fallback)
{
    QString url = qEnvironmentVariable(name).trimmed();
    if (url.isEmpty())
        url = fallback;
    // The request paths begin with a slash, so one left here would be doubled.
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

QString logTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

QString ServerUrl::balancerUrl()
{
    return fromEnvironment("QUELBY_SERVER_URL", QStringLiteral("https://api.quelbypos.com"));
}

QString ServerUrl::directUrl()
{
    return fromEnvironment("QUELBY_DIRECT_SERVER_URL", QStringLiteral("https://direct.quelbypos.com"));
}

QString ServerUrl::getServerUrl()
{
    State &s = state();
    if (!s.useBalancer && s.switchedAt.isValid()) {
        const QDateTime now = clock().now();
        // Strictly more: after a switch at 10:00:00.000 the direct host is still given at
        // 18:00:00.000 (28,800,000 ms), and the balancer one millisecond later.
        if (now.toMSecsSinceEpoch() - s.switchedAt.toMSecsSinceEpoch() > kBackToBalancerMs) {
            s.useBalancer = true;
            s.switchedAt = {};
            logi(QStringLiteral("ServerUrl: Switch to balancer ") + logTime(now));
        }
    }
    return s.useBalancer ? balancerUrl() : directUrl();
}

void ServerUrl::switchBalancer()
{
    State &s = state();
    s.useBalancer = false;
    // A repeated switch starts the 8 hours anew.
    s.switchedAt = clock().now();
    logi(QStringLiteral("ServerUrl: Switch from balancer ") + logTime(s.switchedAt));
}

bool ServerUrl::useBalancer()
{
    return state().useBalancer;
}

QDateTime ServerUrl::switchedAt()
{
    return state().switchedAt;
}

void ServerUrl::setClock(const Clock *clock)
{
    state().clock = clock;
}

void ServerUrl::reset()
{
    // The clock given to setClock stays in place.
    State &s = state();
    s.useBalancer = true;
    s.switchedAt = {};
}

const Clock &ServerUrl::clock()
{
    const Clock *c = state().clock;
    return c ? *c : Clock::system();
}

} // namespace quelby

#include "standin_hosts.h"

#include "network/network.h"
#include "network/server_url.h"

#include <QTcpServer>

namespace quelby::test {

namespace {
void restore(const char *name, const std::optional<QByteArray> &value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

std::optional<QByteArray> saved(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}
} // namespace

StandinHosts::StandinHosts()
    : _balancer(std::make_unique<standin::StandinServer>())
    , _direct(std::make_unique<standin::StandinServer>(_balancer->sharedState()))
    , _oldServerUrl(saved("QUELBY_SERVER_URL"))
    , _oldDirectUrl(saved("QUELBY_DIRECT_SERVER_URL"))
    , _oldProbeHosts(saved("QUELBY_PROBE_HOSTS"))
{
    _balancer->start();
    _direct->start();
    qputenv("QUELBY_SERVER_URL", _balancer->baseUrl().toUtf8());
    qputenv("QUELBY_DIRECT_SERVER_URL", _direct->baseUrl().toUtf8());
    // The reachability probe asks for the stand-in's own host, never a
    // public name; a name, so that a test's fake resolver can still say
    // "offline".
    qputenv("QUELBY_PROBE_HOSTS", "localhost");
    ServerUrl::reset();
    Network::setSessionTokenSource([this] { return _token; });
}

StandinHosts::~StandinHosts()
{
    Network::setSessionTokenSource({});
    ServerUrl::reset();
    ServerUrl::setClock(nullptr);
    restore("QUELBY_SERVER_URL", _oldServerUrl);
    restore("QUELBY_DIRECT_SERVER_URL", _oldDirectUrl);
    restore("QUELBY_PROBE_HOSTS", _oldProbeHosts);
    _direct->stop();
    _balancer->stop();
}

void StandinHosts::signIn(const QString &token, const QString &email)
{
    _balancer->state().addToken(token, email);
    _token = token;
}

void StandinHosts::signOut()
{
    _token.reset();
}

void StandinHosts::makeBalancerUnreachable()
{
    // A port that was free a moment ago: connecting to it is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    pointBalancerAt(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

void StandinHosts::pointBalancerAt(const QString &baseUrl)
{
    qputenv("QUELBY_SERVER_URL", baseUrl.toUtf8());
}

} // namespace quelby::test

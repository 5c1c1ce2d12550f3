#pragma once

#include "standin_server.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace quelby::test {

// The load-balanced and the direct host of the server, as two fronts of one
// stand-in on 127.0.0.1. While it lives, the base addresses point at them,
// the process starts on the load-balanced host, and Network's stored session
// is the one set here (none at first).
class StandinHosts
{
public:
    StandinHosts();
    ~StandinHosts();
    StandinHosts(const StandinHosts &) = delete;
    StandinHosts &operator=(const StandinHosts &) = delete;

    standin::StandinServer &balancer() { return *_balancer; }
    standin::StandinServer &direct() { return *_direct; }

    // A session whose token the server knows, for the fixture account of
    // `email` (the first one, which may work for every restaurant, when empty).
    void signIn(const QString &token = QStringLiteral("test-token"), const QString &email = {});
    // A session with a token the server issued (for instance at sign-in).
    void useToken(const QString &token) { _token = token; }
    void signOut();
    std::optional<QString> token() const { return _token; }

    // Points the load-balanced address at a port where nothing listens.
    void makeBalancerUnreachable();
    // Points the load-balanced address elsewhere on 127.0.0.1.
    void pointBalancerAt(const QString &baseUrl);

private:
    std::unique_ptr<standin::StandinServer> _balancer;
    std::unique_ptr<standin::StandinServer> _direct;
    std::optional<QString> _token;
    std::optional<QByteArray> _oldServerUrl;
    std::optional<QByteArray> _oldDirectUrl;
    std::optional<QByteArray> _oldProbeHosts;
};

} // namespace quelby::test

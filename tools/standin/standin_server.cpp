#include "standin_server.h"

#include <QFile>
#include <QJsonDocument>

#include <httplib.h>

namespace quelby::standin {

namespace {

constexpr const char *kHost = "127.0.0.1";
constexpr const char *kJson = "application/json; charset=UTF-8";

void answerJson(httplib::Response &res, const QJsonObject &body, int status = 200)
{
    res.status = status;
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), kJson);
}

} // namespace

StandinServer::StandinServer()
    : _server(std::make_unique<httplib::Server>())
{
    installRoutes();
}

StandinServer::~StandinServer()
{
    stop();
}

QJsonObject StandinServer::fixture(const QString &name)
{
    QFile file(QStringLiteral(":/standin/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void StandinServer::installRoutes()
{
    _server->Get("/app-data", [](const httplib::Request &, httplib::Response &res) {
        answerJson(res, QJsonObject{{QStringLiteral("data"), fixture(QStringLiteral("app_data.json"))}});
    });
}

bool StandinServer::start(int port)
{
    if (port == 0)
        _port = _server->bind_to_any_port(kHost);
    else
        _port = _server->bind_to_port(kHost, port) ? port : -1;
    if (_port <= 0)
        return false;
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // Bound already, so connections queue; wait until the loop accepts them.
    while (!_server->is_running())
        std::this_thread::yield();
    return true;
}

bool StandinServer::listenBlocking(int port)
{
    _port = port;
    return _server->listen(kHost, port);
}

void StandinServer::stop()
{
    _server->stop();
    if (_thread.joinable())
        _thread.join();
}

QString StandinServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(_port);
}

} // namespace quelby::standin

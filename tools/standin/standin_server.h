#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace quelby::standin {

// The stand-in server. It listens only on 127.0.0.1 and answers from JSON
// fixtures compiled into it (":/standin/fixtures/...").
class StandinServer
{
public:
    StandinServer();
    ~StandinServer();
    StandinServer(const StandinServer &) = delete;
    StandinServer &operator=(const StandinServer &) = delete;

    // Starts listening on the port (0: any free port) in a thread of its own.
    bool start(int port = 0);
    void stop();
    // Serves in the calling thread until stop() is called from elsewhere.
    bool listenBlocking(int port);

    int port() const { return _port; }
    QString baseUrl() const;

    static QJsonObject fixture(const QString &name);

private:
    void installRoutes();

    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
};

} // namespace quelby::standin

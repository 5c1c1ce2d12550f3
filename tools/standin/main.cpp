// Runs the stand-in server until it is killed: quelby-standin [port]
#include "standin_server.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int port = args.size() > 1 ? args.at(1).toInt() : 18080;
    quelby::standin::StandinServer server;
    std::printf("quelby-standin listening on http://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    if (!server.listenBlocking(port)) {
        std::fprintf(stderr, "quelby-standin: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    return 0;
}

// Runs the stand-in server until it is killed:
//   quelby-standin [port [direct-port]]
// With a second port, a second front of the same server (shared state) stands
// for the direct host beside the load-balanced one.
#include "standin_server.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int port = args.size() > 1 ? args.at(1).toInt() : 18080;
    const int directPort = args.size() > 2 ? args.at(2).toInt() : 0;

    quelby::standin::StandinServer server;
    std::unique_ptr<quelby::standin::StandinServer> direct;
    if (directPort > 0) {
        direct = std::make_unique<quelby::standin::StandinServer>(server.sharedState());
        if (!direct->start(directPort)) {
            std::fprintf(stderr, "quelby-standin: cannot listen on 127.0.0.1:%d\n", directPort);
            return 1;
        }
        std::printf("quelby-standin (direct host) listening on http://127.0.0.1:%d\n", directPort);
    }
    std::printf("quelby-standin listening on http://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    if (!server.listenBlocking(port)) {
        std::fprintf(stderr, "quelby-standin: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    return 0;
}

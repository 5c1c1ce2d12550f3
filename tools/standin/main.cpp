// Runs the stand-in server until it is killed:
//   quelby-standin [--ids-per-restaurant] [port [direct-port]]
// With a second port, a second front of the same server (shared state) stands
// for the direct host beside the load-balanced one. With --ids-per-restaurant
// each restaurant numbers its new records from 1, so that two restaurants'
// records share ids.
#include "standin_server.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const char *usage = "usage: quelby-standin [--ids-per-restaurant] [port [direct-port]]\n"
                        "Serves the restaurant server's API on 127.0.0.1 (default port 18080).\n"
                        "With a direct port, a second front of the same server stands for the\n"
                        "direct host. With --ids-per-restaurant each restaurant numbers its new\n"
                        "records on its own, so two restaurants' records share ids.\n";
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::printf("%s", usage);
        return 0;
    }
    const bool idsPerRestaurant = args.removeAll(QStringLiteral("--ids-per-restaurant")) > 0;
    // A port is a number from 1 to 65535; anything else is a mistake, not port 0.
    const auto portAt = [&args](qsizetype i, int fallback) {
        if (args.size() <= i)
            return fallback;
        bool ok = false;
        const int port = args.at(i).toInt(&ok);
        return ok && port > 0 && port <= 65535 ? port : -1;
    };
    const int port = portAt(1, 18080);
    const int directPort = portAt(2, 0);
    if (port < 0 || directPort < 0 || args.size() > 3) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }

    quelby::standin::StandinServer server;
    server.state().restaurants().sync().setIdsPerRestaurant(idsPerRestaurant);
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

// Runs a stand-in receipt printer until it is killed:
//   quelby-standin-printer [switches] [port [print-service-port [folder [chars-per-line]]]]
// Switches make it misbehave on purpose: --slow (reads 64 bytes every 50 ms
// through a small buffer), --never-read, --reset-after=<bytes>, and
// --answer-delay=<ms> (the print service prints, then answers that late).
// The printer takes raw ESC/POS over TCP on 127.0.0.1:port (19100 by
// default); the print service takes POST /print-data on
// 127.0.0.1:print-service-port (31127 by default). Each document is written to
// the folder as printer-<n>.bin and printer-<n>.txt (service-<n>.* for the
// print service) and its rendering printed here.
#include "standin_printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    quelby::standin::StandinPrinter::Options options;
    int answerDelayMs = 0;
    for (qsizetype i = args.size() - 1; i >= 1; --i) {
        const QString arg = args.at(i);
        if (!arg.startsWith(QStringLiteral("--")))
            continue;
        if (arg == QStringLiteral("--slow")) {
            options.receiveBuffer = 2048;
            options.bytesPerRead = 64;
            options.readPauseMs = 50;
        } else if (arg == QStringLiteral("--never-read")) {
            options.receiveBuffer = 2048;
            options.neverRead = true;
        } else if (arg.startsWith(QStringLiteral("--reset-after="))) {
            options.receiveBuffer = 2048;
            options.resetAfter = arg.section(u'=', 1).toLongLong();
        } else if (arg.startsWith(QStringLiteral("--answer-delay="))) {
            answerDelayMs = arg.section(u'=', 1).toInt();
        } else {
            std::fprintf(stderr, "quelby-standin-printer: unknown switch %s\n", qPrintable(arg));
            return 2;
        }
        args.removeAt(i);
    }
    const int port = args.size() > 1 ? args.at(1).toInt() : 19100;
    const int servicePort = args.size() > 2 ? args.at(2).toInt() : 31127;
    const QString folder
        = args.size() > 3 ? args.at(3) : QDir::current().filePath(QStringLiteral("standin-printer"));
    const int width = args.size() > 4 ? args.at(4).toInt() : 48;

    const auto show = [](const char *source) {
        return [source](int number, const QString &rendering) {
            std::printf("%s document %d\n%s\n", source, number, rendering.toUtf8().constData());
            std::fflush(stdout);
        };
    };
    quelby::standin::StandinPrinter printer(options);
    printer.log().folder = folder;
    printer.log().charsPerLine = width;
    printer.log().prefix = QStringLiteral("printer-");
    printer.log().onDocument = show("printer");
    if (!printer.start(port)) {
        std::fprintf(stderr, "quelby-standin-printer: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    quelby::standin::StandinPrintService service;
    service.setAnswerDelay(answerDelayMs);
    service.log().folder = folder;
    service.log().charsPerLine = width;
    service.log().prefix = QStringLiteral("service-");
    service.log().onDocument = show("print service");
    if (servicePort > 0 && !service.start(servicePort)) {
        std::fprintf(stderr, "quelby-standin-printer: cannot listen on 127.0.0.1:%d\n", servicePort);
        return 1;
    }
    std::printf(
        "quelby-standin-printer: printer on 127.0.0.1:%d, print service on 127.0.0.1:%d, documents in %s\n",
        printer.port(), servicePort, qPrintable(folder));
    std::fflush(stdout);
    return app.exec();
}

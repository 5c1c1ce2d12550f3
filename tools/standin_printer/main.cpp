// Runs a stand-in receipt printer until it is killed; `--help` prints the
// usage below. Switches make it misbehave on purpose. The printer takes raw
// ESC/POS over TCP; the print service takes POST /print-data. Each document is
// written to the folder as printer-<n>.bin and printer-<n>.txt (service-<n>.*
// for the print service) and its rendering printed here.
#include "standin_printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

namespace {

const char kUsage[]
    = "usage: quelby-standin-printer [switches] [port [print-service-port [folder [chars-per-line]]]]\n"
      "A stand-in network receipt printer on 127.0.0.1:port (default 19100) and a local\n"
      "print service on 127.0.0.1:print-service-port (default 31127; 0 starts none). Each\n"
      "document goes to the folder (default ./standin-printer) as printer-<n>.bin and\n"
      "printer-<n>.txt (service-<n>.* for the print service), rendered at chars-per-line\n"
      "(default 48), and its rendering is printed here. A document numbered like one\n"
      "already in the folder replaces it.\n"
      "Switches (the printer misbehaves on purpose):\n"
      "  --slow                reads 64 bytes every 50 ms through a 2 KB receive buffer\n"
      "  --never-read          takes the connection and never reads from it (the kernel's\n"
      "                        buffers still take the first few kilobytes)\n"
      "  --reset-after=BYTES   resets the connection after reading BYTES bytes\n"
      "  --answer-delay=MS     the print service prints, then answers MS ms late\n"
      "  --help                prints this text\n"
      "Beside a running scripts/run (which holds 19100 and 31127), give other ports:\n"
      "  quelby-standin-printer --slow 19101 31128 build/run/standin-printer-slow\n";

// A port is a number from 1 to 65535 (the service's may be 0: none);
// anything else is a mistake, not port 0.
int portAt(const QStringList &args, qsizetype i, int fallback, bool zeroAllowed)
{
    // A missing argument is no mistake and gives the default, so `quelby-standin-printer 19101`
    // still starts the print service on 31127.
    if (args.size() <= i)
        return fallback;
    bool ok = false;
    const int port = args.at(i).toInt(&ok);
    // -1 marks a mistake for main() to refuse. "70000" and "abc" give -1 in either place, while
    // "0" gives 0 for the service and -1 for the printer.
    return ok && port >= (zeroAllowed ? 0 : 1) && port <= 65535 ? port : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // Looked for before the switches are parsed, so the help is printed and the exit code is 0
    // even beside an unknown switch.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::printf("%s", kUsage);
        return 0;
    }
    quelby::standin::StandinPrinter::Options options;
    int answerDelayMs = 0;
    // Runs from the last argument to the first because removeAt() shifts those behind it; going
    // forward would skip the one after each removed switch. Index 0 is the program's name and
    // stays, so `--slow 19101 31128` leaves 19101 at index 1 and 31128 at index 2.
    for (qsizetype i = args.size() - 1; i >= 1; --i) {
        const QString arg = args.at(i);
        // A single dash does not make a switch: "-5" stays in the list as a positional argument
        // and portAt() then refuses it.
        if (!arg.startsWith(QStringLiteral("--")))
            continue;
        if (arg == QStringLiteral("--slow")) {
            // With the small buffer the sender soon has to wait for these slow reads; with a
            // larger one the system could take the whole document at once.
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
            std::fprintf(stderr, "quelby-standin-printer: unknown switch %s\n%s", qPrintable(arg), kUsage);
            return 2;
        }
        args.removeAt(i);
    }
    const int port = portAt(args, 1, 19100, false);
    const int servicePort = portAt(args, 2, 31127, true);
    const QString folder
        = args.size() > 3 ? args.at(3) : QDir::current().filePath(QStringLiteral("standin-printer"));
    // True at the start only when no width was given; otherwise toInt() sets it, so text that is
    // no number is refused below.
    bool widthOk = args.size() <= 4;
    const int width = widthOk ? 48 : args.at(4).toInt(&widthOk);
    // Exit code 2 means a mistake in the arguments; 1, further down, means a port could not be
    // taken.
    if (port < 0 || servicePort < 0 || !widthOk || width <= 0 || args.size() > 5) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }

    // Builds the callback for one log. It keeps just the pointer to `source`, which is enough
    // because both callers pass string literals. The callback runs on the thread that received the
    // document, and the flush makes the text appear at once even when the output goes to a pipe.
    const auto show = [](const char *source) {
        return [source](int number, const QString &rendering) {
            std::printf("%s document %d\n%s\n", source, number, rendering.toUtf8().constData());
            std::fflush(stdout);
        };
    };
    quelby::standin::StandinPrinter printer(options);
    // The log is set up before start(), because the receiving thread reads these fields without a
    // lock.
    printer.log().folder = folder;
    printer.log().charsPerLine = width;
    printer.log().prefix = QStringLiteral("printer-");
    printer.log().onDocument = show("printer");
    if (!printer.start(port)) {
        std::fprintf(stderr,
            "quelby-standin-printer: cannot listen on 127.0.0.1:%d (taken? scripts/run holds 19100 and "
            "31127: give other ports, see --help)\n",
            port);
        return 1;
    }
    quelby::standin::StandinPrintService service;
    service.setAnswerDelay(answerDelayMs);
    service.log().folder = folder;
    service.log().charsPerLine = width;
    service.log().prefix = QStringLiteral("service-");
    service.log().onDocument = show("print service");
    // Zero has to be caught here: start(0) would not mean "none" but take any free port.
    if (servicePort > 0 && !service.start(servicePort)) {
        std::fprintf(stderr,
            "quelby-standin-printer: cannot listen on 127.0.0.1:%d (taken? give another port, or 0 for "
            "no print service; see --help)\n",
            servicePort);
        // The printer already runs at this point; its destructor stops and joins its thread on the
        // way out.
        return 1;
    }
    const QString serviceText = servicePort > 0
        ? QStringLiteral("print service on 127.0.0.1:%1").arg(servicePort)
        : QStringLiteral("no print service");
    std::printf("quelby-standin-printer: printer on 127.0.0.1:%d, %s, documents in %s\n", printer.port(),
        qPrintable(serviceText), qPrintable(folder));
    std::fflush(stdout);
    // Both servers work in threads of their own; the event loop keeps the process, and with it the
    // two objects, alive.
    return app.exec();
}

// The print entry points and the transports: raw TCP to a network printer,
// the local print service, classic Bluetooth and the USB stub, against the
// stand-in printer and print service on 127.0.0.1.
#include "print_documents.h"
#include "print_outcome.h"
#include "printer/bluetooth_printer.h"
#include "printer/network_printer.h"
#include "printer/port_sweep.h"
#include "printer/print_receipt_helper.h"
#include "printer/print_service_printer.h"
#include "printer/report_layout.h"
#include "printer/usb_printer.h"
#include "run_task.h"
#include "standin_printer.h"

#include "helpers/exceptions.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The code of the PrintException the task fails with; empty when it succeeds.
QString failureOf(QCoro::Task<> &&task)
{
    try {
        runTask(std::move(task));
    } catch (const PrintException &e) {
        return e.code;
    }
    return {};
}

// A Bluetooth channel that records what a job does with it.
class FakeChannel final : public BluetoothChannel
{
public:
    bool paired = true;
    bool listingFails = false;
    bool adapter = true;
    bool opens = true;
    int failWriteAt = -1; // index of the piece whose write fails
    QList<QByteArray> pieces;
    QString openedAddress;
    int closes = 0;
    bool open_ = false;

    QCoro::Task<bool> isPaired(QString address) override
    {
        if (listingFails)
            throw std::runtime_error("cannot list");
        co_return paired &&address == u"AA:BB:CC:DD:EE:FF"_s;
    }
    bool adapterOn() const override { return adapter; }
    QCoro::Task<bool> open(QString address) override
    {
        openedAddress = address;
        open_ = opens;
        co_return opens;
    }
    QCoro::Task<> write(QByteArray bytes) override
    {
        if (pieces.size() == failWriteAt)
            throw std::runtime_error("write failed");
        pieces.append(bytes);
        co_return;
    }
    bool isOpen() const override { return open_; }
    void close() override
    {
        ++closes;
        open_ = false;
    }
};

PrintReceiptHelper::Transports transports(NetworkPrinter::Timing tcp = {},
    std::chrono::milliseconds serviceTimeout = 15s,
    std::unique_ptr<BluetoothChannel> channel = std::make_unique<FakeChannel>())
{
    PrintReceiptHelper::Transports out;
    out.network = std::make_unique<NetworkPrinter>(tcp);
    out.utility = std::make_unique<PrintServicePrinter>(serviceTimeout);
    out.bluetooth
        = std::make_unique<BluetoothPrinter>(std::move(channel), BluetoothPrinter::Timing {0ms, 0ms});
    out.usb = std::make_unique<UsbPrinter>();
    return out;
}

PrinterSettings tcpPrinter(int port)
{
    PrinterSettings printer = networkPrinter();
    printer.printerWifiPort = port;
    return printer;
}

PrinterSettings servicePrinter(int port, bool kitchen, bool drawer)
{
    PrinterSettings printer = networkPrinter();
    printer.printerType = PrinterType::utility;
    printer.printerWifi.clear();
    printer.printerWifiPort = port;
    printer.isKitchen = kitchen;
    printer.openCashBox = drawer;
    return printer;
}

PrinterSettings bluetoothPrinter()
{
    PrinterSettings printer = networkPrinter();
    printer.printerType = PrinterType::bluetooth;
    printer.printerBluetoothAddress = u"AA:BB:CC:DD:EE:FF"_s;
    return printer;
}

// A cash-shift report of about 20 KB.
CashShiftReport bigReport()
{
    CashShiftReport report(u"01/05/2024"_s);
    QList<CashShiftReportRow> groups;
    for (int i = 0; i < 450; ++i)
        groups.append(
            CashShiftReportRow::value(u"Grupo %1"_s.arg(i), u"%1.00"_s.arg(i * 3), QString::number(i)));
    report.menuGroups = groups;
    return report;
}

// Two stand-in printers on one port, on 127.0.0.7 and 127.0.0.42: what a
// sweep of 127.0.0.0/24 must find.
bool startPrinterPair(standin::StandinPrinter &first, standin::StandinPrinter &second)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!first.start(0, u"127.0.0.7"_s))
            return false;
        if (second.start(first.port(), u"127.0.0.42"_s))
            return true;
        first.stop();
    }
    return false;
}

// About 300 KB: more than the system's buffers hold, so the last bytes stay
// unsent until the printer reads them.
QByteArray bigDocument()
{
    QByteArray document;
    while (document.size() < 300'000)
        document += "0123456789abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ\n";
    return document;
}

} // namespace

Q_DECLARE_METATYPE(
    std::function<QCoro::Task<>(quelby::PrintReceiptHelper &, quelby::PrinterSettings, quelby::PrintContext)>)
Q_DECLARE_METATYPE(std::function<void(FakeChannel &, quelby::PrinterSettings &)>)
Q_DECLARE_METATYPE(quelby::standin::StandinPrinter::Options)

class TestPrinterTransports : public QObject
{
    Q_OBJECT

private slots:
    void tcpSendsInitialiseAndCancelKanjiFirst()
    {
        standin::StandinPrinter device;
        QVERIFY(device.start());
        PrintReceiptHelper helper(transports());
        runTask(helper.printTestReceipt(tcpPrinter(device.port()), 0));
        QTRY_COMPARE(device.documentCount(), 1);
        QCOMPARE(device.documents().at(0).toHex(' '),
            (QByteArray::fromHex("1b401c2e") + buildTestPage(PrinterPaperSize::mm80)).toHex(' '));

        runTask(helper.openDrawer(tcpPrinter(device.port())));
        QTRY_COMPARE(device.documentCount(), 2);
        QCOMPARE(device.documents().at(1).toHex(' '), QByteArray("1b 40 1c 2e 1b 74 10 1b 70 30 33 30"));
    }

    // "Printed" only when the printer has every byte, a failure within the
    // stall time otherwise: the stand-in reads slowly, never reads, stops
    // reading part-way (paper out) or resets the connection part-way. The
    // document (about 300 KB) is larger than the system's buffers, so the
    // last bytes stay unsent until the printer reads them. A printer that
    // took bytes of the document may print them: "print_unconfirmed". Once
    // the job has failed, no further byte reaches the printer, even when it
    // reads on (paper back in).
    void tcpReportsPrintedOnlyWithEveryByte_data()
    {
        QTest::addColumn<standin::StandinPrinter::Options>("options");
        QTest::addColumn<QString>("code");
        using Options = standin::StandinPrinter::Options;
        QTest::newRow("reads at once") << Options {} << QString();
        QTest::newRow("slow reader") << Options {.receiveBuffer = 4096,
            .bytesPerRead = 8192,
            .readPauseMs = 1} << QString();
        // The system of a printer that never reads still takes what fits
        // its buffer.
        QTest::newRow("never reads") << Options {.receiveBuffer = 4096, .neverRead = true}
                                     << u"print_unconfirmed"_s;
        QTest::newRow("stops reading after 2500 bytes, then reads on")
            << Options {.receiveBuffer = 4096, .holdAfter = 2500} << u"print_unconfirmed"_s;
        QTest::newRow("resets after 6912 bytes")
            << Options {.receiveBuffer = 4096, .resetAfter = 6912} << u"print_unconfirmed"_s;
        QTest::newRow("resets after 200000 bytes")
            << Options {.receiveBuffer = 4096, .resetAfter = 200000} << u"print_unconfirmed"_s;
        // What the printer does with the connection once it has every byte
        // changes nothing: the document was printed.
        const qint64 whole = NetworkPrinter::prefix().size() + bigDocument().size();
        QTest::newRow("resets right after the last byte")
            << Options {.receiveBuffer = 4096, .resetAfter = whole} << QString();
        QTest::newRow("closes its side right after the last byte")
            << Options {.receiveBuffer = 4096, .closeAfter = whole} << QString();
    }
    void tcpReportsPrintedOnlyWithEveryByte()
    {
        QFETCH(standin::StandinPrinter::Options, options);
        QFETCH(QString, code);
        standin::StandinPrinter device(options);
        QVERIFY(device.start());
        constexpr auto stall = 400ms;
        PrintReceiptHelper helper(transports({.connect = 2000ms, .stall = stall}));
        const QByteArray document = bigDocument();

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(failureOf(helper.printBytes(tcpPrinter(device.port()), document, 0)), code);
        const qint64 took = clock.elapsed();
        const QByteArray sent = NetworkPrinter::prefix() + document;
        if (code.isEmpty()) {
            // Printed: the printer has every byte; it ends the document when
            // the terminal closes.
            QTRY_COMPARE(device.documentCount(), 1);
            QVERIFY(device.documents().at(0) == sent);
        } else {
            // Told within the stall time (and a margin for a loaded machine)
            // of the printer's last progress.
            QVERIFY2(took < 5000, QByteArray::number(took).constData());
            if (options.holdAfter > 0) {
                // Paper back in: the printer reads on, and finds the
                // connection reset after what it had taken.
                device.release();
                QTRY_COMPARE(device.documentCount(), 1);
            }
            device.stop();
            for (const QByteArray &received : device.documents())
                QVERIFY(received.size() < sent.size());
        }
        QVERIFY(!helper.transportFor(PrinterType::wifi).isBusy());
    }

    // A printer that takes every byte at once makes the job end at once: no
    // fixed wait for it to close its side.
    void tcpJobEndsWhenTheBytesAreTaken()
    {
        standin::StandinPrinter device;
        QVERIFY(device.start());
        PrintReceiptHelper helper(transports());
        QElapsedTimer clock;
        clock.start();
        runTask(helper.printTestReceipt(tcpPrinter(device.port()), 0));
        QVERIFY2(clock.elapsed() < 1000, QByteArray::number(clock.elapsed()).constData());
    }

    void tcpFailures()
    {
        PrintReceiptHelper helper(transports());
        PrinterSettings unnamed = tcpPrinter(9100);
        unnamed.printerWifi.clear();
        QCOMPARE(failureOf(helper.printTestReceipt(unnamed)), u"no_printer_chosen"_s);

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(failureOf(helper.printTestReceipt(tcpPrinter(standin::StandinPrinter::closedPort()))),
            u"connection_failed"_s);
        QVERIFY2(clock.elapsed() < 5000, QByteArray::number(clock.elapsed()).constData());

        // A port past the TCP range reaches no printer, not the one at the
        // port it wraps to.
        standin::StandinPrinter device;
        QVERIFY(device.start());
        QCOMPARE(
            failureOf(helper.printTestReceipt(tcpPrinter(device.port() + 65536))), u"connection_failed"_s);
        QCOMPARE(device.documentCount(), 0);
    }

    void cancelClosesTheRunningJob()
    {
        // A printer that takes the connection but never reads a big
        // report: the job would wait a minute for it.
        standin::StandinPrinter printer({.receiveBuffer = 4096, .neverRead = true});
        QVERIFY(printer.start());
        PrintReceiptHelper helper(transports({.stall = 60s}));
        bool finished = false;
        // Named, so that the coroutine's captures outlive it.
        const auto body = [&]() -> QCoro::Task<> {
            try {
                co_await helper.printCashShiftReport(
                    printContext(), tcpPrinter(printer.port()), bigReport(), 0);
            } catch (const PrintException &) { }
            finished = true;
        };
        auto job = body();
        QVERIFY(helper.transportFor(PrinterType::wifi).isBusy());
        QVERIFY(!finished);
        runTask(helper.disconnect(0));
        QTRY_VERIFY(finished);
        QVERIFY(!helper.transportFor(PrinterType::wifi).isBusy());
        // With no job running, a cancel has nothing to close.
        runTask(helper.disconnect(0));
    }

    // A cancel waits for the printer's disconnect delay, and the next job
    // may start in it: the cancel ends the job it was given, never the next
    // one, which prints every byte.
    void cancelLeavesTheNextJobAlone()
    {
        standin::StandinPrinter stuck({.receiveBuffer = 4096, .neverRead = true});
        QVERIFY(stuck.start());
        standin::StandinPrinter next;
        QVERIFY(next.start());
        PrintReceiptHelper helper(transports({.stall = 60s}));
        bool cancelledEnded = false;
        const auto cancelledBody = [&]() -> QCoro::Task<> {
            try {
                co_await helper.printCashShiftReport(
                    printContext(), tcpPrinter(stuck.port()), bigReport(), 0);
            } catch (const PrintException &) { }
            cancelledEnded = true;
        };
        auto cancelledJob = cancelledBody();
        QVERIFY(helper.transportFor(PrinterType::wifi).isBusy());

        auto cancel = helper.disconnect(0);
        const QByteArray document = bigDocument();
        std::optional<QString> nextOutcome;
        const auto nextBody = [&]() -> QCoro::Task<> {
            QString code;
            try {
                co_await helper.printBytes(tcpPrinter(next.port()), document, 0);
            } catch (const PrintException &e) {
                code = e.code;
            }
            nextOutcome = code;
        };
        auto nextJob = nextBody();
        runTask(std::move(cancel));

        // Hang guards only: both jobs end as soon as their sockets tell.
        QTRY_VERIFY_WITH_TIMEOUT(cancelledEnded, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(nextOutcome.has_value(), 30000);
        QCOMPARE(*nextOutcome, QString());
        QTRY_COMPARE(next.documentCount(), 1);
        QVERIFY(next.documents().at(0) == NetworkPrinter::prefix() + document);
        QVERIFY(!helper.transportFor(PrinterType::wifi).isBusy());
    }

    // A cancel belongs to its own job: a job started before or after the
    // cancelled one, on a slow printer, prints every byte and is told it
    // printed, while the cancelled job ends at once. A job cancelled before
    // it connects sends nothing.
    void cancelEndsItsOwnJobOnly_data()
    {
        QTest::addColumn<bool>("otherStartsFirst");
        QTest::newRow("other job started after the cancelled one") << false;
        QTest::newRow("other job started before the cancelled one") << true;
    }
    void cancelEndsItsOwnJobOnly()
    {
        QFETCH(bool, otherStartsFirst);
        standin::StandinPrinter stuck({.receiveBuffer = 4096, .neverRead = true});
        QVERIFY(stuck.start());
        standin::StandinPrinter slow({.receiveBuffer = 4096, .bytesPerRead = 4096, .readPauseMs = 10});
        QVERIFY(slow.start());
        PrintReceiptHelper helper(transports({.stall = 60s}));
        const QByteArray ticket = bigDocument().left(150'000);
        const PrintJobPtr cancelled = PrintJob::create();

        std::optional<QString> cancelledOutcome;
        std::optional<QString> otherOutcome;
        const auto startOther = [&] {
            return noteOutcome(helper.printBytes(tcpPrinter(slow.port()), ticket, 0), otherOutcome);
        };
        std::optional<QCoro::Task<>> other;
        if (otherStartsFirst)
            other.emplace(startOther());
        auto cancelledJob = noteOutcome(
            helper.printBytes(tcpPrinter(stuck.port()), bigDocument(), 0, cancelled), cancelledOutcome);
        if (!otherStartsFirst)
            other.emplace(startOther());
        QTRY_VERIFY(stuck.bytesRead() > 0 || slow.bytesRead() > 0);
        runTask(helper.cancel(cancelled, 0));

        // Hang guards only: the cancelled job ends as soon as its socket
        // tells, the other once the slow printer has read every byte.
        QTRY_VERIFY_WITH_TIMEOUT(cancelledOutcome.has_value(), 30000);
        QVERIFY(!cancelledOutcome->isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(otherOutcome.has_value(), 30000);
        QCOMPARE(*otherOutcome, QString());
        QTRY_COMPARE(slow.documentCount(), 1);
        QVERIFY(slow.documents().at(0) == NetworkPrinter::prefix() + ticket);
        QVERIFY(!helper.transportFor(PrinterType::wifi).isBusy());

        // Cancelled before it starts: nothing reaches the printer.
        standin::StandinPrinter untouched;
        QVERIFY(untouched.start());
        const PrintJobPtr early = PrintJob::create();
        early->cancel();
        QVERIFY(!failureOf(helper.printTestReceipt(tcpPrinter(untouched.port()), 0, early)).isEmpty());
        untouched.stop();
        QCOMPARE(untouched.documentCount(), 0);
    }

    void printServiceGetsTheExactBody()
    {
        standin::StandinPrintService service;
        QVERIFY(service.start());
        PrintReceiptHelper helper(transports());
        runTask(helper.printTestReceipt(servicePrinter(service.port(), true, false), 0));

        const QByteArray document = buildTestPage(PrinterPaperSize::mm80);
        QCOMPARE(service.bodies().size(), 1);
        QCOMPARE(service.bodies().at(0),
            QByteArray("{\"data\": \"") + document.toBase64()
                + QByteArray("\", \"is_kitchen\": 1, \"open_cash_box\": 0}"));
        QCOMPARE(service.contentTypes().at(0), QByteArray("application/json"));
        QCOMPARE(service.log().documents().at(0).bytes, document);

        runTask(helper.openDrawer(servicePrinter(service.port(), false, true), 0));
        QCOMPARE(service.bodies().at(1),
            QByteArray("{\"data\": \"G3QQG3AwMzA=\", \"is_kitchen\": 0, \"open_cash_box\": 1}"));
    }

    // A status other than 200, or no service, is "connection_failed". No
    // answer or a server error after the whole document went over (the
    // service printed it and answered late, never, or failed afterwards) is
    // "print_unconfirmed": the cashier is told the printer may have printed
    // instead of printing it again.
    void printServiceFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("answerDelayMs");
        QTest::addColumn<bool>("hang");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("portShift"); // added to the service's port
        QTest::newRow("204") << 204 << 0 << false << true << u"connection_failed"_s << qint64(0);
        QTest::newRow("201") << 201 << 0 << false << true << u"connection_failed"_s << qint64(0);
        QTest::newRow("404") << 404 << 0 << false << true << u"connection_failed"_s << qint64(0);
        // A server error after taking the document may come after printing it.
        QTest::newRow("500") << 500 << 0 << false << true << u"print_unconfirmed"_s << qint64(0);
        QTest::newRow("late answer") << 200 << 1500 << false << true << u"print_unconfirmed"_s << qint64(0);
        QTest::newRow("no answer") << 200 << 0 << true << true << u"print_unconfirmed"_s << qint64(0);
        // A port past the TCP range is refused, not wrapped to the service's.
        QTest::newRow("port past the range")
            << 200 << 0 << false << true << u"connection_failed"_s << qint64(65536);
        QTest::newRow("no service") << 200 << 0 << false << false << u"connection_failed"_s << qint64(0);
    }
    void printServiceFailures()
    {
        QFETCH(int, status);
        QFETCH(int, answerDelayMs);
        QFETCH(bool, hang);
        QFETCH(bool, listening);
        QFETCH(QString, code);
        QFETCH(qint64, portShift);
        standin::StandinPrintService service;
        service.setStatus(status);
        service.setHang(hang);
        service.setAnswerDelay(answerDelayMs);
        int port = standin::StandinPrinter::closedPort();
        if (listening) {
            QVERIFY(service.start());
            port = service.port();
        }
        PrintReceiptHelper helper(transports({}, 300ms));
        PrinterSettings printer = servicePrinter(port, false, false);
        printer.printerWifiPort += portShift;
        QCOMPARE(failureOf(helper.printTestReceipt(printer, 0)), code);
        // The service got the document once; nothing sent it a second time.
        QCOMPARE(service.log().count(), listening && portShift == 0 ? 1 : 0);
    }

    // A port outside 1..65535 gives no address at all: the request would
    // otherwise go to the loopback's web port.
    void printServiceAddress_data()
    {
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QString>("url"); // empty: no address
        QTest::newRow("usual") << qint64(9100) << u"http://127.0.0.1:9100/print-data"_s;
        QTest::newRow("highest") << qint64(65535) << u"http://127.0.0.1:65535/print-data"_s;
        QTest::newRow("lowest") << qint64(1) << u"http://127.0.0.1:1/print-data"_s;
        QTest::newRow("zero") << qint64(0) << QString();
        QTest::newRow("negative") << qint64(-1) << QString();
        QTest::newRow("past the range") << qint64(65536) << QString();
    }
    void printServiceAddress()
    {
        QFETCH(qint64, port);
        QFETCH(QString, url);
        PrinterSettings printer = servicePrinter(0, false, false);
        printer.printerWifiPort = port;
        const std::optional<QUrl> address = PrintServicePrinter::address(printer);
        QCOMPARE(address ? address->toString() : QString(), url);
    }

    void switchedOffPrinterSendsNothing()
    {
        standin::StandinPrinter device;
        QVERIFY(device.start());
        PrintReceiptHelper helper(transports());
        PrinterSettings off = tcpPrinter(device.port());
        off.printer = false;
        PrintContext broken = printContext();
        broken.restaurant->name = u"Caf\u00E9 \u20AC"_s; // would fail the build
        runTask(helper.printReceiptOffline(off, broken, receiptTask(), false, 0));
        runTask(helper.printReceiptOffline(off, broken, receiptTask(), true, 0));
        runTask(helper.printReceipt(off, broken, PrintTaskOnline(), 0));
        runTask(helper.printCashShiftReport(broken, off, CashShiftReport(), 0));
        runTask(helper.printCouriersReport(broken, off, CouriersReport(), 0));
        runTask(helper.printTestReceipt(off, 0));
        runTask(helper.openDrawer(off, 0));
        QCOMPARE(device.documentCount(), 0);
    }

    // A name the code table cannot show whole (a euro sign and an en dash it
    // holds, a Cyrillic letter and an emoji it lacks) still prints the whole
    // document through every entry point: the printer gets the euro and the
    // dash at their bytes, a letter of another script in Latin and "?" for
    // the others.
    void everyNamePrintsAtThePrinter_data()
    {
        QTest::addColumn<std::function<QCoro::Task<>(PrintReceiptHelper &, PrinterSettings, PrintContext)>>(
            "print");
        using Print = std::function<QCoro::Task<>(PrintReceiptHelper &, PrinterSettings, PrintContext)>;
        QTest::newRow("receipt") << Print([](PrintReceiptHelper &h, PrinterSettings p, PrintContext c) {
            return h.printReceiptOffline(p, c, receiptTask(), false, 0);
        });
        QTest::newRow("kitchen ticket")
            << Print([](PrintReceiptHelper &h, PrinterSettings p, PrintContext c) {
                   return h.printReceiptOffline(p, c, receiptTask(), true, 0);
               });
        QTest::newRow("online ticket") << Print([](PrintReceiptHelper &h, PrinterSettings p, PrintContext c) {
            PrintTaskOnline task;
            task.restaurantName = c.restaurant->name;
            return h.printReceipt(p, c, task, 0);
        });
        QTest::newRow("cash-shift report")
            << Print([](PrintReceiptHelper &h, PrinterSettings p, PrintContext c) {
                   return h.printCashShiftReport(c, p, CashShiftReport(), 0);
               });
        QTest::newRow("couriers report")
            << Print([](PrintReceiptHelper &h, PrinterSettings p, PrintContext c) {
                   return h.printCouriersReport(c, p, CouriersReport(), 0);
               });
    }
    void everyNamePrintsAtThePrinter()
    {
        QFETCH(std::function<QCoro::Task<>(PrintReceiptHelper &, PrinterSettings, PrintContext)>, print);
        standin::StandinPrinter device;
        QVERIFY(device.start());
        PrintReceiptHelper helper(transports());
        PrintContext context = printContext();
        context.restaurant->name = u"Caf \u20AC5\u2013\u0416\U0001F600"_s;
        QCOMPARE(failureOf(print(helper, tcpPrinter(device.port()), context)), QString());
        QTRY_COMPARE(device.documentCount(), 1);
        const QByteArray document = device.documents().at(0);
        // The Cyrillic letter in its Latin form, the emoji as "?".
        QVERIFY2(document.contains(QByteArray("Caf \x80"
                                              "5\x96Z?"))
                || document.contains(QByteArray("CAF \x80"
                                                "5\x96Z?")),
            document.toHex(' ').constData());
        QVERIFY(document.endsWith(QByteArray::fromHex("1d5630")));
    }

    // A QR code's payload is data: one that ISO-8859-1 cannot carry fails the
    // document before anything is sent, rather than print a code that leads
    // elsewhere.
    void unencodableQrPayloadFailsBeforeConnecting()
    {
        standin::StandinPrinter device;
        QVERIFY(device.start());
        PrintReceiptHelper helper(transports());
        PrintContext context = printContext();
        context.restaurant->enableTbai = true;
        PosOrder order = tableOrder();
        order.tbaiId = u"TBAI-1"_s;
        order.tbaiQrUrl = u"https://tbai.example.test/qr/?id=\u0416"_s;
        QCOMPARE(failureOf(helper.printReceiptOffline(
                     tcpPrinter(device.port()), context, receiptTask(order), false, 0)),
            u"print_failed"_s);
        QVERIFY(!helper.transportFor(PrinterType::wifi).isBusy());
        QCOMPARE(device.documentCount(), 0);
    }

    void bluetoothSendsPiecesOf50()
    {
        auto channel = std::make_unique<FakeChannel>();
        FakeChannel *fake = channel.get();
        PrintReceiptHelper helper(transports({}, 15s, std::move(channel)));
        PrinterSettings printer = bluetoothPrinter();
        QByteArray document(120, 'x');
        for (int i = 0; i < document.size(); ++i)
            document[i] = char(i);
        runTask(helper.printBytes(printer, document, 0));
        QCOMPARE(fake->openedAddress, printer.printerBluetoothAddress);
        QCOMPARE(
            fake->pieces, (QList<QByteArray> {document.left(50), document.mid(50, 50), document.mid(100)}));
        QVERIFY(!fake->isOpen());
    }

    void bluetoothFailures_data()
    {
        QTest::addColumn<std::function<void(FakeChannel &, PrinterSettings &)>>("setup");
        QTest::addColumn<QString>("code");
        using Setup = std::function<void(FakeChannel &, PrinterSettings &)>;
        QTest::newRow("address differs in letter case") << Setup([](FakeChannel &, PrinterSettings &p) {
            p.printerBluetoothAddress = u"aa:bb:cc:dd:ee:ff"_s;
        }) << u"connection_failed"_s;
        QTest::newRow("not paired") << Setup([](FakeChannel &c, PrinterSettings &) { c.paired = false; })
                                    << u"connection_failed"_s;
        QTest::newRow("paired devices cannot be listed")
            << Setup([](FakeChannel &c, PrinterSettings &) { c.listingFails = true; })
            << u"connection_failed"_s;
        QTest::newRow("adapter off") << Setup([](FakeChannel &c, PrinterSettings &) { c.adapter = false; })
                                     << u"print_failed"_s;
        QTest::newRow("no connection")
            << Setup([](FakeChannel &c, PrinterSettings &) { c.opens = false; }) << u"print_failed"_s;
        QTest::newRow("write fails") << Setup([](FakeChannel &c, PrinterSettings &) { c.failWriteAt = 1; })
                                     << u"print_failed"_s;
    }
    void bluetoothFailures()
    {
        QFETCH(std::function<void(FakeChannel &, PrinterSettings &)>, setup);
        QFETCH(QString, code);
        auto channel = std::make_unique<FakeChannel>();
        FakeChannel *fake = channel.get();
        PrintReceiptHelper helper(transports({}, 15s, std::move(channel)));
        PrinterSettings printer = bluetoothPrinter();
        setup(*fake, printer);
        QCOMPARE(failureOf(helper.printTestReceipt(printer, 0)), code);
        QVERIFY(!fake->isOpen());
    }

    void usbIsReportedAsFailure()
    {
        PrintReceiptHelper helper(transports());
        PrinterSettings printer = networkPrinter();
        printer.printerType = PrinterType::usb;
        QCOMPARE(failureOf(helper.openDrawer(printer, 0)), u"print_failed"_s);
    }

    // The sweep is pointed at loopback only: 127.0.0.1 to 127.0.0.255.
    void sweepFindsListeningHostsInOrder()
    {
        standin::StandinPrinter first;
        standin::StandinPrinter second;
        QVERIFY(startPrinterPair(first, second));
        PortSweep sweep;
        QSignalSpy found(&sweep, &PortSweep::found);
        QSignalSpy failed(&sweep, &PortSweep::failed);
        QSignalSpy finished(&sweep, &PortSweep::finished);
        sweep.start(u"127.0.0"_s, first.port());
        QVERIFY(sweep.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QStringList addresses;
        for (const QList<QVariant> &report : std::as_const(found))
            addresses.append(report.at(0).toString());
        QCOMPARE(addresses, (QStringList {u"127.0.0.7"_s, u"127.0.0.42"_s}));
        QCOMPARE(failed.size(), 0);
        QVERIFY(!sweep.isRunning());
        // A probe sends nothing: no printer got a document.
        QCOMPARE(first.documentCount() + second.documentCount(), 0);
    }

    void cancelStopsTheSweep()
    {
        standin::StandinPrinter first;
        standin::StandinPrinter second;
        QVERIFY(startPrinterPair(first, second));
        PortSweep sweep;
        QSignalSpy found(&sweep, &PortSweep::found);
        QSignalSpy finished(&sweep, &PortSweep::finished);
        connect(&sweep, &PortSweep::found, &sweep, &PortSweep::cancel);
        sweep.start(u"127.0.0"_s, first.port());
        QTRY_COMPARE(found.size(), 1);
        QVERIFY(!sweep.isRunning());
        // A whole second sweep runs to its end meanwhile; the cancelled one
        // reports nothing more.
        PortSweep witness;
        QSignalSpy witnessDone(&witness, &PortSweep::finished);
        witness.start(u"127.0.0"_s, first.port());
        QTRY_COMPARE_WITH_TIMEOUT(witnessDone.size(), 1, 20000);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).at(0).toString(), u"127.0.0.7"_s);
        QCOMPARE(finished.size(), 0);
    }

    void sweepRefusesPortOutsideRange_data()
    {
        QTest::addColumn<qint64>("port");
        QTest::addColumn<bool>("wrapsOntoPrinter");
        QTest::newRow("0") << qint64(0) << false;
        QTest::newRow("negative") << qint64(-1) << false;
        QTest::newRow("65536") << qint64(65536) << false;
        QTest::newRow("70000") << qint64(70000) << false;
        // Cut to 16 bits it would be the printer's own port.
        QTest::newRow("printer port + 65536") << qint64(0) << true;
    }
    void sweepRefusesPortOutsideRange()
    {
        QFETCH(qint64, port);
        QFETCH(bool, wrapsOntoPrinter);
        standin::StandinPrinter printer;
        QVERIFY(printer.start(0, u"127.0.0.7"_s));
        if (wrapsOntoPrinter)
            port = printer.port() + 65536;
        PortSweep sweep;
        QSignalSpy found(&sweep, &PortSweep::found);
        QSignalSpy failed(&sweep, &PortSweep::failed);
        QSignalSpy finished(&sweep, &PortSweep::finished);
        sweep.start(u"127.0.0"_s, port);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), u"Incorrect port"_s);
        QCOMPARE(found.size(), 0);
    }

    // scripts/run points the printer search at the stand-in printer on
    // 127.0.0.1; anything but an IPv4 address leaves the machine's own.
    void sweepAddressFollowsTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("swept");
        QTest::newRow("unset") << QByteArray() << u"192.168.1.20"_s;
        QTest::newRow("loopback") << QByteArray("127.0.0.1") << u"127.0.0.1"_s;
        QTest::newRow("spaces around") << QByteArray(" 127.0.0.1 ") << u"127.0.0.1"_s;
        QTest::newRow("not an address") << QByteArray("printer.local") << u"192.168.1.20"_s;
        QTest::newRow("IPv6") << QByteArray("::1") << u"192.168.1.20"_s;
    }
    void sweepAddressFollowsTheEnvironment()
    {
        QFETCH(QByteArray, setting);
        QFETCH(QString, swept);
        const auto restore = qScopeGuard([] { qunsetenv("QUELBY_PRINTER_SWEEP_ADDRESS"); });
        if (setting.isNull())
            qunsetenv("QUELBY_PRINTER_SWEEP_ADDRESS");
        else
            qputenv("QUELBY_PRINTER_SWEEP_ADDRESS", setting);
        QCOMPARE(PortSweep::sweepAddress(u"192.168.1.20"_s), swept);
    }

    void standinListensOnLoopbackOnly()
    {
        standin::StandinPrinter printer;
        QVERIFY(!printer.start(0, u"192.168.1.7"_s));
        QVERIFY(!printer.start(0, u"not an address"_s));
        QVERIFY(printer.start(0, u"127.0.0.42"_s));
    }
};

QTEST_GUILESS_MAIN(TestPrinterTransports)
#include "tst_printer_transports.moc"

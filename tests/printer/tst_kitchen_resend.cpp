// A kitchen ticket that fails, and the waiter sending its lines again: the
// whole road from the kitchen form's dispatch through the print queue to a
// stand-in printer on 127.0.0.1 that misbehaves on purpose, then works.
// Every line reaches the kitchen exactly once, or, where the ticket may have
// printed, the staff are told so and the line is marked as such.
// (A kill -9 while a ticket is out is covered by tst_print_restart.)
#include "db/db.h"
#include "db/db_handle.h"
#include "l10n/app_localizations.h"
#include "models/helpers/print_task.h"
#include "models/helpers/uuid_gen.h"
#include "order_fixture.h"
#include "print_documents.h"
#include "printer/bluetooth_printer.h"
#include "printer/network_printer.h"
#include "printer/print_queue.h"
#include "printer/print_receipt_helper.h"
#include "printer/print_service_printer.h"
#include "printer/usb_printer.h"
#include "providers/restaurant_provider.h"
#include "run_task.h"
#include "standin_printer.h"
#include "stores/kitchen_ticket_journal.h"
#include "sync/sync_provider.h"

#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kResendRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a63"_s;
constexpr int kNoTimerMs = 3'600'000;

class RecordingView final : public PrintQueueView
{
public:
    QStringList messages;
    void showProgress(const QString &, std::function<void()>) override { }
    void dismissProgress() override { }
    void showMessage(const QString &text) override { messages.append(text); }
};

enum class TicketFault {
    printerOff,
    printerSwitchedOff, // in the settings, while the ticket waited in the queue
    neverReads,
    stallsMidway, // paper out after 2,500 bytes, for good
    resetsMidway, // switched off after 3,000 bytes
    service500,
    serviceLate,
    serviceHangs,
};

// How the stand-ins print until the fault is mended.
struct Bench
{
    std::unique_ptr<standin::StandinPrinter> printer;
    std::unique_ptr<standin::StandinPrintService> service;
};

} // namespace

Q_DECLARE_METATYPE(TicketFault)

class TestKitchenResend : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderFixture> _f;
    std::unique_ptr<SyncProvider> _sync;
    std::unique_ptr<RestaurantProvider> _restaurant;
    std::unique_ptr<PrintReceiptHelper> _helper;
    std::unique_ptr<RecordingView> _view;
    std::unique_ptr<PrintQueue> _queue;

    void savePrinter(PrinterType type, int port, bool switchedOn = true)
    {
        PrinterSettings printer = networkPrinter();
        printer.id = 1;
        printer.printer = switchedOn;
        printer.isKitchen = true;
        printer.printerType = type;
        printer.printerWifiPort = port;
        if (type == PrinterType::utility)
            printer.printerWifi.clear();
        QVERIFY(runTask(_restaurant->savePrinterConfig(printer)));
        runTask(_restaurant->getPrinterConfig(true));
    }

    PosOrderItem storeLine(const QString &name)
    {
        PosOrderItem line = orderLine(newTimeUuid(), name, 5, 1);
        line.orderId = _f->orderId;
        line.restaurantId = kResendRestaurant;
        runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
        return line;
    }

    // What the kitchen form does on "Confirm": the lines it offers (not sent
    // yet) are sent with their ticket queued; the lines sent.
    QList<PosOrderItem> sendOffered()
    {
        QMap<QString, qint64> feeds;
        for (const PosOrderItem &line : _f->engine->items()) {
            if (line.statusKitchen == OrderItemStatusKitchen::none)
                feeds.insert(line.localId, 1);
        }
        if (feeds.isEmpty())
            return {};
        const auto sent = runTask(_f->engine->dispatchToKitchen(feeds, {}, false, true));
        if (!sent)
            return {};
        auto task = std::make_shared<PrintTask>(
            _f->orderId, PrintTaskType::kitchen, PrintTaskOptions {.printerNum = 1});
        task->order = *_f->engine->order();
        task->items = *sent;
        _sync->addOrderToPrint(task);
        return *sent;
    }

    // The order screen shows the order as stored.
    void load()
    {
        if (_f->engine)
            _f->reload();
        else
            _f->openEngine();
    }

    void waitUntilPrinted()
    {
        QTRY_VERIFY_WITH_TIMEOUT(
            !_sync->printQueue()->isPrinting() && _sync->printQueue()->queue().isEmpty(), 20000);
    }

    QMap<QString, KitchenTicketState> trouble()
    {
        return runTask(KitchenTicketJournal::troubleOf(_f->orderId));
    }

private slots:
    void init()
    {
        _f = std::make_unique<OrderFixture>(kResendRestaurant, u"token-63"_s, false);
        _f->start();
        _f->storeRestaurant();
        // A long comment makes the ticket larger than the system's buffers
        // (about 15 KB), so a printer that stops reading keeps some of it
        // unacknowledged; it prints before the lines.
        _f->orderId = _f->storeOrder(0, [](PosOrder &order) {
            order.code = u"K-63"_s;
            order.comment = u"Senza glutine per favore "_s.repeated(600);
        });
        _sync = std::make_unique<SyncProvider>(
            *_f->clock, kNoTimerMs, SyncProvider::PlaySound {}, std::chrono::milliseconds(kNoTimerMs));
        _restaurant = std::make_unique<RestaurantProvider>(*_f->clock);
        PrintReceiptHelper::Transports transports;
        transports.network
            = std::make_unique<NetworkPrinter>(NetworkPrinter::Timing {.connect = 2000ms, .stall = 500ms});
        transports.utility = std::make_unique<PrintServicePrinter>(1500ms);
        transports.bluetooth = std::make_unique<BluetoothPrinter>();
        transports.usb = std::make_unique<UsbPrinter>();
        _helper = std::make_unique<PrintReceiptHelper>(std::move(transports));
        _view = std::make_unique<RecordingView>();
        _queue = std::make_unique<PrintQueue>(PrintQueue::Wiring {
            .sync = *_sync,
            .restaurant = *_restaurant,
            .helper = *_helper,
            .clock = *_f->clock,
            .orders = [this] { return _f->engine.get(); },
            .view = _view.get(),
        });
    }

    void cleanup()
    {
        _queue.reset();
        _helper.reset();
        _restaurant.reset();
        _sync.reset();
        _f->stop();
        _f.reset();
    }

    void aFailedTicketIsSentAgainOnceTheKitchenPrints_data()
    {
        QTest::addColumn<TicketFault>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("uncertain");
        QTest::newRow("printer off") << TicketFault::printerOff << u"Unable to connect printer"_s << false;
        QTest::newRow("printer switched off in the settings")
            << TicketFault::printerSwitchedOff << u"No printer found"_s << false;
        // A printer's system takes what fits its buffer even when the
        // printer never reads it: that may print.
        QTest::newRow("never reads") << TicketFault::neverReads << u"it may have printed"_s << true;
        QTest::newRow("stalls mid-way") << TicketFault::stallsMidway << u"it may have printed"_s << true;
        QTest::newRow("resets mid-way") << TicketFault::resetsMidway << u"it may have printed"_s << true;
        QTest::newRow("print service 500 after taking the document")
            << TicketFault::service500 << u"it may have printed"_s << true;
        QTest::newRow("print service answers late")
            << TicketFault::serviceLate << u"it may have printed"_s << true;
        QTest::newRow("print service never answers")
            << TicketFault::serviceHangs << u"it may have printed"_s << true;
    }
    void aFailedTicketIsSentAgainOnceTheKitchenPrints()
    {
        QFETCH(TicketFault, fault);
        QFETCH(QString, message);
        QFETCH(bool, uncertain);
        const bool service = fault == TicketFault::service500 || fault == TicketFault::serviceLate
            || fault == TicketFault::serviceHangs;

        // The printer as it misbehaves.
        Bench bench;
        if (service) {
            bench.service = std::make_unique<standin::StandinPrintService>();
            QVERIFY(bench.service->start());
            bench.service->setStatus(fault == TicketFault::service500 ? 500 : 200);
            bench.service->setAnswerDelay(fault == TicketFault::serviceLate ? 3000 : 0);
            bench.service->setHang(fault == TicketFault::serviceHangs);
            savePrinter(PrinterType::utility, bench.service->port());
        } else if (fault == TicketFault::printerOff) {
            savePrinter(PrinterType::wifi, standin::StandinPrinter::closedPort());
        } else if (fault == TicketFault::printerSwitchedOff) {
            savePrinter(PrinterType::wifi, standin::StandinPrinter::closedPort(), false);
        } else {
            standin::StandinPrinter::Options options;
            options.receiveBuffer = 1024;
            options.neverRead = fault == TicketFault::neverReads;
            options.holdAfter = fault == TicketFault::stallsMidway ? 2500 : 0;
            options.resetAfter = fault == TicketFault::resetsMidway ? 3000 : 0;
            bench.printer = std::make_unique<standin::StandinPrinter>(options);
            QVERIFY(bench.printer->start());
            savePrinter(PrinterType::wifi, bench.printer->port());
        }

        const PosOrderItem soup = storeLine(u"Zuppa"_s);
        const PosOrderItem fish = storeLine(u"Branzino"_s);
        load();
        QCOMPARE(sendOffered().size(), 2);
        waitUntilPrinted();

        // The ticket failed: the staff are told, and both lines are offered
        // again, marked as not having reached the kitchen (or as perhaps
        // printed).
        QCOMPARE(_view->messages.size(), 1);
        QVERIFY2(
            _view->messages.first().startsWith(u"Order # K-63: "_s), qPrintable(_view->messages.first()));
        QVERIFY2(_view->messages.first().contains(message), qPrintable(_view->messages.first()));
        for (const PosOrderItem &line : _f->engine->items())
            QCOMPARE(line.statusKitchen, OrderItemStatusKitchen::none);
        const KitchenTicketState state
            = uncertain ? KitchenTicketState::uncertain : KitchenTicketState::failed;
        QCOMPARE(
            trouble(), (QMap<QString, KitchenTicketState> {{soup.localId, state}, {fish.localId, state}}));
        QCOMPARE(_f->reloadedState(), stateOf(*_f->engine));

        // What reached the kitchen so far. A printer given up on gets no
        // further byte, even when its paper is back: it was cut off in the
        // long comment, before any line. A service printed what it took.
        int before = 0;
        if (bench.printer) {
            if (fault == TicketFault::stallsMidway) {
                bench.printer->release();
                QTRY_COMPARE(bench.printer->documentCount(), 1);
            }
            for (const QByteArray &document : bench.printer->documents())
                QVERIFY(!document.contains("Zuppa") && !document.contains("Branzino"));
            bench.printer->stop();
        }
        if (bench.service) {
            before = bench.service->log().count();
            bench.service->stop();
        }

        // The printer works again; the waiter sends what the form offers.
        standin::StandinPrinter working;
        QVERIFY(working.start());
        savePrinter(PrinterType::wifi, working.port());
        QCOMPARE(sendOffered().size(), 2);
        waitUntilPrinted();

        QCOMPARE(_view->messages.size(), 1);
        QTRY_COMPARE(working.documentCount(), 1);
        const QByteArray ticket = working.documents().first();
        QCOMPARE(ticket.count("Zuppa"), 1);
        QCOMPARE(ticket.count("Branzino"), 1);
        // Only where the staff were told it may have printed can a line have
        // reached the kitchen twice.
        QVERIFY(before == 0 || uncertain);
        for (const PosOrderItem &line : _f->engine->items()) {
            QCOMPARE(line.statusKitchen, OrderItemStatusKitchen::isNew);
            QVERIFY(line.printed);
            QVERIFY(!line.sentToPrint);
        }
        QVERIFY(trouble().isEmpty());
        // Nothing is left to send.
        QCOMPARE(sendOffered().size(), 0);
        QCOMPARE(_f->reloadedState(), stateOf(*_f->engine));
    }

    // A printer that stops part-way and goes on later (paper out, then
    // back in), or reads very slowly: once the till gives up, nothing more
    // of the ticket reaches the printer, and the staff are told it may have
    // printed before they send it again; sent again while the paper is
    // still out, the same. In the end every line reached the kitchen once.
    // The stall time is 500 ms here, so a printer reading 64 bytes each
    // 50 ms stands for one reading 64 bytes a second against 10 s.
    void aPrinterThatGoesOnAfterTheTillGaveUpPrintsNothingMore_data()
    {
        QTest::addColumn<bool>("paperOut");
        QTest::newRow("paper out after 2,500 bytes, sent again while out and once back") << true;
        QTest::newRow("reads 64 bytes at a time") << false;
    }
    void aPrinterThatGoesOnAfterTheTillGaveUpPrintsNothingMore()
    {
        QFETCH(bool, paperOut);
        standin::StandinPrinter::Options options;
        options.receiveBuffer = 1024;
        if (paperOut) {
            options.holdAfter = 2500;
        } else {
            options.bytesPerRead = 64;
            options.readPauseMs = 50;
        }
        standin::StandinPrinter printer(options);
        QVERIFY(printer.start());
        savePrinter(PrinterType::wifi, printer.port());
        const PosOrderItem soup = storeLine(u"Zuppa"_s);
        const PosOrderItem fish = storeLine(u"Branzino"_s);
        load();
        QCOMPARE(sendOffered().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(
            !_sync->printQueue()->isPrinting() && _sync->printQueue()->queue().isEmpty(), 60000);

        standin::StandinPrinter second;
        QVERIFY(second.start());
        const auto linesReached = [&](const QByteArray &line) {
            qsizetype count = 0;
            for (const QByteArray &document : printer.documents() + second.documents())
                count += document.count(line);
            return count;
        };
        if (_view->messages.isEmpty()) {
            // A slow printer that kept taking the ticket printed it whole.
            QVERIFY(!paperOut);
            QTRY_COMPARE(printer.documentCount(), 1);
        } else {
            const auto toldMayHavePrinted = [&](qsizetype told) {
                QCOMPARE(_view->messages.size(), told);
                QVERIFY2(_view->messages.last().contains(u"it may have printed"_s),
                    qPrintable(_view->messages.last()));
                const KitchenTicketState uncertain = KitchenTicketState::uncertain;
                QCOMPARE(trouble(),
                    (QMap<QString, KitchenTicketState> {
                        {soup.localId, uncertain}, {fish.localId, uncertain}}));
            };
            toldMayHavePrinted(1);
            if (paperOut) {
                // Sent again while the paper is still out.
                QVERIFY(printer.holding());
                QCOMPARE(sendOffered().size(), 2);
                waitUntilPrinted();
                toldMayHavePrinted(2);
                // The paper is back: the printer goes on with what it holds.
                printer.release();
                QTRY_VERIFY(!printer.holding());
            } else {
                // The slow printer reads on until it meets the reset.
                QTRY_COMPARE(printer.documentCount(), 1);
                savePrinter(PrinterType::wifi, second.port());
            }
            QCOMPARE(sendOffered().size(), 2);
            waitUntilPrinted();
            QCOMPARE(_view->messages.size(), paperOut ? 2 : 1);
            QTRY_COMPARE(linesReached("Zuppa"), 1);
        }
        printer.stop();
        QCOMPARE(linesReached("Zuppa"), 1);
        QCOMPARE(linesReached("Branzino"), 1);
        for (const PosOrderItem &line : _f->engine->items()) {
            QCOMPARE(line.statusKitchen, OrderItemStatusKitchen::isNew);
            QVERIFY(line.printed);
        }
        QVERIFY(trouble().isEmpty());
        QCOMPARE(sendOffered().size(), 0);
    }

    // Sending again prints only the lines whose ticket failed: a line sent
    // and printed earlier is not on the new ticket.
    void sendingAgainPrintsOnlyTheFailedLines()
    {
        standin::StandinPrinter working;
        QVERIFY(working.start());
        savePrinter(PrinterType::wifi, working.port());
        storeLine(u"Bruschetta"_s);
        load();
        QCOMPARE(sendOffered().size(), 1);
        waitUntilPrinted();
        QTRY_COMPARE(working.documentCount(), 1);

        savePrinter(PrinterType::wifi, standin::StandinPrinter::closedPort());
        storeLine(u"Tiramisu"_s);
        load();
        QCOMPARE(sendOffered().size(), 1);
        waitUntilPrinted();

        savePrinter(PrinterType::wifi, working.port());
        QCOMPARE(sendOffered().size(), 1);
        waitUntilPrinted();
        QTRY_COMPARE(working.documentCount(), 2);
        const QByteArray second = working.documents().at(1);
        QVERIFY(second.contains("Tiramisu"));
        QVERIFY(!second.contains("Bruschetta"));
    }
};

QTEST_GUILESS_MAIN(TestKitchenResend)
#include "tst_kitchen_resend.moc"

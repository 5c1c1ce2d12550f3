// A kitchen ticket that fails, and the waiter sending its lines again: the
// whole road from the kitchen form's dispatch through the print queue to
// stand-in printers on 127.0.0.1 that misbehave on purpose, then work.
// Every line reaches each printer of its station exactly once, or, where the
// ticket may have printed, the staff are told so and the line is marked as
// such; a line split or merged while its ticket waits is marked with it.
// (A kill -9 while a ticket is out is covered by tst_print_restart.)
#include "db/db.h"
#include "db/db_handle.h"
#include "l10n/app_localizations.h"
#include "models/helpers/print_task.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_promotion.h"
#include "order_fixture.h"
#include "print_documents.h"
#include "printer/bluetooth_printer.h"
#include "printer/network_printer.h"
#include "printer/print_queue.h"
#include "printer/print_receipt_helper.h"
#include "printer/print_service_printer.h"
#include "printer/usb_printer.h"
#include "providers/restaurant_provider.h"
#include "recording_print_view.h"
#include "run_task.h"
#include "standin_printer.h"
#include "stores/kitchen_ticket_journal.h"
#include "sync/sync_provider.h"

#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kResendRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a63"_s;
constexpr int kNoTimerMs = 3'600'000;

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

// What becomes of the ticket of one of the two printers of a station.
enum class SecondTicket {
    prints, // on a printer of its own
    printsOnTheSameDevice, // a receipt printer on the kitchen printer's device
    refused, // its printer refuses the connection
    printerSwitchedOff, // in the settings, while the ticket waited
};

// What happens to a line between its dispatch and its ticket's printing.
enum class WhileWaiting {
    split, // a promotion binds part of its units
    splitAndMergedBack, // the promotion is taken off again
};

// How the stand-ins print until the fault is mended.
struct Bench
{
    std::unique_ptr<standin::StandinPrinter> printer;
    std::unique_ptr<standin::StandinPrintService> service;
};

} // namespace

Q_DECLARE_METATYPE(TicketFault)
Q_DECLARE_METATYPE(SecondTicket)
Q_DECLARE_METATYPE(WhileWaiting)

class TestKitchenResend : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderFixture> _f;
    std::unique_ptr<SyncProvider> _sync;
    std::unique_ptr<RestaurantProvider> _restaurant;
    std::unique_ptr<PrintReceiptHelper> _helper;
    std::unique_ptr<RecordingPrintView> _view;
    std::unique_ptr<PrintQueue> _queue;
    // The engine the queue marks through when it is not the screen's.
    OrderProvider *_marksEngine = nullptr;

    // Kitchen printer `id` (or a receipt printer) at `port`.
    void savePrinter(PrinterType type, int port, bool switchedOn = true, qint64 id = 1, bool kitchen = true)
    {
        PrinterSettings printer = networkPrinter();
        printer.id = id;
        printer.printer = switchedOn;
        printer.isKitchen = kitchen;
        printer.printerType = type;
        printer.printerWifiPort = port;
        if (type == PrinterType::utility)
            printer.printerWifi.clear();
        QVERIFY(runTask(_restaurant->savePrinterConfig(printer)));
        runTask(_restaurant->getPrinterConfig(true));
    }

    PosOrderItem storeLine(const QString &name, qint64 quantity = 1)
    {
        PosOrderItem line = orderLine(newTimeUuid(), name, 5, quantity);
        line.orderId = _f->orderId;
        line.restaurantId = kResendRestaurant;
        runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
        return line;
    }

    // What the kitchen form does on "Confirm": the lines it offers (not sent
    // yet) are sent, and a ticket is made for each printer of their station;
    // `beforeQueueing` runs between the two (the tickets hold the lines as
    // sent). The tickets are queued; the lines sent.
    QList<PosOrderItem> sendOffered(const QList<qint64> &printers = {1},
        const std::function<void()> &beforeQueueing = {},
        const std::function<void(PrintTask &)> &eachTicket = {})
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
        QList<std::shared_ptr<PrintTask>> tickets;
        for (const qint64 printer : printers) {
            auto task = std::make_shared<PrintTask>(
                _f->orderId, PrintTaskType::kitchen, PrintTaskOptions {.printerNum = printer});
            task->order = *_f->engine->order();
            task->items = *sent;
            for (const auto &[key, lines] : _f->engine->options())
                task->options.insert(key, lines);
            if (eachTicket)
                eachTicket(*task);
            tickets.append(task);
        }
        if (beforeQueueing)
            beforeQueueing();
        for (const auto &task : std::as_const(tickets))
            _sync->addOrderToPrint(task);
        return *sent;
    }

    // The stored lines of the order (options too) as "name printed/sent
    // status", sorted.
    QStringList storedMarks()
    {
        QStringList marks;
        for (const Row &row : tableRows(u"pos_order_item"_s, u"order_id = ?"_s, {_f->orderId}))
            marks.append(row.value(u"name"_s).toString() + u' ' + row.value(u"printed"_s).toString() + u'/'
                + row.value(u"sent_to_print"_s).toString() + u' '
                + row.value(u"status_kitchen"_s).toString());
        marks.sort();
        return marks;
    }

    // How many times each document of the stand-in names `line`.
    static QList<qsizetype> mentions(const standin::StandinPrinter &printer, const QByteArray &line)
    {
        QList<qsizetype> counts;
        for (const QByteArray &document : printer.documents())
            counts.append(document.count(line));
        return counts;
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

    // The terminal's print queue, as at a start: a new one releases what
    // the one before left behind.
    void startPrinting()
    {
        _queue.reset();
        _sync = std::make_unique<SyncProvider>(
            *_f->clock, kNoTimerMs, SyncProvider::PlaySound {}, std::chrono::milliseconds(kNoTimerMs));
        QSignalSpy released(_sync->printQueue(), &PrintTaskQueue::lostTicketsReleased);
        _queue = std::make_unique<PrintQueue>(PrintQueue::Wiring {
            .sync = *_sync,
            .restaurant = *_restaurant,
            .helper = *_helper,
            .clock = *_f->clock,
            .orders = [this] { return _marksEngine ? _marksEngine : _f->engine.get(); },
            .view = _view.get(),
        });
        QVERIFY(released.count() == 1 || released.wait());
    }

    // The rows this terminal keeps of the order's kitchen tickets (journal,
    // each printer's ticket, the printers that printed a line) that name a
    // line no longer stored.
    QStringList strayMarks()
    {
        QStringList stray;
        const QStringList scopes {QString::fromUtf16(KitchenTicketJournal::kScope),
            QString::fromUtf16(KitchenPrintMarks::kPrinterScope),
            QString::fromUtf16(KitchenPrintMarks::kTicketScope)};
        for (const QString &scope : scopes) {
            for (const Row &row : tableRows(u"pos_params"_s, u"restaurant_id = ?"_s, {scope})) {
                const QString name = row.value(u"name"_s).toString();
                const QString item = name.section(u':', 2, 2);
                bool server = false;
                const qint64 id = item.toLongLong(&server);
                if (tableRows(u"pos_order_item"_s, server ? u"id = ?"_s : u"local_id = ?"_s,
                        {server ? QVariant(id) : QVariant(item)})
                        .isEmpty())
                    stray.append(name);
            }
        }
        return stray;
    }

    // "Two soups and one free", stored.
    static PosPromotion storeOneFreeForTwo(const QString &menuId)
    {
        PosPromotion promotion;
        promotion.id = 71;
        promotion.restaurantId = kResendRestaurant;
        promotion.name = u"Two soups and one free"_s;
        promotion.customerReceive = PromotionCustomerReceive::buyXGetYFree;
        PosPromotionCondition condition;
        condition.menuId = menuId;
        condition.howMuch = 2;
        promotion.conditions = {condition};
        promotion.conditionType = PromotionConditionType::and_;
        promotion.participants = PromotionParticipants::allVisitors;
        promotion.dayMon = promotion.dayTue = promotion.dayWed = promotion.dayThu = promotion.dayFri
            = promotion.daySat = promotion.daySun = true;
        promotion.promotionTimes = {PosPromotionTime {}};
        promotion.numberOfProducts = 1;
        runTask(DB::insert(u"pos_promotion"_s, promotion.toJsonDB()));
        return promotion;
    }

    // A kitchen ticket of the open order's `lines` for printer 1.
    std::shared_ptr<PrintTask> ticketOf(const QList<PosOrderItem> &lines)
    {
        auto task = std::make_shared<PrintTask>(
            _f->orderId, PrintTaskType::kitchen, PrintTaskOptions {.printerNum = 1});
        task->order = *_f->engine->order();
        task->items = lines;
        return task;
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
        _restaurant = std::make_unique<RestaurantProvider>(*_f->clock);
        PrintReceiptHelper::Transports transports;
        transports.network
            = std::make_unique<NetworkPrinter>(NetworkPrinter::Timing {.connect = 2000ms, .stall = 500ms});
        transports.utility = std::make_unique<PrintServicePrinter>(1500ms);
        transports.bluetooth = std::make_unique<BluetoothPrinter>();
        transports.usb = std::make_unique<UsbPrinter>();
        _helper = std::make_unique<PrintReceiptHelper>(std::move(transports));
        _view = std::make_unique<RecordingPrintView>();
        startPrinting();
    }

    void cleanup()
    {
        _marksEngine = nullptr;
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

    // --- every printer of a station ----------------------------------------------

    // A station served by two printers: each prints its own ticket with the
    // station's lines, whichever of them prints first. When one fails, the
    // staff are told and the lines are offered again; sent again, they print
    // on that printer only, as the other printed them already.
    void everyPrinterOfTheStationPrintsItsTicket_data()
    {
        QTest::addColumn<SecondTicket>("second");
        QTest::addColumn<qint64>("failing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("restart");
        QTest::newRow("two kitchen printers") << SecondTicket::prints << qint64(0) << QString() << false;
        QTest::newRow("a receipt printer on the kitchen printer's device")
            << SecondTicket::printsOnTheSameDevice << qint64(0) << QString() << false;
        QTest::newRow("the second refuses")
            << SecondTicket::refused << qint64(2) << u"Unable to connect printer"_s << false;
        QTest::newRow("the first refuses")
            << SecondTicket::refused << qint64(1) << u"Unable to connect printer"_s << false;
        QTest::newRow("the second refuses, the till restarts before the lines are sent again")
            << SecondTicket::refused << qint64(2) << u"Unable to connect printer"_s << true;
        QTest::newRow("the second switched off while its ticket waited")
            << SecondTicket::printerSwitchedOff << qint64(2) << u"No printer found"_s << false;
        QTest::newRow("the first switched off while its ticket waited")
            << SecondTicket::printerSwitchedOff << qint64(1) << u"No printer found"_s << false;
    }
    void everyPrinterOfTheStationPrintsItsTicket()
    {
        QFETCH(SecondTicket, second);
        QFETCH(qint64, failing);
        QFETCH(QString, message);
        QFETCH(bool, restart);
        standin::StandinPrinter first;
        standin::StandinPrinter other;
        QVERIFY(first.start());
        QVERIFY(other.start());
        const bool sameDevice = second == SecondTicket::printsOnTheSameDevice;
        standin::StandinPrinter &secondDevice = sameDevice ? first : other;
        const auto deviceOf = [&](qint64 printer) -> standin::StandinPrinter & {
            return printer == 1 ? first : secondDevice;
        };
        for (const qint64 printer : {1, 2}) {
            const bool fails = printer == failing;
            const int port = fails && second == SecondTicket::refused ? standin::StandinPrinter::closedPort()
                                                                      : deviceOf(printer).port();
            savePrinter(PrinterType::wifi, port, !(fails && second == SecondTicket::printerSwitchedOff),
                printer, !(printer == 2 && sameDevice));
        }
        const PosOrderItem soup = storeLine(u"Zuppa"_s);
        const PosOrderItem fish = storeLine(u"Branzino"_s);
        load();
        QCOMPARE(sendOffered({1, 2}).size(), 2);
        waitUntilPrinted();

        const QList<qsizetype> once {1};
        if (failing == 0) {
            QTRY_COMPARE(first.documentCount() + other.documentCount(), 2);
            QCOMPARE(mentions(first, "Zuppa"), sameDevice ? (QList<qsizetype> {1, 1}) : once);
            QCOMPARE(mentions(first, "Branzino"), sameDevice ? (QList<qsizetype> {1, 1}) : once);
            QCOMPARE(mentions(other, "Zuppa"), sameDevice ? QList<qsizetype> {} : once);
            QCOMPARE(mentions(other, "Branzino"), sameDevice ? QList<qsizetype> {} : once);
            QVERIFY2(_view->messages.isEmpty(), qPrintable(_view->messages.join(u'\n')));
        } else {
            // The other printer printed; the staff are told of the one that
            // did not, and the lines are offered again, marked as failed.
            standin::StandinPrinter &printed = deviceOf(3 - failing);
            QTRY_COMPARE(printed.documentCount(), 1);
            QCOMPARE(mentions(printed, "Zuppa"), once);
            QCOMPARE(mentions(printed, "Branzino"), once);
            QCOMPARE(deviceOf(failing).documentCount(), 0);
            QCOMPARE(_view->messages, QStringList {u"Order # K-63: "_s + message});
            QCOMPARE(storedMarks(), (QStringList {u"Branzino 1/0 0"_s, u"Zuppa 1/0 0"_s}));
            const KitchenTicketState failed = KitchenTicketState::failed;
            QCOMPARE(trouble(),
                (QMap<QString, KitchenTicketState> {{soup.localId, failed}, {fish.localId, failed}}));

            if (restart) {
                startPrinting();
                // Still known after the start, though the other printer
                // printed the lines.
                QCOMPARE(trouble(),
                    (QMap<QString, KitchenTicketState> {{soup.localId, failed}, {fish.localId, failed}}));
            }
            // The printer is back; the waiter sends what the form offers. Only
            // the printer that missed the lines prints them.
            savePrinter(PrinterType::wifi, deviceOf(failing).port(), true, failing);
            QCOMPARE(sendOffered({1, 2}).size(), 2);
            waitUntilPrinted();
            QTRY_COMPARE(deviceOf(failing).documentCount(), 1);
            QCOMPARE(mentions(deviceOf(failing), "Zuppa"), once);
            QCOMPARE(mentions(deviceOf(failing), "Branzino"), once);
            QCOMPARE(printed.documentCount(), 1);
            QCOMPARE(_view->messages.size(), 1);
        }
        QCOMPARE(storedMarks(), (QStringList {u"Branzino 1/0 1"_s, u"Zuppa 1/0 1"_s}));
        QVERIFY(trouble().isEmpty());
        QCOMPARE(sendOffered({1, 2}).size(), 0);
        QCOMPARE(_f->reloadedState(), stateOf(*_f->engine));
        if (restart) {
            // Nothing can be sent again: the next start forgets which
            // printers printed the lines.
            startPrinting();
            QCOMPARE(tableRows(u"pos_params"_s, u"restaurant_id = ?"_s,
                         {QString::fromUtf16(KitchenPrintMarks::kPrinterScope)})
                         .size(),
                0);
        }
    }

    // One printer of the station may have printed the ticket (it never read
    // it), the other's refused it: the lines stay marked as perhaps printed,
    // so the staff check before sending them again, also after a start.
    void aTicketThatMayHavePrintedStaysSoWhenTheOtherFails()
    {
        standin::StandinPrinter::Options options;
        options.receiveBuffer = 1024;
        options.neverRead = true;
        standin::StandinPrinter stalled(options);
        QVERIFY(stalled.start());
        savePrinter(PrinterType::wifi, stalled.port(), true, 1);
        savePrinter(PrinterType::wifi, standin::StandinPrinter::closedPort(), true, 2);
        const PosOrderItem soup = storeLine(u"Zuppa"_s);
        const PosOrderItem fish = storeLine(u"Branzino"_s);
        load();
        QCOMPARE(sendOffered({1, 2}).size(), 2);
        waitUntilPrinted();
        // Each printer's outcome reaches the staff when its task ends; on a
        // busy machine the queue can look idle between the two.
        QTRY_COMPARE_WITH_TIMEOUT(_view->messages.size(), 2, 20000);
        QVERIFY2(
            _view->messages.first().contains(u"it may have printed"_s), qPrintable(_view->messages.first()));
        QCOMPARE(_view->messages.last(), u"Order # K-63: Unable to connect printer"_s);
        const KitchenTicketState uncertain = KitchenTicketState::uncertain;
        const QMap<QString, KitchenTicketState> marked {{soup.localId, uncertain}, {fish.localId, uncertain}};
        QCOMPARE(trouble(), marked);
        startPrinting();
        QCOMPARE(trouble(), marked);
        QCOMPARE(storedMarks(), (QStringList {u"Branzino 0/0 0"_s, u"Zuppa 0/0 0"_s}));
    }

    // --- a kill while the tickets of a station's two printers wait ---------------

    // The till dies while the tickets of a station served by two printers
    // are on their way: before the first printed, between the two (the first
    // printed and marked the lines, the second's ticket was only in the
    // queue), or after both. The next start tells the staff of the order
    // whose ticket may not have printed and offers its lines again; sent
    // again, they print only on the printer that still owed them. In the end
    // each printer printed each line exactly once, and nothing is left
    // marked.
    void aKillBetweenTheTicketsOfTwoPrintersLosesNoTicket_data()
    {
        QTest::addColumn<int>("printedBefore");
        QTest::addColumn<QStringList>("marksAfterStart");
        QTest::newRow("before the first printer") << 0 << QStringList {u"Branzino 0/0 0"_s, u"Zuppa 0/0 0"_s};
        QTest::newRow("between the two printers") << 1 << QStringList {u"Branzino 1/0 0"_s, u"Zuppa 1/0 0"_s};
        QTest::newRow("after both printers") << 2 << QStringList {u"Branzino 1/0 1"_s, u"Zuppa 1/0 1"_s};
    }
    void aKillBetweenTheTicketsOfTwoPrintersLosesNoTicket()
    {
        QFETCH(int, printedBefore);
        QFETCH(QStringList, marksAfterStart);
        standin::StandinPrinter first;
        standin::StandinPrinter second;
        QVERIFY(first.start());
        QVERIFY(second.start());
        savePrinter(PrinterType::wifi, first.port(), true, 1);
        savePrinter(PrinterType::wifi, second.port(), true, 2);
        const PosOrderItem soup = storeLine(u"Zuppa"_s);
        const PosOrderItem fish = storeLine(u"Branzino"_s);
        load();

        // The kill takes the print queue's memory: the tickets still in it
        // are gone, and nothing more is handed out.
        bool killed = false;
        const auto kill = [this, &killed] {
            _sync->printQueue()->clear();
            _sync->printQueue()->stop();
            killed = true;
        };
        QCOMPARE(sendOffered({1, 2}, {},
                     [&](PrintTask &task) {
                         if (printedBefore == 1 && task.printerNum == 1)
                             task.callback = kill;
                     })
                     .size(),
            2);
        if (printedBefore == 1) {
            QTRY_VERIFY(killed);
            QTRY_COMPARE(first.documentCount(), 1);
        } else if (printedBefore == 2) {
            waitUntilPrinted();
            QTRY_COMPARE(first.documentCount() + second.documentCount(), 2);
        }
        QCOMPARE(first.documentCount(), printedBefore > 0 ? 1 : 0);
        QCOMPARE(second.documentCount(), printedBefore > 1 ? 1 : 0);

        // The next start, on the same database.
        startPrinting();
        QCOMPARE(storedMarks(), marksAfterStart);
        if (printedBefore == 2) {
            QVERIFY2(_view->messages.isEmpty(), qPrintable(_view->messages.join(u'\n')));
            QVERIFY(trouble().isEmpty());
        } else {
            LostTicket lost;
            lost.code = u"K-63"_s;
            QCOMPARE(_view->messages, QStringList {PrintQueue::lostTicketsMessage({lost})});
            const KitchenTicketState uncertain = KitchenTicketState::uncertain;
            QCOMPARE(trouble(),
                (QMap<QString, KitchenTicketState> {{soup.localId, uncertain}, {fish.localId, uncertain}}));
        }

        // The waiter sends what the kitchen form offers.
        load();
        QCOMPARE(sendOffered({1, 2}).size(), printedBefore == 2 ? 0 : 2);
        waitUntilPrinted();
        QTRY_COMPARE(first.documentCount() + second.documentCount(), 2);
        const QList<qsizetype> once {1};
        for (const standin::StandinPrinter *printer : {&first, &second}) {
            QCOMPARE(mentions(*printer, "Zuppa"), once);
            QCOMPARE(mentions(*printer, "Branzino"), once);
        }
        QCOMPARE(_view->messages.size(), printedBefore == 2 ? 0 : 1);
        QCOMPARE(storedMarks(), (QStringList {u"Branzino 1/0 1"_s, u"Zuppa 1/0 1"_s}));
        QVERIFY(trouble().isEmpty());
        QCOMPARE(sendOffered({1, 2}).size(), 0);
        QCOMPARE(_f->reloadedState(), stateOf(*_f->engine));
        // A further start finds nothing to tell.
        startPrinting();
        QCOMPARE(_view->messages.size(), printedBefore == 2 ? 0 : 1);
        QCOMPARE(tableRows(u"pos_params"_s, u"restaurant_id = ?"_s,
                     {QString::fromUtf16(KitchenPrintMarks::kTicketScope)})
                     .size(),
            0);
    }

    // --- a line split or merged while its ticket waits ---------------------------

    // A pick-up order's soup of four is on its way to the kitchen when a
    // promotion binds part of it (one free for two bought): the line is cut
    // in three, options too. The ticket prints the soup once, as it was
    // sent, and every part (and option) is marked printed with it, so the
    // order lists see nothing left unprinted; a failed ticket offers every
    // part again. The same when the promotion is taken off again before the
    // ticket prints, and when the order is no longer open on the screen.
    void aLineSplitWhileItsTicketWaitsIsMarkedOnEveryPart_data()
    {
        QTest::addColumn<WhileWaiting>("change");
        QTest::addColumn<QList<qint64>>("printers");
        QTest::addColumn<bool>("orderOpen");
        QTest::addColumn<bool>("refused");
        QTest::newRow("split by a promotion") << WhileWaiting::split << QList<qint64> {1} << true << false;
        QTest::newRow("split, its station on two printers")
            << WhileWaiting::split << QList<qint64> {1, 2} << true << false;
        QTest::newRow("split, the order no longer on the screen when it prints")
            << WhileWaiting::split << QList<qint64> {1, 2} << false << false;
        QTest::newRow("split and merged back")
            << WhileWaiting::splitAndMergedBack << QList<qint64> {1} << true << false;
        QTest::newRow("split and merged back, its station on two printers")
            << WhileWaiting::splitAndMergedBack << QList<qint64> {1, 2} << true << false;
        QTest::newRow("split and merged back, the order no longer on the screen when it prints")
            << WhileWaiting::splitAndMergedBack << QList<qint64> {1, 2} << false << false;
        QTest::newRow("split and merged back, then the ticket is refused")
            << WhileWaiting::splitAndMergedBack << QList<qint64> {1} << true << true;
        QTest::newRow("split, then the ticket is refused")
            << WhileWaiting::split << QList<qint64> {1} << true << true;
        QTest::newRow("split, then the ticket is refused, the order not on the screen")
            << WhileWaiting::split << QList<qint64> {1} << false << true;
    }
    void aLineSplitWhileItsTicketWaitsIsMarkedOnEveryPart()
    {
        QFETCH(WhileWaiting, change);
        QFETCH(QList<qint64>, printers);
        QFETCH(bool, orderOpen);
        QFETCH(bool, refused);
        std::vector<std::unique_ptr<standin::StandinPrinter>> devices;
        for (const qint64 printer : printers) {
            devices.push_back(std::make_unique<standin::StandinPrinter>());
            QVERIFY(devices.back()->start());
            savePrinter(PrinterType::wifi,
                refused ? standin::StandinPrinter::closedPort() : devices.back()->port(), true, printer);
        }
        runTask(DB::rawUpdate(u"UPDATE pos_order SET order_type = 1 WHERE id = ?"_s, {_f->orderId}));
        const PosOrderItem soup = storeLine(u"Zuppa"_s, 4);
        PosOrderItem croutons = orderLine(newTimeUuid(), u"Crostini"_s, 0.5, 4);
        croutons.orderId = _f->orderId;
        croutons.restaurantId = kResendRestaurant;
        croutons.localParentId = soup.localId;
        runTask(DB::insert(u"pos_order_item"_s, croutons.toJsonDB()));
        storeLine(u"Branzino"_s);
        const PosPromotion promotion = storeOneFreeForTwo(soup.menuId);
        load();
        std::unique_ptr<OrderProvider> elsewhere;
        if (!orderOpen) {
            // The screen has moved on: the engine the queue marks through
            // holds no open order.
            elsewhere = std::make_unique<OrderProvider>(*_f->clock);
            elsewhere->setSession(_f->session());
            _marksEngine = elsewhere.get();
        }

        const auto sent = sendOffered(printers, [&] {
            QVERIFY(runTask(_f->engine->applyPromocode(promotion)));
            if (change == WhileWaiting::splitAndMergedBack)
                QVERIFY(runTask(_f->engine->removePromocode(promotion, true)));
        });
        QCOMPARE(sent.size(), 2);
        // Cut in three (one free, two bought, one beyond the deal); taken off,
        // the free one folds back into the two bought.
        const qsizetype soups = change == WhileWaiting::split ? 3 : 2;
        qsizetype held = 0;
        for (const PosOrderItem &line : _f->engine->items())
            held += line.name == u"Zuppa"_s ? 1 : 0;
        QCOMPARE(held, soups);
        // Nothing this terminal notes of the tickets names a line merged away.
        QCOMPARE(strayMarks(), QStringList {});
        waitUntilPrinted();
        _marksEngine = nullptr;
        QCOMPARE(strayMarks(), QStringList {});

        QStringList marks;
        const QString mark = refused ? u" 0/0 0"_s : u" 1/0 1"_s;
        for (qsizetype i = 0; i < soups; ++i)
            marks << u"Crostini"_s + mark << u"Zuppa"_s + mark;
        marks << u"Branzino"_s + mark;
        marks.sort();
        QCOMPARE(storedMarks(), marks);
        load();
        // What the order lists test against 0 (option lines count too).
        QCOMPARE(_f->engine->order()->unprocessed, refused ? 2 * soups + 1 : 0);
        if (refused) {
            // Every part is offered again, marked as not having reached the
            // kitchen.
            QCOMPARE(trouble().size(), 2 * soups + 1);
            QCOMPARE(_view->messages.size(), printers.size());
            return;
        }
        for (const auto &device : std::as_const(devices)) {
            QTRY_COMPARE(device->documentCount(), 1);
            QCOMPARE(mentions(*device, "Zuppa"), QList<qsizetype> {1});
            QCOMPARE(mentions(*device, "Branzino"), QList<qsizetype> {1});
        }
        QVERIFY(_view->messages.isEmpty());
        QVERIFY(trouble().isEmpty());
        QCOMPARE(sendOffered(printers).size(), 0);
    }

    // A soup whose ticket the printer refused is cut afterwards (a promotion
    // binds part of it): every part keeps the mark that its ticket failed,
    // so each is offered again as such; sent again, one ticket prints them
    // all and the marks go.
    void aFailedLineCutLaterKeepsItsMarkOnEveryPart()
    {
        standin::StandinPrinter printer;
        QVERIFY(printer.start());
        savePrinter(PrinterType::wifi, standin::StandinPrinter::closedPort());
        const PosOrderItem soup = storeLine(u"Zuppa"_s, 4);
        const PosPromotion promotion = storeOneFreeForTwo(soup.menuId);
        load();
        QCOMPARE(sendOffered().size(), 1);
        waitUntilPrinted();
        QCOMPARE(trouble().size(), 1);
        QCOMPARE(storedMarks(), QStringList {u"Zuppa 0/0 0"_s});

        QVERIFY(runTask(_f->engine->applyPromocode(promotion)));
        QCOMPARE(_f->engine->items().size(), 3);
        const QMap<QString, KitchenTicketState> marked = trouble();
        QCOMPARE(marked.size(), 3);
        for (const PosOrderItem &part : _f->engine->items())
            QVERIFY(marked.value(itemIdToString(part.getItemId())) == KitchenTicketState::failed);

        savePrinter(PrinterType::wifi, printer.port());
        QCOMPARE(sendOffered().size(), 3);
        waitUntilPrinted();
        QTRY_COMPARE(printer.documentCount(), 1);
        QVERIFY(trouble().isEmpty());
        QCOMPARE(storedMarks(), (QStringList {u"Zuppa 1/0 1"_s, u"Zuppa 1/0 1"_s, u"Zuppa 1/0 1"_s}));
    }

    // Equal lines sent to the kitchen one after the other, both tickets
    // waiting, are not folded into one when the promotion that told them
    // apart is taken off: the first ticket to print would mark the whole
    // line printed, and the second would drop its units as printed. Each
    // ticket prints its own soups.
    void linesOfTwoWaitingTicketsStayApart()
    {
        standin::StandinPrinter printer;
        QVERIFY(printer.start());
        savePrinter(PrinterType::wifi, printer.port());
        const PosOrderItem soup = storeLine(u"Zuppa"_s, 4);
        const PosPromotion promotion = storeOneFreeForTwo(soup.menuId);
        load();
        QVERIFY(runTask(_f->engine->applyPromocode(promotion)));
        // One soup bound to the promotion goes first; the others a minute on.
        QString early;
        QMap<QString, qint64> later;
        for (const PosOrderItem &line : _f->engine->items()) {
            if (early.isEmpty() && line.promoId == promotion.id)
                early = line.localId;
            else
                later.insert(line.localId, 1);
        }
        QVERIFY(!early.isEmpty());
        QVERIFY(!later.isEmpty());
        const auto first = runTask(_f->engine->dispatchToKitchen({{early, 1}}, {}, false, true));
        QVERIFY(first.has_value());
        _f->clock->advanceSecs(60);
        const auto second = runTask(_f->engine->dispatchToKitchen(later, {}, false, true));
        QVERIFY(second.has_value());
        const auto firstTicket = ticketOf(*first);
        const auto secondTicket = ticketOf(*second);

        QVERIFY(runTask(_f->engine->removePromocode(promotion, true)));
        qint64 units = 0;
        for (const PosOrderItem &line : _f->engine->items())
            units += line.quantity;
        QCOMPARE(units, 4);
        QVERIFY(_f->engine->items().size() >= 2);

        _sync->addOrderToPrint(firstTicket);
        _sync->addOrderToPrint(secondTicket);
        waitUntilPrinted();
        QTRY_COMPARE(printer.documentCount(), 2);
        QCOMPARE(mentions(printer, "Zuppa"), (QList<qsizetype> {1, qsizetype(second->size())}));
        for (const PosOrderItem &line : _f->engine->items())
            QVERIFY(line.printed);
        QVERIFY(_view->messages.isEmpty());
        QCOMPARE(strayMarks(), QStringList {});
        QCOMPARE(_f->reloadedState(), stateOf(*_f->engine));
    }
};

QTEST_GUILESS_MAIN(TestKitchenResend)
#include "tst_kitchen_resend.moc"

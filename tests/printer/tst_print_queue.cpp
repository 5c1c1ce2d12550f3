// The print queue on a private database with stand-in printers on
// 127.0.0.1: which printer gets what, the split-off drawer opening, the
// print marks around kitchen tickets, cancel, messages, and that every task
// is reported done and called back exactly once.
#include "db/db.h"
#include "fake_clock.h"
#include "l10n/app_localizations.h"
#include "models/helpers/print_task_online.h"
#include "models/helpers/print_task_report.h"
#include "models/helpers/uuid_gen.h"
#include "orders/order_provider.h"
#include "print_documents.h"
#include "print_outcome.h"
#include "printer/bluetooth_printer.h"
#include "printer/network_printer.h"
#include "printer/print_queue.h"
#include "printer/print_receipt_helper.h"
#include "printer/print_service_printer.h"
#include "printer/usb_printer.h"
#include "providers/restaurant_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "standin_printer.h"
#include "stores/kitchen_ticket_journal.h"
#include "sync/sync_provider.h"
#include "test_db_env.h"
#include "unanswering_printer.h"

#include <QLocale>
#include <QTest>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Shared by the stored orders and their lines, so every row storedOrder writes belongs to one
// restaurant.
const QString kQueueRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a03"_s;
// One hour in milliseconds. It is handed to SyncProvider for both of its intervals, so no periodic
// work fires while a test runs and a task moves when the test makes it move.
constexpr int kNoTimerMs = 3'600'000;
// The whole document of a drawer-only task, in the spaced lower-case form that toHex(' ') gives.
// Its last five bytes are the pulse the receipt tests look for at the end of a document, and its
// first four are the start they expect of a receipt.
const QByteArray kDrawerKick = "1b 40 1c 2e 1b 74 10 1b 70 30 33 30";

// Stands in for the window: it keeps what the queue tells the staff, so tests can compare texts
// and counts. A test hands the queue a raw pointer to it, so the view has to outlive the queue.
class RecordingView final : public PrintQueueView
{
public:
    QStringList messages;
    int progressShown = 0;
    int progressDismissed = 0;
    // Holds the queue's cancel handler from the latest showProgress. Calling it before any
    // progress was shown would throw std::bad_function_call, so tests first wait until the online
    // task is under way.
    std::function<void()> cancel;

    void showProgress(const QString &text, std::function<void()> onCancel) override
    {
        // A mismatch fails the test and returns here, so the count stays unchanged and no cancel
        // handler is stored.
        QCOMPARE(text, u"Printing"_s);
        ++progressShown;
        cancel = std::move(onCancel);
    }
    void dismissProgress() override { ++progressDismissed; }
    void showMessage(const QString &text) override { messages.append(text); }
};

// Builds real transports with short time-outs, so a printer that does not answer ends its job
// within seconds. The result is moved into the helper, which each test gets anew.
PrintReceiptHelper::Transports loopbackTransports()
{
    PrintReceiptHelper::Transports out;
    out.network
        = std::make_unique<NetworkPrinter>(NetworkPrinter::Timing {.connect = 2000ms, .stall = 2000ms});
    out.utility = std::make_unique<PrintServicePrinter>(5s);
    out.bluetooth = std::make_unique<BluetoothPrinter>();
    out.usb = std::make_unique<UsbPrinter>();
    return out;
}

} // namespace

// Each test gets its own database, providers, two listening printers and queue. A task goes in
// through SyncProvider, the queue picks the printer from RestaurantProvider and sends through
// PrintReceiptHelper, and the test then reads the result in four places: the documents the
// printers received, the messages in the view, the callback count and the rows in the database.
class TestPrintQueue : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDbEnv> _env;
    std::unique_ptr<FakeClock> _clock;
    std::unique_ptr<SyncProvider> _sync;
    std::unique_ptr<RestaurantProvider> _restaurant;
    std::unique_ptr<PrintReceiptHelper> _helper;
    std::unique_ptr<OrderProvider> _orders;
    std::unique_ptr<RecordingView> _view;
    std::unique_ptr<PrintQueue> _queue;
    std::unique_ptr<standin::StandinPrinter> _receipts;
    std::unique_ptr<standin::StandinPrinter> _drawer;

    // Split from init because one test has to build the queue later, after a fresh SyncProvider
    // has finished its start-up work. The wiring holds references, so whoever replaces _sync must
    // drop the queue first and call this again.
    void startQueue()
    {
        _queue = std::make_unique<PrintQueue>(PrintQueue::Wiring {
            .sync = *_sync,
            .restaurant = *_restaurant,
            .helper = *_helper,
            .clock = *_clock,
            .orders = [this] { return _orders.get(); },
            .view = _view.get(),
        });
    }

    // Printer 1 prints receipts without a drawer, printer 2 opens the drawer,
    // printer 3 is switched off, printer 4 refuses connections.
    void addPrinters()
    {
        // The QVERIFY inside returns from the lambda alone: a failed save marks the test as
        // failed, but the remaining printers are still saved.
        const auto save = [this](qint64 id, int port, bool on, bool drawer) {
            PrinterSettings p = networkPrinter();
            p.id = id;
            p.printerWifiPort = port;
            p.printer = on;
            p.openCashBox = drawer;
            QVERIFY(runTask(_restaurant->savePrinterConfig(p)));
        };
        save(1, _receipts->port(), true, false);
        save(2, _drawer->port(), true, true);
        // Shares the port of printer 1 on purpose: a document sent to the switched-off printer by
        // mistake would show up in the count of _receipts instead of vanishing.
        save(3, _receipts->port(), false, false);
        save(4, standin::StandinPrinter::closedPort(), true, false);
        // The saved settings are loaded into the provider before the queue starts, so the first
        // task already finds its printer.
        runTask(_restaurant->getPrinterConfig(true));
    }

    // Hands the task to the queue and waits until it is reported done.
    void print(std::shared_ptr<PrintTaskBase> task)
    {
        // The wait below ends as soon as nothing is printing, so it relies on the task having
        // begun when this call returns. It does not wait for an empty queue: a drawer opening
        // split off from a receipt can still be there afterwards.
        _sync->addOrderToPrint(task);
        QTRY_VERIFY(!_sync->printQueue()->isPrinting());
    }

    // Writes an order with one line per entry of printed, and fills lines and options with the
    // same objects, so a task built from them matches the rows. For {false, true, false} it stores
    // Gazpacho unprinted, Paella printed and Flan unprinted. There are three names, so printed may
    // hold at most three entries.
    QString storedOrder(qint64 orderType, QList<PosOrderItem> &lines,
        QMap<ItemId, QList<PosOrderItem>> &options, const QList<bool> &printed)
    {
        PosOrder order(newTimeUuid());
        order.restaurantId = kQueueRestaurant;
        order.code = u"K-9"_s;
        order.orderType = orderType;
        order.created = u"2024-05-01 13:00:00"_s;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        const QStringList names {u"Gazpacho"_s, u"Paella"_s, u"Flan"_s};
        for (qsizetype i = 0; i < printed.size(); ++i) {
            PosOrderItem line = orderLine(newTimeUuid(), names.at(i), 5, 1);
            line.orderId = order.id;
            line.restaurantId = kQueueRestaurant;
            line.printed = printed.at(i);
            // Every line starts out as queued, even one already printed, so a test can see whether
            // the queue takes this mark away.
            line.sentToPrint = true;
            runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
            lines.append(line);
            // The first line alone gets an option. It is a row of its own, tied to the line by
            // localParentId, while the map finds it by the line's item id; the marks have to reach
            // it as well as its parent.
            if (i == 0) {
                PosOrderItem option = orderLine(newTimeUuid(), u"Picatostes"_s, 0, 1);
                option.orderId = order.id;
                option.restaurantId = kQueueRestaurant;
                option.localParentId = line.localId;
                option.sentToPrint = true;
                runTask(DB::insert(u"pos_order_item"_s, option.toJsonDB()));
                options.insert(line.getItemId(), {option});
            }
        }
        return order.id;
    }

    // The task keeps a reference to calls, so the counter must live until the task has ended. The
    // order is rebuilt here with just its id and code; the code K-9 is what the messages name.
    std::shared_ptr<PrintTask> kitchenTask(const QString &orderId, const QList<PosOrderItem> &lines,
        const QMap<ItemId, QList<PosOrderItem>> &options, qint64 printerNum, int &calls)
    {
        auto task = std::make_shared<PrintTask>(orderId, PrintTaskType::kitchen,
            PrintTaskOptions {.callback = [&calls] { ++calls; }, .printerNum = printerNum});
        PosOrder order(orderId);
        order.code = u"K-9"_s;
        task->order = order;
        task->items = lines;
        task->options = options;
        return task;
    }

    // Reads the row back from the database, since the objects in the test keep the marks they were
    // created with. The row must exist, because first() on an empty list is not allowed.
    Row lineRow(const PosOrderItem &line)
    {
        return runTask(
            DB::query(u"pos_order_item"_s, {.where = u"local_id = ?"_s, .whereArgs = {line.localId}}))
            .first();
    }

private slots:
    // The order follows the dependencies: the database comes before the providers, the printers
    // listen before addPrinters asks for their ports, and the queue comes last because it refers
    // to nearly all the others.
    void init()
    {
        _env = std::make_unique<TestDbEnv>();
        _clock = std::make_unique<FakeClock>(QDateTime::currentDateTimeUtc());
        _sync = std::make_unique<SyncProvider>(
            *_clock, kNoTimerMs, SyncProvider::PlaySound {}, std::chrono::milliseconds(kNoTimerMs));
        _restaurant = std::make_unique<RestaurantProvider>(*_clock);
        _helper = std::make_unique<PrintReceiptHelper>(loopbackTransports());
        _orders = std::make_unique<OrderProvider>(*_clock);
        _view = std::make_unique<RecordingView>();
        _receipts = std::make_unique<standin::StandinPrinter>();
        _drawer = std::make_unique<standin::StandinPrinter>();
        QVERIFY(_receipts->start());
        QVERIFY(_drawer->start());
        addPrinters();
        startQueue();
    }

    // Runs the other way round from init: the queue goes first because it holds references to the
    // providers, and the database goes last. The view and the clock stay until the next init
    // replaces them, when nothing refers to them any more.
    void cleanup()
    {
        _queue.reset();
        // Lets work that is still under way finish while the providers and the database it may use
        // still exist.
        drainLoads();
        _receipts.reset();
        _drawer.reset();
        _orders.reset();
        _helper.reset();
        _restaurant.reset();
        _sync.reset();
        _env.reset();
    }

    // --- receipts and the cash drawer --------------------------------------------

    void aCashReceiptPrintsThenOpensTheDrawerOfAnotherPrinter()
    {
        // Printer 1 has no drawer, so a cash receipt there becomes two tasks: the receipt itself
        // and a drawer opening for printer 2. The callback belongs to the receipt and must not run
        // again for the second task.
        int calls = 0;
        PrintTask receipt = receiptTask();
        receipt.printerNum = 1;
        receipt.callback = [&calls] { ++calls; };
        print(std::make_shared<PrintTask>(receipt));

        QCOMPARE(calls, 1);
        QTRY_COMPARE(_receipts->documentCount(), 1);
        QVERIFY(_receipts->documents().first().startsWith(QByteArray::fromHex("1b401c2e")));
        // The receipt must not carry the drawer pulse, as this printer has no drawer to open.
        QVERIFY(!_receipts->documents().first().endsWith(QByteArray::fromHex("1b70303330")));
        // The receipt is done; the drawer opening waits in the queue.
        const QList<PrintTaskPtr> waiting = _sync->printQueue()->queue();
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting.first()->taskType, PrintTaskType::cashDrawer);
        QCOMPARE(waiting.first()->printerNum, 2);

        // The split-off task stays in the queue until the next run, so the test starts that run
        // itself.
        runTask(_sync->printQueue()->printOrders());
        QTRY_VERIFY(_sync->printQueue()->queue().isEmpty() && !_sync->printQueue()->isPrinting());
        QTRY_COMPARE(_drawer->documentCount(), 1);
        QCOMPARE(_drawer->documents().first().toHex(' '), kDrawerKick);
        QCOMPARE(_receipts->documentCount(), 1);
        QCOMPARE(calls, 1);
        QVERIFY(_view->messages.isEmpty());
    }

    // The last two columns count the documents at each printer. With printer 2, receipt and pulse
    // travel in one document, so the counts are 0 and 1. A switched-off or unknown printer gives 0
    // and 0: no drawer opens on printer 2 either, yet the callback still runs.
    void theDrawerPrinterItselfNeedsNoSecondTask_data()
    {
        QTest::addColumn<qint64>("printer");
        QTest::addColumn<bool>("cash");
        QTest::addColumn<int>("receipts");
        QTest::addColumn<int>("drawerDocuments");
        QTest::newRow("receipt on the drawer printer") << qint64(2) << true << 0 << 1;
        QTest::newRow("card only") << qint64(1) << false << 1 << 0;
        QTest::newRow("printer switched off") << qint64(3) << true << 0 << 0;
        QTest::newRow("no printer") << qint64(0) << true << 0 << 0;
    }

    void theDrawerPrinterItselfNeedsNoSecondTask()
    {
        QFETCH(qint64, printer);
        QFETCH(bool, cash);
        QFETCH(int, receipts);
        QFETCH(int, drawerDocuments);
        int calls = 0;
        PrintTask receipt = receiptTask();
        receipt.printerNum = printer;
        receipt.callback = [&calls] { ++calls; };
        // The first invoice is the one that makes the receipt a cash receipt. Without it no drawer
        // has to open, so nothing is split off.
        if (!cash)
            receipt.invoices.removeFirst();
        print(std::make_shared<PrintTask>(receipt));

        QCOMPARE(calls, 1);
        QVERIFY(_sync->printQueue()->queue().isEmpty());
        // Waits for the total first, because a document may be counted shortly after the queue is
        // done, and then checks that each went to the right printer. For the card row the total is
        // 1 + 0, and the next two lines tell it from 0 + 1.
        QTRY_COMPARE(_receipts->documentCount() + _drawer->documentCount(), receipts + drawerDocuments);
        QCOMPARE(_receipts->documentCount(), receipts);
        QCOMPARE(_drawer->documentCount(), drawerDocuments);
        if (drawerDocuments > 0) // the receipt ends with the drawer pulse
            QVERIFY(_drawer->documents().first().endsWith(QByteArray::fromHex("1b70303330")));
        QVERIFY(_view->messages.isEmpty());
    }

    void aDrawerTaskWithoutADrawerPrinterEndsSilently()
    {
        // Changes the table directly, so the provider has to load the settings again before it
        // knows that no printer opens a drawer. The task still names printer 2, which is switched
        // on, and even so nothing is sent there.
        runTask(DB::rawUpdate(u"UPDATE pos_printer_config SET open_cash_box = 0"_s));
        runTask(_restaurant->getPrinterConfig(true));
        int calls = 0;
        print(std::make_shared<PrintTask>(u"o1"_s, PrintTaskType::cashDrawer,
            PrintTaskOptions {.callback = [&calls] { ++calls; }, .printerNum = 2}));
        QCOMPARE(calls, 1);
        QCOMPARE(_drawer->documentCount(), 0);
        QVERIFY(_view->messages.isEmpty());
    }

    void aReceiptMarksItsOrderPrinted()
    {
        QList<PosOrderItem> lines;
        QMap<ItemId, QList<PosOrderItem>> options;
        const QString orderId = storedOrder(1, lines, options, {false});
        PrintTask receipt = receiptTask();
        // The receipt must carry the id of the stored order, as the mark is written to that row
        // and read back from it below.
        receipt.orderId = orderId;
        receipt.printerNum = 1;
        print(std::make_shared<PrintTask>(receipt));
        const QString first
            = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {orderId}}))
                  .first()
                  .value(u"printed"_s)
                  .toString();
        QVERIFY(!first.isEmpty());
    }

    // --- carried errors ------------------------------------------------------------

    void aCarriedErrorIsShownAndOnlyNoTbaiStillPrints_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("printed");
        QTest::addColumn<int>("callbacks");
        QTest::newRow("no TicketBAI")
            << u"no_tbai"_s << u"Order # A-17: Unable to get TBAI, the receipt will be printed without it"_s
            << 1 << 1;
        QTest::newRow("other code") << u"print_failed"_s << u"Order # A-17: Unable to print"_s << 0 << 0;
    }

    void aCarriedErrorIsShownAndOnlyNoTbaiStillPrints()
    {
        QFETCH(QString, error);
        QFETCH(QString, message);
        QFETCH(int, printed);
        QFETCH(int, callbacks);
        int calls = 0;
        PrintTask receipt = receiptTask();
        receipt.printerNum = 1;
        // Without the cash invoice no drawer opening is split off, so the queue can be checked for
        // being empty.
        receipt.invoices.removeFirst();
        receipt.error = error;
        receipt.callback = [&calls] { ++calls; };
        print(std::make_shared<PrintTask>(receipt));

        QCOMPARE(_view->messages, QStringList {message});
        QCOMPARE(calls, callbacks);
        QVERIFY(_sync->printQueue()->queue().isEmpty());
        QTRY_COMPARE(_receipts->documentCount(), printed);
    }

    // --- kitchen tickets and their marks ------------------------------------------------

    void aKitchenTicketPrintsOnlyUnprintedLinesAndMarksThem()
    {
        QList<PosOrderItem> lines;
        QMap<ItemId, QList<PosOrderItem>> options;
        // Paella is already printed, so the ticket must hold Gazpacho and Flan.
        const QString orderId = storedOrder(1, lines, options, {false, true, false});
        int calls = 0;
        print(kitchenTask(orderId, lines, options, 1, calls));

        QCOMPARE(calls, 1);
        QTRY_COMPARE(_receipts->documentCount(), 1);
        const QByteArray ticket = _receipts->documents().first();
        QVERIFY(ticket.contains("Gazpacho"));
        QVERIFY(ticket.contains("Flan"));
        QVERIFY(!ticket.contains("Paella"));
        // The option of the first line is checked too: it is a row of its own and has to be marked
        // with its parent. Success sets printed and clears the queued mark.
        for (const PosOrderItem &line : {lines.at(0), options.first().first(), lines.at(2)}) {
            QCOMPARE(lineRow(line).value(u"printed"_s).toInt(), 1);
            QCOMPARE(lineRow(line).value(u"sent_to_print"_s).toInt(), 0);
        }
        QVERIFY(_view->messages.isEmpty());
    }

    void aKitchenTicketForEveryLinePrintsThemAll()
    {
        QList<PosOrderItem> lines;
        QMap<ItemId, QList<PosOrderItem>> options;
        const QString orderId = storedOrder(0, lines, options, {true, true});
        int calls = 0;
        auto task = kitchenTask(orderId, lines, options, 1, calls);
        // isAll overrides the printed marks. Both lines are already printed, so without it this
        // ticket would have nothing to print.
        task->isAll = true;
        print(task);
        QCOMPARE(calls, 1);
        QTRY_COMPARE(_receipts->documentCount(), 1);
        QVERIFY(_receipts->documents().first().contains("Paella"));
    }

    // With nothing left to print the task still has to end properly: it leaves the queue and calls
    // back, so its caller does not wait for a ticket that will not come, and the staff see no
    // message.
    void anAllPrintedKitchenTicketPrintsNothingAndCallsBack()
    {
        QList<PosOrderItem> lines;
        QMap<ItemId, QList<PosOrderItem>> options;
        const QString orderId = storedOrder(1, lines, options, {true, true});
        int calls = 0;
        print(kitchenTask(orderId, lines, options, 1, calls));

        QCOMPARE(calls, 1);
        QVERIFY(_sync->printQueue()->queue().isEmpty());
        QCOMPARE(_receipts->documentCount(), 0);
        QVERIFY(_view->messages.isEmpty());
    }

    void aFailingKitchenTicketClearsTheQueuedMark()
    {
        QList<PosOrderItem> lines;
        QMap<ItemId, QList<PosOrderItem>> options;
        const QString orderId = storedOrder(1, lines, options, {false, false});
        int calls = 0;
        // Printer 4 refuses the connection, so the ticket fails after its lines were chosen. The
        // callback runs on failure as well.
        print(kitchenTask(orderId, lines, options, 4, calls));

        QCOMPARE(calls, 1);
        QCOMPARE(_view->messages, QStringList {u"Order # K-9: Unable to connect printer"_s});
        // The lines must end neither queued nor printed. A queued mark left behind would make them
        // look as if they were still on their way to the kitchen.
        for (const PosOrderItem &line : {lines.at(0), options.first().first(), lines.at(1)}) {
            QCOMPARE(lineRow(line).value(u"sent_to_print"_s).toInt(), 0);
            QCOMPARE(lineRow(line).value(u"printed"_s).toInt(), 0);
        }
    }

    // At start, the lines this terminal left queued are released and the
    // staff are told, by order, that their tickets may or may not have
    // printed; a line queued by another terminal is left alone.
    void theStartTellsOfTheTicketsThisTerminalLeftQueued()
    {
        QList<PosOrderItem> lines;
        QMap<ItemId, QList<PosOrderItem>> options;
        const QString orderId = storedOrder(1, lines, options, {false, false});
        // Only the first line was queued here; the second came marked from
        // another terminal.
        const KitchenTicketJournal::Statement mark
            = KitchenTicketJournal::record(u"dev-a"_s, orderId, lines.at(0), KitchenTicketState::queued);
        runTask(DB::rawUpdate(mark.sql, mark.args));
        // The queue refers to the old SyncProvider, so it has to go before that is replaced. The
        // new one plays the restart of the terminal.
        _queue.reset();
        _sync = std::make_unique<SyncProvider>(
            *_clock, kNoTimerMs, SyncProvider::PlaySound {}, std::chrono::milliseconds(kNoTimerMs));
        // The release runs in the background after construction. Waiting for its result makes sure
        // the queue built next finds the lost ticket and can report it.
        QTRY_COMPARE(_sync->printQueue()->lostTickets().size(), 1);
        // The control comes after the release ended, as the window does.
        startQueue();
        QCOMPARE(_view->messages,
            QStringList {
                u"Order # K-9: The kitchen ticket may or may not have printed. Check with the kitchen: "
                "its lines are offered again in \"Send to kitchen\"."_s});
        QCOMPARE(lineRow(lines.at(0)).value(u"sent_to_print"_s).toInt(), 0);
        QCOMPARE(lineRow(lines.at(1)).value(u"sent_to_print"_s).toInt(), 1);
    }

    // A check that cannot read the database prints nothing rather than
    // lines that may have come out already.
    void aFailedCheckPrintsNothingAndSaysSo()
    {
        QList<PosOrderItem> lines;
        QMap<ItemId, QList<PosOrderItem>> options;
        const QString orderId = storedOrder(1, lines, options, {false});
        // With the table renamed, the look-up of printed lines fails as a broken database would.
        // The name is put back before the checks, so that a failing check cannot leave the test
        // with the table still renamed.
        runTask(DB::rawUpdate(u"ALTER TABLE pos_order_item RENAME TO pos_order_item_gone"_s));
        int calls = 0;
        print(kitchenTask(orderId, lines, options, 1, calls));
        runTask(DB::rawUpdate(u"ALTER TABLE pos_order_item_gone RENAME TO pos_order_item"_s));

        QCOMPARE(calls, 1);
        QCOMPARE(_view->messages, QStringList {u"An error occured while recieving data"_s});
        QCOMPARE(_receipts->documentCount(), 0);
    }

    // --- reports -----------------------------------------------------------------------

    void aFailingReportShowsTheMessageAlone()
    {
        int calls = 0;
        // Printer 4 again refuses the connection. A report belongs to no order, so the message
        // comes without the order number that a failed ticket shows.
        print(std::make_shared<PrintTaskReport>(CashShiftReport(u"01/05/2024"_s), 4, [&calls] { ++calls; }));
        QCOMPARE(calls, 1);
        QCOMPARE(_view->messages, QStringList {u"Unable to connect printer"_s});
    }

    // --- messages ------------------------------------------------------------------------

    void messagesFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("en, no printer") << u"en"_s << u"no_printer_chosen"_s << u"No printer found"_s;
        QTest::newRow("es, cancelled") << u"es"_s << u"print_cancelled"_s << u"Impresión cancelada"_s;
        QTest::newRow("it, connection")
            << u"it"_s << u"connection_failed"_s << u"Impossibile connettere la stampante"_s;
        // An unknown code such as boom must come out as the general printing error in the chosen
        // language, not as the code itself.
        QTest::newRow("es, any other code") << u"es"_s << u"boom"_s << u"Ocurrió un error al imprimir"_s;
        QTest::newRow("it, any other code")
            << u"it"_s << QString() << u"Si è verificato un errore durante la stampa dei dati"_s;
    }

    void messagesFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QFETCH(QString, message);
        AppLocalizations::setCurrent(QLocale(language));
        const QString shown = PrintQueue::errorMessage(code);
        // The language is shared by the whole program and later tests compare English texts. It is
        // set back before the comparison because a failing QCOMPARE leaves the function at once.
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        QCOMPARE(shown, message);
    }

    // --- online tasks ------------------------------------------------------------------------

    void anOnlineKitchenTicketPrintsAndClosesItsProgress()
    {
        // An online task here goes to a print service instead of a raw printer connection. The
        // service listens on a free-standing port of its own, so a fifth printer is saved with
        // that port and loaded before the task is queued.
        standin::StandinPrintService service;
        QVERIFY(service.start());
        PrinterSettings utility = networkPrinter();
        utility.id = 5;
        utility.printerType = PrinterType::utility;
        utility.printerWifi.clear();
        utility.printerWifiPort = service.port();
        QVERIFY(runTask(_restaurant->savePrinterConfig(utility)));
        runTask(_restaurant->getPrinterConfig(true));

        int calls = 0;
        auto online = std::make_shared<PrintTaskOnline>(
            PrintTaskOptions {.callback = [&calls] { ++calls; }, .printerNum = 5});
        OrderOut header;
        header.code = u"W-4"_s;
        online->order = header;
        print(online);

        QCOMPARE(calls, 1);
        QCOMPARE(service.bodies().size(), 1);
        QCOMPARE(_view->progressShown, 1);
        // The progress must be closed as often as it was opened, or the window would keep showing
        // it after the ticket has printed.
        QCOMPARE(_view->progressDismissed, 1);
        QVERIFY(_view->messages.isEmpty());
    }

    void cancellingAnOnlineTaskEndsItOnceAndTheNextOneRuns()
    {
        standin::StandinPrintService service;
        // The service takes the request but holds back its answer, which keeps the job open long
        // enough to be cancelled.
        service.setHang(true);
        QVERIFY(service.start());
        PrinterSettings utility = networkPrinter();
        utility.id = 5;
        utility.printerType = PrinterType::utility;
        utility.printerWifi.clear();
        utility.printerWifiPort = service.port();
        QVERIFY(runTask(_restaurant->savePrinterConfig(utility)));
        runTask(_restaurant->getPrinterConfig(true));

        int calls = 0;
        auto online = std::make_shared<PrintTaskOnline>(
            PrintTaskOptions {.callback = [&calls] { ++calls; }, .printerNum = 5});
        online->orderNumber = u"W-3"_s;
        OrderOut header;
        header.code = u"W-3"_s;
        online->order = header;
        _sync->addOrderToPrint(online);
        // Once the request has arrived the job is truly under way, so the cancel below hits a
        // running job and not one that has yet to start.
        QTRY_COMPARE(service.bodies().size(), 1);
        QCOMPARE(_view->progressShown, 1);
        QVERIFY(_sync->printQueue()->isPrinting());

        _view->cancel();
        // Checked without waiting: the cancel itself must end the task, even though the service
        // has still not answered.
        QVERIFY(!_sync->printQueue()->isPrinting());
        QCOMPARE(calls, 1);
        QCOMPARE(_view->messages, QStringList {u"Order # W-3: Printing canceled"_s});

        // The hung job's end is not reported again.
        service.stop();
        // Gives the hung job time to deliver its late end. Were that taken as a second end, the
        // callback count or the messages would grow.
        drainLoads();
        QCOMPARE(calls, 1);
        QCOMPARE(_view->messages.size(), 1);

        PrintTask receipt = receiptTask();
        receipt.printerNum = 1;
        receipt.invoices.removeFirst();
        // A cancel must leave the queue able to work: the next receipt prints as usual.
        print(std::make_shared<PrintTask>(receipt));
        QTRY_COMPARE(_receipts->documentCount(), 1);
    }

    // The cancel of an online task ends its own connection only: a document
    // that started printing after it (a test page from the settings) on a
    // slow printer arrives whole and is told it printed.
    void cancellingAnOnlineTaskLeavesOtherJobsAlone()
    {
        // Accepts the online task's job without answering, so its connection stays open until it
        // is cancelled or times out.
        UnansweringPrinter unanswering;
        QVERIFY(unanswering.start());
        PrinterSettings silent = networkPrinter();
        silent.id = 6;
        silent.printerWifiPort = unanswering.port();
        QVERIFY(runTask(_restaurant->savePrinterConfig(silent)));
        runTask(_restaurant->getPrinterConfig(true));
        // Reads at most 4096 bytes every 10 ms into a small buffer, so the sender cannot hand over
        // the whole document at once and is still busy when the cancel comes.
        standin::StandinPrinter slow({.receiveBuffer = 4096, .bytesPerRead = 4096, .readPauseMs = 10});
        QVERIFY(slow.start());

        auto online = std::make_shared<PrintTaskOnline>(PrintTaskOptions {.printerNum = 6});
        online->orderNumber = u"W-4"_s;
        OrderOut header;
        header.code = u"W-4"_s;
        online->order = header;
        _sync->addOrderToPrint(online);
        PrinterTransport &transport = _helper->transportFor(PrinterType::wifi);
        // The online task must hold its connection before the second job starts; the point is that
        // a cancel spares a job begun later on the same transport.
        QTRY_VERIFY(transport.isBusy());

        QByteArray document;
        // Each line has 48 bytes, so the loop stops after 3125 lines at exactly 150000 bytes. At
        // 4096 bytes a read that takes at least 37 reads, or some 0.4 seconds.
        while (document.size() < 150'000)
            document += "Test page 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ\n";
        PrinterSettings other = networkPrinter();
        other.printerWifiPort = slow.port();
        // Stays without a value until the second job has ended, which tells a job still running
        // from one that has reported its outcome.
        std::optional<QString> otherOutcome;
        auto otherJob = noteOutcome(_helper->printBytes(other, document, 0), otherOutcome);
        // The first bytes have arrived, so the cancel falls in the middle of the second document.
        QTRY_VERIFY(slow.bytesRead() > 0);

        _view->cancel();
        QCOMPARE(_view->messages, QStringList {u"Order # W-4: Printing canceled"_s});
        // Hang guard only: the document ends once the slow printer read it.
        QTRY_VERIFY_WITH_TIMEOUT(otherOutcome.has_value(), 30000);
        QCOMPARE(*otherOutcome, QString());
        QTRY_COMPARE(slow.documentCount(), 1);
        // Compares every byte, with the prefix the transport puts in front, so a document that was
        // cut short or mixed up would be noticed. QVERIFY keeps a failure from printing 150000
        // bytes.
        QVERIFY(slow.documents().at(0) == NetworkPrinter::prefix() + document);
        // The cancelled task's connection is gone, long before its time-out.
        QVERIFY(!transport.isBusy());
        QCOMPARE(_view->messages.size(), 1);
    }
};

// Runs the tests with an event loop but without a graphical interface; the sockets and the waiting
// checks need that loop.
QTEST_GUILESS_MAIN(TestPrintQueue)
#include "tst_print_queue.moc"

// Kitchen tickets across a crash: lines are sent to the kitchen, the program
// is killed (SIGKILL) at a point of the ticket's way to a stand-in printer on
// 127.0.0.1 (before any byte went out, mid-way, after the printer took the
// last byte but before the program wrote it down), and a new start offers the
// lines again, once, telling the staff that the ticket may have printed,
// without printing anything by itself. The waiter then sends them again to a
// printer that works: each line reached the kitchen exactly once, or twice at
// most where the staff were told.
//
// The test runs this same executable as the program: "--queue" sends the
// lines and waits to be killed, "--restart <documents> <port> [--send]"
// starts the print queue on the database left behind, prints each line's
// marks and what the staff were told, and with "--send" sends what the
// kitchen form offers to the printer at the port.
#include "db/db.h"
#include "db/db_handle.h"
#include "fake_clock.h"
#include "helpers/completion.h"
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
#include "sync/print_task_queue.h"
#include "sync/sync_provider.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a09"_s;
const QString kToken = u"token-1"_s;
constexpr int kNoTimerMs = 3'600'000;
// The lines of the order, by name: printed earlier, taken up by the kitchen,
// sent by another terminal, and the two sent now.
const QStringList kLines {u"bread"_s, u"salad"_s, u"wine"_s, u"soup"_s, u"steak"_s};

// Where the program is killed on the ticket's way to the printer.
enum class KillPoint {
    beforeAnyByte, // the ticket is out, no byte sent
    midway, // the printer has read part of the ticket and takes no more
    afterLastByte, // the printer took every byte; "printed" not written yet
};

PosOrderItem storeLine(const QString &orderId, const QString &menuId, bool printed = false)
{
    PosOrderItem line;
    line.localId = newTimeUuid();
    line.restaurantId = kRestaurant;
    line.orderId = orderId;
    line.menuId = menuId;
    line.name = menuId;
    line.price = 2;
    line.quantity = 1;
    line.split = 1;
    line.printed = printed;
    // A comment longer than the system's buffers (on both sides), printed
    // after the lines' names: a printer that stops reading keeps the ticket's
    // end unacknowledged.
    if (menuId == u"steak")
        line.comment = u"ben cotta per favore "_s.repeated(1200);
    line.prepareQtyParts();
    runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
    return line;
}

// "<menu id> <status_kitchen> <printed> <sent_to_print>" for each line.
QStringList lineMarks()
{
    QStringList out;
    for (const Row &row : tableRows(u"pos_order_item"_s)) {
        out.append(u"%1 %2 %3 %4"_s.arg(row.value(u"menu_id"_s).toString())
                       .arg(row.value(u"status_kitchen"_s).toInt())
                       .arg(row.value(u"printed"_s).toInt())
                       .arg(row.value(u"sent_to_print"_s).toInt()));
    }
    out.sort();
    return out;
}

void say(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

class RecordingView final : public PrintQueueView
{
public:
    void showProgress(const QString &, std::function<void()>) override { }
    void dismissProgress() override { }
    void showMessage(const QString &text) override { say(u"told "_s + text); }
};

// The network printer as the program speaks to it, held for good at the
// kill point (before the first byte, or once the printer took the last one)
// so that the kill lands exactly there; it says when it got there.
class HeldPrinter final : public PrinterTransport
{
public:
    explicit HeldPrinter(KillPoint point)
        : _point(point)
    { }

    QCoro::Task<> send(PrinterSettings printer, QByteArray document, std::chrono::milliseconds delay,
        PrintJobPtr job) override
    {
        if (_point == KillPoint::beforeAnyByte) {
            say(u"sending"_s);
            co_await Completion::wait(_never);
        }
        co_await _network.send(std::move(printer), document, delay, std::move(job));
        if (_point == KillPoint::afterLastByte) {
            say(u"taken "_s + QString::number(NetworkPrinter::prefix().size() + document.size()));
            co_await Completion::wait(_never);
        }
    }
    QCoro::Task<> disconnect(std::chrono::milliseconds delay) override { return _network.disconnect(delay); }
    bool isBusy() const override { return _network.isBusy(); }

private:
    const KillPoint _point;
    // A printer that stops reading is not given up before the kill.
    NetworkPrinter _network {NetworkPrinter::Timing {.connect = 2000ms, .stall = 60000ms}};
    // Never completed.
    const std::shared_ptr<Completion> _never = Completion::create();
};

// The printing half of the program: the synchronisation's print task queue
// (which releases lost tickets as it starts), the restaurant's kitchen
// printer on 127.0.0.1 at `port`, and the print queue with its view.
struct Printing
{
    SyncProvider sync;
    // The release at the start of the print task queue has ended.
    QSignalSpy released {sync.printQueue(), &PrintTaskQueue::lostTicketsReleased};
    RestaurantProvider restaurant;
    PrintReceiptHelper helper;
    RecordingView view;
    std::unique_ptr<PrintQueue> queue;

    Printing(const Clock &clock, std::unique_ptr<PrinterTransport> network, int port,
        std::function<OrderProvider *()> orders)
        : sync(clock, kNoTimerMs, SyncProvider::PlaySound {}, std::chrono::milliseconds(kNoTimerMs))
        , restaurant(clock)
        , helper(transports(std::move(network)))
    {
        PrinterSettings printer = networkPrinter();
        printer.isKitchen = true;
        printer.printerWifiPort = port;
        runTask(restaurant.savePrinterConfig(printer));
        runTask(restaurant.getPrinterConfig(true));
        queue = std::make_unique<PrintQueue>(PrintQueue::Wiring {
            .sync = sync,
            .restaurant = restaurant,
            .helper = helper,
            .clock = clock,
            .orders = std::move(orders),
            .view = &view,
        });
    }

    static PrintReceiptHelper::Transports transports(std::unique_ptr<PrinterTransport> network)
    {
        PrintReceiptHelper::Transports out;
        out.network = std::move(network);
        out.utility = std::make_unique<PrintServicePrinter>(1500ms);
        out.bluetooth = std::make_unique<BluetoothPrinter>();
        out.usb = std::make_unique<UsbPrinter>();
        return out;
    }

    // What the kitchen form does on "Confirm": the lines it offers (not sent
    // yet) are sent with their ticket queued; how many.
    qsizetype sendOffered(OrderProvider &engine)
    {
        QMap<QString, qint64> feeds;
        for (const PosOrderItem &line : engine.items()) {
            if (line.statusKitchen == OrderItemStatusKitchen::none)
                feeds.insert(line.localId, 1);
        }
        return feeds.isEmpty() ? 0 : send(engine, feeds);
    }

    // The lines (by local id, with their kitchen feed) sent with their
    // ticket queued; how many, or -1 when the order engine refused.
    qsizetype send(OrderProvider &engine, const QMap<QString, qint64> &feeds)
    {
        const auto sent = runTask(engine.dispatchToKitchen(feeds, {}, false, true));
        if (!sent)
            return -1;
        auto task = std::make_shared<PrintTask>(
            engine.order()->id, PrintTaskType::kitchen, PrintTaskOptions {.printerNum = 1});
        task->order = *engine.order();
        task->items = *sent;
        sync.addOrderToPrint(task);
        return sent->size();
    }
};

// The program up to the moment it is killed: an order with a line printed
// earlier and one the kitchen took up, and two lines sent now, their ticket
// on its way to the printer at `port`.
int runQueue(QCoreApplication &app, KillPoint point, int port)
{
    OrderFixture f(kRestaurant, kToken, false);
    f.start();
    f.storeRestaurant();
    f.orderId = f.storeOrder(0, [](PosOrder &order) { order.code = u"T-7"_s; });
    const PosOrderItem bread = storeLine(f.orderId, u"bread"_s, true);
    runTask(
        DB::rawUpdate(u"UPDATE pos_order_item SET status_kitchen = 1 WHERE local_id = ?"_s, {bread.localId}));
    // Sent by another terminal, which is printing its ticket right now: the
    // mark came with the synchronisation.
    const PosOrderItem wine = storeLine(f.orderId, u"wine"_s);
    runTask(
        DB::rawUpdate(u"UPDATE pos_order_item SET status_kitchen = 1, sent_to_print = 1 WHERE local_id = ?"_s,
            {wine.localId}));
    PosOrderItem taken = storeLine(f.orderId, u"salad"_s);
    const PosOrderItem soup = storeLine(f.orderId, u"soup"_s);
    const PosOrderItem steak = storeLine(f.orderId, u"steak"_s);
    Printing printing(*f.clock, std::make_unique<HeldPrinter>(point), port, [&f] { return f.engine.get(); });
    f.openEngine();
    runTask(f.engine->dispatchToKitchen({{taken.localId, 1}}, {}, false, true));
    runTask(
        DB::rawUpdate(u"UPDATE pos_order_item SET status_kitchen = 2 WHERE local_id = ?"_s, {taken.localId}));
    if (printing.send(*f.engine, {{soup.localId, 1}, {steak.localId, 2}}) != 2)
        return 2;
    // One block: the printer's own words may come while the marks are read.
    say((QStringList {u"queued "_s + f.env->documentsPath()} + lineMarks()).join(u'\n'));
    return app.exec();
}

// Each line of this terminal's journal that the kitchen form marks as
// perhaps printed.
int uncertainLines()
{
    auto opening = DB::getDb();
    const DbHandle db = runTask(std::move(opening));
    const QList<KitchenTicketLine> journal = runTask(db.transaction(KitchenTicketJournal::read));
    return int(std::count_if(journal.cbegin(), journal.cend(),
        [](const KitchenTicketLine &line) { return line.state == KitchenTicketState::uncertain; }));
}

// A new start on the database left behind: the print queue starts, as the
// program's does, and the lines' marks are shown once it has looked; with
// `send`, the waiter then sends what the kitchen form offers.
int runRestart(const QString &documents, int port, bool send)
{
    TestEnv env;
    DB::setDocumentsDirectory(documents);
    runTask(DB::init());
    FakeClock clock(QDateTime::currentDateTimeUtc());
    OrderProvider engine(clock);
    Printing printing(clock, std::make_unique<NetworkPrinter>(), port, [&engine] { return &engine; });
    PrintTaskQueue &queue = *printing.sync.printQueue();
    if (printing.released.isEmpty() && !printing.released.wait(10000))
        return 3;
    int lines = 0;
    QStringList orders;
    for (const LostTicket &ticket : queue.lostTickets()) {
        lines += ticket.lines;
        orders.append(ticket.code);
    }
    say(u"released "_s + QString::number(lines) + u" "_s + orders.join(u','));
    for (const QString &marks : lineMarks())
        say(marks);
    say(u"queued tasks "_s + QString::number(queue.queue().size() + (queue.isPrinting() ? 1 : 0)));
    say(u"uncertain "_s + QString::number(uncertainLines()));
    if (send) {
        engine.setSession(managerSession(kRestaurant, kToken));
        const QString orderId = tableRows(u"pos_order"_s).value(0).value(u"id"_s).toString();
        runTask(engine.getOrder(orderId, RestaurantIntegration::menuOrder, true));
        say(u"offered "_s + QString::number(printing.sendOffered(engine)));
        if (!QTest::qWaitFor([&queue] { return !queue.isPrinting() && queue.queue().isEmpty(); }, 20000))
            return 4;
        for (const QString &marks : lineMarks())
            say(marks);
        say(u"uncertain "_s + QString::number(uncertainLines()));
    }
    printing.queue.reset();
    DB::close();
    return 0;
}

QStringList runProgram(const QStringList &arguments, QProcess::ExitStatus *status = nullptr)
{
    QProcess program;
    program.start(QCoreApplication::applicationFilePath(), arguments);
    if (!program.waitForFinished(60000))
        return {u"timed out"_s};
    if (status)
        *status = program.exitStatus();
    return QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// How often each line's name is in what the printers received.
QMap<QString, qsizetype> namesIn(const QList<QByteArray> &documents)
{
    QMap<QString, qsizetype> counts;
    for (const QString &name : kLines) {
        counts[name] = 0;
        for (const QByteArray &document : documents)
            counts[name] += document.count(name.toUtf8());
    }
    return counts;
}

} // namespace

Q_DECLARE_METATYPE(KillPoint)

class TestPrintRestart : public QObject
{
    Q_OBJECT

private slots:
    void aKilledTicketReachesTheKitchenOnceOrTheStaffAreTold_data()
    {
        QTest::addColumn<KillPoint>("point");
        QTest::addColumn<qint64>("holdAfter");
        QTest::addColumn<int>("printedBefore");
        QTest::newRow("before any byte") << KillPoint::beforeAnyByte << qint64(0) << 0;
        QTest::newRow("mid-way, before the lines") << KillPoint::midway << qint64(64) << 0;
        QTest::newRow("mid-way, after the lines") << KillPoint::midway << qint64(4096) << 1;
        QTest::newRow("after the last byte") << KillPoint::afterLastByte << qint64(0) << 1;
    }
    void aKilledTicketReachesTheKitchenOnceOrTheStaffAreTold()
    {
        QFETCH(KillPoint, point);
        QFETCH(qint64, holdAfter);
        QFETCH(int, printedBefore);

        // The kitchen printer as it is when the program dies.
        standin::StandinPrinter::Options options;
        options.receiveBuffer = 1024;
        options.holdAfter = holdAfter;
        standin::StandinPrinter first(options);
        QVERIFY(first.start());

        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QCoreApplication::applicationFilePath(),
            {u"--queue"_s, QString::number(int(point)), QString::number(first.port())});
        QVERIFY(program.waitForStarted());
        const auto output = [&program] {
            program.waitForReadyRead(50);
            return QString::fromUtf8(program.peek(1 << 16)).split(u'\n');
        };
        QString documents;
        QStringList before;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList lines = output();
                const qsizetype start = lines.indexOf(QRegularExpression(u"queued .*"_s));
                if (start < 0 || lines.size() < start + 7)
                    return false;
                documents = lines.at(start).mid(7);
                before = lines.mid(start + 1, 5);
                return true;
            }(),
            60000);
        // Sent to the kitchen with the ticket queued: not offered any more.
        QCOMPARE(before,
            (QStringList {
                u"bread 1 1 0"_s, u"salad 2 0 1"_s, u"soup 1 0 1"_s, u"steak 1 0 1"_s, u"wine 1 0 1"_s}));

        // The kill point, as the printer (or the program) sees it.
        switch (point) {
        case KillPoint::beforeAnyByte:
            QTRY_VERIFY_WITH_TIMEOUT(output().contains(u"sending"_s), 20000);
            QCOMPARE(first.bytesRead(), qint64(0));
            break;
        case KillPoint::midway:
            QTRY_COMPARE_WITH_TIMEOUT(first.bytesRead(), holdAfter, 20000);
            break;
        case KillPoint::afterLastByte: {
            QString taken;
            QTRY_VERIFY_WITH_TIMEOUT(
                !(taken = output().filter(QRegularExpression(u"^taken "_s)).value(0)).isEmpty(), 20000);
            QTRY_COMPARE_WITH_TIMEOUT(first.bytesRead(), taken.mid(6).toLongLong(), 20000);
            break;
        }
        }
        program.kill(); // SIGKILL: no handler, no clean-up
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        // The killed program's temporary folder (its documents' parent).
        const auto removeFolder = qScopeGuard([&] {
            if (documents.endsWith(u"/Documents"_s))
                QDir(documents.chopped(10)).removeRecursively();
        });
        first.stop();
        const QMap<QString, qsizetype> firstNames = namesIn(first.documents());
        QCOMPARE(firstNames,
            (QMap<QString, qsizetype> {{u"bread"_s, 0}, {u"salad"_s, 0}, {u"wine"_s, 0},
                {u"soup"_s, printedBefore}, {u"steak"_s, printedBefore}}));

        // Started again beside a printer that works: the two lost lines are
        // unsent again, so the kitchen form offers them, marked as perhaps
        // printed, and the staff are told of the order; the printed line and
        // the line the kitchen took keep their state; the line another
        // terminal is printing is left alone; nothing is queued or printed by
        // the start.
        standin::StandinPrinter working;
        QVERIFY(working.start());
        const QString port = QString::number(working.port());
        QProcess::ExitStatus status = QProcess::CrashExit;
        const QStringList after = runProgram({u"--restart"_s, documents, port}, &status);
        QCOMPARE(status, QProcess::NormalExit);
        const QStringList offeredMarks {
            u"bread 1 1 0"_s, u"salad 2 0 0"_s, u"soup 0 0 0"_s, u"steak 0 0 0"_s, u"wine 1 0 1"_s};
        LostTicket lost;
        lost.code = u"T-7"_s;
        const QString told = u"told "_s + PrintQueue::lostTicketsMessage({lost});
        QCOMPARE(after,
            (QStringList {told, u"released 3 T-7"_s} + offeredMarks
                + QStringList {u"queued tasks 0"_s, u"uncertain 3"_s}));
        QCOMPARE(working.bytesRead(), qint64(0));

        // Once: a further start finds nothing to release, and the two lines
        // the kitchen form offers keep their mark. The waiter sends them to
        // the printer that works: they print, the marks go.
        const QStringList again = runProgram({u"--restart"_s, documents, port, u"--send"_s}, &status);
        QCOMPARE(status, QProcess::NormalExit);
        const QStringList printedMarks {
            u"bread 1 1 0"_s, u"salad 2 0 0"_s, u"soup 1 1 0"_s, u"steak 1 1 0"_s, u"wine 1 0 1"_s};
        QCOMPARE(again,
            (QStringList {u"released 0 "_s} + offeredMarks
                + QStringList {u"queued tasks 0"_s, u"uncertain 2"_s, u"offered 2"_s} + printedMarks
                + QStringList {u"uncertain 0"_s}));
        // The stand-in files the document once it reads the end, which may
        // come after the program has exited.
        QTRY_COMPARE_WITH_TIMEOUT(working.documentCount(), 1, 15000);
        working.stop();

        // Across both runs each line sent reached the kitchen once, or twice
        // where the printer had its name before the kill; and each time the
        // staff were told it may have printed. Nothing else was printed.
        const QMap<QString, qsizetype> secondNames = namesIn(working.documents());
        for (const QString &name : kLines) {
            const bool sent = name == u"soup" || name == u"steak";
            QCOMPARE(secondNames.value(name), sent ? 1 : 0);
            const qsizetype total = firstNames.value(name) + secondNames.value(name);
            QVERIFY2(total <= 1 || after.first() == told, qPrintable(name));
            QVERIFY2(total <= 2, qPrintable(name));
        }
    }
};

// The program is the test, the killed child or the restart, by its arguments.
static int runPrintRestartTest(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // No printer search may look past this machine.
    qputenv("QUELBY_PRINTER_SWEEP_ADDRESS", "127.0.0.1");
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == u"--queue")
        return runQueue(app, KillPoint(arguments.value(2).toInt()), arguments.value(3).toInt());
    if (arguments.value(1) == u"--restart")
        return runRestart(arguments.value(2), arguments.value(3).toInt(), arguments.value(4) == u"--send");
    TestPrintRestart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
QUELBY_TEST_OWN_MAIN(runPrintRestartTest)

#include "tst_print_restart.moc"

// Kitchen tickets across a crash: lines are sent to the kitchen with their
// tickets queued, the program is killed (SIGKILL) before any printer took
// them, and a new start offers the lines again, once, without printing
// anything by itself.
//
// The test runs this same executable as the program: "--queue" sends the
// lines and waits to be killed, "--restart <documents>" starts the print
// queue on the database left behind and prints each line's marks.
#include "db/db.h"
#include "db/db_handle.h"
#include "fake_clock.h"
#include "models/helpers/print_task.h"
#include "models/helpers/uuid_gen.h"
#include "order_fixture.h"
#include "orders/order_provider.h"
#include "run_task.h"
#include "stores/kitchen_ticket_journal.h"
#include "sync/print_task_queue.h"

#include <QDir>
#include <QProcess>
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

// The program up to the moment it is killed: an order with a line printed
// earlier and one the kitchen took up, and two lines sent now with their
// ticket queued; the printer has not taken it.
int runQueue(QCoreApplication &app)
{
    OrderFixture f(kRestaurant, u"token-1"_s, false);
    f.start();
    f.storeRestaurant();
    f.orderId = f.storeOrder(0, [](PosOrder &order) { order.code = u"T-7"_s; });
    storeLine(f.orderId, u"bread"_s, true);
    // Sent by another terminal, which is printing its ticket right now: the
    // mark came with the synchronisation.
    const PosOrderItem wine = storeLine(f.orderId, u"wine"_s);
    runTask(
        DB::rawUpdate(u"UPDATE pos_order_item SET status_kitchen = 1, sent_to_print = 1 WHERE local_id = ?"_s,
            {wine.localId}));
    PosOrderItem taken = storeLine(f.orderId, u"salad"_s);
    const PosOrderItem soup = storeLine(f.orderId, u"soup"_s);
    const PosOrderItem steak = storeLine(f.orderId, u"steak"_s);
    PrintTaskQueue queue(StoreContext([] { return std::optional<PosSession>(); }, *f.clock), 1h);
    f.openEngine();
    runTask(f.engine->dispatchToKitchen({{taken.localId, 1}}, {}, false, true));
    runTask(
        DB::rawUpdate(u"UPDATE pos_order_item SET status_kitchen = 2 WHERE local_id = ?"_s, {taken.localId}));
    const auto sent
        = runTask(f.engine->dispatchToKitchen({{soup.localId, 1}, {steak.localId, 2}}, {}, false, true));
    if (!sent || sent->size() != 2)
        return 2;
    auto task
        = std::make_shared<PrintTask>(f.orderId, PrintTaskType::kitchen, PrintTaskOptions {.printerNum = 1});
    task->items = *sent;
    queue.addOrderToPrint(task);
    say(u"queued "_s + f.env->documentsPath());
    for (const QString &marks : lineMarks())
        say(marks);
    return app.exec();
}

// A new start on the database left behind: the print queue starts, as the
// program's does, and the lines' marks are shown once it has looked.
int runRestart(QCoreApplication &app, const QString &documents)
{
    TestEnv env;
    DB::setDocumentsDirectory(documents);
    runTask(DB::init());
    FakeClock clock(QDateTime::currentDateTimeUtc());
    PrintTaskQueue queue(StoreContext([] { return std::optional<PosSession>(); }, clock), 1h);
    QSignalSpy released(&queue, &PrintTaskQueue::lostTicketsReleased);
    if (!released.wait(10000))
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
    say(u"queued tasks "_s + QString::number(queue.queue().size()));
    auto opening = DB::getDb();
    const DbHandle db = runTask(std::move(opening));
    const QList<KitchenTicketLine> journal = runTask(db.transaction(KitchenTicketJournal::read));
    QStringList uncertain;
    for (const KitchenTicketLine &line : journal) {
        if (line.state == KitchenTicketState::uncertain)
            uncertain.append(line.item);
    }
    say(u"uncertain "_s + QString::number(uncertain.size()));
    DB::close();
    Q_UNUSED(app);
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

} // namespace

class TestPrintRestart : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileTicketsWereQueued()
    {
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QCoreApplication::applicationFilePath(), {u"--queue"_s});
        QVERIFY(program.waitForStarted());
        QString documents;
        QStringList before;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                program.waitForReadyRead(100);
                const QStringList lines = QString::fromUtf8(program.peek(1 << 16)).split(u'\n');
                if (lines.size() < 7 || !lines.at(0).startsWith(u"queued "_s))
                    return false;
                documents = lines.at(0).mid(7);
                before = lines.mid(1, 5);
                return true;
            }(),
            60000);
        // Sent to the kitchen with the ticket queued: not offered any more.
        QCOMPARE(before,
            (QStringList {
                u"bread 0 1 0"_s, u"salad 2 0 1"_s, u"soup 1 0 1"_s, u"steak 1 0 1"_s, u"wine 1 0 1"_s}));

        program.kill(); // SIGKILL: no handler, no clean-up
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        // The killed program's temporary folder (its documents' parent).
        const auto removeFolder = qScopeGuard([&] {
            if (documents.endsWith(u"/Documents"_s))
                QDir(documents.chopped(10)).removeRecursively();
        });

        // Started again: the two lost lines are unsent again, so the kitchen
        // form offers them, marked as perhaps printed, and the staff are told
        // of the order; the printed line and the line the kitchen took keep
        // their state; the line another terminal is printing is left alone;
        // nothing is queued or printed by the start.
        QProcess::ExitStatus status = QProcess::CrashExit;
        const QStringList after = runProgram({u"--restart"_s, documents}, &status);
        QCOMPARE(status, QProcess::NormalExit);
        QCOMPARE(after,
            (QStringList {u"released 3 T-7"_s, u"bread 0 1 0"_s, u"salad 2 0 0"_s, u"soup 0 0 0"_s,
                u"steak 0 0 0"_s, u"wine 1 0 1"_s, u"queued tasks 0"_s, u"uncertain 3"_s}));

        // Once: a further start finds nothing to release.
        const QStringList again = runProgram({u"--restart"_s, documents});
        QCOMPARE(again.value(0), u"released 0 "_s);
        // The two lines the kitchen form offers keep their mark.
        QCOMPARE(again.mid(1), after.mid(1, 6) + QStringList {u"uncertain 2"_s});
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == u"--queue")
        return runQueue(app);
    if (arguments.value(1) == u"--restart")
        return runRestart(app, arguments.value(2));
    TestPrintRestart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_print_restart.moc"

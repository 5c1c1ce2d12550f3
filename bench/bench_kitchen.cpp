// The kitchen display's store with 200 open orders of 10 lines on one
// station:
//  - list floor: the orders statement and the lines statement, bare, on the
//    database worker;
//  - getOrders: the store's load, the same statements plus grouping the
//    lines by order, serving, option and product;
//  - change floor: the statements of one line's change, bare: reading the
//    line, the transaction of its updates, and re-reading the order's lines;
//  - changeStatus: the store's change of that line with its refresh of the
//    order.
// The summary prints each median beside its floor measured in the same run
// (goal: redrawn within one 16 ms frame after the queries).
#include "bench_median.h"
#include "db/db.h"
#include "goal_line.h"
#include "models/pos_menu.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "providers/kitchen_provider.h"
#include "run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace quelby;
using quelby::bench::median;
using quelby::test::runTask;
using namespace Qt::StringLiterals;

namespace {

// Builds a kitchen's open orders in a temporary database and times the store's load and its change
// of one line, each beside bare SQL for the same work. The first benchmark to ask for World
// creates it, with the store already loaded, and the others share it. Samples go both to the
// benchmark library and to the lists kept by times, from which main prints the medians. Since the
// change benchmarks alter the shared rows, they put their line back before each round, and main
// ends World itself in a set order.
const QString kRestaurant = u"bench-kitchen"_s;
constexpr int kOrders = 200;
constexpr int kLines = 10;
// The line both change benchmarks work on. It has to match the ids World builds: order 100 padded
// to four digits, then line index 3.
const QString kLine = u"order-0100-line-3"_s;

class StillClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 1), QTime(20, 0, 0)); }
};

std::vector<double> &times(int which)
{
    static std::vector<double> t[4];
    return t[which];
}
enum { kListFloor, kGetOrders, kChangeFloor, kChange };

// Lets work end that earlier calls left running. Each round waits for a small query and then
// delivers posted events; repeating it also gives time to work that such an event starts in turn.
void drain()
{
    for (int i = 0; i < 6; ++i) {
        runTask(DB::rawQuery({}, u"SELECT 1"_s));
        QCoreApplication::sendPostedEvents();
    }
}

struct World
{
    QTemporaryDir dir;
    StillClock clock;
    std::unique_ptr<KitchenProvider> store;

    World()
    {
        DB::setDocumentsDirectory(dir.path());
        QList<Row> menu;
        PosMenu category;
        category.id = u"cat"_s;
        category.restaurantId = kRestaurant;
        category.name = u"Mains"_s;
        // Only the category is given a station here; the 40 dishes are tied to it through
        // parentId.
        category.stationId = 1;
        menu << category.toJsonDB();
        for (int m = 0; m < 40; ++m) {
            PosMenu item;
            item.id = u"menu-%1"_s.arg(m);
            item.parentId = category.id;
            item.restaurantId = kRestaurant;
            item.name = u"Dish number %1"_s.arg(m);
            item.price = 4 + m * 0.5;
            menu << item.toJsonDB();
        }
        runTask(DB::insertRows(u"pos_menu"_s, menu));
        QList<Row> orders;
        QList<Row> lines;
        for (int o = 0; o < kOrders; ++o) {
            PosOrder order(u"order-%1"_s.arg(o, 4, 10, QChar(u'0')));
            order.restaurantId = kRestaurant;
            order.orderType = o % 3;
            order.statusKitchen = OrderStatusKitchen::processing;
            order.created = QDateTime(QDate(2024, 5, 1), QTime(8, 0))
                                .addSecs(o * 60)
                                .toString(u"yyyy-MM-dd HH:mm:ss"_s);
            orders << order.toJsonDB();
            for (int l = 0; l < kLines; ++l) {
                PosOrderItem line;
                line.restaurantId = kRestaurant;
                line.orderId = order.id;
                line.localId = order.id + u"-line-%1"_s.arg(l);
                line.menuId = u"menu-%1"_s.arg((o + l) % 40);
                line.name = u"Dish number %1"_s.arg((o + l) % 40);
                line.quantity = 1;
                line.split = 1;
                // Line indexes 3 and 7 start as delivered and the other eight as new, so each
                // order is loaded with mixed statuses.
                line.statusKitchen
                    = l % 4 == 3 ? OrderItemStatusKitchen::delivered : OrderItemStatusKitchen::isNew;
                line.kitchenFeed = 1 + l % 2;
                line.kitchenStartDate = order.created;
                lines << line.toJsonDB();
            }
        }
        runTask(DB::insertRows(u"pos_order"_s, orders));
        runTask(DB::insertRows(u"pos_order_item"_s, lines));
        store = std::make_unique<KitchenProvider>(clock, nullptr);
        PosSession session;
        session.id = u"u-bench"_s;
        session.roleId = Role::kitchen;
        session.restaurantId = kRestaurant;
        store->setSession(session);
        // The first load happens here, so that BM_ListFloor finds the order ids in the store.
        runTask(store->getOrders(false, true, 1));
        drain();
    }

    // Writes the row with plain SQL, past the store, so that each round starts from the same
    // stored status. Without it, from the second round on, the line would already have the status
    // being set.
    void resetLine() const
    {
        runTask(DB::rawUpdate(u"UPDATE pos_order_item SET status_kitchen = 1 WHERE local_id = ?"_s, {kLine}));
    }
};

// Made by the first benchmark that needs it, and ended by main before the
// application (its database folder goes with it).
std::unique_ptr<World> &worldSlot()
{
    static std::unique_ptr<World> w;
    return w;
}

World &world()
{
    std::unique_ptr<World> &w = worldSlot();
    if (!w)
        w = std::make_unique<World>();
    return *w;
}

// Times one call of step per iteration. The optional after runs when the sample is already taken,
// so its cost is not counted; as a plain function pointer it cannot take a capturing lambda.
template <class Step> void timed(benchmark::State &state, int which, Step step, void (*after)() = nullptr)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        step();
        const double seconds = t.nsecsElapsed() / 1e9;
        times(which).push_back(seconds);
        state.SetIterationTime(seconds);
        if (after)
            after();
    }
}

void BM_ListFloor(benchmark::State &state)
{
    World &w = world();
    QVariantList args;
    const QString orders = w.store->ordersStatement(args);
    QStringList ids;
    // The lines statement is made for the ids of the loaded orders. Both statements are composed
    // before the timing, so the floor holds the two queries and not the building of their SQL.
    for (const PosOrder &o : w.store->orders())
        ids << o.id;
    QVariantList lineArgs;
    const QString lines = w.store->linesStatement(ids, lineArgs);
    timed(state, kListFloor, [&] {
        benchmark::DoNotOptimize(runTask(DB::rawQuery(args, orders)).size());
        benchmark::DoNotOptimize(runTask(DB::rawQuery(lineArgs, lines)).size());
    });
    state.counters["orders"] = double(ids.size());
}

void BM_GetOrders(benchmark::State &state)
{
    World &w = world();
    // The load ends with its lists in place and the screen told; the check
    // for new orders it starts then runs on the database worker after it,
    // and is let end untimed, or the next round's statements would wait
    // behind it and count it as their own.
    timed(
        state, kGetOrders, [&] { runTask(w.store->getOrders()); }, &drain);
}

void BM_ChangeFloor(benchmark::State &state)
{
    World &w = world();
    QVariantList lineArgs;
    const QString lines = w.store->linesStatement({u"order-0100"_s}, lineArgs);
    // This loop does not use timed, because the reset must come before the clock starts and timed
    // has a hook only after the step.
    for (auto _ : state) {
        w.resetLine();
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(
            runTask(DB::rawQuery({kLine}, u"SELECT * FROM pos_order_item WHERE local_id = ?"_s)).size());
        DbHandle db = runTask(DB::getDb());
        runTask(db.transaction([](DbConnection &c) {
            c.rawUpdate(u"UPDATE pos_order_item SET status_kitchen = ? WHERE local_id = ?"_s, {2, kLine});
            // This update is for lines below the changed one. With 0 bound, the item_parent_id
            // branch cannot match, so only rows whose local_parent_id is kLine would change; the
            // tests against 0 and '' keep lines without a parent out.
            c.rawUpdate(u"UPDATE pos_order_item SET status_kitchen = ? WHERE (item_parent_id <> 0 AND "_s
                        u"item_parent_id = ?) OR (local_parent_id <> '' AND local_parent_id = ?)"_s,
                {2, 0, kLine});
            c.rawUpdate(u"UPDATE pos_order SET updated = ?, sync_date = 0 WHERE id = ?"_s,
                {u"2024-05-01 20:00:00"_s, u"order-0100"_s});
        }));
        benchmark::DoNotOptimize(runTask(DB::rawQuery(lineArgs, lines)).size());
        const double seconds = t.nsecsElapsed() / 1e9;
        times(kChangeFloor).push_back(seconds);
        state.SetIterationTime(seconds);
    }
}

void BM_ChangeStatus(benchmark::State &state)
{
    World &w = world();
    PosOrderItem line;
    // Only the local id is filled in, so the store gets no other detail of the line from the
    // caller.
    line.localId = kLine;
    for (auto _ : state) {
        w.resetLine();
        QElapsedTimer t;
        t.start();
        const bool changed
            = runTask(w.store->changeStatus(line, OrderItemStatusKitchen::processing, 0, false));
        const double seconds = t.nsecsElapsed() / 1e9;
        times(kChange).push_back(seconds);
        state.SetIterationTime(seconds);
        // Checked after the sample is taken, so the test is not timed. A refused change shows as
        // an error in the library's table.
        if (!changed)
            state.SkipWithError("the change was refused");
    }
}

QString ms(double seconds)
{
    return QString::number(seconds * 1000, 'f', 2) + u" ms"_s;
}

} // namespace

// Benchmarks run in the order they are registered, so World is normally built in BM_ListFloor,
// before its timed loop, and stays out of the times.
BENCHMARK(BM_ListFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_GetOrders)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ChangeFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ChangeStatus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    QTextStream out(stdout);
    out << Qt::endl
        << "kitchen display, 200 open orders of 10 lines, medians beside their bare SQL:" << Qt::endl;
    const auto report = [&out](const char *what, int which, int floor) {
        const double value = median(times(which));
        const double base = median(times(floor));
        if (value <= 0 || base <= 0)
            return;
        out << "  " << what << ": " << ms(value) << " against " << ms(base) << " (x"
            << QString::number(value / base, 'f', 2) << ")" << Qt::endl;
        // The goal is a difference and not a ratio: a load of 21 ms over a floor of 9 ms prints
        // x2.33 and still meets it, being 12 ms over. The medians are in seconds, hence 0.016.
        bench::printGoalLine({.measure = what,
            .value = value * 1000,
            .floor = base * 1000,
            .goal = "under 16 ms over the floor",
            .met = value - base < 0.016});
    };
    report("getOrders", kGetOrders, kListFloor);
    report("changeStatus with its refresh", kChange, kChangeFloor);
    // The slot is empty if no benchmark ran, and then there is nothing to end. Otherwise the order
    // counts: the store goes while the database is still open, the database closes while its
    // folder still exists, and the folder goes with World, all before app is destroyed at the end
    // of main.
    if (std::unique_ptr<World> &w = worldSlot()) {
        w->store.reset();
        DB::close();
        w.reset();
    }
    return 0;
}

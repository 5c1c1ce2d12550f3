// The open-order list with 500 open orders of 10 lines each:
//  - floor: the list's bare SQL statement (totals, dish names and counters
//    in one statement) run on the database worker;
//  - reload: OrdersProvider::getOrders, the statement plus reading the rows
//    into orders and marking earlier days;
//  - screen refresh: the orders screen (1280 px, offscreen) taking the
//    reloaded list after one order has changed, with its layout pass and one
//    paint, i.e. the frame that follows the query.
// The summary prints each median beside the floor measured in the same run
// (goal: the screen refresh under one 16 ms frame after the query).
#include "bench_median.h"
#include "db/db.h"
#include "goal_line.h"
#include "models/pos_menu.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_restaurant.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "run_task.h"
#include "screens/orders/orders_screen.h"
#include "services/app_context.h"
#include "widget/theme.h"

#include <QApplication>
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

const QString kRestaurant = u"bench-restaurant"_s;
constexpr int kOrders = 500;
constexpr int kLines = 10;

// By this clock every order of the world is from today, whatever the real date of the run: the
// last one, number 499, is created at 08:00 plus 499 minutes, which is 16:19, still before 20:00.
class StillClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 1), QTime(20, 0, 0)); }
};

// Samples in seconds, one per iteration, here and in the two lists below. They are kept apart from
// the benchmark library's own figures so that main can take medians of the raw values after the
// run.
std::vector<double> &floorTimes()
{
    static std::vector<double> t;
    return t;
}
std::vector<double> &reloadTimes()
{
    static std::vector<double> t;
    return t;
}
std::vector<double> &refreshTimes()
{
    static std::vector<double> t;
    return t;
}

// Lets follow-up work settle between steps: each round waits for a trivial query and then delivers
// the posted events. It repeats because a delivered event may itself start another query or post
// another event.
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
    // Declared before the tree, which is given its address through the options, so the clock
    // outlives it.
    StillClock clock;
    AppContext context;
    std::unique_ptr<ProviderTree> tree;
    OrdersProvider *store = nullptr;
    int changes = 0;

    World()
    {
        // Has to come before the first insert below, so that the rows go into the temporary
        // directory.
        DB::setDocumentsDirectory(dir.path());
        context.setClock(clock);
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.currency = u"EUR"_s;
        restaurant.serviceCharge = 10;
        runTask(DB::insert(u"pos_restaurant"_s, restaurant.toJsonDB()));
        QList<Row> menu;
        for (int m = 0; m < 40; ++m) {
            PosMenu item;
            item.id = u"menu-%1"_s.arg(m);
            item.restaurantId = kRestaurant;
            item.name = u"Dish number %1"_s.arg(m);
            item.price = 4 + m * 0.5;
            menu << item.toJsonDB();
        }
        runTask(DB::insertRows(u"pos_menu"_s, menu));
        QList<Row> orders;
        QList<Row> lines;
        for (int o = 0; o < kOrders; ++o) {
            // The number is padded to four digits, so order 250 is "order-0250", the id that
            // changeOneOrder updates.
            PosOrder order(u"order-%1"_s.arg(o, 4, 10, QChar(u'0')));
            order.restaurantId = kRestaurant;
            order.orderType = o % 3;
            order.tableId = u"table-%1"_s.arg(o % 40);
            order.created = QDateTime(QDate(2024, 5, 1), QTime(8, 0)).addSecs(o * 60).toString(
                u"yyyy-MM-dd HH:mm:ss"_s);
            order.updated = order.created;
            // Orders whose number divides by 7 carry a comment: 0, 7, 14 and so on up to 497.
            // Order 250 starts without one.
            order.comment = o % 7 ? QString() : u"Allergic to nuts"_s;
            orders << order.toJsonDB();
            for (int l = 0; l < kLines; ++l) {
                PosOrderItem line;
                line.restaurantId = kRestaurant;
                line.orderId = order.id;
                line.localId = order.id + u"-line-%1"_s.arg(l);
                // Ten neighbouring dishes of the 40, wrapping at the end: order 35 takes dishes 35
                // to 39 and then 0 to 4. With fewer lines than dishes, no order repeats a dish.
                line.menuId = u"menu-%1"_s.arg((o + l) % 40);
                line.name = u"Dish number %1"_s.arg((o + l) % 40);
                line.price = 5;
                // Quantities run 1, 2, 3, 1 and so on, so the ten lines hold 19 units, or 95 at
                // the price of 5.
                line.quantity = 1 + l % 3;
                line.split = 1;
                line.printed = true;
                lines << line.toJsonDB();
            }
        }
        runTask(DB::insertRows(u"pos_order"_s, orders));
        runTask(DB::insertRows(u"pos_order_item"_s, lines));

        ProviderTree::Options options;
        options.clock = &clock;
        // The session is set by hand below instead.
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = std::make_unique<ProviderTree>(options);
        store = &OrdersProvider::addTo(*tree, clock);
        PosSession session;
        session.id = u"u-bench"_s;
        session.roleId = Role::manager;
        session.token = u"bench"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        // The restaurant row inserted above is read under this session, and the order store gets
        // the same session before its first load. That load is made here so that the benchmarks
        // start from a filled store.
        tree->restaurant().setSession(session);
        runTask(tree->restaurant().getRestaurant());
        store->setSession(session);
        drain();
        runTask(store->getOrders());
        drain();
    }

    // One order changes, as an edit on another screen would leave it.
    void changeOneOrder()
    {
        // The counter makes each call write values not used before: the first sets 19:00:01 and
        // "Change 1", the second 19:00:02 and "Change 2". Only the database row changes here; the
        // store sees it at its next getOrders.
        ++changes;
        const QString updated = QDateTime(QDate(2024, 5, 1), QTime(19, 0)).addSecs(changes).toString(
            u"yyyy-MM-dd HH:mm:ss"_s);
        runTask(DB::rawUpdate(u"UPDATE pos_order SET updated = ?, comment = ? WHERE id = ?"_s,
            {updated, u"Change %1"_s.arg(changes), u"order-0250"_s}));
    }
};

World &world()
{
    static World *w = new World; // lives until the process ends
    return *w;
}

void BM_Floor(benchmark::State &state)
{
    World &w = world();
    QVariantList args;
    // Fills args with the values bound to the statement, so it must run before the query. Building
    // the text stays outside the timing.
    const QString sql = w.store->ordersStatement(args);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QList<Row> rows = runTask(DB::rawQuery(args, sql));
        floorTimes().push_back(t.nsecsElapsed() / 1e9);
        benchmark::DoNotOptimize(rows.size());
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

void BM_Reload(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        runTask(w.store->getOrders());
        reloadTimes().push_back(t.nsecsElapsed() / 1e9);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        // Runs after the time is taken, so events left by this reload are not charged to the next
        // one.
        drain();
    }
    state.counters["orders"] = double(w.store->orders().size());
}

// Times two stretches and adds them: the screen's handlers while the store notifies, and then the
// frame. The query between the edit and the notification is left out.
void BM_ScreenRefresh(benchmark::State &state)
{
    World &w = world();
    qint64 spent = 0;
    QElapsedTimer clock;
    // Connected before the screen's own handlers and after them, so the
    // difference is what the screen does with each notification.
    QMetaObject::Connection before
        = QObject::connect(w.store, &OrdersProvider::changed, [&clock] { clock.start(); });
    auto *screen = new OrdersScreen(w.context, *w.tree);
    // Qt calls the slots of a signal in the order they were connected. The sum also covers a
    // reload that notifies more than once.
    QMetaObject::Connection after = QObject::connect(
        w.store, &OrdersProvider::changed, [&clock, &spent] { spent += clock.nsecsElapsed(); });
    screen->resize(1280, 800);
    screen->show();
    drain();
    // A full load and its events reach the new screen before the loop, so that its first showing
    // is not counted as a refresh.
    runTask(w.store->getOrders());
    drain();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w.changeOneOrder();
        // Cleared after the edit, so only notifications from the reload and the drain count.
        spent = 0;
        runTask(w.store->getOrders());
        drain();
        QElapsedTimer frame;
        frame.start();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Deferred deletions are asked for by type because a plain sendPostedEvents() can hold
        // them back until control returns to an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Paints at once, inside the timed stretch, where update() would only queue the paint.
        screen->repaint();
        const double seconds = (spent + frame.nsecsElapsed()) / 1e9;
        refreshTimes().push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["rows"] = double(screen->rows().size());
    // Both lambdas refer to local variables of this function, while the store lives on. A later
    // notification would write to variables that no longer exist.
    QObject::disconnect(before);
    QObject::disconnect(after);
    delete screen;
}

} // namespace

// Manual time makes the library report what SetIterationTime was given, leaving out the drains and
// the edit. The fixed count gives 30 samples per run. The refresh comes last, as it is the one
// that alters the data.
BENCHMARK(BM_Floor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Reload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ScreenRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Theme::apply(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double floor = median(floorTimes());
    QTextStream out(stdout);
    out << Qt::endl << "orders list, 500 open orders of 10 lines, medians beside the bare query (floor):" << Qt::endl;
    // The floor divides both ratios below, so without a positive one no result is printed.
    if (floor > 0) {
        out << "  floor (list statement): " << QString::number(floor * 1000, 'f', 2) << " ms" << Qt::endl;
        const double reload = median(reloadTimes());
        if (reload > 0) {
            out << "  store reload: " << QString::number(reload * 1000, 'f', 2) << " ms (x"
                << QString::number(reload / floor, 'f', 2) << ")" << Qt::endl;
            bench::printGoalLine({.measure = "store reload", .value = reload * 1000, .floor = floor * 1000});
        }
        const double refresh = median(refreshTimes());
        if (refresh > 0) {
            out << "  screen refresh after one order changed: " << QString::number(refresh * 1000, 'f', 2)
                << " ms (x" << QString::number(refresh / floor, 'f', 2) << " of the floor; goal under 16 ms)"
                << Qt::endl;
            // The median is in seconds, so it is compared with 0.016 but printed times 1000:
            // 0.0123 shows as 12.30 ms and meets the goal.
            bench::printGoalLine({.measure = "screen refresh after one order changed", .value = refresh * 1000,
                .floor = floor * 1000, .goal = "under 16 ms", .met = refresh < 0.016});
        }
    }
    return 0;
}

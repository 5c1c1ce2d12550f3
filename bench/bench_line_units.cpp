// An order of 20 lines opened and edited by the order engine, with one line
// of 1,000,000 units (as another till or the server can bring one) beside
// the same order whose line has one unit. The edit raises and lowers another
// line of the order, as a waiter does beside the large line. The floor of
// each measure is the same work on the order of one unit: the large line
// must cost what any line costs. The goal is within 3 times the floor.
#include "db/db.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_restaurant.h"
#include "orders/order_provider.h"
#include "run_task.h"
#include "test_db_env.h"

#include <QCoreApplication>

#include "goal_line.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

using test::runTask;

const QString kRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a03"_s;
constexpr int kLines = 20;
constexpr qint64 kLarge = 1'000'000;

struct Fixture
{
    test::TestDbEnv env;
    OrderProvider engine;
    std::map<qint64, QString> orders; // by the units of the large line
    std::map<qint64, PosOrderItem> beside;

    Fixture()
    {
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        runTask(DB::insert(u"pos_restaurant"_s, restaurant.toJsonDB()));
        for (qint64 units : {qint64(1), kLarge})
            orders[units] = addOrder(units);
        PosSession session;
        session.id = u"u-owner"_s;
        session.restaurantId = kRestaurant;
        session.deviceId = u"bench-device"_s;
        engine.setSession(session);
        for (const auto &[units, orderId] : orders) {
            open(units);
            if (engine.items().size() != kLines || engine.items().first().quantity != units)
                throw std::runtime_error("the order did not load");
            beside[units] = engine.items().at(kLines / 2);
        }
    }

    static QString addOrder(qint64 units)
    {
        const QString orderId = newTimeUuid();
        PosOrder order(orderId);
        order.restaurantId = kRestaurant;
        order.tableId = u"t1"_s;
        order.created = u"2024-05-01 13:00:00"_s;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        QList<PosOrderItem> lines;
        for (int i = 0; i < kLines; ++i) {
            PosOrderItem line(
                u"menu-%1"_s.arg(i), u"Dish %1"_s.arg(i), 4.5 + i % 7, i == 0 ? units : 1 + i % 3, 1);
            line.restaurantId = kRestaurant;
            line.localId = newTimeUuid();
            line.orderId = orderId;
            line.menuParentId = u"cat-%1"_s.arg(i % 4);
            // The large line comes as another till wrote it; no part is cut here.
            if (i > 0)
                line.prepareQtyParts();
            line.grouping = 0;
            lines.append(line);
        }
        runTask(DB::insertList(u"pos_order_item"_s, lines));
        return orderId;
    }

    void open(qint64 units)
    {
        runTask(engine.getOrder(orders.at(units), RestaurantIntegration::menuOrder, true));
    }
};

std::unique_ptr<Fixture> g_fixture;

Fixture &fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void openOrder(benchmark::State &state, qint64 units)
{
    Fixture &f = fixture();
    for (auto _ : state)
        f.open(units);
    if (f.engine.items().size() != kLines)
        state.SkipWithError("the order did not open");
}

void editBeside(benchmark::State &state, qint64 units)
{
    Fixture &f = fixture();
    f.open(units);
    const PosOrderItem line = f.beside.at(units);
    bool raise = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(raise ? runTask(f.engine.clcPlus(line)) : runTask(f.engine.clcMinus(line)));
        raise = !raise;
    }
    if (!raise)
        runTask(f.engine.clcMinus(line));
    if (f.engine.items().first().quantity != units)
        state.SkipWithError("the large line changed");
}

std::string nameOf(const char *measure, qint64 units)
{
    return std::string(measure) + "/" + std::to_string(units);
}

void registerAll()
{
    for (qint64 units : {qint64(1), kLarge}) {
        for (const auto &[measure, fn] :
            {std::pair {"BM_OpenOrder", &openOrder}, std::pair {"BM_EditBeside", &editBeside}}) {
            benchmark::RegisterBenchmark(nameOf(measure, units).c_str(), fn, units)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(9)
                ->ReportAggregatesOnly(true);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_fixture.reset();
    for (const char *measure : {"BM_OpenOrder", "BM_EditBeside"}) {
        const auto floor = reporter.medians.find(nameOf(measure, 1));
        const auto large = reporter.medians.find(nameOf(measure, kLarge));
        if (floor == reporter.medians.end() || large == reporter.medians.end() || floor->second <= 0)
            continue;
        const std::string name = std::string(measure) + " with a line of 1,000,000 units, beside one unit";
        std::printf("%s: median %.3f ms; one unit: median %.3f ms; ratio %.2f\n", name.c_str(), large->second,
            floor->second, large->second / floor->second);
        bench::printGoalLine({.measure = name.c_str(),
            .value = large->second,
            .floor = floor->second,
            .goal = "within 3x one unit",
            .met = large->second < 3 * floor->second});
    }
    DB::close();
    return 0;
}

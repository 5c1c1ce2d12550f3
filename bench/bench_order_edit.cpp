// One cart edit of the order engine on an open order of 100 lines: the edit
// lock check against a lock this terminal holds, the transaction, the swap of
// the lines, the totals and the notification. The edits take turns raising the
// line by one and lowering it again, so every edit meets the same line of 3 or
// 4 units: a line raised on every edit would reach thousands of units, and its
// cost (one part per unit) would follow how many edits the run managed. The
// floor is the bare UPDATE of that line's quantity on the same connection.
// The program prints both medians and their ratio.
#include "db/db.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_restaurant.h"
#include "network/network.h"
#include "orders/order_provider.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "test_db_env.h"

#include <QCoreApplication>
#include <QHostAddress>

#include "goal_line.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

using test::runTask;

const QString kRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
constexpr int kLines = 100;

struct Fixture
{
    test::StandinHosts hosts;
    test::TestDbEnv env;
    OrderProvider engine;
    QString orderId = newTimeUuid();
    PosOrderItem edited;

    Fixture()
    {
        hosts.signIn(u"bench-token"_s);
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.waitLockTime = 5;
        runTask(DB::insert(u"pos_restaurant"_s, restaurant.toJsonDB()));
        PosOrder order(orderId);
        order.restaurantId = kRestaurant;
        order.tableId = u"t1"_s;
        order.created = u"2024-05-01 13:00:00"_s;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        PosTaxData vat;
        vat.id = 1;
        vat.name = u"VAT"_s;
        vat.taxType = TaxType::valueAdded;
        vat.percent = 10;
        QList<PosOrderItem> lines;
        for (int i = 0; i < kLines; ++i) {
            PosOrderItem line(u"menu-%1"_s.arg(i), u"Dish %1"_s.arg(i), 4.5 + i % 7, 1 + i % 3, 1);
            line.restaurantId = kRestaurant;
            line.localId = newTimeUuid();
            line.orderId = orderId;
            line.taxData = {vat};
            line.prepareQtyParts();
            line.calculateTax();
            lines.append(line);
        }
        runTask(DB::insertList(u"pos_order_item"_s, lines));

        PosSession session;
        session.id = u"u-owner"_s;
        session.token = u"bench-token"_s;
        session.restaurantId = kRestaurant;
        session.deviceId = u"bench-device"_s;
        engine.setSession(session);
        runTask(engine.getOrder(orderId, RestaurantIntegration::menuOrder, true));
        if (engine.items().size() != kLines)
            throw std::runtime_error("the order did not load");
        // This terminal takes the lock once; every edit below finds it held.
        runTask(engine.loadOrderLock(true, u"edit"_s));
        if (!engine.orderLock() || engine.locked())
            throw std::runtime_error("no lock of this terminal");
        edited = engine.items().at(kLines / 2);
    }
};

std::unique_ptr<Fixture> g_fixture;

Fixture &fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_BareUpdate(benchmark::State &state)
{
    Fixture &f = fixture();
    const DbHandle db = runTask(DB::getDb());
    const QString localId = f.edited.localId;
    qint64 quantity = 1;
    for (auto _ : state) {
        ++quantity;
        runTask(db.run([localId, quantity](DbConnection &c) {
            return c.rawUpdate(
                u"UPDATE pos_order_item SET quantity = ? WHERE local_id = ?"_s, {quantity, localId});
        }));
    }
}

void BM_CartEdit(benchmark::State &state)
{
    Fixture &f = fixture();
    const qint64 base = f.edited.quantity;
    bool raise = true;
    for (auto _ : state) {
        const qint64 quantity
            = raise ? runTask(f.engine.clcPlus(f.edited)) : runTask(f.engine.clcMinus(f.edited));
        benchmark::DoNotOptimize(quantity);
        raise = !raise;
    }
    // An odd count of edits leaves the line raised: the next run starts from the same line.
    if (!raise)
        runTask(f.engine.clcMinus(f.edited));
    const QList<PosOrderItem> &lines = f.engine.items();
    const auto found = std::find_if(lines.cbegin(), lines.cend(),
        [&f](const PosOrderItem &line) { return line.localId == f.edited.localId; });
    if (found == lines.cend() || found->quantity != base)
        state.SkipWithError("the edited line did not come back to its quantity");
    else if (f.engine.locked()
        || f.hosts.balancer().requests(u"/pos/sync-pos-lock/"_s + kRestaurant).size() != 2)
        state.SkipWithError("the edits asked the server about the lock");
}

} // namespace

BENCHMARK(BM_BareUpdate)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CartEdit)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
        co_return QList<QHostAddress> {QHostAddress::LocalHost};
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_fixture.reset();
    const auto floor = reporter.medians.find("BM_BareUpdate");
    const auto edit = reporter.medians.find("BM_CartEdit");
    if (floor != reporter.medians.end() && edit != reporter.medians.end() && floor->second > 0) {
        std::printf("cart edit on %d lines: median %.3f ms; bare UPDATE floor: median %.3f ms; ratio %.2f\n",
            kLines, edit->second, floor->second, edit->second / floor->second);
        bench::printGoalLine({.measure = "cart edit on 100 lines, beside the bare UPDATE",
            .value = edit->second,
            .floor = floor->second,
            .goal = "under 5 ms",
            .met = edit->second < 5.0});
    }
    DB::close();
    return 0;
}

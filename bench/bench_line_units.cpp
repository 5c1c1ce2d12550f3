// An order of 20 lines opened and edited by the order engine, with one line
// of 1,000,000 units (as another till or the server can bring one) beside
// the same order whose line has one unit. The edit raises and lowers another
// line of the order, as a waiter does beside the large line. The floor of
// each measure is the same work on the order of one unit: the large line
// must cost what any line costs. The goal is within 3 times the floor.
// Beside them, a deal for an amount (one unit free for every 25.00 bought)
// given on an order of one line of 9,999 units, against the same on a line
// of one deal's 4 units: the deals of the line cost what one deal does. The
// two deals are given one after the other in each round (which goes first
// alternates), each on a fresh order whose making and opening are not
// measured; each is timed by the process's CPU time (the window's thread and
// the database thread both work for it, and the other programs running on
// the machine do not stretch it) and by the wall clock. The figure is the
// middle of the rounds' ratios of CPU time; the wall-clock ratio is given
// beside it.
#include "db/db.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_menu.h"
#include "models/pos_promotion.h"
#include "models/pos_restaurant.h"
#include "orders/order_provider.h"
#include "run_task.h"
#include "test_db_env.h"

#include <QCoreApplication>

#include "bench_median.h"
#include "goal_line.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

using test::runTask;

const QString kRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a03"_s;
constexpr int kLines = 20;
constexpr qint64 kLarge = 1'000'000;
// The deal: 3 units of 10.00 reach its amount, and one more is free.
constexpr qint64 kDealPromotion = 7;
constexpr qint64 kOneDeal = 4;
constexpr qint64 kDealUnits = 9'999;
constexpr int kDealRounds = 15;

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

    // A new empty order at the table; its id.
    static QString newOrder(const QString &tableId)
    {
        const QString orderId = newTimeUuid();
        PosOrder order(orderId);
        order.restaurantId = kRestaurant;
        order.tableId = tableId;
        order.created = u"2024-05-01 13:00:00"_s;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        return orderId;
    }

    static QString addOrder(qint64 units)
    {
        const QString orderId = newOrder(u"t1"_s);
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

    // Made at the first deal measure, so the other measures open their
    // orders without it.
    bool dealMade = false;
    void addDealPromotion()
    {
        if (dealMade)
            return;
        dealMade = true;
        PosPromotion p;
        p.id = kDealPromotion;
        p.restaurantId = kRestaurant;
        p.name = u"One free for every 25"_s;
        p.customerReceive = PromotionCustomerReceive::buyXGetYFree;
        p.participants = PromotionParticipants::allVisitors;
        p.dayMon = p.dayTue = p.dayWed = p.dayThu = p.dayFri = p.daySat = p.daySun = true;
        p.promotionTimes = {PosPromotionTime {{}, u"0:0"_s, u"23:59"_s}};
        p.numberOfProducts = 1;
        PosPromotionCondition condition;
        condition.menuId = u"deal"_s;
        condition.byHowMuch = 25;
        p.conditions = {condition};
        runTask(DB::insert(u"pos_promotion"_s, p.toJsonDB()));
        PosMenu product;
        product.id = u"deal"_s;
        product.restaurantId = kRestaurant;
        product.parentId = u"cat-deal"_s;
        product.name = u"Deal dish"_s;
        product.price = 10;
        runTask(DB::insert(u"pos_menu"_s, product.toJsonDB()));
    }

    // A new order of one line of the deal's product, opened.
    void openDealOrder(qint64 units)
    {
        addDealPromotion();
        const QString orderId = newOrder(u"t2"_s);
        PosOrderItem line(u"deal"_s, u"Deal dish"_s, 10, units, 1);
        line.restaurantId = kRestaurant;
        line.localId = newTimeUuid();
        line.orderId = orderId;
        line.menuParentId = u"cat-deal"_s;
        line.prepareQtyParts();
        runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
        runTask(engine.getOrder(orderId, RestaurantIntegration::menuOrder, true));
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

// The CPU time the whole process has used (seconds).
double processCpu()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Each round's times of the deals (seconds), by the units of the line.
struct DealTimes
{
    std::map<qint64, std::vector<double>> cpu;
    std::map<qint64, std::vector<double>> wall;
};

DealTimes &dealTimes()
{
    static DealTimes times;
    return times;
}

// The deal given on a fresh order of one line of `units`; the order's making
// and opening are not measured. False when the deals were not given.
bool giveDeal(Fixture &f, qint64 units, bool keep)
{
    f.openDealOrder(units);
    const auto found = std::find_if(f.engine.promo().cbegin(), f.engine.promo().cend(),
        [](const PosPromotion &p) { return p.id == kDealPromotion; });
    if (found == f.engine.promo().cend())
        return false;
    const PosPromotion deal = *found;
    QElapsedTimer wall;
    const double cpu = processCpu();
    wall.start();
    benchmark::DoNotOptimize(runTask(f.engine.applyPromocode(deal)));
    const double wallTook = double(wall.nsecsElapsed()) / 1e9;
    const double cpuTook = processCpu() - cpu;
    if (keep) {
        dealTimes().cpu[units].push_back(cpuTook);
        dealTimes().wall[units].push_back(wallTook);
    }
    qint64 free = 0;
    for (const PosOrderItem &l : f.engine.items())
        free += l.promoId == kDealPromotion ? l.quantity : 0;
    return free == units / kOneDeal;
}

// Rounds of one deal and of the deals of the large line; a first round that
// is not kept readies what the first application reads once.
void giveDeals(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!giveDeal(f, kOneDeal, false) || !giveDeal(f, kDealUnits, false)) {
        state.SkipWithError("the deals were not given");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        const bool largeFirst = round++ % 2 == 1;
        for (const qint64 units : {largeFirst ? kDealUnits : kOneDeal, largeFirst ? kOneDeal : kDealUnits}) {
            if (!giveDeal(f, units, true)) {
                state.SkipWithError("the deals were not given");
                return;
            }
        }
        state.SetIterationTime(dealTimes().wall[kOneDeal].back() + dealTimes().wall[kDealUnits].back());
    }
}

std::string nameOf(const char *measure, qint64 units)
{
    return std::string(measure) + "/" + std::to_string(units);
}

// Nine repetitions, the median kept for the ratios.
void registerMedian(const char *measure, void (*fn)(benchmark::State &, qint64), qint64 units)
{
    benchmark::RegisterBenchmark(nameOf(measure, units).c_str(), fn, units)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
}

void registerAll()
{
    for (qint64 units : {qint64(1), kLarge}) {
        registerMedian("BM_OpenOrder", &openOrder, units);
        registerMedian("BM_EditBeside", &editBeside, units);
    }
    benchmark::RegisterBenchmark("BM_GiveDeals", &giveDeals)
        ->UseManualTime()
        ->Iterations(kDealRounds)
        ->Unit(benchmark::kMillisecond);
}

// Prints a measure's large case against its floor, and its goal of 3x.
void printRatio(const bench::MedianReporter &reporter, const char *measure, qint64 floorUnits,
    qint64 largeUnits, const std::string &name, const char *floorName, const char *goal)
{
    const auto floor = reporter.medians.find(nameOf(measure, floorUnits));
    const auto large = reporter.medians.find(nameOf(measure, largeUnits));
    if (floor == reporter.medians.end() || large == reporter.medians.end() || floor->second <= 0)
        return;
    std::printf("%s: median %.3f ms; %s: median %.3f ms; ratio %.2f\n", name.c_str(), large->second,
        floorName, floor->second, large->second / floor->second);
    bench::printGoalLine({.measure = name.c_str(),
        .value = large->second,
        .floor = floor->second,
        .goal = goal,
        .met = large->second < 3 * floor->second});
}

// The deals' figures: by CPU time (the goal's) and by the wall clock, each
// the middle of the rounds' ratios, with their spread.
void printDeals()
{
    const DealTimes &t = dealTimes();
    const auto line = [](const std::map<qint64, std::vector<double>> &times, const char *what, bool goal) {
        const auto one = times.find(kOneDeal);
        const auto large = times.find(kDealUnits);
        if (one == times.end() || large == times.end() || one->second.empty())
            return;
        std::vector<double> ratios;
        for (size_t i = 0; i < one->second.size() && i < large->second.size(); ++i)
            ratios.push_back(large->second[i] / one->second[i]);
        const double ratio = bench::median(ratios);
        const double value = bench::median(large->second) * 1000;
        const double floor = bench::median(one->second) * 1000;
        std::printf(
            "BM_GiveDeals by %s: 9,999 units median %.3f ms; one deal median %.3f ms; ratio median %.2f "
            "(rounds %.2f..%.2f, %zu rounds)\n",
            what, value, floor, ratio, *std::min_element(ratios.begin(), ratios.end()),
            *std::max_element(ratios.begin(), ratios.end()), ratios.size());
        const std::string measure
            = std::string("BM_GiveDeals of an amount on a line of 9,999 units, beside one deal's 4 (") + what
            + ")";
        // The goal line's value and floor are the medians, its ratio theirs.
        bench::printGoalLine({.measure = measure.c_str(),
            .value = value,
            .floor = floor,
            .goal = goal ? "within 3x one deal" : nullptr,
            .met = value < 3 * floor});
    };
    line(t.cpu, "process CPU time", true);
    line(t.wall, "wall clock", false);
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
    printDeals();
    for (const char *measure : {"BM_OpenOrder", "BM_EditBeside"}) {
        printRatio(reporter, measure, 1, kLarge,
            std::string(measure) + " with a line of 1,000,000 units, beside one unit", "one unit",
            "within 3x one unit");
    }
    DB::close();
    return 0;
}

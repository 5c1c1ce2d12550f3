// The promotions of an open order of 200 lines against 30 promotions: every
// promotion's flags and counts evaluated, and that evaluation with the
// re-check of the applied promotions as it runs after each cart change, on
// lines one of which changed just before (so nothing counted before the
// change may be reused). Two layouts: a guest on every line with 3
// promotions applied, and the worst one, no guests (nothing keeps the lines
// of a product apart) with 8 applied. The floor is one count of the order's
// lines by product and category, which any evaluation must make at least
// once. The program prints the medians and their ratios to the floor; the
// goal is a re-check under 5 ms in either layout.
#include "db/db.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_restaurant.h"
#include "orders/order_provider.h"
#include "promotions/promo_stats.h"
#include "run_task.h"
#include "test_db_env.h"

#include <QCoreApplication>

#include "goal_line.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace quelby {
// Changes one of the engine's lines between the measured re-checks, as a
// cart edit changes them, without the edit's own re-check running first.
class OrderProviderTest
{
public:
    static void touchLine(OrderProvider &engine, int round)
    {
        PosOrderItem &line = engine._items[round % engine._items.size()];
        line.comment = u"round %1"_s.arg(round);
    }
};
} // namespace quelby

namespace {

using test::runTask;

const QString kRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02"_s;
constexpr int kLines = 200;
constexpr int kPromotions = 30;
constexpr int kProducts = 40;

// Where the lines stand and how many promotions are applied to them.
struct Layout
{
    const char *name;
    bool guests; // a guest on every line keeps the lines of a product apart
    int applied;
};
constexpr Layout kLayouts[] = {{"guests, 3 applied", true, 3}, {"no guests, 8 applied", false, 8}};

PosPromotion promotionNo(int i)
{
    PosPromotion p;
    p.id = i + 1;
    p.restaurantId = kRestaurant;
    p.name = u"Promotion %1"_s.arg(i);
    p.participants = PromotionParticipants::allVisitors;
    p.dayMon = p.dayTue = p.dayWed = p.dayThu = p.dayFri = p.daySat = p.daySun = true;
    p.promotionTimes = {PosPromotionTime {{}, u"0:0"_s, u"23:59"_s}};
    p.discountPercentage = 5 + i % 20;
    p.fixedDiscount = 0.5;
    const PromotionCustomerReceive kinds[] = {PromotionCustomerReceive::discountRateForPromotionalProducts,
        PromotionCustomerReceive::fixedDiscountForEachPromotionalProduct,
        PromotionCustomerReceive::buyXGetYFree, PromotionCustomerReceive::rewardsForSpecificProducts};
    p.customerReceive = kinds[i % 4];
    p.numberOfProducts = 1;
    p.conditionType = i % 2 ? PromotionConditionType::and_ : PromotionConditionType::or_;
    for (int c = 0; c < 3; ++c) {
        PosPromotionCondition condition;
        condition.menuId = c == 2 ? u"cat-%1"_s.arg(i % 4) : u"menu-%1"_s.arg((i * 3 + c) % kProducts);
        condition.type = c == 2 ? 1 : 0;
        condition.howMuch = 2;
        p.conditions.append(condition);
    }
    PosPromotionOption reward;
    reward.menuId = u"menu-%1"_s.arg(i % kProducts);
    p.promotionOptions = {reward};
    return p;
}

struct Fixture
{
    test::TestDbEnv env;
    OrderProvider engine;
    QString orderId = newTimeUuid();
    QList<PosOrderItem> lines;

    explicit Fixture(const Layout &layout)
    {
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        runTask(DB::insert(u"pos_restaurant"_s, restaurant.toJsonDB()));
        PosOrder order(orderId);
        order.restaurantId = kRestaurant;
        order.tableId = u"t1"_s;
        order.created = u"2024-05-01 13:00:00"_s;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        for (int i = 0; i < kProducts; ++i) {
            PosMenu menu;
            menu.id = u"menu-%1"_s.arg(i);
            menu.restaurantId = kRestaurant;
            menu.parentId = u"cat-%1"_s.arg(i % 4);
            menu.name = u"Dish %1"_s.arg(i);
            menu.price = 4.5 + i % 7;
            runTask(DB::insert(u"pos_menu"_s, menu.toJsonDB()));
        }
        QList<PosOrderItem> stored;
        for (int i = 0; i < kLines; ++i) {
            const int product = i % kProducts;
            PosOrderItem line(
                u"menu-%1"_s.arg(product), u"Dish %1"_s.arg(product), 4.5 + product % 7, 1 + i % 3, 1);
            line.restaurantId = kRestaurant;
            line.localId = newTimeUuid();
            line.orderId = orderId;
            if (layout.guests)
                line.grouping = 1 + i % 4;
            line.prepareQtyParts();
            stored.append(line);
        }
        runTask(DB::insertList(u"pos_order_item"_s, stored));
        for (int i = 0; i < kPromotions; ++i)
            runTask(DB::insert(u"pos_promotion"_s, promotionNo(i).toJsonDB()));

        PosSession session;
        session.id = u"u-owner"_s;
        session.restaurantId = kRestaurant;
        session.deviceId = u"bench-device"_s;
        engine.setSession(session);
        runTask(engine.getOrder(orderId, RestaurantIntegration::menuOrder, true));
        if (engine.items().size() != kLines || engine.promo().size() != kPromotions)
            throw std::runtime_error("the order or its promotions did not load");
        int applied = 0;
        for (const PosPromotion &p : QList<PosPromotion>(engine.promo())) {
            if (applied < layout.applied
                && p.customerReceive != PromotionCustomerReceive::rewardsForSpecificProducts
                && runTask(engine.applyPromocode(p)))
                ++applied;
        }
        if (applied < layout.applied)
            throw std::runtime_error("too few promotions applied");
        // A first re-check fits them to the lines; the measured ones keep them.
        runTask(engine.checkAppliedPromo());
        lines = engine.items();
    }
};

std::map<int, std::unique_ptr<Fixture>> g_fixtures;

Fixture &fixture(int layout)
{
    auto &f = g_fixtures[layout];
    if (!f)
        f = std::make_unique<Fixture>(kLayouts[layout]);
    return *f;
}

void countLines(benchmark::State &state, int layout)
{
    Fixture &f = fixture(layout);
    for (auto _ : state)
        benchmark::DoNotOptimize(promotions::promoStat(f.lines));
}

void evaluate(benchmark::State &state, int layout)
{
    Fixture &f = fixture(layout);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OrderProviderTest::touchLine(f.engine, ++round);
        state.ResumeTiming();
        runTask(f.engine.checkPromo());
    }
}

void recheckAfterChange(benchmark::State &state, int layout)
{
    Fixture &f = fixture(layout);
    const qint64 marked = f.engine.order()->promoId.size();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OrderProviderTest::touchLine(f.engine, ++round);
        state.ResumeTiming();
        runTask(f.engine.checkPromo());
        runTask(f.engine.checkAppliedPromo());
    }
    if (f.engine.order()->promoId.size() != marked)
        state.SkipWithError("the re-check changed the applied promotions");
}

std::string nameOf(const char *measure, int layout)
{
    return std::string(measure) + "/" + kLayouts[layout].name;
}

void registerAll()
{
    for (int layout = 0; layout < int(std::size(kLayouts)); ++layout) {
        for (const auto &[measure, fn] :
            {std::pair {"BM_CountLines", &countLines}, std::pair {"BM_Evaluate", &evaluate},
                std::pair {"BM_RecheckAfterChange", &recheckAfterChange}}) {
            benchmark::RegisterBenchmark(nameOf(measure, layout).c_str(), fn, layout)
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
    g_fixtures.clear();
    for (int layout = 0; layout < int(std::size(kLayouts)); ++layout) {
        const auto floor = reporter.medians.find(nameOf("BM_CountLines", layout));
        if (floor == reporter.medians.end() || floor->second <= 0)
            continue;
        for (const char *measure : {"BM_Evaluate", "BM_RecheckAfterChange"}) {
            const std::string name = nameOf(measure, layout);
            const auto found = reporter.medians.find(name);
            if (found == reporter.medians.end())
                continue;
            const bool recheck = std::string(measure) == "BM_RecheckAfterChange";
            std::printf("%s on %d lines x %d promotions: median %.3f ms; floor (one count of the lines) "
                        "%.3f ms; ratio %.1f\n",
                name.c_str(), kLines, kPromotions, found->second, floor->second,
                found->second / floor->second);
            bench::printGoalLine({.measure = name.c_str(),
                .value = found->second,
                .floor = floor->second,
                .goal = recheck ? "under 5 ms" : nullptr,
                .met = found->second < 5.0});
        }
    }
    DB::close();
    return 0;
}

// The split-by-person form on an order of 100 lines of three pieces, each
// with an option (300 units and 300 option units): opening the form, and the
// tick of one unit with the frame that follows, each beside the floor of
// breaking the order into its units (OrderProvider::singleOutItems) in the
// same run. Frames are rendered into an image, because an offscreen window
// that is never exposed skips its repaints. The goal: a tick under one 16 ms
// frame.
#include "db/db.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_restaurant.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/order/split_person_form.h"
#include "test_db_env.h"
#include "widget/theme.h"

#include <QApplication>
#include <QImage>

#include "goal_line.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

using test::runTask;

// Stores one order in a test database, loads it into an OrderProvider and times three things on
// it: breaking it into units, opening the form, and ticking a unit with its frame. The benchmarks
// share one fixture, built on first use and kept until main resets it, so the database is filled
// once and outside the timed loops. A reporter collects the medians during the run; main then sets
// both form figures against the unit split, so that benchmark must run too for the summary to
// appear.
const QString kRestaurant = u"bench-split"_s;
constexpr int kLines = 100;
constexpr qint64 kPieces = 3;

// Members are destroyed in reverse order: the form, which was given a reference to the engine,
// goes before the tree, and the test environment goes last.
struct Fixture
{
    test::TestDbEnv env;
    std::unique_ptr<ProviderTree> tree;
    OrderProvider *engine = nullptr;
    QString orderId = newTimeUuid();
    std::unique_ptr<SplitPersonForm> form;

    Fixture()
    {
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.currency = u"EUR"_s;
        restaurant.integration = RestaurantIntegration::menuOrder;
        runTask(DB::insert(u"pos_restaurant"_s, restaurant.toJsonDB()));
        PosOrder order(orderId);
        order.restaurantId = kRestaurant;
        order.tableId = u"t1"_s;
        order.created = u"2024-05-01 13:00:00"_s;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        QList<Row> rows;
        for (int i = 0; i < kLines; ++i) {
            PosOrderItem line(
                u"m%1"_s.arg(i), u"Dish number %1 of the house"_s.arg(i), 4 + i % 7, kPieces, 1);
            line.orderId = orderId;
            line.restaurantId = kRestaurant;
            line.localId = newTimeUuid();
            line.prepareQtyParts();
            PosOrderItem option(u"o%1"_s.arg(i), u"Extra sauce"_s, 0.5, kPieces, 1);
            option.orderId = orderId;
            option.restaurantId = kRestaurant;
            option.localId = newTimeUuid();
            // The option is tied to its dish by this id, so the line's localId must be set before
            // it is copied here.
            option.localParentId = line.localId;
            option.prepareQtyParts();
            rows << line.toJsonDB() << option.toJsonDB();
        }
        runTask(DB::insertRows(u"pos_order_item"_s, rows));
        tree = std::make_unique<ProviderTree>(ProviderTree::Options {.loadSession = false});
        engine = &OrderProvider::addTo(*tree, Clock::system());
        engine->setSession(test::sessionFor(kRestaurant));
        // Only the order's id is passed, so its rows must be stored and the session set by now.
        runTask(engine->getOrder(orderId, RestaurantIntegration::menuOrder, true));
    }

    void open()
    {
        // The new form is built before the assignment destroys the previous one, so from the
        // second opening on BM_OpenForm also times that destruction.
        form = std::make_unique<SplitPersonForm>(*engine);
        form->resize(350, 700);
        form->setPerson(4);
        form->show();
        QCoreApplication::processEvents();
    }

    // One frame of the form, painted for real.
    void frame()
    {
        // A fresh image for each call, so its allocation counts in the frame's time.
        QImage image(form->size(), QImage::Format_ARGB32_Premultiplied);
        form->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
};

std::unique_ptr<Fixture> g_fixture;

Fixture &fixture()
{
    // Built on demand, so the widgets come after main has created the QApplication.
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_SingleOutItems(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.engine->singleOutItems());
}

void BM_OpenForm(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        f.open();
        f.frame();
    }
}

void BM_TickAndFrame(benchmark::State &state)
{
    Fixture &f = fixture();
    f.open();
    // The tick loop indexes up to 100 * 3 - 1 = 299, so a form with fewer units must stop here.
    if (f.form->units().shown.size() != kLines * kPieces) {
        state.SkipWithError("the form does not hold every unit");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        // 37 shares no factor with 300, so indexes repeat only after 300 ticks: 0, 37, 74, and at
        // the tenth tick 333 % 300 = 33. Each repetition starts again from 0.
        const PosOrderItem &unit = f.form->units().shown.at((round++ * 37) % (kLines * kPieces));
        f.form->checkItem(1, unit);
        f.frame();
    }
}

} // namespace

BENCHMARK(BM_SingleOutItems)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenForm)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TickAndFrame)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    // Qt reads the platform when QApplication is constructed, so this comes first; a value set by
    // the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Left to static destruction, the form would outlive the QApplication, which ends with main.
    // Resetting here also releases the fixture before DB::close.
    g_fixture.reset();
    // Lookups use the plain function names; a benchmark renamed or filtered out just loses its
    // summary lines.
    const auto floor = reporter.medians.find("BM_SingleOutItems");
    const auto open = reporter.medians.find("BM_OpenForm");
    const auto tick = reporter.medians.find("BM_TickAndFrame");
    // The floor divides both ratios, so without a positive one nothing is printed.
    if (floor != reporter.medians.end() && floor->second > 0) {
        if (open != reporter.medians.end()) {
            std::printf("split by person, %d lines of %lld pieces with options: opening median %.3f ms; "
                        "units floor median %.3f ms; ratio %.2f\n",
                kLines, static_cast<long long>(kPieces), open->second, floor->second,
                open->second / floor->second);
            bench::printGoalLine({.measure = "opening the form", .value = open->second, .floor = floor->second});
        }
        if (tick != reporter.medians.end()) {
            std::printf("a tick with its frame: median %.3f ms; ratio to the units floor %.2f; goal under 16 "
                        "ms: %s\n",
                tick->second, tick->second / floor->second, tick->second < 16.0 ? "met" : "missed");
            // The limit is compared in milliseconds, which relies on the unit set at registration.
            bench::printGoalLine({.measure = "a tick with its frame", .value = tick->second, .floor = floor->second,
                .goal = "under 16 ms", .met = tick->second < 16.0});
        }
    }
    DB::close();
    return 0;
}

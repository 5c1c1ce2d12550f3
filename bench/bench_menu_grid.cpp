// The stand-alone menu page showing a category of 3,000 products, with an
// open order of 60 lines: what the page does when the order changes (the
// ordered and open quantities on every card made, redrawn where they changed)
// and the frame that follows. The floor is that same frame with nothing
// changed: one paint of the visible grid. Frames are rendered into an image,
// because an offscreen window that is never exposed skips its repaints. The program prints both medians,
// their ratio, and the update against the 16 ms of one frame at 60 Hz.
#include "db/db.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_config.h"
#include "models/pos_menu.h"
#include "models/pos_order.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/menu/menu_card.h"
#include "screens/menu/menu_screen.h"
#include "test_db_env.h"
#include "widget/navigator.h"
#include "widget/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include "goal_line.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

using test::runTask;

const QString kRestaurant = u"bench-menu"_s;
constexpr int kProducts = 3000;
constexpr int kLines = 60;

struct Fixture
{
    test::TestDbEnv env;
    std::unique_ptr<ProviderTree> tree;
    OrderProvider *engine = nullptr;
    Navigator navigator;
    MenuScreen *screen = nullptr;
    QList<PosMenu> products;
    QString orderId = newTimeUuid();

    Fixture()
    {
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.currency = u"EUR"_s;
        restaurant.integration = RestaurantIntegration::menuOrder;
        runTask(DB::insert(u"pos_restaurant"_s, restaurant.toJsonDB()));
        PosConfig config;
        config.id = u"cfg"_s;
        config.restaurantId = kRestaurant;
        config.menuShowPrice = true;
        runTask(DB::insert(u"pos_config"_s, config.toJsonDB()));
        QList<PosMenu> menu;
        PosMenu category;
        category.id = u"cat"_s;
        category.restaurantId = kRestaurant;
        category.parentId = QStringView(kZeroUuid).toString();
        category.name = u"Everything"_s;
        menu.append(category);
        static const QStringList colours {u"red"_s, u"green"_s, u"white"_s, u"blue"_s, QString()};
        for (int i = 0; i < kProducts; ++i) {
            PosMenu product;
            product.id = u"p%1"_s.arg(i);
            product.restaurantId = kRestaurant;
            product.parentId = u"cat"_s;
            product.name = u"Dish number %1 of the house"_s.arg(i);
            product.price = 5 + (i % 20) * 0.25;
            product.num = i;
            product.color = colours[i % colours.size()];
            menu.append(product);
            products.append(product);
        }
        QList<Row> rows;
        for (const PosMenu &m : std::as_const(menu))
            rows.append(m.toJsonDB());
        runTask(DB::insertRows(u"pos_menu"_s, rows));
        PosOrder order(orderId);
        order.restaurantId = kRestaurant;
        order.tableId = u"t1"_s;
        order.created = u"2024-05-01 13:00:00"_s;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));

        tree = std::make_unique<ProviderTree>(ProviderTree::Options {.loadSession = false});
        engine = &OrderProvider::addTo(*tree, Clock::system());
        tree->restaurant().update(test::sessionFor(kRestaurant), test::syncMark(1));
        test::drainLoads();
        tree->restaurant().menu();
        test::drainLoads();
        engine->setSession(test::sessionFor(kRestaurant));
        runTask(engine->getOrder(orderId, RestaurantIntegration::menuOrder, true));
        // Lines spread over the whole menu.
        for (int i = 0; i < kLines; ++i)
            runTask(engine->addMenuItem(products[(i * 47) % kProducts]));

        navigator.setTransitionDuration(0);
        navigator.resize(1280, 800);
        screen = new MenuScreen(*tree, {.embedded = false});
        navigator.pushPage(screen);
        navigator.show();
        screen->select(category);
        QCoreApplication::processEvents();
    }

    int cells() const { return int(screen->gridEntries().size()); }
    int cards() const { return int(screen->cards().size()); }

    // One frame of the window, painted for real.
    void frame()
    {
        QImage image(navigator.size(), QImage::Format_ARGB32_Premultiplied);
        navigator.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
};

std::unique_ptr<Fixture> g_fixture;

Fixture &fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_Frame(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        f.frame();
}

void BM_UpdateAfterCartChange(benchmark::State &state)
{
    Fixture &f = fixture();
    if (f.cells() != kProducts) {
        state.SkipWithError("the grid does not hold a cell for every product");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A cart change: one more unit of a product (its card's count moves).
        runTask(f.engine->addMenuItem(f.products[(round++ * 131) % kProducts]));
        QCoreApplication::processEvents(); // the engine's own notification, untimed
        state.ResumeTiming();
        f.screen->orderChanged();
        f.frame();
    }
}

// The page's own work for a cart change, without the frame.
void BM_UpdateWorkOnly(benchmark::State &state)
{
    Fixture &f = fixture();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        runTask(f.engine->addMenuItem(f.products[(round++ * 173) % kProducts]));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        f.screen->orderChanged();
    }
}

} // namespace

BENCHMARK(BM_Frame)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_UpdateAfterCartChange)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_UpdateWorkOnly)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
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
    const int cells = g_fixture ? g_fixture->cells() : 0;
    const int cards = g_fixture ? g_fixture->cards() : 0;
    g_fixture.reset();
    const auto frame = reporter.medians.find("BM_Frame");
    const auto update = reporter.medians.find("BM_UpdateAfterCartChange");
    const auto work = reporter.medians.find("BM_UpdateWorkOnly");
    if (work != reporter.medians.end())
        std::printf("the page's own work for a cart change (no frame): median %.3f ms\n", work->second);
    if (frame != reporter.medians.end() && update != reporter.medians.end() && frame->second > 0) {
        std::printf("menu grid of %d products (%d cards made), order of %d lines: update after a cart change "
                    "median %.3f ms; frame floor median %.3f ms; ratio %.2f; goal under 16 ms: %s\n",
            cells, cards, kLines, update->second, frame->second, update->second / frame->second,
            update->second < 16.0 ? "met" : "missed");
        bench::printGoalLine({.measure = "update after a cart change, with its frame", .value = update->second,
            .floor = frame->second, .goal = "under 16 ms", .met = update->second < 16.0});
    }
    DB::close();
    return 0;
}

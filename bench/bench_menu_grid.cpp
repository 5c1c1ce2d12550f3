// The stand-alone menu page showing a category of 3,000 products, with an
// open order of 60 lines: what the page does when the order changes (the
// ordered and open quantities on every card made, redrawn where they changed)
// and the frame that follows. The floor is that same frame with nothing
// changed: one paint of the visible grid. Frames are rendered into an image,
// because an offscreen window that is never exposed skips its repaints. The program prints both medians,
// their ratio, and the update against the 16 ms of one frame at 60 Hz.
#include "db/db.h"
#include "menu_page_world.h"
#include "run_task.h"
#include "widget/theme.h"

#include <QApplication>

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

struct Fixture : bench::MenuPageWorld
{
    QList<PosMenu> products;

    Fixture()
        : MenuPageWorld(kRestaurant, bench::categoryOf(kRestaurant, u"cat"_s, u"Everything"_s, kProducts))
    {
        products = tree->restaurant().menu().value(u"cat"_s);
        // Lines spread over the whole menu.
        for (int i = 0; i < kLines; ++i)
            runTask(engine->addMenuItem(products[(i * 47) % kProducts]));
        openPage();
        for (const PosMenu &entry : tree->restaurant().menu().value(QStringView(kZeroUuid).toString()))
            screen->select(entry);
        QCoreApplication::processEvents();
    }

    int cells() const { return int(screen->gridEntries().size()); }
    int cards() const { return int(screen->cards().size()); }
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

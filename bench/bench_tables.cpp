// The floor plan of one area with 200 tables (a grid of 20 by 10) at
// 1280 x 800, painted offscreen into an image so every box really draws:
//  - floor: 200 plain filled rectangles painted into the same image;
//  - draw: the whole plan rendered, boxes with their labels;
//  - refresh: one table taken by an order (its looks worked out again for
//    every table, only the changed box recoloured), then the whole plan
//    rendered again, i.e. the frame that follows a store change.
// The summary prints each median in ms and as a ratio to the floor measured in
// the same run (goal: refresh under one 16 ms frame).
#include "bench_median.h"
#include "goal_line.h"
#include "models/pos_table.h"
#include "screens/tables/floor_plan.h"
#include "screens/tables/table_actions.h"
#include "screens/tables/table_look.h"
#include "widget/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace quelby;
using quelby::bench::median;
using namespace Qt::StringLiterals;

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 10;
const QSize kPlanSize(1280, 800 - 56 - 64);

std::vector<double> &floorTimes()
{
    static std::vector<double> t;
    return t;
}
std::vector<double> &drawTimes()
{
    static std::vector<double> t;
    return t;
}
std::vector<double> &refreshTimes()
{
    static std::vector<double> t;
    return t;
}

struct Plan
{
    std::shared_ptr<TableActions> actions = std::make_shared<TableActions>();
    QList<PosTable> tables;
    QHash<QString, TableLive> live;
    std::unique_ptr<FloorPlan> plan;
    QImage image {kPlanSize, QImage::Format_ARGB32_Premultiplied};

    Plan()
    {
        actions->context = {.userId = u"u-1"_s, .askGuests = true};
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                PosTable t;
                t.id = u"t-%1-%2"_s.arg(row).arg(column);
                t.name = u"T%1"_s.arg(row * kColumns + column + 1);
                t.areaId = u"a-1"_s;
                t.x = column * 100 + 10;
                t.y = row * 100 + 10;
                t.width = 80;
                t.height = 80;
                tables.append(t);
            }
        }
        // A third of the tables hold orders, some of them printed.
        for (int i = 0; i < tables.size(); i += 3) {
            live.insert(tables[i].id,
                {.orderId = u"o-%1"_s.arg(i),
                    .code = u"A-%1"_s.arg(1000 + i),
                    .waiterId = i % 2 ? u"u-1"_s : u"u-2"_s,
                    .printed = i % 9 ? QString() : u"x"_s});
        }
        plan = std::make_unique<FloorPlan>(actions);
        plan->setTables(tables, looks());
        plan->resize(kPlanSize);
        image.fill(Qt::white);
    }

    QList<TableLook> looks() const
    {
        QList<TableLook> out;
        out.reserve(tables.size());
        for (const PosTable &t : tables)
            out.append(TableLook::of(t, u"Dining room"_s, false, live.value(t.id), actions->context));
        return out;
    }

    void render() { plan->render(&image); }
};

Plan &plan()
{
    static Plan *built = new Plan; // lives as long as the program
    return *built;
}

void BM_Floor(benchmark::State &state)
{
    Plan &p = plan();
    const FloorGeometry g = FloorGeometry::of(p.tables);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QPainter painter(&p.image);
        painter.fillRect(p.image.rect(), Qt::white);
        for (const PosTable &table : std::as_const(p.tables))
            painter.fillRect(g.boxOf(table, kPlanSize), Theme::lightGreen);
        painter.end();
        floorTimes().push_back(t.nsecsElapsed() / 1e9);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

void BM_Draw(benchmark::State &state)
{
    Plan &p = plan();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        p.render();
        drawTimes().push_back(t.nsecsElapsed() / 1e9);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

void BM_Refresh(benchmark::State &state)
{
    Plan &p = plan();
    int round = 0;
    int changed = 0;
    for (auto _ : state) {
        // One free table taken, or freed again, each round.
        const QString id = p.tables[1].id;
        if (round++ % 2)
            p.live.remove(id);
        else
            p.live.insert(id, {.orderId = u"o-new"_s, .code = u"B-1"_s, .waiterId = u"u-1"_s});
        QElapsedTimer t;
        t.start();
        changed = p.plan->apply(p.looks());
        p.render();
        refreshTimes().push_back(t.nsecsElapsed() / 1e9);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["boxes changed"] = changed;
}

} // namespace

BENCHMARK(BM_Floor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_Draw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_Refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double floor = median(floorTimes());
    QTextStream out(stdout);
    out << Qt::endl
        << "floor plan, 200 tables at 1280 x 800, medians beside 200 plain rectangles (floor):" << Qt::endl;
    if (floor > 0) {
        out << "  floor (200 plain rectangles): " << QString::number(floor * 1000, 'f', 2) << " ms"
            << Qt::endl;
        const double draw = median(drawTimes());
        if (draw > 0) {
            out << "  whole plan drawn: " << QString::number(draw * 1000, 'f', 2) << " ms (x"
                << QString::number(draw / floor, 'f', 2) << ")" << Qt::endl;
            bench::printGoalLine({.measure = "whole plan drawn", .value = draw * 1000, .floor = floor * 1000});
        }
        const double refresh = median(refreshTimes());
        if (refresh > 0) {
            out << "  refresh and redraw after one table changed: " << QString::number(refresh * 1000, 'f', 2)
                << " ms (x" << QString::number(refresh / floor, 'f', 2) << " of the floor; goal under 16 ms)"
                << Qt::endl;
            bench::printGoalLine({.measure = "refresh and redraw after one table changed", .value = refresh * 1000,
                .floor = floor * 1000, .goal = "under 16 ms", .met = refresh < 0.016});
        }
    }
    return 0;
}

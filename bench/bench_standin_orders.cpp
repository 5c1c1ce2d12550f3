// The stand-in server's answer to an orders upload: every order of the
// restaurant (none known to the terminal yet) with its 4 lines and 1 split,
// built and written as the JSON text that goes out. The answer for 1,500
// orders must take time linear to the one for 300: the goal is a ratio of
// at most 7.5 (5 for exactly linear, 25 for quadratic).
#include "bench_median.h"
#include "goal_line.h"
#include "standin_json.h"
#include "standin_sync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

const QString kRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
constexpr int kLines = 4;

// A restaurant's orders as a terminal uploads them.
void publishOrders(standin::StandinSync &sync, int count)
{
    QJsonArray orders;
    QJsonObject items;
    QJsonObject splits;
    for (int o = 0; o < count; ++o) {
        const QString id = u"order-%1"_s.arg(o, 6, 10, QChar(u'0'));
        orders.append(QJsonObject {{u"id"_s, id}, {u"code"_s, QString::number(o)}, {u"total"_s, 42.5},
            {u"status"_s, 1}, {u"table_id"_s, u"table-1"_s}});
        QJsonArray lines;
        for (int l = 0; l < kLines; ++l)
            lines.append(QJsonObject {{u"local_id"_s, id + u"-line-"_s + QString::number(l)},
                {u"product_id"_s, u"p1"_s}, {u"quantity"_s, 1}, {u"price"_s, 10.625}});
        items.insert(id, lines);
        splits.insert(id, QJsonArray {QJsonObject {{u"local_id"_s, id + u"-split"_s}, {u"amount"_s, 42.5}}});
    }
    sync.publish(kRestaurant,
        QJsonObject {{u"orders"_s, orders}, {u"order_items"_s, items}, {u"order_splits"_s, splits}});
}

// One answer to a terminal that knows nothing yet, as the text sent.
qsizetype answer(standin::StandinSync &sync)
{
    return standin::compact(sync.upload(kRestaurant, QJsonObject(), 0)).size();
}

void BM_OrdersAnswer(benchmark::State &state)
{
    standin::StandinSync sync;
    publishOrders(sync, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(answer(sync));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OrdersAnswer)->Arg(300)->Arg(700)->Arg(1500)->Unit(benchmark::kMillisecond)->Complexity();

// The median time of one answer for `count` orders, in ms.
double medianMs(int count, int rounds)
{
    standin::StandinSync sync;
    publishOrders(sync, count);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(answer(sync));
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double small = medianMs(300, 15);
    const double large = medianMs(1500, 15);
    const double ratio = large / small;
    std::printf("Orders answer: 300 orders %.2f ms, 1,500 orders %.2f ms, ratio %.2f (linear: 5)\n", small,
        large, ratio);
    bench::printGoalLine({.measure = "1,500 orders answer / 300",
        .value = large,
        .floor = small * 5,
        .goal = "<= 1.5 x linear",
        .met = ratio <= 7.5});
    return 0;
}

// Reading a JSON object of 50,000 keys (a synchronisation answer keyed by
// order id) against the floor: the same reader on an object of 5,000 keys.
// A reader linear in the number of keys gives a ratio near 10; one that
// searches the object for every key it inserts gives near 100.
#include "goal_line.h"
#include "models/helpers/json.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace quelby;

namespace {

constexpr int kFloorKeys = 5000;
constexpr int kKeys = 50000;

QByteArray objectOf(int keys)
{
    QByteArray text = "{";
    for (int i = 0; i < keys; ++i) {
        if (i)
            text += ',';
        // Keys as order ids are: UUID-like texts; values a small list of lines.
        text += "\"5b0f8a7e-1c2d-4e3f-8a9b-" + QByteArray::number(100000000000LL + i)
            + "\":[{\"local_id\":\"l" + QByteArray::number(i) + "\",\"price\":12.5,\"quantity\":2}]";
    }
    text += '}';
    return text;
}

void BM_ParseObject(benchmark::State &state)
{
    const QByteArray text = objectOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const JsonObject object = json::parseObject(text);
        benchmark::DoNotOptimize(object.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseObject)->ArgName("keys")->Arg(kFloorKeys)->Arg(kKeys)->Unit(benchmark::kMillisecond);

// Keeps the time of each run to print the ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto floor = reporter.times.find("BM_ParseObject/keys:" + std::to_string(kFloorKeys));
    const auto large = reporter.times.find("BM_ParseObject/keys:" + std::to_string(kKeys));
    if (floor != reporter.times.end() && large != reporter.times.end() && floor->second > 0) {
        std::printf("50,000 keys / 5,000 keys (floor): %.1f (10 is linear, 100 quadratic)\n",
            large->second / floor->second);
        bench::printGoalLine({.measure = "object of 50,000 keys against 5,000 (10 is linear, 100 quadratic)",
            .value = large->second, .floor = floor->second});
    }
    return 0;
}

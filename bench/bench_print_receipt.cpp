// Building the ESC/POS bytes of a customer receipt of 50 lines (80 mm, every
// block of the layout on), against the floor: a plain byte array of the same
// size assembled from the same rows, one append per printed row. Prints the
// ratio of the two and the receipt's absolute time.
#include "goal_line.h"
#include "print_documents.h"
#include "printer/receipt_layout.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace quelby;

namespace {

struct Receipt
{
    PrintContext context = test::printContext();
    PrinterSettings printer = test::networkPrinter();
    PrintTask task = test::longReceiptTask(50);
};

const Receipt &receipt()
{
    static const Receipt fixture;
    return fixture;
}

void BM_Receipt50(benchmark::State &state)
{
    const Receipt &r = receipt();
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray bytes = buildReceipt(r.context, r.printer, r.task);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(size);
}

void BM_Floor(benchmark::State &state)
{
    const Receipt &r = receipt();
    const QList<QByteArray> rows = buildReceipt(r.context, r.printer, r.task).split('\n');
    for (auto _ : state) {
        QByteArray bytes;
        for (const QByteArray &row : rows) {
            bytes.append(row);
            bytes.append('\n');
        }
        benchmark::DoNotOptimize(bytes);
    }
}

BENCHMARK(BM_Receipt50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration to print the ratio at the end.
class Collector : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> nanoseconds;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration)
                nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime() * 1000.0; // the unit is µs
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const double receiptNs = collector.nanoseconds["BM_Receipt50"];
    const double floorNs = collector.nanoseconds["BM_Floor"];
    if (receiptNs > 0 && floorNs > 0) {
        std::printf(
            "receipt of 50 lines: %.1f us (goal: well under 1000 us); floor: %.2f us; ratio to floor: %.1f\n",
            receiptNs / 1000.0, floorNs / 1000.0, receiptNs / floorNs);
        bench::printGoalLine({.measure = "receipt of 50 lines", .value = receiptNs / 1000.0, .floor = floorNs / 1000.0,
            .unit = "us", .goal = "well under 1000 us", .met = receiptNs < 1e6});
    }
    benchmark::Shutdown();
    return 0;
}

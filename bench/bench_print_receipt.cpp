// Building the ESC/POS bytes of a customer receipt of 50 lines (80 mm, every
// block of the layout on), against the floor: a plain byte array of the same
// size assembled from the same rows, one append per printed row. Prints the
// ratio of the two and the receipt's absolute time.
//
// The summary of an online kitchen ticket merging the equal lines of one
// block of 40,000 lines (ten times the largest order seen), against the
// floor of copying the same lines and options into a job unmerged.
#include "goal_line.h"
#include "models/api/order_print.h"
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

// One block (no header) of 40,000 dish lines: 20,000 dishes met twice, every
// tenth with two options, every seventh for another guest.
const OrderPrint &largeBlock()
{
    static const OrderPrint job = [] {
        OrderPrint out;
        constexpr int kLines = 40000;
        out.items.reserve(kLines);
        for (int i = 0; i < kLines; ++i) {
            const int dish = i % (kLines / 2);
            OrderItem line;
            line.id = i + 1;
            line.orderId = QStringLiteral("o1");
            line.menuId = QStringLiteral("m%1").arg(dish);
            line.title = QStringLiteral("Dish %1").arg(dish);
            line.price = 4.5 + dish % 50;
            line.count = 1;
            line.split = dish % 7 == 0 ? 2 : 1;
            out.items.append(line);
            if (dish % 10 == 0) {
                OrderItem option = line;
                option.id = 1000000 + i * 2;
                option.itemParentId = line.id;
                option.menuId = QStringLiteral("x%1").arg(dish % 3);
                OrderItem second = option;
                second.id += 1;
                second.menuId = QStringLiteral("y");
                // Each line lists them in its own order: they merge all the same.
                out.options.insert(
                    line.id, i % 2 ? QList<OrderItem> {option, second} : QList<OrderItem> {second, option});
            }
        }
        return out;
    }();
    return job;
}

void BM_MergeBlock40000(benchmark::State &state)
{
    const OrderPrint &job = largeBlock();
    qsizetype kept = 0;
    for (auto _ : state) {
        OrderPrint merged = job.modifyItems();
        kept = merged.items.size();
        benchmark::DoNotOptimize(merged);
    }
    state.counters["kept"] = double(kept);
}

void BM_CopyBlock40000(benchmark::State &state)
{
    const OrderPrint &job = largeBlock();
    for (auto _ : state) {
        OrderPrint copied;
        copied.items.reserve(job.items.size());
        for (const OrderItem &line : job.items) {
            copied.items.append(line.copy());
            const auto options = job.options.constFind(line.id);
            if (options != job.options.cend()) {
                QList<OrderItem> copies;
                copies.reserve(options->size());
                for (const OrderItem &option : *options)
                    copies.append(option.copy());
                copied.options.insert(line.id, copies);
            }
        }
        benchmark::DoNotOptimize(copied);
    }
}

BENCHMARK(BM_Receipt50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeBlock40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBlock40000)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration to print the ratio at the end.
class Collector : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> nanoseconds;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration)
                nanoseconds[run.benchmark_name()]
                    = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond ? 1e6 : 1e3);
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
        bench::printGoalLine({.measure = "receipt of 50 lines",
            .value = receiptNs / 1000.0,
            .floor = floorNs / 1000.0,
            .unit = "us",
            .goal = "well under 1000 us",
            .met = receiptNs < 1e6});
    }
    const double mergeNs = collector.nanoseconds["BM_MergeBlock40000"];
    const double copyNs = collector.nanoseconds["BM_CopyBlock40000"];
    if (mergeNs > 0 && copyNs > 0) {
        // The summary is built on the window's thread: one turn of it. The
        // floor is copying the same lines unmerged.
        bench::printGoalLine({.measure = "merge of 40000 lines in one block (floor: copy)",
            .value = mergeNs / 1e6,
            .floor = copyNs / 1e6,
            .goal = "under 50 ms",
            .met = mergeNs < 50e6});
    }
    benchmark::Shutdown();
    return 0;
}

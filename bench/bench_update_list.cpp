// The merge of a synchronisation answer (DB::updateList) of 5,000 order lines
// into a table that already holds 50,000, against the floor: the same rows
// written by plain prepared INSERTs in one transaction on the same connection.
// "indexed" says whether the look-up indexes exist, so the run shows what they
// are worth; "shape" is the answer: 0 new lines (inserted), 1 lines known by
// their local id, 2 lines without a local id known by their id (updated).
// The summary at the end prints each merge's ratio to the floor of the same
// run (median times; goal: at most 3 with the indexes).
#include "bench_median.h"
#include "db/db.h"
#include "models/helpers/record.h"
#include "models/helpers/uuid_gen.h"
#include "order_line_record.h"
#include "run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

using namespace quelby;
using quelby::bench::median;
using namespace Qt::StringLiterals;

namespace {

using Line = test::OrderLineRecord;
using test::runTask;

const QString kLines = u"pos_order_item"_s;
constexpr int kStored = 50000;
constexpr int kMerged = 5000;
constexpr int kLinesPerOrder = 5;

Line makeLine(qint64 id, const QString &localId, qint64 order)
{
    Line l;
    l.id = id;
    l.localId = localId;
    l.orderId = u"order-%1"_s.arg(order);
    l.localParentId = u"7a2d3e5f-9a1b-11ee-b9d1-0242ac120002"_s;
    l.name = u"Grilled sea bass with seasonal vegetables"_s;
    l.price = 18.5;
    l.quantity = 2;
    l.inclusiveTax = 3.36;
    l.taxData = u"[{\"tax_id\":1,\"name\":\"IVA\",\"tax_type\":1,\"percentage\":10.0}]"_s;
    l.statusKitchen = 2;
    l.printed = id % 2 == 0;
    l.sentToPrint = true;
    l.menuId = u"3e9a1c2d-9a1b-11ee-b9d1-0242ac120002"_s;
    l.comment = u"no salt"_s;
    l.kitchenStartDate = u"2024-05-01 13:05:00"_s;
    l.created = u"2024-05-01 13:00:00"_s;
    return l;
}

// The stored table and the three shapes of a server answer.
struct Fixture
{
    QTemporaryDir dir;
    qint64 lastStoredRow = 0;
    QList<Line> newLines; // unknown to the table: inserted
    QList<Line> knownLines; // known by local id: updated
    QList<Line> knownById; // without a local id, known by id: updated
    QList<QList<Row>> rowsByShape; // the three lists as rows, made beforehand
    QList<QVariantList> floorValues; // newLines as the floor binds them
    QStringList floorColumns;

    Fixture()
    {
        DB::setDocumentsDirectory(dir.path());
        runTask(DB::init());
        QList<Line> stored;
        stored.reserve(kStored);
        for (int i = 1; i <= kStored; ++i)
            stored.append(makeLine(i, newTimeUuid(), (i - 1) / kLinesPerOrder));
        runTask(DB::insertList(kLines, stored));
        lastStoredRow = runTask(DB::rawQuery({}, u"SELECT max(rowid) AS m FROM pos_order_item"_s))
                            .value(0)
                            .value(u"m"_s)
                            .toLongLong();

        for (int i = 0; i < kMerged; ++i) {
            const qint64 order = kStored / kLinesPerOrder + i / kLinesPerOrder;
            newLines.append(makeLine(kStored + 1 + i, newTimeUuid(), order));
            Line known = stored.at(i * (kStored / kMerged));
            known.quantity += 1;
            known.statusKitchen = 3;
            known.printed = false;
            knownLines.append(known);
            known.localId.clear();
            knownById.append(known);
        }
        for (const QList<Line> *shape : {&newLines, &knownLines, &knownById}) {
            QList<Row> rows;
            for (const Line &line : *shape)
                rows.append(line.toJsonDB());
            rowsByShape.append(rows);
        }
        const Row first = newLines.first().toJsonDB();
        floorColumns = first.keys();
        for (const Line &line : newLines)
            floorValues.append(line.toJsonDB().values());
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Per-round times in seconds, by (what, indexed, shape); the floor has shape -1.
std::map<std::tuple<int, int, int>, std::vector<double>> &samples()
{
    static std::map<std::tuple<int, int, int>, std::vector<double>> all;
    return all;
}
enum What { floorInsert = 0, merge = 1, mergeRows = 2 };

void setIndexes(bool on)
{
    const DbHandle db = runTask(DB::getDb());
    runTask(db.run([on](DbConnection &c) {
        const QList<Row> existing = c.rawQuery(
            {}, u"SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'"_s);
        for (const Row &row : existing)
            c.exec(u"DROP INDEX "_s + row.value(u"name"_s).toString());
        if (on) {
            for (const QString &statement : DbSchema::indexStatements())
                c.exec(statement);
        }
    }));
}

// Takes away the rows an earlier round added.
void resetTable()
{
    runTask(DB::rawDelete(u"DELETE FROM pos_order_item WHERE rowid > ?"_s, {fixture().lastStoredRow}));
}

void BM_Floor(benchmark::State &state)
{
    Fixture &f = fixture();
    setIndexes(state.range(0) != 0);
    const QString sql = u"INSERT INTO pos_order_item ("_s + f.floorColumns.join(u", "_s) + u") VALUES ("_s
        + QStringList(f.floorColumns.size(), u"?"_s).join(u", "_s) + u')';
    const DbHandle db = runTask(DB::getDb());
    for (auto _ : state) {
        state.PauseTiming();
        resetTable();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        runTask(db.transaction([&f, &sql](DbConnection &c) {
            QSqlQuery insert(c.sqlDatabase());
            insert.prepare(sql);
            for (const QVariantList &values : f.floorValues) {
                for (qsizetype i = 0; i < values.size(); ++i)
                    insert.bindValue(int(i), values.at(i));
                if (!insert.exec())
                    throw std::runtime_error(insert.lastError().text().toStdString());
            }
        }));
        samples()[{floorInsert, int(state.range(0)), -1}].push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    resetTable();
}

void BM_UpdateList(benchmark::State &state)
{
    Fixture &f = fixture();
    setIndexes(state.range(0) != 0);
    const QList<Line> *lines = nullptr;
    switch (state.range(1)) {
    case 0:
        lines = &f.newLines;
        break;
    case 1:
        lines = &f.knownLines;
        break;
    default:
        lines = &f.knownById;
        break;
    }
    for (auto _ : state) {
        state.PauseTiming();
        resetTable();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const QVariantList ids
            = runTask(DB::updateList(kLines, u"local_id"_s, 0, QString::fromUtf16(kZeroUuid), *lines));
        samples()[{merge, int(state.range(0)), int(state.range(1))}].push_back(
            double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(ids);
    }
    resetTable();
}

// The same merges with the rows made beforehand, as the floor has them: the
// difference to BM_UpdateList is the entities' own row conversion.
void BM_UpdateListRows(benchmark::State &state)
{
    Fixture &f = fixture();
    setIndexes(state.range(0) != 0);
    const QList<Row> &rows = f.rowsByShape.at(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        resetTable();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const QVariantList ids
            = runTask(DB::updateList(kLines, u"local_id"_s, 0, QString::fromUtf16(kZeroUuid), rows));
        samples()[{mergeRows, int(state.range(0)), int(state.range(1))}].push_back(
            double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(ids);
    }
    resetTable();
}

// Loading one order's lines, as the order engine does, 100 times.
void BM_LinesOfOneOrder(benchmark::State &state)
{
    fixture();
    setIndexes(state.range(0) != 0);
    for (auto _ : state) {
        for (int order = 0; order < 100; ++order) {
            const QList<Row> rows = runTask(DB::query(
                kLines, {.where = u"order_id = ?"_s, .whereArgs = {u"order-%1"_s.arg(order * 97)}}));
            benchmark::DoNotOptimize(rows);
        }
    }
}

} // namespace

BENCHMARK(BM_Floor)->ArgName("indexed")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateList)
    ->ArgNames({"indexed", "shape"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateListRows)
    ->ArgNames({"indexed", "shape"})
    ->ArgsProduct({{1}, {0, 1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesOfOneOrder)
    ->ArgName("indexed")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DB::close();

    const char *const shapes[] = {"new lines", "known by local id", "known by id"};
    QTextStream out(stdout);
    out << Qt::endl
        << "merge of 5,000 lines into 50,000, ratio to the plain-INSERT floor (median):" << Qt::endl;
    for (int indexed : {1, 0}) {
        const double floor = median(samples()[{floorInsert, indexed, -1}]);
        if (floor <= 0)
            continue;
        out << (indexed ? "  with the indexes" : "  without indexes") << ", floor "
            << QString::number(floor * 1000, 'f', 1) << " ms:" << Qt::endl;
        for (int shape = 0; shape < 3; ++shape) {
            for (int what : {merge, mergeRows}) {
                const double t = median(samples()[{what, indexed, shape}]);
                if (t <= 0)
                    continue;
                out << "    " << (what == merge ? "entities " : "rows     ") << shapes[shape] << ": "
                    << QString::number(t * 1000, 'f', 1) << " ms (x" << QString::number(t / floor, 'f', 2)
                    << ")" << Qt::endl;
            }
        }
    }
    return 0;
}

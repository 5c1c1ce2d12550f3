// The merge of a synchronisation answer (DB::updateList) of 5,000 order lines
// into a table that already holds 50,000, against the floor: the same rows
// written by plain prepared INSERTs in one transaction on the same connection.
// "shape" is the answer: new lines (inserted), lines known by their local id,
// lines without a local id known by their id (updated). Each round runs the
// floor and every merge one right after the other; the summary prints, for
// each merge, the median over the rounds of its ratio to the floor of its own
// round (goal: at most 3), and beside them SQLite's own UPDATE of the lines
// known by local id, without the merge (no goal). With --unindexed one more round runs without the
// look-up indexes, to show what they are worth (it takes minutes).
#include "interleaved_rounds.h"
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

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace quelby;
using quelby::bench::InterleavedRounds;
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
    QList<Row> storedKnown; // the known lines as stored, to put back before each merge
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
            storedKnown.append(known.toJsonDB());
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

InterleavedRounds &rounds()
{
    static InterleavedRounds r;
    return r;
}

const char *const kShapes[] = {"new lines", "known by local id", "known by id"};

std::string timeName(const char *what, int indexed, int shape = -1)
{
    std::string name = std::string(what) + (indexed ? "/indexed" : "/unindexed");
    return shape < 0 ? name : name + "/" + kShapes[shape];
}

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

// The floor: the new lines written by plain prepared INSERTs in one
// transaction.
double floorOnce(const Fixture &f, int indexed)
{
    const QString sql = u"INSERT INTO pos_order_item ("_s + f.floorColumns.join(u", "_s) + u") VALUES ("_s
        + QStringList(f.floorColumns.size(), u"?"_s).join(u", "_s) + u')';
    const DbHandle db = runTask(DB::getDb());
    resetTable();
    return rounds().time(timeName("floor", indexed), [&] {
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
    });
}

const QList<Line> &linesOf(const Fixture &f, int shape)
{
    return shape == 0 ? f.newLines : shape == 1 ? f.knownLines : f.knownById;
}

// The merge of one answer from its entities (their row conversion included)
// or from rows made beforehand, as the floor has them.
double mergeOnce(const Fixture &f, int indexed, int shape, bool fromRows)
{
    resetTable();
    // Every merge starts from the table as it was filled: an earlier merge
    // left the known lines changed, and writing a row's own values again
    // costs SQLite next to nothing.
    if (shape != 0)
        runTask(DB::updateRows(kLines, u"local_id"_s, 0, QString::fromUtf16(kZeroUuid), f.storedKnown));
    return rounds().time(timeName(fromRows ? "rows" : "entities", indexed, shape), [&] {
        const QVariantList ids = fromRows
            ? runTask(DB::updateList(
                kLines, u"local_id"_s, 0, QString::fromUtf16(kZeroUuid), f.rowsByShape.at(shape)))
            : runTask(DB::updateList(kLines, u"local_id"_s, 0, QString::fromUtf16(kZeroUuid), linesOf(f, shape)));
        if (ids.size() != kMerged)
            throw std::runtime_error("the merge wrote another number of lines");
    });
}

// What SQLite itself takes to update the lines known by local id: one
// prepared "UPDATE ... SET <every other column> WHERE local_id = ?" per line,
// in one transaction, nothing compared or looked up. The known lines lie all
// over the table (one in ten), so this rewrites most of its pages, where the
// INSERT floor only appends a tenth as many.
double bareUpdateOnce(const Fixture &f, int indexed)
{
    resetTable();
    runTask(DB::updateRows(kLines, u"local_id"_s, 0, QString::fromUtf16(kZeroUuid), f.storedKnown));
    const QList<Row> &rows = f.rowsByShape.at(1);
    QStringList columns = rows.first().keys();
    columns.removeAll(u"local_id"_s);
    const QString sql
        = u"UPDATE pos_order_item SET "_s + columns.join(u" = ?, "_s) + u" = ? WHERE local_id = ?"_s;
    const DbHandle db = runTask(DB::getDb());
    return rounds().time(timeName("bare update", indexed), [&] {
        runTask(db.transaction([&rows, &sql, &columns](DbConnection &c) {
            QSqlQuery update(c.sqlDatabase());
            update.prepare(sql);
            for (const Row &row : rows) {
                int i = 0;
                for (const QString &column : columns)
                    update.bindValue(i++, row.value(column));
                update.bindValue(i, row.value(u"local_id"_s));
                if (!update.exec())
                    throw std::runtime_error(update.lastError().text().toStdString());
            }
        }));
    });
}

// One round: the floor, then each answer merged from its entities and from
// its rows, one right after the other.
void BM_Round(benchmark::State &state)
{
    const int indexed = int(state.range(0));
    try {
        Fixture &f = fixture();
        setIndexes(indexed != 0);
        for (auto _ : state) {
            double seconds = floorOnce(f, indexed);
            for (int shape = 0; shape < 3; ++shape) {
                // Without the indexes the rows add nothing to what the
                // entities show, and each such merge takes minutes.
                if (indexed)
                    seconds += mergeOnce(f, indexed, shape, true);
                seconds += mergeOnce(f, indexed, shape, false);
            }
            if (indexed)
                seconds += bareUpdateOnce(f, indexed);
            state.SetIterationTime(seconds);
        }
        resetTable();
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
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

BENCHMARK(BM_Round)->ArgName("indexed")->Arg(1)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
// The merges without the indexes take minutes each: one round, on request
// (--unindexed), to show what the indexes are worth.
BENCHMARK(BM_Round)->ArgName("indexed")->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesOfOneOrder)
    ->ArgName("indexed")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool unindexed = false;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--unindexed")
            unindexed = true;
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    const std::string filter = benchmark::GetBenchmarkFilter();
    const bool everything = filter.empty() || filter == "." || filter == "all";
    if (everything)
        benchmark::RunSpecifiedBenchmarks(unindexed ? std::string(".") : std::string("BM_Round/indexed:1|BM_LinesOfOneOrder"));
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DB::close();

    std::printf("\nmerge of 5,000 lines into 50,000 (median of each round's ratio to its own floor):\n");
    for (int indexed : {1, 0}) {
        if (rounds().rounds(timeName("floor", indexed)) == 0)
            continue;
        std::printf(indexed ? "  with the indexes:\n" : "  without indexes:\n");
        for (int shape = 0; shape < 3; ++shape) {
            for (const char *what : {"entities", "rows"}) {
                const std::string name = timeName(what, indexed, shape);
                if (rounds().rounds(name) == 0)
                    continue;
                const std::string label = std::string("    ") + what + " " + kShapes[shape];
                rounds().print(label.c_str(), name, timeName("floor", indexed), 3);
            }
        }
        if (rounds().rounds(timeName("bare update", indexed)) > 0)
            rounds().printWithoutGoal("    SQLite's own UPDATE of the lines known by local id",
                timeName("bare update", indexed), timeName("floor", indexed));
    }
    return 0;
}

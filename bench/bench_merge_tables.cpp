// The merge of a synchronisation answer (DbMerge::updateList in one
// transaction, as the orders synchronisation runs it) of 5,000 records into
// a table that already holds 50,000, for every table the orders
// synchronisation merges, with the arguments it merges that table with
// (within the restaurant where the table keeps restaurant_id). Each table is measured against its floor: the
// same number of rows of the same columns written by plain prepared INSERTs in one transaction on the same
// connection, in the same run. Two answers per table: 5,000 records the table does not know (inserted) and
// 5,000 it knows by the merge's key (updated; their data columns change, their ids and references stay). Each
// round measures the floor and both merges one after the other, so a busy machine slows all three alike. The
// summary at the end prints, for each merge, the median over the rounds of its ratio to its table's floor in
// the same round; the goal is at most 3.
// Each time is taken twice: the wall-clock time of the whole transaction (its
// commit too), and the CPU time of the database thread from the first to the
// last statement of the transaction (the commit left out, alike for all), which
// the other programs running on the machine do not stretch.
#include "bench_median.h"
#include "db/db.h"
#include "db/db_merge.h"
#include "run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

using namespace quelby;
using quelby::bench::median;
using namespace Qt::StringLiterals;

namespace {

using test::runTask;

constexpr int kStored = 50000;
constexpr int kMerged = 5000;
constexpr int kRowsPerOrder = 5;
const QString kZeroUuid = u"00000000-0000-0000-0000-000000000000"_s;
const QString kRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4b01"_s;

// A merged table with the key column, empty id and empty key that the
// orders synchronisation hands to the merge, and whether it merges the
// table within the restaurant.
struct MergedTable
{
    QString table;
    QString key;
    QVariant emptyId;
    QVariant emptyKey;
    bool withinRestaurant = true;
};

const QList<MergedTable> &mergedTables()
{
    static const QList<MergedTable> tables {
        {u"pos_cash_shift"_s, u"lid"_s, qint64(0), QString()},
        {u"pos_user_shift"_s, u"id"_s, qint64(0), qint64(0)},
        {u"pos_order"_s, u"id"_s, QString(), QString()},
        {u"pos_order_item"_s, u"local_id"_s, qint64(0), kZeroUuid},
        {u"pos_order_split"_s, u"local_id"_s, qint64(0), kZeroUuid},
        {u"pos_client_address"_s, u"sync_id"_s, qint64(0), QString()},
        {u"pos_user"_s, u"id"_s, QString(), QString(), false},
        {u"pos_reservation"_s, u"id"_s, qint64(0), qint64(0)},
        {u"pos_notification"_s, u"id"_s, qint64(0), qint64(0)},
    };
    return tables;
}

struct Column
{
    QString name;
    QString type;
    QString defaultValue;
};

QList<Column> columnsOf(const QString &table)
{
    for (const DbSchema::Table &t : DbSchema::tables()) {
        if (t.name != table)
            continue;
        QList<Column> columns;
        for (const QString &spec : t.columns.split(u',', Qt::SkipEmptyParts)) {
            const QStringList words = spec.trimmed().split(u' ', Qt::SkipEmptyParts);
            columns.append({words.at(0), words.at(1), words.size() == 3 ? words.at(2) : QString()});
        }
        return columns;
    }
    throw std::runtime_error("unknown table");
}

QString uuidText(const char *prefix, qint64 n)
{
    return u"%1-9a1b-11ee-b9d1-%2"_s.arg(QString::fromLatin1(prefix)).arg(n, 12, 10, QChar(u'0'));
}

// Record n of a table, every column filled as a server answer fills it;
// `round` changes the data a later answer brings for the same record (its
// id, key and references to other records stay).
Row recordRow(const MergedTable &m, const QList<Column> &columns, qint64 n, int round)
{
    Row row;
    for (const Column &c : columns) {
        QVariant value;
        if (c.name == u"id"_s)
            value = c.type == u"TEXT"_s ? QVariant(uuidText("1d000000", n)) : QVariant(n);
        else if (c.name == m.key)
            value = uuidText("7a2d3e5f", n);
        else if (c.name == u"restaurant_id"_s)
            value = kRestaurant;
        else if (c.name == u"order_id"_s)
            value = uuidText("0d000000", n / kRowsPerOrder);
        else if (c.name.endsWith(u"_id"_s) && c.type == u"TEXT"_s)
            value = uuidText("0e000000", n % 997);
        else if (c.name.endsWith(u"_id"_s))
            value = n % 997;
        else if (c.defaultValue == u"'[]'"_s)
            value = u"[]"_s;
        else if (c.defaultValue == u"'{}'"_s)
            value = u"{}"_s;
        else if (c.type == u"TEXT"_s)
            value = u"%1 %2"_s.arg(c.name).arg((n + round) % 97);
        else if (c.type == u"REAL"_s)
            value = double((n + round) % 100) * 1.5;
        else
            value = qint64((n + round) % 7);
        row.insert(c.name, value);
    }
    return row;
}

// One table filled with 50,000 records, and the two answers.
struct Fixture
{
    MergedTable merged;
    qint64 lastStoredRow = 0;
    QList<Row> newRows; // unknown to the table: inserted
    QList<Row> knownRows; // known by the merge's key: updated
    QList<Row> storedKnown; // those records as stored, put back before each merge
};

QTemporaryDir &directory()
{
    static QTemporaryDir dir;
    return dir;
}

std::unique_ptr<Fixture> &current()
{
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

Fixture &fixtureFor(const MergedTable &m)
{
    std::unique_ptr<Fixture> &f = current();
    if (f && f->merged.table == m.table)
        return *f;
    if (f) // one filled table at a time keeps the file small
        runTask(DB::rawDelete(u"DELETE FROM "_s + f->merged.table));
    f = std::make_unique<Fixture>();
    f->merged = m;
    const QList<Column> columns = columnsOf(m.table);
    QList<Row> stored;
    stored.reserve(kStored);
    for (int i = 1; i <= kStored; ++i)
        stored.append(recordRow(m, columns, i, 0));
    runTask(DB::insertRows(m.table, stored));
    f->lastStoredRow = runTask(DB::rawQuery({}, u"SELECT max(rowid) AS m FROM "_s + m.table))
                           .value(0)
                           .value(u"m"_s)
                           .toLongLong();
    for (int i = 0; i < kMerged; ++i) {
        f->newRows.append(recordRow(m, columns, kStored + 1 + i, 0));
        f->knownRows.append(recordRow(m, columns, 1 + i * (kStored / kMerged), 1));
        f->storedKnown.append(recordRow(m, columns, 1 + i * (kStored / kMerged), 0));
    }
    return *f;
}

// Takes away the rows an earlier round added.
void resetTable(const Fixture &f)
{
    runTask(DB::rawDelete(u"DELETE FROM "_s + f.merged.table + u" WHERE rowid > ?"_s, {f.lastStoredRow}));
}

enum Kind { floorInsert = 0, mergeNew = 1, mergeKnown = 2, bareUpdate = 3 };

std::map<QString, std::map<int, std::vector<double>>> &samples()
{
    static std::map<QString, std::map<int, std::vector<double>>> all;
    return all;
}

// The CPU times of the database thread, as samples() holds the wall-clock times.
std::map<QString, std::map<int, std::vector<double>>> &cpuSamples()
{
    static std::map<QString, std::map<int, std::vector<double>>> all;
    return all;
}

// The CPU time the calling thread has used (seconds).
double threadCpu()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The database thread's CPU time for fn, run inside the transaction.
template <class F> auto cpuTimed(double &cpu, F &&fn)
{
    const double start = threadCpu();
    if constexpr (std::is_void_v<decltype(fn())>) {
        fn();
        cpu = threadCpu() - start;
    } else {
        auto result = fn();
        cpu = threadCpu() - start;
        return result;
    }
}

// A wall-clock time and the database thread's CPU time.
struct Took
{
    double wall = 0;
    double cpu = 0;
};

Took floorOnce(const Fixture &f)
{
    const QStringList columns = f.newRows.first().keys();
    const QString sql = u"INSERT INTO "_s + f.merged.table + u" ("_s + columns.join(u", "_s) + u") VALUES ("_s
        + QStringList(columns.size(), u"?"_s).join(u", "_s) + u')';
    const DbHandle db = runTask(DB::getDb());
    Took took;
    QElapsedTimer timer;
    timer.start();
    runTask(db.transaction([&f, &sql, &took](DbConnection &c) {
        cpuTimed(took.cpu, [&] {
            QSqlQuery insert(c.sqlDatabase());
            insert.prepare(sql);
            for (const Row &row : f.newRows) {
                int i = 0;
                for (auto it = row.cbegin(); it != row.cend(); ++it)
                    insert.bindValue(i++, it.value());
                if (!insert.exec())
                    throw std::runtime_error(insert.lastError().text().toStdString());
            }
        });
    }));
    took.wall = double(timer.nsecsElapsed()) / 1e9;
    return took;
}

// What SQLite itself takes to update the known records: one prepared
// "UPDATE ... SET <every other column> WHERE <key> = ?" per record, in one
// transaction, nothing compared or looked up. The known records lie all over
// the table (one in ten), so this rewrites most of its pages, where the
// INSERT floor only appends a tenth as many.
Took bareUpdateOnce(const Fixture &f)
{
    const QString key = f.merged.key;
    QStringList columns = f.knownRows.first().keys();
    columns.removeAll(key);
    const QString sql = u"UPDATE "_s + f.merged.table + u" SET "_s + columns.join(u" = ?, "_s)
        + u" = ? WHERE "_s + key + u" = ?"_s;
    const DbHandle db = runTask(DB::getDb());
    Took took;
    QElapsedTimer timer;
    timer.start();
    runTask(db.transaction([&f, &sql, &columns, &key, &took](DbConnection &c) {
        cpuTimed(took.cpu, [&] {
            QSqlQuery update(c.sqlDatabase());
            update.prepare(sql);
            for (const Row &row : f.knownRows) {
                int i = 0;
                for (const QString &column : columns)
                    update.bindValue(i++, row.value(column));
                update.bindValue(i, row.value(key));
                if (!update.exec())
                    throw std::runtime_error(update.lastError().text().toStdString());
            }
        });
    }));
    took.wall = double(timer.nsecsElapsed()) / 1e9;
    return took;
}

// The merge as the orders synchronisation runs it.
QVariantList merge(const MergedTable &m, const QList<Row> &rows, double *cpu = nullptr)
{
    const DbHandle db = runTask(DB::getDb());
    return runTask(db.transaction([&m, &rows, cpu](DbConnection &c) {
        double took = 0;
        QVariantList ids = cpuTimed(took, [&] {
            return DbMerge::updateList(
                c, m.table, m.key, m.emptyId, m.emptyKey, rows, m.withinRestaurant ? kRestaurant : QString());
        });
        if (cpu)
            *cpu = took;
        return ids;
    }));
}

Took mergeOnce(const Fixture &f, const QList<Row> &rows)
{
    const MergedTable &m = f.merged;
    Took took;
    QElapsedTimer timer;
    timer.start();
    const QVariantList ids = merge(m, rows, &took.cpu);
    took.wall = double(timer.nsecsElapsed()) / 1e9;
    if (ids.size() != rows.size())
        throw std::runtime_error("the merge wrote another number of rows");
    return took;
}

void BM_Merge(benchmark::State &state, const MergedTable &m)
{
    try {
        Fixture &f = fixtureFor(m);
        auto &times = samples()[m.table];
        auto &cpu = cpuSamples()[m.table];
        for (auto _ : state) {
            resetTable(f);
            const Took floor = floorOnce(f);
            resetTable(f);
            const Took inserted = mergeOnce(f, f.newRows);
            resetTable(f);
            // From the table as filled: writing a row's own values again
            // costs SQLite next to nothing, so an earlier round's merge must
            // not be what this one finds.
            merge(m, f.storedKnown);
            const Took bare = bareUpdateOnce(f);
            merge(m, f.storedKnown);
            const Took updated = mergeOnce(f, f.knownRows);
            const std::pair<int, Took> taken[] {
                {floorInsert, floor}, {mergeNew, inserted}, {mergeKnown, updated}, {bareUpdate, bare}};
            for (const auto &kindTook : taken) {
                times[kindTook.first].push_back(kindTook.second.wall);
                cpu[kindTook.first].push_back(kindTook.second.cpu);
            }
            state.SetIterationTime(floor.wall + inserted.wall + updated.wall);
        }
        resetTable(f);
        state.counters["floor_ms"] = median(times[floorInsert]) * 1000;
        state.counters["new_ms"] = median(times[mergeNew]) * 1000;
        state.counters["known_ms"] = median(times[mergeKnown]) * 1000;
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

// One line of the summary: the medians of one kind of time, and each merge
// against the floor of its own round (or against SQLite's own UPDATE of that
// round), the middle of those.
void printTable(
    QTextStream &out, const QString &table, std::map<int, std::vector<double>> &bySort, const char *what)
{
    const double floor = median(bySort[floorInsert]);
    if (floor <= 0)
        return;
    const double inserted = median(bySort[mergeNew]);
    const double updated = median(bySort[mergeKnown]);
    const auto ratio = [&bySort](int kind, int base = floorInsert) {
        std::vector<double> ratios;
        for (size_t i = 0; i < bySort[kind].size() && i < bySort[base].size(); ++i)
            ratios.push_back(bySort[kind][i] / bySort[base][i]);
        return median(ratios);
    };
    // The spread of the known merge against the bare UPDATE over the rounds.
    std::vector<double> known;
    for (size_t i = 0; i < bySort[mergeKnown].size() && i < bySort[bareUpdate].size(); ++i)
        known.push_back(bySort[mergeKnown][i] / bySort[bareUpdate][i]);
    const auto [low, high] = std::minmax_element(known.begin(), known.end());
    out << "  " << table.leftJustified(20) << ' ' << what << " floor "
        << QString::number(floor * 1000, 'f', 1) << "  new " << QString::number(inserted * 1000, 'f', 1)
        << " (x" << QString::number(ratio(mergeNew), 'f', 2) << ")  known "
        << QString::number(updated * 1000, 'f', 1) << " (x" << QString::number(ratio(mergeKnown), 'f', 2)
        << ")  bare UPDATE " << QString::number(median(bySort[bareUpdate]) * 1000, 'f', 1) << " (x"
        << QString::number(ratio(bareUpdate), 'f', 2) << "; known x"
        << QString::number(ratio(mergeKnown, bareUpdate), 'f', 2) << " of it";
    if (!known.empty())
        out << ", rounds " << QString::number(*low, 'f', 2) << ".." << QString::number(*high, 'f', 2);
    out << ')' << Qt::endl;
}

// The wall-clock figures of one table as "@goal" lines (bench/goal_line.h)
// for bench/run_all, each named with its table: both merges against the
// floor (the goal's), SQLite's own UPDATE of the known records against the
// same floor, and the known merge against that UPDATE. Each ratio is the
// median of the rounds' own ratios, as in the summary line above.
void printGoalLines(const QString &table, std::map<int, std::vector<double>> &bySort)
{
    const auto ratio = [&bySort](int kind, int base) {
        std::vector<double> ratios;
        for (size_t i = 0; i < bySort[kind].size() && i < bySort[base].size(); ++i)
            ratios.push_back(bySort[kind][i] / bySort[base][i]);
        return median(ratios);
    };
    const auto line = [&](const char *what, int kind, int base, bool goal) {
        const double value = median(bySort[kind]) * 1000;
        const double floor = median(bySort[base]) * 1000;
        if (value <= 0 || floor <= 0)
            return;
        const double r = ratio(kind, base);
        const QByteArray measure = table.toUtf8() + ", " + what;
        std::printf("@goal\t%s\t%.1f ms\t%.1f ms\t%.2f\t%s\t%s\n", measure.constData(), value, floor, r,
            goal ? "at most 3x the floor" : "-", goal ? (r <= 3 ? "met" : "missed") : "-");
    };
    line("new records", mergeNew, floorInsert, true);
    line("known records", mergeKnown, floorInsert, true);
    line("SQLite's own UPDATE of the known records", bareUpdate, floorInsert, false);
    line("known records, against SQLite's own UPDATE of them", mergeKnown, bareUpdate, false);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DB::setDocumentsDirectory(directory().path());
    for (const MergedTable &m : mergedTables()) {
        const std::string name = "BM_Merge/" + m.table.toStdString();
        benchmark::RegisterBenchmark(name.c_str(), [m](benchmark::State &s) { BM_Merge(s, m); })
            ->UseManualTime()
            ->Iterations(7)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    current().reset();
    DB::close();

    QTextStream out(stdout);
    out << Qt::endl
        << "merge of " << kMerged << " records into " << kStored
        << " (median ms; median of each round's ratio to its own plain-INSERT floor, goal: at most 3;"
        << " beside them SQLite's own UPDATE of the known records, by their key, without the merge,"
        << " and the known merge against that UPDATE of its own round; \"wall\": the whole transaction,"
        << " \"cpu\": the database thread's CPU time up to the commit):" << Qt::endl;
    for (const MergedTable &m : mergedTables()) {
        printTable(out, m.table, samples()[m.table], "wall");
        printTable(out, QString(), cpuSamples()[m.table], "cpu ");
    }
    out.flush();
    for (const MergedTable &m : mergedTables())
        printGoalLines(m.table, samples()[m.table]);
    return 0;
}

// The synchronisation engine's two large jobs against their floor, the same
// rows written by plain prepared INSERTs in one transaction on the same
// connection, measured in the same run:
// - a settings download of a large restaurant (3,000 menu entries, 20,000
//   customers): the answer's JSON text read into the download record and
//   stored, with the peak resident memory of the process after it;
// - an orders round of 1,000 orders with 10,000 lines: the upload read from
//   the database and the server's answer (the same orders, their lines now
//   numbered by the server) merged back, every row checked against what was
//   uploaded (making the answer is the server's part, and not timed).
// Each prints its ratio to its floor; the goal is at most 3.
#include "db/db.h"
#include "interleaved_rounds.h"
#include "helpers/clock.h"
#include "models/helpers/json.h"
#include "models/helpers/uuid_gen.h"
#include "models/sync_orders.h"
#include "models/sync_settings.h"
#include "run_task.h"
#include "sync/sync_provider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

using namespace quelby;
using namespace Qt::StringLiterals;
using test::runTask;
using bench::InterleavedRounds;

namespace {

const QString kRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
constexpr int kMenu = 3000;
constexpr int kClients = 20000;
constexpr int kOrders = 1000;
constexpr int kLinesPerOrder = 10;

// Rows written by one prepared INSERT per table, in one transaction.
void insertFloor(const QList<std::pair<QString, QList<Row>>> &tables)
{
    const DbHandle db = runTask(DB::getDb());
    runTask(db.transaction([&tables](DbConnection &c) {
        for (const auto &[table, rows] : tables) {
            if (rows.isEmpty())
                continue;
            const QStringList columns = rows.first().keys();
            QSqlQuery insert(c.sqlDatabase());
            insert.prepare(u"INSERT INTO "_s + table + u" ("_s + columns.join(u", "_s) + u") VALUES ("_s
                + QStringList(columns.size(), u"?"_s).join(u", "_s) + u')');
            for (const Row &row : rows) {
                int i = 0;
                for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                    insert.bindValue(i++, it.value());
                if (!insert.exec())
                    throw std::runtime_error(insert.lastError().text().toStdString());
            }
        }
    }));
}

void clear(const QStringList &tables)
{
    for (const QString &table : tables)
        runTask(DB::rawDelete(u"DELETE FROM "_s + table));
}

template <class L> QList<Row> rowsOf(const L &records)
{
    QList<Row> rows;
    for (const auto &r : records)
        rows.append(r.toJsonDB());
    return rows;
}

// --- the settings download ---------------------------------------------------

struct Settings
{
    QByteArray text; // the answer as it comes over the wire
    QList<std::pair<QString, QList<Row>>> floor;
};

Settings &settings()
{
    static Settings s = [] {
        SyncSettings download;
        download.syncDate = u"1714560000000"_s;
        download.restaurant.id = kRestaurant;
        download.restaurant.companyId = u"c1"_s;
        download.restaurant.name = u"Casa Grande"_s;
        for (int i = 0; i < kMenu; ++i) {
            PosMenu entry;
            entry.id = newTimeUuid();
            entry.restaurantId = kRestaurant;
            entry.name = u"Grilled sea bass with seasonal vegetables %1"_s.arg(i);
            entry.description = u"Line-caught, with lemon butter and herbs from our garden"_s;
            entry.plu = QString::number(10000 + i);
            entry.num = i;
            download.menu.append(entry);
        }
        for (int i = 0; i < kClients; ++i) {
            PosClient client;
            client.id = newTimeUuid();
            client.restaurantId = kRestaurant;
            client.firstName = u"Lucia"_s;
            client.lastName = u"Fernandez %1"_s.arg(i);
            client.email = u"lucia.%1@example.com"_s.arg(i);
            client.phone = u"+34600%1"_s.arg(i, 6, 10, QLatin1Char('0'));
            client.comment = u"window table"_s;
            download.clients.append(client);
        }
        Settings out;
        out.text = json::serialize(download.toJson());
        QList<Row> clients = rowsOf(download.clients);
        for (Row &row : clients)
            row.insert(u"sync_date"_s, qint64(1714560000000));
        out.floor = {{u"pos_menu"_s, rowsOf(download.menu)}, {u"pos_client"_s, clients}};
        return out;
    }();
    return s;
}

SyncProvider &provider()
{
    static SyncProvider p(Clock::system(), 3'600'000);
    return p;
}

InterleavedRounds &rounds()
{
    static InterleavedRounds r;
    return r;
}

// One round: the floor and the download, the order turned each round so
// that neither always runs on the warmer file.
void BM_SettingsRound(benchmark::State &state)
{
    const Settings &s = settings();
    bool floorFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        const auto floor = [&] {
            clear({u"pos_menu"_s, u"pos_client"_s});
            seconds += rounds().time("settings floor", [&] { insertFloor(s.floor); });
        };
        const auto download = [&] {
            clear({u"pos_menu"_s, u"pos_client"_s});
            seconds += rounds().time("settings download", [&] {
                SyncSettings record = SyncSettings::fromJson(json::parseObject(s.text));
                runTask(provider().mergeSettings(std::move(record), u"u-owner"_s));
            });
        };
        if (floorFirst) {
            floor();
            download();
        } else {
            download();
            floor();
        }
        floorFirst = !floorFirst;
        state.SetIterationTime(seconds);
    }
}

// --- the orders round ----------------------------------------------------------

struct Orders
{
    QList<std::pair<QString, QList<Row>>> floor;
};

PosOrderItem makeLine(const QString &orderId, int i)
{
    PosOrderItem line(u"3e9a1c2d-9a1b-11ee-b9d1-0242ac120002"_s, u"Grilled sea bass"_s, 18.5, 2, 1);
    line.localId = newTimeUuid();
    line.orderId = orderId;
    line.restaurantId = kRestaurant;
    line.inclusiveTax = 3.36;
    PosTaxData tax;
    tax.id = 1;
    tax.name = u"IVA"_s;
    tax.percent = 10;
    tax.amount = 3.36;
    line.taxData = {tax};
    line.comment = u"no salt"_s;
    line.created = u"2024-05-01 13:00:%1"_s.arg(i % 60, 2, 10, QLatin1Char('0'));
    return line;
}

Orders &orders()
{
    static Orders o = [] {
        QList<PosOrder> list;
        QList<PosOrderItem> lines;
        for (int i = 0; i < kOrders; ++i) {
            PosOrder order(newTimeUuid());
            order.restaurantId = kRestaurant;
            order.tableId = u"t%1"_s.arg(i % 40);
            order.comment = u"birthday"_s;
            list.append(order);
            for (int j = 0; j < kLinesPerOrder; ++j)
                lines.append(makeLine(order.id, j));
        }
        return Orders {{{u"pos_order"_s, rowsOf(list)}, {u"pos_order_item"_s, rowsOf(lines)}}};
    }();
    return o;
}

// One round: the floor writes the local orders as they wait for their
// upload, then the round uploads them and merges the answer.
void BM_OrdersRound(benchmark::State &state)
{
    qint64 mark = 1714560000000;
    for (auto _ : state) {
        clear({u"pos_order"_s, u"pos_order_item"_s, u"pos_order_split"_s, u"pos_sync"_s});
        double seconds = rounds().time("orders floor", [] { insertFloor(orders().floor); });
        // The terminal's part of the round: reading the upload, and merging
        // the answer. Making the answer is the server's (untimed).
        QElapsedTimer timer;
        timer.start();
        const SyncOrders sent = runTask(
            SyncProvider::getDataForOrdersSync(u"dev-a"_s, kRestaurant, u"u-owner"_s, Role::manager));
        double round = double(timer.nsecsElapsed()) / 1e9;
        // The server's answer: the same orders, each line with its number.
        SyncOrders answer = sent;
        answer.syncDate = QString::number(++mark);
        qint64 id = 0;
        for (auto it = answer.orderItems.begin(); it != answer.orderItems.end(); ++it)
            for (PosOrderItem &line : *it)
                line.id = ++id;
        timer.start();
        runTask(provider().mergeOrders(std::move(answer), kRestaurant, u"u-owner"_s, sent, Role::manager));
        round += double(timer.nsecsElapsed()) / 1e9;
        rounds().add("orders round", round);
        seconds += round;
        state.SetIterationTime(seconds);
        const QList<Row> left = runTask(DB::rawQuery({},
            u"SELECT (SELECT count(*) FROM pos_order WHERE sync_date = 0) + (SELECT count(*) FROM "
            u"pos_order_item WHERE id = 0) AS n"_s));
        if (left.first().value(u"n"_s).toLongLong() != 0) {
            state.SkipWithError("the merge left orders to upload");
            break;
        }
    }
}

long peakResidentMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024; // kilobytes on Linux
}

} // namespace

BENCHMARK(BM_SettingsRound)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_OrdersRound)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    DB::setDocumentsDirectory(dir.path());
    runTask(DB::init());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The settings download first, alone: the peak memory is then its own.
    // A filter of one's own (--benchmark_filter, to profile one job) runs
    // just what it names.
    const std::string filter = benchmark::GetBenchmarkFilter();
    const bool everything = filter.empty() || filter == "." || filter == "all";
    // One reporter for both runs: the library's own default one does not
    // survive a second run.
    benchmark::ConsoleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, everything ? std::string("BM_Settings.*") : filter);
    const long downloadPeakMb = peakResidentMb();
    if (everything)
        benchmark::RunSpecifiedBenchmarks(&reporter, "BM_Orders.*");

    std::printf("\n");
    if (rounds().rounds("settings download") > 0) {
        const std::string label = "settings download (" + std::to_string(kMenu) + " menu entries, "
            + std::to_string(kClients) + " customers)";
        rounds().print(label.c_str(), "settings download", "settings floor", 3);
        std::printf("peak resident memory after the settings download: %ld MB (goal < 200)\n", downloadPeakMb);
        std::printf("@goal\tpeak resident memory after the settings download\t%ld MB\t-\t-\tunder 200 MB\t%s\n",
            downloadPeakMb, downloadPeakMb < 200 ? "met" : "missed");
    }
    if (rounds().rounds("orders round") > 0) {
        const std::string label = "orders round (" + std::to_string(kOrders) + " orders, "
            + std::to_string(kOrders * kLinesPerOrder) + " lines)";
        rounds().print(label.c_str(), "orders round", "orders floor", 3);
    }
    benchmark::Shutdown();
    DB::close();
    return 0;
}

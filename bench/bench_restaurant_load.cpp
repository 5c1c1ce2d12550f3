// The window thread's longest turn while the restaurant cache loads a large
// restaurant (20,000 menu entries, 5,000 customers), beside its longest turn
// over the same time without any work, in the same run:
// - a sign-in: a new cache given the session reads every table (the menu
//   among them) and keeps the records;
// - a settings download: the download record (already parsed, as the
//   transport hands it over) merged into the database, then the cache's
//   loaders started by the new download date, up to the last one stored.
// The goal for both: no turn over 50 ms. Each round is timed on its own and
// the median and the worst of the rounds are given.
#include "bench_median.h"
#include "db/db.h"
#include "goal_line.h"
#include "large_restaurant.h"
#include "longest_turn.h"
#include "models/helpers/uuid_gen.h"
#include "models/sync_settings.h"
#include "providers/restaurant_provider.h"
#include "run_task.h"
#include "sync/sync_provider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

using namespace quelby;
using namespace Qt::StringLiterals;
using quelby::bench::median;
using quelby::bench::large::idText;
using quelby::bench::large::kRestaurant;
using test::runTask;

namespace {

constexpr int kMenuEntries = 20000;
constexpr int kOptions = 15950; // of the products; the rest are categories and products
constexpr int kDictionary = 40;
constexpr int kFilters = 5;
constexpr int kClients = 5000;
constexpr int kRounds = 7;
constexpr int kDeadlineMs = 120000;
// The loaders a new session starts, and those a settings download starts
// (all but the device parameters); each notifies once when it stores.
constexpr int kSessionLoaders = 14;
constexpr int kDownloadLoaders = 13;

// The large restaurant's menu with the products' options, its categories
// under the menu filters.
QList<PosMenu> menu()
{
    QList<PosMenu> entries = quelby::bench::large::menuEntries(kMenuEntries, kOptions, kDictionary);
    for (int c = 0; c < quelby::bench::large::kCategories; ++c) {
        entries[c].filterId = 1 + c % kFilters;
        entries[c].stationId = 1 + c % 2;
    }
    return entries;
}

SyncSettings download(qint64 date)
{
    SyncSettings s;
    s.syncDate = QString::number(date);
    s.restaurant.id = kRestaurant;
    s.restaurant.companyId = u"c1"_s;
    s.restaurant.name = u"Casa Grande"_s;
    s.restaurant.currency = u"EUR"_s;
    s.restaurant.languageApp = u"en"_s;
    static const QList<PosMenu> entries = menu();
    s.menu = entries;
    for (int f = 0; f < kFilters; ++f) {
        PosMenuFilter filter;
        filter.id = f + 1;
        filter.restaurantId = kRestaurant;
        filter.name = u"Filter %1"_s.arg(f + 1);
        filter.num = f + 1;
        s.menuFilter.append(filter);
    }
    for (int d = 0; d < kDictionary; ++d) {
        PosDictionaryCategory category;
        category.id = d + 1;
        category.companyId = u"c1"_s;
        category.name = u"Sides %1"_s.arg(d + 1);
        s.dictionaryCategory.append(category);
    }
    for (int c = 0; c < kClients; ++c) {
        PosClient client;
        client.id = idText("c1000000", c + 1);
        client.restaurantId = kRestaurant;
        client.firstName = u"Lucia"_s;
        client.lastName = u"Fernandez %1"_s.arg(c);
        client.email = u"lucia.%1@example.com"_s.arg(c);
        client.phone = u"+34600%1"_s.arg(c, 6, 10, QLatin1Char('0'));
        client.comment = u"window table"_s;
        s.clients.append(client);
    }
    for (int t = 0; t < 200; ++t) {
        PosTable table;
        table.id = idText("7a000000", t + 1);
        table.restaurantId = kRestaurant;
        table.num = t + 1;
        table.name = u"T%1"_s.arg(t + 1);
        table.areaId = idText("7b000000", t % 10 + 1);
        s.tables.append(table);
    }
    for (int a = 0; a < 10; ++a) {
        PosArea area;
        area.id = idText("7b000000", a + 1);
        area.restaurantId = kRestaurant;
        area.num = a + 1;
        area.name = u"Area %1"_s.arg(a + 1);
        s.areas.append(area);
    }
    PosConfig config;
    config.restaurantId = kRestaurant;
    s.posConfig = config;
    return s;
}

PosSession session()
{
    PosSession s;
    s.id = quelby::bench::large::kOwner;
    s.restaurantId = kRestaurant;
    s.deviceId = u"benchmark-device"_s;
    s.token = u"benchmark-token"_s;
    s.roleId = Role::owner;
    s.status = 1;
    return s;
}

struct Round
{
    qint64 longest = 0;
    qint64 idle = 0;
    qint64 length = 0;
};

// Times one load: its longest turn, then the longest turn of as long a
// time without work.
Round measure(const std::function<void()> &begin, const std::function<bool()> &done)
{
    Round round;
    QElapsedTimer took;
    {
        const bench::LongestTurn turn;
        took.start();
        begin();
        bench::spin(done, 0, kDeadlineMs);
        round.longest = turn.longest();
    }
    round.length = took.elapsed();
    {
        const bench::LongestTurn turn;
        bench::spin(std::function<bool()>(), round.length);
        round.idle = turn.longest();
    }
    return round;
}

QCoro::Task<> mergeInto(SyncProvider &sync, SyncSettings s, bool &merged, std::exception_ptr &failure)
{
    try {
        QCoro::Task<> merging = sync.mergeSettings(std::move(s), u"u-owner"_s);
        co_await std::move(merging);
    } catch (...) {
        failure = std::current_exception();
    }
    merged = true;
}

struct Loads
{
    int stored = 0; // loaders stored since the round began
};

void report(const char *what, const std::vector<Round> &rounds)
{
    std::vector<double> longest;
    std::vector<double> idle;
    std::vector<double> length;
    for (const Round &r : rounds) {
        longest.push_back(double(r.longest));
        idle.push_back(double(r.idle));
        length.push_back(double(r.length));
    }
    const double worst = *std::max_element(longest.begin(), longest.end());
    const double worstIdle = *std::max_element(idle.begin(), idle.end());
    std::printf("%s: %zu rounds of %.0f ms (median); longest turn median %.0f ms, worst %.0f ms; "
                "without work median %.0f ms, worst %.0f ms\n",
        what, rounds.size(), median(length), median(longest), worst, median(idle), worstIdle);
    bench::printTurnGoals(what, longest, idle);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    DB::setDocumentsDirectory(dir.path());
    runTask(DB::init());

    qint64 date = 1714560000000;
    SyncProvider sync(Clock::system(), 3'600'000);
    runTask(sync.mergeSettings(download(++date), u"u-owner"_s));

    // A sign-in: a new cache reads the whole restaurant.
    std::vector<Round> signIns;
    for (int r = 0; r < kRounds; ++r) {
        RestaurantProvider cache;
        Loads loads;
        QObject::connect(&cache, &RestaurantProvider::changed, &cache, [&loads] { ++loads.stored; });
        // Every loader a session starts stores once.
        signIns.push_back(measure(
            [&cache] { cache.setSession(session()); }, [&loads] { return loads.stored >= kSessionLoaders; }));
    }

    // A settings download: the merge, then the loaders it starts.
    std::vector<Round> downloads;
    {
        RestaurantProvider cache;
        Loads loads;
        QObject::connect(&cache, &RestaurantProvider::changed, &cache, [&loads] { ++loads.stored; });
        cache.setSession(session());
        bench::spin([&loads] { return loads.stored >= kSessionLoaders; }, 0, kDeadlineMs);
        for (int r = 0; r < kRounds; ++r) {
            SyncSettings record = download(++date);
            bool merged = false;
            std::exception_ptr failure;
            std::optional<QCoro::Task<>> running;
            loads.stored = 0;
            downloads.push_back(
                measure([&] { running.emplace(mergeInto(sync, std::move(record), merged, failure)); },
                    [&] {
                        if (failure)
                            std::rethrow_exception(failure);
                        if (!merged)
                            return false;
                        if (!cache.lastSync() || cache.lastSync()->syncDate != sync.lastSync()->syncDate) {
                            // What the provider tree does when the engine changes.
                            loads.stored = 0;
                            cache.update(cache.session(), sync.lastSync());
                        }
                        return loads.stored >= kDownloadLoaders;
                    }));
        }
    }

    std::printf("\n%d menu entries, %d customers\n", kMenuEntries, kClients);
    report("restaurant load at sign-in", signIns);
    report("settings download and reload", downloads);
    DB::close();
    return 0;
}

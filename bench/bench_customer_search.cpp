// The customer search of the order screen's customer tab over 20,000
// customers, for a name word, a card number and the empty search:
//  - floor: the list's own statement for that search, run bare on the
//    database worker (executed and stepped through, nothing read or kept);
//  - shown: from the search field's pause timer firing to the list drawn,
//    i.e. the store query, reading the rows into the list's entries, the
//    model reset and the list's layout and one paint (1280 px, offscreen).
// The summary prints each median beside its own floor measured in the same
// run (goal: a name or card search shown within one 16 ms frame after the
// pause; for the empty search, the list's refresh within a frame after its
// query, no widget per row).
#include "bench_median.h"
#include "db/db.h"
#include "models/pos_client.h"
#include "models/pos_order.h"
#include "models/pos_restaurant.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "run_task.h"
#include "screens/customers/customer_list.h"
#include "stores/customer_search.h"
#include "widget/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

using namespace quelby;
using quelby::bench::median;
using quelby::test::runTask;
using namespace Qt::StringLiterals;

namespace {

const QString kRestaurant = u"bench-customers"_s;
constexpr int kCustomers = 20000;

const QStringList kFirst {u"Ana"_s, u"Luis"_s, u"Maite"_s, u"Jon"_s, u"Carmen"_s, u"Iker"_s, u"Nerea"_s,
    u"Pablo"_s, u"Sara"_s, u"Unai"_s};
const QStringList kLast {u"Garcia"_s, u"Ramos"_s, u"Etxeberria"_s, u"Lopez"_s, u"Arrieta"_s, u"Zubizarreta"_s,
    u"Olabarria"_s, u"Perez"_s, u"Mendizabal"_s, u"Urrutia"_s};

std::map<QString, std::vector<double>> &times()
{
    static std::map<QString, std::vector<double>> t;
    return t;
}

void drain()
{
    for (int i = 0; i < 6; ++i) {
        runTask(DB::rawQuery({}, u"SELECT 1"_s));
        QCoreApplication::sendPostedEvents();
    }
}

struct World
{
    QTemporaryDir dir;
    std::unique_ptr<ProviderTree> tree;
    OrderProvider *engine = nullptr;
    CustomerList *list = nullptr;

    World()
    {
        DB::setDocumentsDirectory(dir.path());
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.currency = u"EUR"_s;
        runTask(DB::insert(u"pos_restaurant"_s, restaurant.toJsonDB()));
        QList<Row> clients;
        clients.reserve(kCustomers);
        for (int i = 0; i < kCustomers; ++i) {
            PosClient c;
            c.id = u"client-%1"_s.arg(i, 5, 10, QChar(u'0'));
            c.restaurantId = kRestaurant;
            c.firstName = kFirst.at(i % kFirst.size()) + QString::number(i % 97);
            c.lastName = kLast.at((i / 10) % kLast.size());
            c.phone = u"6%1 %2"_s.arg(i % 1000, 3, 10, QChar(u'0')).arg(i, 5, 10, QChar(u'0'));
            c.number = u"%1-%2"_s.arg(1000 + i % 9000).arg(i, 5, 10, QChar(u'0'));
            clients << c.toJsonDB();
        }
        runTask(DB::insertRows(u"pos_client"_s, clients));

        ProviderTree::Options options;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = std::make_unique<ProviderTree>(options);
        engine = &OrderProvider::addTo(*tree, tree->clock());
        PosSession session;
        session.id = u"u-bench"_s;
        session.roleId = Role::manager;
        session.token = u"bench"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        runTask(tree->session().saveSession(session));
        tree->restaurant().setSession(session);
        runTask(tree->restaurant().getRestaurant());
        drain();

        list = new CustomerList(*tree, *engine, {});
        list->resize(1280, 800);
        list->show();
        if (!QTest::qWaitFor([this] { return !list->isLoading(); }, 60000))
            qWarning("the customer list did not load");
        drain();
    }
};

World &world()
{
    static World *w = new World; // lives until the process ends
    return *w;
}

void floorOf(benchmark::State &state, const QString &search)
{
    World &w = world();
    const auto [where, args] = customerSearchWhere(kRestaurant, search, QString());
    const DbHandle db = runTask(DB::getDb());
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const int rows
            = runTask(db.run([sql = customerEntrySelect() + where, args = args](DbConnection &connection) {
                  QSqlQuery query(connection.sqlDatabase());
                  query.setForwardOnly(true);
                  query.prepare(sql);
                  for (qsizetype i = 0; i < args.size(); ++i)
                      query.bindValue(int(i), args.at(i));
                  query.exec();
                  int count = 0;
                  while (query.next())
                      ++count;
                  return count;
              }));
        const double seconds = t.nsecsElapsed() / 1e9;
        times()[u"floor "_s + search].push_back(seconds);
        state.SetIterationTime(seconds);
        state.counters["rows"] = double(rows);
    }
    Q_UNUSED(w);
}

// Types the search (the empty search through the clear button) and times
// from the pause timer's firing, when the list starts its load, to the list
// drawn with the result.
void shownOf(benchmark::State &state, const QString &search)
{
    World &w = world();
    QElapsedTimer clock;
    QMetaObject::Connection started
        = QObject::connect(w.list, &CustomerList::loadStarted, [&clock] { clock.start(); });
    // Waits as the application's event loop does: asleep until the load's
    // answer is posted, woken by it. (QTest::qWaitFor naps 10 ms between its
    // looks, which would be counted as the list's own time.)
    QEventLoop loop;
    QMetaObject::Connection done = QObject::connect(w.list, &CustomerList::loadFinished, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] {
        qWarning("a search did not finish");
        loop.quit();
    });
    const auto waitForTheList = [&loop, &guard] {
        guard.start(60000);
        loop.exec();
        guard.stop();
    };
    QLineEdit *field = w.list->searchForm()->field();
    for (auto _ : state) {
        // Start from another result, so the list really changes.
        field->clear();
        QTest::keyClicks(field, u"zzz"_s);
        waitForTheList();
        if (search.isEmpty()) {
            QTest::mouseClick(w.list->searchForm()->clearButton(), Qt::LeftButton);
        } else {
            field->clear();
            QTest::keyClicks(field, search);
        }
        waitForTheList();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        w.list->repaint();
        w.list->view()->viewport()->repaint();
        const double seconds = clock.nsecsElapsed() / 1e9;
        times()[u"shown "_s + search].push_back(seconds);
        state.SetIterationTime(seconds);
        state.counters["rows"] = double(w.list->clients().size());
    }
    QObject::disconnect(started);
    QObject::disconnect(done);
}

const QString kName = u"etxe"_s;
const QString kCard = u"1234-0"_s;

void BM_FloorName(benchmark::State &s)
{
    floorOf(s, kName);
}
void BM_ShownName(benchmark::State &s)
{
    shownOf(s, kName);
}
void BM_FloorCard(benchmark::State &s)
{
    floorOf(s, kCard);
}
void BM_ShownCard(benchmark::State &s)
{
    shownOf(s, kCard);
}
void BM_FloorEmpty(benchmark::State &s)
{
    floorOf(s, QString());
}
void BM_ShownEmpty(benchmark::State &s)
{
    shownOf(s, QString());
}

} // namespace

BENCHMARK(BM_FloorName)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ShownName)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FloorCard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ShownCard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FloorEmpty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ShownEmpty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Theme::apply(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    QTextStream out(stdout);
    out << Qt::endl
        << "customer search over 20,000 customers, medians from the pause to the list drawn, beside the "
           "bare query (floor):"
        << Qt::endl;
    for (const auto &[label, search] : {std::pair {u"name word"_s, kName},
             std::pair {u"card number"_s, kCard}, std::pair {u"empty search"_s, QString()}}) {
        const double floor = median(times()[u"floor "_s + search]);
        const double shown = median(times()[u"shown "_s + search]);
        if (floor <= 0 || shown <= 0)
            continue;
        out << "  " << label << ": floor " << QString::number(floor * 1000, 'f', 2) << " ms, shown "
            << QString::number(shown * 1000, 'f', 2) << " ms (x" << QString::number(shown / floor, 'f', 2)
            << " of the floor; over the floor " << QString::number((shown - floor) * 1000, 'f', 2)
            << " ms, goal under 16 ms)" << Qt::endl;
    }
    return 0;
}

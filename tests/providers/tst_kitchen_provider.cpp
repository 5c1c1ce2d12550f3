// The kitchen display's store on a private database: what each station,
// filter, board and history lists, the members and options of a line, the
// new-order sound, and the status changes with how they close the order.
#include "db/db.h"
#include "db/db_worker.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "kitchen_scene.h"
#include "providers/kitchen_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "store_fixture.h"
#include "sync/sync_provider.h"

#include <QSemaphore>
#include <QTest>

#include <functional>
#include <memory>
#include <tuple>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

using S = OrderItemStatusKitchen;
using Scene = std::function<void(const KitchenScene &)>;
// QTest keeps the values of a data column as Qt meta-types, so the callable and the enums used as
// columns below have to be declared to that system before addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(Scene)
Q_DECLARE_METATYPE(quelby::OrderItemStatusKitchen)
Q_DECLARE_METATYPE(quelby::OrderStatusKitchen)
Q_DECLARE_METATYPE(quelby::OrderStatus)

namespace {

// The fixture's session and the scene's rows share this id. Cases that need a second restaurant
// use other ids (r2, r9, r-elsewhere), so the two sets of rows can be told apart.
const QString kKitchenProviderRestaurant = u"r1"_s;

// Joins the ids in list order, so a comparison also checks the order of the lines. An empty list
// gives an empty text.
QString lineIdsOf(const QList<PosOrderItem> &lines)
{
    QStringList out;
    for (const PosOrderItem &l : lines)
        out << l.localId;
    return out.join(u',');
}

// QMap iterates by ascending key, so the text is stable: counts {0:1, -1:3, 1:1} become "-1=3 0=1
// 1=1". A key with count 0 is still written, which is how "-1=0" differs from no counts at all.
QString countsText(const QMap<qint64, int> &counts)
{
    QStringList out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out << QString::number(it.key()) + u'=' + QString::number(it.value());
    return out.join(u' ');
}

// Reads the stored line, not the store's copy of it. A missing line gives a default row instead of
// a crash, and its fields then read as empty. The lookup goes by local id alone, so it suits lines
// whose local id is filled in and unique in the case.
Row lineRow(const QString &localId)
{
    return runTask(DB::query(u"pos_order_item"_s, {.where = u"local_id = ?"_s, .whereArgs = {localId}}))
        .value(0);
}

// The lookup does not name a restaurant, so the orders of one case need distinct ids even when
// they belong to different restaurants.
Row storedOrderRow(const QString &id)
{
    return runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {id}})).value(0);
}

// Writes every column of every order and line as text, so that two dumps are equal only when no
// stored value has changed. Rowid order keeps the rows in the same sequence from one dump to the
// next.
QString dump()
{
    QStringList out;
    for (const QString &table : {u"pos_order"_s, u"pos_order_item"_s}) {
        for (const Row &row : runTask(DB::query(table, {.order = u"rowid"_s}))) {
            QStringList cells;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                cells << it.key() + u'=' + it.value().toString();
            out << cells.join(u';');
        }
    }
    return out.join(u'\n');
}

} // namespace

// The fixture and the scene live for the whole run, while init() builds a new store and sound
// player for each case and each data row. Most cases write rows through the scene, run a load or a
// status change to its end with runTask(), let background loads finish with drainLoads(), and then
// compare the store's lists or the stored rows with short texts.
class TestKitchenProvider : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> _f;
    // The store gets a raw pointer to this player. It is declared before the store so that it is
    // destroyed after it, and cleanup() drops the store before init() replaces the player.
    std::unique_ptr<FakeSoundPlayer> _sound;
    std::unique_ptr<KitchenProvider> _store;
    std::unique_ptr<KitchenScene> _scene;

    // Replaces the current store with one signed in as kitchen staff on a copy of the fixture's
    // session. It keeps the current sound player, so a case can call it again to change the waiter
    // and still read the alerts from _sound.
    void makeStore(const std::optional<PosUser> &waiter = std::nullopt)
    {
        _store = std::make_unique<KitchenProvider>(_f->clock, _sound.get());
        PosSession s = *_f->session;
        s.roleId = Role::kitchen;
        _store->setSession(s);
        _store->setWaiter(waiter);
    }

    // The listed orders' ids, in their order.
    QString orderIdsText() const
    {
        QStringList ids;
        for (const PosOrder &o : _store->orders())
            ids << o.id;
        return ids.join(u',');
    }

    // Every line of the groups the store lists, as "group:serving[ids]".
    QString itemsText() const
    {
        QStringList out;
        for (const PosOrder &o : _store->orders()) {
            // Groups are looked up through the listed orders, so the text follows the order of the
            // cards. A listed order without lines adds nothing here, which is why the cases
            // compare orderIdsText() as well. Two lines of order A in serving 0 give "A:0[a1,a2]".
            const KitchenProvider::Servings servings = _store->items().value(o.id);
            for (auto it = servings.cbegin(); it != servings.cend(); ++it)
                out << o.id + u':' + QString::number(it.key()) + u'[' + lineIdsOf(it.value()) + u']';
        }
        return out.join(u' ');
    }

private slots:
    // One database for the whole run: each case starts from no orders.
    void initTestCase()
    {
        // The menu is written once for the run. init() clears orders and lines but not pos_menu,
        // so menu rows that a case adds stay in place for the cases after it; they have to be
        // under another restaurant's id to leave this menu as it is.
        _f = std::make_unique<StoreFixture>(kKitchenProviderRestaurant);
        _scene = std::make_unique<KitchenScene>(kKitchenProviderRestaurant);
        _scene->menu();
    }

    void cleanupTestCase()
    {
        // The scene goes before the fixture, the reverse of how they were made.
        _scene.reset();
        _f.reset();
    }

    // QTest calls this before each data row too, not just once per function. The new store has no
    // orders recorded as seen, which the sound cases need: their first check must be the first one
    // of its store.
    void init()
    {
        for (const QString &table : {u"pos_order"_s, u"pos_order_item"_s})
            runTask(DB::rawDelete(u"DELETE FROM "_s + table));
        _sound = std::make_unique<FakeSoundPlayer>();
        makeStore();
    }

    void cleanup()
    {
        // The store goes first, then the loads still under way are run to their end, so that none
        // of them reaches into the next case while its tables are being cleared.
        _store.reset();
        drainLoads();
        // The trigger comes from the case that makes a write fail. It is dropped here because
        // cleanup() also runs when a case stops at a failed check; left in place, it would break
        // each later update of an order. IF EXISTS covers the cases that did not set it.
        runTask(DB::rawUpdate(u"DROP TRIGGER IF EXISTS fail_update_pos_order"_s));
    }

    // Each row holds a scene to write, the station, filter and history flag to load with, and four
    // texts to expect. In countsType, key -1 is the total over the order types and the other keys
    // are the types: one dine-in order gives "-1=1 0=1".
    void listsWhatTheStationFilterBoardOrHistoryShows_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<qint64>("station");
        QTest::addColumn<qint64>("type");
        QTest::addColumn<bool>("history");
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("feeds");
        QTest::addColumn<QString>("countsType");

        // The order has one line for each station: p1 belongs to station 1 and p2 to station 2
        // through their categories. The option lines hang on their parents by the last argument
        // and are not expected among the listed lines.
        const Scene twoStations = [](const KitchenScene &k) {
            k.order(u"A"_s);
            k.line(u"A"_s, u"a1"_s, u"p1"_s, S::isNew);
            k.line(u"A"_s, u"a2"_s, u"p2"_s, S::processing);
            k.line(u"A"_s, u"o1"_s, u"opt"_s, S::isNew, 0, u"a1"_s);
            k.line(u"A"_s, u"o2"_s, u"opt"_s, S::processing, 0, u"a2"_s);
        };
        // The same order is a card at both stations, each time with that station's line only, and
        // it counts as one order at either of them.
        QTest::newRow("station 1 of two")
            << twoStations << 1ll << -1ll << false << u"A"_s << u"A:0[a1]"_s << QString() << u"-1=1 0=1"_s;
        QTest::newRow("station 2 of two")
            << twoStations << 2ll << -1ll << false << u"A"_s << u"A:0[a2]"_s << QString() << u"-1=1 0=1"_s;
        // Another restaurant on the terminal holds menu entries of the same
        // ids, its categories on the other stations: this restaurant's lines
        // go by this restaurant's menu.
        const Scene sameIdsElsewhere = [twoStations](const KitchenScene &k) {
            // The entries swap the stations: cat1 goes to 2 and cat2 to 1. Matching lines to the
            // menu by id alone would let these entries bring a2 to station 1, where the row
            // expects a1 and nothing else. The outer lambda holds twoStations by value because it
            // runs after this data function has returned.
            twoStations(k);
            for (const auto &[id, parent, station] : {std::tuple {u"cat1"_s, QString(), qint64(2)},
                     std::tuple {u"cat2"_s, QString(), qint64(1)}, std::tuple {u"p1"_s, u"cat1"_s, qint64(0)},
                     std::tuple {u"p2"_s, u"cat2"_s, qint64(0)}, std::tuple {u"opt"_s, u"cat2"_s, qint64(0)}}) {
                PosMenu entry;
                entry.id = id;
                entry.restaurantId = u"r-elsewhere"_s;
                entry.parentId = parent;
                entry.name = u"elsewhere "_s + id;
                entry.stationId = station;
                runTask(DB::insert(u"pos_menu"_s, entry.toJsonDB()));
            }
        };
        QTest::newRow("station 1, the same menu ids elsewhere")
            << sameIdsElsewhere << 1ll << -1ll << false << u"A"_s << u"A:0[a1]"_s << QString()
            << u"-1=1 0=1"_s;

        // Each of the three orders is paid and has a new line at station 1, so the order's own
        // kitchen status is the one thing that can keep it off the display. The total of 1 shows
        // that the two left out are not counted either.
        const Scene paid = [](const KitchenScene &k) {
            k.order(u"P"_s, 0, OrderStatus::paid, OrderStatusKitchen::processing);
            k.order(u"Q"_s, 0, OrderStatus::paid, OrderStatusKitchen::processed);
            k.order(u"R"_s, 0, OrderStatus::paid, OrderStatusKitchen::removed);
            for (const QString &id : {u"P"_s, u"Q"_s, u"R"_s})
                k.line(id, id.toLower(), u"p1"_s, S::isNew);
        };
        QTest::newRow("paid: processing listed, processed or removed not")
            << paid << 1ll << -1ll << false << u"P"_s << u"P:0[p]"_s << QString() << u"-1=1 0=1"_s;

        // One order of each type, each with a line at station 1. The filter narrows the cards to
        // K, yet the counts stay at three orders, one per type, so the numbers on the other
        // filters do not drop when one is chosen. V is counted with a line that is already ready.
        const Scene types = [](const KitchenScene &k) {
            k.order(u"D"_s, 0);
            k.order(u"K"_s, 1);
            k.order(u"V"_s, 2);
            k.line(u"D"_s, u"d"_s, u"p1"_s, S::isNew);
            k.line(u"K"_s, u"k"_s, u"p1"_s, S::isNew);
            k.line(u"V"_s, u"v"_s, u"p1"_s, S::ready);
        };
        QTest::newRow("type 1 lists pick-up, counts every type")
            << types << 1ll << 1ll << false << u"K"_s << u"K:0[k]"_s << QString() << u"-1=3 0=1 1=1 2=1"_s;

        // On the board the listed "orders" are status columns, and lines of different orders share
        // one: a1 and b1 both stand in column 1. Their servings 1 and 2 are ignored there, as
        // everything is under serving 0. Columns 2 and 3 are listed though they are empty, and b2
        // is missing because p2 belongs to station 2.
        const Scene board = [](const KitchenScene &k) {
            k.order(u"A"_s);
            k.order(u"B"_s);
            k.line(u"A"_s, u"a1"_s, u"p1"_s, S::isNew, 1);
            k.line(u"A"_s, u"a2"_s, u"p1"_s, S::cancelled, 2);
            k.line(u"B"_s, u"b1"_s, u"p1"_s, S::isNew, 1);
            k.line(u"B"_s, u"b2"_s, u"p2"_s, S::ready);
        };
        QTest::newRow("board: four columns, cancelled under 4")
            << board << 1ll << -2ll << false << u"1,2,3,4"_s << u"1:0[a1,b1] 4:0[a2]"_s << QString()
            << u"-1=2 0=2"_s;
        // The same scene at a station without products: not even empty columns are listed, but the
        // total is still given, as 0.
        QTest::newRow("board without lines: no columns")
            << board << 3ll << -2ll << false << QString() << QString() << QString() << u"-1=0"_s;

        // The delivered line stays listed beside the open ones, and its serving still counts as a
        // feed. The groups come out by ascending serving, 0, 1, 2, while the feeds run from the
        // highest down and leave out serving 0.
        QTest::newRow("serving 0 adds nothing, feeds [2, 1]") << Scene([](const KitchenScene &k) {
            k.order(u"A"_s);
            k.line(u"A"_s, u"done"_s, u"p1"_s, S::delivered, 1);
            k.line(u"A"_s, u"run"_s, u"p1"_s, S::processing, 2);
            k.line(u"A"_s, u"zero"_s, u"p1b"_s, S::isNew, 0);
        }) << 1ll << -1ll << false << u"A"_s << u"A:0[zero] A:1[done] A:2[run]"_s
                                                              << u"A:2,1"_s << u"-1=1 0=1"_s;

        // The finished lines come from products of both stations, a1 delivered and a2 removed. The
        // new line a3 is left out of the group, and order B is left out altogether because its one
        // line is ready, not finished.
        QTest::newRow("history: finished lines of every station") << Scene([](const KitchenScene &k) {
            k.order(u"A"_s);
            k.order(u"B"_s);
            k.line(u"A"_s, u"a1"_s, u"p1"_s, S::delivered);
            k.line(u"A"_s, u"a2"_s, u"p2"_s, S::removed);
            k.line(u"A"_s, u"a3"_s, u"p1"_s, S::isNew);
            k.line(u"B"_s, u"b1"_s, u"p1"_s, S::ready);
        }) << 0ll << -1ll << true << u"A"_s << u"A:0[a1,a2]"_s << QString()
                                                                  << u"-1=1 0=1"_s;
    }

    void listsWhatTheStationFilterBoardOrHistoryShows()
    {
        QFETCH(Scene, scene);
        QFETCH(qint64, station);
        QFETCH(qint64, type);
        QFETCH(bool, history);
        scene(*_scene);
        // The board is chosen through both the type id and the type; for the other filters the
        // type alone is set.
        if (type == KitchenProvider::kBoard)
            _store->setTypeId(type);
        _store->setType(type);
        // Changing the filter can start loads of its own. They are finished first, so that the
        // load started next is the latest one and decides what the lists hold.
        drainLoads();
        // History is loaded with station 0, since it spans the stations. The drain that follows
        // lets the work started by this load end before the lists and counts are read.
        runTask(_store->getOrders(history, false, history ? 0 : station));
        drainLoads();

        QTEST(orderIdsText(), "orders");
        QTEST(itemsText(), "items");
        QStringList feeds;
        // Orders with an empty feed list are skipped, so a scene without servings gives an empty
        // text instead of "A:".
        for (auto it = _store->feeds().cbegin(); it != _store->feeds().cend(); ++it) {
            QStringList n;
            for (qint64 f : it.value())
                n << QString::number(f);
            if (!n.isEmpty())
                feeds << it.key() + u':' + n.join(u',');
        }
        QTEST(feeds.join(u' '), "feeds");
        QTEST(countsText(_store->countsType()), "countsType");
    }

    // Loads overlap (a station change, a sync round, the screen's own load):
    // the lists end as the latest started load read them, never its orders
    // with an older load's lines.
    void overlappingLoadsEndWithTheLatest_data()
    {
        // Both orders of starting are needed: a store that simply preferred the fuller or the
        // emptier result would pass one row and fail the other.
        QTest::addColumn<bool>("firstHistory");
        QTest::addColumn<bool>("secondHistory");
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("items");
        QTest::newRow("history, then a station with nothing") << true << false << QString() << QString();
        QTest::newRow("a station with nothing, then history") << false << true << u"A"_s << u"A:0[a1]"_s;
    }
    // The single line is delivered, so history lists it and a station's current list does not.
    // That makes the two loads differ in both orders and lines.
    void overlappingLoadsEndWithTheLatest()
    {
        QFETCH(bool, firstHistory);
        QFETCH(bool, secondHistory);
        _scene->order(u"A"_s);
        _scene->line(u"A"_s, u"a1"_s, u"p1"_s, S::delivered);
        _store->setType(KitchenProvider::kAll);
        drainLoads();
        // Station 3 has no product of the scene: its list is empty.
        const auto load = [this](bool history) { return _store->getOrders(history, true, history ? 0 : 3); };
        // A QCoro task starts running when it is called, not when it is awaited, so both loads are
        // under way before either one is waited for. Awaiting the first before calling the second
        // would remove the overlap.
        QCoro::Task<> first = load(firstHistory);
        QCoro::Task<> second = load(secondHistory);
        // Both tasks are run to their end, the overtaken one too. What the lists hold afterwards
        // must follow from which load started last, not from which one finished last.
        runTask(std::move(first));
        runTask(std::move(second));
        drainLoads();

        QTEST(orderIdsText(), "orders");
        QTEST(itemsText(), "items");
    }

    // a5 belongs to station 2 and is not counted. Of the four lines at station 1 three are: the
    // ready one alone in group 3 and two in group 4, the group that also takes cancelled lines on
    // the board. The total under -1 is 1 + 2 = 3, so it counts lines here, not orders.
    void theBoardCountsLinesPerStatusGroup()
    {
        _scene->order(u"A"_s);
        _scene->line(u"A"_s, u"a1"_s, u"p1"_s, S::ready);
        _scene->line(u"A"_s, u"a2"_s, u"p1"_s, S::cancelled);
        _scene->line(u"A"_s, u"a3"_s, u"p1"_s, S::delivered);
        _scene->line(u"A"_s, u"a4"_s, u"p1"_s, S::none);
        _scene->line(u"A"_s, u"a5"_s, u"p2"_s, S::ready);
        _store->setStationId(1);
        runTask(_store->getOrdersCountsByStatus());
        QCOMPARE(countsText(_store->countsStatus()), u"-1=3 3=1 4=2"_s);
    }

    // Count loads overlap as well (the filter asks for its counts before the
    // screen has chosen a station, then the station's load asks again): an
    // older load's answer never lands over a newer one's, so the tabs never
    // show the counts of a station no longer shown.
    void anOlderCountLoadNeverLands_data()
    {
        // The two rows cover the two sets of counts: orders per type, and lines per status group,
        // where the new line falls in group 1.
        QTest::addColumn<bool>("board");
        QTest::addColumn<QString>("counts");
        QTest::newRow("order types") << false << u"-1=1 0=1"_s;
        QTest::newRow("status board") << true << u"-1=1 1=1"_s;
    }
    void anOlderCountLoadNeverLands()
    {
        QFETCH(bool, board);
        QFETCH(QString, counts);
        // Station 1 has one new line; station 2 has none.
        _scene->order(u"A"_s);
        _scene->line(u"A"_s, u"a1"_s, u"p1"_s, S::isNew);
        const qint64 type = board ? KitchenProvider::kBoard : KitchenProvider::kAll;
        _store->setTypeId(type);
        _store->setType(type);
        _store->setStationId(1);
        drainLoads();
        // Reads the counts that belong to the filter under test at the moment of the call, so the
        // same function serves both the notifications and the final check.
        const auto shown
            = [this, board] { return countsText(board ? _store->countsStatus() : _store->countsType()); };
        QCOMPARE(shown(), counts);
        QStringList seen;
        // Records the counts visible at each notification, because a wrong count that is soon
        // replaced would not show at the end. The lambda refers to local variables, so the loads
        // have to be drained before this function returns.
        connect(_store.get(), &KitchenProvider::changed, this, [&seen, &shown] { seen << shown(); });

        // The database holds both answers back until both loads are asked,
        // so that the older one is still on its way when the newer starts.
        QSemaphore gate;
        // The semaphore starts at 0, so this job blocks the database worker until release().
        // Between here and the release nothing on this thread may wait for a database answer, or
        // both would wait for each other.
        const QFuture<void> held = DbWorker::instance().submit([&gate] { gate.acquire(); });
        // Station 2 has no lines, so its answer would be "-1=0"; station 1's is the expected text.
        // The two differ, which is what lets the check below recognise the older answer in any
        // notification.
        _store->setStationId(2);
        _store->setStationId(1);
        gate.release();
        drainLoads();

        QVERIFY2(!seen.contains(u"-1=0"_s), qPrintable(seen.join(u" / "_s)));
        QCOMPARE(shown(), counts);
    }

    // Both kinds of parent key reach a line's options; a three-member product
    // is listed once and reaches its members and all their options.
    void membersAndOptionsOfALine()
    {
        // The first product has two options, one tied to it by its local id s1 and one by its
        // server id 77. The second is three lines that share the component "combo", each with an
        // option of its own.
        _scene->order(u"A"_s);
        // make() hands back the line so that fields such as the server id can be set before
        // write() stores it; line() is used where no such change is needed.
        PosOrderItem server = _scene->make(u"A"_s, u"s1"_s, u"p1"_s, S::isNew);
        server.id = 77;
        KitchenScene::write(server);
        _scene->line(u"A"_s, u"byUuid"_s, u"opt"_s, S::isNew, 0, u"s1"_s);
        PosOrderItem byId = _scene->make(u"A"_s, u"byId"_s, u"opt"_s, S::isNew);
        byId.itemParentId = 77;
        KitchenScene::write(byId);
        for (const QString &member : {u"m1"_s, u"m2"_s, u"m3"_s}) {
            PosOrderItem l = _scene->make(u"A"_s, member, u"p1b"_s, S::isNew);
            l.componentId = u"combo"_s;
            KitchenScene::write(l);
            _scene->line(u"A"_s, u"opt-"_s + member, u"opt"_s, S::isNew, 0, member);
        }
        runTask(_store->getOrders(false, true, 1));

        // The three members appear as one entry, under the first of them. This check also guards
        // the at(0) and at(1) below, since a failed comparison ends the case before they can run
        // past the list.
        QCOMPARE(itemsText(), u"A:0[s1,m1]"_s);
        const PosOrderItem listed = _store->items().value(u"A"_s).value(0).at(0);
        QCOMPARE(lineIdsOf(_store->getItemOptions(listed)), u"byUuid,byId"_s);
        const PosOrderItem combo = _store->items().value(u"A"_s).value(0).at(1);
        QCOMPARE(lineIdsOf(_store->getItemMembers(combo)), u"m1,m2,m3"_s);
        QCOMPARE(lineIdsOf(_store->getItemOptionsAll(combo)), u"opt-m1,opt-m2,opt-m3"_s);
        // A line without a component has itself as its one member, so callers can treat single
        // products and combined ones alike.
        QCOMPARE(lineIdsOf(_store->getItemMembers(listed)), u"s1"_s);
    }

    // How many alerts each check plays: the first check only records what is
    // waiting; later, any order not seen at the check before sounds once.
    void aNewOrderSoundsOnce_data()
    {
        // "plays" is a running total after each check, not the alerts of that check. In the second
        // row two orders arrive together and give 1, no arrival keeps it at 1, and one more order
        // makes it 2.
        QTest::addColumn<int>("waiting");
        QTest::addColumn<QList<int>>("arrivals");
        QTest::addColumn<QList<int>>("plays");
        QTest::newRow("started mid-service, next order sounds")
            << 3 << QList<int> {0, 1} << QList<int> {0, 1};
        QTest::newRow("empty kitchen, two at once sound once")
            << 0 << QList<int> {2, 0, 1} << QList<int> {1, 1, 2};
    }

    void aNewOrderSoundsOnce()
    {
        QFETCH(int, waiting);
        QFETCH(QList<int>, arrivals);
        QFETCH(QList<int>, plays);
        // Runs on across the calls of add(), so each order gets an id not used before in the case
        // (O0, O1, O2 and so on). A reused id would count as already seen and stay silent.
        int next = 0;
        const auto add = [&](int n) {
            for (int i = 0; i < n; ++i, ++next) {
                const QString id = u"O"_s + QString::number(next);
                _scene->order(id);
                _scene->line(id, id + u"-l"_s, u"p2"_s, S::isNew);
            }
        };
        add(waiting);
        // The first check, which plays nothing whatever is waiting. The display shows station 1
        // while the orders are for station 2: with no waiter set, the alert is not limited to the
        // station on the screen.
        runTask(_store->getOrders(false, true, 1));
        drainLoads();
        QCOMPARE(_sound->played.size(), 0);
        for (int i = 0; i < arrivals.size(); ++i) {
            add(arrivals.at(i));
            runTask(_store->getOrders());
            drainLoads();
            QCOMPARE(_sound->played.size(), plays.at(i));
        }
        if (!_sound->played.isEmpty())
            QCOMPARE(_sound->played.first(), u"alert.wav"_s);
    }

    // Signed in to another restaurant, straight or after a sign-out: the
    // previous one's tickets go at once, its station (none of the new one's)
    // is let go, and the orders the new one has waiting are taken as seen,
    // not announced as new.
    void anotherRestaurantStartsClean_data()
    {
        QTest::addColumn<bool>("signOutBetween");
        QTest::newRow("straight") << false;
        QTest::newRow("signed out between") << true;
    }

    void anotherRestaurantStartsClean()
    {
        QFETCH(bool, signOutBetween);
        _scene->order(u"mine"_s);
        _scene->line(u"mine"_s, u"mine-l"_s, u"p2"_s, S::isNew);
        // The other restaurant's drinks go to its station 5.
        const KitchenScene other(u"r2"_s);
        // The product has station 0 itself and gets station 5 through its category. Both data rows
        // write these same menu ids and pos_menu is not cleared in between, so the insert has to
        // accept an id that is already there.
        for (const auto &[id, parent, station] : {std::tuple {u"r2-cat"_s, QString(), qint64(5)},
                 std::tuple {u"r2-p"_s, u"r2-cat"_s, qint64(0)}}) {
            PosMenu entry;
            entry.id = id;
            entry.restaurantId = other.restaurant;
            entry.parentId = parent;
            entry.name = id;
            entry.stationId = station;
            runTask(DB::insert(u"pos_menu"_s, entry.toJsonDB()));
        }
        other.order(u"theirs"_s);
        other.line(u"theirs"_s, u"theirs-l"_s, u"r2-p"_s, S::isNew);
        // Leaves the store with a chosen station, listed orders and a record of seen orders, so
        // that each has something to lose when the restaurant changes.
        runTask(_store->getOrders(false, true, 2));
        drainLoads();
        QCOMPARE(orderIdsText(), u"mine"_s);
        // An order-type filter of this restaurant's (the other's orders are
        // all of another type).
        _store->setTypeId(4);
        _store->setType(1);
        drainLoads();

        PosSession next = *_f->session;
        next.roleId = Role::kitchen;
        next.restaurantId = u"r2"_s;
        if (signOutBetween)
            _store->setSession(std::nullopt);
        // The checks that follow come with no drain in between: the lists, the station and the
        // filter must be reset by the time setSession() returns, not by a later load.
        _store->setSession(next);
        QVERIFY(_store->orders().isEmpty());
        QVERIFY(_store->items().isEmpty());
        QCOMPARE(_store->stationId(), qint64(0));
        QCOMPARE(_store->type(), KitchenProvider::kAll);
        QCOMPARE(_store->typeId(), KitchenProvider::kAll);
        // The station bar then picks the new restaurant's first station.
        runTask(_store->getOrders(false, true, 5));
        drainLoads();
        QCOMPARE(orderIdsText(), u"theirs"_s);
        // Had the record of seen orders been carried over from the first restaurant, "theirs"
        // would be unknown to it and would have sounded.
        QCOMPARE(_sound->played.size(), 0);
    }

    // The new-order check of restaurant A still waiting for its answer when
    // the display signs in to B: its answer is dropped, so B's first check
    // takes B's waiting orders as seen, and B's next order sounds once.
    void aCheckOfTheRestaurantLeftIsDropped()
    {
        _scene->order(u"mine"_s);
        _scene->line(u"mine"_s, u"mine-l"_s, u"p2"_s, S::isNew);
        // Its own menu, of the same ids as this restaurant's.
        const KitchenScene other(u"r2"_s);
        other.menu();
        other.order(u"theirs"_s);
        other.line(u"theirs"_s, u"theirs-l"_s, u"p2"_s, S::isNew);
        // The check follows the load's notification: the gate holds it.
        std::unique_ptr<DbGate> gate;
        // The first notification closes the gate, and later ones leave it as it is. By then the
        // load has read its lists, so getOrders() can still finish, while the new-order check that
        // comes after the notification waits for the database.
        QMetaObject::Connection holding = connect(_store.get(), &KitchenProvider::changed, this, [&gate] {
            if (!gate)
                gate = std::make_unique<DbGate>();
        });
        runTask(_store->getOrders(false, true, 2));
        // Disconnected before the switch of restaurant, so that further notifications no longer
        // reach a handler that refers to the local gate. The check on the gate after it makes sure
        // a notification did come; without one, nothing would have been held back.
        disconnect(holding);
        QVERIFY(gate);

        PosSession next = *_f->session;
        next.roleId = Role::kitchen;
        next.restaurantId = other.restaurant;
        // The restaurant changes while the check for r1 is still waiting. Opening the gate then
        // lets its answer arrive under the new session, which is the moment under test.
        _store->setSession(next);
        gate->open();
        drainLoads();

        runTask(_store->getOrders(false, true, 2));
        drainLoads();
        QCOMPARE(orderIdsText(), u"theirs"_s);
        // If the late answer had been kept as the record of seen orders, it would hold "mine"
        // alone, and "theirs" would have played an alert here.
        QCOMPARE(_sound->played.size(), 0);
        other.order(u"later"_s);
        other.line(u"later"_s, u"later-l"_s, u"p2"_s, S::isNew);
        runTask(_store->getOrders());
        drainLoads();
        // One play for "later" also shows that alerts still work after the dropped check, and that
        // silence above was not the result of checks having stopped.
        QCOMPARE(_sound->played.size(), 1);
    }

    void aUsersStationsLimitTheSound()
    {
        PosUser cook(u"cook"_s, u"Cook"_s, Role::kitchen, 1);
        // A user's stations are kept per restaurant id; this cook has station 2 of this
        // restaurant.
        cook.stations.insert(kKitchenProviderRestaurant, {2});
        makeStore(cook);
        // The first check runs on an empty kitchen and records nothing as waiting, so each order
        // added afterwards is new. The screen shows station 1, yet the order for station 1 stays
        // silent and the one for station 2 sounds: the user's stations decide, not the one shown.
        runTask(_store->getOrders(false, true, 1));
        drainLoads();
        _scene->order(u"A"_s);
        _scene->line(u"A"_s, u"a"_s, u"p1"_s, S::isNew);
        runTask(_store->getOrders());
        drainLoads();
        QCOMPARE(_sound->played.size(), 0);
        _scene->order(u"B"_s);
        _scene->line(u"B"_s, u"b"_s, u"p2"_s, S::isNew);
        runTask(_store->getOrders());
        drainLoads();
        QCOMPARE(_sound->played.size(), 1);
    }

    // Every pair of statuses: the four moves of the display are stored, any
    // other returns false and writes nothing.
    void onlyTheDisplaysMovesAreStored_data()
    {
        QTest::addColumn<OrderItemStatusKitchen>("from");
        QTest::addColumn<OrderItemStatusKitchen>("to");
        QTest::addColumn<bool>("allowed");
        const QList<S> all {
            S::none, S::isNew, S::processing, S::ready, S::delivered, S::cancelled, S::removed};
        // Seven statuses give 49 rows. The four allowed are new to processing, new to cancelled,
        // processing to ready, and ready to delivered. Moving a line to the status it already has
        // is among the refused ones.
        for (S from : all) {
            for (S to : all) {
                const bool allowed = (from == S::isNew && (to == S::processing || to == S::cancelled))
                    || (from == S::processing && to == S::ready) || (from == S::ready && to == S::delivered);
                QTest::addRow("%d to %d", int(enumCode(from)), int(enumCode(to))) << from << to << allowed;
            }
        }
    }

    void onlyTheDisplaysMovesAreStored()
    {
        QFETCH(OrderItemStatusKitchen, from);
        QFETCH(OrderItemStatusKitchen, to);
        QFETCH(bool, allowed);
        _scene->order(u"A"_s);
        PosOrderItem l = _scene->make(u"A"_s, u"a"_s, u"p1"_s, from);
        l.id = 41;
        KitchenScene::write(l);
        // One option points to the line by its UUID, one by its server id.
        _scene->line(u"A"_s, u"o-uuid"_s, u"opt"_s, from, 0, u"a"_s);
        PosOrderItem byId = _scene->make(u"A"_s, u"o-int"_s, u"opt"_s, from);
        byId.itemParentId = 41;
        KitchenScene::write(byId);
        // A second product in the same order, with no tie to the line being changed. It must still
        // be new after an allowed move.
        _scene->line(u"A"_s, u"other"_s, u"p1"_s, S::isNew);
        runTask(_store->getOrders(false, true, 1));
        // Taken after the load, so that the comparison covers the status change alone.
        const QString before = dump();
        // Moves the clock on, so that a time written by the change cannot equal one read from this
        // clock earlier in the case.
        _f->clock.advanceSecs(90);

        QCOMPARE(runTask(_store->changeStatus(l, to, 0, false)), allowed);
        if (!allowed) {
            QCOMPARE(dump(), before);
            return;
        }
        // An end date is stored when the line is finished, by delivery or cancellation; the other
        // moves leave it empty. The two print flags go the other way: they are set after each move
        // except a cancellation, where both are off.
        const bool final = to == S::delivered || to == S::cancelled;
        for (const QString &id : {u"a"_s, u"o-uuid"_s, u"o-int"_s}) {
            const Row row = lineRow(id);
            QCOMPARE(row.value(u"status_kitchen"_s).toLongLong(), enumCode(to));
            QCOMPARE(row.value(u"kitchen_end_date"_s).toString(), final ? _f->nowText() : QString());
            QCOMPARE(row.value(u"printed"_s).toBool(), to != S::cancelled);
            QCOMPARE(row.value(u"sent_to_print"_s).toBool(), to != S::cancelled);
        }
        QCOMPARE(lineRow(u"other"_s).value(u"status_kitchen"_s).toLongLong(), enumCode(S::isNew));
        QCOMPARE(storedOrderRow(u"A"_s).value(u"updated"_s).toString(), _f->nowText());
        // 0 marks the order for upload. The scene stores orders with 1, as the untouched order in
        // the next case shows.
        QCOMPARE(storedOrderRow(u"A"_s).value(u"sync_date"_s).toLongLong(), 0);
        QVERIFY(SyncProvider::skippedOrders().contains(u"A"_s));
    }

    // Another restaurant's order on this device holds a line and its option
    // with the same server ids (each restaurant's server numbers its own),
    // stored before or after this one's: a move on this display changes this
    // restaurant's line and option only, and marks only its order for upload.
    void aMoveLeavesAnotherRestaurantsLinesAlone_data()
    {
        // Whose rows are stored first is varied because a lookup by server id alone could hit the
        // right line by luck, whether it took the first match or the last. The local id is varied
        // because a line made by the server has none to be found by.
        QTest::addColumn<bool>("foreignFirst");
        QTest::addColumn<QString>("localId"); // empty: a server-made line
        QTest::newRow("server-made, theirs first") << true << QString();
        QTest::newRow("server-made, theirs last") << false << QString();
        QTest::newRow("made here, theirs first") << true << u"a"_s;
        QTest::newRow("made here, theirs last") << false << u"a"_s;
    }

    void aMoveLeavesAnotherRestaurantsLinesAlone()
    {
        QFETCH(bool, foreignFirst);
        QFETCH(QString, localId);
        const KitchenScene theirs(u"r9"_s);
        // Gives both restaurants the same shape: a line with server id 41 and an option with id 42
        // whose parent is 41. The two orders then differ in restaurant, order id and, in two of
        // the rows, the local id of the line.
        const auto build = [](const KitchenScene &scene, const QString &orderId, const QString &local) {
            scene.order(orderId);
            PosOrderItem l = scene.make(orderId, local, u"p1"_s, S::isNew);
            l.id = 41;
            KitchenScene::write(l);
            PosOrderItem option = scene.make(orderId, QString(), u"opt"_s, S::isNew);
            option.id = 42;
            option.itemParentId = 41;
            KitchenScene::write(option);
            return l;
        };
        if (foreignFirst)
            build(theirs, u"T"_s, QString());
        const PosOrderItem ours = build(*_scene, u"A"_s, localId);
        if (!foreignFirst)
            build(theirs, u"T"_s, QString());
        const auto theirRows = [] {
            return runTask(DB::rawQuery(
                {u"r9"_s}, u"SELECT * FROM pos_order_item WHERE restaurant_id = ? ORDER BY id"_s));
        };
        const QList<Row> before = theirRows();

        QVERIFY(runTask(_store->changeStatus(ours, S::processing, 0, false)));
        // Whole rows are compared, so a change to any column of the other restaurant's lines would
        // show, not just one to the status.
        QCOMPARE(theirRows(), before);
        QCOMPARE(storedOrderRow(u"T"_s).value(u"sync_date"_s).toLongLong(), 1);
        // Read by order id because the option has no local id, and neither has the line in the
        // server-made rows. The count of 2 makes sure the loop below sees both the line and its
        // option.
        const QList<Row> mine = runTask(
            DB::rawQuery({u"A"_s}, u"SELECT status_kitchen FROM pos_order_item WHERE order_id = ?"_s));
        QCOMPARE(mine.size(), 2);
        for (const Row &row : mine)
            QCOMPARE(row.value(u"status_kitchen"_s).toLongLong(), enumCode(S::processing));
        QCOMPARE(storedOrderRow(u"A"_s).value(u"sync_date"_s).toLongLong(), 0);
    }

    // Finishing the last open line: what the order's kitchen status becomes.
    void finishingTheLastLineClosesTheOrder_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<QString>("external");
        QTest::addColumn<bool>("statusReady");
        QTest::addColumn<OrderItemStatusKitchen>("other"); // none: no other line
        QTest::addColumn<OrderItemStatusKitchen>("from");
        QTest::addColumn<OrderStatusKitchen>("expected");
        const auto P = OrderStatusKitchen::processing;
        // A paid dine-in order is closed as processed once its last line is finished, whether by
        // delivery or by cancellation; unpaid, it stays in processing.
        QTest::newRow("paid dine-in, cancelled") << 0ll << OrderStatus::paid << QString() << false
                                                 << S::delivered << S::isNew << OrderStatusKitchen::processed;
        QTest::newRow("paid dine-in, delivered") << 0ll << OrderStatus::paid << QString() << true
                                                 << S::delivered << S::ready << OrderStatusKitchen::processed;
        QTest::newRow("unpaid dine-in")
            << 0ll << OrderStatus::isNew << QString() << false << S::delivered << S::ready << P;
        // With status_ready on, pick-up and delivery orders go to ready instead. The pick-up row
        // shows that this does not wait for payment. With it off, a paid pick-up order becomes
        // processed and a paid delivery stays in processing.
        QTest::newRow("pick-up, status_ready on") << 1ll << OrderStatus::isNew << QString() << true
                                                  << S::delivered << S::ready << OrderStatusKitchen::ready;
        QTest::newRow("paid pick-up, status_ready off")
            << 1ll << OrderStatus::paid << QString() << false << S::delivered << S::ready
            << OrderStatusKitchen::processed;
        QTest::newRow("delivery, status_ready on") << 2ll << OrderStatus::paid << QString() << true
                                                   << S::delivered << S::ready << OrderStatusKitchen::ready;
        QTest::newRow("paid delivery, status_ready off")
            << 2ll << OrderStatus::paid << QString() << false << S::delivered << S::ready << P;
        QTest::newRow("outside channel")
            << 0ll << OrderStatus::paid << u"glovo"_s << false << S::delivered << S::ready << P;
        // What the second line does to the order: one not sent, one cancelled earlier or one still
        // being cooked each keeps it in processing. The line being cancelled by the move itself,
        // as in the first row, does not.
        QTest::newRow("a line not sent keeps it open")
            << 0ll << OrderStatus::paid << QString() << false << S::none << S::ready << P;
        QTest::newRow("a cancelled line keeps it open")
            << 0ll << OrderStatus::paid << QString() << true << S::cancelled << S::ready << P;
        QTest::newRow("an open line keeps it open")
            << 1ll << OrderStatus::paid << QString() << true << S::processing << S::ready << P;
    }

    void finishingTheLastLineClosesTheOrder()
    {
        QFETCH(qint64, type);
        QFETCH(OrderStatus, status);
        QFETCH(QString, external);
        QFETCH(bool, statusReady);
        QFETCH(OrderItemStatusKitchen, other);
        QFETCH(OrderItemStatusKitchen, from);
        PosOrder o = _scene->order(u"A"_s, type, status);
        // order() has already stored the order without a channel, so it is written again under the
        // same id with the channel filled in, before the lines are added.
        o.externalSystem = external;
        runTask(DB::insert(u"pos_order"_s, o.toJsonDB()));
        const PosOrderItem l = _scene->line(u"A"_s, u"a"_s, u"p1"_s, from);
        // This line is written in each row, also with the status none, which stands for a line not
        // sent to the kitchen.
        _scene->line(u"A"_s, u"b"_s, u"p2"_s, other);
        // The move follows from the starting status: a new line is finished by cancelling it and a
        // ready one by delivering it, the two allowed moves that end a line.
        const S to = from == S::isNew ? S::cancelled : S::delivered;
        QVERIFY(runTask(_store->changeStatus(l, to, type, statusReady)));
        QFETCH(OrderStatusKitchen, expected);
        QCOMPARE(storedOrderRow(u"A"_s).value(u"status_kitchen"_s).toLongLong(), enumCode(expected));
    }

    void startingAProductMovesAllItsMembersAndOptions()
    {
        _scene->order(u"A"_s);
        QList<PosOrderItem> members;
        for (const QString &member : {u"m1"_s, u"m2"_s, u"m3"_s}) {
            PosOrderItem l = _scene->make(u"A"_s, member, u"p1"_s, S::isNew);
            l.componentId = u"combo"_s;
            KitchenScene::write(l);
            members << l;
            _scene->line(u"A"_s, u"opt-"_s + member, u"opt"_s, S::isNew, 0, member);
        }
        // The middle member is the one moved, so the change has to reach members on both sides of
        // it and the options of each. No list was loaded before, so the related lines must come
        // from the database and not from the cards.
        QVERIFY(runTask(_store->changeStatus(members.at(1), S::processing, 0, false)));
        for (const QString &id : {u"m1"_s, u"m2"_s, u"m3"_s, u"opt-m1"_s, u"opt-m2"_s, u"opt-m3"_s})
            QCOMPARE(lineRow(id).value(u"status_kitchen"_s).toLongLong(), enumCode(S::processing));
    }

    // The order is marked as being edited before the write: a failed write
    // leaves it marked and the line as it was.
    void theOrderIsMarkedBeforeTheWrite()
    {
        // No other case uses the id W. The marked orders are read through a static function, so an
        // id shared with an earlier case could already be among them.
        _scene->order(u"W"_s);
        const PosOrderItem l = _scene->line(u"W"_s, u"w"_s, u"p1"_s, S::isNew);
        // Makes each update of pos_order fail until cleanup() drops the trigger. The failure is in
        // the order's table, yet the line must be unchanged too, so the line's new status may not
        // outlive a failed update of its order.
        StoreFixture::failOn(u"UPDATE"_s, u"pos_order"_s);
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(_store->changeStatus(l, S::processing, 0, false)));
        QVERIFY(SyncProvider::skippedOrders().contains(u"W"_s));
        QCOMPARE(lineRow(u"w"_s).value(u"status_kitchen"_s).toLongLong(), enumCode(S::isNew));
    }

    // After a change the order is refreshed in place, and leaves the cards
    // once it has no line the display shows.
    void aChangeRefreshesTheOrder()
    {
        _scene->order(u"A"_s);
        _scene->order(u"B"_s);
        // The one line of A. Once it is delivered A has nothing left to show, while B keeps its
        // new line.
        const PosOrderItem a = _scene->line(u"A"_s, u"a"_s, u"p1"_s, S::ready);
        _scene->line(u"B"_s, u"b"_s, u"p1"_s, S::isNew);
        runTask(_store->getOrders(false, true, 1));
        QCOMPARE(_store->orders().size(), 2);
        QVERIFY(runTask(_store->changeStatus(a, S::delivered, 0, false)));
        // Read without a drain or another getOrders(), so the refresh must be complete when the
        // task of changeStatus() ends.
        QCOMPARE(_store->orders().size(), 1);
        QCOMPARE(_store->orders().first().id, u"B"_s);

        // A copy taken before the change, so it still says new afterwards. In the last check of
        // this case the move from new to processing would be allowed by the copy's status; it is
        // refused because the stored line is already in processing.
        const PosOrderItem b = _store->items().value(u"B"_s).value(0).first();
        QVERIFY(runTask(_store->changeStatus(b, S::processing, 0, false)));
        QCOMPARE(_store->items().value(u"B"_s).value(0).first().statusKitchen, S::processing);
        // A second change from the status the card still shows is refused.
        QVERIFY(!runTask(_store->changeStatus(b, S::processing, 0, false)));
    }
};

// Runs the cases with a QCoreApplication and no GUI, which still provides the event loop that
// queued work needs. The .moc include below it is required because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestKitchenProvider)
#include "tst_kitchen_provider.moc"

/*
 * Checks how a session, a waiter and synchronisation marks travel through a ProviderTree. A
 * sign-in reaches the synchronisation engine at once, while the restaurant cache gets the session
 * only when the engine also holds a last synchronisation. Tests therefore plant pos_sync rows,
 * sign in and have the engine read its newest mark before looking at the dependents. The order
 * engine joins the same rounds once it is added to the tree.
 */
#include "console_capture.h"
#include "db/db.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "sign_in_fixture.h"
#include "sync/sync_provider.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;

namespace {

const QString kFirst = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kSecond = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02"_s;

Row syncRow(qint64 type, qint64 date, const QString &restaurant = kFirst)
{
    return {{u"sync_type"_s, type}, {u"restaurant_id"_s, restaurant}, {u"user_id"_s, u"u1"_s},
        {u"sync_date"_s, date}};
}

} // namespace

class TestProviderTree : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SignInFixture> _fx;

    // Returns once the session is saved; loads it set off may still be running, so a test that
    // looks at their outcome drains them first.
    void signIn(const PosSession &session) { test::runTask(_fx->tree->session().saveSession(session)); }
    // The engine reads its newest record, as after a synchronisation.
    void readLastSync(qint64 type)
    {
        test::runTask(_fx->tree->sync().getLastSync(type));
        test::drainLoads();
    }

private slots:
    void init()
    {
        _fx = std::make_unique<test::SignInFixture>();
        test::runTask(DB::init());
    }

    void cleanup()
    {
        // The tree goes while the fixture is still whole, because it may hold a pointer to the
        // fixture's clock. Loads still under way are then drained before the rest is torn down.
        _fx->tree.reset();
        test::drainLoads();
        _fx.reset();
    }

    void createdTreeLoadsTheStoredSession()
    {
        // With the fixture's tree gone, no living tree can pick up the session from the save
        // below.
        _fx->tree.reset();
        const PosSession stored = test::sessionFor(kFirst);
        test::runTask(SessionProvider(_fx->clock).saveSession(stored));
        // Clears the class-wide session that the save left behind, so the one seen later can only
        // come from storage.
        SessionProvider::forgetCurrent();
        ProviderTree::Options options;
        options.clock = &_fx->clock;
        _fx->tree = std::make_unique<ProviderTree>(std::move(options));
        // The constructor does not wait for the stored session, so the test polls for it.
        QTRY_VERIFY(SessionProvider::session());
        // The engine was told.
        QCOMPARE(_fx->tree->sync().session()->restaurantId, kFirst);
    }

    void sessionAndWaiterReachTheEngine()
    {
        test::ConsoleCapture console;
        const PosSession first = test::sessionFor(kFirst, u"secret-token"_s);
        signIn(first);
        QVERIFY(_fx->tree->sync().session() == SessionProvider::session());
        QVERIFY(test::runTask(_fx->tree->session().addWaiter(first.id)));
        QVERIFY(_fx->tree->sync().waiter());
        QCOMPARE(_fx->tree->sync().waiter()->id, first.id);
        // Sign-in and waiter should give at least two update lines, and the token must appear in
        // none of them.
        if (test::ConsoleCapture::available()) {
            QVERIFY(console.count(u"SyncProvider update: "_s) >= 2);
            QVERIFY(!console.text().contains(u"secret-token"_s));
        }

        // Another restaurant: a new session for the engine.
        PosSession second = first;
        // The copy keeps the id and the token, so the restaurant alone makes the difference.
        second.restaurantId = kSecond;
        signIn(second);
        QCOMPARE(_fx->tree->sync().session()->restaurantId, kSecond);
    }

    void withoutALastSyncOnlyTheEngineFollows()
    {
        signIn(test::sessionFor(kFirst));
        // Drained first, so that the empty values below are not just loads still pending.
        test::drainLoads();
        QVERIFY(!_fx->tree->sync().lastSync());
        QVERIFY(!_fx->tree->restaurant().session());
        QVERIFY(!_fx->tree->restaurant().lastSync());
    }

    void settingsDownloadReachesTheRestaurantCache()
    {
        test::insertRows(u"pos_sync"_s, {syncRow(PosSync::kSettings, 1000)});
        signIn(test::sessionFor(kFirst));
        readLastSync(PosSync::kSettings);
        QVERIFY(_fx->tree->restaurant().session());
        QCOMPARE(_fx->tree->restaurant().session()->restaurantId, kFirst);
        QVERIFY(_fx->tree->restaurant().lastSync());
        QCOMPARE(_fx->tree->restaurant().lastSync()->syncDate, 1000);

        // A newer settings download: the cache takes it.
        test::insertRows(u"pos_sync"_s, {syncRow(PosSync::kSettings, 2000)});
        readLastSync(PosSync::kSettings);
        QCOMPARE(_fx->tree->restaurant().lastSync()->syncDate, 2000);
    }

    void ordersSynchronisationLeavesTheRestaurantCache()
    {
        test::insertRows(u"pos_sync"_s, {syncRow(PosSync::kSettings, 1000)});
        signIn(test::sessionFor(kFirst));
        readLastSync(PosSync::kSettings);
        test::insertRows(u"pos_sync"_s, {syncRow(PosSync::kOrders, 5000)});
        readLastSync(PosSync::kOrders);
        // Shows that the orders mark did arrive. The cache keeps 1000 although 5000 is later,
        // because the kind of mark decides and not the date alone.
        QCOMPARE(_fx->tree->sync().lastSync()->syncType, PosSync::kOrders);
        QCOMPARE(_fx->tree->restaurant().lastSync()->syncDate, 1000);
        QCOMPARE(_fx->tree->restaurant().lastSync()->syncType, PosSync::kSettings);
    }

    void theOrderEngineFollowsTheSynchronisations()
    {
        // Added before the sign-in, so the order engine takes part in the round that hands out the
        // session.
        OrderProvider &engine = OrderProvider::addTo(*_fx->tree, _fx->clock);
        QCOMPARE(_fx->tree->dependent<OrderProvider>(), &engine);
        test::insertRows(u"pos_sync"_s, {syncRow(PosSync::kSettings, 1000)});
        signIn(test::sessionFor(kFirst));
        readLastSync(PosSync::kSettings);
        QVERIFY(engine.session());
        QCOMPARE(engine.session()->restaurantId, kFirst);
        // A changed session takes the round; the settings download reaches
        // the engine at the synchronisation engine's next notification.
        _fx->tree->updateDependents();
        QVERIFY(engine.lastSyncSettings());
        QCOMPARE(engine.lastSyncSettings()->syncDate, 1000);
        // Settings and orders marks are held apart: a settings download leaves this one empty, and
        // the orders mark of 5000 later leaves the settings date at 1000.
        QVERIFY(!engine.lastSync());

        test::insertRows(u"pos_sync"_s, {syncRow(PosSync::kOrders, 5000)});
        readLastSync(PosSync::kOrders);
        QVERIFY(engine.lastSync());
        QCOMPARE(engine.lastSync()->syncDate, 5000);
        QCOMPARE(engine.lastSyncSettings()->syncDate, 1000);
    }

    void aNewRestaurantReachesTheCacheOnceALastSyncIsHeld()
    {
        test::insertRows(
            u"pos_sync"_s, {syncRow(PosSync::kSettings, 1000), syncRow(PosSync::kSettings, 1500, kSecond)});
        signIn(test::sessionFor(kFirst));
        readLastSync(PosSync::kSettings);
        PosSession moved = test::sessionFor(kSecond);
        // No second readLastSync is needed: the mark read for the first restaurant is already
        // held, so the new session goes on to the cache.
        signIn(moved);
        test::drainLoads();
        QCOMPARE(_fx->tree->restaurant().session()->restaurantId, kSecond);
    }
};

// The tests need an event loop for their asynchronous loads but no GUI.
QTEST_GUILESS_MAIN(TestProviderTree)
#include "tst_provider_tree.moc"

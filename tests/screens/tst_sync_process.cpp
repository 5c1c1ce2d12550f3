// The first synchronisation of the sign-in against the stand-in server: what
// is downloaded when, the log upload, the failures a terminal tolerates and
// those it cannot, and the wait for a synchronisation already running.
#include "helpers/log_helper.h"
#include "navigator_fixture.h"
#include "restaurant_fixture.h"
#include "screens/login/sync_process.h"
#include "sign_in_fixture.h"
#include "widget/big_button.h"
#include "widget/loader.h"
#include "widget_host.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Faults and request counts match on the whole path, which carries both the restaurant and the
// device; the orders path has the restaurant alone.
const QString kSettingsPath
    = u"/pos/sync-pos-settings/"_s + SignInFixture::kRestaurant + u'/' + SignInFixture::kDevice;
const QString kOrdersPath = u"/pos/sync-pos-orders/"_s + SignInFixture::kRestaurant;
// Milliseconds; longer than the five seconds QTRY_COMPARE waits by default, since a whole
// synchronisation has to fit in.
constexpr int kWaitMs = 15000;

QList<Row> syncMarks(qint64 type)
{
    return runTask(DB::query(u"pos_sync"_s, {.where = u"sync_type = ?"_s, .whereArgs = {type}}));
}

} // namespace

// Tests prepare the fixture, sign in, set a fault if they need one and then call open(), after
// which the step runs by itself. What is to affect its first request has to be in place before
// open(). The step reports its end through a callback that counts in _done.
class TestSyncProcess : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> _f;
    std::unique_ptr<WidgetHost> _host;
    SyncProcess *_step = nullptr;
    // A count rather than a flag, so that finishing twice would show.
    int _done = 0;

    standin::StandinServer &server() { return _f->hosts->balancer(); }
    standin::StandinSync &sync() { return server().state().restaurants().sync(); }
    SyncProvider &engine() { return _f->tree->sync(); }

    void signIn()
    {
        _f->signIn(_f->session(u"a1000000-0000-4000-8000-000000000001"_s, Role::owner, u"1111"_s));
        drainLoads();
    }

    // A settings download recorded `ageMs` before now.
    void recordDownload(qint64 ageMs)
    {
        PosSync mark;
        mark.syncType = PosSync::kSettings;
        mark.restaurantId = SignInFixture::kRestaurant;
        mark.userId = u"a1000000-0000-4000-8000-000000000001"_s;
        // Uses the fixture's clock, which the age is measured against: 28,800,000 puts the mark
        // exactly eight hours back.
        mark.syncDate = _f->clock.now().toMSecsSinceEpoch() - ageMs;
        runTask(SyncProvider::saveSync(mark));
    }

    void open()
    {
        _step = new SyncProcess(_f->platform.context, *_f->tree, [this] { ++_done; });
        _host = std::make_unique<WidgetHost>(_step, 800);
    }

    void breakServer(const QString &how)
    {
        if (how == u"no connection"_s) {
            // Name look-ups find nothing: the terminal is offline.
            Network::setHostResolver(
                [](QString) -> QCoro::Task<QList<QHostAddress>> { co_return QList<QHostAddress> {}; });
        } else {
            // The fault covers the settings request alone; the orders path still answers.
            server().setFault(kSettingsPath, standin::Fault::answer(500, "down"));
        }
    }

    void mendServer()
    {
        // Undoes both kinds of failure, so a test need not know which one breakServer() set.
        server().clearFaults();
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
    }

private slots:
    void initTestCase() { NavigatorFixture themed; }
    void init()
    {
        _f = std::make_unique<SignInFixture>();
        _done = 0;
    }
    void cleanup()
    {
        // The widget goes first, then the engine is waited for while the fixture that holds it is
        // still alive; freeing _f earlier would pull the engine from under running work.
        _host.reset();
        // Let what the step started in the background end first.
        QTRY_VERIFY(!engine().isSyncing());
        settle();
        _f.reset();
    }

    void aNewTerminalDownloadsEverythingFirst()
    {
        // Empties the log and then writes one line, so the upload checked at the end has something
        // to send.
        LogHelper::instance().cleanFile();
        logi(u"a line before the sign-in"_s);
        signIn();
        open();
        QTRY_COMPARE_WITH_TIMEOUT(_done, 1, kWaitMs);

        const auto downloads = sync().settingsDownloads();
        QCOMPARE(downloads.size(), 1);
        QVERIFY(downloads.first().reset);
        QCOMPARE(downloads.first().deviceId, SignInFixture::kDevice);
        // The settings first, then the orders.
        QStringList paths;
        // Keeps the order of arrival and passes over requests to other paths, which may come in
        // between.
        for (const auto &request : server().requests()) {
            if (request.path == kSettingsPath || request.path == kOrdersPath)
                paths.append(request.path);
        }
        QVERIFY(paths.size() >= 2);
        QCOMPARE(paths.first(), kSettingsPath);
        QCOMPARE(paths.at(1), kOrdersPath);
        QCOMPARE(syncMarks(PosSync::kSettings).size(), 1);
        QVERIFY(!syncMarks(PosSync::kOrders).isEmpty());
        QVERIFY(!runTask(DB::query(u"pos_user"_s)).isEmpty());
        QVERIFY(!engine().isFirstSync());
        QVERIFY(engine().restaurant());

        // The log goes up in the background.
        QTRY_COMPARE_WITH_TIMEOUT(sync().logs().size(), 1, kWaitMs);
        QCOMPARE(sync().logs().first().deviceId, SignInFixture::kDevice);
        QCOMPARE(_done, 1);
    }

    void aRecentDownloadIsNotRepeated_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("downloads");
        // The limit itself still counts as recent: 28,800,000 ms gives no download, one
        // millisecond more gives one.
        QTest::newRow("exactly 8 hours") << qint64(28'800'000) << false;
        QTest::newRow("just over 8 hours") << qint64(28'800'001) << true;
        QTest::newRow("a day") << qint64(86'400'000) << true;
    }
    void aRecentDownloadIsNotRepeated()
    {
        QFETCH(qint64, ageMs);
        QFETCH(bool, downloads);
        recordDownload(ageMs);
        signIn();
        open();
        QTRY_COMPARE_WITH_TIMEOUT(_done, 1, kWaitMs);

        QCOMPARE(sync().settingsDownloads().size(), downloads ? 1 : 0);
        // With an earlier download on record the settings are fetched without a reset, unlike on a
        // new terminal.
        if (downloads)
            QVERIFY(!sync().settingsDownloads().first().reset);
        QCOMPARE(server().requests(kOrdersPath).size(), 1);
        QVERIFY(!engine().isFirstSync());
    }

    void withoutAnEarlierDownloadAFailureOffersTryAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("server error") << u"server error"_s;
        QTest::newRow("no connection") << u"no connection"_s;
    }
    void withoutAnEarlierDownloadAFailureOffersTryAgain()
    {
        QFETCH(QString, how);
        signIn();
        breakServer(how);
        open();
        QTRY_VERIFY_WITH_TIMEOUT(_step->error(), kWaitMs);
        QVERIFY(!_step->loading());
        QVERIFY(_step->message()->isVisible());
        QCOMPARE(_step->message()->text(),
            u"Sorry, we have technical problems right now. Please come back a bit later."_s);
        QVERIFY(_step->retryButton()->isVisible());
        QCOMPARE(_step->retryButton()->text(), u"Try again"_s);
        QVERIFY(!_step->loader()->isVisible());
        QCOMPARE(_done, 0);

        // The periodic synchronisation stays held off meanwhile.
        QVERIFY(engine().isFirstSync());
        // The server answers again before the next call, so a refusal comes from the engine, which
        // still counts as being in its first synchronisation.
        mendServer();
        // Taken now because the failed attempt may already have been counted; an unchanged number
        // shows that syncSettings() sent nothing.
        const qsizetype asked = sync().settingsDownloads().size();
        QVERIFY(!runTask(engine().syncSettings()));
        QCOMPARE(sync().settingsDownloads().size(), asked);

        QTest::mouseClick(_step->retryButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(_done, 1, kWaitMs);
        // Still a full reset, because no earlier download has succeeded.
        QVERIFY(sync().settingsDownloads().last().reset);
        QVERIFY(!_step->error());
        QVERIFY(!engine().isFirstSync());
    }

    void withAnEarlierDownloadTheSignInGoesOn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("server error") << u"server error"_s;
        QTest::newRow("no connection") << u"no connection"_s;
    }
    void withAnEarlierDownloadTheSignInGoesOn()
    {
        QFETCH(QString, how);
        // A day old, so past the eight hours: the step does try a download and meets the failure,
        // yet the mark lets the sign-in go on.
        recordDownload(86'400'000);
        signIn();
        breakServer(how);
        open();
        QTRY_COMPARE_WITH_TIMEOUT(_done, 1, kWaitMs);
        QVERIFY(!_step->error());
        QVERIFY(!_step->message()->isVisible());
        QVERIFY(!engine().isFirstSync());
        mendServer();
    }

    void aRunningSynchronisationIsWaitedFor()
    {
        // One second old, so no settings are due and the orders requests are the ones to count.
        recordDownload(1000);
        signIn();
        QVERIFY(runTask(engine().getLastSync(PosSync::kSettings)));
        standin::Fault slow = standin::Fault::delay(800);
        // Delays just the first orders request, the periodic one; the step's own request is then
        // answered without the delay.
        slow.times = 1;
        server().setFault(kOrdersPath, slow);
        // A QCoro task starts running when it is called; keeping it in a variable lets the step
        // open while it is under way.
        QCoro::Task<bool> periodic = engine().syncOrders();
        QTRY_VERIFY(engine().isSyncing());

        open();
        QVERIFY(_step->loader()->isVisible());
        // While it waits for the engine the step shows the loader, though loading() is false.
        QVERIFY(!_step->loading());
        QVERIFY(!_step->message()->isVisible());
        QTRY_COMPARE(server().requests(kOrdersPath).size(), 1);
        QVERIFY(runTask(std::move(periodic)));

        // Once the engine is idle, the step runs its own synchronisation.
        QTRY_COMPARE_WITH_TIMEOUT(_done, 1, kWaitMs);
        QCOMPARE(server().requests(kOrdersPath).size(), 2);
        QVERIFY(sync().settingsDownloads().isEmpty());
    }
};

QTEST_MAIN(TestSyncProcess)
#include "tst_sync_process.moc"

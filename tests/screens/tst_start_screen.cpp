#include "db/db.h"
#include "navigator_fixture.h"
#include "providers/provider_tree.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/start/start_screen.h"
#include "services/app_context.h"
#include "sign_in_fixture.h"
#include "standin_hosts.h"
#include "widget/big_button.h"
#include "widget/dialogs.h"
#include "widget/route_names.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;

namespace {

const QString kRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
// The same token goes into the stored session and into the balancer's state, so a current token
// that differs from it shows that a renewal took place.
const QString kToken = u"start-token"_s;

} // namespace

class TestStartScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SignInFixture> _fx;
    std::unique_ptr<test::NavigatorFixture> _nav;
    // Turns null when the page is deleted, which lets tests wait for the end of a page that was
    // replaced.
    QPointer<StartScreen> _screen;

    // A session stored on an earlier run, expiring `expiresIn` seconds from
    // the fake clock's now (negative: in the past).
    void storeSession(qint64 expiresIn)
    {
        PosSession stored = test::sessionFor(kRestaurant, kToken);
        // Seconds since the epoch: with the clock at 13:04:05, an expiresIn of -15000 gives
        // 08:54:05 on the same day.
        stored.expires = _fx->clock.now().toSecsSinceEpoch() + expiresIn;
        stored.pin = u"1234"_s;
        test::runTask(_fx->tree->session().saveSession(stored));
        // Leaves the session in the database alone, so the page has to read it from there as after
        // a restart.
        SessionProvider::forgetCurrent();
    }

    // The start page as the first page of a navigator whose "/login" is a
    // plain page.
    StartScreen *open(QSize window = QSize(1280, 800))
    {
        _nav = std::make_unique<test::NavigatorFixture>(window);
        Navigator *navigator = _nav->get();
        navigator->addRoute(routes::login, [] { return new QLabel(routes::login); });
        // The factory reads _fx when the route is opened, not when it is added, so the fixture has
        // to exist for as long as the navigator can open pages.
        navigator->addRoute(routes::start,
            [this]() -> QWidget * { return new StartScreen(_fx->platform.context, *_fx->tree); });
        _screen = qobject_cast<StartScreen *>(navigator->replace(routes::start));
        return _screen;
    }

    QString currentRoute() const { return Navigator::routeName(_nav->get()->currentPage()); }

private slots:
    void initTestCase() { test::NavigatorFixture themed; }

    void init()
    {
        _fx = std::make_unique<test::SignInFixture>();
        // Whole seconds, for the limits of the expiry margin.
        _fx->clock.set(QDateTime(QDate(2024, 5, 1), QTime(13, 4, 5)));
        _fx->hosts->balancer().state().addToken(kToken, u"owner@quelby.test"_s);
        test::runTask(DB::init());
        // Server calls carry the current session's token.
        SessionProvider::installTokenSource();
    }

    void cleanup()
    {
        _nav.reset();
        // Runs while the fixture still exists, so that work left over from the page does not meet
        // a freed context or tree.
        test::settle();
        _fx.reset();
    }

    void storedSessionRefreshesThenSignsIn_data()
    {
        QTest::addColumn<qint64>("expiresIn");
        QTest::newRow("valid") << qint64(3600);
        QTest::newRow("expired a moment ago") << qint64(-1);
        // Still within the margin: 15,000 s is the last age at which a refresh is tried, as the
        // 15,001 s row of the next test shows.
        QTest::newRow("expired 15,000 s ago") << qint64(-15000);
    }
    void storedSessionRefreshesThenSignsIn()
    {
        QFETCH(qint64, expiresIn);
        storeSession(expiresIn);
        open();
        QVERIFY(_screen->busy());
        QVERIFY(_screen->openButton()->isHidden());
        QTRY_COMPARE(currentRoute(), routes::login);
        QCOMPARE(_fx->hosts->balancer().requests(u"/auth/refresh-token"_s).size(), 1);
        // The renewed session keeps the restaurant, device and PIN.
        const std::optional<PosSession> &current = SessionProvider::session();
        QVERIFY(current);
        QVERIFY(current->token != kToken);
        QCOMPARE(current->restaurantId, kRestaurant);
        QCOMPARE(current->deviceId, u"device-1"_s);
        QCOMPARE(current->pin, u"1234"_s);
        QTRY_VERIFY(!_screen);
    }

    void withoutASessionTheWelcomeWaits_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<qint64>("expiresIn");
        QTest::newRow("none stored") << false << qint64(0);
        QTest::newRow("expired 15,001 s ago") << true << qint64(-15001);
    }
    void withoutASessionTheWelcomeWaits()
    {
        QFETCH(bool, stored);
        QFETCH(qint64, expiresIn);
        if (stored)
            storeSession(expiresIn);
        open();
        // The spy can be attached after open() because the check ends later, in the event loop; a
        // signal emitted inside open() would be missed.
        QSignalSpy checked(_screen.data(), &StartScreen::checked);
        QVERIFY(checked.wait());
        QVERIFY(!_screen->busy());
        QVERIFY(_screen->openButton()->isVisible());
        QCOMPARE(_screen->openButton()->text(), u"Time to open"_s);
        QVERIFY(_screen->welcome()->text().startsWith(u"Welcome to Quelby"_s));
        QVERIFY(!_screen->picture()->pixmap().isNull());
        QCOMPARE(currentRoute(), routes::start);
        QVERIFY(_fx->hosts->balancer().requests(u"/auth/refresh-token"_s).isEmpty());

        QTest::mouseClick(_screen->openButton(), Qt::LeftButton);
        QCOMPARE(currentRoute(), routes::login);
    }

    void failedRefreshSignsInAllTheSame()
    {
        storeSession(3600);
        const auto refused = standin::Fault::answer(500, "down");
        _fx->hosts->balancer().setFault(u"/auth/refresh-token"_s, refused);
        // Both hosts refuse, so the refresh fails whichever of them is asked.
        _fx->hosts->direct().setFault(u"/auth/refresh-token"_s, refused);
        open();
        QTRY_COMPARE(currentRoute(), routes::login);
        // The stored session stays as it was.
        QCOMPARE(SessionProvider::session()->token, kToken);
    }

    void databaseErrorIsShownAndSignInFollows()
    {
        // Without its table the read of the session fails, which differs from finding none: the
        // page moves on to login without a click.
        test::runTask(DB::rawUpdate(u"DROP TABLE pos_session"_s));
        open();
        QTRY_COMPARE(currentRoute(), routes::login);
        // The message is an overlay of the navigator and not part of the start page, so it is
        // still there after the route has changed.
        QTRY_VERIFY(!_nav->get()->overlays().isEmpty());
        QVERIFY(_nav->findIn<QLabel>(
            _nav->get()->overlays().first(), u"An error occured while recieving data"_s));
        dismissMessageDialog(_nav->get());
    }

    void closedBeforeTheCheckEndsDoesNothing()
    {
        storeSession(3600);
        _fx->hosts->balancer().setFault(u"/auth/refresh-token"_s, standin::Fault::delay(300));
        open();
        // The page is replaced once the request has reached the host; sooner, it might be gone
        // before it asked for the renewal.
        QTRY_COMPARE(_fx->hosts->balancer().requests(u"/auth/refresh-token"_s).size(), 1);
        // Kept to compare the page itself and not just the route name: a second move to login
        // after the late answer would show.
        QWidget *login = _nav->get()->replace(routes::login);
        QTRY_VERIFY(!_screen);
        // The renewal ends while nobody waits for it.
        QTRY_VERIFY(SessionProvider::session()->token != kToken);
        QCOMPARE(_nav->get()->currentPage(), login);
        QVERIFY(_nav->get()->overlays().isEmpty());
    }

    void frameFollowsTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("column");
        QTest::newRow("wide") << 1000 << 280;
        QTest::newRow("narrow") << 600 << 325;
    }
    void frameFollowsTheWindow()
    {
        QFETCH(int, width);
        QFETCH(int, column);
        open(QSize(width, 800));
        QCOMPARE(_screen->columnWidget()->width(), column);
        // Lets the check finish before cleanup() takes the page away.
        QSignalSpy checked(_screen.data(), &StartScreen::checked);
        QVERIFY(checked.wait());
    }
};

QTEST_MAIN(TestStartScreen)
#include "tst_start_screen.moc"

/*
 * Checks the sign-in screen's step machine, from the version check or sign-in through
 * synchronisation, PIN and shift checks to the first page of the user's role. In all but one
 * sign-in test the steps' widgets are labels made by Steps, which keeps the callbacks the screen
 * passed in; a test calls these to answer as the real widget would and then reads step() or the
 * navigator's current route. The database, providers and clock are real or controllable, so stored
 * rows and sessions decide which path is taken. Calling a step's callback before the screen has
 * made that step would call an empty function, hence the waits on step() first. The fresh-install
 * test runs the whole path with the real widgets and the test server.
 */
#include "db/db.h"
#include "models/helpers/uuid_gen.h"
#include "navigator_fixture.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screen_probes.h"
#include "screens/cash_shift/cash_shift_add_form.h"
#include "screens/login/login_form.h"
#include "screens/login/login_screen.h"
#include "screens/pin/num_pad.h"
#include "screens/pin/num_pad_button.h"
#include "screens/pin/pin_form.h"
#include "screens/pin/pin_set_form.h"
#include "screens/user_shift/user_shift_add_form.h"
#include "sign_in_fixture.h"
#include "widget/dialogs.h"
#include "widget/dropdown_box.h"
#include "widget/form_dialog_header.h"
#include "widget/form_dialog_route.h"
#include "widget/login_input.h"
#include "widget/route_names.h"
#include "widget/select_restaurant_dropdown.h"
#include "widget/small_button.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;
using quelby::test::formDialog;

namespace {

// The scripted session, the shift rows and the restaurant records share this id and kUser. Shift
// checks find a row through them, so a row under another id counts as no open shift.
const QString kRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kUser = u"u1"_s; // the session's account (restaurant_fixture)
// A clock on whole seconds.
const QDateTime kNow(QDate(2024, 5, 1), QTime(13, 4, 5));

// Stands in for the parts of the steps: each records that it was made and
// keeps the callback it was given, so a test can answer as the part would.
struct Steps
{
    // Besides the order, the list shows how often a step was built, which reveals both a skipped
    // step and one built twice.
    QStringList made; // the kinds, in the order they were made
    std::function<void(bool)> versionOk;
    std::function<void(const QString &)> loggedIn;
    // A callback is replaced when its step is made again. A test that wants to use an outdated one
    // has to copy it first.
    LoginScreen::Done synced;
    QString userFormUser;
    std::function<void(const QString &, bool)> userChosen;
    QString pinUser;
    LoginScreen::Done pinConfirmed;
    LoginScreen::Done pinCreated;
    // The dialog that shows the form deletes it when it closes, so the pointer is guarded and
    // turns null then.
    QPointer<QWidget> cashForm;
    LoginScreen::Done cashSaved;
    QPointer<QWidget> userShiftForm;
    LoginScreen::Done userShiftSaved;

    // The kind becomes the object name as well as the text, so findChild() can tell whether a
    // step's widget is still in the screen.
    static QWidget *part(const QString &kind)
    {
        auto *label = new QLabel(kind);
        label->setObjectName(kind);
        return label;
    }

    // The functions capture this object's address, so it must outlive the screen that holds them.
    // They return a widget without a parent, which the screen takes into its own tree.
    LoginScreen::Parts parts()
    {
        LoginScreen::Parts parts;
        parts.version = [this](std::function<void(bool)> ok) {
            made.append(u"version"_s);
            versionOk = std::move(ok);
            return part(u"version"_s);
        };
        parts.login
            = [this](std::function<void(const QString &)> onLogin, std::function<void(const QString &)>) {
                  // The second callback, for a language change, is left unnamed and is not kept,
                  // as these tests don't switch languages during sign-in.
                  made.append(u"login"_s);
                  loggedIn = std::move(onLogin);
                  return part(u"login"_s);
              };
        parts.sync = [this](LoginScreen::Done done) {
            made.append(u"sync"_s);
            synced = std::move(done);
            return part(u"sync"_s);
        };
        parts.user = [this](const QString &userId, std::function<void(const QString &, bool)> onUser) {
            made.append(u"user"_s);
            userFormUser = userId;
            userChosen = std::move(onUser);
            return part(u"user"_s);
        };
        // The user id is recorded because the screen builds a separate PIN entry for the user
        // chosen, and the tests compare whose it is.
        parts.pinCheck = [this](const QString &userId, LoginScreen::Done done) {
            made.append(u"pin_check"_s);
            pinUser = userId;
            pinConfirmed = std::move(done);
            return part(u"pin_check"_s);
        };
        parts.pinSet = [this](LoginScreen::Done done) {
            made.append(u"pin_set"_s);
            pinCreated = std::move(done);
            return part(u"pin_set"_s);
        };
        // The callback is the one the form would call after saving. Calling it from a test writes
        // no shift to the database; it just tells the screen to go on.
        parts.cashShiftForm = [this](LoginScreen::Done save) {
            made.append(u"cash_shift"_s);
            cashSaved = std::move(save);
            cashForm = part(u"cash_shift"_s);
            return cashForm.data();
        };
        parts.userShiftForm = [this](LoginScreen::Done save) {
            made.append(u"user_shift"_s);
            userShiftSaved = std::move(save);
            userShiftForm = part(u"user_shift"_s);
            return userShiftForm.data();
        };
        return parts;
    }
};

// The defaults describe a waiter with a PIN in the shared restaurant, which leads to the PIN
// check. An empty pin leads to PIN creation instead, and an empty restaurant sends the screen back
// to sign-in.
PosSession session(
    Role role = Role::waiter, const QString &pin = u"1234"_s, const QString &restaurant = kRestaurant)
{
    PosSession s = test::sessionFor(restaurant);
    s.roleId = role;
    s.pin = pin;
    return s;
}

// An open shift: no end date and is_open set. With this row stored, the screen has no reason to
// ask for a cash shift.
Row cashShiftRow()
{
    return {{u"id"_s, 0}, {u"restaurant_id"_s, kRestaurant}, {u"user_id"_s, kUser},
        {u"start_date"_s, u"2024-05-01 08:00:00"_s}, {u"end_date"_s, u""_s}, {u"is_open"_s, 1},
        {u"lid"_s, u"cash-1"_s}, {u"sync_date"_s, 0}};
}

// An open waiter shift of the given user. The lid is built from the user id, for example
// "shift-k1", so rows of different users don't collide.
Row userShiftRow(const QString &userId = kUser)
{
    return {{u"id"_s, 0}, {u"lid"_s, u"shift-"_s + userId}, {u"restaurant_id"_s, kRestaurant},
        {u"user_id"_s, userId}, {u"start_date"_s, u"2024-05-01 08:00:00"_s}, {u"end_date"_s, u""_s},
        {u"sync_date"_s, 0}};
}

// Reads the table directly instead of asking a provider, so the tests see what was really written.
QList<Row> userShifts()
{
    return test::runTask(DB::rawQuery({}, u"SELECT * FROM pos_user_shift ORDER BY start_date"_s));
}

// Gives an empty string for a dialog without a header, so a title comparison fails instead of the
// test crashing.
QString dialogTitle(FormDialogRoute *route)
{
    auto *header = route->findChild<FormDialogHeader *>();
    return header ? header->titleLabel()->text() : QString();
}

// Types digits on the PIN pad, as a finger would.
void typePinDigits(PinForm *pad, const QString &digits)
{
    // Pressing without releasing is enough, because the keys react to the press. Every digit must
    // exist as a key on the pad.
    for (const QChar digit : digits)
        QTest::mousePress(pad->numPad()->key(QString(digit)), Qt::LeftButton);
}

// The steps that talk to the test server need longer than the default five seconds of the QTRY
// macros.
constexpr int kLoginServerWaitMs = 20000;

} // namespace

// Needed to use the enum as a column of test data with addColumn() and QFETCH.
Q_DECLARE_METATYPE(quelby::Role)

class TestLoginScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SignInFixture> _fx;
    std::unique_ptr<test::NavigatorFixture> _nav;
    std::unique_ptr<Steps> _steps;
    // The navigator owns the screen and deletes it when its page is replaced. The guarded pointer
    // lets a test see that happen.
    QPointer<LoginScreen> _screen;

    // A stored session, found by the screen as after a fresh start.
    void store(const PosSession &stored)
    {
        test::runTask(_fx->tree->session().saveSession(stored));
        // Forgetting the copy in memory forces the screen to find the session in the database.
        SessionProvider::forgetCurrent();
    }

    // The session current and seen by the restaurant cache, as after the
    // first synchronisation.
    void signedIn(const PosSession &current)
    {
        // In contrast to store(), the session stays current here. The restaurant provider is told
        // separately, because saving through the session provider doesn't reach it in this set-up.
        test::runTask(_fx->tree->session().saveSession(current));
        _fx->tree->restaurant().setSession(current);
    }

    // Opens the screen with scripted steps. The window's size matters to the shift checks: the
    // default 1280 by 800 gives dialogs, while 600 by 900 gives separate pages.
    LoginScreen *open(const LoginScreenArg &arg = {}, QSize window = QSize(1280, 800))
    {
        _nav = std::make_unique<test::NavigatorFixture>(window);
        Navigator *navigator = _nav->get();
        const QStringList all = routes::all();
        for (const QString &route : all) {
            // Every known route leads to a plain label, so a test can check where the screen
            // navigates without building the real page and its data.
            navigator->addUntypedRoute(route, [route](const std::any &) -> QWidget * {
                auto *page = new QLabel(route);
                return page;
            });
        }
        _screen = new LoginScreen(*_fx->tree, _steps->parts(), arg);
        navigator->pushPage(_screen);
        return _screen;
    }

    // The sign-in screen is pushed directly and not by a route, so the name is empty while it is
    // on top.
    QString currentRoute() const { return Navigator::routeName(_nav->get()->currentPage()); }

    // Signed in with a PIN on the user choice, then the PIN confirmed.
    void confirmPin(
        const PosSession &current, const LoginScreenArg &arg = {}, QSize window = QSize(1280, 800))
    {
        // The session must be stored before the screen opens, since the screen looks for it at
        // once.
        store(current);
        open(arg, window);
        QTRY_COMPARE(_screen->step(), LoginScreen::kSync);
        // A real synchronisation would tell the restaurant provider about the session. The
        // scripted one does nothing, so the test does it before reporting the end.
        _fx->tree->restaurant().setSession(current);
        _steps->synced();
        QCOMPARE(_screen->step(), LoginScreen::kPinCheck);
        // False means that the user must enter the PIN. The choice is what makes the screen build
        // the PIN entry and hand out pinConfirmed.
        _steps->userChosen(kUser, false);
        QVERIFY(_steps->pinConfirmed);
        _steps->pinConfirmed();
    }

private slots:
    void initTestCase() { test::NavigatorFixture themed; }

    void init()
    {
        _fx = std::make_unique<test::SignInFixture>();
        // The fixed time 13:04:05 makes expiry and the start date of a new shift predictable.
        _fx->clock.set(kNow);
        test::runTask(DB::init());
        _steps = std::make_unique<Steps>();
    }

    // The window goes first, since its screen uses the providers and the step functions. Steps
    // goes last, because those functions hold its address and may still be alive until pending
    // deletions have run.
    void cleanup()
    {
        _nav.reset();
        test::settle();
        _fx.reset();
        _steps.reset();
    }

    void opensOnTheStepItsArgumentAndTheStoredSessionCallFor_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("stored"); // 0 none, 1 with a restaurant, 2 without, 3 expired
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("made");
        // The rows show that offline mode goes by the stored session: one with a restaurant skips
        // the sign-in form, while a missing, unbound or expired one needs it. Online mode starts
        // with the version check even though a good session is stored.
        QTest::newRow("restaurant session") << true << 1 << u"sync"_s << QStringList {u"sync"_s};
        QTest::newRow("session without restaurant") << true << 2 << u"login"_s << QStringList {u"login"_s};
        QTest::newRow("no session") << true << 0 << u"login"_s << QStringList {u"login"_s};
        QTest::newRow("expired session") << true << 3 << u"login"_s << QStringList {u"login"_s};
        QTest::newRow("online mode") << false << 1 << u"version"_s << QStringList {u"version"_s};
    }
    void opensOnTheStepItsArgumentAndTheStoredSessionCallFor()
    {
        QFETCH(bool, offline);
        QFETCH(int, stored);
        QFETCH(QString, step);
        QFETCH(QStringList, made);
        if (stored == 1)
            store(session());
        else if (stored == 2)
            store(session(Role::waiter, u"1234"_s, QString()));
        else if (stored == 3) {
            PosSession old = session();
            // One second before the test's clock, the smallest step into the past, so the session
            // counts as expired.
            old.expires = _fx->clock.now().toSecsSinceEpoch() - 1;
            store(old);
        }
        LoginScreenArg arg;
        arg.offline = offline;
        open(arg);
        // Offline, the session is read from the database first, and the screen shows loading until
        // that finishes. Online it goes to the version check without this read.
        if (offline)
            QCOMPARE(_screen->step(), LoginScreen::kLoading);
        QTRY_COMPARE(_screen->step(), step);
        // Comparing the whole list also proves that no other step was built on the way.
        QCOMPARE(_steps->made, made);
        QCOMPARE(_screen->offline(), offline);
        QVERIFY(_screen->stepPart()->findChild<QLabel *>(step == u"sync"_s ? u"sync"_s : step));
    }

    void versionCheckSetsTheMode_data()
    {
        QTest::addColumn<bool>("continueOffline");
        QTest::newRow("passed") << false;
        QTest::newRow("continue offline") << true;
    }
    void versionCheckSetsTheMode()
    {
        QFETCH(bool, continueOffline);
        store(session());
        LoginScreenArg arg;
        arg.offline = false;
        open(arg);
        QCOMPARE(_screen->step(), LoginScreen::kVersion);
        // The argument tells whether to continue offline: false after a passed check, true when
        // the user goes on without the server.
        _steps->versionOk(continueOffline);
        // The stored session is looked up after the version check. Having a restaurant, it leads
        // to the synchronisation and not to the sign-in form.
        QTRY_COMPARE(_screen->step(), LoginScreen::kSync);
        QCOMPARE(_screen->offline(), continueOffline);
    }

    void signInSelectsTheAccountForTheSynchronisation()
    {
        open();
        QTRY_COMPARE(_screen->step(), LoginScreen::kLogin);
        // The account id comes from the callback alone, as no session has been stored in this
        // test.
        _steps->loggedIn(u"u7"_s);
        QCOMPARE(_screen->step(), LoginScreen::kSync);
        QCOMPARE(_screen->selectedUserId(), u"u7"_s);
        // The form is dropped with its step.
        QTRY_VERIFY(!_screen->findChild<QLabel *>(u"login"_s));
    }

    void afterTheSynchronisation_data()
    {
        QTest::addColumn<bool>("hasSession");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("argUser");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("selected");
        // The session can disappear during the synchronisation. Then the screen returns to sign-in
        // but keeps the selected user.
        QTest::newRow("no session any more") << false << u"1234"_s << u""_s << u"login"_s << u"u7"_s;
        QTest::newRow("no PIN yet") << true << u""_s << u""_s << u"pin_set"_s << u"u7"_s;
        QTest::newRow("PIN") << true << u"1234"_s << u""_s << u"pin_check"_s << u"u7"_s;
        // A user named in the argument wins over the account that signed in: "w2" stays selected
        // although "u7" logged in.
        QTest::newRow("PIN, user preselected") << true << u"1234"_s << u"w2"_s << u"pin_check"_s << u"w2"_s;
    }
    void afterTheSynchronisation()
    {
        QFETCH(bool, hasSession);
        QFETCH(QString, pin);
        QFETCH(QString, argUser);
        QFETCH(QString, step);
        QFETCH(QString, selected);
        LoginScreenArg arg;
        arg.userId = argUser;
        open(arg);
        QTRY_COMPARE(_screen->step(), LoginScreen::kLogin);
        _steps->loggedIn(u"u7"_s);
        // The session appears after the login and before the synchronisation ends. That order
        // matters, as the screen decides on the next step when synced() is called.
        if (hasSession)
            signedIn(session(Role::waiter, pin));
        _steps->synced();
        // Compared without waiting, because the screen changes its step inside the callback.
        QCOMPARE(_screen->step(), step);
        QCOMPARE(_screen->selectedUserId(), selected);
        if (step == LoginScreen::kPinCheck) {
            // The user choice shows the selected user with that user's PIN
            // entry below it.
            QCOMPARE(_steps->userFormUser, selected);
            QVERIFY(_screen->pinCheckPart());
            QCOMPARE(_steps->pinUser, selected);
        }
    }

    void skipPinGoesStraightToTheShiftChecks_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::newRow("with a PIN") << u"1234"_s;
        QTest::newRow("without a PIN") << u""_s;
    }
    void skipPinGoesStraightToTheShiftChecks()
    {
        QFETCH(QString, pin);
        // With both shifts already open, the checks pass without a dialog and the test ends on the
        // orders page.
        test::insertRows(u"pos_cash_shift"_s, {cashShiftRow()});
        test::insertRows(u"pos_user_shift"_s, {userShiftRow()});
        store(session(Role::waiter, pin));
        LoginScreenArg arg;
        // Skipping takes effect after the synchronisation, not before, so the sync step is still
        // expected.
        arg.skipPin = true;
        open(arg);
        QTRY_COMPARE(_screen->step(), LoginScreen::kSync);
        _fx->tree->restaurant().setSession(*SessionProvider::session());
        _steps->synced();
        // The screen shows loading while the shift checks read the database, so the route is
        // waited for on the next line.
        QCOMPARE(_screen->step(), LoginScreen::kLoading);
        QTRY_COMPARE(currentRoute(), routes::orders);
        QVERIFY(!_steps->made.contains(u"user"_s));
        QVERIFY(!_steps->made.contains(u"pin_set"_s));
        QVERIFY(!_steps->made.contains(u"pin_check"_s));
    }

    void userChoice()
    {
        store(session());
        open();
        QTRY_COMPARE(_screen->step(), LoginScreen::kSync);
        _steps->synced();
        QCOMPARE(_screen->step(), LoginScreen::kPinCheck);
        // After the synchronisation the screen shows the user choice alone. A PIN entry appears
        // once a user is chosen, as no user was named in the argument.
        QVERIFY(!_screen->pinCheckPart());

        // A user who needs the PIN: that user's entry shows under the choice.
        _steps->userChosen(u"w2"_s, false);
        QCOMPARE(_screen->step(), LoginScreen::kPinCheck);
        QCOMPARE(_screen->selectedUserId(), u"w2"_s);
        QCOMPARE(_steps->pinUser, u"w2"_s);
        // Guarded because the screen deletes this entry when another user is chosen.
        QPointer<QWidget> first = _screen->pinCheckPart();
        QVERIFY(first);
        // Copied before the next choice overwrites it, to play an answer that arrives too late
        // from the entry of w2.
        const LoginScreen::Done firstConfirmed = _steps->pinConfirmed;

        _steps->userChosen(u"w3"_s, false);
        QCOMPARE(_steps->pinUser, u"w3"_s);
        // A new widget is expected, not the old one pointed at another user, so a PIN half typed
        // for w2 can't carry over to w3.
        QVERIFY(_screen->pinCheckPart() != first);
        QCOMPARE(_steps->made.count(u"user"_s), 1); // the choice stays
        // The entry of the user chosen before is no longer heard.
        firstConfirmed();
        QCOMPARE(_screen->step(), LoginScreen::kPinCheck);

        // "Select user": no PIN entry.
        _steps->userChosen(QString(), false);
        QVERIFY(!_screen->pinCheckPart());
    }

    void quickWaiterChangeSkipsThePin()
    {
        test::insertRows(u"pos_cash_shift"_s, {cashShiftRow()});
        test::insertRows(u"pos_user_shift"_s, {userShiftRow()});
        store(session());
        open();
        QTRY_COMPARE(_screen->step(), LoginScreen::kSync);
        _fx->tree->restaurant().setSession(*SessionProvider::session());
        _steps->synced();
        // True means that the user needs no PIN. The screen goes straight to the shift checks and
        // builds no PIN entry.
        _steps->userChosen(kUser, true);
        QCOMPARE(_screen->step(), LoginScreen::kLoading);
        QTRY_COMPARE(currentRoute(), routes::orders);
        QVERIFY(!_steps->made.contains(u"pin_check"_s));
    }

    void pinCreationLeadsToTheShiftChecks()
    {
        test::insertRows(u"pos_cash_shift"_s, {cashShiftRow()});
        test::insertRows(u"pos_user_shift"_s, {userShiftRow()});
        // A session without a PIN makes the screen ask for a new one after the synchronisation.
        store(session(Role::waiter, QString()));
        open();
        QTRY_COMPARE(_screen->step(), LoginScreen::kSync);
        _fx->tree->restaurant().setSession(*SessionProvider::session());
        _steps->synced();
        QCOMPARE(_screen->step(), LoginScreen::kPinSet);
        // No user choice follows a new PIN: the account that signed in goes on to the shift
        // checks.
        _steps->pinCreated();
        QTRY_COMPARE(currentRoute(), routes::orders);
    }

    void routesByRole_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("queue");
        QTest::addColumn<bool>("continueOffline");
        QTest::addColumn<QString>("route");
        // The first five rows show the offline routes, where the role alone decides.
        QTest::newRow("cashier") << Role::user << false << false << false << routes::orders;
        QTest::newRow("owner") << Role::owner << false << false << false << routes::orders;
        QTest::newRow("kitchen") << Role::kitchen << false << false << false << routes::kitchenOrders;
        QTest::newRow("courier") << Role::courier << false << false << false << routes::courierOrders;
        QTest::newRow("reservation") << Role::reservation << false << false << false << routes::reservations;
        // For a waiter, the mode and the wait list count too: online leads to the API orders,
        // online with the wait list to the API queue. Continuing offline overrides the wait list
        // and gives the plain orders page.
        QTest::newRow("waiter, online") << Role::waiter << true << false << false << routes::ordersApi;
        QTest::newRow("waiter, wait list") << Role::waiter << true << true << false << routes::queueApi;
        QTest::newRow("waiter, wait list, continued offline")
            << Role::waiter << true << true << true << routes::orders;
        // Being online changes nothing for the kitchen; its page is the same in both modes.
        QTest::newRow("kitchen, online") << Role::kitchen << true << false << false << routes::kitchenOrders;
    }
    void routesByRole()
    {
        QFETCH(Role, role);
        QFETCH(bool, online);
        QFETCH(bool, queue);
        QFETCH(bool, continueOffline);
        QFETCH(QString, route);
        test::insertRows(u"pos_cash_shift"_s, {cashShiftRow()});
        test::insertRows(u"pos_user_shift"_s, {userShiftRow()});
        store(session(role));
        LoginScreenArg arg;
        arg.offline = !online;
        arg.queue = queue;
        arg.skipPin = true;
        open(arg);
        // Online, the screen waits in the version step, so it must be answered before the
        // synchronisation can begin. Offline, versionOk was never set.
        if (online)
            _steps->versionOk(continueOffline);
        QTRY_COMPARE(_screen->step(), LoginScreen::kSync);
        _fx->tree->restaurant().setSession(*SessionProvider::session());
        _steps->synced();
        QTRY_COMPARE(currentRoute(), route);
        QCOMPARE(_nav->get()->pageCount(), 2); // the sign-in page was replaced
        // The two open shifts were found: no cash dialog was asked for, and the number of waiter
        // shifts stayed at one.
        QVERIFY(!_steps->made.contains(u"cash_shift"_s));
        QCOMPARE(userShifts().size(), 1);
    }

    void theCurrentWaitersRoleWins()
    {
        // The owner's session would lead to the orders page, while this user's role leads to the
        // kitchen. The route reached therefore tells whose role was used.
        test::insertRows(u"pos_user"_s,
            {{{u"id"_s, u"k1"_s}, {u"restaurant_ids"_s, kRestaurant}, {u"role_id"_s, 5},
                {u"name"_s, u"Kim"_s}, {u"pin"_s, u"4321"_s}, {u"status"_s, 1}}});
        test::insertRows(u"pos_user_shift"_s, {userShiftRow(u"k1"_s)});
        test::insertRows(u"pos_cash_shift"_s, {cashShiftRow()});
        store(session(Role::owner));
        open();
        QTRY_COMPARE(_screen->step(), LoginScreen::kSync);
        _fx->tree->restaurant().setSession(*SessionProvider::session());
        _steps->synced();
        _steps->userChosen(u"k1"_s, false);
        // The scripted PIN entry checks nothing, so the test makes the real check itself. A
        // correct PIN makes k1 the current waiter, which the routing then reads.
        QVERIFY(test::runTask(_fx->tree->session().checkWaiterPin(u"k1"_s, u"4321"_s)));
        _steps->pinConfirmed();
        QTRY_COMPARE(currentRoute(), routes::kitchenOrders);
        QCOMPARE(userShifts().size(), 1); // the kitchen user's own shift was found
    }

    // The session runs out while w-a, a kitchen user of restaurant A only, is
    // the current waiter; the staff sign in by e-mail to restaurant B. B's
    // sign-in asks for a PIN, routes by B's account, not by w-a, and opens
    // the waiter shift of B's account: none is stored for w-a.
    void aWaiterOfTheRestaurantLeftDoesNotWorkInTheNext()
    {
        const QString other = u"7c1e2d3f-4a5b-4c6d-8e9f-0a1b2c3d4e09"_s;
        test::insertRows(u"pos_user"_s,
            {{{u"id"_s, u"w-a"_s}, {u"restaurant_ids"_s, kRestaurant}, {u"role_id"_s, 5},
                {u"name"_s, u"Wanda"_s}, {u"pin"_s, u"4321"_s}, {u"status"_s, 1}}});
        // The cash shift is moved to restaurant B. A shift of the restaurant that was left would
        // not count, and the screen would stop at a dialog.
        Row cash = cashShiftRow();
        cash.insert(u"restaurant_id"_s, other);
        test::insertRows(u"pos_cash_shift"_s, {cash});
        signedIn(session(Role::waiter, u"1234"_s, kRestaurant));
        // Sets up the state to be cleaned: w-a becomes the current waiter of the first restaurant.
        QVERIFY(test::runTask(_fx->tree->session().checkWaiterPin(u"w-a"_s, u"4321"_s)));
        QCOMPARE(SessionProvider::waiter()->id, u"w-a"_s);

        // The e-mail sign-in to B.
        signedIn(session(Role::waiter, u"1234"_s, other));
        // Saving a session for another restaurant drops the current waiter and the list of
        // waiters, even before the screen opens.
        QVERIFY(!SessionProvider::waiter());
        QVERIFY(_fx->tree->session().waiterIds().isEmpty());
        open();
        QTRY_COMPARE(_screen->step(), LoginScreen::kSync);
        _steps->synced();
        QCOMPARE(_screen->step(), LoginScreen::kPinCheck);
        _steps->userChosen(kUser, false);
        QVERIFY(_steps->pinConfirmed);
        _steps->pinConfirmed();
        QTRY_COMPARE(currentRoute(), routes::orders);
        // The single shift was opened by the screen itself, since none was stored before. Its user
        // and restaurant show which account it went to.
        const QList<Row> shifts = userShifts();
        QCOMPARE(shifts.size(), 1);
        QCOMPARE(shifts.first().value(u"user_id"_s).toString(), kUser);
        QCOMPARE(shifts.first().value(u"restaurant_id"_s).toString(), other);
    }

    // Without a cash shift, the screen asks for one in a dialog. The test first cancels it and
    // then saves, to cover both ways out.
    void cashShiftDialog()
    {
        // The waiter shift is present, so the missing cash shift is the sole reason for a dialog.
        test::insertRows(u"pos_user_shift"_s, {userShiftRow()});
        confirmPin(session());
        QTRY_VERIFY(formDialog(_nav->get()));
        FormDialogRoute *dialog = formDialog(_nav->get());
        QCOMPARE(dialogTitle(dialog), u"Start cash shift"_s);
        QCOMPARE(dialog->content(), _steps->cashForm.data());
        QCOMPARE(dialog->contentBoxSize().width(), 650);

        // Cancelled: back to the PIN entry of the user chosen.
        auto *header = dialog->findChild<FormDialogHeader *>();
        QTest::mouseClick(header->closeButton(), Qt::LeftButton);
        // Cancelling doesn't leave the user at the shift checks: the screen goes back to the PIN,
        // with the user kept and a fresh entry built.
        QTRY_COMPARE(_screen->step(), LoginScreen::kPinCheck);
        QTRY_VERIFY(!formDialog(_nav->get()));
        QCOMPARE(_screen->selectedUserId(), kUser);
        QVERIFY(_screen->pinCheckPart());
        QCOMPARE(_steps->pinUser, kUser);

        // Asked again and saved: the routing follows at once, without the
        // waiter-shift check.
        _steps->pinConfirmed();
        QTRY_VERIFY(formDialog(_nav->get()));
        // Removing the waiter shift exposes an unwanted second check: it would either store a new
        // shift or ask for one, and the two checks at the end would fail.
        test::runTask(DB::rawDelete(u"DELETE FROM pos_user_shift"_s));
        // Follows the order of the real form, which closes its dialog before it reports the save.
        dismissFormDialog(_steps->cashForm);
        _steps->cashSaved();
        QTRY_COMPARE(currentRoute(), routes::orders);
        QVERIFY(userShifts().isEmpty());
        QVERIFY(!_steps->made.contains(u"user_shift"_s));
    }

    // With the salary option on, a missing waiter shift isn't opened silently: the user has to
    // confirm it in a dialog. The cash shift is already open here, so that dialog comes first.
    void waiterShiftDialogWhenSalaryIsOn()
    {
        test::insertRows(u"pos_cash_shift"_s, {cashShiftRow()});
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Casa"_s;
        // The option sits inside an optional group, so the group must be created before the flag
        // can be set.
        restaurant.experimental = PosExperimental {};
        restaurant.experimental->salary = true;
        test::runTask(RestaurantProvider::save(restaurant));
        store(session());
        open();
        QTRY_COMPARE(_screen->step(), LoginScreen::kSync);
        _fx->tree->restaurant().setSession(*SessionProvider::session());
        // The screen reads the salary option from the restaurant held by the provider. Saving the
        // record in the database is not enough without this load.
        test::runTask(_fx->tree->restaurant().getRestaurant());
        QVERIFY(_fx->tree->restaurant().restaurant());
        _steps->synced();
        _steps->userChosen(kUser, false);
        _steps->pinConfirmed();

        QTRY_VERIFY(formDialog(_nav->get()));
        FormDialogRoute *dialog = formDialog(_nav->get());
        QCOMPARE(dialogTitle(dialog), u"Start shift"_s);
        QCOMPARE(dialog->content(), _steps->userShiftForm.data());
        QCOMPARE(dialog->contentBoxSize(), QSize(650, 200));
        QTest::mouseClick(dialog->findChild<FormDialogHeader *>()->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(_screen->step(), LoginScreen::kPinCheck);
        // Cancelling must leave the table empty; otherwise the next check would find a shift and
        // skip the dialog.
        QVERIFY(userShifts().isEmpty());

        _steps->pinConfirmed();
        QTRY_VERIFY(formDialog(_nav->get()));
        dismissFormDialog(_steps->userShiftForm);
        // The scripted form stores no shift, yet the screen moves on: it trusts the callback and
        // doesn't look in the table again.
        _steps->userShiftSaved();
        QTRY_COMPARE(currentRoute(), routes::orders);
    }

    void narrowWindowOpensTheShiftPages_data()
    {
        QTest::addColumn<bool>("cashOpen");
        QTest::addColumn<QString>("route");
        // The cash shift is checked first. In this row both shifts are missing and the cash page
        // wins; with the cash shift open, the waiter shift page follows.
        QTest::newRow("no cash shift") << false << routes::shiftAdd;
        QTest::newRow("no waiter shift, salary on") << true << routes::shiftUserAdd;
    }
    void narrowWindowOpensTheShiftPages()
    {
        QFETCH(bool, cashOpen);
        QFETCH(QString, route);
        if (cashOpen)
            test::insertRows(u"pos_cash_shift"_s, {cashShiftRow()});
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.experimental = PosExperimental {};
        restaurant.experimental->salary = true;
        test::runTask(RestaurantProvider::save(restaurant));
        store(session());
        // At 600 pixels wide, the 650-pixel dialog of the other tests would not fit, and the shift
        // forms open as routes of their own.
        open({}, QSize(600, 900));
        QTRY_COMPARE(_screen->step(), LoginScreen::kSync);
        _fx->tree->restaurant().setSession(*SessionProvider::session());
        test::runTask(_fx->tree->restaurant().getRestaurant());
        _steps->synced();
        _steps->userChosen(kUser, false);
        _steps->pinConfirmed();
        QTRY_COMPARE(currentRoute(), route);
        // The shift page replaces the sign-in page, so the count stays at 2 and there is no way
        // back to the sign-in.
        QCOMPARE(_nav->get()->pageCount(), 2);
        QVERIFY(!formDialog(_nav->get()));
    }

    void waiterShiftOpensSilentlyWithoutSalary_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("restaurantLoaded");
        QTest::addColumn<QString>("route");
        QTest::newRow("waiter") << Role::waiter << true << routes::orders;
        // A restaurant that isn't loaded has no readable salary option, and this counts as
        // switched off.
        QTest::newRow("waiter, restaurant not loaded") << Role::waiter << false << routes::orders;
        // Never asked for a cash shift, but given a waiter shift.
        QTest::newRow("courier") << Role::courier << true << routes::courierOrders;
        QTest::newRow("reservation") << Role::reservation << true << routes::reservations;
    }
    void waiterShiftOpensSilentlyWithoutSalary()
    {
        QFETCH(Role, role);
        QFETCH(bool, restaurantLoaded);
        QFETCH(QString, route);
        // Couriers and reservation staff get no cash shift row on purpose. Reaching their page
        // without a dialog proves that they aren't asked for one.
        if (role != Role::courier && role != Role::reservation)
            test::insertRows(u"pos_cash_shift"_s, {cashShiftRow()});
        // The optional settings group is left unset, so the salary option is off.
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        test::runTask(RestaurantProvider::save(restaurant));
        store(session(role));
        open();
        QTRY_COMPARE(_screen->step(), LoginScreen::kSync);
        _fx->tree->restaurant().setSession(*SessionProvider::session());
        if (restaurantLoaded)
            test::runTask(_fx->tree->restaurant().getRestaurant());
        _steps->synced();
        _steps->userChosen(kUser, false);
        _steps->pinConfirmed();
        QTRY_COMPARE(currentRoute(), route);
        QVERIFY(!_steps->made.contains(u"cash_shift"_s));

        const QList<Row> shifts = userShifts();
        // Exactly one shift was added, and none existed before the PIN was confirmed.
        QCOMPARE(shifts.size(), 1);
        const Row &shift = shifts.first();
        QCOMPARE(shift.value(u"user_id"_s).toString(), kUser);
        QCOMPARE(shift.value(u"restaurant_id"_s).toString(), kRestaurant);
        // The zero id and sync date are the same values the prepared rows use: the shift exists on
        // the device and has not been synchronised.
        QCOMPARE(shift.value(u"id"_s).toLongLong(), 0);
        QCOMPARE(shift.value(u"sync_date"_s).toLongLong(), 0);
        QCOMPARE(shift.value(u"end_date"_s).toString(), QString());
        // The time comes from the test's clock, so the expected text is "2024-05-01 13:04:05".
        QCOMPARE(
            shift.value(u"start_date"_s).toString(), _fx->clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s));
        // A UUID written without braces has 32 hexadecimal digits and 4 hyphens, 36 characters in
        // all.
        QCOMPARE(shift.value(u"lid"_s).toString().size(), 36);
    }

    void sessionCheckDatabaseErrorShowsTheSignInForm()
    {
        // Dropping the table makes the session query fail, which is different from finding no
        // session.
        test::runTask(DB::rawUpdate(u"DROP TABLE pos_session"_s));
        open();
        QTRY_COMPARE(_screen->step(), LoginScreen::kLogin);
        // The step and the message don't have to appear in the same moment, so the overlay is
        // waited for on its own.
        QTRY_VERIFY(!_nav->get()->overlays().isEmpty());
        QVERIFY(_nav->findIn<QLabel>(
            _nav->get()->overlays().first(), u"An error occured while recieving data"_s));
        dismissMessageDialog(_screen);
    }

    // Sent here because the server refused the session, the sign-in form is
    // shown with the reason; any other way here says nothing.
    void refusedSessionIsToldOverTheSignInForm_data()
    {
        QTest::addColumn<bool>("sessionEnded");
        QTest::newRow("refused by the server") << true;
        QTest::newRow("signed out") << false;
    }
    void refusedSessionIsToldOverTheSignInForm()
    {
        QFETCH(bool, sessionEnded);
        PosSession refused = session();
        // An expiry of zero lies before the test's clock, so both rows end on the sign-in form and
        // differ in the message alone.
        refused.expires = 0;
        store(refused);
        LoginScreenArg arg;
        arg.sessionEnded = sessionEnded;
        open(arg);
        QTRY_COMPARE(_screen->step(), LoginScreen::kLogin);
        if (!sessionEnded) {
            // To prove that nothing appears, pending work has to finish first; an immediate check
            // would pass even if a message were about to open.
            test::settle();
            QVERIFY(_nav->get()->overlays().isEmpty());
            return;
        }
        QTRY_VERIFY(!_nav->get()->overlays().isEmpty());
        QVERIFY(_nav->findIn<QLabel>(
            _nav->get()->overlays().first(), u"Your session has ended; sign in again"_s));
        dismissMessageDialog(_screen);
    }

    void shiftCheckErrorReturnsToThePin()
    {
        store(session());
        open();
        QTRY_COMPARE(_screen->step(), LoginScreen::kSync);
        _fx->tree->restaurant().setSession(*SessionProvider::session());
        _steps->synced();
        _steps->userChosen(kUser, false);
        // The table must still exist until here. The failure then hits the cash shift check that
        // follows the PIN, and nothing earlier.
        test::runTask(DB::rawUpdate(u"DROP TABLE pos_cash_shift"_s));
        _steps->pinConfirmed();
        QTRY_VERIFY(!_nav->get()->overlays().isEmpty());
        QVERIFY(_nav->findIn<QLabel>(
            _nav->get()->overlays().first(), u"An error occured while recieving data"_s));
        // The user stays at the PIN with the same choice and can try again, and no page has been
        // opened.
        QCOMPARE(_screen->step(), LoginScreen::kPinCheck);
        QVERIFY(_screen->pinCheckPart());
        QCOMPARE(currentRoute(), QString());
        dismissMessageDialog(_screen);
    }

    // A new terminal from the e-mail sign-in to the first screen of the
    // role, with the real steps against the stand-in.
    void freshInstallSignsInToTheFirstScreen_data()
    {
        // The five accounts cover the ways through the shift checks: a cash dialog, a waiter shift
        // dialog, or none at all for the courier.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("restaurant"); // empty: the account has one
        QTest::addColumn<QString>("dialog"); // the shift dialog asked for, if any
        QTest::addColumn<QString>("route");
        QTest::newRow("owner, restaurant choice")
            << u"owner@quelby.test"_s << u"owner-secret"_s << u"Trattoria Quelby"_s << u"Start cash shift"_s
            << routes::orders;
        QTest::newRow("cashier") << u"cashier@quelby.test"_s << u"cashier-secret"_s << QString()
                                 << u"Start cash shift"_s << routes::orders;
        QTest::newRow("kitchen") << u"kitchen@quelby.test"_s << u"kitchen-secret"_s << QString()
                                 << u"Start cash shift"_s << routes::kitchenOrders;
        QTest::newRow("courier") << u"courier@quelby.test"_s << u"courier-secret"_s << QString() << QString()
                                 << routes::courierOrders;
        // Reservation staff are not asked for a cash shift, but this restaurant's settings call
        // for a confirmed waiter shift, so the dialog is the other one.
        QTest::newRow("reservation staff") << u"booking@quelby.test"_s << u"booking-secret"_s << QString()
                                           << u"Start shift"_s << routes::reservations;
    }
    void freshInstallSignsInToTheFirstScreen()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, restaurant);
        QFETCH(QString, dialog);
        QFETCH(QString, route);
        // The real steps send requests, which take their token from the current session through
        // this source.
        SessionProvider::installTokenSource();

        // The real widgets replace the scripted ones. Steps is dropped so that nothing in this
        // test can answer for them.
        LoginScreen::Parts parts = LoginScreen::parts(_fx->platform.context, *_fx->tree);
        _steps.reset();
        _nav = std::make_unique<test::NavigatorFixture>(QSize(1280, 800));
        const QStringList all = routes::all();
        for (const QString &name : all)
            _nav->get()->addUntypedRoute(
                name, [name](const std::any &) -> QWidget * { return new QLabel(name); });
        _screen = new LoginScreen(*_fx->tree, std::move(parts));
        QStringList steps;
        // Connected before the page is pushed, so that the first step change is recorded too.
        connect(
            _screen, &LoginScreen::stepChanged, this, [&steps](const QString &step) { steps.append(step); });
        _nav->get()->pushPage(_screen);

        // E-mail and password.
        QTRY_COMPARE(_screen->step(), LoginScreen::kLogin);
        auto *form = _screen->findChild<LoginForm *>();
        QVERIFY(form);
        QTest::keyClicks(form->emailInput(), email);
        QTest::keyClicks(form->passwordInput(), password);
        form->signIn();
        if (!restaurant.isEmpty()) {
            // The sign-in request has to return before the chooser exists, so the form's state is
            // waited for with the longer limit.
            QTRY_VERIFY_WITH_TIMEOUT(form->choosing(), kLoginServerWaitMs);
            SelectRestaurantDropdown *chooser = form->restaurantChooser();
            const int index = chooser->box()->findText(restaurant);
            // findText() gives -1 when the restaurant isn't listed, and this stops the test before
            // that value is used as a choice.
            QVERIFY(index >= 0);
            chooser->box()->setCurrentIndex(index);
            form->continueWithChoice();
        }

        // The first synchronisation asks for the whole settings.
        QTRY_COMPARE_WITH_TIMEOUT(_screen->step(), LoginScreen::kPinSet, kLoginServerWaitMs);
        // The full list proves the order and that no step was repeated or inserted, such as a
        // return to the sign-in form.
        QCOMPARE(steps, (QStringList {LoginScreen::kLogin, LoginScreen::kSync, LoginScreen::kPinSet}));
        const std::optional<PosSession> session = SessionProvider::session();
        QVERIFY(session && !session->restaurantId.isEmpty());
        bool reset = false;
        const auto requests = _fx->hosts->balancer().requests();
        for (const auto &request : requests) {
            // The request must be for the restaurant that was chosen, and one with the reset flag
            // is enough, whatever others were sent.
            if (request.path.startsWith(u"/pos/sync-pos-settings/"_s + session->restaurantId))
                reset = reset || request.query.contains(u"reset=true"_s);
        }
        QVERIFY(reset);

        // A new PIN, typed twice.
        auto *pinSet = _screen->findChild<PinSetForm *>();
        QVERIFY(pinSet);
        typePinDigits(pinSet->pad(), u"2468"_s);
        // The pad is rebuilt between the two entries. Typing before the new keys exist would lose
        // digits, so both the confirming state and the keys are waited for.
        QTRY_VERIFY(pinSet->confirming());
        QTRY_VERIFY(pinSet->pad()->numPad());
        typePinDigits(pinSet->pad(), u"2468"_s);

        if (!dialog.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(formDialog(_nav->get()), kLoginServerWaitMs);
            QCOMPARE(dialogTitle(formDialog(_nav->get())), dialog);
            // The shift opens as it stands.
            QWidget *content = formDialog(_nav->get())->content();
            // The type of the content tells which shift is being opened. The forms keep their
            // preset values and are confirmed as they are; any other content fails the test.
            if (auto *cash = qobject_cast<CashShiftAddForm *>(content))
                cash->openButton()->click();
            else if (auto *waiter = qobject_cast<UserShiftAddForm *>(content))
                waiter->openButton()->click();
            else
                QFAIL("no shift form in the dialog");
        }
        QTRY_COMPARE_WITH_TIMEOUT(currentRoute(), route, kLoginServerWaitMs);
        // The navigator's first page and the role's page: the sign-in screen was replaced and did
        // not stay underneath.
        QCOMPARE(_nav->get()->pageCount(), 2);
        QVERIFY(SessionProvider::session()->pin == u"2468"_s);
        // Every role works in a waiter shift.
        QVERIFY(!userShifts().isEmpty());
    }

    void aDroppedStepIsNotHeard()
    {
        store(session());
        open();
        QTRY_COMPARE(_screen->step(), LoginScreen::kSync);
        // The copy plays a synchronisation that reports its end twice, the second time after its
        // step was left.
        const LoginScreen::Done oldSync = _steps->synced;
        _steps->synced();
        QCOMPARE(_screen->step(), LoginScreen::kPinCheck);
        oldSync();
        // A second report that was heard would build the user choice again and raise the count to
        // 2.
        QCOMPARE(_steps->made.count(u"user"_s), 1);
        QCOMPARE(_screen->step(), LoginScreen::kPinCheck);
    }

    void closedPageNavigatesNowhere()
    {
        store(session());
        // Holds back database work, so it must exist before the screen opens and starts to read
        // the session.
        test::DbGate gate;
        open();
        // The session check waits on the database; the page goes meanwhile.
        QCoreApplication::processEvents();
        _nav->get()->replace(routes::about);
        // Replacing the page deletes the screen while its session check is still waiting. The
        // guarded pointer shows when the deletion has happened.
        QTRY_VERIFY(!_screen);
        // The held query now completes with no screen to receive it. A result used regardless
        // would crash, navigate or show a message, which the last two checks would catch.
        gate.open();
        // Lets the released loads run to their end, so that a late reaction would show before the
        // checks.
        test::drainLoads();
        QCOMPARE(currentRoute(), routes::about);
        QVERIFY(_nav->get()->overlays().isEmpty());
    }
};

QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"

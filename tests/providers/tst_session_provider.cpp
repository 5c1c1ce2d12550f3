// The session store: the process-wide session and waiter, the PIN-entered
// set, the stored session row and its sign-out, the PIN checks, the device
// identifier file, the change signal, and the token handed to the HTTP layer.
#include "console_capture.h"
#include "db/db.h"
#include "fake_clock.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "network/network.h"
#include "providers/session_provider.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "test_db_env.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;
using quelby::standin::Fault;

namespace {

// Searched for as a substring of the log file, so it has to match the text getDeviceID() writes
// when its read fails. The tests count its hits: one per failed read, none for a good one.
const QString kDeviceIdError = u"SessionProvider getDeviceID error"_s;

// Builds a full session in which email, name and sid are derived from the id and token: id "u1"
// with token "tok-1" gives sid "sid-tok-1". Restaurant "r1" and device "dev-1" are fixed, so two
// sessions from here count as the same restaurant unless a test changes it.
PosSession makeSession(const QString &id, const QString &token, qint64 expires, const QString &pin = {})
{
    PosSession s;
    s.id = id;
    s.email = id + u"@example.com"_s;
    s.name = u"Name of "_s + id;
    s.roleId = Role::manager;
    s.token = token;
    s.expires = expires;
    s.status = 1;
    s.sid = u"sid-"_s + token;
    s.created = u"2024-05-01 10:00:00"_s;
    s.restaurantId = u"r1"_s;
    s.deviceId = u"dev-1"_s;
    s.pin = pin;
    return s;
}

// Builds a staff record whose sync date is 5, a value other than 0, so that a test can tell an
// untouched row from one whose sync date was reset to 0.
PosUser staff(const QString &id, const QString &pin, Role role = Role::waiter)
{
    PosUser u(id, u"Staff "_s + id, role, 1);
    u.pin = pin;
    u.syncDate = 5;
    return u;
}

// Writes the staff row straight to the table, past the provider, so no change signal fires and the
// current waiter stays as it is.
void storeUser(const PosUser &user)
{
    runTask(DB::insert(u"pos_user"_s, user.toJsonDB()));
}

// Plants a session row as an earlier run would have left it. The process-wide session is not
// touched; it stays empty until a provider loads the row.
void storeSessionRow(const PosSession &session)
{
    runTask(DB::insert(u"pos_session"_s, writeRow(session)));
}

// Reads one row back from the table, so that a test checks what was really stored and not what the
// provider holds in memory. Gives nullopt when no row has the id; callers that dereference the
// result at once rely on the row being there.
std::optional<Row> storedRowOf(const QString &table, const QString &id)
{
    const QList<Row> rows = runTask(DB::query(table, {.where = u"id = ?"_s, .whereArgs = {id}}));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// A program restart: nothing in memory, the database closed.
void restart()
{
    // The callers of this helper do not run DB::init() again, so they count on the next query
    // opening the database by itself.
    SessionProvider::forgetCurrent();
    DB::close();
}

// Flushes first, so that lines still held by the logger are in the file before it is read. Gives
// empty text when the file cannot be opened, which makes a count over it 0.
QString logFileText()
{
    LogHelper::instance().flush();
    QFile file(LogHelper::getFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Qt Test runs the private slots one by one, with init() before and cleanup() after each, and
// again for each row of a matching _data slot. The session and the waiter are static in
// SessionProvider and outlive any provider object, so these two slots must clear them or one test
// would see the state of another. The PIN-entered set belongs to a single provider, which is why
// many tests make a second one to tell the two kinds of state apart.
class TestSessionProvider : public QObject
{
    Q_OBJECT

private:
    // Made anew for each test and released in cleanup(). It supplies the documents directory in
    // which the device identifier file is expected.
    std::unique_ptr<TestDbEnv> _env;
    // The time the providers are given. It moves only when a test advances it, so limits can be
    // tested to the second without waiting.
    FakeClock _clock;

    // Session expiry is held in whole seconds, so tests state it relative to this value.
    // Milliseconds are dropped here, though the expiry check does take them into account.
    qint64 nowSecs() const { return _clock.now().toSecsSinceEpoch(); }

private slots:
    void init()
    {
        // The order matters: static state is dropped before anything new is built, and the
        // environment is made before the log file is cleaned, because that file lies in the
        // environment's directory.
        SessionProvider::forgetCurrent();
        _env = std::make_unique<TestDbEnv>();
        LogHelper::instance().cleanFile(); // the log file of this test's directory
        // A fresh value undoes any advance made by the test or data row before, such as the 500 ms
        // step in checkSession().
        _clock = FakeClock();
        runTask(DB::init());
    }
    void cleanup()
    {
        // Runs even when a check has failed and left the test early, so the static session and
        // waiter do not reach the next test.
        SessionProvider::forgetCurrent();
        _env.reset();
    }

    // ---- keeping and restoring

    void sessionIsSharedAndComesBackFromTheDatabase()
    {
        // The two sessions are set against each other on purpose: the one expiring at +900 is
        // saved first, the one at +100 last. In memory the last one saved counts, after a restart
        // the latest expiry does, so either rule would show up if it were mistaken for the other.
        // Different ids keep them in two rows.
        const PosSession older = makeSession(u"u1"_s, u"tok-1"_s, nowSecs() + 100);
        const PosSession newer = makeSession(u"u2"_s, u"tok-2"_s, nowSecs() + 900);
        {
            SessionProvider first(_clock);
            runTask(first.saveSession(newer));
            runTask(first.saveSession(older));
            // Process-wide: another provider sees the same session at once.
            SessionProvider second(_clock);
            QCOMPARE(SessionProvider::session(), std::optional(older));
            QCOMPARE(runTask(second.loadSession()), std::optional(older));
            // Handing the session out leaves the shared value intact.
            QCOMPARE(SessionProvider::session(), std::optional(older));
        }
        restart();

        SessionProvider again(_clock);
        // Constructing a provider reads nothing from the database; the session stays empty until
        // loadSession() is run.
        QVERIFY(!SessionProvider::session());
        // The stored session that expires last becomes current.
        QCOMPARE(runTask(again.loadSession()), std::optional(newer));
        QCOMPARE(SessionProvider::session(), std::optional(newer));
    }

    // An empty table is a normal result, not an error: loadSession() gives nullopt, and as nothing
    // current has changed, no signal is sent.
    void loadSessionWithNothingStoredGivesNone()
    {
        SessionProvider provider(_clock);
        QSignalSpy changed(&provider, &SessionProvider::changed);
        QCOMPARE(runTask(provider.loadSession()), std::nullopt);
        QCOMPARE(changed.count(), 0);
    }

    void waiterIsSharedAndThePinSetBelongsToTheProvider()
    {
        storeUser(staff(u"w1"_s, u"1234"_s));
        SessionProvider first(_clock);
        // A session must be held first, because the PIN check refuses every entry without one,
        // even a right one.
        runTask(first.saveSession(makeSession(u"m1"_s, u"tok"_s, nowSecs() + 100)));
        QVERIFY(runTask(first.checkWaiterPin(u"w1"_s, u"1234"_s)));
        QCOMPARE(first.waiterIds(), QSet<QString> {u"w1"_s});

        SessionProvider second(_clock);
        // The second provider has checked no PIN, yet it sees the waiter, since that is static.
        // Its own set is empty, so a waiter seen through it does not count there as having entered
        // a PIN.
        QCOMPARE(SessionProvider::waiter()->id, u"w1"_s);
        QVERIFY(second.waiterIds().isEmpty());
        // The set of the first provider is still its own.
        QCOMPARE(first.waiterIds(), QSet<QString> {u"w1"_s});

        // After a restart the session comes back, but a waiter must enter the
        // PIN again.
        restart();
        SessionProvider again(_clock);
        QVERIFY(runTask(again.loadSession()));
        QVERIFY(!SessionProvider::waiter());
        QVERIFY(again.waiterIds().isEmpty());
    }

    // ---- expiry

    void checkSession_data()
    {
        // Each row gives the grace margin, the expiry relative to the clock, how far the clock
        // then moves, and whether the session should still pass. A session is good while its
        // expiry plus the grace is not earlier than the current time.
        QTest::addColumn<qint64>("margin");
        QTest::addColumn<qint64>("expiresFromNow");
        QTest::addColumn<int>("clockMs");
        QTest::addColumn<bool>("valid");
        QTest::newRow("one second ahead") << qint64(0) << qint64(1) << 0 << true;
        QTest::newRow("one second ago") << qint64(0) << qint64(-1) << 0 << false;
        QTest::newRow("exactly now") << qint64(0) << qint64(0) << 0 << true;
        // Shows that the comparison is finer than a second. With expiry T and a clock at T + 0.5 s
        // the session has run out, while a comparison in whole seconds would see T against T and
        // let it pass.
        QTest::newRow("now, half a second later") << qint64(0) << qint64(0) << 500 << false;
        // The margin is not in seconds: 15 stands for 15000 of them. An expiry 14999 seconds ago
        // is still inside it, one 15001 seconds ago is outside, as the next row shows.
        QTest::newRow("grace 15: 14999 s ago") << qint64(15) << qint64(-14999) << 0 << true;
        QTest::newRow("grace 15: 15001 s ago") << qint64(15) << qint64(-15001) << 0 << false;
    }
    void checkSession()
    {
        QFETCH(qint64, margin);
        QFETCH(qint64, expiresFromNow);
        QFETCH(int, clockMs);
        QFETCH(bool, valid);
        // The expiry is computed before the clock is advanced; the 500 ms row depends on this
        // order to end up half a second past it.
        storeSessionRow(makeSession(u"u1"_s, u"tok"_s, nowSecs() + expiresFromNow));
        _clock.advanceMSecs(clockMs);

        SessionProvider provider(_clock);
        // No loadSession() comes before this call, so checkSession() has to fetch the stored row
        // itself.
        const std::optional<PosSession> checked = runTask(provider.checkSession(margin));
        QCOMPARE(checked.has_value(), valid);
        // Expired or not, the stored session is the current one.
        QVERIFY(SessionProvider::session());
    }

    // ---- sign-out

    void signOutKeepsTheRowWithoutItsCredentials()
    {
        storeUser(staff(u"w1"_s, u"1234"_s));
        SessionProvider provider(_clock);
        // The PIN 5555 is given so that the checks below can tell a kept PIN from a cleared one.
        runTask(provider.saveSession(makeSession(u"u1"_s, u"tok-1"_s, nowSecs() + 500, u"5555"_s)));
        QVERIFY(runTask(provider.checkWaiterPin(u"w1"_s, u"1234"_s)));

        runTask(provider.signOut());
        QVERIFY(!SessionProvider::session());
        QVERIFY(!SessionProvider::waiter());
        QVERIFY(provider.waiterIds().isEmpty());
        QCOMPARE(SessionProvider::currentToken(), std::nullopt);

        const std::optional<Row> row = storedRowOf(u"pos_session"_s, u"u1"_s);
        QVERIFY(row);
        QCOMPARE(row->value(u"expires"_s).toLongLong(), 0);
        // A null and an empty QString compare equal, so the checks on token and sid accept either
        // an empty text or NULL in the column.
        QCOMPARE(row->value(u"token"_s).toString(), QString());
        QCOMPARE(row->value(u"sid"_s).toString(), QString());
        // The PIN has to outlive the sign-out: when the same account signs in again, saveSession()
        // prefers the PIN found in its stored row.
        QCOMPARE(row->value(u"pin"_s).toString(), u"5555"_s);
        QCOMPARE(row->value(u"device_id"_s).toString(), u"dev-1"_s);

        // The row is still found, expired even under the start-up grace, and
        // it gives the HTTP layer no token.
        const std::optional<PosSession> loaded = runTask(provider.loadSession());
        QVERIFY(loaded);
        QCOMPARE(loaded->expires, 0);
        // An expiry of 0 is the start of 1970, and the grace of 15 adds only 15000 seconds, a
        // little over four hours, so the session cannot pass the check.
        QCOMPARE(runTask(provider.checkSession(15)), std::nullopt);
        // A session is current again at this point, but its token is empty. currentToken() reports
        // that as no token, so no request goes out with an empty one.
        QCOMPARE(SessionProvider::currentToken(), std::nullopt);
    }

    // With no session there is no row to change, but the clearing still happens and listeners are
    // still told once.
    void signOutWithoutSessionOnlyClears()
    {
        SessionProvider provider(_clock);
        QSignalSpy changed(&provider, &SessionProvider::changed);
        runTask(provider.signOut());
        QCOMPARE(changed.count(), 1);
    }

    // ---- which PIN a saved session keeps

    void saveSessionPin_data()
    {
        // An invalid QVariant means that no row is stored, while an empty string means a row with
        // an empty PIN. saveSession() treats the two differently, so they must not be merged.
        // Without newPin, a stored row decides first, then the staff row; the incoming PIN counts
        // only when the account has no stored row.
        QTest::addColumn<QVariant>("storedSessionPin"); // invalid: no row
        QTest::addColumn<QVariant>("userPin"); // invalid: no staff row
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<bool>("newPin");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("userPinAfter");
        QTest::addColumn<qint64>("userSyncAfter");
        const QVariant none;
        const QVariant noUser;
        QTest::newRow("stored PIN wins over another")
            << QVariant(u"1111"_s) << QVariant(u"3333"_s) << u"2222"_s << false << u"1111"_s << u"3333"_s
            << qint64(5);
        // With no staff row, the last two columns are not looked at; the empty text and -1 only
        // fill them.
        QTest::newRow("stored PIN wins over none")
            << QVariant(u"1111"_s) << noUser << QString() << false << u"1111"_s << QString() << qint64(-1);
        QTest::newRow("no row: the answer's PIN")
            << none << QVariant(u"3333"_s) << u"4444"_s << false << u"4444"_s << u"3333"_s << qint64(5);
        QTest::newRow("no PIN anywhere but the staff row")
            << none << QVariant(u"3333"_s) << QString() << false << u"3333"_s << u"3333"_s << qint64(5);
        // The row exists, so the incoming 5555 is ignored even though the stored PIN is empty. The
        // value comes from the staff row, 3333.
        QTest::newRow("stored empty PIN falls back to the staff row")
            << QVariant(u""_s) << QVariant(u"3333"_s) << u"5555"_s << false << u"3333"_s << u"3333"_s
            << qint64(5);
        // With newPin set, the incoming 9999 replaces 1111 in the session and 3333 in the staff
        // row, and the staff row's sync date drops from 5 to 0.
        QTest::newRow("new PIN goes to the staff row")
            << QVariant(u"1111"_s) << QVariant(u"3333"_s) << u"9999"_s << true << u"9999"_s << u"9999"_s
            << qint64(0);
        // An empty new PIN clears the session's PIN but is not passed on: the staff row keeps 3333
        // and its sync date of 5.
        QTest::newRow("empty new PIN leaves the staff row")
            << QVariant(u"1111"_s) << QVariant(u"3333"_s) << QString() << true << QString() << u"3333"_s
            << qint64(5);
    }
    void saveSessionPin()
    {
        QFETCH(QVariant, storedSessionPin);
        QFETCH(QVariant, userPin);
        QFETCH(QString, incoming);
        QFETCH(bool, newPin);
        QFETCH(QString, expected);
        QFETCH(QString, userPinAfter);
        QFETCH(qint64, userSyncAfter);
        // The planted row has token "old" and an expiry of 1, so the checks below show that the
        // token is replaced even when the old PIN is kept.
        if (storedSessionPin.isValid())
            storeSessionRow(makeSession(u"u1"_s, u"old"_s, 1, storedSessionPin.toString()));
        if (userPin.isValid())
            storeUser(staff(u"u1"_s, userPin.toString(), Role::manager));

        SessionProvider provider(_clock);
        runTask(provider.saveSession(makeSession(u"u1"_s, u"new"_s, nowSecs() + 10, incoming), newPin));
        // The PIN is decided while saving, so it can differ from the one passed in. The session in
        // memory and the stored row must agree on the outcome.
        QCOMPARE(SessionProvider::session()->pin, expected);
        QCOMPARE(SessionProvider::session()->token, u"new"_s);
        const std::optional<Row> row = storedRowOf(u"pos_session"_s, u"u1"_s);
        QCOMPARE(row->value(u"pin"_s).toString(), expected);
        QCOMPARE(row->value(u"token"_s).toString(), u"new"_s);

        const std::optional<Row> user = storedRowOf(u"pos_user"_s, u"u1"_s);
        // Saving a session may update a staff row but must not create one for an account that had
        // none.
        QCOMPARE(user.has_value(), userPin.isValid());
        if (user) {
            QCOMPARE(user->value(u"pin"_s).toString(), userPinAfter);
            QCOMPARE(user->value(u"sync_date"_s).toLongLong(), userSyncAfter);
        }
    }

    // ---- the PIN check

    void checkWaiterPin_data()
    {
        // An entry may match the PIN of the staff row or, for the signed-in account "me" only, the
        // PIN of the session. Either is enough; neither hides the other.
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QVariant>("storedPin"); // invalid: no staff row
        QTest::addColumn<QString>("sessionPin"); // of the signed-in account "me"
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("accepted");
        const QVariant noRow;
        QTest::newRow("right PIN") << u"w1"_s << QVariant(u"1234"_s) << QString() << u"1234"_s << true;
        // PINs are compared as text, character for character. As numbers, 01234 and 1234 would be
        // equal and this entry would pass.
        QTest::newRow("leading zero") << u"w1"_s << QVariant(u"1234"_s) << QString() << u"01234"_s << false;
        QTest::newRow("trailing blank") << u"w1"_s << QVariant(u"1234"_s) << QString() << u"1234 "_s << false;
        QTest::newRow("prefix") << u"w1"_s << QVariant(u"1234"_s) << QString() << u"123"_s << false;
        QTest::newRow("other case") << u"w1"_s << QVariant(u"abc"_s) << QString() << u"ABC"_s << false;
        // Two empty texts are equal, so a plain comparison would let anyone in as a user without a
        // PIN. An empty entry has to be refused before it is compared.
        QTest::newRow("empty entry, empty stored PIN")
            << u"w1"_s << QVariant(u""_s) << QString() << QString() << false;
        QTest::newRow("unknown user") << u"w9"_s << noRow << QString() << u"1234"_s << false;
        QTest::newRow("own session PIN over the staff row")
            << u"me"_s << QVariant(u"1234"_s) << u"7777"_s << u"7777"_s << true;
        // The session's PIN is 7777 here, yet 1234 from the staff row is accepted too; the row
        // above shows the reverse with the same two PINs.
        QTest::newRow("own staff-row PIN")
            << u"me"_s << QVariant(u"1234"_s) << u"7777"_s << u"1234"_s << true;
        // The account that signed in is the one who can sign out: it is
        // never locked out of its own terminal.
        QTest::newRow("own session PIN without a staff row")
            << u"me"_s << noRow << u"7777"_s << u"7777"_s << true;
        QTest::newRow("wrong own PIN without a staff row")
            << u"me"_s << noRow << u"7777"_s << u"1234"_s << false;
        QTest::newRow("own empty PINs, empty entry")
            << u"me"_s << QVariant(u""_s) << QString() << QString() << false;
    }
    void checkWaiterPin()
    {
        QFETCH(QString, userId);
        QFETCH(QVariant, storedPin);
        QFETCH(QString, sessionPin);
        QFETCH(QString, entered);
        QFETCH(bool, accepted);
        if (storedPin.isValid())
            storeUser(staff(userId, storedPin.toString()));
        // An extra waiter is set up first, so that a refused entry can be seen to leave the
        // current waiter in place and not merely to set none.
        storeUser(staff(u"earlier"_s, u"0000"_s));
        SessionProvider provider(_clock);
        runTask(provider.saveSession(makeSession(u"me"_s, u"tok"_s, nowSecs() + 100, sessionPin)));
        QVERIFY(runTask(provider.addWaiter(u"earlier"_s)));
        // Attached after the set-up, so the signals of saveSession() and addWaiter() are not
        // counted.
        QSignalSpy changed(&provider, &SessionProvider::changed);

        QCOMPARE(runTask(provider.checkWaiterPin(userId, entered)), accepted);
        QCOMPARE(SessionProvider::waiter()->id, accepted ? userId : u"earlier"_s);
        QCOMPARE(provider.waiterIds().contains(userId), accepted);
        // A refused PIN changes nothing, so it must not wake any listener either.
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        // The waiter is the staff record as stored; without one, the account.
        if (accepted && storedPin.isValid())
            QCOMPARE(SessionProvider::waiter(),
                std::optional(PosUser::fromJsonDB(*storedRowOf(u"pos_user"_s, userId))));
        else if (accepted)
            QCOMPARE(SessionProvider::waiter()->roleId, SessionProvider::session()->roleId);
    }

    // The staff row exists and the PIN is right, so the refusals can come only from the lack of a
    // session.
    void pinChecksNeedASession()
    {
        storeUser(staff(u"w1"_s, u"1234"_s));
        SessionProvider provider(_clock);
        QVERIFY(!runTask(provider.checkWaiterPin(u"w1"_s, u"1234"_s)));
        QVERIFY(!runTask(provider.addWaiter(u"w1"_s)));
        QVERIFY(!SessionProvider::waiter());
        QVERIFY(provider.waiterIds().isEmpty());
    }

    // ---- waiters without a PIN, removal and clearing

    void addWaiter()
    {
        // The role differs from the manager role of the session, so the check on roleId below
        // proves that the waiter was read from the staff row.
        storeUser(staff(u"w1"_s, u"1234"_s, Role::courier));
        SessionProvider provider(_clock);
        const PosSession me = makeSession(u"me"_s, u"tok"_s, nowSecs() + 100);
        runTask(provider.saveSession(me));

        // The signed-in account acts as waiter even without a staff row.
        QVERIFY(runTask(provider.addWaiter(u"me"_s)));
        // Without a staff row the waiter is put together from the session's id, name, role and
        // status alone; the expected value has no PIN.
        QCOMPARE(SessionProvider::waiter(), std::optional(PosUser(me.id, me.name, me.roleId, me.status)));

        QVERIFY(runTask(provider.addWaiter(u"w1"_s)));
        QCOMPARE(SessionProvider::waiter()->roleId, Role::courier);
        // Adding a second waiter makes it the current one but keeps the first in the set; being
        // current and being in the set are separate things.
        QCOMPARE(provider.waiterIds(), (QSet<QString> {u"me"_s, u"w1"_s}));

        // An unknown id is refused, and the waiter set before stays current.
        QVERIFY(!runTask(provider.addWaiter(u"nobody"_s)));
        QCOMPARE(SessionProvider::waiter()->id, u"w1"_s);
    }

    void removeAndClearWaiters()
    {
        storeUser(staff(u"w1"_s, u"1"_s));
        storeUser(staff(u"w2"_s, u"2"_s));
        SessionProvider provider(_clock);
        runTask(provider.saveSession(makeSession(u"me"_s, u"tok"_s, nowSecs() + 100)));
        QVERIFY(runTask(provider.checkWaiterPin(u"w1"_s, u"1"_s)));
        QVERIFY(runTask(provider.checkWaiterPin(u"w2"_s, u"2"_s)));

        // With true as second argument only the current waiter ends; w2 stays in the PIN-entered
        // set. The call without it, further down, takes w2 out of the set as well.
        provider.removeWaiter(u"w2"_s, true);
        QVERIFY(!SessionProvider::waiter());
        QCOMPARE(provider.waiterIds(), (QSet<QString> {u"w1"_s, u"w2"_s}));
        provider.removeWaiter(u"w2"_s);
        QCOMPARE(provider.waiterIds(), QSet<QString> {u"w1"_s});

        // w2 is made current again, so that clearWaiters() has both a waiter and a filled set to
        // clear.
        QVERIFY(runTask(provider.checkWaiterPin(u"w2"_s, u"2"_s)));
        provider.clearWaiters();
        QVERIFY(!SessionProvider::waiter());
        QVERIFY(provider.waiterIds().isEmpty());
        QVERIFY(SessionProvider::session()); // the session stays
    }

    // A session that replaces the held one for another restaurant ends the
    // waiter of the former one and the PIN-entered set, as a sign-out does:
    // nobody of restaurant A works in B without a PIN of B. The same
    // restaurant's session (a new PIN, a renewed sign-in) keeps them.
    void aSessionOfAnotherRestaurantEndsTheWaiter_data()
    {
        QTest::addColumn<QString>("nextRestaurant");
        QTest::addColumn<bool>("newPin");
        QTest::addColumn<bool>("kept");
        QTest::newRow("another restaurant") << u"r2"_s << false << false;
        // An empty restaurant id differs from "r1" and so counts as another restaurant; it is not
        // treated as unknown and let through.
        QTest::newRow("sign-in answer, no restaurant yet") << QString() << false << false;
        QTest::newRow("same restaurant") << u"r1"_s << false << true;
        QTest::newRow("a new PIN") << u"r1"_s << true << true;
    }
    void aSessionOfAnotherRestaurantEndsTheWaiter()
    {
        QFETCH(QString, nextRestaurant);
        QFETCH(bool, newPin);
        QFETCH(bool, kept);
        PosUser onlyA = staff(u"w-a"_s, u"1234"_s, Role::manager);
        onlyA.restaurantIds = {u"r1"_s};
        storeUser(onlyA);
        SessionProvider provider(_clock);
        runTask(provider.saveSession(makeSession(u"me"_s, u"tok"_s, nowSecs() + 100)));
        QVERIFY(runTask(provider.checkWaiterPin(u"w-a"_s, u"1234"_s)));
        QSignalSpy changed(&provider, &SessionProvider::changed);

        // The account is the same as before, with a new token, expiry and PIN. Only the restaurant
        // varies between kept and ended, so none of these other changes may end the waiter.
        PosSession next = makeSession(u"me"_s, u"tok-2"_s, nowSecs() + 900, u"5678"_s);
        next.restaurantId = nextRestaurant;
        runTask(provider.saveSession(next, newPin));
        QCOMPARE(SessionProvider::session()->restaurantId, nextRestaurant);
        QCOMPARE(SessionProvider::waiter().has_value(), kept);
        QCOMPARE(provider.waiterIds().contains(u"w-a"_s), kept);
        // Session, waiter and set may all change in this one save, but listeners are told once,
        // with the whole new state in place.
        QCOMPARE(changed.count(), 1);
    }

    // ---- the change signal

    void changedFollowsEachChange()
    {
        storeUser(staff(u"w1"_s, u"1234"_s));
        storeSessionRow(makeSession(u"me"_s, u"tok"_s, nowSecs() + 100));
        SessionProvider provider(_clock);
        // What listeners see at each emission: session, waiter, PIN-entered set.
        QStringList seen;
        // The state is read inside the slot, at the moment of each signal. A signal sent before
        // all parts were updated would record a half-changed state and fail the comparison.
        connect(&provider, &SessionProvider::changed, this, [&seen, &provider] {
            const auto &s = SessionProvider::session();
            const auto &w = SessionProvider::waiter();
            QStringList ids(provider.waiterIds().begin(), provider.waiterIds().end());
            // A QSet has no fixed order, so the ids are sorted to give the same text in every run.
            ids.sort();
            seen.append((s ? s->token : u"-"_s) + u'/' + (w ? w->id : u"-"_s) + u'/' + ids.join(u','));
        });

        QVERIFY(runTask(provider.loadSession()));
        QVERIFY(runTask(provider.loadSession())); // already current: no change
        QVERIFY(runTask(provider.checkWaiterPin(u"w1"_s, u"1234"_s)));
        QVERIFY(!runTask(provider.checkWaiterPin(u"w1"_s, u"9999"_s))); // no change
        provider.removeWaiter(u"w1"_s, true);
        QVERIFY(runTask(provider.addWaiter(u"me"_s)));
        // Here "me" is the current waiter, and no second argument is given: the waiter ends and
        // the id leaves the set in one signal, giving "tok/-/w1".
        provider.removeWaiter(u"me"_s);
        runTask(provider.saveSession(makeSession(u"me"_s, u"tok-2"_s, nowSecs() + 100)));
        provider.clearWaiters();
        runTask(provider.signOut());

        // Ten calls give eight entries, because the second load and the wrong PIN add none. The
        // sixth entry, "tok-2/-/w1", shows that a new token for the same restaurant keeps the set.
        const QStringList expected {u"tok/-/"_s, u"tok/w1/w1"_s, u"tok/-/w1"_s, u"tok/me/me,w1"_s,
            u"tok/-/w1"_s, u"tok-2/-/w1"_s, u"tok-2/-/"_s, u"-/-/"_s};
        QCOMPARE(seen, expected);
    }

    // ---- the device identifier file

    void deviceIdIsWrittenWholeAndReadBack()
    {
        const QString path = QDir(_env->documentsPath()).filePath(u"deviceID.txt"_s);
        QCOMPARE(SessionProvider::deviceIdFilePath(), path);
        // A fresh installation: no file, "" and one error line.
        QCOMPARE(SessionProvider::getDeviceID(), QString());
        QCOMPARE(logFileText().count(kDeviceIdError), 1);

        SessionProvider::saveDeviceID(u"0b3e5c2a-07a1-11ef-9262-0242ac120002"_s);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The raw bytes are compared, as a line end stripped on reading would not show in the
        // result of getDeviceID().
        QCOMPARE(written.readAll(), QByteArray("0b3e5c2a-07a1-11ef-9262-0242ac120002")); // no line end
        QCOMPARE(SessionProvider::getDeviceID(), u"0b3e5c2a-07a1-11ef-9262-0242ac120002"_s);
        // The count is still 1 from the first read, so a good read writes no error line.
        QCOMPARE(logFileText().count(kDeviceIdError), 1);
    }

    void deviceIdIsReplacedAtomically()
    {
        SessionProvider::saveDeviceID(u"first-identifier"_s);
        const QString path = SessionProvider::deviceIdFilePath();
        // The wildcard also matches a temporary file whose name starts with that of the target, so
        // a leftover one would show up in the listing.
        const QStringList only {u"deviceID*"_s};
        QCOMPARE(QDir(_env->documentsPath()).entryList(only, QDir::Files), QStringList {u"deviceID.txt"_s});
        // A reader that opened the old file keeps seeing all of it: the new
        // content arrives in a new file put in its place, never by rewriting
        // the old one where it stands.
        QFile reader(path);
        // Opened but not yet read, so the bytes compared below are fetched only after the second
        // save. A rewrite in place would show the reader "second" or a mix of both.
        QVERIFY(reader.open(QIODevice::ReadOnly));

        SessionProvider::saveDeviceID(u"second"_s);
        QCOMPARE(reader.readAll(), QByteArray("first-identifier"));
        QCOMPARE(SessionProvider::getDeviceID(), u"second"_s);
        // No temporary file is left behind.
        QCOMPARE(QDir(_env->documentsPath()).entryList(only, QDir::Files), QStringList {u"deviceID.txt"_s});
    }

    void deviceIdFailuresAreLoggedNotRaised()
    {
        // A directory where the file should be: it can be neither written nor read.
        QVERIFY(QDir(_env->documentsPath()).mkdir(u"deviceID.txt"_s));
        // saveDeviceID() returns nothing and must not throw, so the log line is the only sign of
        // the failure.
        SessionProvider::saveDeviceID(u"abc"_s);
        QCOMPARE(logFileText().count(u"SessionProvider saveDeviceID error"_s), 1);
        QCOMPARE(SessionProvider::getDeviceID(), QString());
        QCOMPARE(logFileText().count(kDeviceIdError), 1);
    }

    // ---- secrets stay out of the logs

    void logLinesCarryNoSecrets()
    {
        if (!ConsoleCapture::available())
            QSKIP("debug lines are printed only in development builds");
        // Set up before the provider does anything, so that its debug lines are caught from the
        // first one on.
        ConsoleCapture console;
        storeUser(staff(u"w1"_s, u"pin-of-w1"_s));
        storeSessionRow(makeSession(u"me"_s, u"tok-secret-1"_s, nowSecs() + 100, u"pin-of-me"_s));
        {
            SessionProvider provider(_clock);
            QVERIFY(runTask(provider.checkSession()));
            // This session comes without a PIN, so the stored "pin-of-me" is carried over and
            // stays within reach of the log lines that follow.
            runTask(provider.saveSession(makeSession(u"me"_s, u"tok-secret-2"_s, nowSecs() + 100)));
            QVERIFY(runTask(provider.checkWaiterPin(u"w1"_s, u"pin-of-w1"_s)));
            runTask(provider.signOut());
            QVERIFY(runTask(provider.loadSession()));
        }
        const QString text = console.text() + logFileText();
        // One line comes from the load inside checkSession(), the other from the last
        // loadSession(). The count proves that lines were caught at all; on empty text the search
        // for secrets would pass without testing anything.
        QCOMPARE(console.count(u"SessionProvider loadSession result: "_s), 2);
        QVERIFY(text.contains(u"Name of me"_s)); // the session is shown ...
        // "sid-tok-secret" is the common start of both sids, which are made as "sid-" plus the
        // token, so one entry covers the two.
        for (const QString &secret : {u"tok-secret-1"_s, u"tok-secret-2"_s, u"sid-tok-secret"_s,
                 u"pin-of-me"_s, u"pin-of-w1"_s}) // ... without its secrets
            QVERIFY2(!text.contains(secret), qPrintable(secret));
    }

    // ---- the token of authorised server calls

    void tokenSourceFollowsTheSession()
    {
        StandinHosts hosts;
        // Makes the HTTP layer ask the session store for its token. The token is looked up for
        // each call, so later sign-ins and sign-outs take effect without installing it again.
        SessionProvider::installTokenSource();
        hosts.balancer().setFault(u"/auth/restore"_s, Fault::jsonAnswer({{u"status"_s, u"ok"_s}}));
        // A lambda, since a task can be run only once and the same request is needed three times.
        const auto call = [] { return Network::sendRequest(HttpMethod::get, u"/auth/restore"_s, true); };

        // No session: no token, and an authorised call fails before sending.
        QCOMPARE(SessionProvider::currentToken(), std::nullopt);
        try {
            runTask(call());
            QFAIL("an authorised call without a session was sent");
        } catch (const NetworkException &e) {
            QCOMPARE(e.code, 401);
        }
        QVERIFY(hosts.balancer().requests().isEmpty());

        SessionProvider provider(_clock);
        runTask(provider.saveSession(makeSession(u"me"_s, u"tok-live"_s, nowSecs() + 100)));
        QCOMPARE(SessionProvider::currentToken(), std::optional(u"tok-live"_s));
        runTask(call());
        QCOMPARE(hosts.balancer().requests().size(), 1);
        QCOMPARE(hosts.balancer().requests().first().header("Authorization"), QByteArray("Bearer tok-live"));

        runTask(provider.signOut());
        QCOMPARE(SessionProvider::currentToken(), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(NetworkException, runTask(call()));
        // Still the one request from before, so the call after the sign-out was stopped before it
        // was sent.
        QCOMPARE(hosts.balancer().requests().size(), 1);
    }

    // ---- renewing the token

    void refreshKeepsDeviceRestaurantAndPin()
    {
        StandinHosts hosts;
        hosts.signIn(u"tok-old"_s);
        SessionProvider::installTokenSource();
        SessionProvider provider(_clock);
        // The session ran out 100 seconds ago; an expired one can still be renewed.
        PosSession mine = makeSession(u"me"_s, u"tok-old"_s, nowSecs() - 100, u"2468"_s);
        // Restaurant and device differ from the defaults of makeSession(), so values taken from
        // anywhere but the held session would be noticed.
        mine.restaurantId = u"r-mine"_s;
        mine.deviceId = u"dev-mine"_s;
        // Saved with newPin set, so that 2468 is taken as it stands and no other source of a PIN
        // has a say.
        runTask(provider.saveSession(mine, true));
        QSignalSpy changed(&provider, &SessionProvider::changed);

        QVERIFY(runTask(provider.refreshSession()));

        const PosSession now = *SessionProvider::session();
        QVERIFY(!now.token.isEmpty());
        QVERIFY(now.token != u"tok-old"_s);
        QCOMPARE(now.restaurantId, u"r-mine"_s);
        QCOMPARE(now.deviceId, u"dev-mine"_s);
        QCOMPARE(now.pin, u"2468"_s);
        QCOMPARE(changed.size(), 1);
        // Stored under the account's id with the new token.
        const std::optional<Row> row = storedRowOf(u"pos_session"_s, now.id);
        QVERIFY(row);
        QCOMPARE(row->value(u"token"_s).toString(), now.token);
        QCOMPARE(row->value(u"restaurant_id"_s).toString(), u"r-mine"_s);
        // The new token is what the next call carries.
        QCOMPARE(SessionProvider::currentToken(), std::optional(now.token));
    }

    // The renewed token is stored before anything can use it: the server
    // takes the old one back when it hands out the new one, so a token in
    // use but not yet stored is lost with a kill. When the provider hands
    // the new token out, a read queued at that moment finds it stored.
    void refreshedTokenIsStoredBeforeItIsHandedOut()
    {
        StandinHosts hosts;
        hosts.signIn(u"tok-old"_s);
        SessionProvider::installTokenSource();
        SessionProvider provider(_clock);
        runTask(provider.saveSession(makeSession(u"me"_s, u"tok-old"_s, nowSecs() - 100)));
        std::optional<QString> handedOut;
        std::optional<QCoro::Task<QList<Row>>> storedThen;
        // Connected after the first save, so the first signal seen is that of the renewal. Later
        // ones are ignored, or they would overwrite the token and the query recorded at that
        // moment.
        connect(&provider, &SessionProvider::changed, this, [&handedOut, &storedThen] {
            if (handedOut)
                return;
            handedOut = SessionProvider::currentToken().value_or(QString());
            const QString id = SessionProvider::session()->id;
            // The query is started inside the slot but not waited for, since a slot cannot
            // suspend. The task is kept in the optional and finished after the renewal; what it
            // finds reflects the order in which the two database jobs were queued.
            storedThen.emplace(DB::query(u"pos_session"_s, {.where = u"id = ?"_s, .whereArgs = {id}}));
        });

        QVERIFY(runTask(provider.refreshSession()));
        QVERIFY(handedOut && storedThen);
        QVERIFY(*handedOut != u"tok-old"_s);
        const QList<Row> stored = runTask(std::move(*storedThen));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(u"token"_s).toString(), *handedOut);

        // The program ends at once after it: its next start holds the new token.
        DB::close();
        SessionProvider::forgetCurrent();
        runTask(DB::init());
        SessionProvider restarted(_clock);
        const std::optional<PosSession> loaded = runTask(restarted.loadSession());
        QVERIFY(loaded);
        QCOMPARE(loaded->token, *handedOut);
    }

    // A sign-out while the renewal is on the wire wins: the new token is
    // neither installed nor stored.
    void signOutDuringRefreshIsKept()
    {
        StandinHosts hosts;
        hosts.signIn(u"tok-old"_s);
        SessionProvider::installTokenSource();
        // The delayed answer leaves a gap between request and reply in which the sign-out can take
        // place.
        hosts.balancer().setFault(u"/auth/refresh-token"_s, Fault::delay(300));
        SessionProvider provider(_clock);
        runTask(provider.saveSession(makeSession(u"me"_s, u"tok-old"_s, nowSecs() + 100)));

        // A QCoro task starts running when it is called, up to its first wait, so the renewal is
        // under way before anything waits for it.
        QCoro::Task<bool> refreshing = provider.refreshSession();
        // Spins the event loop until the server has the request. Without this the sign-out could
        // come before the sending, and the test would cover a different case.
        QTRY_COMPARE(hosts.balancer().requests(u"/auth/refresh-token"_s).size(), 1);
        runTask(provider.signOut());
        // A renewal overtaken by a sign-out ends with false and not with an exception.
        QVERIFY(!runTask(std::move(refreshing)));

        QVERIFY(!SessionProvider::session());
        QCOMPARE(SessionProvider::currentToken(), std::nullopt);
        // Signing out keeps the row, so it can be read without a check. An empty token shows that
        // the late answer did not write over it.
        QCOMPARE(storedRowOf(u"pos_session"_s, u"me"_s)->value(u"token"_s).toString(), QString());
    }

    // A server error reaches the caller as an exception, and the old token stays both in memory
    // and in the row: nothing may be cleared before a new one has arrived.
    void failedRefreshLeavesTheSession()
    {
        StandinHosts hosts;
        hosts.signIn(u"tok-old"_s);
        SessionProvider::installTokenSource();
        hosts.balancer().setFault(u"/auth/refresh-token"_s, Fault::answer(500, "boom"));
        SessionProvider provider(_clock);
        runTask(provider.saveSession(makeSession(u"me"_s, u"tok-old"_s, nowSecs() + 100)));

        QVERIFY_THROWS_EXCEPTION(NetworkException, runTask(provider.refreshSession()));
        QCOMPARE(SessionProvider::session()->token, u"tok-old"_s);
        QCOMPARE(storedRowOf(u"pos_session"_s, u"me"_s)->value(u"token"_s).toString(), u"tok-old"_s);
    }
};

// Supplies a main() with a QCoreApplication, which gives the tasks and signals their event loop
// without needing a display.
QTEST_GUILESS_MAIN(TestSessionProvider)
#include "tst_session_provider.moc"

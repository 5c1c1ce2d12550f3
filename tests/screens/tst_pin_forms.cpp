// The PIN steps of the sign-in: checking the chosen user's PIN, and creating
// the account's PIN (typed twice), with what each stores and refuses.
#include "navigator_fixture.h"
#include "restaurant_fixture.h"
#include "screens/pin/num_pad.h"
#include "screens/pin/num_pad_button.h"
#include "screens/pin/pin_check_form.h"
#include "screens/pin/pin_form.h"
#include "screens/pin/pin_input.h"
#include "screens/pin/pin_set_form.h"
#include "sign_in_controls.h"
#include "sign_in_fixture.h"
#include "widget/snack_bar.h"
#include "widget_host.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// The account each test signs in with. init() adds a staff row under the same id, so this one id
// reads both the session row and the staff row.
const QString kOwner = u"u-owner"_s;

Row userRow(const QString &id)
{
    const QList<Row> rows = runTask(DB::query(u"pos_user"_s, {.where = u"id = ?"_s, .whereArgs = {id}}));
    return rows.isEmpty() ? Row() : rows.first();
}

// Reads the database and not SessionProvider, so a test can tell a PIN that was stored from one
// merely held in memory.
QString storedSessionPin(const QString &id)
{
    const QList<Row> rows = runTask(DB::query(u"pos_session"_s, {.where = u"id = ?"_s, .whereArgs = {id}}));
    return rows.isEmpty() ? QString() : rows.first().value(u"pin"_s).toString();
}

// Gives an empty string when no waiter is set, so a comparison with QString() checks that there is
// none.
QString waiterId()
{
    const std::optional<PosUser> &waiter = SessionProvider::waiter();
    return waiter ? waiter->id : QString();
}

} // namespace

// Every test signs in first, opens one form through openCheck() or openSet(), types on its pad and
// then waits with QTRY macros, because the outcome arrives through the event loop. Success shows
// in _confirmed, refusal in the form's snack bar, and the stored result in SessionProvider, the
// tree's session and the database.
class TestPinForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> _f;
    // Declared after _f, so it is destroyed before it too: the hosted form was built on that
    // fixture's tree and platform context.
    std::unique_ptr<WidgetHost> _host;
    int _confirmed = 0;

    // The returned pointer is borrowed. It is good until _host is reset or replaced, so a test
    // must not use it after opening another form.
    PinCheckForm *openCheck(const QString &userId)
    {
        auto *form = new PinCheckForm(_f->platform.context, *_f->tree, userId, [this] { ++_confirmed; });
        _host = std::make_unique<WidgetHost>(form, 800);
        return form;
    }

    // Takes no user id: the PIN created is that of the signed-in account, so signIn() has to come
    // first.
    PinSetForm *openSet()
    {
        auto *form = new PinSetForm(_f->platform.context, *_f->tree, [this] { ++_confirmed; });
        _host = std::make_unique<WidgetHost>(form, 800);
        return form;
    }

private slots:
    void initTestCase() { NavigatorFixture themed; }
    void init()
    {
        _f = std::make_unique<SignInFixture>();
        _confirmed = 0;
        // The three PINs differ, so a test can type one that is valid but belongs to somebody
        // else.
        SignInFixture::addUsers({SignInFixture::user(kOwner, Role::owner, u"1111"_s),
            SignInFixture::user(u"w-1"_s, Role::waiter, u"2222"_s),
            SignInFixture::user(u"w-2"_s, Role::waiter, u"3333"_s)});
    }
    void cleanup()
    {
        // The form goes while the fixture it was built on still exists, and settle() runs before
        // that fixture is dropped.
        _host.reset();
        settle();
        _f.reset();
    }

    // --- PIN check --------------------------------------------------------

    void rightPinMakesTheUserTheWaiter_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("pin");
        QTest::newRow("staff member") << u"w-1"_s << u"2222"_s;
        QTest::newRow("the signed-in account") << kOwner << u"1111"_s;
    }
    void rightPinMakesTheUserTheWaiter()
    {
        QFETCH(QString, userId);
        QFETCH(QString, pin);
        _f->signIn(_f->session(kOwner, Role::owner, u"1111"_s));
        PinCheckForm *form = openCheck(userId);
        QCOMPARE(form->pad()->title(), u"Enter your PIN"_s);

        typePin(form->pad(), pin);
        QTRY_COMPARE(_confirmed, 1);
        // Waited for separately, since the pad may be emptied after the callback has already run.
        QTRY_COMPARE(form->pad()->pin(), QString());
        QVERIFY(!form->busy());
        QCOMPARE(waiterId(), userId);
        QVERIFY(_f->tree->session().waiterIds().contains(userId));
        QCOMPARE(snackText(form), QString());
    }

    void wrongPinIsRefused_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::newRow("nobody's PIN") << u"9999"_s;
        // 3333 is the PIN of w-2. It must fail for w-1, which shows that the check is tied to the
        // chosen user and does not look a user up by PIN.
        QTest::newRow("another user's PIN") << u"3333"_s;
    }
    void wrongPinIsRefused()
    {
        QFETCH(QString, pin);
        _f->signIn(_f->session(kOwner, Role::owner, u"1111"_s));
        // With the owner already the waiter, the refusal below can be seen to leave the current
        // waiter in place; with none set, an unwanted change to none would go unnoticed.
        QVERIFY(runTask(_f->tree->session().addWaiter(kOwner)));
        PinCheckForm *form = openCheck(u"w-1"_s);

        typePin(form->pad(), pin);
        QTRY_COMPARE(snackText(form), u"Invalid pin"_s);
        QTRY_COMPARE(form->pad()->pin(), QString());
        QVERIFY(!form->busy());
        QCOMPARE(_confirmed, 0);
        QCOMPARE(waiterId(), kOwner);
        QVERIFY(!_f->tree->session().waiterIds().contains(u"w-1"_s));

        // The user types again on the same pad.
        typePin(form->pad(), u"2222"_s);
        QTRY_COMPARE(_confirmed, 1);
        QCOMPARE(waiterId(), u"w-1"_s);
    }

    void theCheckHoldsTheKeypadUntilItEnds()
    {
        _f->signIn(_f->session(kOwner, Role::owner, u"1111"_s));
        PinCheckForm *form = openCheck(u"w-1"_s);
        {
            // The gate holds the database work back, so the form can be examined in the middle of
            // its check. The fourth digit starts that check with no further press.
            DbGate gate;
            typePin(form->pad(), u"2222"_s);
            QVERIFY(form->busy());
            QVERIFY(!form->pad()->numPad()->isVisible());
            QCOMPARE(form->pad()->input()->filledCount(), 4);
            gate.open();
        }
        QTRY_COMPARE(_confirmed, 1);
        QVERIFY(!form->busy());
        QVERIFY(form->pad()->numPad()->isVisible());
    }

    void aStoreFailureIsShownAndTheFormStays()
    {
        _f->signIn(_f->session(kOwner, Role::owner, u"1111"_s));
        PinCheckForm *form = openCheck(u"w-1"_s);
        // Without the table the PIN lookup fails as a store error, which must be reported
        // differently from a wrong PIN.
        runTask(DB::rawUpdate(u"ALTER TABLE pos_user RENAME TO pos_user_away"_s));
        typePin(form->pad(), u"2222"_s);
        QTRY_COMPARE(snackText(form), u"An error occured while recieving data"_s);
        QTRY_COMPARE(form->pad()->pin(), QString());
        QVERIFY(!form->busy());
        QCOMPARE(_confirmed, 0);
        QCOMPARE(waiterId(), QString());
        runTask(DB::rawUpdate(u"ALTER TABLE pos_user_away RENAME TO pos_user"_s));
    }

    // --- PIN creation -----------------------------------------------------

    void creationTakesThePinTwice()
    {
        // The sync date starts at 5 so that the 0 expected after saving can only come from the
        // save.
        runTask(DB::rawUpdate(u"UPDATE pos_user SET pin = '', sync_date = 5 WHERE id = ?"_s, {kOwner}));
        _f->signIn(_f->session(kOwner, Role::owner));
        QCOMPARE(SessionProvider::session()->pin, QString());
        PinSetForm *form = openSet();
        QCOMPARE(form->pad()->objectName(), u"pin-set"_s);
        QCOMPARE(form->pad()->title(), u"Create PIN"_s);

        typePin(form->pad(), u"4826"_s);
        // The confirmation comes on a fresh, empty pad.
        QTRY_COMPARE(form->pad()->objectName(), u"pin-check"_s);
        QVERIFY(form->confirming());
        QCOMPARE(form->pad()->title(), u"Re-enter your PIN"_s);
        QCOMPARE(form->pad()->pin(), QString());
        QCOMPARE(form->pad()->input()->filledCount(), 0);

        // A different confirmation is refused; the first PIN stays.
        typePin(form->pad(), u"4862"_s);
        QTRY_COMPARE(snackText(form), u"Pin codes do not match"_s);
        QTRY_COMPARE(form->pad()->pin(), QString());
        QVERIFY(form->confirming());
        QCOMPARE(form->pad()->objectName(), u"pin-check"_s);
        QCOMPARE(_confirmed, 0);
        QCOMPARE(userRow(kOwner).value(u"pin"_s).toString(), QString());

        // Typing the first PIN once more is enough, which shows that the refused attempt did not
        // replace it.
        typePin(form->pad(), u"4826"_s);
        QTRY_COMPARE(_confirmed, 1);
        QTRY_COMPARE(form->pad()->pin(), QString());
        QVERIFY(!form->busy());

        // Stored with the session and on the staff row, marked for upload.
        const Row row = userRow(kOwner);
        QCOMPARE(row.value(u"pin"_s).toString(), u"4826"_s);
        QCOMPARE(row.value(u"sync_date"_s).toLongLong(), 0);
        QCOMPARE(storedSessionPin(kOwner), u"4826"_s);
        QCOMPARE(SessionProvider::session()->pin, u"4826"_s);
        QCOMPARE(waiterId(), kOwner);
        QVERIFY(_f->tree->session().waiterIds().contains(kOwner));
        // The new PIN now passes the sign-in check.
        QVERIFY(runTask(_f->tree->session().checkWaiterPin(kOwner, u"4826"_s)));
    }

    void aStoreFailureKeepsTheOldState()
    {
        runTask(DB::rawUpdate(u"UPDATE pos_user SET pin = '', sync_date = 5 WHERE id = ?"_s, {kOwner}));
        _f->signIn(_f->session(kOwner, Role::owner));
        PinSetForm *form = openSet();
        typePin(form->pad(), u"1357"_s);
        QTRY_VERIFY(form->confirming());
        // Renamed only after the first entry, as the PIN is written when the confirmation matches.
        runTask(DB::rawUpdate(u"ALTER TABLE pos_user RENAME TO pos_user_away"_s));
        typePin(form->pad(), u"1357"_s);
        QTRY_COMPARE(snackText(form), u"An error occured while recieving data"_s);
        QTRY_COMPARE(form->pad()->pin(), QString());
        QVERIFY(!form->busy());
        QVERIFY(form->pad()->numPad()->isVisible());
        QCOMPARE(_confirmed, 0);
        // The name has to be back before userRow() below can query the table.
        runTask(DB::rawUpdate(u"ALTER TABLE pos_user_away RENAME TO pos_user"_s));
        // The transaction left neither the session nor the staff row changed.
        QCOMPARE(storedSessionPin(kOwner), QString());
        QCOMPARE(userRow(kOwner).value(u"pin"_s).toString(), QString());
        // Still the 5 set at the start: the row was not marked for upload.
        QCOMPARE(userRow(kOwner).value(u"sync_date"_s).toLongLong(), 5);
        QCOMPARE(SessionProvider::session()->pin, QString());
        QCOMPARE(waiterId(), QString());
    }
};

// The macro builds the application object and runs the private slots. The moc include after it is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestPinForms)
#include "tst_pin_forms.moc"

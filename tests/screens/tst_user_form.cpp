// The choice of who works on the terminal: which staff are offered, the
// single-user shortcut, the quick waiter change, the preselected user, a
// failed staff read, and the company's colleagues of other restaurants a
// settings download lists.
#include "models/helpers/json.h"
#include "navigator_fixture.h"
#include "restaurant_fixture.h"
#include "screens/login/user_dropdown.h"
#include "screens/login/user_form.h"
#include "screens/pin/pin_check_form.h"
#include "screens/pin/pin_form.h"
#include "sign_in_controls.h"
#include "sign_in_fixture.h"
#include "widget/big_button.h"
#include "widget/dropdown_box.h"
#include "widget/loader.h"
#include "widget/snack_bar.h"
#include "widget_host.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Serves both as the signed-in account and as the id of a staff row, so tests can check that the
// two appear as one user.
const QString kOwner = u"u-owner"_s;

// One call of the form's callback. An empty userId stands for the "Select user" entry, and skipPin
// is true when the user may go on without a PIN.
struct Pick
{
    QString userId;
    bool skipPin = false;
};

// Inserts a row under a fixed id and does not update one, so call it once per test, on the fresh
// fixture from init(). The tests do so before signIn().
void setQuickWaiterChange(bool on)
{
    runTask(DB::insert(u"pos_config"_s,
        {{u"id"_s, u"pc-1"_s}, {u"restaurant_id"_s, SignInFixture::kRestaurant},
            {u"quick_waiter_change"_s, on ? 1 : 0}}));
}

} // namespace

// Tests add staff rows, sign in with an account and then call open(), which returns when the form
// has finished reading. From then on what the form shows can be checked directly, while its
// choices are collected in _picks in the order they were made.
class TestUserForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> _f;
    std::unique_ptr<WidgetHost> _host;
    UserForm *_form = nullptr;
    QList<Pick> _picks;

    void signIn(const QString &id, Role role)
    {
        _f->signIn(_f->session(id, role));
        drainLoads();
    }

    void open(const QString &userId = {})
    {
        _form = new UserForm(_f->platform.context, *_f->tree, userId, [this](const QString &id, bool skip) {
            _picks.append({id, skip});
        });
        _host = std::make_unique<WidgetHost>(_form, 800);
        // Loading ends after a failed read too, so the error test can use the same open(). A
        // single user has been reported by then, which lets tests count picks without waiting.
        QTRY_VERIFY(!_form->loading());
    }

private slots:
    void initTestCase() { NavigatorFixture themed; }
    void init()
    {
        _f = std::make_unique<SignInFixture>();
        _picks.clear();
    }
    void cleanup()
    {
        _host.reset();
        settle();
        _f.reset();
    }

    void accountFirstThenTheRestaurantsStaff()
    {
        // One row for each reason to be left out: blocked, working in the other restaurant alone,
        // or a courier; the owner's row repeats the account. w-2 works in both restaurants and
        // stays.
        SignInFixture::addUsers({SignInFixture::user(u"w-1"_s, Role::waiter),
            SignInFixture::user(kOwner, Role::owner), // the account's own row is not listed twice
            SignInFixture::user(u"w-blocked"_s, Role::waiter, {}, {SignInFixture::kRestaurant}, true),
            SignInFixture::user(u"w-other"_s, Role::waiter, {}, {SignInFixture::kOtherRestaurant}),
            SignInFixture::user(u"c-1"_s, Role::courier), SignInFixture::user(u"k-1"_s, Role::kitchen),
            SignInFixture::user(
                u"w-2"_s, Role::waiter, {}, {SignInFixture::kOtherRestaurant, SignInFixture::kRestaurant})});
        signIn(kOwner, Role::owner);
        open();

        QCOMPARE(idsOf(_form->users()), (QStringList {kOwner, u"w-1"_s, u"k-1"_s, u"w-2"_s}));
        // The name starts with "Account" and not "Staff", so this entry comes from the session and
        // not from the row in pos_user.
        QCOMPARE(_form->users().first().name, u"Account u-owner"_s);
        QCOMPARE(_form->users().first().email, u"u-owner@quelby.test"_s);
        const QList<DropdownEntry> &entries = _form->dropdown()->box()->entries();
        // Four users and the "Select user" entry at index 0, whose value is empty; the account is
        // at 1 and w-1 at 2.
        QCOMPARE(entries.size(), 5);
        QCOMPARE(entries.first().value.toString(), QString());
        QCOMPARE(entries.first().text, u"Select user"_s);
        QCOMPARE(entries.at(2).text, u"Staff w-1"_s);
        // Several users: nobody is chosen for the staff.
        QVERIFY(_picks.isEmpty());
        QVERIFY(_form->prompt()->isVisible());
        QCOMPARE(_form->prompt()->text(), u"Select user"_s);
        QVERIFY(_form->dropdown()->isVisible());
        QVERIFY(!_form->loader()->isVisible());
        QVERIFY(!_form->message()->isVisible());
    }

    void aSingleUserIsChosenAtOnce_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<bool>("pinBefore");
        QTest::addColumn<bool>("skip");
        QTest::newRow("courier sees only itself") << int(Role::courier) << false << false << false;
        QTest::newRow("owner alone") << int(Role::owner) << true << true << false;
        // The PIN is skipped when three things hold together: the user is a waiter, quick change
        // is on and a PIN was entered before. The other rows each lack at least one of them.
        QTest::newRow("waiter, quick change, PIN entered before")
            << int(Role::waiter) << true << true << true;
        QTest::newRow("waiter, quick change, no PIN yet") << int(Role::waiter) << true << false << false;
        QTest::newRow("waiter, PIN before, quick change off") << int(Role::waiter) << false << true << false;
    }
    void aSingleUserIsChosenAtOnce()
    {
        QFETCH(int, role);
        QFETCH(bool, quick);
        QFETCH(bool, pinBefore);
        QFETCH(bool, skip);
        const auto accountRole = static_cast<Role>(role);
        // The account's own staff row; a courier's account also has others.
        SignInFixture::addUsers({SignInFixture::user(kOwner, accountRole)});
        // The form must leave this waiter out for a courier, whose list holds the account alone;
        // for the other roles there is no second user.
        if (accountRole == Role::courier)
            SignInFixture::addUsers({SignInFixture::user(u"w-1"_s, Role::waiter)});
        setQuickWaiterChange(quick);
        signIn(kOwner, accountRole);
        // addWaiter() stands for a PIN entered earlier. It has to come before open(), because the
        // form decides on the skip while loading.
        if (pinBefore)
            QVERIFY(runTask(_f->tree->session().addWaiter(kOwner)));
        open();

        QCOMPARE(idsOf(_form->users()), QStringList {kOwner});
        QCOMPARE(_picks.size(), 1);
        QCOMPARE(_picks.first().userId, kOwner);
        QCOMPARE(_picks.first().skipPin, skip);
        QCOMPARE(_form->dropdown()->userId(), kOwner);
        QVERIFY(!_form->prompt()->isVisible());
    }

    void quickWaiterChange_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<bool>("pinBefore");
        QTest::addColumn<bool>("skip");
        QTest::newRow("waiter who entered a PIN here") << true << u"w-1"_s << true << true;
        QTest::newRow("waiter without a PIN since the start") << true << u"w-1"_s << false << false;
        QTest::newRow("quick change off") << false << u"w-1"_s << true << false;
        QTest::newRow("not a waiter") << true << u"k-1"_s << true << false;
    }
    void quickWaiterChange()
    {
        QFETCH(bool, quick);
        QFETCH(QString, picked);
        QFETCH(bool, pinBefore);
        QFETCH(bool, skip);
        SignInFixture::addUsers({SignInFixture::user(u"w-1"_s, Role::waiter, u"2222"_s),
            SignInFixture::user(u"k-1"_s, Role::kitchen, u"4444"_s)});
        setQuickWaiterChange(quick);
        signIn(kOwner, Role::owner);
        // The second call leaves the account as the current waiter, with the picked user still
        // known as one who entered a PIN.
        if (pinBefore) {
            // The user worked here earlier; the account took over since.
            QVERIFY(runTask(_f->tree->session().addWaiter(picked)));
            QVERIFY(runTask(_f->tree->session().addWaiter(kOwner)));
        }
        open();
        QVERIFY(_picks.isEmpty());

        pickUser(_form->dropdown(), picked);
        QTRY_COMPARE(_picks.size(), 1);
        QCOMPARE(_picks.first().userId, picked);
        QCOMPARE(_picks.first().skipPin, skip);
        const std::optional<PosUser> &waiter = SessionProvider::waiter();
        // With a skip the form itself makes the picked user the waiter. Otherwise the waiter stays
        // as it was: with quick change off and a PIN before, that is kOwner; without a PIN before
        // it is nobody, read here as an empty id.
        QCOMPARE(waiter ? waiter->id : QString(), skip ? picked : (pinBefore ? kOwner : QString()));
        QCOMPARE(_form->userId(), picked);
        QVERIFY(!_form->prompt()->isVisible());

        // "Select user" hides the PIN entry again.
        pickUser(_form->dropdown(), QString());
        QTRY_COMPARE(_picks.size(), 2);
        QCOMPARE(_picks.last().userId, QString());
        QCOMPARE(_picks.last().skipPin, false);
        QVERIFY(_form->prompt()->isVisible());
    }

    void preselectedUser_data()
    {
        QTest::addColumn<QString>("preselected");
        QTest::addColumn<QString>("shown");
        QTest::newRow("among the entries") << u"w-2"_s << u"Staff w-2"_s;
        // A blocked user is not in the list, so the form falls back to the placeholder instead of
        // showing an entry that cannot be picked.
        QTest::newRow("blocked: not offered") << u"w-blocked"_s << u"Select user"_s;
    }
    void preselectedUser()
    {
        QFETCH(QString, preselected);
        QFETCH(QString, shown);
        SignInFixture::addUsers(
            {SignInFixture::user(u"w-1"_s, Role::waiter), SignInFixture::user(u"w-2"_s, Role::waiter),
                SignInFixture::user(u"w-blocked"_s, Role::waiter, {}, {SignInFixture::kRestaurant}, true)});
        signIn(kOwner, Role::owner);
        open(preselected);
        QCOMPARE(_form->dropdown()->box()->shownText(), shown);
        // Preselecting a user sets what is shown and does not call the callback.
        QVERIFY(_picks.isEmpty());
    }

    void aFailedReadOffersTryAgain()
    {
        SignInFixture::addUsers({SignInFixture::user(u"w-1"_s, Role::waiter)});
        signIn(kOwner, Role::owner);
        // Renaming keeps the rows, so the retry can find them again. It comes after signIn(),
        // which leaves the form's own read as the one to fail.
        runTask(DB::rawUpdate(u"ALTER TABLE pos_user RENAME TO pos_user_away"_s));
        open();
        QVERIFY(_form->error());
        QVERIFY(_form->message()->isVisible());
        QCOMPARE(_form->message()->text(),
            u"Sorry, we have technical problems right now. Please come back a bit later."_s);
        QVERIFY(_form->retryButton()->isVisible());
        // A failed read must not pass for an empty staff list: the account would then be the
        // single user and be chosen at once.
        QVERIFY(_picks.isEmpty());

        runTask(DB::rawUpdate(u"ALTER TABLE pos_user_away RENAME TO pos_user"_s));
        QTest::mouseClick(_form->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!_form->loading() && !_form->error());
        QVERIFY(!_form->message()->isVisible());
        QVERIFY(!_form->retryButton()->isVisible());
        QCOMPARE(idsOf(_form->users()), (QStringList {kOwner, u"w-1"_s}));
    }

    // A chain's server lists the company's staff, colleagues of its other
    // restaurants among them. The download is stored whole, at the first
    // sign-in as later; the user choice offers, and the PIN form lets in,
    // only those who work here.
    void aColleagueOfAnotherRestaurantIsStoredButNeverLetIn_data()
    {
        QTest::addColumn<bool>("first"); // the colleagues come with the first download
        QTest::newRow("first download") << true;
        QTest::newRow("later download") << false;
    }
    void aColleagueOfAnotherRestaurantIsStoredButNeverLetIn()
    {
        QFETCH(bool, first);
        const QString elsewhere = u"w-elsewhere"_s; // works in the other restaurant alone
        const QString both = u"w-both"_s; // works in both
        signIn(kOwner, Role::owner);
        _f->tree->updateSync();
        // A finished download beforehand makes the one under test a later one, which then runs
        // with first as false.
        if (!first) {
            QVERIFY(runTask(_f->tree->sync().syncSettings(true)));
            QTRY_VERIFY(!_f->tree->sync().isSyncing());
        }
        standin::StandinRestaurants &server = _f->hosts->balancer().state().restaurants();
        // The server lists both colleagues under this restaurant, though w-elsewhere does not work
        // here, so the terminal has to tell them apart by their restaurantIds.
        for (const PosUser &colleague :
            {SignInFixture::user(elsewhere, Role::waiter, u"7777"_s, {SignInFixture::kOtherRestaurant}),
                SignInFixture::user(both, Role::waiter, u"8888"_s,
                    {SignInFixture::kOtherRestaurant, SignInFixture::kRestaurant})})
            QVERIFY(server.addStaff(SignInFixture::kRestaurant, json::toQJson(colleague.toJson())));

        QVERIFY(runTask(_f->tree->sync().syncSettings(first)));
        QTRY_VERIFY(!_f->tree->sync().isSyncing());
        // The restaurants are expected as sent and in the same order; the form later needs them to
        // leave w-elsewhere out.
        for (const auto &[id, restaurants] :
            {std::pair {elsewhere, QStringList {SignInFixture::kOtherRestaurant}},
                std::pair {
                    both, QStringList {SignInFixture::kOtherRestaurant, SignInFixture::kRestaurant}}}) {
            const QList<Row> stored
                = runTask(DB::query(u"pos_user"_s, {.where = u"id = ?"_s, .whereArgs = {id}}));
            QCOMPARE(stored.size(), 1);
            QCOMPARE(PosUser::fromJsonDB(stored.first()).restaurantIds, restaurants);
        }

        open();
        const QStringList offered = idsOf(_form->users());
        QVERIFY(offered.contains(both));
        QVERIFY(!offered.contains(elsewhere));
        // The fixture's own staff of this restaurant are there too.
        QVERIFY(offered.size() > 2);

        // Gives a known current waiter, which a refused PIN must leave in place.
        QVERIFY(runTask(_f->tree->session().addWaiter(kOwner)));
        // The refused user comes first, so that kOwner is still the waiter when that is checked;
        // afterwards w-both takes over.
        for (const auto &[id, pin] : {std::pair {elsewhere, u"7777"_s}, std::pair {both, u"8888"_s}}) {
            // Declared before the host so that it outlives it: the form's callback writes to this
            // counter by reference.
            int confirmed = 0;
            auto *check
                = new PinCheckForm(_f->platform.context, *_f->tree, id, [&confirmed] { ++confirmed; });
            WidgetHost host(check, 800);
            // The PIN is the colleague's own in both cases, so the refusal of 7777 comes from the
            // restaurant and not from wrong digits.
            typePin(check->pad(), pin);
            // The pad is emptied whether the PIN is accepted or refused, so this shows that the
            // entry was taken; the outcome is checked once busy() is false.
            QTRY_COMPARE(check->pad()->pin(), QString());
            QTRY_VERIFY(!check->busy());
            QCOMPARE(confirmed, id == both ? 1 : 0);
            QCOMPARE(snackText(check), id == both ? QString() : u"Invalid pin"_s);
            QCOMPARE(SessionProvider::waiter()->id, id == both ? both : kOwner);
            QCOMPARE(_f->tree->session().waiterIds().contains(id), id == both);
        }
    }
};

QTEST_MAIN(TestUserForm)
#include "tst_user_form.moc"

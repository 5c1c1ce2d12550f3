// The choice of who works on the terminal: which staff are offered, the
// single-user shortcut, the quick waiter change, the preselected user and a
// failed staff read.
#include "navigator_fixture.h"
#include "restaurant_fixture.h"
#include "screens/login/user_dropdown.h"
#include "screens/login/user_form.h"
#include "sign_in_controls.h"
#include "sign_in_fixture.h"
#include "widget/big_button.h"
#include "widget/dropdown_box.h"
#include "widget/loader.h"
#include "widget_host.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

const QString kOwner = u"u-owner"_s;

struct Pick
{
    QString userId;
    bool skipPin = false;
};

void setQuickWaiterChange(bool on)
{
    runTask(DB::insert(u"pos_config"_s,
        {{u"id"_s, u"pc-1"_s}, {u"restaurant_id"_s, SignInFixture::kRestaurant},
            {u"quick_waiter_change"_s, on ? 1 : 0}}));
}

} // namespace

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
        QCOMPARE(_form->users().first().name, u"Account u-owner"_s);
        QCOMPARE(_form->users().first().email, u"u-owner@quelby.test"_s);
        const QList<DropdownEntry> &entries = _form->dropdown()->box()->entries();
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
        if (accountRole == Role::courier)
            SignInFixture::addUsers({SignInFixture::user(u"w-1"_s, Role::waiter)});
        setQuickWaiterChange(quick);
        signIn(kOwner, accountRole);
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
        QVERIFY(_picks.isEmpty());
    }

    void aFailedReadOffersTryAgain()
    {
        SignInFixture::addUsers({SignInFixture::user(u"w-1"_s, Role::waiter)});
        signIn(kOwner, Role::owner);
        runTask(DB::rawUpdate(u"ALTER TABLE pos_user RENAME TO pos_user_away"_s));
        open();
        QVERIFY(_form->error());
        QVERIFY(_form->message()->isVisible());
        QCOMPARE(_form->message()->text(),
            u"Sorry, we have technical problems right now. Please come back a bit later."_s);
        QVERIFY(_form->retryButton()->isVisible());
        QVERIFY(_picks.isEmpty());

        runTask(DB::rawUpdate(u"ALTER TABLE pos_user_away RENAME TO pos_user"_s));
        QTest::mouseClick(_form->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!_form->loading() && !_form->error());
        QVERIFY(!_form->message()->isVisible());
        QVERIFY(!_form->retryButton()->isVisible());
        QCOMPARE(idsOf(_form->users()), (QStringList {kOwner, u"w-1"_s}));
    }
};

QTEST_MAIN(TestUserForm)
#include "tst_user_form.moc"

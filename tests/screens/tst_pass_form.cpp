// The approval of a waiter's action by an owner or a manager: who is offered,
// which PINs pass, and that the terminal's waiter stays who asked.
#include "navigator_fixture.h"
#include "restaurant_fixture.h"
#include "screens/login/user_dropdown.h"
#include "screens/pin/num_pad.h"
#include "screens/pin/num_pad_button.h"
#include "screens/pin/pass_form.h"
#include "screens/pin/pass_gate.h"
#include "screens/pin/pin_form.h"
#include "sign_in_controls.h"
#include "sign_in_fixture.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/dropdown_box.h"
#include "widget/form_dialog_header.h"
#include "widget/form_dialog_route.h"
#include "widget/loader.h"
#include "widget/snack_bar.h"
#include "widget_host.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// The id of the waiter who is at work and asks. It is used both to seed the user and to check
// afterwards that the session still has the same waiter.
const QString kWaiterId = u"w-1"_s;

} // namespace

// Drives the approval form in two settings: alone in a WidgetHost through open(), and inside a
// real dialog on a NavigatorFixture page, mostly opened by PassGate::run(). The usual path is
// signInWaiter(), which seeds the staff and makes a waiter the acting user, then opening the form,
// waiting for its load to end, picking an approver where there are several, and typing a PIN.
// Results are read from a counter in the approval callback, from the form's widgets and from
// SessionProvider, whose waiter must stay unchanged.
class TestPassForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> _f;
    // Declared after the fixture, because the form it shows is built on that fixture's context and
    // session tree and must go first.
    std::unique_ptr<WidgetHost> _host;
    // Set by open() and not cleared by cleanup(). Tests that show the form in a dialog keep their
    // own QPointer instead, since there the form dies with the dialog.
    PassForm *_form = nullptr;
    // How often the form called back with an approval. One test object serves all the data rows,
    // so init() sets it back to zero.
    int _confirmed = 0;

    // A waiter at work asks for approval.
    void signInWaiter(const QList<PosUser> &staff)
    {
        // The asking waiter is added on top of the given staff, so callers list only the others;
        // an empty list still leaves a waiter to sign in.
        SignInFixture::addUsers(staff);
        SignInFixture::addUsers({SignInFixture::user(kWaiterId, Role::waiter, u"2222"_s)});
        // The account signed in is an owner's. It is the PIN check below that puts the waiter in
        // charge; without that step the gate would treat the acting user as an owner and not ask.
        _f->signIn(_f->session(u"u-owner"_s, Role::owner));
        drainLoads();
        // A failing QVERIFY returns from this helper alone, so the calling test carries on and
        // shows further failures after this one.
        QVERIFY(runTask(_f->tree->session().checkWaiterPin(kWaiterId, u"2222"_s)));
    }

    // Needs signInWaiter() first, as the form reads the staff while it loads. It returns with
    // loading over, so a test can check users() and visibility at once, without waiting.
    void open()
    {
        _form = new PassForm(_f->platform.context, *_f->tree, [this] { ++_confirmed; });
        _host = std::make_unique<WidgetHost>(_form, 800);
        QTRY_VERIFY(!_form->loading());
    }

private slots:
    void initTestCase() { NavigatorFixture themed; }
    void init()
    {
        _f = std::make_unique<SignInFixture>();
        _confirmed = 0;
    }
    void cleanup()
    {
        // The form goes first, then settle() lets pending work finish while the session tree still
        // exists, and only then is the fixture dropped.
        _host.reset();
        settle();
        _f.reset();
    }

    void onlyOwnersAndManagersOfTheRestaurantAreOffered()
    {
        // Four of these six must be left out, for different reasons: the courier and the kitchen
        // user by role, m-blocked by its last argument, and o-other because it belongs to another
        // restaurant. The waiter added by signInWaiter() is a fifth.
        signInWaiter({SignInFixture::user(u"o-1"_s, Role::owner, u"1111"_s),
            SignInFixture::user(u"c-1"_s, Role::courier, u"5555"_s),
            SignInFixture::user(u"k-1"_s, Role::kitchen, u"6666"_s),
            SignInFixture::user(u"m-blocked"_s, Role::manager, u"7777"_s, {SignInFixture::kRestaurant}, true),
            SignInFixture::user(u"o-other"_s, Role::owner, u"8888"_s, {SignInFixture::kOtherRestaurant}),
            SignInFixture::user(u"m-1"_s, Role::manager, u"4444"_s)});
        open();

        QCOMPARE(idsOf(_form->users()), (QStringList {u"o-1"_s, u"m-1"_s}));
        QVERIFY(_form->dropdown()->isVisible());
        // Two approvers plus the leading "Select user" entry make three.
        QCOMPARE(_form->dropdown()->box()->entries().size(), 3);
        QCOMPARE(_form->dropdown()->box()->entries().first().text, u"Select user"_s);
        QVERIFY(!_form->pad()->isVisible());

        pickUser(_form->dropdown(), u"m-1"_s);
        QCOMPARE(_form->userId(), u"m-1"_s);
        QVERIFY(_form->pad()->isVisible());
        QCOMPARE(_form->pad()->title(), QString());
        // An empty id stands for the "Select user" entry. Going back to it must hide the pad
        // again, or a PIN could be typed with nobody chosen.
        pickUser(_form->dropdown(), QString());
        QVERIFY(!_form->pad()->isVisible());
    }

    void oneManagerGetsThePadAtOnce()
    {
        // The second waiter shows that the count is taken after filtering by role: three users are
        // seeded, but a single approver is left, so the form picks that one and hides the
        // dropdown.
        signInWaiter({SignInFixture::user(u"m-1"_s, Role::manager, u"4444"_s),
            SignInFixture::user(u"w-2"_s, Role::waiter, u"3333"_s)});
        open();
        QCOMPARE(_form->userId(), u"m-1"_s);
        QVERIFY(!_form->dropdown()->isVisible());
        QVERIFY(_form->pad()->isVisible());
    }

    void withoutOwnerOrManagerNothingToChoose()
    {
        signInWaiter({SignInFixture::user(u"w-2"_s, Role::waiter, u"3333"_s)});
        open();
        QVERIFY(_form->users().isEmpty());
        QVERIFY(!_form->dropdown()->isVisible());
        QVERIFY(!_form->pad()->isVisible());
        // An empty list is not an error. The message stays hidden here, while a failed read shows
        // it.
        QVERIFY(!_form->message()->isVisible());
    }

    void onlyTheApproversPinPasses_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("passes");
        QTest::newRow("the manager's PIN") << u"4444"_s << true;
        QTest::newRow("the asking waiter's own PIN") << u"2222"_s << false;
        // This PIN does belong to an approver, o-1, but m-1 is the one picked. It shows that a PIN
        // is held against the chosen user and not against all the approvers.
        QTest::newRow("the owner's PIN for the manager") << u"1111"_s << false;
        QTest::newRow("nobody's PIN") << u"0000"_s << false;
    }
    void onlyTheApproversPinPasses()
    {
        QFETCH(QString, pin);
        QFETCH(bool, passes);
        signInWaiter({SignInFixture::user(u"o-1"_s, Role::owner, u"1111"_s),
            SignInFixture::user(u"m-1"_s, Role::manager, u"4444"_s)});
        open();
        pickUser(_form->dropdown(), u"m-1"_s);

        typePin(_form->pad(), pin);
        // The pad empties whether the PIN passed or not, so this alone says nothing about the
        // outcome. The counter and the snack bar are read only once the form is no longer busy.
        QTRY_COMPARE(_form->pad()->pin(), QString());
        QTRY_VERIFY(!_form->busy());
        QCOMPARE(_confirmed, passes ? 1 : 0);
        QCOMPARE(snackText(_form), passes ? QString() : u"Invalid pin"_s);
        // The approval leaves the terminal's waiter as it was.
        QCOMPARE(SessionProvider::waiter()->id, kWaiterId);
        // Approving must not add the manager to the waiters known to the session either.
        QVERIFY(!_f->tree->session().waiterIds().contains(u"m-1"_s));
    }

    void aFailedReadShowsTheApology()
    {
        signInWaiter({SignInFixture::user(u"m-1"_s, Role::manager, u"4444"_s)});
        // Renaming the table makes the form's read fail. It has to come after signInWaiter(),
        // which needs the table for seeding and for the PIN check.
        runTask(DB::rawUpdate(u"ALTER TABLE pos_user RENAME TO pos_user_away"_s));
        open();
        QVERIFY(_form->error());
        QVERIFY(_form->message()->isVisible());
        QCOMPARE(_form->message()->text(),
            u"Sorry, we have technical problems right now. Please come back a bit later."_s);
        QVERIFY(!_form->dropdown()->isVisible());
        QVERIFY(!_form->pad()->isVisible());
        runTask(DB::rawUpdate(u"ALTER TABLE pos_user_away RENAME TO pos_user"_s));
    }

    void theApprovalClosesItsDialog()
    {
        signInWaiter({SignInFixture::user(u"m-1"_s, Role::manager, u"4444"_s)});
        NavigatorFixture nav;
        QWidget *page = nav.page();
        // The QPointer turns null when the form is deleted, which is how the end of the test sees
        // that the dialog took its form along. The callback closes the dialog itself, as the form
        // only reports the approval.
        QPointer<PassForm> form = new PassForm(_f->platform.context, *_f->tree, [this, page] {
            ++_confirmed;
            dismissFormDialog(page);
        });
        FormDialogOptions options;
        options.height = 450;
        QCoro::Task<> shown = showFormDialog(page, u"Enter authorization PIN"_s, form, options);
        QTRY_VERIFY(form && form->isVisible() && !form->loading());
        QCOMPARE(form->column()->width(), 280);
        typePin(form->pad(), u"4444"_s);
        QTRY_COMPARE(_confirmed, 1);
        // The task from showFormDialog() finishes when the dialog closes, so it is awaited only
        // after the approval has closed it.
        runTask(std::move(shown));
        settle();
        QTRY_VERIFY(!form);
    }

    // The gate of a waiter's guarded action: a correct PIN closes the dialog
    // and runs the action once; a cancel, or a wrong PIN, runs nothing.
    void theGateRunsTheActionOnlyAfterTheApproval_data()
    {
        QTest::addColumn<QString>("answer"); // a PIN, or empty for a cancel
        QTest::addColumn<int>("runs");
        QTest::newRow("the manager's PIN") << u"4444"_s << 1;
        QTest::newRow("a wrong PIN") << u"0000"_s << 0;
        QTest::newRow("cancelled") << QString() << 0;
    }
    void theGateRunsTheActionOnlyAfterTheApproval()
    {
        QFETCH(QString, answer);
        QFETCH(int, runs);
        signInWaiter({SignInFixture::user(u"m-1"_s, Role::manager, u"4444"_s)});
        NavigatorFixture nav;
        int ran = 0;
        PassGate::run(nav.page(), _f->platform.context, *_f->tree, PassGate::kAsk, [&ran] { ++ran; });
        // The gate returns with its dialog open and the action still pending.
        QCOMPARE(ran, 0);
        QPointer<FormDialogRoute> route = qobject_cast<FormDialogRoute *>(DialogGuard::form().route());
        QVERIFY(route);
        QCOMPARE(route->title(), u"Enter authorization PIN"_s);
        QCOMPARE(route->contentBoxSize(), QSize(PassGate::kWidth, PassGate::kHeight));
        QPointer<PassForm> form = qobject_cast<PassForm *>(route->content());
        QVERIFY(form);
        QTRY_VERIFY(form->isVisible() && !form->loading());
        // The form's column stands in the middle of the dialog.
        const QRect column(form->column()->mapTo(route, QPoint()), form->column()->size());
        // Both rectangles are mapped to the route so that their centres compare. One pixel of
        // slack covers whole-number rounding: in a box 361 wide a column of 280 starts at 40, and
        // the centres come out as 180 and 179.
        const QRect box(route->box()->mapTo(route, QPoint()), route->box()->size());
        QVERIFY2(qAbs(column.center().x() - box.center().x()) <= 1,
            qPrintable(u"column %1, dialog %2"_s.arg(column.center().x()).arg(box.center().x())));

        if (answer.isEmpty()) {
            route->findChild<FormDialogHeader *>()->closeButton()->click();
        } else {
            typePin(form->pad(), answer);
            // The approved form goes with its dialog; a refused one waits.
            QTRY_VERIFY(!form || (form->pad()->pin().isEmpty() && !form->busy()));
        }
        // Gives a wrongly started action time to run before the count is compared, which matters
        // in the rows that expect zero.
        settle();
        QTRY_COMPARE(ran, runs);
        // Approved or cancelled, the dialog has gone; a wrong PIN keeps it.
        QCOMPARE(DialogGuard::form().isSet(), answer == u"0000"_s);
        QCOMPARE(SessionProvider::waiter()->id, kWaiterId);
        // After a wrong PIN the dialog is still open, and this closes it. The count is checked
        // again because closing is not an approval.
        dismissFormDialog(nav.page());
        settle();
        QCOMPARE(ran, runs);
    }

    // In its dialog, with two approvers to choose from, every key of the
    // pad shows whole inside the dialog's box without scrolling.
    void everyKeyShowsInTheDialog_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("800x600") << QSize(800, 600);
    }
    void everyKeyShowsInTheDialog()
    {
        QFETCH(QSize, window);
        // Two approvers keep the dropdown on show above the pad, which leaves less height for the
        // keys than a single approver would.
        signInWaiter({SignInFixture::user(u"m-1"_s, Role::manager, u"4444"_s),
            SignInFixture::user(u"m-2"_s, Role::owner, u"5555"_s)});
        NavigatorFixture nav(window);
        PassGate::run(nav.page(), _f->platform.context, *_f->tree, PassGate::kAsk, [] {});
        QPointer<FormDialogRoute> route = qobject_cast<FormDialogRoute *>(DialogGuard::form().route());
        QVERIFY(route);
        QPointer<PassForm> form = qobject_cast<PassForm *>(route->content());
        QVERIFY(form);
        QTRY_VERIFY(form->isVisible() && !form->loading());
        QVERIFY(form->findChild<UserDropdown *>()->isVisible());
        // The pad stays hidden until someone is picked, so its keys have no useful geometry before
        // this.
        pickUser(form->findChild<UserDropdown *>(), u"m-2"_s);
        QTRY_VERIFY(form->pad()->isVisible());
        settle();
        // What the dialog shows of the form: its scrolling area's view, itself
        // inside the dialog's box.
        const QWidget *view = form->findChild<QScrollArea *>()->viewport();
        // The part of the form that can really be seen: the scroll view cut to the dialog's box. A
        // key scrolled out of the view, or lying past the box's edge, falls outside it.
        const QRect box = QRect(view->mapTo(route, QPoint()), view->size())
                              .intersected(QRect(route->box()->mapTo(route, QPoint()), route->box()->size()));
        for (NumPadButton *key : form->pad()->numPad()->keys()) {
            const QRect shown(key->mapTo(route, QPoint()), key->size());
            QVERIFY2(box.contains(shown),
                qPrintable(u"key %1 at %2,%3 %4x%5 outside the dialog %6,%7 %8x%9"_s.arg(key->label())
                               .arg(shown.x())
                               .arg(shown.y())
                               .arg(shown.width())
                               .arg(shown.height())
                               .arg(box.x())
                               .arg(box.y())
                               .arg(box.width())
                               .arg(box.height())));
            // Checked apart from the position, since a key squeezed flat would still lie inside
            // the box.
            QVERIFY(shown.height() >= 48);
        }
        dismissFormDialog(nav.page());
        settle();
    }

    // Who passes without asking: anyone when the setting is not 100, and
    // any acting user who is not a waiter.
    void theGateAsksOnlyAWaiterAtOneHundred_data()
    {
        QTest::addColumn<bool>("waiterActs");
        QTest::addColumn<qint64>("setting");
        QTest::addColumn<bool>("asks");
        QTest::newRow("waiter, 100") << true << qint64(100) << true;
        QTest::newRow("waiter, 0") << true << qint64(0) << false;
        // Shows that the setting is no plain on/off switch: 1 lets the waiter through just as 0
        // does.
        QTest::newRow("waiter, 1") << true << qint64(1) << false;
        QTest::newRow("owner's account, 100") << false << qint64(100) << false;
    }
    void theGateAsksOnlyAWaiterAtOneHundred()
    {
        QFETCH(bool, waiterActs);
        QFETCH(qint64, setting);
        QFETCH(bool, asks);
        // An approver exists in every row, so a gate that does not ask cannot be explained by
        // having nobody to ask.
        SignInFixture::addUsers({SignInFixture::user(u"m-1"_s, Role::manager, u"4444"_s)});
        if (waiterActs) {
            signInWaiter({});
        } else {
            _f->signIn(_f->session(u"u-owner"_s, Role::owner));
            drainLoads();
        }
        NavigatorFixture nav;
        int ran = 0;
        PassGate::run(nav.page(), _f->platform.context, *_f->tree, setting, [&ran] { ++ran; });
        // No events are processed between run() and this line, so an action that needs no approval
        // must have run before run() returned.
        QCOMPARE(ran, asks ? 0 : 1);
        QCOMPARE(DialogGuard::form().isSet(), asks);
        dismissFormDialog(nav.page());
        settle();
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPassForm)
#include "tst_pass_form.moc"

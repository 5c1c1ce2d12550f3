/*
 * Opens the dialogs in a navigator window and checks that a second dialog of the same kind is
 * refused, that closing one frees its place, and that the callbacks run as expected. The shared
 * state is a set of DialogGuard objects behind static accessors: an open dialog's OverlayRoute is
 * found there, and the guard is empty once the dialog has gone. Since the guards outlive a test
 * function, each test gets a new window, and cleanup destroys it and then checks the guards. Some
 * tests loop over the guardedKinds table, while others open one dialog, reach its route through
 * the guard and click in it.
 */
#include "console_capture.h"
#include "navigator_fixture.h"
#include "run_task.h"
#include "test_env.h"
#include "widget/alert_box.h"
#include "widget/courier_button.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/form_dialog_header.h"
#include "widget/login_screen_arg.h"
#include "widget/small_button.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// The texts are supplied as functions, not as plain strings. courierConfirmRunsAfterDismiss finds
// its button by the text "Yes", so a change to that text has to be made there too.
CourierConfirmTexts courierTexts()
{
    return {.title = [] { return u"Delivered?"_s; },
        .message = [] { return u"Paid"_s; },
        .cancel = [] { return u"No"_s; },
        .confirm = [] { return u"Yes"_s; }};
}

// One guarded kind: how to open it and how to dismiss it.
struct Kind
{
    // Serves as the row name in the data-driven tests and as the message when a guard check fails.
    QString name;
    // The signature returns nothing, so a task such as the one from showMessageDialog is dropped.
    // Tests that go through a Kind therefore look at the guard and the overlays instead.
    std::function<void(QWidget *)> open;
    std::function<void(QWidget *)> dismiss;
    // Not owned. It points at the object behind a static accessor, so copies of a Kind refer to
    // the same guard.
    DialogGuard *guard;
};

// The list is built anew on each call, but the guard pointers lead to the same shared objects, so
// cleanup can use a list of its own. The content labels are created inside the lambdas because a
// dialog takes its content over: a label made once and captured could not serve two openings. The
// position in the list is the "kind" index stored by eachKindIsSingle_data, so the order must be
// the same on each call.
QList<Kind> guardedKinds()
{
    return {
        {u"message"_s, [](QWidget *c) { showMessageDialog(c, u"Saved"_s, u"OK"_s); }, dismissMessageDialog,
            &DialogGuard::message()},
        {u"confirm"_s, [](QWidget *c) { confirmDialog(c, u"Sure?"_s, [] {}); }, dismissDialog,
            &DialogGuard::confirm()},
        {u"prompt"_s, [](QWidget *c) { showPromptDialog(c, u"Guests"_s, new QLabel(u"how many"_s)); },
            dismissPromptDialog, &DialogGuard::prompt()},
        {u"form"_s, [](QWidget *c) { showFormDialog(c, u"Customer"_s, new QLabel(u"fields"_s)); },
            dismissFormDialog, &DialogGuard::form()},
        {u"loading"_s, [](QWidget *c) { loadingDialog(c, u"Printing"_s, [] {}); }, dismissLoadingDialog,
            &DialogGuard::loading()},
        {u"blocking"_s, [](QWidget *c) { showBlockingDialog(c, u"Card payment"_s, new QLabel(u"wait"_s)); },
            dismissBlockingDialog, &DialogGuard::blocking()},
        {u"courier"_s, [](QWidget *c) { courierConfirmDialog(c, courierTexts(), [] {}); },
            dismissCourierDialog, &DialogGuard::courier()},
    };
}

// The contrast ratio of two colours as the accessibility guidelines count
// it: 1 for the same colour, 21 for black on white.
double contrast(const QColor &a, const QColor &b)
{
    // Undoes the gamma curve per channel, then weights the channels by their share in perceived
    // brightness. The weights add up to 1, so black gives 0 and white gives 1.
    const auto luminance = [](const QColor &c) {
        const auto channel
            = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Dividing the lighter by the darker makes the order of the arguments irrelevant, and the 0.05
    // keeps the divisor above zero for black. For the grey 0xAD used below, 173 / 255 = 0.678
    // gives a luminance of about 0.418: black text reaches 0.468 / 0.05, about 9.4, while white
    // text gets 1.05 / 0.468, about 2.2.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// A test function may return with dialogs still open. Destroying the window has to release their
// guards, and cleanup turns that into a check after each test.
class TestDialogs : public QObject
{
    Q_OBJECT
    test::TestEnv _env;
    // Replaced by init before each test function, so pages and overlays do not carry over from one
    // test to the next.
    std::unique_ptr<test::NavigatorFixture> _window;

    QWidget *page() const { return _window->page(); }
    Navigator *navigator() const { return _window->get(); }

private slots:
    void init() { _window = std::make_unique<test::NavigatorFixture>(); }

    // Qt Test calls this after a failed test function too. The window goes first, because its
    // destruction ends the dialogs that are still open, and the guards are read only after settle.
    // A guard that stayed set would get the next test's dialog of that kind refused, so the kind
    // is named here, where the cause is.
    void cleanup()
    {
        _window.reset();
        test::settle();
        for (const Kind &kind : guardedKinds())
            QVERIFY2(!kind.guard->isSet(), qPrintable(kind.name));
    }

    // A refusal shows in three places: the second task is ready at once, the first is still
    // pending, and the one overlay holds the label "one". The last check tells a refused dialog
    // from one that replaced its predecessor.
    void secondMessageIsRefusedAndLogged()
    {
        // Has to exist before the dialogs are opened, since the counts below concern lines logged
        // by those calls.
        test::ConsoleCapture console;
        auto first = showMessageDialog(page(), u"one"_s, u"OK"_s);
        auto second = showMessageDialog(page(), u"two"_s, u"OK"_s);
        QVERIFY(second.isReady()); // a refused caller goes on at once
        QVERIFY(!first.isReady());
        QCOMPARE(navigator()->overlays().size(), 1);
        QVERIFY(_window->findIn<QLabel>(navigator()->overlays().first(), u"one"_s));
        if (test::ConsoleCapture::available()) {
            QCOMPARE(console.count(u"showMessageDialog: Dialog is already shown"_s), 1);
            QCOMPARE(console.count(u"showAckDialog - two"_s), 1);
        }
    }

    // Stores just the index; the test looks the Kind up again with guardedKinds().at(kind).
    void eachKindIsSingle_data()
    {
        QTest::addColumn<int>("kind");
        const auto kinds = guardedKinds();
        for (int i = 0; i < kinds.size(); ++i)
            QTest::newRow(qPrintable(kinds.at(i).name)) << i;
    }

    void eachKindIsSingle()
    {
        QFETCH(int, kind);
        const Kind k = guardedKinds().at(kind);
        k.open(page());
        OverlayRoute *shown = k.guard->route();
        QVERIFY(shown);
        // The count of 1 alone would also hold if the second dialog had replaced the first.
        // Comparing the route pointer rules that out.
        k.open(page());
        QCOMPARE(navigator()->overlays().size(), 1);
        QCOMPARE(k.guard->route(), shown);
    }

    // The rows can be shared because both tests fetch the same int column, "kind".
    void dismissClosesItsOwnKindUnderThePanel_data() { eachKindIsSingle_data(); }

    // Opens a dialog of each kind with the notifications panel on top, then dismisses the kind of
    // the current row. Seven kinds make 8 overlays before and 7 after. The target is never the
    // topmost overlay, so a dismiss function that simply closed the last one would finish the
    // panel and fail here.
    void dismissClosesItsOwnKindUnderThePanel()
    {
        QFETCH(int, kind);
        const auto kinds = guardedKinds();
        for (const Kind &k : kinds)
            k.open(page());
        showNotificationsDialog(page());
        const auto all = navigator()->overlays();
        QCOMPARE(all.size(), kinds.size() + 1);
        OverlayRoute *panel = all.last();

        // The route finishes first and is deleted later. It must still be readable right after
        // dismiss, and the QPointer turns null once the object is gone, which the last line waits
        // for.
        QPointer<OverlayRoute> target = kinds.at(kind).guard->route();
        kinds.at(kind).dismiss(page());
        QVERIFY(target->isFinished());
        QVERIFY(!kinds.at(kind).guard->isSet());
        QVERIFY(!panel->isFinished());
        for (int i = 0; i < kinds.size(); ++i) {
            if (i != kind)
                QVERIFY2(kinds.at(i).guard->isSet(), qPrintable(kinds.at(i).name));
        }
        QCOMPARE(navigator()->overlays().size(), kinds.size());
        QTRY_VERIFY(target.isNull());
    }

    // The message dialog is open on purpose: dismissing a form must not fall back to closing a
    // dialog of another kind.
    void dismissWithNothingOpenOnlyLogs()
    {
        test::ConsoleCapture console;
        showMessageDialog(page(), u"stays"_s, u"OK"_s);
        dismissFormDialog(page());
        QCOMPARE(navigator()->overlays().size(), 1);
        if (test::ConsoleCapture::available()) {
            QCOMPARE(console.count(u"dismissFormDialog: no dialog was showing."_s), 1);
        }
    }

    // QTest::mouseClick delivers its events before it returns, so the callback count and the guard
    // are checked at once. The task may need turns of the event loop to become ready and is waited
    // for. The second opening shows that the guard accepts a new dialog afterwards.
    void buttonReleasesTheGuardAndEndsTheTask()
    {
        int acks = 0;
        auto shown = showMessageDialog(page(), u"Saved"_s, u"OK"_s, {.ackCallback = [&] { ++acks; }});
        OverlayRoute *route = DialogGuard::message().route();
        QTest::mouseClick(_window->findIn<SmallButton>(route, u"OK"_s), Qt::LeftButton);
        QCOMPARE(acks, 1);
        QVERIFY(!DialogGuard::message().isSet());
        QTRY_VERIFY(shown.isReady());
        showMessageDialog(page(), u"Again"_s, u"OK"_s);
        QVERIFY(DialogGuard::message().isSet());
    }

    // The message of the shared dialog (the change due after a cash
    // payment, for one) must be readable on the dialog's grey box.
    void messageTextReadsOnItsBox()
    {
        showMessageDialog(page(), u"Change 46.50"_s, u"OK"_s, {.height = 100, .width = 300});
        OverlayRoute *route = DialogGuard::message().route();
        auto *label = _window->findIn<QLabel>(route, u"Change 46.50"_s);
        QVERIFY(label);
        auto *box = route->findChild<AlertBox *>();
        QVERIFY(box);
        // The grey is pinned before the ratio is measured, as the ratio depends on it.
        QCOMPARE(box->fill(), QColor(0xAD, 0xAD, 0xAD));
        const QColor text = label->palette().color(QPalette::WindowText);
        // 4.5 is the least ratio the accessibility guidelines ask for text of normal size at level
        // AA.
        QVERIFY2(contrast(text, box->fill()) >= 4.5,
            qPrintable(
                u"%1 on %2: %3"_s.arg(text.name(), box->fill().name()).arg(contrast(text, box->fill()))));
    }

    // Guards are kept per kind, so a message may open while a form is showing. Its OK button must
    // remove the message alone and leave the form's guard set.
    void messageOverFormClosesAlone()
    {
        showFormDialog(page(), u"Customer"_s, new QLabel(u"fields"_s));
        showMessageDialog(page(), u"Invalid phone"_s, u"OK"_s);
        QCOMPARE(navigator()->overlays().size(), 2);
        QTest::mouseClick(
            _window->findIn<SmallButton>(DialogGuard::message().route(), u"OK"_s), Qt::LeftButton);
        QCOMPARE(navigator()->overlays().size(), 1);
        QVERIFY(DialogGuard::form().isSet());
    }

    // Without options the buttons read "No" and "Yes", and No closes the dialog without running
    // the action. The second half passes its own texts and a cancel action; it can open a dialog
    // at all only because No released the guard.
    void confirmDefaultsAndActions()
    {
        int confirmed = 0;
        confirmDialog(page(), u"Close the order?"_s, [&] { ++confirmed; });
        OverlayRoute *route = DialogGuard::confirm().route();
        auto *no = _window->findIn<SmallButton>(route, u"No"_s);
        QVERIFY(no);
        QVERIFY(_window->findIn<SmallButton>(route, u"Yes"_s));
        QTest::mouseClick(no, Qt::LeftButton);
        QCOMPARE(confirmed, 0);
        QVERIFY(!DialogGuard::confirm().isSet());

        int cancelled = 0;
        // A failed QVERIFY inside the lambda leaves the lambda, not the test. The counter is then
        // not raised, so the QCOMPARE after the click fails as well.
        confirmDialog(page(), u"Remove?"_s,
            [&] {
                // The dialog is already dismissed when the action runs.
                QVERIFY(!DialogGuard::confirm().isSet());
                ++confirmed;
            },
            {.cancelButtonText = u"Keep"_s,
                .cancelCallback = [&] { ++cancelled; },
                .confirmButtonText = u"Remove"_s});
        QTest::mouseClick(
            _window->findIn<SmallButton>(DialogGuard::confirm().route(), u"Remove"_s), Qt::LeftButton);
        QCOMPARE(confirmed, 1);
        QCOMPARE(cancelled, 0);
    }

    // The header's close button counts as a cancel. The guard is already empty when the callback
    // runs, so the callback does not find its own form still registered.
    void formCloseButtonRunsCancelAfterDismiss()
    {
        int cancelled = 0;
        auto shown = showFormDialog(page(), u"Customer"_s, new QLabel(u"fields"_s), {.cancelCallback = [&] {
            QVERIFY(!DialogGuard::form().isSet());
            ++cancelled;
        }});
        auto *header = DialogGuard::form().route()->findChild<FormDialogHeader *>();
        QVERIFY(header && header->closeButton());
        QTest::mouseClick(header->closeButton(), Qt::LeftButton);
        QCOMPARE(cancelled, 1);
        QTRY_VERIFY(shown.isReady());
    }

    // The third argument is the cancel action here, whereas in confirmDialog that place holds the
    // confirm action.
    void loadingCancelRunsTheAction()
    {
        int cancelled = 0;
        loadingDialog(page(), u"Printing"_s, [&] { ++cancelled; });
        auto *cancel = _window->findIn<QPushButton>(DialogGuard::loading().route(), u"Cancel"_s);
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(cancelled, 1);
        QVERIFY(!DialogGuard::loading().isSet());
    }

    // The message and the cancel of the loading dialog read on its grey box.
    void loadingTextsReadOnTheirBox()
    {
        loadingDialog(page(), u"Printing..."_s, [] {});
        OverlayRoute *route = DialogGuard::loading().route();
        auto *box = route->findChild<AlertBox *>();
        QVERIFY(box);
        QCOMPARE(box->fill(), QColor(0xAD, 0xAD, 0xAD));
        auto *label = _window->findIn<QLabel>(route, u"Printing..."_s);
        auto *cancel = _window->findIn<QPushButton>(route, u"Cancel"_s);
        QVERIFY(label && cancel);
        // The two texts take their colour from different palette roles, WindowText for a label and
        // ButtonText for a button, so one passing says nothing about the other.
        const QList<QColor> texts {
            label->palette().color(QPalette::WindowText), cancel->palette().color(QPalette::ButtonText)};
        for (const QColor &text : texts) {
            QVERIFY2(contrast(text, box->fill()) >= 4.5,
                qPrintable(
                    u"%1 on %2: %3"_s.arg(text.name(), box->fill().name()).arg(contrast(text, box->fill()))));
        }
    }

    void courierConfirmRunsAfterDismiss()
    {
        int confirmed = 0;
        courierConfirmDialog(page(), courierTexts(), [&] { ++confirmed; });
        auto *route = DialogGuard::courier().route();
        // This dialog's buttons are of type CourierButton, not SmallButton as in the confirm
        // dialog, and the lookup goes by type as well as text.
        QTest::mouseClick(_window->findIn<CourierButton>(route, u"Yes"_s), Qt::LeftButton);
        QCOMPARE(confirmed, 1);
        QVERIFY(!DialogGuard::courier().isSet());
    }

    void sheetClosedByTapOutsideReleasesItsGuard()
    {
        // The size is set before the prompt opens, because the test needs it laid out as a sheet
        // at the bottom with free room above it.
        navigator()->resize(600, 900);
        int cancelled = 0;
        auto shown = showPromptDialog(
            page(), u"Guests"_s, new QLabel(u"how many"_s), {.cancelCallback = [&] { ++cancelled; }});
        OverlayRoute *sheet = DialogGuard::prompt().route();
        QVERIFY(sheet->box()->y() > 0); // at the bottom
        // The click goes to the route itself, in the area above the box. It closes the sheet,
        // frees the guard and completes the task, but unlike the form's close button it does not
        // count as a cancel.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!DialogGuard::prompt().isSet());
        QCOMPARE(cancelled, 0); // the cancel action is not called then
        QTRY_VERIFY(shown.isReady());
        showPromptDialog(page(), u"Again"_s, new QLabel(u"how many"_s));
        QVERIFY(DialogGuard::prompt().isSet());
    }

    // The counterpart of the sheet test: a tap beside a form's box changes nothing. The route is
    // checked along with the guard, so a form that had begun to close would be noticed.
    void tapOutsideADialogDoesNotCloseIt()
    {
        showFormDialog(page(), u"Customer"_s, new QLabel(u"fields"_s));
        QTest::mouseClick(DialogGuard::form().route(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(DialogGuard::form().isSet());
        QVERIFY(!DialogGuard::form().route()->isFinished());
    }

    void replacingThePagesReleasesEveryGuard()
    {
        const auto kinds = guardedKinds();
        for (const Kind &k : kinds)
            k.open(page());
        // The stack is replaced while a dialog of each kind is open. The overlays must go with the
        // old pages and free their guards, with no dismiss call for the single kinds.
        test::runTask(navigator()->clearStackAndGoToPage(new QWidget));
        QCOMPARE(navigator()->pageCount(), 1);
        QVERIFY(navigator()->overlays().isEmpty());
        for (const Kind &k : kinds)
            QVERIFY2(!k.guard->isSet(), qPrintable(k.name));
    }

    void destroyedDialogReleasesItsGuard()
    {
        showBlockingDialog(page(), u"Card payment"_s, new QLabel(u"wait"_s));
        // Deletes the route without dismissing it first, so the guard has to notice the
        // destruction by itself. If it kept the old pointer, the second opening would be refused.
        delete DialogGuard::blocking().route();
        QVERIFY(!DialogGuard::blocking().isSet());
        showBlockingDialog(page(), u"Card payment"_s, new QLabel(u"wait"_s));
        QVERIFY(DialogGuard::blocking().isSet());
    }

    // The dialog function takes over the content even when it refuses to open. The caller gets no
    // dialog to hold the widget, so it would leak if it were not deleted. Deletion may come after
    // the task is ready, hence the wait.
    void refusedContentIsDeleted()
    {
        showFormDialog(page(), u"First"_s, new QLabel(u"fields"_s));
        QPointer<QLabel> second = new QLabel(u"second"_s);
        auto refused = showFormDialog(page(), u"Second"_s, second);
        QVERIFY(refused.isReady());
        QTRY_VERIFY(second.isNull());
    }

    void notificationsPanelOverAFormClosesByTapOutside()
    {
        test::ConsoleCapture console;
        showFormDialog(page(), u"Customer"_s, new QLabel(u"fields"_s));
        showNotificationsDialog(page());
        OverlayRoute *panel = navigator()->overlays().last();
        // QRect::right() is x + width - 1, so a box that touches the right edge of a window 1000
        // wide gives 999.
        QCOMPARE(panel->box()->geometry().right(), navigator()->width() - 1); // at the right edge
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(panel->isFinished());
        QVERIFY(DialogGuard::form().isSet());
        QCOMPARE(navigator()->overlays().size(), 1);
        if (test::ConsoleCapture::available()) {
            QCOMPARE(console.count(u"showNotificationsDialog"_s), 1);
            QCOMPARE(console.count(u"Notifications dialog has been dismissed"_s), 1);
        }
    }

    // With switchMode the message offers "Continue offline", which goes to the sign-in route and
    // does not run the ack callback. The extra page is pushed so that a page count of 1 at the end
    // proves that the stack was cleared.
    void switchModeLeavesForTheSignIn()
    {
        // Empty until the route's builder runs, so it serves both as the condition to wait for and
        // as a record of the argument.
        std::optional<LoginScreenArg> opened;
        navigator()->addRoute<LoginScreenArg>(u"/login"_s, [&](const LoginScreenArg &arg) {
            opened = arg;
            return new QWidget;
        });
        navigator()->pushPage(new QWidget);
        int acks = 0;
        showMessageDialog(
            page(), u"No connection"_s, u"Retry"_s, {.ackCallback = [&] { ++acks; }, .switchMode = true});
        auto *offline = _window->findIn<SmallButton>(DialogGuard::message().route(), u"Continue offline"_s);
        QVERIFY(offline);
        QTest::mouseClick(offline, Qt::LeftButton);
        QTRY_VERIFY(opened.has_value());
        // The outer parentheses are needed: without them the preprocessor would split the braced
        // initializer at its commas into several macro arguments.
        QCOMPARE(*opened, (LoginScreenArg {.offline = true, .queue = false, .skipPin = true, .userId = {}}));
        QCOMPARE(acks, 0);
        QCOMPARE(navigator()->pageCount(), 1);
        QVERIFY(!DialogGuard::message().isSet());
    }
};

// Defines main, and the include after it brings in the moc output that a Q_OBJECT class declared
// in a .cpp file needs.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"

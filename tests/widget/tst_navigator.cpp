/*
 * Drives a Navigator through pushes, pops, replacements and the clear-stack helpers, checking the
 * page count, the top page and the open overlays along the way. A new window with two routes is
 * built before each test and destroyed after it, and its pages are plain labels whose text tells
 * which route and argument made them. The dialog guards and the replacing flag are reached through
 * static functions, not through that window, so a test that opens a dialog or starts a replacement
 * sees it through to its end before returning.
 */
#include "console_capture.h"
#include "navigator_fixture.h"
#include "run_task.h"
#include "test_env.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/navigator_helper.h"
#include "widget/overlay_route.h"

#include <QLabel>
#include <QTest>

#include <optional>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// Argument type of the "/table" route. The member defaults matter: they are what the page builder
// receives when a push carries no argument.
struct TableArg
{
    qint64 tableId = 0;
    QString name;
};

QLabel *labelPage(const QString &text)
{
    return new QLabel(text);
}

// Gives an empty string for a null page or one that is not a QLabel, as qobject_cast accepts null,
// so a wrong page fails the comparison instead of crashing the test.
QString pageText(QWidget *page)
{
    auto *label = qobject_cast<QLabel *>(page);
    return label ? label->text() : QString();
}

} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT
    test::TestEnv _env;
    std::unique_ptr<test::NavigatorFixture> _window;

    Navigator *navigator() const { return _window->get(); }

private slots:
    void init()
    {
        _window = std::make_unique<test::NavigatorFixture>();
        navigator()->addRoute(u"/orders"_s, [] { return labelPage(u"orders"_s); });
        // The template argument fixes the type this route accepts. TableArg {7, "Terrace"} becomes
        // "table 7 Terrace".
        navigator()->addRoute<TableArg>(u"/table"_s,
            [](const TableArg &arg) { return labelPage(u"table %1 %2"_s.arg(arg.tableId).arg(arg.name)); });
    }

    void cleanup()
    {
        _window.reset();
        test::settle();
    }

    void pushPopReplace()
    {
        // The fixture starts with one page of its own, so two pushes make three.
        QCOMPARE(navigator()->pageCount(), 1);
        QWidget *orders = navigator()->push(u"/orders"_s);
        QCOMPARE(navigator()->currentPage(), orders);
        QCOMPARE(Navigator::routeName(orders), u"/orders"_s);
        navigator()->push(u"/table"_s, TableArg {7, u"Terrace"_s});
        QCOMPARE(pageText(navigator()->currentPage()), u"table 7 Terrace"_s);
        QCOMPARE(navigator()->pageCount(), 3);

        // A replacement swaps only the top page: the count stays at 3, and the pop below uncovers
        // the very widget that the first push returned.
        navigator()->replace(u"/table"_s, TableArg {8, u"Hall"_s});
        QCOMPARE(navigator()->pageCount(), 3);
        QCOMPARE(pageText(navigator()->currentPage()), u"table 8 Hall"_s);

        QVERIFY(navigator()->pop());
        QCOMPARE(navigator()->currentPage(), orders);
        QVERIFY(navigator()->pop());
        QVERIFY(!navigator()->pop()); // the last page stays
        QCOMPARE(navigator()->pageCount(), 1);
    }

    void missingArgumentGivesTheDefaults()
    {
        // With no argument the route gets a default TableArg, id 0 and an empty name, which leaves
        // the trailing space in the expected text.
        navigator()->push(u"/table"_s);
        QCOMPARE(pageText(navigator()->currentPage()), u"table 0 "_s);
    }

    void wrongArgumentOrUnknownRouteLeavesTheStack()
    {
        // Three refusals: a string for a TableArg route, a TableArg for a route that takes none,
        // and an unknown name. The final count shows that the failed replace did not take the old
        // page away first.
        QVERIFY(!navigator()->push(u"/table"_s, u"not a table"_s));
        QVERIFY(!navigator()->push(u"/orders"_s, TableArg {}));
        QVERIFY(!navigator()->replace(u"/nowhere"_s));
        QCOMPARE(navigator()->pageCount(), 1);
    }

    void clearStackClosesTheFourKindsAndLeavesOnePage()
    {
        navigator()->push(u"/orders"_s);
        QWidget *context = navigator()->push(u"/table"_s, TableArg {1, {}});
        confirmDialog(context, u"Sure?"_s, [] {});
        showFormDialog(context, u"Customer"_s, new QLabel);
        loadingDialog(context, u"Printing"_s, [] {});
        showMessageDialog(context, u"Saved"_s, u"OK"_s);
        QCOMPARE(navigator()->overlays().size(), 4);

        // The context is the top page and is itself among those removed: three pages and four
        // overlays become a single new page.
        test::runTask(NavigatorHelper::clearStackAndGo(context, u"/orders"_s));
        QCOMPARE(navigator()->pageCount(), 1);
        QCOMPARE(pageText(navigator()->currentPage()), u"orders"_s);
        QVERIFY(navigator()->overlays().isEmpty());
        for (DialogGuard *guard :
            {&DialogGuard::confirm(), &DialogGuard::form(), &DialogGuard::loading(), &DialogGuard::message()})
            QVERIFY(!guard->isSet());
    }

    void clearStackWithNoDialogLogsTheFourDismisses()
    {
        // The capture has to exist before the call, or the lines logged during it would be missed.
        // Where capturing is unavailable, only the page is checked.
        test::ConsoleCapture console;
        test::runTask(
            NavigatorHelper::clearStackAndGoToPage(navigator()->currentPage(), labelPage(u"login"_s)));
        QCOMPARE(pageText(navigator()->currentPage()), u"login"_s);
        if (!test::ConsoleCapture::available())
            return;
        for (const QString &line :
            {u"dismissDialog: no dialog was showing."_s, u"dismissFormDialog: no dialog was showing."_s,
                u"dismissLoadingDialog: no dialog was showing."_s,
                u"dismissMessageDialog: no dialog was showing."_s})
            QCOMPARE(console.count(line), 1);
    }

    void guardedCallIsIgnoredWhileOneIsBeingMade()
    {
        // A 200 ms transition keeps a replacement's task unfinished after its page is in place,
        // which lets the test look at the time between the two.
        navigator()->setTransitionDuration(200);
        QWidget *context = navigator()->currentPage();
        // A guarded call made from within a guarded replacement (here, as
        // the replacement closes a dialog) is refused.
        showFormDialog(context, u"Customer"_s, new QLabel);
        // The QPointer turns null when the label is deleted, which is how the test learns that the
        // refused page was not leaked.
        QPointer<QLabel> refused = labelPage(u"refused"_s);
        // Held outside the slot so that the task made there is still available to inspect
        // afterwards.
        std::optional<QCoro::Task<>> during;
        bool guardUp = false;
        // The form's route finishes while the first call is clearing the dialogs, so this slot
        // runs inside that call and sees the guard up.
        connect(DialogGuard::form().route(), &OverlayRoute::finished, this, [&] {
            guardUp = NavigatorHelper::isReplacing();
            during.emplace(NavigatorHelper::clearStackAndGoToPage(context, refused, true));
        });
        auto first = NavigatorHelper::clearStackAndGoToPage(context, labelPage(u"first"_s), true);
        QVERIFY(guardUp);
        // A refused call has nothing to wait for, so its task is complete at once.
        QVERIFY(during && during->isReady());
        QCOMPARE(navigator()->pageCount(), 1);
        QCOMPARE(pageText(navigator()->currentPage()), u"first"_s);
        QTRY_VERIFY(refused.isNull()); // the refused page is dropped

        // Once the page stands in place the guard is down, though the page
        // is still fading in: the next guarded call runs.
        QVERIFY(!first.isReady());
        QVERIFY(!NavigatorHelper::isReplacing());
        auto second = NavigatorHelper::clearStackAndGoToPage(
            navigator()->currentPage(), labelPage(u"second"_s), true);
        QCOMPARE(pageText(navigator()->currentPage()), u"second"_s);
        QCOMPARE(navigator()->pageCount(), 1);
        // Both tasks are run to their end so that neither is left suspended when the window is
        // destroyed.
        test::runTask(std::move(first));
        test::runTask(std::move(second));
        QVERIFY(!NavigatorHelper::isReplacing());
    }

    void unguardedCallsAllRunTheLastOnTop()
    {
        navigator()->setTransitionDuration(200);
        QWidget *context = navigator()->currentPage();
        // Neither task is awaited before the other starts. The second call leaves out the guard
        // argument and takes over while the first page is still fading in.
        auto first = NavigatorHelper::clearStackAndGoToPage(context, labelPage(u"first"_s), true);
        auto second = NavigatorHelper::clearStackAndGoToPage(context, labelPage(u"second"_s));
        QCOMPARE(navigator()->pageCount(), 1);
        QCOMPARE(pageText(navigator()->currentPage()), u"second"_s);
        // The first page went before its fade ended: its replacement is over.
        test::runTask(std::move(first));
        test::runTask(std::move(second));
        QVERIFY(!NavigatorHelper::isReplacing());
    }

    void overlaysStayAbovePushedPages()
    {
        showFormDialog(navigator()->currentPage(), u"Customer"_s, new QLabel);
        OverlayRoute *form = DialogGuard::form().route();
        navigator()->push(u"/orders"_s);
        QVERIFY(form->isVisible());
        QCOMPARE(navigator()->overlays(), QList<OverlayRoute *> {form});
        // The form guard outlives this window, so the form is closed here and not left set for a
        // later test.
        dismissFormDialog(navigator());
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"

/*
 * Checks the two layouts of the form dialog: a centred box in a wide window and a full page under
 * a back bar in a narrow one. openForm builds a window of the wanted size, shows a form in it and
 * takes the route from the form guard, and the tests then measure that route. The guard is shared
 * between test functions, so cleanup destroys the window before the next form opens.
 */
#include "navigator_fixture.h"
#include "test_env.h"
#include "widget/back_bar.h"
#include "widget/bar_back_button.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/form_dialog_header.h"
#include "widget/form_dialog_route.h"
#include "widget/wide_watcher.h"

#include <QLabel>
#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

class TestFormDialog : public QObject
{
    Q_OBJECT
    test::TestEnv _env;
    std::unique_ptr<test::NavigatorFixture> _window;

    // Gives null when the guard holds no route or one of another type. The window comes first, as
    // its width decides the layout in which the form opens.
    FormDialogRoute *openForm(QSize window, FormDialogOptions options = {})
    {
        _window = std::make_unique<test::NavigatorFixture>(window);
        showFormDialog(_window->page(), u"Customer"_s, new QLabel(u"fields"_s), std::move(options));
        auto *route = qobject_cast<FormDialogRoute *>(DialogGuard::form().route());
        return route;
    }

private slots:
    void cleanup()
    {
        _window.reset();
        test::settle();
    }

    // The rows cover two limits and a default. A width of 850 in a window 800 wide becomes 750, 50
    // less than the window; a height of 400 in a window 500 high becomes 360, 140 less; no height
    // gives 0.7 * 1000 - 70 = 630.
    void contentBoxFollowsTheSizeRules_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("width");
        QTest::addColumn<std::optional<int>>("height");
        QTest::addColumn<QSize>("box");
        QTest::newRow("wider than the window")
            << QSize(800, 900) << 850 << std::optional<int>(400) << QSize(750, 400);
        QTest::newRow("higher than the window")
            << QSize(1280, 500) << 350 << std::optional<int>(400) << QSize(350, 360);
        QTest::newRow("no height") << QSize(1280, 1000) << 350 << std::optional<int>() << QSize(350, 630);
        QTest::newRow("fits") << QSize(1280, 800) << 500 << std::optional<int>(300) << QSize(500, 300);
    }

    void contentBoxFollowsTheSizeRules()
    {
        QFETCH(QSize, window);
        QFETCH(int, width);
        QFETCH(std::optional<int>, height);
        QFETCH(QSize, box);
        FormDialogRoute *route = openForm(window, {.height = height, .width = width});
        QVERIFY(route);
        QVERIFY(!route->isPage());
        QCOMPARE(route->contentBoxSize(), box);
        QCOMPARE(route->content()->size(), box);
        // The header is as wide as the box, and the whole dialog is centred.
        auto *header = route->findChild<FormDialogHeader *>();
        QCOMPARE(header->width(), box.width());
        QCOMPARE(route->box()->geometry().center().x(), route->rect().center().x());
        // The static function must give the same size from the bare numbers as the open dialog
        // does.
        QCOMPARE(FormDialogRoute::dialogContentSize(window, width, height), box);
    }

    void theThresholdIs700_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("page");
        QTest::newRow("699") << 699 << true;
        QTest::newRow("700") << 700 << false;
        QTest::newRow("600") << 600 << true;
    }

    void theThresholdIs700()
    {
        QFETCH(int, width);
        QFETCH(bool, page);
        QCOMPARE(WideWatcher::isWideWidth(width), !page);
        FormDialogRoute *route = openForm(QSize(width, 900));
        QCOMPARE(route->isPage(), page);
    }

    // The back button stands in for the header's close button: it runs the cancel action and
    // releases the guard.
    void narrowFormIsAPageUnderABackBar()
    {
        int cancelled = 0;
        FormDialogRoute *route = openForm(QSize(600, 900), {.cancelCallback = [&] { ++cancelled; }});
        QVERIFY(route->isPage());
        QCOMPARE(route->box()->geometry(), route->rect()); // the whole window
        auto *bar = route->findChild<BackBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->titleLabel()->text(), u"Customer"_s);
        QVERIFY(bar->geometry().top() == 0);
        QVERIFY(route->content()->geometry().top() >= bar->height());
        QVERIFY(!route->findChild<FormDialogHeader *>());
        QTest::mouseClick(bar->backButton(), Qt::LeftButton);
        QCOMPARE(cancelled, 1);
        QVERIFY(!DialogGuard::form().isSet());
    }

    void resizingSwapsTheFormKeepingTheContent()
    {
        FormDialogRoute *route = openForm(QSize(600, 900));
        QPointer<QWidget> content = route->content();
        QVERIFY(route->isPage());
        _window->get()->resize(800, 900);
        QVERIFY(!route->isPage());
        QCOMPARE(route->content(), content.data());
        // 350 is the width used when the options give none, and the height is 0.7 * 900 - 70 =
        // 560.
        QCOMPARE(route->contentBoxSize(), QSize(350, qRound(0.7 * 900 - 70)));
        _window->get()->resize(699, 900);
        QVERIFY(route->isPage());
        QVERIFY(content);
        // Qt hides a widget that setParent moves, so surviving the swap is not enough: the content
        // must also be showing again.
        QVERIFY(content->isVisible());
    }
};

QTEST_MAIN(TestFormDialog)
#include "tst_form_dialog.moc"

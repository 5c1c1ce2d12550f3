/*
 * Checks the smaller controls, the bundled pictures and the page bars by building each widget and
 * reading its colours, sizes and texts. Look-only tests construct the widget alone, while tests
 * that need clicks, layout or a window width place it in a host window first. Changes that may
 * come later, such as expanding, resizing or changing page, are polled with the QTRY macros; what
 * is settled by then is compared directly.
 */
#include "navigator_fixture.h"
#include "run_task.h"
#include "test_env.h"
#include "widget/assets.h"
#include "widget/back_bar.h"
#include "widget/bar_back_button.h"
#include "widget/big_button.h"
#include "widget/count_badge.h"
#include "widget/courier_button.h"
#include "widget/expandable_item.h"
#include "widget/icon_small_button.h"
#include "widget/no_order.h"
#include "widget/small_button.h"
#include "widget/start_logo.h"
#include "widget/tab_button.h"
#include "widget_host.h"

#include <QDirIterator>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace quelby;
using namespace Qt::StringLiterals;

// One object serves every test, so its environment member is set up before the first slot and
// lasts until the last has run.
class TestControls : public QObject
{
    Q_OBJECT
    test::TestEnv _env;

private slots:
    void initTestCase() { test::NavigatorFixture themed; }

    void everyPictureLoads()
    {
        // The pictures are compiled-in resources; they must be registered before the iterator
        // opens the folder, or it could find nothing.
        Assets::ensureRegistered();
        QDirIterator it(u":/assets"_s);
        int count = 0;
        while (it.hasNext()) {
            const QString file = it.next();
            const QString name = QFileInfo(file).completeBaseName();
            const QImage picture = Assets::pixmap(name, QSize(24, 24)).toImage();
            QVERIFY2(!picture.isNull(), qPrintable(name));
            // A picture can load and still be blank, so at least one pixel must be other than
            // fully transparent. Both loops stop at the first such pixel.
            bool drawn = false;
            for (int y = 0; y < picture.height() && !drawn; ++y) {
                for (int x = 0; x < picture.width() && !drawn; ++x)
                    drawn = qAlpha(picture.pixel(x, y)) != 0;
            }
            QVERIFY2(drawn, qPrintable(name + u" draws nothing"_s));
            // Words in a picture would be drawn with whatever fonts the
            // terminal has, and the first one would wait for the font set-up:
            // a picture's letters are outlines.
            QFile source(file);
            QVERIFY(source.open(QIODevice::ReadOnly));
            QVERIFY2(!source.readAll().contains("<text"), qPrintable(name + u" has text"_s));
            ++count;
        }
        // An empty folder would skip the loop and pass every check in it; this lower limit rules
        // that out.
        QVERIFY(count > 20);
        // The loop above accepts whatever is in the folder. These names are looked up one by one,
        // so a renamed or deleted picture is noticed here.
        for (const QString &named : {u"arrow"_s, u"ok"_s, u"edit"_s, u"delete"_s, u"cash"_s, u"printer"_s,
                 u"invoice"_s, u"orders_light"_s, u"orders_dark"_s, u"tables_light"_s, u"tables_dark"_s,
                 u"online_dark"_s, u"logo_dark_l"_s, u"logo_dark_s"_s, u"es"_s, u"en"_s, u"it"_s})
            QVERIFY2(Assets::exists(named), qPrintable(named));
    }

    void smallButtonBorders_data()
    {
        // The style goes through the table as a plain int and is cast back in the test, which
        // spares the enum its own column type.
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("strong");
        QTest::addColumn<QColor>("border");
        QTest::newRow("white") << int(BtnStyle::white) << false << Theme::grey;
        QTest::newRow("white strong") << int(BtnStyle::white) << true << Theme::grey;
        QTest::newRow("green") << int(BtnStyle::green) << false << Theme::greenBorder;
        // Of the two styles tried with a strong border, only green changes colour; white keeps its
        // grey.
        QTest::newRow("green strong") << int(BtnStyle::green) << true << Theme::paleGreen;
        QTest::newRow("red") << int(BtnStyle::red) << false << Theme::red;
        QTest::newRow("violet") << int(BtnStyle::violet) << false << Theme::violet;
    }

    void smallButtonBorders()
    {
        QFETCH(int, style);
        QFETCH(bool, strong);
        QFETCH(QColor, border);
        SmallButton button({.text = u"Pay"_s, .style = BtnStyle(style), .strongBorder = strong});
        QCOMPARE(button.borderColor(), border);
    }

    void disabledSmallButton()
    {
        // Counts what gets through to the action: the click while disabled must leave it at 0, and
        // the same click after enabling brings it to 1.
        int presses = 0;
        auto *red = new SmallButton(
            {.text = u"Pay"_s, .action = [&] { ++presses; }, .style = BtnStyle::red, .disabled = true});
        test::WidgetHost host(red);
        QCOMPARE(red->fillColor(), Theme::redLight);
        QCOMPARE(red->labelColor(), Theme::withOpacity(Qt::white, 0.5));
        // Only the strength of the shadow is compared: a tenth while disabled and half once
        // enabled.
        QCOMPARE(red->shadowColor().alpha(), Theme::withOpacity(Theme::redLight, 0.1).alpha());
        QTest::mouseClick(red, Qt::LeftButton);
        QCOMPARE(presses, 0);
        red->setDisabledFlag(false);
        QCOMPARE(red->fillColor(), Theme::red);
        QCOMPARE(red->shadowColor().alpha(), Theme::withOpacity(Theme::red, 0.5).alpha());
        QTest::mouseClick(red, Qt::LeftButton);
        QCOMPARE(presses, 1);

        // This style has no fill, and disabling it must not bring in the pale red that the red
        // style gets.
        SmallButton none({.text = u"Skip"_s, .style = BtnStyle::none, .disabled = true});
        QCOMPARE(none.fillColor().alpha(), 0);
    }

    void sideSpace()
    {
        SmallButton spaced({.text = u"Pay"_s, .sideSpace = 24});
        QCOMPARE(spaced.sideSpace(), 24);
        // The switch for no side space wins over the number given: 24 is asked for and 0 is used.
        // The size hint has to shrink with it, since layouts go by the hint.
        SmallButton tight({.text = u"Pay"_s, .noSideSpace = true, .sideSpace = 24});
        QCOMPARE(tight.sideSpace(), 0);
        QVERIFY(tight.sizeHint().width() < spaced.sizeHint().width());
    }

    void bigButtonWithoutActionIsDisabled()
    {
        // An empty action is what disables the button; there is no separate flag in this call. The
        // fill turns pale with it.
        BigButton off(u"Sign in"_s, {});
        QVERIFY(!off.isEnabled());
        QCOMPARE(off.look().fill, Theme::redLight);
        int presses = 0;
        BigButton on(u"Sign in"_s, [&] { ++presses; });
        QCOMPARE(on.look().fill, Theme::red);
        on.click();
        QCOMPARE(presses, 1);
    }

    void tabButtonCount()
    {
        // The last argument chooses the kind of counter: a plain label without it, a badge with
        // it. A count of nullopt gives no counter widget at all, even when a badge is asked for,
        // so callers must expect null.
        TabButton plain(u"All"_s, 12, {}, true);
        auto *label = qobject_cast<QLabel *>(plain.countWidget());
        QVERIFY(label);
        QCOMPARE(label->text(), u"12"_s);
        TabButton badged(u"New"_s, 3, {}, false, true);
        auto *badge = qobject_cast<CountBadge *>(badged.countWidget());
        QVERIFY(badge);
        QCOMPARE(badge->text(), u"3"_s);
        TabButton none(u"Closed"_s, std::nullopt, {}, false, true);
        QVERIFY(!none.countWidget());
    }

    void disabledIconAndCourierButtons()
    {
        IconSmallButton icon({.text = u"Remove"_s, .disabled = true, .style = IconBtnStyle::red});
        QCOMPARE(icon.contentColor(), Theme::redLight);
        CourierButton outlined({.text = u"Call"_s, .style = CourierBtnStyle::redOutlined, .disabled = true});
        QCOMPARE(outlined.look().fill.alpha(), 0);
        // For the outlined style the border keeps its full colour while disabled and only the
        // label fades to half. The filled style fades its fill instead.
        QCOMPARE(outlined.look().border, Theme::courierRed);
        QCOMPARE(outlined.look().label, Theme::withOpacity(Theme::courierRed, 0.5));
        CourierButton red({.text = u"Home"_s, .style = CourierBtnStyle::red, .disabled = true});
        QCOMPARE(red.look().fill, Theme::withOpacity(Theme::courierRed, 0.5));
    }

    void expandableItemOpensOnHeaderTap()
    {
        auto *header = new QLabel(u"Order #12"_s);
        auto *body = new QLabel(u"2 x Coca Cola"_s);
        auto *item = new ExpandableItem(header, body);
        test::WidgetHost host(item);
        QVERIFY(!item->isOpen());
        // isHidden() tells whether the body itself is hidden, whatever its parents' state, so it
        // suits both the closed start and the end.
        QVERIFY(body->isHidden());
        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(item->isOpen());
        // The open state flips within the click, but the body may reach its full height later, so
        // size and visibility are polled. The same goes for hiding it again below.
        QTRY_VERIFY(body->isVisible() && body->height() >= body->sizeHint().height());
        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(!item->isOpen());
        QTRY_VERIFY(body->isHidden());
    }

    void barsFollowTheWindowClass()
    {
        auto *bar = new BackBar(u"Settings"_s, u"Back"_s, [] {});
        auto *logo = new StartLogo;
        // Drawn once, for the window it is shown in: not first for the
        // narrow class a widget has before it joins its window.
        QCOMPARE(logo->logoName(), QString());
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->addWidget(bar);
        layout->addWidget(logo);
        test::WidgetHost host(column, 800);
        QCOMPARE(bar->backButton()->width(), 110);
        QCOMPARE(bar->backButton()->text(), u"Back"_s);
        QCOMPARE(logo->logoName(), u"logo_dark_l"_s);
        // Going from 800 to 600 pixels crosses into the narrow class: the button goes from 110 to
        // 56 pixels and loses its text, and the logo changes to its small picture. Only the width
        // is polled; the other two must have changed by the time it has.
        host.window.resize(600, 600);
        QTRY_COMPARE(bar->backButton()->width(), 56);
        QCOMPARE(bar->backButton()->text(), QString()); // the arrow alone
        QCOMPARE(logo->logoName(), u"logo_dark_s"_s);
    }

    // The split forms ask their question in the bar; in Spanish it is wider
    // than a narrow window's title room and once lost both its ends.
    void aLongTitleIsShownWhole()
    {
        const QString question = u"¿Entre cuántas personas se va a dividir la cuenta?"_s;
        auto *bar = new BackBar(question, u"Back"_s, [] {});
        test::WidgetHost host(bar, 600);
        QLabel *title = bar->titleLabel();
        QTRY_VERIFY(title->width() > 0);
        // Guards the test itself: if the question fitted on one line, the checks below would pass
        // without any wrapping.
        QVERIFY(title->fontMetrics().horizontalAdvance(question) > title->width()); // the case at hand
        QVERIFY(title->wordWrap());
        // The height the wrapped text needs at this width must not exceed the height the label was
        // given, otherwise lines would be cut off at the top or bottom.
        QVERIFY2(title->heightForWidth(title->width()) <= title->height(),
            qPrintable(u"%1 needed, %2 given"_s.arg(title->heightForWidth(title->width())).arg(title->height())));
    }

    void noOrderBackReleasesTheLockAndLeaves()
    {
        test::NavigatorFixture window;
        // The route has to be known before the click, because the back button leads to it.
        window.get()->addRoute(u"/orders"_s, [] { return new QLabel(u"orders"_s); });
        int released = 0;
        auto *noOrder = new NoOrder([&] { ++released; });
        window.get()->pushPage(noOrder);
        QTest::mouseClick(noOrder->backButton(), Qt::LeftButton);
        // The release is checked straight after the click, without waiting, while the page change
        // is polled. One page at the end means that the left page does not stay on the stack
        // beneath the orders.
        QCOMPARE(released, 1);
        QTRY_COMPARE(Navigator::routeName(window.get()->currentPage()), u"/orders"_s);
        QCOMPARE(window.get()->pageCount(), 1);
    }
};

// Creates the application object before the test object, which widgets need. It also defines main,
// so this test and the choosers' test are built as separate programs.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"

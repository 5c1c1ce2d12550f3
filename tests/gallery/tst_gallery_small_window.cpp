// The sheets marked small, shown in a small wide window (800x600) and at
// 1280x800 in English, Spanish and Italian (the longest texts): no tab of a
// bar is cut (beside a long user name too), every menu card keeps room for
// its name and shows it whole, the payment screen's receipt choice and every
// amount field stand whole in the window (the fields without scrolling, none
// under the choice), every key of the PIN pad is in the window, no page
// scrolls sideways, and nothing is blank or waits. The functions dialog
// shows its last row whole at 1280x800, with no white space under it.
#include "gallery.h"
#include "row_shard.h"
#include "screens/functions/function_item.h"
#include "screens/functions/functions_list.h"
#include "screens/menu/menu_card.h"
#include "screens/payment/amount_box.h"
#include "screens/payment/payment_print_dropdown.h"
#include "screens/pin/num_pad_button.h"
#include "test_env.h"
#include "widget/bar_button.h"
#include "widget/form_button_group.h"
#include "widget/main_bar.h"
#include "widget/navigator.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

void switchTo(const QString &language)
{
    gallery::setLanguage(language);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCoreApplication::processEvents();
    }
}

// Wholly inside the window, and not hidden under another part of it.
bool standsWhole(const QWidget *widget, const QWidget *window)
{
    const QRect inWindow(widget->mapTo(window, QPoint()), widget->size());
    return window->rect().contains(inWindow);
}

QRect globalRect(const QWidget *widget)
{
    return {widget->mapToGlobal(QPoint()), widget->size()};
}

QString describe(const QWidget *widget)
{
    const QRect r = globalRect(widget);
    return u"%1 at %2,%3 %4x%5"_s.arg(QString::fromLatin1(widget->metaObject()->className()))
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

bool present(const QString &name, Navigator &navigator, QSize size, QStringList *faults)
{
    navigator.setTransitionDuration(0);
    navigator.resize(size);
    navigator.show();
    if (!QTest::qWaitForWindowExposed(&navigator))
        return false;
    gallery::setWindowWidth(size.width());
    for (const gallery::Sheet &each : gallery::allSheets()) {
        if (each.name != name)
            continue;
        gallery::present(each, &navigator);
        *faults = gallery::faults(each, &navigator);
        return true;
    }
    return false;
}

} // namespace

class TestGallerySmallWindow : public QObject
{
    Q_OBJECT
    test::TestEnv _env;

private slots:
    void initTestCase() { Theme::apply(*qApp); }
    void cleanup() { switchTo(u"en"_s); }

    void smallSheetsShowTheirTextsWhole_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        // At 1280x800 the sheets with menu cards beside the cart, whose names
        // a waiter needs whole.
        const QStringList withCards {u"menu_embedded_category"_s, u"order_table"_s};
        test::RowShard shard;
        for (const gallery::Sheet &sheet : gallery::allSheets()) {
            if (!sheet.small)
                continue;
            QList<QSize> sizes {QSize(800, 600)};
            if (withCards.contains(sheet.name))
                sizes << QSize(1280, 800);
            for (const QSize size : sizes) {
                for (const QString &language : {u"en"_s, u"es"_s, u"it"_s})
                    if (shard.take())
                        QTest::addRow("%s %s %dx%d", qPrintable(sheet.name), qPrintable(language),
                            size.width(), size.height())
                            << sheet.name << language << size;
            }
        }
    }
    void smallSheetsShowTheirTextsWhole()
    {
        QUELBY_SKIP_WITHOUT_ROWS();
        QFETCH(QString, sheet);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        switchTo(language);
        Navigator navigator;
        QStringList faults;
        QVERIFY(present(sheet, navigator, size, &faults));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));

        // A bar of the sheet that scrolls with its column gets the window's
        // width, as the bar of a page has.
        for (MainBar *bar : navigator.findChildren<MainBar *>()) {
            if (bar->width() > navigator.width())
                bar->setFixedWidth(navigator.width() - 40);
        }
        QCoreApplication::processEvents();
        for (const BarButton *tab : navigator.findChildren<BarButton *>()) {
            if (tab->isVisible() && !tab->child())
                QCOMPARE(tab->shownLabel(), tab->text());
        }
        // A card narrower than this showed a few letters of its name.
        for (const MenuCard *card : navigator.findChildren<MenuCard *>()) {
            if (card->isVisible())
                QVERIFY2(card->width() >= 130, qPrintable(card->entry().name));
        }
        const QList<PaymentPrintDropdown *> choices = navigator.findChildren<PaymentPrintDropdown *>();
        if (sheet.startsWith(u"payment_"_s))
            QVERIFY(std::any_of(
                choices.cbegin(), choices.cend(), [](const QWidget *w) { return w->isVisible(); }));
        for (const PaymentPrintDropdown *choice : choices) {
            if (choice->isVisible())
                QVERIFY(standsWhole(choice, &navigator));
        }
        // While a card payment of the order is unresolved nothing else can be
        // paid: its question and answers must stand whole, the amount fields
        // below them may scroll.
        const QWidget *attempt = navigator.findChild<QWidget *>(u"cardAttemptBox"_s);
        const bool attemptShown = attempt && attempt->isVisible();
        if (attemptShown) {
            for (const SmallButton *answer : attempt->findChildren<SmallButton *>()) {
                if (answer->isVisible())
                    QVERIFY2(standsWhole(answer, &navigator), qPrintable(answer->text()));
            }
        }
        // Every amount field is in sight without scrolling: whole in its
        // scrolling list's view, and none under the receipt choice.
        for (const AmountBox *field : navigator.findChildren<AmountBox *>()) {
            if (!field->isVisible() || attemptShown)
                continue;
            QVERIFY2(standsWhole(field, &navigator), qPrintable(field->label()->text()));
            for (const QScrollArea *list : navigator.findChildren<QScrollArea *>()) {
                if (list->isVisible() && list->widget() && list->widget()->isAncestorOf(field))
                    QVERIFY2(globalRect(list->viewport()).contains(globalRect(field)),
                        qPrintable(field->label()->text() + u" needs scrolling"_s));
            }
            for (const PaymentPrintDropdown *choice : choices) {
                if (choice->isVisible())
                    QVERIFY2(!globalRect(choice).intersects(globalRect(field)),
                        qPrintable(field->label()->text() + u" under the receipt choice"_s));
            }
        }
        // A PIN with any digit can be typed.
        for (const NumPadButton *key : navigator.findChildren<NumPadButton *>()) {
            if (key->isVisible())
                QVERIFY2(standsWhole(key, &navigator), qPrintable(describe(key)));
        }
        // A waiter reads each dish's whole name, in the small window too.
        for (const MenuCard *card : navigator.findChildren<MenuCard *>()) {
            if (card->isVisible())
                QVERIFY2(card->showsWholeName(), qPrintable(card->entry().name));
        }
        // A row of choice chips (the guest count) is a strip made to scroll
        // sideways; no other part may.
        for (const QScrollBar *bar : navigator.findChildren<QScrollBar *>()) {
            bool chips = false;
            for (const QWidget *w = bar; w && !chips; w = w->parentWidget())
                chips = qobject_cast<const FormButtonGroup *>(w);
            if (bar->isVisible() && bar->orientation() == Qt::Horizontal && !chips)
                QVERIFY2(
                    bar->maximum() == 0, qPrintable(u"scrolls sideways: "_s + describe(bar->parentWidget())));
        }
    }

    // The functions dialog at 1280x800: its last row ("Settings", "About")
    // stands whole in the window without scrolling.
    void theFunctionsDialogShowsItsLastRow_data()
    {
        QTest::addColumn<QString>("language");
        test::RowShard shard;
        for (const QString &language : {u"en"_s, u"es"_s, u"it"_s}) {
            if (shard.take())
                QTest::newRow(qPrintable(language)) << language;
        }
    }
    void theFunctionsDialogShowsItsLastRow()
    {
        QUELBY_SKIP_WITHOUT_ROWS();
        QFETCH(QString, language);
        switchTo(language);
        Navigator navigator;
        QStringList faults;
        QVERIFY(present(u"desk_functions_dialog"_s, navigator, QSize(1280, 800), &faults));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
        auto *list = navigator.findChild<FunctionsList *>();
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());
        const QList<FunctionsList::Tile> shown = list->shownTiles();
        QVERIFY(shown.contains(FunctionsList::Tile::settings));
        auto *scroll = list->findChild<QScrollArea *>();
        QVERIFY(scroll);
        for (const FunctionsList::Tile tile : {FunctionsList::Tile::settings, FunctionsList::Tile::about}) {
            const FunctionItem *item = list->tile(tile);
            QVERIFY2(standsWhole(item, &navigator), qPrintable(describe(item)));
            QVERIFY2(globalRect(scroll->viewport()).contains(globalRect(item)), qPrintable(describe(item)));
        }
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        // And the box ends with the list: under its last row no more than
        // the list's own margin (the box once kept its first measure, taken
        // before the rows stood side by side, 90 pixels too tall).
        const FunctionItem *last = list->tile(FunctionsList::Tile::about);
        const auto whiteBelow
            = [scroll, last] { return globalRect(scroll->viewport()).bottom() - globalRect(last).bottom(); };
        QTRY_VERIFY2(whiteBelow() <= 24, qPrintable(QString::number(whiteBelow())));
        QVERIFY(whiteBelow() >= 0);
    }
};

QTEST_MAIN(TestGallerySmallWindow)
#include "tst_gallery_small_window.moc"

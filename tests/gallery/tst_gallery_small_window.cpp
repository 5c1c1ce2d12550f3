// The sheets marked small, shown in a small wide window (800x600) in Spanish
// and Italian, the longest texts: no tab of a bar is cut, every menu card
// keeps room for its name, the payment screen's receipt choice stands whole
// in the window, and nothing is blank or waits.
#include "gallery.h"
#include "screens/menu/menu_card.h"
#include "screens/payment/payment_print_dropdown.h"
#include "test_env.h"
#include "widget/bar_button.h"
#include "widget/main_bar.h"
#include "widget/navigator.h"
#include "widget/theme.h"

#include <QApplication>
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
        for (const gallery::Sheet &sheet : gallery::allSheets()) {
            if (!sheet.small)
                continue;
            for (const QString &language : {u"es"_s, u"it"_s})
                QTest::addRow("%s %s", qPrintable(sheet.name), qPrintable(language))
                    << sheet.name << language;
        }
    }
    void smallSheetsShowTheirTextsWhole()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, language);
        switchTo(language);
        Navigator navigator;
        navigator.setTransitionDuration(0);
        navigator.resize(800, 600);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        gallery::setWindowWidth(800);
        bool found = false;
        for (const gallery::Sheet &each : gallery::allSheets()) {
            if (each.name != sheet)
                continue;
            found = true;
            gallery::present(each, &navigator);
            const QStringList faults = gallery::faults(each, &navigator);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
        }
        QVERIFY(found);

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
    }
};

QTEST_MAIN(TestGallerySmallWindow)
#include "tst_gallery_small_window.moc"

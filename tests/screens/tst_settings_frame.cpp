// The pieces of the device settings pages: the bar, the block card and the
// row of blocks.
#include "l10n/app_localizations.h"
#include "screens/settings/settings_bar.h"
#include "screens/settings/settings_block.h"
#include "screens/settings/settings_row.h"
#include "widget/bar_back_button.h"
#include "widget_host.h"

#include <QLabel>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// The body is at least 120 pixels high, so a colour sample taken 10 pixels below the title bar
// still lands in the body.
SettingsBlock *block(const QString &title, bool inactive = false, QWidget *footer = nullptr)
{
    auto *body = new QLabel(u"body"_s);
    body->setMinimumHeight(120);
    return new SettingsBlock(new QLabel(title), body, inactive, footer);
}

} // namespace

class TestSettingsFrame : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row, failed rows included, so the language that
    // barBackFollowsTheLanguage() sets for the whole process does not reach the next row.
    void cleanup() { AppLocalizations::setCurrent(QLocale(u"en"_s)); }

    void rowLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("blocks");
        QTest::newRow("one block, wide") << 1000 << 1;
        QTest::newRow("one block, narrow") << 600 << 1;
        QTest::newRow("two blocks, wide") << 1000 << 2;
        QTest::newRow("two blocks, narrow") << 600 << 2;
    }
    void rowLayout()
    {
        QFETCH(int, width);
        QFETCH(int, blocks);
        QList<QWidget *> cards;
        for (int i = 0; i < blocks; ++i)
            cards.append(block(u"Block %1"_s.arg(i)));
        auto *row = new SettingsRow(cards);
        WidgetHost host(row, width);
        const bool wide = width >= 700;
        QTRY_VERIFY(row->width() > 0);
        // Two halves with one gap between them. The integer division can drop half a pixel, hence
        // the tolerance of 1 in the checks. A single block in a wide row is expected at half the
        // width too, not stretched over the row.
        const int shared = (row->width() - SettingsRow::kSpacing) / 2;
        QTRY_VERIFY2(qAbs(cards.at(0)->width() - (wide ? shared : row->width())) <= 1,
            qPrintable(u"%1 of %2"_s.arg(cards.at(0)->width()).arg(row->width())));
        if (blocks == 2) {
            // Each comparison gives a bool that must equal the layout: wide puts the second card
            // to the right at the same height, narrow puts it below at the same left edge.
            QCOMPARE(cards.at(1)->x() > cards.at(0)->x(), wide);
            QCOMPARE(cards.at(1)->y() > cards.at(0)->y(), !wide);
        }
        // The layout follows the window when it crosses 700.
        host.window.resize(wide ? 600 : 1000, 600);
        // The expectations are swapped here: a row that began wide must now give the first card
        // the full width, and one that began narrow must give it half.
        QTRY_VERIFY(
            qAbs(cards.at(0)->width() - (wide ? row->width() : (row->width() - SettingsRow::kSpacing) / 2))
            <= 1);
    }

    // Grey while inactive, in both the title bar and the body; the footer
    // stays on white.
    void blockColours_data()
    {
        QTest::addColumn<bool>("inactive");
        QTest::addColumn<QColor>("title");
        QTest::addColumn<QColor>("body");
        QTest::newRow("active") << false << QColor(0xA2, 0xE2, 0xD0) << QColor(0xE3, 0xF9, 0xF2);
        QTest::newRow("inactive") << true << QColor(0xB9, 0xBE, 0xBD) << QColor(0xF2, 0xF0, 0xF0);
    }
    void blockColours()
    {
        QFETCH(bool, inactive);
        QFETCH(QColor, title);
        QFETCH(QColor, body);
        auto *footer = new QWidget;
        footer->setFixedHeight(40);
        SettingsBlock *card = block(u"Printer"_s, inactive, footer);
        WidgetHost host(card, 800);
        // Until the card has been laid out its rectangle has no usable size, and the sample points
        // below would miss the title bar and the body.
        QTRY_VERIFY(card->cardRect().height() > SettingsBlock::kTitleHeight);
        const QImage image = card->grab().toImage();
        const QRect rect = card->cardRect();
        const int x = rect.right() - 20; // clear of the labels
        QCOMPARE(image.pixelColor(x, rect.top() + SettingsBlock::kTitleHeight / 2), title);
        QCOMPARE(image.pixelColor(x, rect.top() + SettingsBlock::kTitleHeight + 10), body);
        // Twenty pixels under the card's rectangle is the middle of the footer, which is fixed at
        // 40 pixels.
        QCOMPARE(image.pixelColor(x, rect.bottom() + 20), QColor(Qt::white));

        card->setInactive(!inactive);
        const QImage flipped = card->grab().toImage();
        // Only a change from the first colour is checked; the exact colour of each state is
        // covered by the two data rows.
        QVERIFY(flipped.pixelColor(x, rect.top() + SettingsBlock::kTitleHeight / 2) != title);
    }

    void barBackFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("back");
        QTest::newRow("en") << u"en"_s << u"Back"_s;
        QTest::newRow("es") << u"es"_s << u"Atras"_s;
        QTest::newRow("it") << u"it"_s << u"Indietro"_s;
    }
    void barBackFollowsTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, back);
        bool closed = false;
        // The title is handed over as ready text, so it must still read "Settings" in Spanish and
        // Italian, while the back button translates itself.
        auto *bar = new SettingsBar(u"Settings"_s, [&closed] { closed = true; });
        WidgetHost host(bar, 1000);
        // The language changes after the bar has been built and shown, so a text read only in the
        // constructor would fail here.
        AppLocalizations::setCurrent(QLocale(language));
        QTRY_COMPARE(bar->backButton()->text(), back);
        // The whole label shows: the button is as wide as it asks.
        QVERIFY2(bar->backButton()->width() >= bar->backButton()->sizeHint().width(),
            qPrintable(
                u"%1 < %2"_s.arg(bar->backButton()->width()).arg(bar->backButton()->sizeHint().width())));
        QCOMPARE(bar->titleLabel()->text(), u"Settings"_s);
        QTest::mouseClick(bar->backButton(), Qt::LeftButton);
        QVERIFY(closed);
    }
};

QTEST_MAIN(TestSettingsFrame)
#include "tst_settings_frame.moc"

// Every page, dialog and control the gallery builds follows a language
// switch at once: after each switch (English, Spanish, Italian, English) no
// visible text is left in the language before. Every sheet shows the truth in
// each language: built from a fresh state, its picture is not blank, shows no
// message dialog and no spinner it did not ask for, and does not depend on
// what was shown before it. A new sheet of the gallery joins these tests by
// itself. The tabs of the bars and the courier buttons
// show their whole labels in each language, narrow windows included. The
// controls once found too small for a finger keep a finger's size.
#include "db/db.h"
#include "gallery.h"
#include "test_env.h"
#include "widget/bar_button.h"
#include "widget/courier_button.h"
#include "widget/dropdown_box.h"
#include "widget/form_field_frame.h"
#include "widget/navigator.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/touch_target.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// The texts of the catalogue in each language: the English source texts and
// the Spanish and Italian translations.
QHash<QString, QSet<QString>> catalogueTexts()
{
    QHash<QString, QSet<QString>> texts;
    const QString sourceDir = qEnvironmentVariable("QUELBY_TEST_SOURCE_DIR");
    for (const QString &language : {u"es"_s, u"it"_s}) {
        QFile file(sourceDir + u"/translations/quelby_"_s + language + u".ts"_s);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"source")
                texts[u"en"_s].insert(xml.readElementText());
            else if (xml.name() == u"translation")
                texts[language].insert(xml.readElementText());
        }
    }
    return texts;
}

// What the user reads in the window now: labels, buttons, placeholders and
// typed texts, the choosers' shown entries, and the dialogs' titles (labels
// of their headers and bars). A snack bar is left out: it reports an event
// in the words of its moment and goes within seconds.
QStringList visibleTexts(const QWidget *root)
{
    QStringList texts;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || qobject_cast<const SnackBar *>(w))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(w))
            texts << label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            texts << button->text();
        else if (const auto *field = qobject_cast<const QLineEdit *>(w))
            texts << field->placeholderText() << field->text();
        else if (const auto *chooser = qobject_cast<const DropdownBox *>(w))
            texts << chooser->shownText();
        if (w->isWindow())
            texts << w->windowTitle();
    }
    texts.removeAll(QString());
    return texts;
}

// Shows the sheet of that name in the navigator, built for a window of that
// width; false when the gallery has no such sheet.
bool showSheet(const QString &name, int width, Navigator &navigator, QStringList *faults = nullptr)
{
    navigator.setTransitionDuration(0);
    navigator.resize(width, 900);
    navigator.show();
    if (!QTest::qWaitForWindowExposed(&navigator))
        return false;
    gallery::setWindowWidth(width);
    const auto sheets = gallery::allSheets();
    for (const gallery::Sheet &sheet : sheets) {
        if (sheet.name == name) {
            gallery::present(sheet, &navigator);
            if (faults)
                *faults = gallery::faults(sheet, &navigator);
            return true;
        }
    }
    return false;
}

// The sheets of this run: all of them, or with QUELBY_GALLERY_SHEETS=K/N in
// the environment every N-th from the K-th on, or none with "-" (CTest runs
// the groups as entries of their own, side by side).
QList<gallery::Sheet> sheetsOfThisRun()
{
    const QString chosen = qEnvironmentVariable("QUELBY_GALLERY_SHEETS");
    if (chosen == u"-"_s)
        return {};
    const QStringList group = chosen.split(u'/');
    const auto sheets = gallery::allSheets();
    if (group.size() != 2)
        return sheets;
    const int part = group.at(0).toInt();
    const int parts = qMax(1, group.at(1).toInt());
    QList<gallery::Sheet> inGroup;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        if (i % parts == part)
            inGroup.append(sheets.at(i));
    }
    return inGroup;
}

void switchTo(const QString &language)
{
    gallery::setLanguage(language);
    // The change reaches the windows as posted events.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestGalleryLanguages : public QObject
{
    Q_OBJECT
    test::TestEnv _env;
    QHash<QString, QSet<QString>> _catalogue;

private slots:
    void initTestCase()
    {
        Theme::apply(*qApp);
        _catalogue = catalogueTexts();
        QVERIFY(_catalogue.value(u"en"_s).contains(u"Time to open"_s));
    }

    void cleanup() { switchTo(u"en"_s); }

    void everySheetFollowsALanguageSwitch_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("width");
        const auto sheets = sheetsOfThisRun();
        for (const gallery::Sheet &sheet : sheets) {
            for (const int width : {1280, 600})
                QTest::addRow("%s %d", qPrintable(sheet.name), width) << sheet.name << width;
        }
    }
    void everySheetFollowsALanguageSwitch()
    {
        if (qEnvironmentVariable("QUELBY_GALLERY_SHEETS") == u"-"_s)
            QSKIP("the sheets are walked by the group entries (QUELBY_GALLERY_SHEETS)");
        QFETCH(QString, sheet);
        QFETCH(int, width);
        // Built in Spanish and in Italian, from a fresh state, the sheet shows
        // what it is for.
        for (const QString &language : {u"es"_s, u"it"_s}) {
            switchTo(language);
            Navigator navigator;
            QStringList faults;
            QVERIFY(showSheet(sheet, width, navigator, &faults));
            QVERIFY2(faults.isEmpty(), qPrintable(language + u": "_s + faults.join(u"; "_s)));
        }

        switchTo(u"en"_s);
        Navigator navigator;
        QStringList faults;
        QVERIFY(showSheet(sheet, width, navigator, &faults));
        QVERIFY2(faults.isEmpty(), qPrintable(u"en: "_s + faults.join(u"; "_s)));

        QString before = u"en"_s;
        for (const QString &language : {u"es"_s, u"it"_s, u"en"_s}) {
            switchTo(language);
            QStringList left;
            for (const QString &text : visibleTexts(&navigator)) {
                if (_catalogue.value(before).contains(text) && !_catalogue.value(language).contains(text))
                    left << text;
            }
            QVERIFY2(left.isEmpty(),
                qPrintable(u"still in "_s + before + u" after the switch to "_s + language + u": "_s
                    + left.join(u" | "_s)));

            // No tab of a bar and no courier button is cut short, narrow
            // windows included.
            for (const BoxButton *tab : navigator.findChildren<BoxButton *>()) {
                if ((qobject_cast<const BarButton *>(tab) || qobject_cast<const CourierButton *>(tab))
                    && tab->isVisible() && !tab->child())
                    QCOMPARE(tab->shownLabel(), tab->text());
            }
            before = language;
        }
    }

    // A field's error on show reads in the language switched to, on every
    // form that checks its fields: the form checks them in English, then
    // each switch says the errors again in the new language.
    void fieldErrorsFollowALanguageSwitch_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("language");
        for (const char *sheet :
            {"customers_form_new", "queue_form_dialog", "queue_add_page", "reservation_form",
                "desk_transaction_dialog", "desk_transaction_page", "channel_cancel_form"}) {
            for (const char *language : {"es", "it"})
                QTest::addRow("%s %s", sheet, language)
                    << QString::fromLatin1(sheet) << QString::fromLatin1(language);
        }
    }
    void fieldErrorsFollowALanguageSwitch()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, language);
        Navigator navigator;
        QVERIFY(showSheet(sheet, 1280, navigator));
        const auto shownErrors = [&navigator] {
            QStringList errors;
            for (const FormFieldFrame *field : navigator.findChildren<FormFieldFrame *>()) {
                if (field->isVisible() && field->errorLabel()->isVisible())
                    errors << field->errorLabel()->text();
            }
            return errors;
        };
        // A form that loads first checks its fields once loaded.
        QTRY_VERIFY(!FormFieldFrame::validateAll(&navigator) && !shownErrors().isEmpty());
        const QStringList english = shownErrors();
        for (const QString &text : english)
            QVERIFY2(_catalogue.value(u"en"_s).contains(text), qPrintable(text));
        QString before = u"en"_s;
        for (const QString &to : {language, u"en"_s}) {
            switchTo(to);
            const QStringList errors = shownErrors();
            QCOMPARE(errors.size(), english.size());
            for (const QString &text : errors) {
                QVERIFY2(_catalogue.value(to).contains(text) || !_catalogue.value(before).contains(text),
                    qPrintable(u"still in "_s + before + u" after the switch to "_s + to + u": "_s + text));
            }
            before = to;
        }
    }

    // Shown a second time, a sheet gives the same picture: nothing it did
    // the first time (lines added to the database, a notification already
    // shown, a form already filled) carries over. These sheets once came out
    // empty or wrong when not the first of a run.
    void aSheetShowsTheSameTwice_data()
    {
        QTest::addColumn<QString>("sheet");
        for (const char *name : {"order_item_form", "notification_toast", "promo_bonus_page", "tables_plan",
                 "pass_form_pad", "desk_transaction_dialog", "desk_cash_close_refused_dialog"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void aSheetShowsTheSameTwice()
    {
        QFETCH(QString, sheet);
        QImage first;
        {
            Navigator navigator;
            QVERIFY(showSheet(sheet, 1280, navigator));
            first = navigator.grab().toImage();
        }
        Navigator navigator;
        QVERIFY(showSheet(sheet, 1280, navigator));
        QVERIFY(navigator.grab().toImage() == first);
    }

    // What a sheet stores lives in the run's own temporary folder, never in
    // the user's folders, and each sheet has a new database.
    void aSheetKeepsItsDataInTheRunFolder()
    {
        QString before;
        {
            Navigator navigator;
            QVERIFY(showSheet(u"kitchen_orders"_s, 1280, navigator));
            before = DB::documentsPath();
        }
        QVERIFY2(before.startsWith(gallery::runFolder() + u'/'), qPrintable(before));
        Navigator navigator;
        QVERIFY(showSheet(u"kitchen_orders"_s, 1280, navigator));
        QVERIFY(DB::documentsPath().startsWith(gallery::runFolder() + u'/'));
        QVERIFY(DB::documentsPath() != before);
        QVERIFY(!QFileInfo::exists(before));
    }

    // The controls once found too small for a finger stay at least a
    // finger's size both ways, in wide and in narrow windows.
    void controlsAreFingerSized_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("control"); // an object name or a class name
        QTest::addColumn<int>("width");
        struct Control
        {
            const char *sheet;
            const char *name;
            QList<int> widths {1280, 600};
        };
        const QList<Control> controls {
            {"online_detail_order", "quelby::OnlineSmallButton"},
            {"online_detail_edit", "onlineCartMinus"},
            {"online_detail_edit", "onlineCartPlus"},
            {"courier_order", "courierClose"},
            {"split_cart", "splitHeaderCart"},
            {"split_cart", "splitHeaderSplit"},
            {"queue_list", "queueAdd"},
            {"promo_page", "minus"},
            {"promo_page", "plus"},
            // In a narrow window the light is a strip that opens nothing.
            {"queue_list", "quelby::SyncStatusBox", {1280}},
        };
        for (const Control &control : controls) {
            for (const int width : control.widths)
                QTest::addRow("%s %s %d", control.sheet, control.name, width)
                    << QString::fromLatin1(control.sheet) << QString::fromLatin1(control.name) << width;
        }
    }
    void controlsAreFingerSized()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, control);
        QFETCH(int, width);
        Navigator navigator;
        QVERIFY(showSheet(sheet, width, navigator));
        int found = 0;
        for (const QWidget *w : navigator.findChildren<QWidget *>()) {
            if (!w->isVisible() || (w->objectName() != control && !w->inherits(qPrintable(control))))
                continue;
            ++found;
            QVERIFY2(w->width() >= kTouchTarget && w->height() >= kTouchTarget,
                qPrintable(u"%1 is %2x%3"_s.arg(control).arg(w->width()).arg(w->height())));
        }
        QVERIFY2(found > 0, qPrintable(control + u" is not on the sheet"_s));
    }
};

QTEST_MAIN(TestGalleryLanguages)
#include "tst_gallery_languages.moc"

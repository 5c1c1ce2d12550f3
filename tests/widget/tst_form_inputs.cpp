/*
 * Checks the form fields: what they show for a given value, what they report to the caller and how
 * they validate, limit and lay out their input. Values run in two directions. A value set by the
 * caller changes what is shown, while a user's edit or pick goes out through a callback, which
 * most tests collect in a list. Fields that need a real layout, visibility or a picker are placed
 * in a WidgetHost, and the others are tested without being shown. Date and time fields read the
 * fake clock, so "today" and "now" are fixed in the expected values.
 */
#include "fake_clock.h"
#include "helpers/completion.h"
#include "navigator_fixture.h"
#include "test_env.h"
#include "widget/date_picker_popup.h"
#include "widget/dropdown_box.h"
#include "widget/fiscal_regime_dropdown.h"
#include "widget/flex_row.h"
#include "widget/form_button_group.h"
#include "widget/form_dropdown.h"
#include "widget/form_input.h"
#include "widget/form_input_date.h"
#include "widget/form_input_time.h"
#include "widget/login_input.h"
#include "widget/small_button.h"
#include "widget/time_picker_popup.h"
#include "widget_host.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quelby;
using namespace Qt::StringLiterals;

class TestFormInputs : public QObject
{
    Q_OBJECT
    test::TestEnv _env;
    // Expected values below depend on this moment: 01-05-2024 for today and 13:04 for now. The
    // fields are given its address, so it has to outlive them.
    test::FakeClock _clock {QDateTime(QDate(2024, 5, 1), QTime(13, 4, 5))};

private slots:
    // The fixture is destroyed as soon as this function returns. The tests below use no navigator,
    // so what matters to them is the effect its construction leaves behind.
    void initTestCase() { test::NavigatorFixture themed; }

    // Three inputs lead the picker to today but differ in the shown text: an empty value and
    // 0001-01-01, which stands for no date, show nothing, while an unreadable value shows today's
    // date. A time after the date is ignored.
    void dateShownText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QDate>("pickerDay");
        QTest::newRow("empty") << QString() << QString() << QDate(2024, 5, 1);
        QTest::newRow("no date") << u"0001-01-01"_s << QString() << QDate(2024, 5, 1);
        QTest::newRow("date") << u"2024-03-05"_s << u"05-03-2024"_s << QDate(2024, 3, 5);
        QTest::newRow("date-time") << u"2024-03-05 21:07:00"_s << u"05-03-2024"_s << QDate(2024, 3, 5);
        QTest::newRow("unreadable") << u"2024-02-30x"_s << u"01-05-2024"_s << QDate(2024, 5, 1);
    }

    void dateShownText()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(QDate, pickerDay);
        QStringList reported;
        FormInputDate field(
            {.value = value, .onChanged = [&](const QString &v) { reported << v; }, .clock = &_clock});
        QCOMPARE(field.shownText(), shown);
        QCOMPARE(FormInputDate::pickerDay(value, _clock.now().date()), pickerDay);
        // Falling back to today for display must not reach the caller as a change.
        QVERIFY(reported.isEmpty()); // the caller's value is not changed by reading it
    }

    // The field opens on today because its value means "no date", and the first and last dates
    // become the calendar's limits. A pick has two forms: the caller gets 2024-03-05, the field
    // shows 05-03-2024.
    void datePickReportsAndShows()
    {
        QStringList reported;
        auto *field = new FormInputDate({.value = u"0001-01-01"_s,
            .firstDate = QDate(2024, 1, 1),
            .lastDate = QDate(2024, 12, 31),
            .onChanged = [&](const QString &v) { reported << v; },
            .clock = &_clock});
        test::WidgetHost host(field);
        DatePickerPopup *picker = field->openPicker();
        QVERIFY(picker);
        QCOMPARE(picker->calendar()->selectedDate(), QDate(2024, 5, 1)); // today
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2024, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2024, 12, 31));
        picker->pick(QDate(2024, 3, 5));
        QCOMPARE(reported, QStringList {u"2024-03-05"_s});
        QCOMPARE(field->shownText(), u"05-03-2024"_s);
    }

    // The field can go back from a date to showing nothing when the caller sets the "no date"
    // value.
    void dateFollowsTheCallersValue()
    {
        FormInputDate field({.value = u"2024-03-05"_s, .clock = &_clock});
        field.setValue(u"2024-12-24"_s);
        QCOMPARE(field.shownText(), u"24-12-2024"_s);
        field.setValue(u"0001-01-01"_s);
        QCOMPARE(field.shownText(), QString());
    }

    // openPicker returns null for a disabled field, so callers have to check the result before
    // using it.
    void disabledFieldsOpenNoPicker()
    {
        FormInputDate date({.disabled = true, .clock = &_clock});
        QVERIFY(!date.openPicker());
        FormInputTime time({.disabled = true, .clock = &_clock});
        QVERIFY(!time.openPicker());
    }

    // Both pickers are worked with fingers on the till's touch screen: the
    // days, the month arrows, the time's step arrows and its tick.
    void thePickersAreFingerSized()
    {
        constexpr int finger = 44;
        auto *date = new FormInputDate({.value = u"2024-03-05"_s, .clock = &_clock});
        test::WidgetHost dateHost(date);
        DatePickerPopup *calendar = date->openPicker();
        QVERIFY(calendar);
        auto *days = calendar->calendar()->findChild<QTableView *>();
        QVERIFY(days);
        // Index 0 of the calendar's table is where the day names and week numbers go when shown,
        // so row 1 and column 1 hold days in either case. The height is waited for, since the
        // layout may settle only after the picker has opened.
        QTRY_VERIFY(days->rowHeight(1) >= finger);
        QVERIFY(days->columnWidth(1) >= finger);
        // The month arrows, the month's menu and the year.
        const auto monthBar = calendar->calendar()->findChildren<QToolButton *>();
        QVERIFY(monthBar.size() >= 3);
        for (const QToolButton *control : monthBar) {
            // Hidden buttons are skipped, as their size need not reflect the layout.
            if (control->isVisible())
                QVERIFY2(control->width() >= finger && control->height() >= finger,
                    qPrintable(control->objectName()));
        }

        auto *time = new FormInputTime({.value = u"2024-03-05 21:07:00"_s, .clock = &_clock});
        test::WidgetHost timeHost(time);
        TimePickerPopup *clock = time->openPicker();
        QVERIFY(clock);
        QTimeEdit *editor = clock->editor();
        // The two step arrows are stacked, so the editor has to be at least 2 * 44 = 88 high to
        // leave room for both.
        QTRY_VERIFY(editor->height() >= 2 * finger);
        QStyleOptionSpinBox option;
        // The arrows are not child widgets but areas the style works out, so their size has to be
        // asked for with an option describing the editor. initFrom fills in the general state and
        // the rectangle; the sub-controls are added by hand.
        option.initFrom(editor);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
        for (const QStyle::SubControl step : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
            const QRect arrow = editor->style()->subControlRect(QStyle::CC_SpinBox, &option, step, editor);
            // The height may be 4 less than a finger, so 40 is enough, because the editor's frame
            // takes a part of the height the arrows share.
            QVERIFY2(arrow.width() >= finger && arrow.height() >= finger - 4,
                qPrintable(u"%1 x %2"_s.arg(arrow.width()).arg(arrow.height())));
        }
        for (QAbstractButton *button : clock->findChildren<QAbstractButton *>()) {
            if (button->isVisible())
                QVERIFY(button->width() >= finger && button->height() >= finger);
        }
    }

    // An empty value shows the current time here, whereas an empty date field shows nothing. The
    // last row is the form the field itself reports, so a caller can store "07:03" and pass it
    // back.
    void timeShownText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date-time") << u"2024-03-05 21:07:00"_s << u"21:07"_s;
        QTest::newRow("with T") << u"2024-03-05T09:05:00"_s << u"09:05"_s;
        QTest::newRow("empty is now") << QString() << u"13:04"_s;
        QTest::newRow("unreadable is now") << u"later"_s << u"13:04"_s;
        QTest::newRow("a reported time") << u"07:03"_s << u"07:03"_s;
    }

    void timeShownText()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        FormInputTime field({.value = value, .clock = &_clock});
        QCOMPARE(field.shownText(), shown);
    }

    // The date part of the value is not reported, only hours and minutes. The time 7:03 is chosen
    // because both parts need a leading zero.
    void timePickReportsTwoDigits()
    {
        QStringList reported;
        auto *field = new FormInputTime({.value = u"2024-03-05 21:07:00"_s,
            .onChanged = [&](const QString &v) { reported << v; },
            .clock = &_clock});
        test::WidgetHost host(field);
        TimePickerPopup *picker = field->openPicker();
        QVERIFY(picker);
        QCOMPARE(picker->editor()->time(), QTime(21, 7));
        QCOMPARE(picker->editor()->displayFormat(), u"HH:mm"_s);
        picker->editor()->setTime(QTime(7, 3));
        picker->confirm();
        QCOMPARE(reported, QStringList {u"07:03"_s});
        QCOMPARE(field->shownText(), u"07:03"_s);
    }

    void timeFollowsTheCallersValue()
    {
        FormInputTime field({.value = u"2024-03-05 21:07:00"_s, .clock = &_clock});
        field.setValue(u"2024-03-05 08:30:00"_s);
        QCOMPARE(field.shownText(), u"08:30"_s);
        field.setValue(QString());
        QCOMPARE(field.shownText(), u"13:04"_s);
    }

    void timeErrorOnlyTurnsTheOutlineRed()
    {
        // The field is never shown, so isVisible() would be false for its label whatever the field
        // did. isHidden() tells whether the label itself was hidden. An "error" property that was
        // never set would read as false.
        FormInputTime field({.validator = [](const QString &) { return u"Too late"_s; }, .clock = &_clock});
        QVERIFY(!field.validate());
        QCOMPARE(field.error(), u"Too late"_s);
        QVERIFY(field.findChild<QLineEdit *>()->property("error").toBool());
        QVERIFY(field.errorLabel()->isHidden());
    }

    // The validator signals success with an empty string. The empty field has no @ and fails;
    // after the new text a second validateAll has to take the old message away again. The host is
    // needed because isVisible() is true only in a shown window.
    void inputShowsItsErrorUnderTheField()
    {
        auto *field = new FormInput({.label = u"E-mail"_s, .maxLines = 1, .validator = [](const QString &t) {
                                         return t.contains(u'@') ? QString() : u"Enter a valid e-mail"_s;
                                     }});
        test::WidgetHost host(field);
        QVERIFY(!FormFieldFrame::validateAll(&host.window));
        QVERIFY(field->errorLabel()->isVisible());
        QCOMPARE(field->errorLabel()->text(), u"Enter a valid e-mail"_s);
        field->setText(u"ana@example.com"_s);
        QVERIFY(FormFieldFrame::validateAll(&host.window));
        QVERIFY(field->errorLabel()->isHidden());
    }

    // Typing "1a2" leaves "1" after the first two keys, as the formatter drops the letter, and
    // "12" after the third. Only the last report is compared, so the test does not settle whether
    // the dropped letter causes a report.
    void inputFiltersEachEdit()
    {
        QStringList reported;
        auto *field = new FormInput({.maxLines = 1,
            .inputFormatters = {[](const QString &t) {
                QString digits;
                for (QChar c : t)
                    if (c.isDigit())
                        digits += c;
                return digits;
            }},
            .onChanged = [&](const QString &t) { reported << t; }});
        test::WidgetHost host(field);
        QTest::keyClicks(field->findChild<QLineEdit *>(), u"1a2"_s);
        QCOMPARE(field->text(), u"12"_s);
        QCOMPARE(reported.last(), u"12"_s);
    }

    // A paste of millions of characters ends at the field's bound, and the
    // multi-line field never takes more than that in, even for a moment.
    void everyTypedFieldIsBoundedPasteIncluded_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("paste");
        QTest::addColumn<int>("length");
        const QString huge = u"x"_s.repeated(2'000'000);
        const QString faces = u"\U0001F600"_s.repeated(1'000'000);
        const int bound = FormInput::kMaxLength;
        // The expected length is the total after the paste, not the pasted part: 600 characters
        // already there leave room for bound - 600 more, while over a selection they are replaced
        // and the full bound is free.
        QTest::newRow("multi-line, empty") << u"multi"_s << QString() << false << huge << bound;
        QTest::newRow("multi-line, partly filled")
            << u"multi"_s << u"a"_s.repeated(600) << false << huge << bound;
        QTest::newRow("multi-line, over a selection")
            << u"multi"_s << u"a"_s.repeated(600) << true << huge << bound;
        // Each face takes two UTF-16 units, and the cut must not fall between them. With one
        // letter in front the length is odd: for a bound of 10 it would be 1 + 4 * 2 = 9, one
        // short of the bound, since a fifth face would need 11.
        QTest::newRow("multi-line, no half character") << u"multi"_s << u"a"_s << false << faces << bound - 1;
        QTest::newRow("one line") << u"line"_s << QString() << false << huge << bound;
        QTest::newRow("sign-in") << u"sign-in"_s << QString() << false << huge << LoginInput::kMaxLength;
    }

    void everyTypedFieldIsBoundedPasteIncluded()
    {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(bool, selectAll);
        QFETCH(QString, paste);
        QFETCH(int, length);
        QWidget *widget = nullptr;
        if (field == u"sign-in")
            widget = new LoginInput({.value = before});
        else
            widget = new FormInput(
                {.value = before, .maxLines = field == u"line" ? std::optional(1) : std::nullopt});
        test::WidgetHost host(widget);
        QGuiApplication::clipboard()->setText(paste);
        int largestInsert = 0;
        if (auto *multi = widget->findChild<QPlainTextEdit *>()) {
            // The third argument of contentsChange is the number of characters added. A field that
            // took in the whole paste and cut it afterwards would end with the right length but
            // report about 2,000,000 here, so the largest insert is checked too.
            connect(multi->document(), &QTextDocument::contentsChange, this,
                [&largestInsert](int, int, int added) { largestInsert = qMax(largestInsert, added); });
            if (selectAll)
                multi->selectAll();
            multi->paste();
            QCOMPARE(multi->toPlainText().size(), length);
            QVERIFY2(largestInsert <= length, qPrintable(QString::number(largestInsert)));
        } else {
            // Handles both cases: a widget that is itself a QLineEdit and one that holds a
            // QLineEdit as a child.
            auto *line = qobject_cast<QLineEdit *>(widget);
            if (!line)
                line = widget->findChild<QLineEdit *>();
            QVERIFY(line);
            line->paste();
            QCOMPARE(line->text().size(), length);
        }
        // The clipboard is shared beyond this test, so the huge text is not left in it.
        QGuiApplication::clipboard()->clear();
    }

    // The same text in the same width of 300 is used twice. Without maxLines the field wraps and
    // grows to two lines or more; with maxLines set to 1 it stays a single line.
    void inputWithoutLineLimitGrows()
    {
        const QString longText = u"A comment long enough to need a second line in a narrow field"_s;
        auto *free = new FormInput({.value = longText});
        test::WidgetHost host(free, 300);
        QVERIFY(free->isMultiLine());
        QTRY_VERIFY(free->visibleLines() >= 2);
        auto *single = new FormInput({.value = longText, .maxLines = 1});
        test::WidgetHost other(single, 300);
        QVERIFY(!single->isMultiLine());
        QCOMPARE(single->visibleLines(), 1);
    }

    // 9 is not among the items, so the field has no value and no entry is selected. setValue
    // changes the display without calling onChanged; only a user's pick does that. Index 0 is
    // reported as 1, the item's value and not its position.
    void dropdownShowsOnlyAListedValue()
    {
        QVariantList picked;
        auto *dropdown = new FormDropdown({.value = 9,
            .label = u"Table"_s,
            .items = {{.value = 1, .text = u"Table 1"_s}, {.value = 2, .text = u"Table 2"_s}},
            .onChanged = [&](const QVariant &v) { picked << v; }});
        test::WidgetHost host(dropdown);
        QVERIFY(!dropdown->value().isValid());
        QCOMPARE(dropdown->box()->currentIndex(), -1);
        QVERIFY(picked.isEmpty());
        dropdown->setValue(2);
        QCOMPARE(dropdown->box()->shownText(), u"Table 2"_s);
        QVERIFY(picked.isEmpty());
        emit dropdown->box()->activated(0); // the user's pick
        QCOMPARE(picked, QVariantList {1});
    }

    void flexRowFlipsAt700_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("row");
        QTest::newRow("699") << 699 << false;
        QTest::newRow("700") << 700 << true;
    }

    void flexRowFlipsAt700()
    {
        QFETCH(int, width);
        QFETCH(bool, row);
        auto *flex = new FlexRow({new QLabel(u"a"_s), new QLabel(u"b"_s)});
        test::WidgetHost host(flex, width);
        QCOMPARE(flex->isRow(), row);
        // Crosses the threshold from whichever side the row began on, so the switch is checked in
        // both directions, on a widget that has already been laid out.
        host.window.resize(row ? 699 : 700, 600);
        QCOMPARE(flex->isRow(), !row);
    }

    // The group must mark the chosen button and scroll to it. Twenty buttons are more than a width
    // of 400 can show, so 15 starts out of view.
    void buttonGroupMarksAndShowsTheValue()
    {
        QVariantList items;
        for (int i = 1; i <= 20; ++i)
            items << i;
        QVariantList selected;
        auto *group = new FormButtonGroup(15, items, [&](const QVariant &v) { selected << v; });
        test::WidgetHost host(group, 400);
        for (SmallButton *button : group->buttons())
            QCOMPARE(button->buttonStyle(), button->text() == u"15"_s ? BtnStyle::red : BtnStyle::white);
        SmallButton *chosen = group->buttonFor(u"15"_s);
        QScrollBar *bar = group->scrollArea()->horizontalScrollBar();
        // The chosen button should come to the left edge, but near the end of the row the bar
        // stops at its maximum, hence the smaller of the two.
        QTRY_COMPARE(bar->value(), qMin(chosen->x(), bar->maximum()));
        // Without this the comparison above would also pass as 0 == 0 if the row did not overflow.
        QVERIFY(bar->value() > 0);
        QTest::mouseClick(group->buttonFor(u"3"_s), Qt::LeftButton);
        QCOMPARE(selected, QVariantList {3});
    }
};

QTEST_MAIN(TestFormInputs)
#include "tst_form_inputs.moc"

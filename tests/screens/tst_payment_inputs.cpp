// The keypad and its key, the payment amount and discount fields and the
// receipt choice: what each reports, the typing filter, the focus rules and
// which receipt options can be picked.
#include "l10n/app_localizations.h"
#include "navigator_fixture.h"
#include "screens/payment/amount_box.h"
#include "screens/payment/payment_discount.h"
#include "screens/payment/payment_input.h"
#include "screens/payment/payment_print_dropdown.h"
#include "test_env.h"
#include "widget/dropdown_box.h"
#include "widget/form_dropdown.h"
#include "widget/numeric_pad.h"
#include "widget/numeric_pad_button.h"
#include "widget/text_controller.h"
#include "widget/theme.h"
#include "widget_host.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// Shows the control in an active window, so that it can take the focus.
struct ActiveHost : test::WidgetHost
{
    explicit ActiveHost(QWidget *control, int width = 1000)
        : WidgetHost(control, width)
    {
        // Qt gives keyboard focus to widgets of the active window, so the tests that wait for
        // onFocus or hasFocus() need this wait first. A window that never becomes active gives
        // only a warning here, and the test's own checks then decide.
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the host window did not become active");
    }
};

} // namespace

// Callbacks capture locals by reference, so the counters, lists and controllers in these slots are
// declared before the host. Locals die in reverse order, which means the control is gone before
// anything it reports to. Keep that order when adding a test.
class TestPaymentInputs : public QObject
{
    Q_OBJECT
    test::TestEnv _env;

private slots:
    // The fixture dies at the end of this body. The tests use nothing of the object itself, only
    // what building it leaves set for the process.
    void initTestCase() { test::NavigatorFixture themed; }
    // Runs before every test function and data row. receiptTextsFollowTheLanguage leaves Spanish
    // or Italian set, while other tests compare English texts, so the language has to be put back
    // each time.
    void init() { AppLocalizations::setCurrent(QLocale(u"en"_s)); }

    // --- keypad ---------------------------------------------------------------

    void keypadReportsEachKeyOnPressDown()
    {
        QStringList keys;
        int backspaces = 0;
        auto *pad = new NumericPad(
            {.onKey = [&](const QString &key) { keys.append(key); }, .onBackspace = [&] { ++backspaces; }});
        test::WidgetHost host(pad);
        for (const QString &label : {u"7"_s, u"."_s, u"5"_s, u"0"_s}) {
            QTest::mousePress(pad->key(label), Qt::LeftButton);
            QTest::mouseRelease(pad->key(label), Qt::LeftButton);
        }
        // Backspace has a callback of its own: after this press the key list still holds its four
        // labels and the separate counter stands at 1.
        QTest::mousePress(pad->key(u"backspace"_s), Qt::LeftButton);
        QCOMPARE(keys, (QStringList {u"7"_s, u"."_s, u"5"_s, u"0"_s}));
        QCOMPARE(backspaces, 1);
        // The key acts when it goes down, before any release.
        QTest::mousePress(pad->key(u"3"_s), Qt::LeftButton);
        QCOMPARE(keys.last(), u"3"_s);
    }

    void keypadLayoutAndHiddenDot()
    {
        int reports = 0;
        auto *pad = new NumericPad({.onKey = [&](const QString &) { ++reports; }, .hideDot = true});
        test::WidgetHost host(pad);
        // A definite size before any geometry is read, so that the column and gap checks below
        // compare laid-out keys.
        pad->resize(350, 460);
        QVERIFY(!pad->key(u"."_s));
        // The grid keeps its shape: "0" stays in the middle of the bottom row.
        const QRect one = pad->key(u"1"_s)->geometry();
        const QRect two = pad->key(u"2"_s)->geometry();
        const QRect zero = pad->key(u"0"_s)->geometry();
        QCOMPARE(zero.left(), two.left());
        // QRect::right() is left + width - 1, hence the extra 1. With a key from 0 to 99 and the
        // next one at 110, 110 - 99 - 1 gives a gap of 10.
        QCOMPARE(two.left() - one.right() - 1, NumericPad::kGap);
        QCOMPARE(one.width(), one.height());
        QVERIFY(pad->key(u"backspace"_s)->geometry().left() > zero.left());
    }

    void disabledKeypadReportsNothing()
    {
        // Both callbacks raise the same counter, so a single 0 covers the digit and the backspace
        // together.
        int reports = 0;
        auto *pad = new NumericPad({.onKey = [&](const QString &) { ++reports; },
            .onBackspace = [&] { ++reports; },
            .disabled = true});
        test::WidgetHost host(pad);
        QTest::mousePress(pad->key(u"5"_s), Qt::LeftButton);
        QTest::mousePress(pad->key(u"backspace"_s), Qt::LeftButton);
        QCOMPARE(reports, 0);
        // QColor keeps alpha as an integer, so half opacity does not come back as exactly 0.5 and
        // the check allows a small tolerance.
        QVERIFY(qAbs(pad->key(u"backspace"_s)->labelColor().alphaF() - 0.5) < 0.01);
        // The flag can be lifted on a live pad. The next press then counts, which also shows that
        // the zero above came from the flag and not from a press that missed its key.
        pad->setDisabledFlag(false);
        QTest::mousePress(pad->key(u"5"_s), Qt::LeftButton);
        QCOMPARE(reports, 1);
    }

    void keyLooks_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("label");
        QTest::addColumn<bool>("reacts");
        QTest::newRow("plain") << false << false << Theme::background << Theme::text << true;
        QTest::newRow("selected") << false << true << Theme::red << QColor(Qt::white) << true;
        QTest::newRow("disabled") << true << false << Theme::withOpacity(Theme::background, 0.5)
                                  << Theme::withOpacity(Theme::text, 0.5) << false;
        // With both flags set the expected colours are those of the plain disabled row, with no
        // red, and the key does not react.
        QTest::newRow("disabled wins over selected") << true << true << Theme::withOpacity(Theme::background, 0.5)
                                                     << Theme::withOpacity(Theme::text, 0.5) << false;
    }
    void keyLooks()
    {
        QFETCH(bool, disabled);
        QFETCH(bool, selected);
        int taps = 0;
        NumericPadButton key({.text = u"4"_s, .onTap = [&] { ++taps; }, .disabled = disabled, .selected = selected});
        QTEST(key.fillColor(), "fill");
        QTEST(key.labelColor(), "label");
        QTEST(key.reacts(), "reacts");
        key.resize(70, 70);
        QTest::mousePress(&key, Qt::LeftButton);
        // reacts() was compared with the row's own column just above, so it can serve here as the
        // expected number of taps: 1 for a live key, 0 for a disabled one.
        QCOMPARE(taps, key.reacts() ? 1 : 0);
    }

    void keyLabelFitsItsKey()
    {
        const QFont font = NumericPadButton::labelFont(u"8"_s, QSize(40, 40));
        // The label may take 60 % of the key's height: 0.6 * 40 is 24 pixels, with half a pixel
        // allowed for font metrics that are not whole numbers.
        QVERIFY(QFontMetricsF(font).height() <= 0.6 * 40 + 0.5);
        // A 200 pixel key would leave room for 120 pixels by the same share, so the 32 found here
        // is an upper limit on the label size.
        QCOMPARE(NumericPadButton::labelFont(u"8"_s, QSize(200, 200)).pixelSize(), 32);
    }

    // --- amount and discount fields -------------------------------------------

    void typedAmountsAreFiltered_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Traced key by key: "12", then the comma turned into a point, then "34"; the 5 would be a
        // third decimal and is dropped, leaving "12.34".
        QTest::newRow("third decimal dropped") << u"12,345"_s << u"12.34"_s;
        QTest::newRow("comma becomes point") << u"1,5"_s << u"1.5"_s;
        QTest::newRow("letter first") << u"a"_s << QString();
        // A refused key does not end the typing. After "1.2" the second point is ignored and the 3
        // still lands as the second decimal, giving "1.23".
        QTest::newRow("second point refused") << u"1.2.3"_s << u"1.23"_s;
        QTest::newRow("sign refused") << u"-5"_s << u"5"_s;
        QTest::newRow("plain") << u"150"_s << u"150"_s;
    }
    void typedAmountsAreFiltered()
    {
        QFETCH(QString, typed);
        TextController controller;
        auto *input = new PaymentInput({.label = u"Cash"_s, .controller = &controller});
        ActiveHost host(input);
        input->box()->edit()->setFocus();
        QTest::keyClicks(input->box()->edit(), typed);
        QTEST(input->box()->edit()->text(), "kept");
        // The controller is what the owner reads, so it must hold the filtered text and not the
        // raw keys.
        QTEST(controller.text(), "kept");
    }

    void pastedTextKeepsOnlyTheLeadingAmount()
    {
        TextController controller;
        auto *input = new PaymentInput({.label = u"Cash"_s, .controller = &controller});
        ActiveHost host(input);
        input->box()->edit()->setFocus();
        // insert() delivers the whole string as one edit, as a paste does. The filter keeps the
        // amount at its start: the comma becomes a point, the third decimal and the currency fall
        // away.
        input->box()->edit()->insert(u"12,345 EUR"_s);
        QCOMPARE(controller.text(), u"12.34"_s);
        input->box()->edit()->selectAll();
        // Typing "-5" leaves "5", because each key is judged alone, but a pasted text that does
        // not start with an amount leaves nothing. The selection is replaced all the same, so the
        // field ends up empty.
        input->box()->edit()->insert(u"x12"_s);
        QCOMPARE(controller.text(), QString());
    }

    void focusLostWithEmptyTextShowsZero_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty") << QString() << u"0"_s;
        QTest::newRow("half") << u"0.5"_s << u"0.5"_s;
    }
    void focusLostWithEmptyTextShowsZero()
    {
        QFETCH(QString, before);
        TextController controller(before);
        int focused = 0;
        auto *input = new PaymentInput({.label = u"Tips"_s, .controller = &controller, .onFocus = [&] { ++focused; }});
        auto *other = new QLineEdit;
        ActiveHost host(input);
        // A second widget in the same window is needed to take the focus away; without it the
        // field would have nowhere to lose it to.
        host.window.layout()->addWidget(other);
        input->box()->edit()->setFocus();
        // The field must have reported its focus before it is taken away again, or the test would
        // not exercise a real loss of focus.
        QTRY_COMPARE(focused, 1);
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QTEST(controller.text(), "after");
        QTEST(input->box()->edit()->text(), "after");
    }

    void readOnlyAndInactiveFieldsStillTakeTheFocus()
    {
        TextController controller(u"3"_s);
        int focused = 0;
        auto *input = new PaymentInput({.label = u"Card"_s,
            .readOnly = true,
            .inactive = true,
            .controller = &controller,
            .onFocus = [&] { ++focused; }});
        ActiveHost host(input);
        // The click lands on the box near its corner and not on the editor; the box has to pass
        // the focus on to its editor.
        QTest::mouseClick(input->box(), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE(focused, 1);
        QVERIFY(input->box()->edit()->hasFocus());
        // Read-only stops the keyboard but not the controller: "9" changes nothing, while
        // setText() below reaches the editor.
        QTest::keyClicks(input->box()->edit(), u"9"_s);
        QCOMPARE(controller.text(), u"3"_s);
        // The owner's keypad changes the text.
        controller.setText(u"35"_s);
        QCOMPARE(input->box()->edit()->text(), u"35"_s);
    }

    void fieldSpacingFollowsPosition_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("above");
        // The first field of a group, or a lone one, keeps 35 pixels above it; fields that follow
        // another keep 12. The left and bottom margins, 40 and 12, do not depend on the position.
        QTest::newRow("single") << int(PaymentInputPosition::single) << 35;
        QTest::newRow("top") << int(PaymentInputPosition::top) << 35;
        QTest::newRow("middle") << int(PaymentInputPosition::middle) << 12;
        QTest::newRow("bottom") << int(PaymentInputPosition::bottom) << 12;
    }
    void fieldSpacingFollowsPosition()
    {
        QFETCH(int, position);
        TextController controller;
        auto *input = new PaymentInput(
            {.label = u"Total"_s, .position = PaymentInputPosition(position), .controller = &controller});
        test::WidgetHost host(input, 1000);
        QTEST(input->layout()->contentsMargins().top(), "above");
        QCOMPARE(input->layout()->contentsMargins().left(), 40);
        QCOMPARE(input->layout()->contentsMargins().bottom(), 12);
    }

    void discountSwitchReportsEveryPress()
    {
        TextController controller(u"10"_s);
        QList<bool> pressed;
        auto *discount = new PaymentDiscount({.label = u"Discount"_s,
            .isPercent = true,
            .readOnly = true,
            .inactive = true,
            .currency = u"EUR"_s,
            .controller = &controller,
            .onPercentChanged = [&](bool percent) { pressed.append(percent); }});
        test::WidgetHost host(discount);
        QCOMPARE(discount->percentButton()->text(), u"%"_s);
        QCOMPARE(discount->currencyButton()->text(), u"EUR"_s);
        QTest::mouseClick(discount->percentButton(), Qt::LeftButton);
        QTest::mouseClick(discount->currencyButton(), Qt::LeftButton);
        // The percent button reports true although percent is already on, and neither readOnly nor
        // inactive silences the two buttons. The owner has to set the new mode itself.
        QCOMPARE(pressed, (QList<bool> {true, false}));
        // The control does not switch by itself.
        QVERIFY(discount->isPercent());
    }

    // --- receipt choice ---------------------------------------------------------

    void receiptOptionsThatCanBePicked_data()
    {
        QTest::addColumn<bool>("canPrint");
        QTest::addColumn<bool>("canPrintDetailed");
        QTest::addColumn<QList<bool>>("enabled"); // none, print, extended
        QTest::newRow("both") << true << true << QList<bool> {true, true, true};
        QTest::newRow("print only") << true << false << QList<bool> {true, true, false};
        // The detailed receipt depends on printing being possible at all, so canPrintDetailed
        // alone enables neither of the two printing options.
        QTest::newRow("detailed without print") << false << true << QList<bool> {true, false, false};
        QTest::newRow("neither") << false << false << QList<bool> {true, false, false};
    }
    void receiptOptionsThatCanBePicked()
    {
        QFETCH(bool, canPrint);
        QFETCH(bool, canPrintDetailed);
        QFETCH(QList<bool>, enabled);
        QList<InvoicePrint> picked;
        auto *dropdown = new PaymentPrintDropdown({.value = InvoicePrint::none,
            .canPrint = canPrint,
            .canPrintDetailed = canPrintDetailed,
            .onChanged = [&](InvoicePrint option) { picked.append(option); }});
        test::WidgetHost host(dropdown);
        auto *model = qobject_cast<QStandardItemModel *>(dropdown->dropdown()->box()->model());
        QVERIFY(model);
        QCOMPARE(model->rowCount(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(model->item(i)->isEnabled(), enabled[i]);
        // A pick of an option that cannot be chosen reaches nobody.
        emit dropdown->dropdown()->box()->picked(int(InvoicePrint::extended));
        // The signal is sent straight from the box, past the disabled item in its list, so the
        // dropdown's own check is what is tested. For "print only" the extended pick is dropped
        // and the list holds just none; for "both" it holds extended, then none.
        emit dropdown->dropdown()->box()->picked(int(InvoicePrint::none));
        QList<InvoicePrint> expected;
        if (enabled[2])
            expected.append(InvoicePrint::extended);
        expected.append(InvoicePrint::none);
        QCOMPARE(picked, expected);
    }

    void receiptChoiceWithoutCallbackCannotBeOpened()
    {
        // Without onChanged nobody could receive a pick, so the box is disabled even though
        // printing is possible. It still shows the text of its value.
        auto *dropdown = new PaymentPrintDropdown({.value = InvoicePrint::print, .canPrint = true});
        test::WidgetHost host(dropdown);
        QVERIFY(!dropdown->dropdown()->box()->isEnabled());
        QCOMPARE(dropdown->dropdown()->box()->shownText(), u"Print the receipt"_s);
    }

    void receiptTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("en") << u"en"_s
                            << QStringList {u"Do not print the receipt"_s, u"Print the receipt"_s,
                                   u"Print a detailed receipt"_s};
        QTest::newRow("es") << u"es"_s
                            << QStringList {u"No imprimir ticket"_s, u"Imprimir ticket"_s,
                                   u"Imprimir ticket completo"_s};
        QTest::newRow("it") << u"it"_s
                            << QStringList {u"Non stampare lo scontrino"_s, u"Stampa lo scontrino"_s,
                                   u"Stampa scontrino dettagliato"_s};
    }
    void receiptTextsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        // The empty callback matters: a dropdown without one is disabled, as the test above shows.
        auto *dropdown = new PaymentPrintDropdown({.canPrint = true, .canPrintDetailed = true, .onChanged = [](InvoicePrint) {}});
        test::WidgetHost host(dropdown);
        // The language changes after the dropdown is built, so the entries must be translated
        // again on a live control. Pending events are handled before they are read.
        AppLocalizations::setCurrent(QLocale(language));
        QCoreApplication::processEvents();
        QStringList shown;
        for (const DropdownEntry &entry : dropdown->dropdown()->box()->entries())
            shown.append(entry.text);
        QCOMPARE(shown, texts);
    }
};

QTEST_MAIN(TestPaymentInputs)
#include "tst_payment_inputs.moc"

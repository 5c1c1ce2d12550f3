/*
 * Clicks the keys of a PinForm in a real window and checks what reaches its callback and what the
 * form then shows. The callback leads to a PinOwner, which logs the PIN and either answers at once
 * or waits for release(), so a test can look at the form while an answer is pending. A fresh owner
 * and window are made before each test and data row. The later tests leave the entry aside and
 * check the keypad's layout, key sizes and label fonts.
 */
#include "navigator_fixture.h"
#include "screens/pin/num_pad.h"
#include "screens/pin/num_pad_button.h"
#include "screens/pin/pin_form.h"
#include "screens/pin/pin_input.h"
#include "test_env.h"
#include "widget/loader.h"

#include <QCoroSignal>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;

namespace {

// The owner of the pad: records each PIN it is handed and answers, at once
// or when the test releases it.
class PinOwner : public QObject
{
    Q_OBJECT
public:
    // The PIN is taken by value, so it lives in the coroutine frame across the wait. It is logged
    // before any suspension, while the answer is read only after it.
    QCoro::Task<QString> check(QString pin)
    {
        calls.append(pin);
        // The flag is read once, on entry. A signal isn't remembered, so release() has an effect
        // only on a check already waiting here.
        if (hold)
            co_await qCoro(this, &PinOwner::released);
        co_return answer;
    }
    void release() { emit released(); }

    QStringList calls;
    // Left unset it is a null string, which compares equal to an empty entry.
    QString answer;
    bool hold = false;

signals:
    void released();
};

} // namespace

// QtTest runs the private slots as tests and pairs a slot with its _data namesake; the helpers are
// not slots, so they are not run.
class TestPinForm : public QObject
{
    Q_OBJECT

    test::TestEnv _env;
    std::unique_ptr<QWidget> _window;
    std::unique_ptr<PinOwner> _owner;
    // Not owned: the layout parents the form to the window, so it dies with the window and show()
    // must set it again.
    PinForm *_form = nullptr;

    // A pad in a shown window of the given size, in a column as wide as the
    // sign-in screens' column.
    void show(QSize window, const QString &title = {})
    {
        // A second call within a test deletes the earlier window together with its form; the owner
        // stays the same.
        _window = std::make_unique<QWidget>();
        _window->resize(window);
        auto *layout = new QVBoxLayout(_window.get());
        // The callback keeps a raw pointer, so the owner must exist before this runs and outlive
        // the form.
        _form = new PinForm(title, [owner = _owner.get()](QString pin) { return owner->check(pin); });
        _form->setFixedWidth(280);
        layout->addWidget(_form, 0, Qt::AlignHCenter);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    void press(const QString &key)
    {
        // The last key has an empty label but is found as "backspace"; the others used here go by
        // their label.
        NumPadButton *button = _form->numPad()->key(key);
        QVERIFY2(button, qPrintable(key));
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    }

    void type(const QString &digits)
    {
        for (const QChar digit : digits)
            press(QString(digit));
    }

    int filled() const { return _form->input()->filledCount(); }

private slots:
    void initTestCase() { test::NavigatorFixture themed; }
    void init()
    {
        _owner = std::make_unique<PinOwner>();
        show(QSize(800, 800));
    }
    void cleanup()
    {
        // The window goes first because its form's callback points at the owner. Member
        // destruction would run the other way round.
        _window.reset();
        _owner.reset();
        test::settle();
    }

    void fourDigitsGoToTheOwnerOnce()
    {
        _owner->hold = true;
        type(u"123"_s);
        QVERIFY(_owner->calls.isEmpty());
        QCOMPARE(filled(), 3);
        press(u"4"_s);
        QCOMPARE(_owner->calls, QStringList {u"1234"_s});
        // The squares stay full while the owner works.
        QCOMPARE(filled(), 4);
        QCOMPARE(_form->pin(), u"1234"_s);
        _owner->release();
        // Polls, since the resumed check may reach the form only in a later turn of the event
        // loop.
        QTRY_COMPARE(_form->pin(), QString());
        QCOMPARE(filled(), 0);
        QCOMPARE(_owner->calls.size(), 1);
    }

    void ownersAnswerBecomesTheEntry_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("filled");
        QTest::newRow("empty clears") << QString() << 0;
        QTest::newRow("same digits stay") << u"1234"_s << 4;
        QTest::newRow("shorter") << u"12"_s << 2;
    }
    void ownersAnswerBecomesTheEntry()
    {
        QFETCH(QString, answer);
        QFETCH(int, filled);
        _owner->answer = answer;
        type(u"1234"_s);
        QTRY_COMPARE(_form->pin(), answer);
        // The fetched local hides the member function, hence this->.
        QCOMPARE(this->filled(), filled);
        // The next digit goes on from the answer.
        press(u"9"_s);
        // The rows give "9", "12349" and "129": a full entry still takes a digit.
        QCOMPARE(_form->pin(), answer + u'9');
    }

    void digitWhileTheOwnerWorksIsOverwritten()
    {
        _owner->hold = true;
        type(u"1234"_s);
        press(u"5"_s);
        // The fifth digit enters the text but fills no square and starts no second check; the
        // answer then replaces all five.
        QCOMPARE(_form->pin(), u"12345"_s);
        QCOMPARE(filled(), 4);
        QCOMPARE(_owner->calls.size(), 1);
        _owner->release();
        QTRY_COMPARE(_form->pin(), QString());
        QCOMPARE(_owner->calls.size(), 1);
    }

    void backspaceAndClear()
    {
        press(u"backspace"_s);
        QCOMPARE(_form->pin(), QString());
        type(u"12"_s);
        press(u"backspace"_s);
        QCOMPARE(_form->pin(), u"1"_s);
        QCOMPARE(filled(), 1);
        // "1" plus "23" makes three digits, one short of a call to the owner.
        type(u"23"_s);
        press(u"Clear"_s);
        QCOMPARE(_form->pin(), QString());
        QCOMPARE(filled(), 0);
        press(u"Clear"_s);
        QCOMPARE(_form->pin(), QString());
        QVERIFY(_owner->calls.isEmpty());
    }

    void keyActsWhenPressedDown()
    {
        NumPadButton *seven = _form->numPad()->key(u"7"_s);
        QTest::mousePress(seven, Qt::LeftButton);
        QCOMPARE(_form->pin(), u"7"_s);
        QTest::mouseRelease(seven, Qt::LeftButton);
        QCOMPARE(_form->pin(), u"7"_s);
    }

    void busyReplacesTheKeypad()
    {
        _form->setBusy(true);
        QVERIFY(!_form->numPad()->isVisible());
        QVERIFY(_form->loader()->isVisible());
        _form->setBusy(false);
        QVERIFY(_form->numPad()->isVisible());
        QVERIFY(!_form->loader()->isVisible());
    }

    void titleShowsOnlyWhenGiven()
    {
        QVERIFY(!_form->input()->titleLabel()->isVisible());
        _form->setTitle(u"Enter PIN"_s);
        QVERIFY(_form->input()->titleLabel()->isVisible());
        QCOMPARE(_form->input()->titleLabel()->text(), u"Enter PIN"_s);
    }

    void keypadLayout()
    {
        const QStringList expected {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s,
            u"Clear"_s, u"0"_s, QString()};
        const auto &keys = _form->numPad()->keys();
        QCOMPARE(keys.size(), 12);
        for (int i = 0; i < keys.size(); ++i) {
            QCOMPARE(keys.at(i)->label(), expected.at(i));
            QVERIFY(keys.at(i)->hasAction());
        }
        QCOMPARE(keys.last()->iconName(), u"backspace"_s);
        // Three to a row, 24 pixels apart both ways (12 with the small keys
        // of a short window), sharing the width.
        const int gap = _form->numPad()->largeKeys() ? NumPad::kGap : NumPad::kShortGap;
        for (int i = 0; i < keys.size(); ++i) {
            const QRect key = keys.at(i)->geometry();
            QCOMPARE(key.y(), (i / 3) * (key.height() + gap));
            // QRect::right() is x + width - 1, hence the extra 1. The slack covers widths that
            // don't divide evenly: 280 less two gaps of 24 leaves 232, or 77.33 a key.
            if (i % 3)
                QVERIFY(qAbs(key.x() - keys.at(i - 1)->geometry().right() - 1 - gap) <= 1);
        }
        QVERIFY(keys.at(2)->geometry().right() >= _form->numPad()->width() - 2);
    }

    void keySizeFollowsTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("large");
        QTest::newRow("wide and tall") << QSize(800, 800) << true;
        QTest::newRow("wide and short") << QSize(800, 700) << false;
        // Together the rows place the change to large keys above 760 and up to 800 for a width of
        // 800, and above 790 and up to 800 for 600.
        QTest::newRow("wide at 760") << QSize(800, 760) << false;
        QTest::newRow("narrow and tall") << QSize(600, 800) << true;
        QTest::newRow("narrow at 790") << QSize(600, 790) << false;
    }
    void keySizeFollowsTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(bool, large);
        show(window);
        QCOMPARE(_form->numPad()->largeKeys(), large);
        for (NumPadButton *key : _form->numPad()->keys()) {
            QCOMPARE(key->large(), large);
            // Large keys are square, small ones 4:3: a width of 76 gives a height of 57.
            const int expectedHeight = large ? key->width() : qRound(key->width() * 3.0 / 4.0);
            QCOMPARE(key->height(), expectedHeight);
        }
        // The rows close up with the small keys, so that the last one stays
        // in a short window.
        const auto &keys = _form->numPad()->keys();
        QCOMPARE(
            keys.at(3)->y() - keys.at(0)->geometry().bottom() - 1, large ? NumPad::kGap : NumPad::kShortGap);
        // A resize of the window that flips the class changes the keys.
        _window->resize(window.width(), large ? 600 : 900);
        QTRY_COMPARE(_form->numPad()->largeKeys(), !large);
        NumPadButton *key = _form->numPad()->keys().first();
        QTRY_COMPARE(key->height(), !large ? key->width() : qRound(key->width() * 3.0 / 4.0));
    }

    void labelFontFitsTheKey()
    {
        const QFont one = NumPadButton::labelFont(u"5"_s, QSize(100, 100));
        QCOMPARE(one.pixelSize(), 32);
        QCOMPARE(one.letterSpacing(), 1.0);
        const QFont word = NumPadButton::labelFont(u"Clear"_s, QSize(200, 150));
        QCOMPARE(word.pixelSize(), 18);
        // Qt stores letter spacing in steps of 1/64, about 0.016, so -0.7 comes back slightly off
        // while 1.0 is exact.
        QVERIFY(qAbs(word.letterSpacing() + 0.7) < 0.02);
        // A small key shrinks the label to 60 % of its width.
        const QFont shrunk = NumPadButton::labelFont(u"Clear"_s, QSize(40, 30));
        QVERIFY(shrunk.pixelSize() < 18);
        // The limit is 24 pixels, plus one for rounding.
        QVERIFY(QFontMetricsF(shrunk).horizontalAdvance(u"Clear"_s) <= 0.6 * 40 + 1);
    }
};

// The .moc include below is needed because the Q_OBJECT classes are declared in this source file.
QTEST_MAIN(TestPinForm)
#include "tst_pin_form.moc"

#pragma once

#include <QWidget>

#include <functional>

namespace quelby {

class FormInput;
class NumericPad;
class SmallButton;
class WideWatcher;

// What the weight and the price prompt share: one labelled field with the
// hint "0"; in a wide window the field is read-only and fed by the keypad
// under it, whose first key replaces the shown value; in a narrow one the
// system keyboard types into it through the prompt's filter. The footer has
// "Cancel" at the left and "Continue" taking the rest. "Continue" closes the
// prompt and hands the value on only when the value is above 0; "Cancel"
// closes it and then runs the cancel callback when there is one.
class MenuKeypadPrompt : public QWidget
{
    Q_OBJECT
public:
    FormInput *input() const { return _input; }
    NumericPad *pad() const { return _pad; }
    SmallButton *cancelButton() const { return _cancel; }
    SmallButton *continueButton() const { return _continue; }
    QString text() const;
    // The next keypad key replaces the whole text.
    bool firstKey() const { return _firstKey; }

    // What the keypad's keys do.
    void pressKey(const QString &key);
    void pressBackspace();
    void pressContinue();
    void pressCancel();

protected:
    struct Setup
    {
        QString initialText {};
        bool hideDot = false;
        int narrowHeight = 200;
        std::optional<int> wideMaxWidth {};
        std::function<QString(const QString &)> filter {};
        std::function<QString()> label {};
        std::function<void()> onCancel {};
    };

    MenuKeypadPrompt(Setup setup, QWidget *parent);

    void setText(const QString &text);
    // The owner's rule for a keypad key; called with the first-key flag
    // already handled for the weight prompt, raw for the price prompt.
    virtual void applyKey(const QString &key) = 0;
    // Hands a valid value on; false when the text is not above 0.
    virtual bool accept() = 0;
    void clearFirstKey() { _firstKey = false; }

private:
    void applyWide(bool wide);

    Setup _setup;
    bool _firstKey = true;
    FormInput *_input;
    NumericPad *_pad;
    SmallButton *_cancel;
    SmallButton *_continue;
    WideWatcher *_wide;
};

} // namespace quelby

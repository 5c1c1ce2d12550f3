/*
 * Builds a one-number prompt and switches it between keypad entry and typing straight into the
 * field. Pad keys go through pressKey to the subclass's applyKey, which can write back with
 * setText, while backspace is handled here and "Continue" ends in the subclass's accept. Both ways
 * of typing share the text held by the field, so a change of window width keeps what was entered.
 */
#include "screens/menu/menu_keypad_prompt.h"

#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/form_input.h"
#include "widget/numeric_pad.h"
#include "widget/small_button.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr int kWideHeight = 520;
constexpr int kPadHeight = 300;

QString fillInTheField(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (text.isEmpty() || !ok || !(value > 0))
        return MenuKeypadPrompt::tr("Fill in the field");
    return {};
}
} // namespace

MenuKeypadPrompt::MenuKeypadPrompt(Setup setup, QWidget *parent)
    : QWidget(parent)
    , _setup(std::move(setup))
{
    FormInput::Options field;
    field.value = _setup.initialText;
    field.hint = u"0"_s;
    field.maxLines = 1;
    field.top = 0;
    field.keyboardType = _setup.hideDot ? KeyboardType::number : KeyboardType::decimal;
    if (_setup.filter)
        field.inputFormatters = {_setup.filter};
    field.validator = fillInTheField;
    field.label = _setup.label ? _setup.label() : QString();
    _input = new FormInput(std::move(field));
    // An error on show stays, checked again in the new language by the field.
    followLanguage(_input, [this] {
        if (_input->caption())
            _input->caption()->setText(_setup.label ? _setup.label() : QString());
    });

    _pad = new NumericPad({.onKey = [this](const QString &key) { pressKey(key); },
        .onBackspace = [this] { pressBackspace(); },
        .disabled = false,
        .hideDot = _setup.hideDot});
    _pad->setFixedHeight(kPadHeight);

    _cancel = new SmallButton({.action = [this] { pressCancel(); }, .style = BtnStyle::white, .fontSize = 18});
    _continue = new SmallButton({.action = [this] { pressContinue(); }, .style = BtnStyle::green, .fontSize = 18});
    followLanguage(_cancel, [this] {
        _cancel->setText(tr("Cancel"));
        _continue->setText(tr("Continue"));
    });
    auto *footer = new QHBoxLayout;
    footer->setSpacing(12);
    footer->addWidget(_cancel);
    footer->addWidget(_continue, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);
    column->addWidget(_input);
    column->addWidget(_pad);
    column->addStretch();
    column->addLayout(footer);

    _wide = new WideWatcher(this);
    connect(_wide, &WideWatcher::wideChanged, this, &MenuKeypadPrompt::applyWide);
    // Called once by hand so the limits and the pad are right before any wideChanged arrives.
    applyWide(_wide->wide());
}

QString MenuKeypadPrompt::text() const
{
    return _input->text();
}

void MenuKeypadPrompt::setText(const QString &text)
{
    _input->setText(text);
}

void MenuKeypadPrompt::pressKey(const QString &key)
{
    applyKey(key);
}

void MenuKeypadPrompt::pressBackspace()
{
    const QString current = text();
    // Returning here leaves the first-key flag set, as nothing was edited.
    if (current.isEmpty())
        return;
    // A first backspace clears the whole preset value; later ones take one character, "12.5" to
    // "12.".
    setText(_firstKey ? QString() : current.left(current.size() - 1));
    _firstKey = false;
}

void MenuKeypadPrompt::pressContinue()
{
    accept();
}

void MenuKeypadPrompt::pressCancel()
{
    // Copied out first, so the callback can still run if dismissing destroys the prompt and _setup
    // with it.
    std::function<void()> onCancel = _setup.onCancel;
    dismissPromptDialog(this);
    if (onCancel)
        onCancel();
}

void MenuKeypadPrompt::applyWide(bool wide)
{
    _input->setReadOnly(wide);
    _pad->setVisible(wide);
    if (wide) {
        setMaximumHeight(kWideHeight);
        setMaximumWidth(_setup.wideMaxWidth.value_or(QWIDGETSIZE_MAX));
    } else {
        setMaximumHeight(_setup.narrowHeight);
        // Lifts a width limit that an earlier wide layout may have set.
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

} // namespace quelby

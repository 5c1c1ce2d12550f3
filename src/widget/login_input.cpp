#include "login_input.h"

#include "theme.h"
#include "wide_watcher.h"

namespace quelby {

LoginInput::LoginInput(Options options, QWidget *parent)
    : QLineEdit(options.value, parent)
    , _wide(new WideWatcher(this))
{
    setProperty("loginField", true);
    setPlaceholderText(options.hint);
    setReadOnly(options.readOnly);
    if (options.obscure) {
        setEchoMode(QLineEdit::Password);
        setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    }
    setError(options.error);
    if (options.onChanged)
        connect(this, &QLineEdit::textEdited, this, std::move(options.onChanged));
    const auto apply = [this](bool wide) { Theme::setStyleProperty(this, "wide", wide); };
    connect(_wide, &WideWatcher::wideChanged, this, apply);
    apply(_wide->wide());
}

void LoginInput::setError(bool error)
{
    _error = error;
    Theme::setStyleProperty(this, "error", error);
}

} // namespace quelby

/*
 * Builds a line edit from an options record and keeps its hint readable. A change of window width,
 * a text change, a resize and a new hint lead to the same measuring step, which puts a smaller
 * font size in the widget's own style sheet or empties that sheet. Colours go through dynamic
 * style properties instead, so the two do not overwrite each other.
 */
#include "login_input.h"

#include "theme.h"
#include "wide_watcher.h"

#include <QStyle>
#include <QStyleOptionFrame>

using namespace Qt::StringLiterals;

namespace quelby {

LoginInput::LoginInput(Options options, QWidget *parent)
    : QLineEdit(options.value, parent)
    , _wide(new WideWatcher(this))
{
    setProperty("loginField", true);
    setMaxLength(kMaxLength);
    setReadOnly(options.readOnly);
    if (options.obscure) {
        setEchoMode(QLineEdit::Password);
        setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    }
    setError(options.error);
    // textEdited reports only the user's edits, so setText() from code does not call onChanged;
    // textChanged below covers both.
    if (options.onChanged)
        connect(this, &QLineEdit::textEdited, this, std::move(options.onChanged));
    const auto apply = [this](bool wide) {
        Theme::setStyleProperty(this, "wide", wide);
        fitHint();
    };
    connect(_wide, &WideWatcher::wideChanged, this, apply);
    connect(this, &QLineEdit::textChanged, this, &LoginInput::fitHint);
    apply(_wide->wide());
    setHint(options.hint);
}

void LoginInput::setHint(const QString &hint)
{
    setPlaceholderText(hint);
    fitHint();
}

void LoginInput::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    fitHint();
}

void LoginInput::fitHint()
{
    // The field's own sheet only ever holds the smaller hint size: without
    // it the font is the look's, 18 pixels in a wide window and 15 in a
    // narrow one.
    const int look = _wide->wide() ? 18 : 15;
    constexpr int kSmallest = 11;
    QString sheet;
    if (text().isEmpty() && !placeholderText().isEmpty()) {
        QStyleOptionFrame option;
        initStyleOption(&option);
        // The line edit keeps 2 pixels each side inside its contents.
        const int room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width()
            - textMargins().left() - textMargins().right() - 4;
        // Measure from the full look size, not the current font, which an earlier sheet may have
        // shrunk; otherwise the hint could not grow back. A result of 14 in a wide window writes
        // 14px, and a result of 18 leaves the sheet empty.
        QFont font = this->font();
        font.setPixelSize(look);
        const int size = Theme::fitted(font, placeholderText(), room, kSmallest).pixelSize();
        if (size < look)
            sheet = u"QLineEdit { font-size: %1px; }"_s.arg(size);
    }
    // This runs on each text change, and setting a sheet makes Qt restyle the widget, so an
    // unchanged one is skipped.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

void LoginInput::setError(bool error)
{
    _error = error;
    Theme::setStyleProperty(this, "error", error);
}

} // namespace quelby

/*
 * Draws a captioned amount field and keeps its line edit in step with a shared text controller.
 * Typing goes through edited(), which filters the text and hands it to the controller; a change
 * made elsewhere comes back through textChanged. The event filter watches the inner edit's focus,
 * and a box built without a controller keeps its text in the edit alone.
 */
#include "screens/payment/amount_box.h"

#include "helpers/amount_input.h"
#include "widget/text_controller.h"
#include "widget/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace quelby {

AmountBox::AmountBox(const QString &label, bool readOnly, bool inactive, TextController *controller,
    std::function<void()> onFocus, QWidget *parent)
    : QFrame(parent)
    , _controller(controller)
    , _onFocus(std::move(onFocus))
    , _inactive(inactive)
{
    setFixedHeight(kHeight);
    setCursor(Qt::IBeamCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    _captionRow = new QHBoxLayout;
    _captionRow->setSpacing(6);
    _label = Theme::label(label, 18, Theme::text, QFont::Medium);
    _captionRow->addWidget(_label);
    // The caption was added while this row had no parent; joining the box's layout is what makes
    // the box own it.
    row->addLayout(_captionRow);
    _edit = new QLineEdit(this);
    _edit->setFrame(false);
    _edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _edit->setFont(Theme::font(20, QFont::Medium));
    _edit->setMinimumWidth(60);
    _edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    _edit->setStyleSheet(u"QLineEdit { background: transparent; border: none; }"_s);
    _edit->setReadOnly(readOnly);
    if (!readOnly)
        _edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
    // textChanged reports later changes only, so the starting text is copied by hand.
    if (_controller)
        _edit->setText(_controller->text());
    row->addWidget(_edit, 1);
    _edit->installEventFilter(this);

    connect(_edit, &QLineEdit::textEdited, this, &AmountBox::edited);
    if (_controller) {
        connect(_controller, &TextController::textChanged, this, [this](const QString &text) {
            // setText() moves the cursor to the end, so the echo of the user's own typing must not
            // reach the edit.
            if (_edit->text() != text)
                _edit->setText(text);
        });
    }
    applyLook();
}

bool AmountBox::isReadOnly() const
{
    return _edit->isReadOnly();
}

void AmountBox::edited(const QString &text)
{
    const QString kept = filterAmountInput(text);
    if (kept != text) {
        // Read before setText() moves the cursor, and capped to the shorter text: if "12x" is cut
        // to "12", position 3 becomes 2.
        const int cursor = qMin(_edit->cursorPosition(), int(kept.size()));
        _edit->setText(kept);
        _edit->setCursorPosition(cursor);
    }
    if (_controller)
        _controller->setText(kept);
}

bool AmountBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _edit) {
        if (event->type() == QEvent::FocusIn) {
            if (_onFocus)
                _onFocus();
        } else if (event->type() == QEvent::FocusOut) {
            // Set through the controller where there is one, so the owner sees the "0" too and the
            // edit follows by textChanged. Switching to another window also counts as losing the
            // focus.
            if (_controller && _controller->text().isEmpty())
                _controller->setText(u"0"_s);
            else if (!_controller && _edit->text().isEmpty())
                _edit->setText(u"0"_s);
        }
    }
    // The focus events are only observed; the edit must still get them to show its cursor.
    return QFrame::eventFilter(watched, event);
}

void AmountBox::mousePressEvent(QMouseEvent *event)
{
    _edit->setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(event);
}

void AmountBox::applyLook()
{
    const QString fill = _inactive ? u"#EAEAEA"_s : u"white"_s;
    const QString border = _inactive ? u"#DDDDDD"_s : Theme::greenBorder.name();
    setObjectName(u"amountField"_s);
    // The object name limits the rule to this box. A QLabel is a QFrame too, so a plain QFrame
    // rule would put a border round the caption.
    setStyleSheet(u"QFrame#amountField { background: %1; border: 1px solid %2; border-radius: 10px; }"_s.arg(
        fill, border));
    auto *opacity = _label;
    Theme::setLabelColor(opacity, _inactive ? Theme::withOpacity(Theme::text, 0.5) : Theme::text);
}

} // namespace quelby

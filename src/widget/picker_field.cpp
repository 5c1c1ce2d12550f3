#include "picker_field.h"

#include "helpers/clock.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>

namespace quelby {

PickerField::PickerField(
    const QString &caption, int left, int top, int flex, bool disabled, const Clock *clock, QWidget *parent)
    : FormFieldFrame(caption, left, top, flex, parent)
    , _line(new QLineEdit)
    , _clock(clock ? clock : &Clock::system())
    , _disabled(disabled)
{
    _line->setReadOnly(true);
    _line->setProperty("pickerField", true);
    _line->setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    _line->installEventFilter(this);
    setField(_line);
}

void PickerField::setPickerDisabled(bool disabled)
{
    _disabled = disabled;
    _line->setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QString PickerField::shownText() const
{
    return _line->text();
}

void PickerField::setShownText(const QString &text)
{
    _line->setText(text);
    fitText();
}

void PickerField::fitText()
{
    // The text's width, the line's own margin of 2 pixels at each side and
    // its text margins, within the style's frame and the style sheet's
    // padding and border.
    const QMargins margins = _line->textMargins();
    const QSize text(
        _line->fontMetrics().horizontalAdvance(_line->text()) + 4 + margins.left() + margins.right(),
        _line->fontMetrics().height());
    QStyleOptionFrame option;
    option.initFrom(_line);
    option.lineWidth
        = _line->hasFrame() ? _line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, _line) : 0;
    _line->setMinimumWidth(
        _line->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, _line).width());
}

bool PickerField::eventFilter(QObject *watched, QEvent *event)
{
    // The style sheet gives the font and padding when it polishes the line,
    // and again when the window turns wide or narrow.
    if (watched == _line && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fitText();
    if (watched == _line && !_disabled) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && _line->rect().contains(mouse->position().toPoint()))
                open();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                open();
                return true;
            }
        }
    }
    return FormFieldFrame::eventFilter(watched, event);
}

} // namespace quelby

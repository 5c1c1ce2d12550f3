#include "picker_field.h"

#include "helpers/clock.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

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
}

bool PickerField::eventFilter(QObject *watched, QEvent *event)
{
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

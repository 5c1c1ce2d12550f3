#include "time_picker_popup.h"

#include "icon_small_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimeEdit>

namespace quelby {

TimePickerPopup::TimePickerPopup(QTime initial, std::function<void(QTime)> onPicked, QWidget *parent)
    : PopupFrame(parent)
    , _editor(new QTimeEdit(initial))
    , _onPicked(std::move(onPicked))
{
    // Always 24 hours, whatever the system's setting.
    _editor->setDisplayFormat(QStringLiteral("HH:mm"));
    _editor->setProperty("pickerTime", true);
    _editor->setWrapping(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(_editor);
    // The step arrows are tapped: two of them a finger high each.
    _editor->setMinimumHeight(2 * kTarget);
    // The button tints its icon whole, so the tick is drawn alone (the
    // filled "ok" disc would become a plain dot).
    auto *tick = new IconSmallButton({.icon = QStringLiteral("tick"),
        .action = [this] { confirm(); },
        .fontSize = 24,
        .height = 56,
        .style = IconBtnStyle::main});
    tick->setMinimumWidth(kTarget);
    row->addWidget(tick);
}

void TimePickerPopup::confirm()
{
    auto onPicked = _onPicked;
    const QTime time = _editor->time();
    close();
    if (onPicked)
        onPicked(time);
}

void TimePickerPopup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        confirm();
        return;
    }
    PopupFrame::keyPressEvent(event);
}

void TimePickerPopup::showUnder(QWidget *anchor)
{
    PopupFrame::showUnder(anchor, _editor);
}

} // namespace quelby

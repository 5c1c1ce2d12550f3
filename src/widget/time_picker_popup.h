#pragma once

#include "popup_frame.h"
#include "touch_target.h"

#include <QTime>

#include <functional>

class QTimeEdit;

namespace quelby {

// The 24-hour time picker of the time fields: hours and minutes in a popup
// under the field, confirmed by the tick button or Enter; a click outside
// or Escape cancels.
class TimePickerPopup : public PopupFrame
{
    Q_OBJECT
public:
    // The least side of what is tapped, in pixels: a finger's size.
    static constexpr int kTarget = kTouchTarget;

    TimePickerPopup(QTime initial, std::function<void(QTime)> onPicked, QWidget *parent = nullptr);

    QTimeEdit *editor() const { return _editor; }
    // Confirms the time shown.
    void confirm();

    void showUnder(QWidget *anchor);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTimeEdit *_editor;
    std::function<void(QTime)> _onPicked {};
};

} // namespace quelby

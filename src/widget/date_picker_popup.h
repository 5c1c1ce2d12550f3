#pragma once

#include "popup_frame.h"
#include "touch_target.h"
#include <QDate>

#include <functional>

class QCalendarWidget;

namespace quelby {

// The day picker of the date fields: a calendar in a popup under the field.
// A click on a day confirms it; a click outside or Escape cancels.
class DatePickerPopup : public PopupFrame
{
    Q_OBJECT
public:
    // The side of a day or an arrow, in pixels: a finger's size.
    static constexpr int kTarget = kTouchTarget;

    DatePickerPopup(QDate initial, QDate first, QDate last, std::function<void(QDate)> onPicked,
        QWidget *parent = nullptr);

    QCalendarWidget *calendar() const { return _calendar; }
    // Confirms the day as if the user had clicked it.
    void pick(QDate day);

    void showUnder(QWidget *anchor);

private:
    QCalendarWidget *_calendar;
    std::function<void(QDate)> _onPicked {};
};

} // namespace quelby

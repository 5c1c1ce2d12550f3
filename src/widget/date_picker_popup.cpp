/*
 * Wraps a calendar in a popup, keeps it within the caller's date range and hands one chosen day to
 * a callback. The calendar's signals and outside callers all go through pick(), which checks the
 * day, closes the popup and only then calls back.
 */
#include "date_picker_popup.h"

#include <QCalendarWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelby {

DatePickerPopup::DatePickerPopup(
    QDate initial, QDate first, QDate last, std::function<void(QDate)> onPicked, QWidget *parent)
    : PopupFrame(parent)
    , _calendar(new QCalendarWidget)
    , _onPicked(std::move(onPicked))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(_calendar);
    _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    _calendar->setGridVisible(false);
    _calendar->setFirstDayOfWeek(Qt::Monday);
    // An invalid first or last day leaves that end of the range at the calendar's own limit.
    if (first.isValid())
        _calendar->setMinimumDate(first);
    if (last.isValid())
        _calendar->setMaximumDate(last);
    _calendar->setSelectedDate(initial);
    // The days and the month arrows are tapped on a touch screen: each a
    // finger wide and high (the day grid stretches to the calendar's size).
    _calendar->setMinimumSize(7 * kTarget, 8 * kTarget);
    for (auto *control : _calendar->findChildren<QToolButton *>())
        control->setMinimumSize(kTarget, kTarget);
    connect(_calendar, &QCalendarWidget::clicked, this, &DatePickerPopup::pick);
    // Enter on a selected day arrives through activated; clicked reports only the mouse.
    connect(_calendar, &QCalendarWidget::activated, this, &DatePickerPopup::pick);
}

void DatePickerPopup::pick(QDate day)
{
    if (!day.isValid() || day < _calendar->minimumDate() || day > _calendar->maximumDate())
        return;
    // Copied before close(), so the call needs no member even if closing deletes the popup.
    auto onPicked = _onPicked;
    close();
    if (onPicked)
        onPicked(day);
}

void DatePickerPopup::showUnder(QWidget *anchor)
{
    PopupFrame::showUnder(anchor, _calendar);
}

} // namespace quelby

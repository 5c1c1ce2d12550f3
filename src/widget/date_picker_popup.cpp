#include "date_picker_popup.h"

#include <QCalendarWidget>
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
    if (first.isValid())
        _calendar->setMinimumDate(first);
    if (last.isValid())
        _calendar->setMaximumDate(last);
    _calendar->setSelectedDate(initial);
    connect(_calendar, &QCalendarWidget::clicked, this, &DatePickerPopup::pick);
    connect(_calendar, &QCalendarWidget::activated, this, &DatePickerPopup::pick);
}

void DatePickerPopup::pick(QDate day)
{
    if (!day.isValid() || day < _calendar->minimumDate() || day > _calendar->maximumDate())
        return;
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

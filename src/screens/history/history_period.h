#pragma once

#include "widget/date_picker_popup.h"

#include <QPointer>
#include <QPushButton>

namespace quelby {

class Clock;
class HistoryProvider;
class WideWatcher;

// The day of the receipt history as a text button: "Today", or the day in
// the pattern "MMM d, yyyy" with English month names in every language. A
// tap opens the day picker, from January 1 of the previous year to today.
class HistoryPeriod : public QPushButton
{
    Q_OBJECT
public:
    HistoryPeriod(HistoryProvider &history, const Clock &clock, QWidget *parent = nullptr);

    // The text for the store's day seen on `today`.
    static QString dayText(const QDate &day, const QDate &today);
    // Opens the day picker under the button.
    DatePickerPopup *openPicker();
    DatePickerPopup *picker() const { return _picker; }

private:
    void refresh();

    HistoryProvider &_history;
    const Clock &_clock;
    WideWatcher *_wide;
    QPointer<DatePickerPopup> _picker;
};

} // namespace quelby

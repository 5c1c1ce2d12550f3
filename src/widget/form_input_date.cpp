/*
 * Turns a stored date text into the day shown and the day the picker opens on, and turns a pick
 * back into a text for onChanged. The two texts stay apart: _options.value holds what the caller
 * gave or the field reported, while the line holds the shown form. An unreadable value shows today
 * but stays as given until a pick or setValue replaces it.
 */
#include "form_input_date.h"

#include "date_picker_popup.h"
#include "helpers/clock.h"
#include "models/helpers/date_text.h"

#include <QLineEdit>

namespace quelby {

namespace {
bool isNoDate(const QString &value)
{
    return value.isEmpty() || value == FormInputDate::kNoDate;
}
} // namespace

FormInputDate::FormInputDate(Options options, QWidget *parent)
    : PickerField(options.label, 0, 10, options.flex, options.disabled, options.clock, parent)
    , _options(std::move(options))
{
    setShownText(shownFor(_options.value, clock().now().date()));
}

QString FormInputDate::shownFor(const QString &value, QDate today)
{
    if (isNoDate(value))
        return {};
    const QDateTime read = parseDateText(value);
    const QDate day = read.isValid() ? read.date() : today;
    return day.toString(QStringLiteral("dd-MM-yyyy"));
}

QDate FormInputDate::pickerDay(const QString &value, QDate today)
{
    if (isNoDate(value))
        return today;
    const QDateTime read = parseDateText(value);
    return read.isValid() ? read.date() : today;
}

void FormInputDate::setValue(const QString &value)
{
    if (value == _options.value)
        return;
    _options.value = value;
    setShownText(shownFor(value, clock().now().date()));
}

DatePickerPopup *FormInputDate::openPicker()
{
    if (isDisabled())
        return nullptr;
    const QDate day = pickerDay(_options.value, clock().now().date());
    // The callback may run after the field is gone, so it goes through a guarded pointer that then
    // reads null.
    QPointer<FormInputDate> self = this;
    auto *popup = new DatePickerPopup(
        day, _options.firstDate, _options.lastDate,
        [self](QDate picked) {
            if (self)
                self->picked(picked);
        },
        this);
    popup->showUnder(line());
    return popup;
}

void FormInputDate::picked(QDate day)
{
    // 5 March 2024 is stored and reported as 2024-03-05 but shown as 05-03-2024.
    const QString value = day.toString(QStringLiteral("yyyy-MM-dd"));
    _options.value = value;
    setShownText(day.toString(QStringLiteral("dd-MM-yyyy")));
    if (_options.onChanged)
        _options.onChanged(value);
}

} // namespace quelby

/*
 * Reads a time out of a full date-time or a bare time, shows it as hour and minute, and replaces
 * the stored value with the picked time in that same short form. After a pick the value has no
 * date part, whatever the caller gave before. A value that cannot be read shows the clock's time
 * but is itself left as it was.
 */
#include "form_input_time.h"

#include "helpers/clock.h"
#include "models/helpers/date_text.h"
#include "time_picker_popup.h"

#include <QLineEdit>

namespace quelby {

namespace {
const QString kShown = QStringLiteral("HH:mm");
}

FormInputTime::FormInputTime(Options options, QWidget *parent)
    : PickerField(QString(), 10, 10, options.flex, options.disabled, options.clock, parent)
    , _options(std::move(options))
{
    setShowErrorText(_options.errorText);
    setShownText(timeOf(_options.value, clock().now().time()).toString(kShown));
}

QTime FormInputTime::timeOf(const QString &value, QTime now)
{
    const QDateTime read = parseDateText(value);
    if (read.isValid())
        return read.time();
    // A bare time, as the field itself reports it, reads too.
    for (const QString &format : {QStringLiteral("HH:mm"), QStringLiteral("HH:mm:ss")}) {
        // 08:30:15 fails the first format and reads with the second.
        const QTime time = QTime::fromString(value, format);
        if (time.isValid())
            return time;
    }
    return now;
}

void FormInputTime::setValue(const QString &value)
{
    if (value == _options.value)
        return;
    _options.value = value;
    setShownText(timeOf(value, clock().now().time()).toString(kShown));
}

TimePickerPopup *FormInputTime::openPicker()
{
    if (isDisabled())
        return nullptr;
    const QTime now = clock().now().time();
    const QTime start = _options.value.isEmpty() ? now : timeOf(_options.value, now);
    QPointer<FormInputTime> self = this;
    // The picker starts on a whole minute: 14:05:37 opens as 14:05.
    auto *popup = new TimePickerPopup(
        QTime(start.hour(), start.minute()),
        [self](QTime picked) {
            // Only while the field is still on screen.
            if (self)
                self->picked(picked);
        },
        this);
    popup->showUnder(line());
    return popup;
}

void FormInputTime::picked(QTime time)
{
    const QString text = time.toString(kShown);
    _options.value = text;
    setShownText(text);
    if (_options.onChanged)
        _options.onChanged(text);
}

bool FormInputTime::validate()
{
    // The validator gets the shown hour and minute, not the stored value, so a full date-time
    // reaches it as 14:05.
    const QString error = _options.validator ? _options.validator(shownText()) : QString();
    setCheckedError(error);
    return error.isEmpty();
}

} // namespace quelby

#pragma once

#include "picker_field.h"

#include <QPointer>
#include <QTime>

namespace quelby {

class TimePickerPopup;

// A time field filled only through the 24-hour picker. It shows the hour
// and minute of a date-time value and reports "HH:mm". It has no caption;
// a validation error only turns its outline red.
class FormInputTime : public PickerField
{
    Q_OBJECT
public:
    struct Options
    {
        QString value {};
        std::function<void(const QString &)> onChanged {};
        std::function<QString(const QString &)> validator {};
        int flex = 1;
        bool disabled = false;
        const Clock *clock = nullptr; // the system clock when none
        // The validator's message under the field; otherwise only the
        // field's frame tells it is invalid.
        bool errorText = false;
    };

    explicit FormInputTime(Options options, QWidget *parent = nullptr);

    // The time a value stands for: its hour and minute, or `now` when it
    // cannot be read (the empty value included).
    static QTime timeOf(const QString &value, QTime now);

    // The caller's value changed: the field shows the new one.
    void setValue(const QString &value);
    QString value() const { return _options.value; }
    TimePickerPopup *openPicker();

    bool validate() override;

protected:
    void open() override { openPicker(); }

private:
    void picked(QTime time);

    Options _options;
};

} // namespace quelby

#pragma once

#include "picker_field.h"

#include <QDate>
#include <QPointer>

namespace quelby {

class DatePickerPopup;

// A date field filled only through the day picker. It reports "yyyy-MM-dd"
// and shows "dd-MM-yyyy"; the empty text and "0001-01-01" mean no date.
class FormInputDate : public PickerField
{
    Q_OBJECT
public:
    struct Options
    {
        QString value {};
        QString label {};
        QDate firstDate {};
        QDate lastDate {};
        std::function<void(const QString &)> onChanged {};
        int flex = 1;
        bool disabled = false;
        const Clock *clock = nullptr; // the system clock when none
    };

    static const inline QString kNoDate = QStringLiteral("0001-01-01");

    explicit FormInputDate(Options options, QWidget *parent = nullptr);

    // What the field shows for a value: nothing for no date, the value's day,
    // or today's when the value cannot be read.
    static QString shownFor(const QString &value, QDate today);
    // The day the picker opens on.
    static QDate pickerDay(const QString &value, QDate today);

    // The caller's value changed: the field shows the new one, so that a
    // form filled after it was built (a record loaded late) shows its date.
    void setValue(const QString &value);
    QString value() const { return _options.value; }
    // Opens the picker (nothing when disabled) and returns it.
    DatePickerPopup *openPicker();

    bool validate() override { return true; }

protected:
    void open() override { openPicker(); }

private:
    void picked(QDate day);

    Options _options;
};

} // namespace quelby

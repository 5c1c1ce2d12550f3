#pragma once

#include "form_field_frame.h"

class QLineEdit;

namespace quelby {

class Clock;

// The base of the date and time fields: a read-only field, filled only by a
// picker that a click opens (unless disabled).
class PickerField : public FormFieldFrame
{
    Q_OBJECT
public:
    QString shownText() const;
    bool isDisabled() const { return _disabled; }
    // Whether a click opens the picker; the field stays readable either way.
    void setPickerDisabled(bool disabled);

protected:
    PickerField(const QString &caption, int left, int top, int flex, bool disabled, const Clock *clock,
        QWidget *parent);

    void setShownText(const QString &text);
    QLineEdit *line() const { return _line; }
    const Clock &clock() const { return *_clock; }
    // Opens the picker; called on a click unless disabled.
    virtual void open() = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Keeps the field at least as wide as its text, so that a narrow row
    // never cuts the text's start (a date read "1-05-2024" at 800 pixels).
    void fitText();

    QLineEdit *_line;
    const Clock *_clock;
    bool _disabled;
};

} // namespace quelby

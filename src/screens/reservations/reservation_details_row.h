#pragma once

#include <QWidget>

class QLabel;

namespace quelby {

// A label and its value side by side (three parts to six), at least as high
// as a button. Not plain: the label muted, the value strong; plain: both in
// the surrounding style.
class ReservationDetailsRow : public QWidget
{
    Q_OBJECT
public:
    ReservationDetailsRow(const QString &label, const QString &value, bool plain, QWidget *parent = nullptr);

    QLabel *labelLabel() const { return _label; }
    QLabel *valueLabel() const { return _value; }
    void setLabel(const QString &label);

private:
    QLabel *_label;
    QLabel *_value;
};

} // namespace quelby

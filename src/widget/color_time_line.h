#pragma once

#include <QColor>
#include <QWidget>

namespace quelby {

// A flat progress bar 4 pixels high: the colour up to the fraction, over the
// same colour at half opacity.
class ColorTimeLine : public QWidget
{
    Q_OBJECT
public:
    ColorTimeLine(double fraction, const QColor &color, QWidget *parent = nullptr);

    double fraction() const { return _fraction; }
    void setFraction(double fraction);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double _fraction;
    QColor _color;
};

} // namespace quelby

#include "color_time_line.h"

#include "theme.h"

#include <QPainter>

namespace quelby {

ColorTimeLine::ColorTimeLine(double fraction, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , _fraction(qBound(0.0, fraction, 1.0))
    , _color(color)
{
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ColorTimeLine::setFraction(double fraction)
{
    _fraction = qBound(0.0, fraction, 1.0);
    update();
}

void ColorTimeLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::withOpacity(_color, 0.5));
    painter.fillRect(QRectF(0, 0, width() * _fraction, height()), _color);
}

} // namespace quelby

/*
 * Paints a filled box whose path is a rounded rectangle, joined with a plain one over the half
 * whose corners stay sharp.
 */
#include "rounded_box.h"

#include <QPainter>
#include <QPainterPath>

namespace quelby {

RoundedBox::RoundedBox(const QColor &fill, qreal radius, Corners corners, QWidget *parent)
    : QWidget(parent)
    , _fill(fill)
    , _radius(radius)
    , _corners(corners)
{ }

void RoundedBox::setFill(const QColor &fill)
{
    _fill = fill;
    update();
}

void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool border = _border.isValid();
    QRectF box = QRectF(rect());
    // A 1-pixel pen is centred on the path; half a pixel inwards keeps the whole border inside the
    // widget.
    if (border)
        box.adjust(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    if (_radius <= 0 || _corners == Corners::none) {
        path.addRect(box);
    } else {
        path.addRoundedRect(box, _radius, _radius);
        // Square off the corners that stay sharp.
        QPainterPath sharp;
        // For a box 40 high with round top corners, the plain rectangle covers y 20 to 40.
        if (_corners == Corners::top)
            sharp.addRect(box.adjusted(0, box.height() / 2, 0, 0));
        else if (_corners == Corners::bottom)
            sharp.addRect(box.adjusted(0, 0, 0, -box.height() / 2));
        path = path.united(sharp);
    }
    painter.setPen(border ? QPen(_border, 1) : Qt::NoPen);
    painter.setBrush(_fill);
    painter.drawPath(path.simplified());
}

} // namespace quelby

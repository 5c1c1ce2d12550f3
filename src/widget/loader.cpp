/*
 * Draws three quarters of a ring and turns it once a second. An endless animation supplies the
 * angle, and each new value asks for a repaint. It is started and stopped with the widget's
 * visibility, so a hidden loader causes no repaints.
 */
#include "loader.h"

#include "theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace quelby {

Loader::Loader(QWidget *parent)
    : Loader(Theme::main, 36, 20, parent)
{ }

Loader::Loader(const QColor &color, int diameter, int margin, QWidget *parent)
    : QWidget(parent)
    , _color(color)
    , _diameter(diameter)
    , _margin(margin)
    , _turn(new QVariantAnimation(this))
{
    _turn->setStartValue(0);
    _turn->setEndValue(360);
    _turn->setDuration(1000);
    _turn->setLoopCount(-1);
    connect(_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize Loader::sizeHint() const
{
    // The default ring of 36 with a margin of 20 asks for 76 by 76.
    const int side = _diameter + 2 * _margin;
    return {side, side};
}

void Loader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _turn->start();
}

void Loader::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    _turn->stop();
}

void Loader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int stroke = _diameter >= 24 ? 4 : 2;
    const QRectF ring(
        QPointF((width() - _diameter) / 2.0, (height() - _diameter) / 2.0), QSizeF(_diameter, _diameter));
    painter.setPen(QPen(_color, stroke, Qt::SolidLine, Qt::RoundCap));
    const int start = _turn->currentValue().toInt();
    // The pen straddles its path, so the ring is inset by half the stroke to stay within the
    // diameter. drawArc() counts sixteenths of a degree counter-clockwise; the minus sign makes
    // the ring turn clockwise.
    painter.drawArc(
        ring.adjusted(stroke / 2.0, stroke / 2.0, -stroke / 2.0, -stroke / 2.0), -start * 16, 270 * 16);
}

} // namespace quelby

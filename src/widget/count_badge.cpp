#include "count_badge.h"

#include "theme.h"

#include <QPainter>

namespace quelby {

CountBadge::CountBadge(const QString &text, const QColor &textColor, QWidget *parent)
    : QWidget(parent)
    , _text(text)
    , _textColor(textColor)
{
    setFont(Theme::font(12));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

void CountBadge::setText(const QString &text)
{
    _text = text;
    setFixedSize(sizeHint());
    update();
}

QSize CountBadge::sizeHint() const
{
    const int height = 20;
    return {qMax(height, fontMetrics().horizontalAdvance(_text) + 10), height};
}

void CountBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::red);
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(_textColor);
    painter.drawText(rect(), Qt::AlignCenter, _text);
}

} // namespace quelby

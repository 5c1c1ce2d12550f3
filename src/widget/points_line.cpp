/*
 * Draws a row of grey dashes across the widget, spaced by the width of one dash in its font.
 */
#include "points_line.h"

#include "theme.h"

#include <QPainter>

namespace quelby {

PointsLine::PointsLine(QWidget *parent)
    : QWidget(parent)
{
    setFont(Theme::font(14));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(fontMetrics().height());
}

// The line keeps 5 pixels free at the left, and no dash starts in the last 5. Width 40 with dashes
// of 6 gives 5, 11, 17, 23 and 29.
QList<int> PointsLine::dashPositions(int width, int dashWidth)
{
    QList<int> positions;
    // A step of zero would never end the loop.
    if (dashWidth <= 0)
        return positions;
    for (int x = 5; x < width - 5; x += dashWidth)
        positions.append(x);
    return positions;
}

void PointsLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Theme::grey);
    const QString dash = QStringLiteral("-");
    const int dashWidth = fontMetrics().horizontalAdvance(dash);
    // On the text's baseline of a row centred on this widget.
    const int baseline = (height() + fontMetrics().ascent() - fontMetrics().descent()) / 2;
    for (int x : dashPositions(width(), dashWidth))
        painter.drawText(x, baseline, dash);
}

} // namespace quelby

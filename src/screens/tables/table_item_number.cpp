/*
 * Turns a table's look into a stack of text lines and draws them in the table's box. The
 * constructor settles the lines and their colour, labelSizeFor measures them to choose a label
 * size, and paint lays them out again at the size it is given. Both passes use the same fonts,
 * padding and icon allowance, so a change to one must be made in the other or the chosen size no
 * longer fits.
 */
#include "screens/tables/table_item_number.h"

#include "widget/assets.h"
#include "widget/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmapCache>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr qreal kPad = 4;

QFont fontFor(bool big, int labelSize)
{
    // Small lines keep the 13 to 16 ratio to the label but stop at the minimum. At label size 12
    // they get 12 * 13 / 16 = 9; at 9 the division gives 7, which is raised to 8.
    const int size = big ? labelSize
                         : qMax(TableItemNumber::kMinSize,
                             labelSize * TableItemNumber::kSmallSize / TableItemNumber::kLabelSize);
    return Theme::font(size, big ? QFont::DemiBold : QFont::Normal);
}

// Icons are drawn from vector pictures: keep each size and colour once.
QPixmap iconPixmap(const QString &name, int side, qreal ratio, const QColor &color)
{
    // Everything that changes the pixels must be in the key, or a box would get the icon of
    // another colour, size or screen density.
    const QString key = u"table-icon-%1-%2-%3-%4"_s.arg(name).arg(side).arg(ratio).arg(color.rgba());
    QPixmap out;
    // The cache may drop entries when it is full, so a miss is normal and only costs drawing the
    // picture again.
    if (!QPixmapCache::find(key, &out)) {
        out = Assets::pixmap(name, QSize(side, side), ratio, color);
        QPixmapCache::insert(key, out);
    }
    return out;
}

} // namespace

TableItemNumber::TableItemNumber(const TableLook &look, QColor color)
    : _color(color)
{
    _lines.append({look.label, true});
    if (!look.codeText().isEmpty())
        _lines.append({look.codeText()});
    if (look.hasReservation) {
        _lines.append({look.reservationTimes, false, u"wait"_s});
        if (!look.reservationName.isEmpty())
            _lines.append({look.reservationName});
    }
    if (!look.invitationLine.isEmpty())
        _lines.append({look.invitationLine, false, u"person"_s});
}

QStringList TableItemNumber::lines() const
{
    QStringList out;
    for (const Line &line : _lines)
        out.append(line.text);
    return out;
}

int TableItemNumber::labelSizeFor(QSizeF box) const
{
    const qreal width = box.width() - 2 * kPad;
    const qreal height = box.height() - 2 * kPad;
    // Sizes 16 down to 9 are measured. The minimum of 8 is returned unmeasured, so at that size
    // the text may still be larger than the box.
    for (int size = kLabelSize; size > kMinSize; --size) {
        qreal total = 0;
        bool fits = true;
        for (const Line &line : _lines) {
            const QFontMetricsF metrics(fontFor(line.big, size));
            // An icon is a square as high as the font, with a gap of 2, and the text has that much
            // less width to wrap in.
            const qreal icon = line.icon.isEmpty() ? 0 : metrics.height() + 2;
            // The height of 10000 lets the text wrap freely, so only the width limits it. The
            // lower bound of 1 keeps the rectangle valid in a box narrower than its padding and
            // icon.
            const QRectF need = metrics.boundingRect(QRectF(0, 0, qMax<qreal>(1, width - icon), 10000),
                Qt::AlignHCenter | Qt::TextWordWrap, line.text);
            total += need.height();
            // A word longer than the box never wraps: shrink for it too.
            if (need.width() > width - icon + 0.5)
                fits = false;
        }
        if (fits && total <= height)
            return size;
    }
    return kMinSize;
}

void TableItemNumber::paint(QPainter &painter, const QRectF &box, int size) const
{
    const qreal width = box.width() - 2 * kPad;
    QList<qreal> heights;
    qreal total = 0;
    for (const Line &line : _lines) {
        const QFontMetricsF metrics(fontFor(line.big, size));
        const qreal icon = line.icon.isEmpty() ? 0 : metrics.height() + 2;
        const qreal h = metrics
                            .boundingRect(QRectF(0, 0, qMax<qreal>(1, width - icon), 10000),
                                Qt::AlignHCenter | Qt::TextWordWrap, line.text)
                            .height();
        heights.append(h);
        total += h;
    }
    // Lines of 40 in a box of 60 start 10 below its top. When the lines are taller than the box
    // the difference is negative, and the padding wins: the label stays in view and the overflow
    // falls at the bottom.
    qreal y = box.top() + qMax(kPad, (box.height() - total) / 2);
    painter.save();
    painter.setPen(_color);
    for (int i = 0; i < _lines.size(); ++i) {
        const Line &line = _lines[i];
        const QFont font = fontFor(line.big, size);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        qreal left = box.left() + kPad;
        qreal lineWidth = width;
        if (!line.icon.isEmpty()) {
            const qreal side = metrics.height();
            // Icon and text are centred as a pair. In a box 100 wide, an icon of 20 and a text of
            // 50 start at (100 - 20 - 2 - 50) / 2 = 14, which puts the text at 36.
            const qreal textWidth = qMin(width - side - 2, metrics.horizontalAdvance(line.text));
            const qreal start = box.left() + (box.width() - side - 2 - textWidth) / 2;
            const QPixmap icon
                = iconPixmap(line.icon, int(side), painter.device()->devicePixelRatioF(), _color);
            painter.drawPixmap(QPointF(start, y), icon);
            left = start + side + 2;
            // One unit of slack keeps a text that is exactly as wide as measured from wrapping.
            lineWidth = textWidth + 1;
            painter.drawText(
                QRectF(left, y, lineWidth, heights[i]), Qt::AlignLeft | Qt::TextWordWrap, line.text);
        } else {
            painter.drawText(
                QRectF(left, y, lineWidth, heights[i]), Qt::AlignHCenter | Qt::TextWordWrap, line.text);
        }
        y += heights[i];
    }
    painter.restore();
}

} // namespace quelby

#pragma once

#include "screens/tables/table_look.h"

#include <QColor>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace quelby {

// The label of a box, centred from top to bottom: the table's label, the
// order's code, the reservation's times and name, and the invited guest of
// the wait list. The lines shrink together until they fit the box.
class TableItemNumber
{
public:
    static constexpr int kLabelSize = 16;
    static constexpr int kSmallSize = 13;
    static constexpr int kMinSize = 8;

    TableItemNumber(const TableLook &look, QColor color);

    // The lines in drawing order (icons left out).
    QStringList lines() const;
    QColor color() const { return _color; }
    // The pixel size of the table's label when drawn into a box of that size.
    int labelSizeFor(QSizeF box) const;
    // Draws the lines with the table's label at `size` (see labelSizeFor).
    void paint(QPainter &painter, const QRectF &box, int size) const;

private:
    struct Line
    {
        QString text;
        bool big = false;
        QString icon {};
    };
    QList<Line> _lines;
    QColor _color;
};

} // namespace quelby

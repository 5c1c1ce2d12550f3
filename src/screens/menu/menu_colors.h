#pragma once

#include <QColor>
#include <QString>

namespace quelby {

// The card colour a menu entry's colour name selects: only the lower-case
// names of the table ("white", "red", "orange", "yellow", "olive", "green",
// "teal", "blue", "violet", "pink", "brown", "grey"); any other name, the
// empty one included, gives `fallback`.
QColor menuCardColor(const QString &name, const QColor &fallback = QColor(0xF2, 0xF0, 0xF0));

} // namespace quelby

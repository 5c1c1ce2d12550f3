/*
 * Maps a menu entry's colour name to its card colour through a fixed table, with the caller's
 * fallback for a miss.
 */
#include "screens/menu/menu_colors.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace quelby {

QColor menuCardColor(const QString &name, const QColor &fallback)
{
    // Built on the first call and kept for later ones; the lookup is exact, so "Red" misses and
    // yields the fallback.
    static const QHash<QString, QColor> table {
        {u"white"_s, QColor(0xFF, 0xFF, 0xFF)},
        {u"red"_s, QColor(0xED, 0x43, 0x21)},
        {u"orange"_s, QColor(0xF2, 0x71, 0x1C)},
        {u"yellow"_s, QColor(0xFB, 0xBD, 0x08)},
        {u"olive"_s, QColor(0xB5, 0xCC, 0x18)},
        {u"green"_s, QColor(0x21, 0xBA, 0x45)},
        {u"teal"_s, QColor(0x00, 0xB5, 0xAD)},
        {u"blue"_s, QColor(0x21, 0x85, 0xD0)},
        {u"violet"_s, QColor(0x64, 0x35, 0xC9)},
        {u"pink"_s, QColor(0xE0, 0x39, 0x97)},
        {u"brown"_s, QColor(0xA5, 0x67, 0x3F)},
        {u"grey"_s, QColor(0x76, 0x76, 0x76)},
    };
    return table.value(name, fallback);
}

} // namespace quelby

/*
 * Turns a price into display text, giving 0.0 for infinity or NaN.
 */
#include "screens/menu/menu_price_text.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby {

QString menuShortPrice(double price)
{
    if (!std::isfinite(price))
        return u"0.0"_s;
    QString text = QString::number(price, 'g', QLocale::FloatingPointShortest);
    // Large values such as 1e+20 would show an exponent; fixed notation avoids it.
    if (text.contains(u'e') || text.contains(u'E'))
        text = QString::number(price, 'f', 2);
    if (!text.contains(u'.'))
        text += u".0"_s;
    return text;
}

} // namespace quelby

/*
 * Settles one share of a split bill from its amounts and writes it out for the log.
 */
#include "models/pos_order_part.h"

#include "models/helpers/round_double.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Shortest decimal form, always with a decimal part (0 is "0.0").
QString realText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Exponent forms, "inf" and "nan" are left alone, as ".0" would spoil them; 5 becomes "5.0".
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"n"_s, Qt::CaseInsensitive))
        text += u".0"_s;
    return text;
}

} // namespace

void PosOrderPart::calc()
{
    total = roundDouble(amount - discount - discountPromo + exclusiveTax + serviceCharge + delivery);
    due = roundDouble(total - paid);
    // Compares in whole hundredths, so a tiny floating-point residue does not keep a part open. An
    // overpaid part, or one that owes nothing from the start, also becomes paid.
    if (std::llround(due * 100.0) <= 0)
        status = InvoiceStatus::paid;
}

QString PosOrderPart::toString() const
{
    // The first arg() call fills the nine lowest markers and the second fills %10 and %11, so
    // values must stay in marker order.
    return u"person: %1, amount: %2, discount: %3, discountPromo: %4, inclusiveTax: %5, exclusiveTax: %6, "
           u"serviceCharge: %7, total: %8, paid: %9, due: %10, status: %11"_s
               .arg(QString::number(person), realText(amount), realText(discount), realText(discountPromo),
                   realText(inclusiveTax), realText(exclusiveTax), realText(serviceCharge), realText(total),
                   realText(paid))
               .arg(realText(due), enumText(status));
}

} // namespace quelby

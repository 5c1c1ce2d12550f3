/*
 * Cuts typed text down to its leading amount and reads that as a number.
 */
#include "helpers/amount_input.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quelby {

QString filterAmountInput(const QString &text)
{
    // The end is not anchored, so the rest is dropped: "12,345" gives "12.34", while ",5" lacks a
    // leading digit and gives an empty text.
    static const QRegularExpression leading(u"^[0-9]+[,.]{0,1}[0-9]{0,2}"_s);
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return QString();
    return match.captured(0).replace(u',', u'.');
}

double readAmountInput(const QString &text)
{
    QString kept = filterAmountInput(text);
    // "150." is still being typed: it counts as 150.
    if (kept.endsWith(u'.'))
        kept.chop(1);
    bool ok = false;
    const double value = kept.toDouble(&ok);
    return ok ? value : 0;
}

} // namespace quelby

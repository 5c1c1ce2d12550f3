#pragma once

#include "models/helpers/item_id.h"
#include "models/pos_order_item.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace quelby {

// The folding of printed texts: the Spanish opening marks and ordinal
// indicators go, the Spanish accented vowels and the tilde n lose their
// accents (always as lower-case letters, the diaeresis u as a capital U).
// Every other character is left as it is.
QString prepareText(const QString &text);

// The text as the printer's code table can print it, the one routine every
// printed text goes through: a character the table holds stays as it is; a
// run of characters it lacks becomes its Latin transliteration in ASCII
// ("Борщ" prints "Bors", "寿司" "shou si"), a character without one prints
// `unknown`, and a lone mark or an invisible format character prints
// nothing. Text the table holds entirely comes back unchanged.
QString printableText(const QString &text, QChar unknown = u'?');

// The text cut into segments of at most `width` characters at the runs of
// characters that are not letters, digits or "_" (which disappear). Words
// print as printableText() gives them, so that no word of any script is
// lost: a letter without a transliteration stays in its word as "?". A
// word longer than the width stands alone; the list is never empty.
QStringList splitName(const QString &text, int width);
// splitName for a dish's, option's or component's name, which never prints
// empty: a name made only of symbols ("🍺") prints "?".
QStringList splitPrintedName(const QString &text, int width);

// The option lines of a line: those under its local id (or its id, when the
// local id is not usable), then those under its other key.
QList<PosOrderItem> getItemOptions(
    const PosOrderItem &line, const QMap<ItemId, QList<PosOrderItem>> &options);

// An amount as documents print it: cents, a full stop, no grouping.
QString printAmount(double value);
// A percentage in its shortest form with at least one decimal (21.0, 10.5).
QString printPercent(double value);

// A line's printed name: the product's name for a multi-component product
// (`component` false) or its component's name (`component` true), else the
// name; followed by ", <weight>g" when the line has a weight.
QString printedName(const PosOrderItem &line, bool component = false);

// "2x " when `part` holds at least two of `whole`, else "" (whole-number
// quotient).
QString multiplierText(qint64 part, qint64 whole);

} // namespace quelby

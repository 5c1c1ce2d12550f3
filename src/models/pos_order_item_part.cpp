#include "models/pos_order_item_part.h"

namespace quelby {

QString PosOrderItemPart::listText(const QList<PosOrderItemPart> &parts)
{
    QString out;
    out += u'[';
    // A line's parts come in runs of equal ones (a part for each whole unit,
    // then the rest of one): the JSON writer writes a part once for its run,
    // and the run repeats that text.
    QString text;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const PosOrderItemPart &part = parts.at(i);
        if (i == 0 || !(part == parts.at(i - 1)))
            text = QString::fromUtf8(json::serialize(part.toJson()));
        if (i > 0)
            out += u',';
        out += text;
    }
    out += u']';
    return out;
}

} // namespace quelby

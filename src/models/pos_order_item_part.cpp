#include "models/pos_order_item_part.h"

#include <algorithm>

namespace quelby {

QString PosOrderItemPart::listText(const QList<PosOrderItemPart> &parts)
{
    // A line's parts come in runs of equal ones (a part for each whole unit,
    // then the rest of one): the JSON writer writes a part once for its run,
    // and the run repeats that text. The text is sized once and a run copies
    // what it has written so far, so a line of many units costs a few copies
    // of its text.
    if (parts.isEmpty())
        return QStringLiteral("[]");
    struct Run
    {
        QString piece; // ",{...}"
        qsizetype count = 0;
    };
    QList<Run> runs;
    qsizetype size = 1; // the closing bracket
    for (qsizetype i = 0; i < parts.size();) {
        qsizetype end = i + 1;
        while (end < parts.size() && parts.at(end) == parts.at(i))
            ++end;
        runs.append({u',' + QString::fromUtf8(json::serialize(parts.at(i).toJson())), end - i});
        size += runs.last().piece.size() * (end - i);
        i = end;
    }
    QString out(size, Qt::Uninitialized);
    QChar *at = out.data();
    for (const Run &run : std::as_const(runs)) {
        const QChar *const start = at;
        at = std::copy(run.piece.cbegin(), run.piece.cend(), at);
        const qsizetype each = run.piece.size();
        for (qsizetype copied = 1; copied < run.count;) {
            const qsizetype n = std::min(copied, run.count - copied);
            at = std::copy(start, start + n * each, at);
            copied += n;
        }
    }
    *at = u']';
    out[0] = u'['; // in place of the first part's comma
    return out;
}

} // namespace quelby

#pragma once

// Rows of a printed document as the stand-in printer's picture shows them.
// Header-only.
#include <QString>
#include <QStringList>

namespace quelby::test {

// The rows of `rendered` (a picture of renderEscPos) that begin with `label`,
// each taken inside the paper's edges ("|") with its runs of spaces made
// single: "Tips 2.00".
inline QStringList receiptRows(const QString &rendered, const QString &label)
{
    QStringList rows;
    for (const QString &line : rendered.split(u'\n')) {
        const qsizetype left = line.indexOf(u'|');
        const qsizetype right = line.lastIndexOf(u'|');
        if (left < 0 || right <= left)
            continue;
        const QString row = line.mid(left + 1, right - left - 1).simplified();
        if (row.startsWith(label))
            rows.append(row);
    }
    return rows;
}

} // namespace quelby::test

#pragma once

// Checks shared by the record tests.

#include "json_checks.h"
#include "models/helpers/record.h"

#include <QStringList>
#include <QTest>

namespace quelby::test {

// The row's keys are exactly `columns` (blank-separated, any order), and
// every value but those in `nullable` is bound as a value, never as null.
inline bool rowHasColumns(const Row &row, const QString &columns, const QStringList &nullable = {})
{
    QStringList expected = columns.split(u' ', Qt::SkipEmptyParts);
    expected.sort();
    QStringList actual = row.keys();
    actual.sort();
    if (actual != expected) {
        qWarning() << "row columns" << actual << "expected" << expected;
        return false;
    }
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        const bool isNull = it->isNull() || (it->typeId() == QMetaType::QString && it->toString().isNull());
        if (isNull && !nullable.contains(it.key())) {
            qWarning() << "row column" << it.key() << "is null";
            return false;
        }
    }
    return true;
}

} // namespace quelby::test

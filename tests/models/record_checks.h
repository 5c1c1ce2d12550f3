#pragma once

// Checks shared by the record tests.

#include "models/helpers/record.h"

#include <QStringList>
#include <QTest>

namespace quelby::test {

inline JsonObject parseJson(const char *text)
{
    return json::parseObject(QByteArray(text));
}

// JSON as it travels: written to text and parsed again.
inline JsonObject throughText(const JsonObject &object)
{
    return json::parseObject(json::serialize(object));
}

// `object` with `key` set to the JSON text `value`, or removed when `value`
// is empty.
inline JsonObject changed(JsonObject object, const QString &key, const QByteArray &value)
{
    if (value.isEmpty())
        object.remove(key);
    else
        object.insert(key, json::parse(value));
    return object;
}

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

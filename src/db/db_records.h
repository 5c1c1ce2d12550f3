#pragma once

#include "db/db_rows.h"
#include "models/helpers/record.h"

#include <QList>

namespace quelby {

// The rows as records of type T, each read as T::fromJsonDB reads a Row, with
// the field of each column found once for all rows. Called inside the job that
// read the rows, so the awaiting thread receives the records ready.
template <class T> QList<T> recordsOf(const DbRows &rows)
{
    const RowReader<T> reader(rows.columns);
    QList<T> out;
    out.reserve(rows.size());
    for (const QVariantList &values : rows.values)
        out.append(reader.read(values));
    return out;
}

} // namespace quelby

#pragma once

#include "models/pos_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace quelby {

class DbConnection;

// Rows read by position: the columns in the order a Row holds them (by name,
// each once), and each row's values in that order. Cheaper than rows as maps
// where a job only compares or picks a few values.
struct DbRows
{
    QStringList columns;
    QList<QVariantList> values;

    qsizetype size() const { return values.size(); }
    // The position of a column, -1 when the rows have none.
    qsizetype column(const QString &name) const { return columns.indexOf(name); }
    // Row i as the generic operations return it.
    Row row(qsizetype i) const;
    // Gives every row `value` in the column `name`, which is added in its
    // place by name where the rows have none.
    void setColumn(const QString &name, const QVariant &value);

    // Runs a select of the code's own with bound values on the worker's
    // connection, inside its job; throws DatabaseException.
    static DbRows read(DbConnection &db, const QVariantList &args, const QString &sql);

    // Stored records by position (their row columns, each one's values in
    // that order), for the merge: no map per record.
    template <class L> static DbRows of(const L &records)
    {
        using Record = std::remove_cvref_t<decltype(*std::begin(records))>;
        DbRows out;
        out.columns = Record::dbColumns();
        out.values.reserve(qsizetype(std::size(records)));
        for (const auto &record : records)
            out.values.append(record.toDbValues());
        return out;
    }
};

namespace db_detail {
// A result's columns in key order, each name once (a later column of the same
// name wins, as a plain insert would have it), with their place in the result.
std::vector<std::pair<QString, int>> keyOrder(const QStringList &names);
} // namespace db_detail

} // namespace quelby

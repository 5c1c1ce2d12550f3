/*
 * Handles query results as lists of values that share one list of column names, kept in name
 * order. keyOrder works out such an order from a result's names, and setColumn and row both rely
 * on it.
 */
#include "db/db_rows.h"

#include "db/db_connection.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

std::vector<std::pair<QString, int>> db_detail::keyOrder(const QStringList &names)
{
    const int count = int(names.size());
    std::vector<std::pair<QString, int>> columns;
    columns.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        columns.emplace_back(names.at(i), i);
    // Equal names must keep their result order, since the loop below lets the last one win: b, a,
    // b gives a from place 1 and b from place 2.
    std::stable_sort(
        columns.begin(), columns.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::pair<QString, int>> unique;
    unique.reserve(columns.size());
    for (auto &column : columns) {
        if (!unique.empty() && unique.back().first == column.first)
            unique.back() = std::move(column);
        else
            unique.push_back(std::move(column));
    }
    return unique;
}

DbRows DbRows::read(DbConnection &db, const QVariantList &args, const QString &sql)
{
    return db.selectRows(sql, args);
}

void DbRows::setColumn(const QString &name, const QVariant &value)
{
    qsizetype at = column(name);
    if (at < 0) {
        at = std::lower_bound(columns.cbegin(), columns.cend(), name) - columns.cbegin();
        columns.insert(at, name);
        for (QVariantList &of : values)
            of.insert(at, value);
        return;
    }
    for (QVariantList &of : values)
        of[at] = value;
}

Row DbRows::row(qsizetype i) const
{
    Row row;
    const QVariantList &of = values.at(i);
    // The columns ascend by name, so the end is the right hint for each insert.
    for (qsizetype c = 0; c < columns.size(); ++c)
        row.insert(row.cend(), columns.at(c), of.at(c));
    return row;
}

} // namespace quelby

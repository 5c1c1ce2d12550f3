#include "db/db_rows.h"

#include "db/db_connection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

std::vector<std::pair<QString, int>> db_detail::keyOrder(const QSqlRecord &record)
{
    const int count = record.count();
    std::vector<std::pair<QString, int>> columns;
    columns.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        columns.emplace_back(record.fieldName(i), i);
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
    QSqlQuery query(db.sqlDatabase());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseException(sql + u": "_s + query.lastError().text());
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QVariant &value = args.at(i);
        // As the connection binds: a null text is the empty text.
        query.bindValue(int(i),
            value.typeId() == QMetaType::QString && value.toString().isNull() ? QVariant(u""_s) : value);
    }
    if (!query.exec())
        throw DatabaseException(sql + u": "_s + query.lastError().text());
    DbRows rows;
    const auto unique = db_detail::keyOrder(query.record());
    rows.columns.reserve(qsizetype(unique.size()));
    for (const auto &column : unique)
        rows.columns.append(column.first);
    while (query.next()) {
        QVariantList values;
        values.reserve(qsizetype(unique.size()));
        for (const auto &column : unique) {
            const QVariant value = query.value(column.second);
            values.append(value.isNull() ? QVariant() : value);
        }
        rows.values.append(std::move(values));
    }
    if (query.lastError().isValid())
        throw DatabaseException(sql + u": "_s + query.lastError().text());
    return rows;
}

Row DbRows::row(qsizetype i) const
{
    Row row;
    const QVariantList &of = values.at(i);
    for (qsizetype c = 0; c < columns.size(); ++c)
        row.insert(row.cend(), columns.at(c), of.at(c));
    return row;
}

} // namespace quelby

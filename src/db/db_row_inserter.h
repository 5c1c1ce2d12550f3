#pragma once

#include "db/db_connection.h"

#include <memory>

namespace quelby {

// INSERT OR REPLACE of many rows into one table, as DbConnection::insert does
// each, with one statement prepared for the rows' columns (prepared again
// only when a row brings other columns than the one before). Lives inside one
// job on the worker, like the connection it writes to.
class DbRowInserter
{
public:
    DbRowInserter(DbConnection &db, const QString &table)
        : _db(db)
        , _table(table)
    {
        DbConnection::checkIdentifier(table);
    }

    void insert(const Row &row)
    {
        if (row.isEmpty())
            throw emptyRow();
        bool same = _statement && row.size() == _columns.size();
        qsizetype i = 0;
        for (auto it = row.constBegin(); same && it != row.constEnd(); ++it, ++i)
            same = it.key() == _columns.at(i);
        if (!same)
            prepare(row.keys());
        int at = 0;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            _statement->bind(at++, it.value());
        _statement->exec();
    }

    // The same for a row by position: its columns, each once, and its values
    // in their order (no map to build for each row).
    void insert(const QStringList &columns, const QVariantList &values)
    {
        if (columns.isEmpty())
            throw emptyRow();
        if (values.size() != columns.size())
            throw DatabaseException(QStringLiteral("insert into ") + _table.left(64) + QStringLiteral(": ")
                + QString::number(values.size()) + QStringLiteral(" values for ")
                + QString::number(columns.size()) + QStringLiteral(" columns"));
        if (!_statement || columns != _columns)
            prepare(columns);
        for (qsizetype i = 0; i < values.size(); ++i)
            _statement->bind(int(i), values.at(i));
        _statement->exec();
    }

private:
    DatabaseException emptyRow() const
    {
        return DatabaseException(QStringLiteral("insert into ") + _table.left(64) + QStringLiteral(": empty row"));
    }
    void prepare(const QStringList &columns)
    {
        _columns = columns;
        _statement = std::make_unique<DbStatement>(_db, DbConnection::insertSql(_table, _columns));
    }

    DbConnection &_db;
    QString _table;
    QStringList _columns;
    std::unique_ptr<DbStatement> _statement;
};

} // namespace quelby

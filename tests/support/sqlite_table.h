#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace quelby::test {

// One table of the local schema in a private in-memory SQLite database, so a
// record's row form can be written into the real column set and read back
// as SQLite returns it.
//
// `columns` lists the columns as "name TYPE" pieces separated by ";", with
// "PRIMARY KEY" or "DEFAULT <value>" where the table has them; every other
// column gets the schema's NOT NULL and the default of its type ('' or 0).
class SqliteTable
{
public:
    SqliteTable(const QString &name, const QString &columns);
    ~SqliteTable();
    SqliteTable(const SqliteTable &) = delete;
    SqliteTable &operator=(const SqliteTable &) = delete;

    // The column names in table order, sorted.
    QStringList sortedColumns() const;

    // Inserts the row by its own keys; returns the error text, empty on success.
    QString insert(const QVariantMap &row);
    // Every row, in insertion order, with all of the table's columns.
    QList<QVariantMap> rows() const;

private:
    QString _connection;
    QString _name;
    QStringList _columns;
};

} // namespace quelby::test

/*
 * Turns a short column list into a real SQLite table and moves rows in and out of it as variant
 * maps. The constructor opens a named in-memory connection and creates the table; insert() and
 * rows() look that connection up by name for each call. The table exists only while the connection
 * is open, so it ends with the object.
 */
#include "sqlite_table.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace quelby::test {

// Completes each declaration. For "name TEXT; qty INTEGER DEFAULT 1" the table gets "name TEXT NOT
// NULL DEFAULT ''" and "qty INTEGER NOT NULL DEFAULT 1"; a PRIMARY KEY piece is taken as written.
SqliteTable::SqliteTable(const QString &name, const QString &columns)
    : _connection(QStringLiteral("sqlite_table_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , _name(name)
{
    QStringList declarations;
    for (const QString &piece : columns.split(u';', Qt::SkipEmptyParts)) {
        const QString column = piece.trimmed();
        const QString columnName = column.section(u' ', 0, 0);
        _columns.append(columnName);
        if (column.contains(QStringLiteral("PRIMARY KEY")))
            declarations.append(column);
        else if (column.contains(QStringLiteral("DEFAULT")))
            declarations.append(column.section(QStringLiteral(" DEFAULT"), 0, 0)
                + QStringLiteral(" NOT NULL DEFAULT") + column.section(QStringLiteral(" DEFAULT"), 1));
        else if (column.section(u' ', 1, 1) == QStringLiteral("TEXT"))
            declarations.append(column + QStringLiteral(" NOT NULL DEFAULT ''"));
        else
            declarations.append(column + QStringLiteral(" NOT NULL DEFAULT 0"));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connection);
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    QSqlQuery(db).exec(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(_name, declarations.join(QStringLiteral(", "))));
}

SqliteTable::~SqliteTable()
{
    // The handle is a temporary that ends with this statement, as removeDatabase wants no handle
    // of the connection left in use.
    QSqlDatabase::database(_connection).close();
    QSqlDatabase::removeDatabase(_connection);
}

QStringList SqliteTable::sortedColumns() const
{
    QStringList out = _columns;
    out.sort();
    return out;
}

// Column names go into the statement's text and values are bound in the same key order. An unknown
// column therefore fails in prepare and comes back as error text, while a row with an existing
// primary key replaces the old one.
QString SqliteTable::insert(const QVariantMap &row)
{
    const QStringList keys = row.keys();
    QStringList marks;
    for (qsizetype i = 0; i < keys.size(); ++i)
        marks.append(QStringLiteral("?"));
    QSqlQuery query(QSqlDatabase::database(_connection));
    if (!query.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                           .arg(_name, keys.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
        return query.lastError().text();
    for (const QString &key : keys)
        query.addBindValue(row.value(key));
    if (!query.exec())
        return query.lastError().text();
    return {};
}

QList<QVariantMap> SqliteTable::rows() const
{
    QList<QVariantMap> out;
    QSqlQuery query(QSqlDatabase::database(_connection));
    query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(_name));
    while (query.next()) {
        const QSqlRecord record = query.record();
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), record.value(i));
        out.append(row);
    }
    return out;
}

} // namespace quelby::test

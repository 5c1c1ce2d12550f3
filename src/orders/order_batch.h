#pragma once

#include "db/db_connection.h"
#include "models/pos_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

namespace quelby {

// The statements of one change of the open order, collected while the new
// state is built on copies and run later as one transaction on the database
// worker. It holds only values, so it can cross to the worker thread.
class OrderBatch
{
public:
    void insert(const QString &table, const Row &row) { _steps.append({table, {}, row, {}}); }
    void execute(const QString &sql, const QVariantList &args)
    {
        // A statement that names a table may read what an earlier write left
        // there: no earlier write to it can be dropped from now on.
        for (auto it = _overwritable.begin(); it != _overwritable.end();) {
            if (sql.contains(it->table))
                it = _overwritable.erase(it);
            else
                ++it;
        }
        _steps.append({{}, sql, Row {}, args});
    }
    // An update that sets columns of `table` to bound values (`values`) on
    // the rows its condition finds by `keyArgs` alone. When the last
    // statement that names the table is an update of the same columns of the
    // same rows, that update is dropped: nothing can have read what it wrote
    // (row inserts and whole-row writes read nothing) before this one
    // overwrites every value of it. A line cut twice in one change
    // (a deal's units, then its free units among them) is so written once,
    // which for a line of thousands of units is most of the change's work.
    void overwrite(
        const QString &table, const QString &sql, const QVariantList &values, const QVariantList &keyArgs)
    {
        QString key = sql;
        for (const QVariant &arg : keyArgs)
            key += QChar(u'\x1f') + QString::number(arg.typeId()) + QChar(u':') + arg.toString();
        const auto earlier = _overwritable.constFind(key);
        if (earlier != _overwritable.constEnd())
            _steps[earlier->step].dropped = true;
        execute(sql, values + keyArgs);
        _overwritable.insert(key, {table, _steps.size() - 1});
    }
    // Every column of the row, on the row whose key column holds the value.
    void update(const QString &table, const QString &keyColumn, const QVariant &keyValue, const Row &row)
    {
        _steps.append({table, keyColumn, row, {keyValue}});
    }
    // Every column of the row, on the rows `where` (" WHERE ...") finds.
    // The column names come from the record's own field table.
    void updateWhere(
        const QString &table, const QString &where, const QVariantList &whereArgs, const Row &row)
    {
        QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
        QVariantList args;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            if (!args.isEmpty())
                sql += QStringLiteral(", ");
            sql += it.key() + QStringLiteral(" = ?");
            args.append(it.value());
        }
        execute(sql + where, args + whereArgs);
    }
    bool isEmpty() const { return _steps.isEmpty(); }
    qsizetype size() const { return _steps.size(); }

    void run(DbConnection &db) const
    {
        for (const Step &step : _steps) {
            if (step.dropped)
                continue;
            if (!step.table.isEmpty() && !step.sql.isEmpty())
                db.update(step.table, step.sql, step.args.first(), step.row);
            else if (!step.table.isEmpty())
                db.insert(step.table, step.row);
            else
                db.rawUpdate(step.sql, step.args);
        }
    }

private:
    struct Step
    {
        QString table;
        QString sql; // for an update of a whole row: its key column
        Row row;
        QVariantList args;
        bool dropped = false; // overwritten by a later step
    };
    struct Overwritable
    {
        QString table;
        qsizetype step = 0;
    };
    QList<Step> _steps;
    // The update a later update of the same columns and rows may drop, by
    // its statement and key values (none once another statement names its
    // table).
    QHash<QString, Overwritable> _overwritable;
};

} // namespace quelby

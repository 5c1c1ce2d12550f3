#pragma once

#include "db/db_connection.h"
#include "models/pos_model.h"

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
    void execute(const QString &sql, const QVariantList &args) { _steps.append({{}, sql, Row {}, args}); }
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
    };
    QList<Step> _steps;
};

} // namespace quelby

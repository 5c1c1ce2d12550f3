#pragma once

#include "db/db_connection.h"
#include "models/pos_model.h"
#include "models/pos_order_item_part.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace quelby {

// The row a column update addresses: the one whose key column holds the
// value, within its restaurant (rows naming no restaurant match any).
struct RowKey
{
    QString column;
    QVariant value;
    QString restaurantId;
};

// The statements of one change of the open order, collected while the new
// state is built on copies and run later as one transaction on the database
// worker. It holds only values, so it can cross to the worker thread.
//
// Writes of one row are joined: a column update of a row the batch inserted
// as new is written with the insert, and a column update of a row an earlier
// column update wrote is written with that one, when nothing in between can
// tell the difference (no statement names the table, no whole row of it is
// written, no row it inserts has that key). A line cut twice and then given
// a promotion, or a part cut off a line and then linked to its deal, is so
// written once: for a line of thousands of units, whose parts are written
// whole with every write of the row, that is most of the change's work.
// For the same reason a line's parts may be given as a value
// (QList<PosOrderItemPart>): they are written as their text when the
// statement runs, so parts a later update replaces are never written out.
class OrderBatch
{
public:
    // Tests write each statement as given, to compare what the two store.
    enum class Writes { joined, eachAsGiven };
    explicit OrderBatch(Writes writes = Writes::joined)
        : _join(writes == Writes::joined)
    { }

    void insert(const QString &table, const Row &row);
    // A row under a key no row holds yet (a new local id), so that a later
    // column update of that key finds this row alone.
    void insertNew(const QString &table, const Row &row, const QString &keyColumn);
    void execute(const QString &sql, const QVariantList &args);
    // Sets the columns to the bound values on the row `key` finds.
    void set(const QString &table, const RowKey &key, const QStringList &columns, const QVariantList &values);
    // Every column of the row, on the row whose key column holds the value.
    void update(const QString &table, const QString &keyColumn, const QVariant &keyValue, const Row &row);
    // Every column of the row, on the rows `where` (" WHERE ...") finds.
    // The column names come from the record's own field table.
    void updateWhere(
        const QString &table, const QString &where, const QVariantList &whereArgs, const Row &row);

    bool isEmpty() const { return size() == 0; }
    // The statements `run` runs.
    qsizetype size() const { return _steps.size() - _dropped; }

    void run(DbConnection &db) const;

private:
    enum class Kind { insert, wholeRow, columns, raw };
    struct Step
    {
        Kind kind = Kind::raw;
        QString table;
        QString sql; // a raw statement; the key column of a whole-row update
        Row row; // an insert's or a whole-row update's values
        RowKey key; // a column update's row
        QStringList columns; // a column update's columns
        QVariantList args; // a raw statement's; a column update's values; a whole-row update's key
        bool dropped = false; // written by a later step
    };
    static Step rowStep(Kind kind, const QString &table, const Row &row)
    {
        Step step;
        step.kind = kind;
        step.table = table;
        step.row = row;
        return step;
    }
    static Step columnsStep(
        const QString &table, const RowKey &key, const QStringList &columns, const QVariantList &values)
    {
        Step step;
        step.kind = Kind::columns;
        step.table = table;
        step.key = key;
        step.columns = columns;
        step.args = values;
        return step;
    }
    // The step that may take a later column update of one row, by its key.
    struct Open
    {
        qsizetype step = 0;
        int typeId = 0; // of the key's value
        QString restaurantId; // of the update, or the inserted row's
    };
    // The steps of one table that may still take a later column update:
    // none once a statement could have read or rewritten its rows.
    struct Table
    {
        QString keyColumn; // the column the open steps are keyed by
        QHash<QString, Open> open; // by the key's value as text
    };

    // The table's open steps, all keyed by that column from now on.
    Table &keyedBy(const QString &name, const QString &column);

    bool _join = true;
    QList<Step> _steps;
    qsizetype _dropped = 0;
    QHash<QString, Table> _tables;
};

} // namespace quelby

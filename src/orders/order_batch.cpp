/*
 * Collects database writes as steps, which run sends to the connection in the order they were
 * added. With joining on, a set on a row whose earlier insertNew or set is still open is written
 * into that step, so one statement does the work of several. Joined values thus take effect at the
 * earlier place, which is right only if nothing in between touches the row; the other writes
 * therefore close the keys they could concern.
 */
#include "orders/order_batch.h"

#include "models/helpers/restaurant_rows.h"

namespace quelby {

namespace {

// The value as the statement binds it: a line's parts as their text.
QVariant bound(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QList<PosOrderItemPart>>())
        return PosOrderItemPart::listText(value.value<QList<PosOrderItemPart>>());
    return value;
}

// Works on a copy, so the steps keep their part lists as they are and run can be const.
QVariantList bound(QVariantList values)
{
    for (QVariant &value : values)
        value = bound(value);
    return values;
}

Row bound(Row row)
{
    for (QVariant &value : row)
        value = bound(value);
    return row;
}

} // namespace

OrderBatch::Table &OrderBatch::keyedBy(const QString &name, const QString &column)
{
    Table &t = _tables[name];
    // Two keys of one table may find one row: the steps of the other key
    // could be passed over, so they take nothing more.
    if (t.keyColumn != column) {
        t.open.clear();
        t.keyColumn = column;
    }
    return t;
}

void OrderBatch::insert(const QString &table, const Row &row)
{
    // A later update of its key would find this row too, which a step
    // before it does not.
    const auto tracked = _tables.find(table);
    if (tracked != _tables.end() && row.contains(tracked->keyColumn))
        tracked->open.remove(row.value(tracked->keyColumn).toString());
    _steps.append(rowStep(Kind::insert, table, row));
}

void OrderBatch::insertNew(const QString &table, const Row &row, const QString &keyColumn)
{
    if (!_join) {
        insert(table, row);
        return;
    }
    Table &t = keyedBy(table, keyColumn);
    const QVariant key = row.value(keyColumn);
    _steps.append(rowStep(Kind::insert, table, row));
    // A key given twice finds both rows: neither takes a later update.
    if (t.open.remove(key.toString()) > 0 || key.toString().isEmpty())
        return;
    // The step is remembered by its index, which stays right as more steps are appended; set
    // compares the type and the restaurant before it joins.
    t.open.insert(key.toString(),
        Open {_steps.size() - 1, key.typeId(), row.value(restaurant_rows::kColumn).toString()});
}

void OrderBatch::execute(const QString &sql, const QVariantList &args)
{
    // A statement that names a table may read or change its rows.
    for (auto it = _tables.begin(); it != _tables.end(); ++it) {
        // A plain text search: a table "orders" is also found in "orders_old". A needless match
        // only costs a later join.
        if (sql.contains(it.key(), Qt::CaseInsensitive))
            it->open.clear();
    }
    Step step;
    step.sql = sql;
    step.args = args;
    _steps.append(step);
}

void OrderBatch::set(
    const QString &table, const RowKey &key, const QStringList &columns, const QVariantList &values)
{
    if (!_join) {
        _steps.append(columnsStep(table, key, columns, values));
        return;
    }
    Table &t = keyedBy(table, key.column);
    const QString text = key.value.toString();
    // Such a change puts the row under another key: once key 5 becomes 6, an open step for either
    // may mean the wrong row. It gets its own step, and all open keys of the table are closed.
    const bool movesRow = columns.contains(key.column) || columns.contains(restaurant_rows::kColumn);
    const auto found = t.open.constFind(text);
    // Open keys are looked up as text, so the number 7 and the text "7" meet here; the type keeps
    // them from being joined.
    if (!movesRow && found != t.open.constEnd() && found->typeId == key.value.typeId()) {
        Step &earlier = _steps[found->step];
        if (earlier.kind == Kind::insert
            && (found->restaurantId.isEmpty() || found->restaurantId == key.restaurantId)) {
            for (qsizetype i = 0; i < columns.size(); ++i)
                earlier.row.insert(columns.at(i), values.at(i));
            return;
        }
        if (earlier.kind == Kind::columns && found->restaurantId == key.restaurantId) {
            Step &joined = earlier;
            for (qsizetype i = 0; i < columns.size(); ++i) {
                // Columns and args run in parallel: a, b with 1, 2, then b, c with 5, 6, give a,
                // b, c with 1, 5, 6. A repeated column keeps its place and takes the later value.
                const qsizetype at = joined.columns.indexOf(columns.at(i));
                if (at < 0) {
                    joined.columns.append(columns.at(i));
                    joined.args.append(values.at(i));
                } else {
                    joined.args[at] = values.at(i);
                }
            }
            return;
        }
    }
    _steps.append(columnsStep(table, key, columns, values));
    if (movesRow)
        t.open.clear();
    else
        t.open.insert(text, Open {_steps.size() - 1, key.value.typeId(), key.restaurantId});
}

void OrderBatch::update(
    const QString &table, const QString &keyColumn, const QVariant &keyValue, const Row &row)
{
    // This key column may not be the tracked one, so the open step it concerns is unknown and all
    // of the table's are closed.
    _tables[table].open.clear();
    Step step = rowStep(Kind::wholeRow, table, row);
    step.sql = keyColumn;
    step.args = {keyValue};
    _steps.append(step);
}

void OrderBatch::updateWhere(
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
    // The condition follows the last placeholder directly and must bring its own leading space:
    // columns a, b and " WHERE c = ?" give "SET a = ?, b = ? WHERE c = ?", with the row's values
    // bound first.
    execute(sql + where, args + whereArgs);
}

void OrderBatch::run(DbConnection &db) const
{
    for (const Step &step : _steps) {
        if (step.dropped)
            continue;
        switch (step.kind) {
        case Kind::insert:
            db.insert(step.table, bound(step.row));
            break;
        case Kind::wholeRow:
            db.update(step.table, step.sql, step.args.first(), bound(step.row));
            break;
        case Kind::columns:
            // The separator completes each name but the last: a, b become "a = ?, b = ?". The
            // key's arguments come after the column values, as their placeholders do.
            db.rawUpdate(QStringLiteral("UPDATE ") + step.table + QStringLiteral(" SET ")
                    + step.columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?")
                    + restaurant_rows::whereKey(step.key.column),
                bound(step.args) + restaurant_rows::keyArgs(step.key.value, step.key.restaurantId));
            break;
        case Kind::raw:
            db.rawUpdate(step.sql, bound(step.args));
            break;
        }
    }
}

} // namespace quelby

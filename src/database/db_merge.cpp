/*
 * Merges a list of incoming rows into one table: it first looks up, in chunks, which keys and ids
 * the table already holds, then inserts or updates row by row. Values are compared as typed text.
 * Before an update, columns whose local value must survive are taken out of the row. No
 * transaction is opened here; DB::updateRows wraps the call in one, so a failure part way leaves
 * no half-merged list.
 */
#include "database/db_merge.h"

#include "database/db_connection.h"
#include "database/db_log.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kOrderLines = u"pos_order_item"_s;
const QString kId = u"id"_s;
const QString kPrinted = u"printed"_s;
const QString kStatusKitchen = u"status_kitchen"_s;
const QString kLocalParentId = u"local_parent_id"_s;
// The kitchen status of a line the server reports as removed.
constexpr qint64 kStatusKitchenRemoved = 6;

bool isIntegral(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// The text "6" or the double 6.0 does not equal 6 here: the stored type must be integral.
bool equalsInteger(const QVariant &value, qint64 expected)
{
    return isIntegral(value) && value.toLongLong() == expected;
}

// A count of 3 on `id` gives `id IN (?,?,?)`. Callers skip a count of 0.
QString inList(const QString &column, qsizetype count)
{
    QString sql = column + u" IN ("_s;
    for (qsizetype i = 0; i < count; ++i)
        sql += i == 0 ? u"?"_s : u",?"_s;
    return sql + u')';
}

} // namespace

// The prefix keeps types apart: the number 5 becomes `i5` and the text "5" becomes `s5`, while an
// int and a qint64 of 5 agree.
QString DbMerge::typedKey(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return u"n"_s;
    if (isIntegral(value))
        return u'i' + QString::number(value.toLongLong());
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits keep any two different doubles apart.
        return u'd' + QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QString:
        return u's' + value.toString();
    default:
        return u'o' + value.toString();
    }
}

// Works by removing columns from the incoming row, so the update carries no value for them.
// `lookup` must be the typed key or id by which the row was matched.
void DbMerge::keepLocalValues(Row &row, const QString &table, const QString &lookup,
                              const QSet<QString> &printed)
{
    if (row.contains(kLocalParentId)) {
        row.remove(kLocalParentId);
        row.remove(u"name"_s);
        row.remove(u"price"_s);
        row.remove(u"sent_to_print"_s);
    }
    if (table == kOrderLines && printed.contains(lookup)) {
        const auto status = row.constFind(kStatusKitchen);
        // Status 6 lets the incoming `printed` value through; with any other status, or none, the
        // column is dropped and the local mark stays.
        const bool removed = status != row.constEnd() && equalsInteger(*status, kStatusKitchenRemoved);
        if (!removed)
            row.remove(kPrinted);
    }
}

QVariantList DbMerge::updateList(DbConnection &db, const QString &table, const QString &keyColumn,
                                 const QVariant &emptyId, const QVariant &emptyKey,
                                 const QList<Row> &rows)
{
    // Both names are joined into the SQL text and cannot be bound, hence the check.
    DbConnection::checkIdentifier(table);
    DbConnection::checkIdentifier(keyColumn);
    if (rows.isEmpty())
        return {};

    const QString emptyKeyText = typedKey(emptyKey);
    const QString emptyIdText = typedKey(emptyId);
    const bool lines = table == kOrderLines;

    // The terminal-made keys worth looking up, and every id.
    QVariantList keys;
    QVariantList ids;
    for (const Row &row : rows) {
        const QVariant key = row.value(keyColumn);
        if (typedKey(key) != emptyKeyText)
            keys.append(key);
        ids.append(row.value(kId));
    }

    // Which of them the table knows, and which of those are printed lines.
    // Only the columns the merge compares are read.
    QStringList columns{keyColumn};
    if (keyColumn != kId)
        columns.append(kId);
    if (lines)
        columns.append(kPrinted);
    QSet<QString> known;
    QSet<QString> printed;
    const qsizetype total = keys.size() + ids.size();
    // Keys and ids are walked as one sequence, keys first, so a statement binds at most
    // kLookupChunk values. With 5 keys, 5 ids and a chunk of 4, the rounds take keys 0-3, then key
    // 4 with ids 0-2, then ids 3-4.
    for (qsizetype start = 0; start < total; start += kLookupChunk) {
        const qsizetype end = std::min(total, start + kLookupChunk);
        const qsizetype keyFrom = std::min(start, keys.size());
        const qsizetype keyTo = std::min(end, keys.size());
        const qsizetype idFrom = std::max(start, keys.size()) - keys.size();
        const qsizetype idTo = std::max(end, keys.size()) - keys.size();
        QStringList conditions;
        QVariantList args;
        if (keyTo > keyFrom) {
            conditions.append(inList(keyColumn, keyTo - keyFrom));
            args += keys.mid(keyFrom, keyTo - keyFrom);
        }
        if (idTo > idFrom) {
            conditions.append(inList(kId, idTo - idFrom));
            // Appended in the same order as the conditions, because the placeholders are
            // positional.
            args += ids.mid(idFrom, idTo - idFrom);
        }
        DbQuery lookup;
        lookup.columns = columns;
        lookup.where = conditions.join(u" OR "_s);
        lookup.whereArgs = args;
        for (const Row &local : db.query(table, lookup)) {
            const bool isPrinted = lines && equalsInteger(local.value(kPrinted), 1);
            const QString key = typedKey(local.value(keyColumn));
            if (key != emptyKeyText) {
                known.insert(key);
                if (isPrinted)
                    printed.insert(key);
            }
            const QString id = typedKey(local.value(kId));
            // The empty id stands for "none"; recording it would make unrelated rows without an id
            // match each other.
            if (id == emptyIdText)
                continue;
            known.insert(id);
            if (isPrinted)
                printed.insert(id);
        }
    }

    QVariantList written;
    written.reserve(rows.size());
    // A copy, since keepLocalValues removes columns from it.
    for (Row row : rows) {
        const QVariant keyValue = row.value(keyColumn);
        const QVariant idValue = row.value(kId);
        const QString key = typedKey(keyValue);
        const QString id = typedKey(idValue);
        // A match by key wins over one by id; a row with the empty key can only match by id.
        if (!known.contains(key) && !known.contains(id)) {
            dbTrace([&] { return u"DB "_s + table + u" item insert: "_s + rowLogText(row); });
            db.insert(table, row);
        } else if (!known.contains(key)) {
            keepLocalValues(row, table, id, printed);
            dbTrace([&] { return u"DB "_s + table + u" item update by id: "_s + rowLogText(row); });
            db.update(table, kId, idValue, row);
        } else {
            keepLocalValues(row, table, key, printed);
            dbTrace([&] {
                return u"DB "_s + table + u" item update by "_s + keyColumn + u": "_s + rowLogText(row);
            });
            db.update(table, keyColumn, keyValue, row);
        }
        // One id per incoming row, in the order given, whether it was inserted or updated.
        written.append(idValue);
    }
    return written;
}

} // namespace quelby

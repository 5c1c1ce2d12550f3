#include "db/db_merge.h"

#include "db/db_connection.h"
#include "db/db_log.h"
#include "db/db_rows.h"
#include "models/helpers/restaurant_rows.h"

#include <QHash>

#include <algorithm>

#include <bit>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kOrderLines = u"pos_order_item"_s;
const QString kId = u"id"_s;
const QString kPrinted = u"printed"_s;
const QString kStatusKitchen = u"status_kitchen"_s;
const QString kLocalParentId = u"local_parent_id"_s;
const QString kRestaurant = u"restaurant_id"_s;
// Rows an update may reach: the restaurant's own, or rows naming none.
const QString kWithinRestaurant = u" AND "_s + restaurant_rows::ownRows();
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

bool equalsInteger(const QVariant &value, qint64 expected)
{
    return isIntegral(value) && value.toLongLong() == expected;
}

QString inList(const QString &column, qsizetype count)
{
    QString sql = column + u" IN ("_s;
    for (qsizetype i = 0; i < count; ++i)
        sql += i == 0 ? u"?"_s : u",?"_s;
    return sql + u')';
}

// The keep rules, for an update of a row the terminal already has: which of
// the server's columns leave the local value in place.
struct KeepRules
{
    bool localParent = false; // local_parent_id, name, price, sent_to_print
    bool printed = false;
    bool sameId = false; // the id is already the stored one: no need to set it
    // Indexed columns (by their place in `indexed`) whose stored value the
    // row already holds: left out, as writing them costs an index update.
    unsigned unchangedIndexed = 0;
    const QStringList *indexed = nullptr;

    bool keeps(const QString &column) const
    {
        if (sameId && column == kId)
            return true;
        if (localParent
            && (column == kLocalParentId || column == u"name"_s || column == u"price"_s
                || column == u"sent_to_print"_s))
            return true;
        if (unchangedIndexed && indexed) {
            for (qsizetype i = 0; i < indexed->size(); ++i) {
                if ((unchangedIndexed & (1u << i)) && indexed->at(i) == column)
                    return true;
            }
        }
        return printed && column == kPrinted;
    }
    unsigned variant() const
    {
        return (localParent ? 1u : 0u) | (printed ? 2u : 0u) | (sameId ? 4u : 0u) | (unchangedIndexed << 3);
    }
};

// More indexed columns than this are written as they come.
constexpr qsizetype kMaxIndexedColumns = 8;

// The columns an index of the table holds, but the merge's own two (the key
// and the id), as the database itself reports them.
QStringList indexedColumns(DbConnection &db, const QString &table, const QString &keyColumn)
{
    QStringList out;
    const QList<Row> rows = db.rawQuery({table},
        u"SELECT DISTINCT ii.name AS name FROM pragma_index_list(?) AS il, pragma_index_info(il.name) AS ii"_s);
    for (const Row &row : rows) {
        const QString name = row.value(u"name"_s).toString();
        if (name != keyColumn && name != kId && DbConnection::isIdentifier(name))
            out.append(name);
    }
    out.sort();
    return out.mid(0, kMaxIndexedColumns);
}

// A stored value unknown for a key: two stored rows of it differ there.
const QString kUnknownValue = u"?"_s;

// Whether binding `next` gives SQLite the same value as `bound`: the same
// type and the same content (a double to the bit, so 0.0 and -0.0 differ; a
// type not named here is always bound again).
bool sameBinding(const QVariant &bound, const QVariant &next)
{
    if (bound.typeId() != next.typeId() || bound.isNull() != next.isNull())
        return false;
    if (next.isNull())
        return true;
    switch (next.typeId()) {
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(bound.constData())
            == *static_cast<const qlonglong *>(next.constData());
    case QMetaType::Int:
        return *static_cast<const int *>(bound.constData()) == *static_cast<const int *>(next.constData());
    case QMetaType::Double:
        return std::bit_cast<quint64>(*static_cast<const double *>(bound.constData()))
            == std::bit_cast<quint64>(*static_cast<const double *>(next.constData()));
    case QMetaType::QString: {
        const auto &a = *static_cast<const QString *>(bound.constData());
        const auto &b = *static_cast<const QString *>(next.constData());
        return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
    }
    default:
        return false;
    }
}

bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// The merge reads its rows through one of two views with one interface: rows
// as maps, each with its own columns, or rows by position, all with the same
// columns (no map per row to build, search or free). A column is named once
// by `column` and then found by that handle.
class MapRows
{
public:
    using Column = QString;

    explicit MapRows(const QList<Row> &rows)
        : _rows(rows)
    { }
    qsizetype size() const { return _rows.size(); }
    Column column(const QString &name) const { return name; }
    // The value of a column in row i, null where the row has no such column.
    const QVariant *find(qsizetype i, const Column &column) const
    {
        const Row &row = _rows.at(i);
        const auto it = row.constFind(column);
        return it == row.constEnd() ? nullptr : &*it;
    }
    Row row(qsizetype i) const { return _rows.at(i); }
    // Whether row i has exactly these columns, in this order.
    bool brings(qsizetype i, const QStringList &columns) const
    {
        const Row &row = _rows.at(i);
        if (row.size() != columns.size())
            return false;
        qsizetype c = 0;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it, ++c) {
            if (!sameText(it.key(), columns.at(c)))
                return false;
        }
        return true;
    }
    QStringList columnsOf(qsizetype i) const { return _rows.at(i).keys(); }
    // Each value of row i, in the order of its columns.
    template <class F> void eachValue(qsizetype i, F f) const
    {
        for (const QVariant &value : _rows.at(i))
            f(value);
    }

private:
    const QList<Row> &_rows;
};

class TableRows
{
public:
    using Column = qsizetype;

    explicit TableRows(const DbRows &rows)
        : _rows(rows)
    {
        for (const QVariantList &values : rows.values) {
            if (values.size() != rows.columns.size())
                throw DatabaseException(u"merge: a row has "_s + QString::number(values.size())
                    + u" values for "_s + QString::number(rows.columns.size()) + u" columns"_s);
        }
    }
    qsizetype size() const { return _rows.size(); }
    Column column(const QString &name) const { return _rows.column(name); }
    const QVariant *find(qsizetype i, Column column) const
    {
        return column < 0 ? nullptr : &_rows.values.at(i).at(column);
    }
    Row row(qsizetype i) const { return _rows.row(i); }
    bool brings(qsizetype, const QStringList &columns) const { return columns == _rows.columns; }
    QStringList columnsOf(qsizetype) const { return _rows.columns; }
    template <class F> void eachValue(qsizetype i, F f) const
    {
        for (const QVariant &value : _rows.values.at(i))
            f(value);
    }

private:
    const DbRows &_rows;
};

template <class Rows> QVariant valueOf(const Rows &rows, qsizetype i, const typename Rows::Column &column)
{
    const QVariant *value = rows.find(i, column);
    return value ? *value : QVariant();
}

// One kind of write (insert, or update by one column). The rows of one list
// are rows of one entity and bring the same columns, so each set of written
// columns gets its statement prepared once and every row only binds its
// values; a row with other columns starts the plans again.
class RowWriter
{
public:
    // An update with a `restaurant` reaches only rows of that restaurant
    // (or rows naming none).
    //
    // `matchedColumn` (the where column unless named) is the column the rows
    // were found by: they already hold its value, so it is not written.
    RowWriter(DbConnection &db, const QString &table, const QString &whereColumn,
        const QString &restaurant = {}, const QString &matchedColumn = {})
        : _db(db)
        , _table(table)
        , _where(whereColumn)
        , _matched(matchedColumn.isEmpty() ? whereColumn : matchedColumn)
        , _restaurant(restaurant)
    { }

    // Writes every column of row i but the kept ones. An update leaves out
    // the column it is found by: it already holds that value.
    template <class Rows>
    void write(const Rows &rows, qsizetype i, const KeepRules &keep, const QVariant &whereValue)
    {
        Plan &plan = planFor(rows, i, keep);
        if (!plan.statement) {
            if (_where.isEmpty())
                throw DatabaseException(u"insert into "_s + _table + u": empty row"_s);
            return; // nothing but the key: the row already holds it
        }
        int at = 0;
        size_t c = 0;
        rows.eachValue(i, [&](const QVariant &value) {
            if (plan.written[c++])
                plan.bind(at++, value);
        });
        if (!_where.isEmpty()) {
            plan.bind(at++, whereValue);
            if (!_restaurant.isEmpty())
                plan.bind(at, _restaurant);
        }
        plan.statement->exec();
    }

    // The row as written, for the debug line.
    Row written(const Row &row, const KeepRules &keep) const
    {
        Row out;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            if (!skips(it.key(), keep))
                out.insert(it.key(), it.value());
        }
        return out;
    }

private:
    struct Plan
    {
        bool made = false;
        std::vector<bool> written; // by the row's column position
        std::unique_ptr<DbStatement> statement; // none: nothing to write
        // What is bound at each position since the last run: the statement
        // keeps its values from one run to the next, and the rows of one
        // answer repeat most of theirs (restaurant, flags, empty texts),
        // while Qt's binding of one value costs more than SQLite's writing
        // of it. A value the same in type and content stays bound.
        std::vector<QVariant> bound;

        void bind(int position, const QVariant &value)
        {
            const size_t at = size_t(position);
            if (at < bound.size() && sameBinding(bound[at], value))
                return;
            if (at >= bound.size())
                bound.resize(at + 1);
            statement->bind(position, value);
            bound[at] = value;
        }
    };

    bool skips(const QString &column, const KeepRules &keep) const
    {
        return keep.keeps(column) || (!_matched.isEmpty() && column == _matched);
    }

    template <class Rows> Plan &planFor(const Rows &rows, qsizetype i, const KeepRules &keep)
    {
        if (!rows.brings(i, _columns)) {
            _columns = rows.columnsOf(i);
            _plans.clear();
        }
        Plan &plan = _plans[keep.variant()];
        if (plan.made)
            return plan;
        QStringList columns;
        plan.written.assign(size_t(_columns.size()), false);
        for (qsizetype i = 0; i < _columns.size(); ++i) {
            if (skips(_columns.at(i), keep))
                continue;
            plan.written[size_t(i)] = true;
            columns.append(_columns.at(i));
        }
        if (!columns.isEmpty()) {
            plan.statement = std::make_unique<DbStatement>(_db,
                _where.isEmpty() ? DbConnection::insertSql(_table, columns)
                                 : DbConnection::updateSql(_table, columns, _where)
                        + (_restaurant.isEmpty() ? QString() : kWithinRestaurant));
        }
        plan.made = true;
        return plan;
    }

    DbConnection &_db;
    QString _table;
    QString _where;
    QString _matched;
    QString _restaurant;
    QStringList _columns; // those of the rows the plans are for
    std::map<unsigned, Plan> _plans; // by KeepRules::variant()
};

} // namespace

QString DbMerge::typedKey(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return u"n"_s;
    if (isIntegral(value))
        return u'i' + QString::number(value.toLongLong());
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return u'd' + QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QString:
        return u's' + value.toString();
    default:
        return u'o' + value.toString();
    }
}

namespace {

// Whether the table's primary key is one of the merge's two columns alone: a
// row with the same value there cannot be kept beside another. A key that
// names the restaurant too keeps each restaurant's row of that value.
bool keyedUniquely(DbConnection &db, const QString &table, const QString &keyColumn)
{
    const QList<Row> rows = db.rawQuery({table}, u"SELECT name FROM pragma_table_info(?) WHERE pk > 0"_s);
    if (rows.size() != 1)
        return false;
    const QString name = rows.first().value(u"name"_s).toString();
    return name == keyColumn || name == kId;
}

// Whether the table's rows have a rowid (a table made WITHOUT ROWID has
// none); false where this SQLite cannot tell.
bool hasRowid(DbConnection &db, const QString &table)
{
    try {
        const QList<Row> rows
            = db.rawQuery({table}, u"SELECT wr FROM pragma_table_list WHERE name = ? AND schema = 'main'"_s);
        return rows.size() == 1 && rows.first().value(u"wr"_s).toLongLong() == 0;
    } catch (const DatabaseException &) {
        return false;
    }
}

// The column a stored row's rowid is read under in the look-up.
const QString kStoredRowid = u"merge_stored_rowid"_s;

template <class Rows>
QVariantList mergeRows(DbConnection &db, const QString &table, const QString &keyColumn,
    const QVariant &emptyId, const QVariant &emptyKey, const Rows &rows, const QString &restaurantId)
{
    const auto typedKey = [](const QVariant &value) { return DbMerge::typedKey(value); };
    const auto rowKey = rows.column(keyColumn);
    const auto rowId = rows.column(kId);

    const QString emptyKeyText = typedKey(emptyKey);
    const QString emptyIdText = typedKey(emptyId);
    const bool lines = table == kOrderLines;

    // Which of the records' keys and ids the table knows, and which of those
    // are printed lines. Only the columns the merge compares are read. The
    // look-up goes in parts of a few hundred records: SQLite and its Qt driver
    // slow down sharply with thousands of bound values in one statement.
    QStringList columns {keyColumn};
    if (keyColumn != kId)
        columns.append(kId);
    if (lines)
        columns.append(kPrinted);
    // Rows of another restaurant are never the records' rows: their keys
    // and ids are noted apart.
    const bool scoped = !restaurantId.isEmpty();
    if (scoped)
        columns.append(kRestaurant);
    // A record whose key (or id) finds one stored row, untouched so far by
    // the answer, is written to that row by its rowid: the look-up has just
    // found it, and SQLite need not search the key's index a second time.
    const bool rowids = hasRowid(db, table);
    QSet<QString> foreign;
    const QStringList indexed = indexedColumns(db, table, keyColumn);
    for (const QString &column : indexed) {
        if (!columns.contains(column))
            columns.append(column);
    }
    // key or id -> the stored values of the indexed columns (typed), each
    // kUnknownValue where the stored rows of that key or id differ
    QHash<QString, QStringList> storedIndexed;
    QHash<QString, QString> keyOfId; // id -> key of the stored rows (kUnknownValue when they differ)
    // After a row is written, what was read of the rows it wrote (and of the
    // rows that now share its key or id) is stale: the rows after it that
    // reach the same stored rows write every indexed column.
    const auto written = [&](const QString &key, const QString &id, const QString &other) {
        if (storedIndexed.isEmpty())
            return;
        if (other == kUnknownValue) {
            storedIndexed.clear();
            return;
        }
        storedIndexed.remove(key);
        storedIndexed.remove(id);
        storedIndexed.remove(other);
    };
    // Where each column sits in the look-up's rows (read by position: no map
    // per stored row).
    QList<qsizetype> indexedAt;
    const auto noteIndexed = [&](const QString &lookup, const QVariantList &local) {
        QStringList values;
        values.reserve(indexed.size());
        for (const qsizetype at : std::as_const(indexedAt))
            values.append(typedKey(local.at(at)));
        const auto stored = storedIndexed.find(lookup);
        if (stored == storedIndexed.end()) {
            storedIndexed.insert(lookup, values);
            return;
        }
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (stored->at(i) != values.at(i))
                (*stored)[i] = kUnknownValue;
        }
    };
    QSet<QString> known;
    QSet<QString> printed;
    // The stored rows (of the restaurant, or naming none) of each key and of
    // each id, by rowid.
    QHash<QString, QList<qint64>> rowsOfKey;
    QHash<QString, QList<qint64>> rowsOfId;
    // key -> id of the local rows with that key ("?" when they differ)
    QHash<QString, QString> storedIds;
    // Where the key is the id, the list of ids finds every row the keys
    // would: a second list of the same values would only make SQLite look
    // each of them up twice.
    const bool keyIsId = keyColumn == kId;
    for (qsizetype start = 0; start < rows.size(); start += DbMerge::kLookupChunk) {
        const qsizetype end = std::min(rows.size(), start + DbMerge::kLookupChunk);
        QVariantList keys;
        QVariantList ids;
        for (qsizetype i = start; i < end; ++i) {
            if (!keyIsId) {
                const QVariant key = valueOf(rows, i, rowKey);
                if (typedKey(key) != emptyKeyText)
                    keys.append(key);
            }
            ids.append(valueOf(rows, i, rowId));
        }
        QStringList conditions;
        if (!keys.isEmpty())
            conditions.append(inList(keyColumn, keys.size()));
        conditions.append(inList(kId, ids.size()));
        const DbRows stored = DbRows::read(db, keys + ids,
            u"SELECT "_s + columns.join(u", "_s) + (rowids ? u", rowid AS "_s + kStoredRowid : QString())
                + u" FROM "_s + table + u" WHERE "_s + conditions.join(u" OR "_s));
        const qsizetype keyAt = stored.column(keyColumn);
        const qsizetype idAt = stored.column(kId);
        const qsizetype printedAt = lines ? stored.column(kPrinted) : -1;
        const qsizetype restaurantAt = scoped ? stored.column(kRestaurant) : -1;
        const qsizetype rowidAt = rowids ? stored.column(kStoredRowid) : -1;
        indexedAt.clear();
        for (const QString &column : indexed)
            indexedAt.append(stored.column(column));
        for (const QVariantList &local : stored.values) {
            const bool isPrinted = printedAt >= 0 && equalsInteger(local.at(printedAt), 1);
            const QString key = typedKey(local.at(keyAt));
            const QString id = typedKey(local.at(idAt));
            if (restaurantAt >= 0) {
                const QString owner = local.at(restaurantAt).toString();
                if (!owner.isEmpty() && owner != restaurantId) {
                    if (key != emptyKeyText)
                        foreign.insert(key);
                    if (id != emptyIdText)
                        foreign.insert(id);
                    continue;
                }
            }
            if (!indexed.isEmpty()) {
                if (key != emptyKeyText)
                    noteIndexed(key, local);
                if (id != emptyIdText)
                    noteIndexed(id, local);
                if (key != emptyKeyText && id != emptyIdText) {
                    const auto of = keyOfId.constFind(id);
                    if (of == keyOfId.constEnd())
                        keyOfId.insert(id, key);
                    else if (*of != key)
                        keyOfId.insert(id, kUnknownValue);
                }
            }
            if (rowidAt >= 0) {
                const qint64 rowid = local.at(rowidAt).toLongLong();
                if (key != emptyKeyText)
                    rowsOfKey[key].append(rowid);
                if (id != emptyIdText)
                    rowsOfId[id].append(rowid);
            }
            if (key != emptyKeyText) {
                known.insert(key);
                const auto stored = storedIds.constFind(key);
                if (stored == storedIds.constEnd())
                    storedIds.insert(key, id);
                else if (*stored != id)
                    storedIds.insert(key, u"?"_s);
                if (isPrinted)
                    printed.insert(key);
            }
            if (id == emptyIdText)
                continue;
            known.insert(id);
            if (isPrinted)
                printed.insert(id);
        }
    }

    RowWriter inserts(db, table, QString());
    RowWriter updatesById(db, table, kId, restaurantId);
    RowWriter updatesByKey(db, table, keyColumn, restaurantId);
    const QString rowid = u"rowid"_s;
    RowWriter rowById(db, table, rowid, QString(), kId);
    RowWriter rowByKey(db, table, rowid, QString(), keyColumn);
    // What the answer has written so far: the rows it updated, and the keys
    // and ids its records gave to rows. A row found by the look-up may since
    // hold other values, and other rows may have come to hold the key or id
    // it was found by: such a record is written by its key or id again.
    QSet<qint64> rowsWritten;
    QSet<QString> keysGiven;
    QSet<QString> idsGiven;
    // Writes record `row` to the rows its key or id (`found`, typed; `value`
    // as given) finds: to the one row by its rowid where the look-up found
    // one and nothing written since can have changed which rows hold that
    // value, else by the value.
    const auto update
        = [&](RowWriter &byValue, RowWriter &byRowid, const QHash<QString, QList<qint64>> &rowsOf,
              const QString &found, const QVariant &value, qsizetype row, const KeepRules &keep,
              const QString &key, const QString &id) {
              const auto of = rowsOf.constFind(found);
              if (of != rowsOf.constEnd() && of->size() == 1 && !rowsWritten.contains(of->first())
                  && !keysGiven.contains(key) && !idsGiven.contains(id))
                  byRowid.write(rows, row, keep, of->first());
              else
                  byValue.write(rows, row, keep, value);
              if (of != rowsOf.constEnd()) {
                  for (const qint64 r : *of)
                      rowsWritten.insert(r);
              }
              keysGiven.insert(key);
              idsGiven.insert(id);
          };
    const bool replaces = scoped && !foreign.isEmpty() && keyedUniquely(db, table, keyColumn);
    qsizetype leftOut = 0;
    std::vector<typename Rows::Column> indexedOf;
    for (const QString &column : indexed)
        indexedOf.push_back(rows.column(column));
    const auto localParentAt = rows.column(kLocalParentId);
    const auto statusAt = rows.column(kStatusKitchen);
    const auto keepRules = [&](qsizetype row, const QString &lookup) {
        KeepRules keep;
        keep.indexed = &indexed;
        if (const auto stored = storedIndexed.constFind(lookup); stored != storedIndexed.constEnd()) {
            for (qsizetype i = 0; i < indexed.size(); ++i) {
                const QVariant *value = rows.find(row, indexedOf[size_t(i)]);
                if (value && stored->at(i) == typedKey(*value))
                    keep.unchangedIndexed |= 1u << i;
            }
        }
        keep.localParent = rows.find(row, localParentAt) != nullptr;
        if (lines && printed.contains(lookup)) {
            const QVariant *status = rows.find(row, statusAt);
            keep.printed = !status || !equalsInteger(*status, kStatusKitchenRemoved);
        }
        return keep;
    };

    // After an update, what the rows it wrote hold now: a record given again
    // further down the list (the same key with another id, or the id alone)
    // is compared with what the answer wrote before it, not with what was
    // read before the answer, so the last record of a key wins and an update
    // by id finds the row.
    const auto rowPrinted = rows.column(kPrinted);
    const auto nowStored = [&](qsizetype row, const QString &key, const QString &id, const KeepRules &keep) {
        const QVariant *incoming = rows.find(row, rowPrinted);
        const bool nowPrinted = lines && (keep.printed || (incoming && equalsInteger(*incoming, 1)));
        const auto mark = [&](const QString &value) {
            if (!lines || (!keep.printed && !incoming))
                return; // the printed mark was not written
            if (nowPrinted)
                printed.insert(value);
            else
                printed.remove(value);
        };
        if (key != emptyKeyText) {
            known.insert(key);
            storedIds.insert(key, id);
            mark(key);
        }
        if (id != emptyIdText) {
            known.insert(id);
            mark(id);
            if (!indexed.isEmpty() && key != emptyKeyText) {
                const auto of = keyOfId.constFind(id);
                keyOfId.insert(id, of == keyOfId.constEnd() || *of == key ? key : kUnknownValue);
            }
        }
    };

    QVariantList ids;
    ids.reserve(rows.size());
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QVariant keyValue = valueOf(rows, row, rowKey);
        const QVariant idValue = valueOf(rows, row, rowId);
        const QString key = typedKey(keyValue);
        const QString id = typedKey(idValue);
        if (!known.contains(key) && !known.contains(id)) {
            if (replaces && (foreign.contains(key) || foreign.contains(id))) {
                ++leftOut;
                ids.append(idValue);
                continue;
            }
            inserts.write(rows, row, KeepRules {}, {});
            keysGiven.insert(key);
            idsGiven.insert(id);
            dbTrace([&] { return u"DB "_s + table + u" item insert: "_s + rowLogText(rows.row(row)); });
            // The row is stored now: the same record given again further down
            // the list updates it, as it would in the next answer, instead of
            // adding a second row to a table without a primary key.
            if (key != emptyKeyText) {
                known.insert(key);
                storedIds.insert(key, id);
            }
            if (id != emptyIdText)
                known.insert(id);
        } else if (!known.contains(key)) {
            const KeepRules keep = keepRules(row, id);
            update(updatesById, rowById, rowsOfId, id, idValue, row, keep, key, id);
            written(key, id, keyOfId.value(id));
            dbTrace([&] {
                return u"DB "_s + table + u" item update by id: "_s
                    + rowLogText(updatesById.written(rows.row(row), keep));
            });
            // The rows of that id carry the record's key now.
            nowStored(row, key, id, keep);
        } else {
            KeepRules keep = keepRules(row, key);
            keep.sameId = keyColumn != kId && storedIds.value(key) == id;
            update(updatesByKey, rowByKey, rowsOfKey, key, keyValue, row, keep, key, id);
            written(key, id, storedIds.value(key));
            dbTrace([&] {
                return u"DB "_s + table + u" item update by "_s + keyColumn + u": "_s
                    + rowLogText(updatesByKey.written(rows.row(row), keep));
            });
            // The rows of that key carry the record's id now.
            nowStored(row, key, id, keep);
        }
        ids.append(idValue);
    }
    if (leftOut > 0) {
        logi(u"DB "_s + table + u": "_s + QString::number(leftOut)
            + u" records left out, their key held by a row of another restaurant"_s);
    }
    return ids;
}

} // namespace

QVariantList DbMerge::updateList(DbConnection &db, const QString &table, const QString &keyColumn,
    const QVariant &emptyId, const QVariant &emptyKey, const QList<Row> &rows, const QString &restaurantId)
{
    DbConnection::checkIdentifier(table);
    DbConnection::checkIdentifier(keyColumn);
    if (rows.isEmpty())
        return {};
    return mergeRows(db, table, keyColumn, emptyId, emptyKey, MapRows(rows), restaurantId);
}

QVariantList DbMerge::updateList(DbConnection &db, const QString &table, const QString &keyColumn,
    const QVariant &emptyId, const QVariant &emptyKey, const DbRows &rows, const QString &restaurantId)
{
    DbConnection::checkIdentifier(table);
    DbConnection::checkIdentifier(keyColumn);
    if (rows.size() == 0)
        return {};
    return mergeRows(db, table, keyColumn, emptyId, emptyKey, TableRows(rows), restaurantId);
}

} // namespace quelby

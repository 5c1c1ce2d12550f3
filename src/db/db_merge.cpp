#include "db/db_merge.h"

#include "db/db_connection.h"
#include "db/db_log.h"
#include "db/db_rows.h"
#include "models/helpers/restaurant_rows.h"

#include <QHash>

#include <algorithm>

#include <bit>
#include <cmath>
#include <limits>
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

// One place of a statement and what is bound there: the value, with its type
// and null mark read once.
struct Binding
{
    QVariant value;
    int shape = -1; // the type shifted left, the null mark in bit 0; -1: nothing bound

    static int shapeOf(const QVariant &value) { return (value.typeId() << 1) | (value.isNull() ? 1 : 0); }

    // Whether binding `next` (of that shape) gives SQLite the same value: the
    // same type and the same content (a double to the bit, so 0.0 and -0.0
    // differ; a type not named here is always bound again).
    bool holds(const QVariant &next, int nextShape) const
    {
        if (nextShape != shape)
            return false;
        if (nextShape & 1)
            return true;
        const void *a = value.constData();
        const void *b = next.constData();
        switch (nextShape >> 1) {
        case QMetaType::LongLong:
            return *static_cast<const qlonglong *>(a) == *static_cast<const qlonglong *>(b);
        case QMetaType::Int:
            return *static_cast<const int *>(a) == *static_cast<const int *>(b);
        case QMetaType::Double:
            return std::bit_cast<quint64>(*static_cast<const double *>(a))
                == std::bit_cast<quint64>(*static_cast<const double *>(b));
        case QMetaType::QString: {
            const auto &x = *static_cast<const QString *>(a);
            const auto &y = *static_cast<const QString *>(b);
            return (x.constData() == y.constData() && x.size() == y.size()) || x == y;
        }
        default:
            return false;
        }
    }
};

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
    // A column by name, and its place among the columns most rows bring
    // (those of the first row), -1 where they do not bring it.
    struct Column
    {
        QString name;
        qsizetype at = -1;
    };

    // The rows of one answer mostly bring the same columns: the values of
    // each such row are noted once by place, so that a column is found
    // without searching the row's map.
    explicit MapRows(const QList<Row> &rows)
        : _rows(rows)
    {
        if (rows.isEmpty())
            return;
        _columns = rows.first().keys();
        const auto width = size_t(_columns.size());
        _values.resize(size_t(rows.size()) * width);
        _alike.resize(size_t(rows.size()));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const Row &row = rows.at(i);
            if (!brings(row, _columns))
                continue;
            _alike[size_t(i)] = true;
            const QVariant **values = _values.data() + size_t(i) * width;
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                *values++ = &*it;
        }
    }
    qsizetype size() const { return _rows.size(); }
    Column column(const QString &name) const { return {name, _columns.indexOf(name)}; }
    // The value of a column in row i, null where the row has no such column.
    const QVariant *find(qsizetype i, const Column &column) const
    {
        if (_alike[size_t(i)])
            return column.at < 0 ? nullptr : _values[size_t(i) * size_t(_columns.size()) + size_t(column.at)];
        const Row &row = _rows.at(i);
        const auto it = row.constFind(column.name);
        return it == row.constEnd() ? nullptr : &*it;
    }
    Row row(qsizetype i) const { return _rows.at(i); }
    // Whether rows i and j have the same columns, in the same order.
    bool sameShape(qsizetype i, qsizetype j) const
    {
        if (_alike[size_t(i)] && _alike[size_t(j)])
            return true;
        const Row &a = _rows.at(i);
        const Row &b = _rows.at(j);
        if (a.size() != b.size())
            return false;
        for (auto x = a.constBegin(), y = b.constBegin(); x != a.constEnd(); ++x, ++y) {
            if (!sameText(x.key(), y.key()))
                return false;
        }
        return true;
    }
    QStringList columnsOf(qsizetype i) const { return _alike[size_t(i)] ? _columns : _rows.at(i).keys(); }
    // Each value of row i, in the order of its columns.
    template <class F> void eachValue(qsizetype i, F f) const
    {
        if (_alike[size_t(i)]) {
            const auto width = size_t(_columns.size());
            const QVariant *const *values = _values.data() + size_t(i) * width;
            for (size_t c = 0; c < width; ++c)
                f(*values[c]);
            return;
        }
        for (const QVariant &value : _rows.at(i))
            f(value);
    }

private:
    // Whether the row has exactly these columns, in this order.
    static bool brings(const Row &row, const QStringList &columns)
    {
        if (row.size() != columns.size())
            return false;
        qsizetype c = 0;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it, ++c) {
            if (!sameText(it.key(), columns.at(c)))
                return false;
        }
        return true;
    }

    const QList<Row> &_rows;
    QStringList _columns; // those of the first row
    std::vector<bool> _alike; // by row: it brings exactly those columns
    std::vector<const QVariant *> _values; // by row, then by place among those columns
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
    bool sameShape(qsizetype, qsizetype) const { return true; }
    QStringList columnsOf(qsizetype) const { return _rows.columns; }
    template <class F> void eachValue(qsizetype i, F f) const
    {
        for (const QVariant &value : _rows.values.at(i))
            f(value);
    }

private:
    const DbRows &_rows;
};

template <class Rows>
const QVariant &valueOf(const Rows &rows, qsizetype i, const typename Rows::Column &column)
{
    static const QVariant none;
    const QVariant *value = rows.find(i, column);
    return value ? *value : none;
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
        std::vector<Binding> bound;

        void bind(int position, const QVariant &value)
        {
            const size_t at = size_t(position);
            if (at >= bound.size())
                bound.resize(at + 1);
            Binding &binding = bound[at];
            const int shape = Binding::shapeOf(value);
            if (binding.holds(value, shape))
                return;
            statement->bind(position, value);
            binding.value = value;
            binding.shape = shape;
        }
    };

    bool skips(const QString &column, const KeepRules &keep) const
    {
        return keep.keeps(column) || (!_matched.isEmpty() && column == _matched);
    }

    template <class Rows> Plan &planFor(const Rows &rows, qsizetype i, const KeepRules &keep)
    {
        if (_shapeOf < 0 || !rows.sameShape(i, _shapeOf)) {
            _columns = rows.columnsOf(i);
            _shapeOf = i;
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
    qsizetype _shapeOf = -1; // a row with those columns
    std::map<unsigned, Plan> _plans; // by KeepRules::variant()
};

// A value as the merge tells keys and ids apart: by type and content, so the
// integer 5 and the text "5" differ. Every integral type is one integer, a
// float is its double, the reals 0.0 and -0.0 are one value and so is every
// NaN; a null QString is the empty text.
struct Typed
{
    enum Kind : quint8 { Null, Integer, Real, Text, Other };
    Kind kind = Null;
    qint64 number = 0; // an integer, or a real's bits
    QString text; // a text, or the text of a value of another type

    friend bool operator==(const Typed &a, const Typed &b)
    {
        return a.kind == b.kind && a.number == b.number && sameText(a.text, b.text);
    }
};

size_t qHash(const Typed &value, size_t seed = 0) noexcept
{
    if (value.kind == Typed::Text || value.kind == Typed::Other)
        return qHash(value.text, seed + value.kind);
    return qHashMulti(seed, int(value.kind), value.number);
}

Typed typedOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (isIntegral(value))
        return {Typed::Integer, value.toLongLong(), {}};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        double real = value.toDouble();
        if (std::isnan(real))
            real = std::numeric_limits<double>::quiet_NaN();
        else if (real == 0)
            real = 0.0;
        return {Typed::Real, std::bit_cast<qint64>(real), {}};
    }
    case QMetaType::QString:
        return {Typed::Text, 0, *static_cast<const QString *>(value.constData())};
    default:
        return {Typed::Other, 0, value.toString()};
    }
}

// Every key and id the merge meets, each distinct value numbered once: what
// the merge notes about them goes in plain arrays by that number, without a
// text built, hashed and compared per record and per note.
class Values
{
public:
    explicit Values(qsizetype expected) { _numbers.reserve(expected); }
    int number(const QVariant &value)
    {
        const int next = int(_numbers.size());
        int &slot = _numbers[typedOf(value)];
        if (slot == 0)
            slot = next + 1;
        return slot - 1;
    }
    int count() const { return int(_numbers.size()); }

private:
    QHash<Typed, int> _numbers; // a value's number plus one
};

// No value (of a note that holds a value's number).
constexpr int kNone = -1;
// Two stored rows of one key (or id) differ there.
constexpr int kVaries = -2;

// What the merge knows of one value, as the key or the id of stored rows.
struct Note
{
    bool known = false; // a row holds it (stored, or written by the answer)
    bool printed = false; // a printed line holds it
    bool foreign = false; // a row of another restaurant holds it
    bool givenAsKey = false; // a record of the answer brought it as its key
    bool givenAsId = false; // ... as its id
    int idOfKey = kNone; // the id of the rows holding it as their key
    int keyOfId = kNone; // the key of the rows holding it as their id (where columns are indexed)
    int indexed = -1; // where the stored values of the indexed columns of its rows begin
    // The stored rows found holding it as their key, and as their id: the
    // first (a place in the found rows) and how many.
    int firstAsKey = -1;
    int rowsAsKey = 0;
    int firstAsId = -1;
    int rowsAsId = 0;
};

// A stored row the look-up found.
struct FoundRow
{
    qint64 rowid = 0;
    int nextOfKey = -1; // the next found row of the same key
    int nextOfId = -1; // of the same id
    bool written = false; // the answer has written it
};

// A stored value of an indexed column, for every stored row of a key or id.
struct IndexedValue
{
    Typed value;
    bool varies = false; // two of those rows differ
};

} // namespace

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
    const auto rowKey = rows.column(keyColumn);
    const auto rowId = rows.column(kId);
    const bool lines = table == kOrderLines;

    // Each key and id by its number; the records' own numbered first.
    Values values(3 * rows.size() + 2);
    const int emptyKeyAt = values.number(emptyKey);
    const int emptyIdAt = values.number(emptyId);
    // Where the key is the id, the list of ids finds every row the keys
    // would: a second list of the same values would only make SQLite look
    // each of them up twice.
    const bool keyIsId = keyColumn == kId;
    std::vector<int> keyOf(size_t(rows.size()));
    std::vector<int> idOf(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        keyOf[size_t(i)] = values.number(valueOf(rows, i, rowKey));
        idOf[size_t(i)] = keyIsId ? keyOf[size_t(i)] : values.number(valueOf(rows, i, rowId));
    }
    std::vector<Note> notes;
    const auto noted = [&] {
        if (notes.size() < size_t(values.count()))
            notes.resize(size_t(values.count()));
    };
    noted();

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
    std::vector<FoundRow> found;
    bool anyForeign = false;
    const QStringList indexed = indexedColumns(db, table, keyColumn);
    for (const QString &column : indexed) {
        if (!columns.contains(column))
            columns.append(column);
    }
    // By key or id (Note::indexed), the stored values of the indexed
    // columns of its rows.
    std::vector<IndexedValue> storedIndexed;
    // Set once a record has written rows whose key or id was held by rows
    // that differ: no stored value read before is sure any more.
    bool indexedStale = false;
    // After a row is written, what was read of the rows it wrote (and of the
    // rows that now share its key or id) is stale: the rows after it that
    // reach the same stored rows write every indexed column.
    const auto written = [&](int key, int id, int other) {
        if (indexedStale || storedIndexed.empty())
            return;
        if (other == kVaries) {
            indexedStale = true;
            return;
        }
        notes[size_t(key)].indexed = -1;
        notes[size_t(id)].indexed = -1;
        if (other >= 0)
            notes[size_t(other)].indexed = -1;
    };
    // Where each column sits in the look-up's rows (read by position: no map
    // per stored row).
    QList<qsizetype> indexedAt;
    const auto noteIndexed = [&](int lookup, const QVariantList &local) {
        Note &note = notes[size_t(lookup)];
        if (note.indexed < 0) {
            note.indexed = int(storedIndexed.size());
            for (const qsizetype at : std::as_const(indexedAt))
                storedIndexed.push_back({typedOf(local.at(at))});
            return;
        }
        auto *stored = &storedIndexed[size_t(note.indexed)];
        for (const qsizetype at : std::as_const(indexedAt)) {
            if (!stored->varies && !(stored->value == typedOf(local.at(at))))
                stored->varies = true;
            ++stored;
        }
    };
    for (qsizetype start = 0; start < rows.size(); start += DbMerge::kLookupChunk) {
        const qsizetype end = std::min(rows.size(), start + DbMerge::kLookupChunk);
        QVariantList keys;
        QVariantList ids;
        ids.reserve(end - start);
        for (qsizetype i = start; i < end; ++i) {
            if (!keyIsId && keyOf[size_t(i)] != emptyKeyAt)
                keys.append(valueOf(rows, i, rowKey));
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
            const int key = values.number(local.at(keyAt));
            const int id = keyIsId ? key : values.number(local.at(idAt));
            noted();
            if (restaurantAt >= 0) {
                const QString owner = local.at(restaurantAt).toString();
                if (!owner.isEmpty() && owner != restaurantId) {
                    if (key != emptyKeyAt)
                        notes[size_t(key)].foreign = true;
                    if (id != emptyIdAt)
                        notes[size_t(id)].foreign = true;
                    anyForeign = true;
                    continue;
                }
            }
            if (!indexed.isEmpty()) {
                if (key != emptyKeyAt)
                    noteIndexed(key, local);
                if (id != emptyIdAt)
                    noteIndexed(id, local);
                if (key != emptyKeyAt && id != emptyIdAt) {
                    int &of = notes[size_t(id)].keyOfId;
                    of = of == kNone || of == key ? key : kVaries;
                }
            }
            if (rowidAt >= 0) {
                const int at = int(found.size());
                found.push_back({local.at(rowidAt).toLongLong()});
                if (key != emptyKeyAt) {
                    Note &note = notes[size_t(key)];
                    found.back().nextOfKey = note.firstAsKey;
                    note.firstAsKey = at;
                    ++note.rowsAsKey;
                }
                if (id != emptyIdAt) {
                    Note &note = notes[size_t(id)];
                    found.back().nextOfId = note.firstAsId;
                    note.firstAsId = at;
                    ++note.rowsAsId;
                }
            }
            if (key != emptyKeyAt) {
                Note &note = notes[size_t(key)];
                note.known = true;
                note.idOfKey = note.idOfKey == kNone || note.idOfKey == id ? id : kVaries;
                if (isPrinted)
                    note.printed = true;
            }
            if (id == emptyIdAt)
                continue;
            notes[size_t(id)].known = true;
            if (isPrinted)
                notes[size_t(id)].printed = true;
        }
    }

    RowWriter inserts(db, table, QString());
    RowWriter updatesById(db, table, kId, restaurantId);
    RowWriter updatesByKey(db, table, keyColumn, restaurantId);
    const QString rowid = u"rowid"_s;
    RowWriter rowById(db, table, rowid, QString(), kId);
    RowWriter rowByKey(db, table, rowid, QString(), keyColumn);
    // What the answer has written so far (FoundRow::written, and the keys
    // and ids its records gave to rows: Note::givenAsKey, givenAsId). A row
    // found by the look-up may since hold other values, and other rows may
    // have come to hold the key or id it was found by: such a record is
    // written by its key or id again.
    //
    // Writes record `row` to the rows its key or id (`lookup`, numbered;
    // `value` as given) finds: to the one row by its rowid where the look-up
    // found one and nothing written since can have changed which rows hold
    // that value, else by the value.
    const auto update = [&](RowWriter &byValue, RowWriter &byRowid, bool asKey, int lookup,
                            const QVariant &value, qsizetype row, const KeepRules &keep, int key, int id) {
        const Note &note = notes[size_t(lookup)];
        const int first = asKey ? note.firstAsKey : note.firstAsId;
        const int count = asKey ? note.rowsAsKey : note.rowsAsId;
        if (count == 1 && !found[size_t(first)].written && !notes[size_t(key)].givenAsKey
            && !notes[size_t(id)].givenAsId)
            byRowid.write(rows, row, keep, found[size_t(first)].rowid);
        else
            byValue.write(rows, row, keep, value);
        for (int at = first; at >= 0; at = asKey ? found[size_t(at)].nextOfKey : found[size_t(at)].nextOfId)
            found[size_t(at)].written = true;
        notes[size_t(key)].givenAsKey = true;
        notes[size_t(id)].givenAsId = true;
    };
    const bool replaces = scoped && anyForeign && keyedUniquely(db, table, keyColumn);
    qsizetype leftOut = 0;
    std::vector<typename Rows::Column> indexedOf;
    for (const QString &column : indexed)
        indexedOf.push_back(rows.column(column));
    const auto localParentAt = rows.column(kLocalParentId);
    const auto statusAt = rows.column(kStatusKitchen);
    const auto keepRules = [&](qsizetype row, int lookup) {
        KeepRules keep;
        keep.indexed = &indexed;
        const Note &note = notes[size_t(lookup)];
        if (!indexedStale && note.indexed >= 0) {
            const IndexedValue *stored = &storedIndexed[size_t(note.indexed)];
            for (qsizetype i = 0; i < indexed.size(); ++i) {
                const QVariant *value = rows.find(row, indexedOf[size_t(i)]);
                if (value && !stored[i].varies && stored[i].value == typedOf(*value))
                    keep.unchangedIndexed |= 1u << i;
            }
        }
        keep.localParent = rows.find(row, localParentAt) != nullptr;
        if (lines && note.printed) {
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
    const auto nowStored = [&](qsizetype row, int key, int id, const KeepRules &keep) {
        const QVariant *incoming = rows.find(row, rowPrinted);
        const bool nowPrinted = lines && (keep.printed || (incoming && equalsInteger(*incoming, 1)));
        const auto mark = [&](Note &note) {
            if (lines && (keep.printed || incoming)) // the printed mark was written
                note.printed = nowPrinted;
        };
        if (key != emptyKeyAt) {
            Note &note = notes[size_t(key)];
            note.known = true;
            note.idOfKey = id;
            mark(note);
        }
        if (id != emptyIdAt) {
            Note &note = notes[size_t(id)];
            note.known = true;
            mark(note);
            if (!indexed.isEmpty() && key != emptyKeyAt)
                note.keyOfId = note.keyOfId == kNone || note.keyOfId == key ? key : kVaries;
        }
    };

    QVariantList ids;
    ids.reserve(rows.size());
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QVariant &keyValue = valueOf(rows, row, rowKey);
        const QVariant &idValue = valueOf(rows, row, rowId);
        const int key = keyOf[size_t(row)];
        const int id = idOf[size_t(row)];
        Note &keyNote = notes[size_t(key)];
        Note &idNote = notes[size_t(id)];
        if (!keyNote.known && !idNote.known) {
            if (replaces && (keyNote.foreign || idNote.foreign)) {
                ++leftOut;
                ids.append(idValue);
                continue;
            }
            inserts.write(rows, row, KeepRules {}, {});
            keyNote.givenAsKey = true;
            idNote.givenAsId = true;
            dbTrace([&] { return u"DB "_s + table + u" item insert: "_s + rowLogText(rows.row(row)); });
            // The row is stored now: the same record given again further down
            // the list updates it, as it would in the next answer, instead of
            // adding a second row to a table without a primary key.
            if (key != emptyKeyAt) {
                keyNote.known = true;
                keyNote.idOfKey = id;
            }
            if (id != emptyIdAt)
                idNote.known = true;
        } else if (!keyNote.known) {
            const KeepRules keep = keepRules(row, id);
            update(updatesById, rowById, false, id, idValue, row, keep, key, id);
            written(key, id, idNote.keyOfId);
            dbTrace([&] {
                return u"DB "_s + table + u" item update by id: "_s
                    + rowLogText(updatesById.written(rows.row(row), keep));
            });
            // The rows of that id carry the record's key now.
            nowStored(row, key, id, keep);
        } else {
            KeepRules keep = keepRules(row, key);
            keep.sameId = keyColumn != kId && keyNote.idOfKey == id;
            update(updatesByKey, rowByKey, true, key, keyValue, row, keep, key, id);
            written(key, id, keyNote.idOfKey);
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

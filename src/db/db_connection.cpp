#include "db/db_connection.h"

#include "db/db_rows.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// More distinct statements than this and the cache starts over; the
// generic operations use a few dozen.
constexpr qsizetype kMaxCachedStatements = 256;

// SQLite's result codes for a malformed file and for a file that is not a
// database.
bool damagedCode(int code)
{
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

DatabaseException failure(const QString &what, const QSqlError &error)
{
    // The driver hands SQLite's result code on as its native error code.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // The driver's text names tables and columns, never bound values.
    return DatabaseException(what + u": "_s + error.text(), ok && damagedCode(code));
}

// Qt's SQL drivers bind a null QString as NULL; for rows a default-made text
// is the empty text (the columns are NOT NULL). Only a null QVariant is NULL.
QVariant bindable(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(u""_s);
    return value;
}

QString placeholders(qsizetype count)
{
    QString out;
    out.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            out += u',';
        out += u'?';
    }
    return out;
}

DatabaseException nativeFailure(const QString &what, sqlite3_stmt *statement, int code)
{
    // SQLite's message names tables and columns, never bound values.
    return DatabaseException(
        what + u": "_s + QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement))), damagedCode(code));
}

// The statement the driver prepared for a query (Qt hands it out for native
// use). Statements are bound, stepped and read by SQLite's own calls, as the
// driver would, without its per-value bookkeeping: a value bound once, read
// once.
sqlite3_stmt *statementOf(const QSqlQuery &query, const QString &sql)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0) {
        if (sqlite3_stmt *statement = *static_cast<sqlite3_stmt *const *>(handle.constData()))
            return statement;
    }
    throw DatabaseException(u"no SQLite statement for "_s + sql);
}

// What the Qt driver binds as NULL.
bool boundAsNull(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(value.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate *>(value.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime *>(value.constData())->isValid();
    default:
        return false;
    }
}

int bindText(sqlite3_stmt *statement, int at, const QString &text, void (*lifetime)(void *))
{
    return sqlite3_bind_text16(statement, at, text.utf16(), int(text.size() * sizeof(QChar)), lifetime);
}

// Binds `value` (already made bindable) at place `at` (from 1) with the
// storage type and text the Qt driver gives each type. Texts and bytes are
// read in place: `value` must stay alive and unchanged while bound.
int bindNative(sqlite3_stmt *statement, int at, const QVariant &value)
{
    if (boundAsNull(value))
        return sqlite3_bind_null(statement, at);
    switch (value.typeId()) {
    case QMetaType::QString:
        return bindText(statement, at, *static_cast<const QString *>(value.constData()), SQLITE_STATIC);
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, at, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, at, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, at, value.toLongLong());
    case QMetaType::QByteArray: {
        const auto *bytes = static_cast<const QByteArray *>(value.constData());
        return sqlite3_bind_blob(statement, at, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
    }
    case QMetaType::QDateTime:
        return bindText(statement, at, value.toDateTime().toString(Qt::ISODateWithMs), SQLITE_TRANSIENT);
    case QMetaType::QTime:
        return bindText(statement, at, value.toTime().toString(u"hh:mm:ss.zzz"), SQLITE_TRANSIENT);
    default:
        return bindText(statement, at, value.toString(), SQLITE_TRANSIENT);
    }
}

bool isAscii(const char *bytes, int size)
{
    unsigned char any = 0;
    for (int i = 0; i < size; ++i)
        any |= static_cast<unsigned char>(bytes[i]);
    return any < 0x80;
}

// A plain ASCII text as the bytes SQLite stores, in `bytes` (whose buffer
// is reused from one call to the next); false for any other text.
bool asciiBytes(const QString &text, QByteArray &bytes)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    char16_t any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= units[i];
    if (any >= 0x80)
        return false;
    bytes.resize(size);
    char *out = bytes.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char(units[i]);
    return true;
}

// A column of the current row as the Qt driver reads it, but NULL as the
// invalid QVariant (as the connection hands rows on).
QVariant columnValue(sqlite3_stmt *statement, int i)
{
    switch (sqlite3_column_type(statement, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, i));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(statement, i)));
    }
    default: {
        // Most stored texts are plain ASCII (ids, dates, amounts): those are
        // taken as stored, without SQLite's conversion to UTF-16 and the
        // buffer it allocates for it. Any other text is read through that
        // conversion, exactly as the driver reads it.
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
        const int size = sqlite3_column_bytes(statement, i);
        if (bytes && size > 0 && isAscii(bytes, size))
            return QVariant(QString::fromLatin1(bytes, size));
        const auto *text = static_cast<const QChar *>(sqlite3_column_text16(statement, i));
        return QVariant(QString(text, sqlite3_column_bytes16(statement, i) / qsizetype(sizeof(QChar))));
    }
    }
}

// The result's column names as the Qt driver names them.
QStringList columnNames(sqlite3_stmt *statement)
{
    QStringList names;
    const int count = sqlite3_column_count(statement);
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(QString(static_cast<const QChar *>(sqlite3_column_name16(statement, i))).remove(u'"'));
    return names;
}

// One run of a kept statement: every value bound, stepped by the caller,
// then reset with its values unbound however the run ends.
class StatementRun
{
public:
    StatementRun(sqlite3_stmt *statement, const QString &sql, const QVariantList &args)
        : _statement(statement)
        , _sql(sql)
    {
        const int count = sqlite3_bind_parameter_count(statement);
        if (count != args.size())
            throw DatabaseException(sql + u": "_s + QString::number(args.size()) + u" values for "_s
                + QString::number(count) + u" parameters"_s);
        _kept.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            _kept.push_back(bindable(args.at(i)));
            const int result = bindNative(statement, i + 1, _kept.back());
            if (result != SQLITE_OK)
                throw nativeFailure(sql, statement, result);
        }
    }
    ~StatementRun()
    {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    StatementRun(const StatementRun &) = delete;
    StatementRun &operator=(const StatementRun &) = delete;

    // One step: true with a row to read, false when done.
    bool next()
    {
        const int result = sqlite3_step(_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result == SQLITE_DONE)
            return false;
        throw nativeFailure(_sql, _statement, result);
    }
    void toEnd()
    {
        while (next()) { }
    }

private:
    sqlite3_stmt *_statement;
    const QString &_sql;
    std::vector<QVariant> _kept;
};

// unicode_upper(text): the text in upper case for every script, composed
// (NFC). SQLite's own UPPER changes only a to z, so "ñ" and "Ñ" would stay
// apart; and "ñ" stored as "n" and a combining tilde would never meet "ñ"
// typed as one letter (the typed side is composed alike). NULL stays
// NULL; a number is taken as its text. It runs once per row of a search, so
// a text of plain ASCII, the most common, is upper-cased in place.
void unicodeUpper(sqlite3_context *context, int, sqlite3_value **values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const int length = sqlite3_value_bytes(values[0]);
    QVarLengthArray<char, 256> ascii(length);
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const QByteArray upper
                = QString::fromUtf8(text, length).toUpper().normalized(QString::NormalizationForm_C).toUtf8();
            sqlite3_result_text(context, upper.constData(), int(upper.size()), SQLITE_TRANSIENT);
            return;
        }
        ascii[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    sqlite3_result_text(context, ascii.constData(), length, SQLITE_TRANSIENT);
}

} // namespace

DbConnection::DbConnection(const QString &connectionName, const QString &path)
    : _name(connectionName)
    , _path(path)
{
    _db = QSqlDatabase::addDatabase(u"QSQLITE"_s, _name);
    _db.setDatabaseName(path);
    if (!_db.open()) {
        const QSqlError error = _db.lastError();
        _db = QSqlDatabase();
        QSqlDatabase::removeDatabase(_name);
        throw failure(u"open "_s + path, error);
    }
    const QVariant handle = _db.driver()->handle();
    sqlite3 *native = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3 *const *>(handle.constData())
        : nullptr;
    const int registered = native ? sqlite3_create_function_v2(native, "unicode_upper", 1,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, &unicodeUpper,
                               nullptr, nullptr, nullptr)
                                  : SQLITE_MISUSE;
    if (registered != SQLITE_OK) {
        _db.close();
        _db = QSqlDatabase();
        QSqlDatabase::removeDatabase(_name);
        throw DatabaseException(u"open "_s + path + u": no unicode_upper function"_s);
    }
}

DbConnection::~DbConnection()
{
    qDeleteAll(_statements);
    _statements.clear();
    _db.close();
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_name);
}

bool DbConnection::isIdentifier(const QString &name)
{
    if (name.isEmpty() || name.front().isDigit())
        return false;
    for (const QChar c : name) {
        const bool ok
            = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
        if (!ok)
            return false;
    }
    return true;
}

void DbConnection::checkIdentifier(const QString &name)
{
    if (!isIdentifier(name))
        throw DatabaseException(u"not a table or column name: "_s + name.left(64));
}

QSqlQuery &DbConnection::prepared(const QString &sql)
{
    if (QSqlQuery *found = _statements.value(sql))
        return *found;
    if (_statements.size() >= kMaxCachedStatements) {
        qDeleteAll(_statements);
        _statements.clear();
    }
    auto *query = new QSqlQuery(_db);
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        const QSqlError error = query->lastError();
        delete query;
        throw failure(sql, error);
    }
    _statements.insert(sql, query);
    return *query;
}

sqlite3_stmt *DbConnection::statement(const QString &sql)
{
    return statementOf(prepared(sql), sql);
}

QList<Row> DbConnection::select(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *s = statement(sql);
    StatementRun run(s, sql, args);
    QList<Row> rows;
    // Every row is built by appending at its end, without a search per value.
    const auto unique = db_detail::keyOrder(columnNames(s));
    while (run.next()) {
        Row row;
        for (const auto &[name, i] : unique)
            row.insert(row.cend(), name, columnValue(s, i));
        rows.append(std::move(row));
    }
    return rows;
}

DbRows DbConnection::selectRows(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *s = statement(sql);
    StatementRun run(s, sql, args);
    DbRows rows;
    const auto unique = db_detail::keyOrder(columnNames(s));
    rows.columns.reserve(qsizetype(unique.size()));
    for (const auto &column : unique)
        rows.columns.append(column.first);
    while (run.next()) {
        QVariantList values;
        values.reserve(qsizetype(unique.size()));
        for (const auto &column : unique)
            values.append(columnValue(s, column.second));
        rows.values.append(std::move(values));
    }
    return rows;
}

int DbConnection::change(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *s = statement(sql);
    StatementRun run(s, sql, args);
    run.toEnd();
    return sqlite3_changes(sqlite3_db_handle(s));
}

QList<Row> DbConnection::query(const QString &table, const DbQuery &options)
{
    checkIdentifier(table);
    QString sql = u"SELECT "_s;
    if (options.distinct)
        sql += u"DISTINCT "_s;
    sql += options.columns.isEmpty() ? u"*"_s : options.columns.join(u", "_s);
    sql += u" FROM "_s + table;
    if (!options.where.isEmpty())
        sql += u" WHERE "_s + options.where;
    if (!options.order.isEmpty())
        sql += u" ORDER BY "_s + options.order;
    if (options.limit)
        sql += u" LIMIT "_s + QString::number(*options.limit);
    return select(sql, options.whereArgs);
}

QList<Row> DbConnection::rawQuery(const QVariantList &args, const QString &sql)
{
    return select(sql, args);
}

QString DbConnection::insertSql(const QString &table, const QStringList &columns)
{
    checkIdentifier(table);
    for (const QString &column : columns)
        checkIdentifier(column);
    return u"INSERT OR REPLACE INTO "_s + table + u" ("_s + columns.join(u", "_s) + u") VALUES ("_s
        + placeholders(columns.size()) + u')';
}

QString DbConnection::updateSql(const QString &table, const QStringList &columns, const QString &keyColumn)
{
    checkIdentifier(table);
    checkIdentifier(keyColumn);
    for (const QString &column : columns)
        checkIdentifier(column);
    return u"UPDATE "_s + table + u" SET "_s + columns.join(u" = ?, "_s) + u" = ? WHERE "_s + keyColumn
        + u" = ?"_s;
}

qint64 DbConnection::insert(const QString &table, const Row &row)
{
    if (row.isEmpty())
        throw DatabaseException(u"insert into "_s + table.left(64) + u": empty row"_s);
    const QString sql = insertSql(table, row.keys());
    sqlite3_stmt *s = statement(sql);
    StatementRun run(s, sql, row.values());
    run.toEnd();
    return sqlite3_last_insert_rowid(sqlite3_db_handle(s));
}

void DbConnection::update(
    const QString &table, const QString &keyColumn, const QVariant &keyValue, const Row &row)
{
    if (row.isEmpty())
        throw DatabaseException(u"update of "_s + table.left(64) + u": empty row"_s);
    QVariantList args = row.values();
    args.append(keyValue);
    change(updateSql(table, row.keys(), keyColumn), args);
}

void DbConnection::remove(const QString &table, const QString &keyColumn, const QVariant &value)
{
    checkIdentifier(table);
    checkIdentifier(keyColumn);
    change(u"DELETE FROM "_s + table + u" WHERE "_s + keyColumn + u" = ?"_s, {value});
}

int DbConnection::rawUpdate(const QString &sql, const QVariantList &args)
{
    return change(sql, args);
}

int DbConnection::rawDelete(const QString &sql, const QVariantList &args)
{
    return change(sql, args);
}

void DbConnection::exec(const QString &sql)
{
    change(sql, {});
}

int DbConnection::userVersion()
{
    const QList<Row> rows = select(u"PRAGMA user_version"_s, {});
    return rows.isEmpty() ? 0 : rows.first().value(u"user_version"_s).toInt();
}

void DbConnection::setUserVersion(int version)
{
    // A pragma takes no bound value; the number is the code's own.
    exec(u"PRAGMA user_version = "_s + QString::number(version));
}

QStringList DbConnection::columnsOf(const QString &table)
{
    checkIdentifier(table);
    QStringList names;
    for (const Row &row : select(u"SELECT name FROM pragma_table_info(?)"_s, {table}))
        names.append(row.value(u"name"_s).toString());
    return names;
}

void DbConnection::beginTransaction(const QString &begin)
{
    exec(begin);
    _inTransaction = true;
}

void DbConnection::commit()
{
    exec(u"COMMIT"_s);
    _inTransaction = false;
}

void DbConnection::rollback()
{
    _inTransaction = false;
    // SQLite may have ended the transaction itself after some errors; a
    // rollback without one fails harmlessly.
    try {
        exec(u"ROLLBACK"_s);
    } catch (const DatabaseException &) { }
}

DbStatement::DbStatement(DbConnection &db, const QString &sql)
    : _sql(sql)
    , _query(std::make_unique<QSqlQuery>(db.sqlDatabase()))
{
    _query->setForwardOnly(true);
    if (!_query->prepare(sql))
        throw failure(sql, _query->lastError());
    _statement = statementOf(*_query, sql);
    _bound.resize(size_t(std::max(0, sqlite3_bind_parameter_count(_statement))));
    _ascii.resize(_bound.size());
}

DbStatement::~DbStatement() = default;

void DbStatement::bind(int position, const QVariant &value)
{
    if (position < 0 || size_t(position) >= _bound.size())
        throw DatabaseException(u"no value "_s + QString::number(position + 1) + u" in "_s + _sql);
    QVariant &kept = _bound[size_t(position)];
    // A text (a null one too: the empty text, as bindable() has it) is
    // bound from the value kept here, without making it again. A plain ASCII
    // text goes as the bytes SQLite stores, from a buffer this place keeps:
    // bound as UTF-16, SQLite would convert it again at every run. The
    // stored text is the same.
    if (value.typeId() == QMetaType::QString) {
        kept = value;
        const auto &text = *static_cast<const QString *>(kept.constData());
        QByteArray &bytes = _ascii[size_t(position)];
        int result = SQLITE_OK;
        if (text.isEmpty())
            result = sqlite3_bind_text16(_statement, position + 1, u"", 0, SQLITE_STATIC);
        else if (asciiBytes(text, bytes))
            result = sqlite3_bind_text(
                _statement, position + 1, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
        else
            result = bindText(_statement, position + 1, text, SQLITE_STATIC);
        if (result != SQLITE_OK)
            throw nativeFailure(_sql, _statement, result);
        return;
    }
    kept = bindable(value);
    const int result = bindNative(_statement, position + 1, kept);
    if (result != SQLITE_OK)
        throw nativeFailure(_sql, _statement, result);
}

int DbStatement::exec()
{
    const int stepped = sqlite3_step(_statement);
    const int changed = sqlite3_changes(sqlite3_db_handle(_statement));
    if (stepped != SQLITE_DONE && stepped != SQLITE_ROW) {
        const DatabaseException error = nativeFailure(_sql, _statement, stepped);
        sqlite3_reset(_statement);
        throw error;
    }
    // Reset at once, so that nothing holds the statement open between runs;
    // the bound values stay.
    sqlite3_reset(_statement);
    return changed;
}

} // namespace quelby

#include "db/db_connection.h"

#include "db/db_rows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// More distinct statements than this and the cache starts over; the
// generic operations use a few dozen.
constexpr qsizetype kMaxCachedStatements = 256;

DatabaseException failure(const QString &what, const QSqlError &error)
{
    // SQLite's result codes for a malformed file and for a file that is not
    // a database; the driver hands the code on as its native error code.
    constexpr int kCorrupt = 11;
    constexpr int kNotADatabase = 26;
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    const bool damaged = ok && (code == kCorrupt || code == kNotADatabase);
    // The driver's text names tables and columns, never bound values.
    return DatabaseException(what + u": "_s + error.text(), damaged);
}

QVariant normalised(const QVariant &value)
{
    return value.isNull() ? QVariant() : value;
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

QSqlQuery &DbConnection::run(const QString &sql, const QVariantList &args)
{
    QSqlQuery &query = prepared(sql);
    for (qsizetype i = 0; i < args.size(); ++i)
        query.bindValue(int(i), bindable(args.at(i)));
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        query.finish();
        throw failure(sql, error);
    }
    return query;
}

QList<Row> DbConnection::select(const QString &sql, const QVariantList &args)
{
    QSqlQuery &query = run(sql, args);
    QList<Row> rows;
    // Every row is built by appending at its end, without a search per value.
    const auto unique = db_detail::keyOrder(query.record());
    while (query.next()) {
        Row row;
        for (const auto &[name, i] : unique)
            row.insert(row.cend(), name, normalised(query.value(i)));
        rows.append(std::move(row));
    }
    const QSqlError error = query.lastError();
    query.finish();
    if (error.isValid())
        throw failure(sql, error);
    return rows;
}

int DbConnection::change(const QString &sql, const QVariantList &args)
{
    QSqlQuery &query = run(sql, args);
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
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
    QSqlQuery &query = run(insertSql(table, row.keys()), row.values());
    const qint64 id = query.lastInsertId().toLongLong();
    query.finish();
    return id;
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
}

DbStatement::~DbStatement() = default;

void DbStatement::bind(int position, const QVariant &value)
{
    _query->bindValue(position, bindable(value));
}

int DbStatement::exec()
{
    if (!_query->exec()) {
        const QSqlError error = _query->lastError();
        _query->finish();
        throw failure(_sql, error);
    }
    const int changed = _query->numRowsAffected();
    _query->finish();
    return changed;
}

} // namespace quelby

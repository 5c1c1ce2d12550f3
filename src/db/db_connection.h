#pragma once

#include "db/database_exception.h"
#include "models/pos_model.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class QSqlQuery;

struct sqlite3_stmt;

namespace quelby {

struct DbRows;

// The optional parts of a generic select. `columns`, `where` and `order` are SQL
// text and must come from constants in the code; values go into `whereArgs`.
// Every member has an initializer, so `{.where = ..., .whereArgs = ...}` names
// only what it needs.
struct DbQuery
{
    QStringList columns = {};
    bool distinct = false;
    QString where = {};
    QVariantList whereArgs = {};
    QString order = {};
    std::optional<int> limit = {};
};

// The one SQLite connection of the process. It lives on the database worker
// thread and is used only there, inside a job (see DbWorker); every call runs
// synchronously. Values are always bound; table and column names are checked to
// be plain identifiers. Prepared statements are kept and reused.
class DbConnection
{
public:
    // Opens the file (creating it when missing); throws DatabaseException.
    // Statements may use unicode_upper(text), an UPPER for every script.
    DbConnection(const QString &connectionName, const QString &path);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    QString path() const { return _path; }
    // The driver's connection, for work the operations below do not cover.
    QSqlDatabase &sqlDatabase() { return _db; }

    // The generic operations.
    QList<Row> query(const QString &table, const DbQuery &options = {});
    QList<Row> rawQuery(const QVariantList &args, const QString &sql);
    // INSERT OR REPLACE of one row; the row id of the inserted row.
    qint64 insert(const QString &table, const Row &row);
    void update(const QString &table, const QString &keyColumn, const QVariant &keyValue, const Row &row);
    void remove(const QString &table, const QString &keyColumn, const QVariant &value);
    // Any changing statement; the number of changed rows.
    int rawUpdate(const QString &sql, const QVariantList &args = {});
    int rawDelete(const QString &sql, const QVariantList &args = {});

    // A statement of the code's own (schema, pragmas), without arguments.
    void exec(const QString &sql);

    int userVersion();
    void setUserVersion(int version);
    QStringList columnsOf(const QString &table);
    // A select of the code's own with bound values, its rows by position.
    DbRows selectRows(const QString &sql, const QVariantList &args);

    // Runs fn(*this) inside one transaction: committed when fn returns, rolled
    // back when it throws (the exception goes on). Inside a running transaction
    // fn simply joins it.
    template <class F>
    auto transaction(F &&fn, const QString &begin = QStringLiteral("BEGIN IMMEDIATE"))
        -> std::invoke_result_t<F, DbConnection &>
    {
        using R = std::invoke_result_t<F, DbConnection &>;
        if (_inTransaction)
            return std::forward<F>(fn)(*this);
        beginTransaction(begin);
        try {
            if constexpr (std::is_void_v<R>) {
                std::forward<F>(fn)(*this);
                commit();
            } else {
                R result = std::forward<F>(fn)(*this);
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    bool inTransaction() const { return _inTransaction; }

    // A plain SQL identifier (letters, digits, underscore; not starting with a
    // digit). Table and column names must be one.
    static bool isIdentifier(const QString &name);
    static void checkIdentifier(const QString &name);
    // "INSERT OR REPLACE INTO table (columns) VALUES (?, ...)" and
    // "UPDATE table SET column = ?, ... WHERE keyColumn = ?", names checked.
    static QString insertSql(const QString &table, const QStringList &columns);
    static QString updateSql(const QString &table, const QStringList &columns, const QString &keyColumn);

private:
    QSqlQuery &prepared(const QString &sql);
    sqlite3_stmt *statement(const QString &sql);
    QList<Row> select(const QString &sql, const QVariantList &args);
    int change(const QString &sql, const QVariantList &args);
    void beginTransaction(const QString &begin);
    void commit();
    void rollback();

    QString _name;
    QString _path;
    QSqlDatabase _db;
    QHash<QString, QSqlQuery *> _statements;
    bool _inTransaction = false;
};

// One statement prepared once and run many times with other values, for the
// bulk writes of a job (a merge, a download): the caller binds each value by
// position and runs it, without the SQL text being looked up per row. Lives
// inside one job on the worker, like the connection it was made on.
class DbStatement
{
public:
    // Prepares `sql` (text of the code's own); throws DatabaseException.
    DbStatement(DbConnection &db, const QString &sql);
    ~DbStatement();
    DbStatement(const DbStatement &) = delete;
    DbStatement &operator=(const DbStatement &) = delete;

    // Binds as the Qt driver binds (the same storage type and text for every
    // value), but at once and by SQLite's own call: a null QString is the
    // empty text, as the connection does. A value stays bound until bound
    // again, from one run to the next.
    void bind(int position, const QVariant &value);
    // Runs with the values bound; the number of changed rows.
    int exec();
    const QString &sql() const { return _sql; }

private:
    QString _sql;
    // Owns the statement, prepared by the driver.
    std::unique_ptr<QSqlQuery> _query;
    sqlite3_stmt *_statement = nullptr;
    // The values bound, keeping bound texts alive: SQLite reads them in
    // place, without a copy.
    std::vector<QVariant> _bound;
    // By place, the bytes of a plain ASCII text bound there.
    std::vector<QByteArray> _ascii;
};

} // namespace quelby

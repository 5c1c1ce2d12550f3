#pragma once

#include "db/database_exception.h"
#include "db/db_connection.h"
#include "db/db_handle.h"
#include "db/db_rows.h"
#include "db/db_schema.h"
#include "models/pos_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace quelby {

namespace db_detail {

inline Row rowOf(const Row &row)
{
    return row;
}
inline Row rowOf(const PosModel &entity)
{
    return entity.toJsonDB();
}
template <class P>
requires requires(const P &p)
{
    p->toJsonDB();
}
Row rowOf(const P &pointer)
{
    return pointer->toJsonDB();
}
template <class L> QList<Row> rowsOf(const L &entities)
{
    QList<Row> rows;
    rows.reserve(qsizetype(entities.size()));
    for (const auto &entity : entities)
        rows.append(rowOf(entity));
    return rows;
}

} // namespace db_detail

// The process-wide local database "quelby.db" in the application documents
// directory. Every operation is asynchronous and runs its statements as one job
// on the database worker (DbWorker), in the order the operations were issued;
// each opens the database first when it is not open, and fails with
// DatabaseException, running nothing, when it still is not.
//
// Safe use: values always travel as bound arguments ("?"); table and column
// names, and the SQL text of `query`'s columns, where and order, come only from
// constants in the code, never from data.
class DB
{
public:
    static constexpr int kVersion = DbSchema::kVersion;
    static QString fileName();

    // The documents directory to use; empty (the default) means the platform's
    // application data directory. Read by the next opening.
    static void setDocumentsDirectory(const QString &path);
    static QString defaultDocumentsDirectory();

    // Opens the database (creating or upgrading the file) after a cheap check
    // that the file is a sound database. Returns at once when it is open.
    // With deleteFirst (the error screen's "Continue"), a sound file at the
    // current version is simply opened again; any other file, or one that
    // still does not open, is replaced by a new one that carries the sessions,
    // device parameters and printer configurations that can still be read,
    // and is kept beside it as a timestamped backup. The new file is built
    // before the old one moves, so a failed rebuild leaves the old file in
    // place for the next attempt.
    // A database error while opening sets openFailed and completes normally.
    static QCoro::Task<> init(bool deleteFirst = false);
    // True when the last opening failed with a database error, or when a
    // statement found the open file damaged (it is then closed, and opened
    // again only by a re-initialisation).
    static bool openFailed();
    // What a re-initialisation could not carry over from the old file: by
    // table and rowids, never a record's content.
    struct NotCarried
    {
        QString table; // empty: nothing of the file could be read
        qint64 fromRowid = 0; // the first rowid not read; 0 from the start
        qint64 toRowid = 0; // the last rowid not read; 0 to the end
        qsizetype notWritten = 0; // else: rows read that the new file refused
        QString toText() const; // for the log
        bool operator==(const NotCarried &) const = default;
    };
    // Of the last re-initialisation; empty when it carried all it looked for.
    static QList<NotCarried> notCarried();
    // Calls `listener` on the UI thread each time a statement finds the open
    // file damaged, for as long as `context` lives.
    static void onDamaged(QObject *context, std::function<void()> listener);
    // The documents directory recorded by the last opening attempt.
    static QString documentsPath();

    // The open database for the caller's own transactions and batches.
    static QCoro::Task<DbHandle> getDb();

    static QCoro::Task<QList<Row>> query(QString table, DbQuery options = {});
    // Note the order: the arguments first, then the SQL text.
    static QCoro::Task<QList<Row>> rawQuery(QVariantList args, QString sql);
    // The same rows by position: no map per row.
    static QCoro::Task<DbRows> rawRows(QVariantList args, QString sql);
    // INSERT OR REPLACE; the row id of the inserted row.
    static QCoro::Task<qint64> insert(QString table, Row row);
    static QCoro::Task<> update(QString table, QString keyColumn, QVariant keyValue, Row row);
    // DELETE ... WHERE keyColumn = value ("delete" is a C++ keyword).
    static QCoro::Task<> remove(QString table, QString keyColumn, QVariant value);
    static QCoro::Task<int> rawUpdate(QString sql, QVariantList args = {});
    static QCoro::Task<int> rawDelete(QString sql, QVariantList args = {});
    // Empties the staff table; the number of deleted rows.
    static QCoro::Task<int> deleteTable();

    // The list operations take stored entities (or pointers to them, or rows).
    // Each writes the whole list in one transaction, or nothing of it.

    // INSERT OR REPLACE of each entity's row.
    template <class L> static QCoro::Task<> insertList(const QString &table, const L &entities)
    {
        return insertRows(table, db_detail::rowsOf(entities));
    }
    // Replaces the stored lines of one invoice by the given ones; an empty list
    // leaves them as they are.
    template <class L> static QCoro::Task<> replaceList(const L &lines, const QString &invoiceId)
    {
        return replaceRows(db_detail::rowsOf(lines), invoiceId);
    }
    // The merge of server records (see DbMerge); the `id` of each entity, in
    // list order. The look-up and the writes form one job, so no other writer
    // comes between them.
    template <class L>
    static QCoro::Task<QVariantList> updateList(const QString &table, const QString &keyColumn,
        const QVariant &emptyId, const QVariant &emptyKey, const L &entities)
    {
        return updateRows(table, keyColumn, emptyId, emptyKey, db_detail::rowsOf(entities));
    }

    static QCoro::Task<> insertRows(QString table, QList<Row> rows);
    static QCoro::Task<> replaceRows(QList<Row> lines, QString invoiceId);
    static QCoro::Task<QVariantList> updateRows(
        QString table, QString keyColumn, QVariant emptyId, QVariant emptyKey, QList<Row> rows);

    // Runs the queued jobs, closes the connection and stops the worker; the
    // next operation opens the database again. Blocks. Called when the process
    // ends (and by tests between cases).
    static void close();

    DB() = delete;

private:
    static QCoro::Task<> ensureOpen();
    template <class F>
    static auto onOpenWorker(F fn) -> QCoro::Task<std::invoke_result_t<F &, DbConnection &>>;
    // What a list operation gives for an empty list, without opening anything.
    template <class T> static QCoro::Task<T> emptyList()
    {
        if constexpr (std::is_void_v<T>)
            co_return;
        else
            co_return T {};
    }
};

} // namespace quelby

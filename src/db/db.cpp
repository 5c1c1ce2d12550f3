#include "db/db.h"

#include "db/db_log.h"
#include "db/db_merge.h"
#include "helpers/log_helper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// DB's own state; read and written on the UI thread only.
struct State
{
    bool open = false;
    bool openFailed = false;
    QString documentsPath;
    QString documentsOverride;
};

State &state()
{
    static State s;
    return s;
}

const QString kConnectionName = u"quelby"_s;
const QString kCheckConnectionName = u"quelby_check"_s;
const QString kSessions = u"pos_session"_s;
const QString kParams = u"pos_params"_s;
const QString kPrinters = u"pos_printer_config"_s;

// The device's own rows that a re-initialisation writes into the new file.
struct CarriedRows
{
    QList<Row> sessions;
    QList<Row> params;
    QList<Row> printers;
};

void writeCarried(DbConnection &db, const CarriedRows &carried)
{
    for (const Row &row : carried.sessions)
        db.insert(kSessions, row);
    for (const Row &row : carried.params)
        db.insert(kParams, row);
    for (const Row &row : carried.printers)
        db.insert(kPrinters, row);
}

void createIndexes(DbConnection &db)
{
    // Only speed: a failure leaves the database usable, so it is logged and
    // the opening goes on.
    for (const QString &statement : DbSchema::indexStatements()) {
        try {
            db.exec(statement);
        } catch (const DatabaseException &e) {
            loge(u"DB init: index not created"_s, e.message);
        }
    }
}

// On the worker: opens the file at the current version. A new file gets every
// table (and the carried rows); an older one the upgrade steps; a newer one is
// left exactly as it is. All of it in one exclusive transaction, so a failure
// leaves the file as it was.
void openOnWorker(const QString &path, const CarriedRows &carried)
{
    DbWorker &worker = DbWorker::instance();
    if (worker.connection())
        return; // an earlier opening got there first
    auto db = std::make_unique<DbConnection>(kConnectionName, path);
    const int version = db->transaction(
        [&carried](DbConnection &c) {
            const int stored = c.userVersion();
            if (stored == 0) {
                DbSchema::create(c);
                writeCarried(c, carried);
            } else if (stored < DbSchema::kVersion) {
                DbSchema::upgrade(c, stored, DbSchema::kVersion);
            }
            if (stored > DbSchema::kVersion)
                return stored; // never written down to an older layout
            if (stored != DbSchema::kVersion)
                c.setUserVersion(DbSchema::kVersion);
            return DbSchema::kVersion;
        },
        u"BEGIN EXCLUSIVE"_s);
    if (version == DbSchema::kVersion)
        createIndexes(*db);
    worker.setConnection(std::move(db));
}

QString backupPathFor(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString candidate = path + u".backup-"_s + stamp;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + u".backup-"_s + stamp + u'-' + QString::number(n);
    return candidate;
}

// Moves the file (with any journal beside it) aside instead of deleting it, so
// records not yet uploaded stay recoverable.
void moveAside(const QString &path)
{
    const QString backup = backupPathFor(path);
    if (!QFile::rename(path, backup))
        throw std::runtime_error("DB init: cannot move the old database aside");
    for (const QString &suffix : {u"-journal"_s, u"-wal"_s, u"-shm"_s}) {
        if (QFileInfo::exists(path + suffix))
            QFile::rename(path + suffix, backup + suffix);
    }
    logi(u"DB init: old database kept as "_s + QFileInfo(backup).fileName());
}

// On the worker: the re-initialisation step. A file at the current version is
// kept and nothing is carried; any other has its sessions, parameters and
// printer configurations read and is then moved aside.
CarriedRows checkVersion(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    CarriedRows carried;
    {
        DbConnection db(kCheckConnectionName, path);
        const int stored = db.userVersion();
        logd(u"DB _checkVersion: oldVersion "_s + QString::number(stored) + u" _version: "_s
            + QString::number(DbSchema::kVersion));
        if (stored == DbSchema::kVersion)
            return {};
        carried.sessions = db.query(kSessions);
        carried.params = db.query(kParams);
        carried.printers = db.query(kPrinters);
    }
    moveAside(path);
    return carried;
}

} // namespace

QString DB::fileName()
{
    return u"quelby.db"_s;
}

void DB::setDocumentsDirectory(const QString &path)
{
    state().documentsOverride = path;
}

QString DB::defaultDocumentsDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

bool DB::openFailed()
{
    return state().openFailed;
}

QString DB::documentsPath()
{
    return state().documentsPath;
}

QCoro::Task<> DB::init(bool deleteFirst)
{
    if (state().open)
        co_return;
    const QString directory
        = state().documentsOverride.isEmpty() ? defaultDocumentsDirectory() : state().documentsOverride;
    if (directory.isEmpty() || !QDir().mkpath(directory))
        throw std::runtime_error("DB init: the documents directory cannot be created");
    state().documentsPath = directory;
    const QString path = QDir(directory).filePath(fileName());

    // Awaited things are named, never temporaries of the co_await expression:
    // GCC 12 can destroy such a temporary twice.
    auto carried = std::make_shared<CarriedRows>();
    if (deleteFirst) {
        logd(u"DB init: try to delete database first"_s);
        DbWorker::Job check = [path, carried] { *carried = checkVersion(path); };
        QFuture<void> checked = DbWorker::instance().submit(std::move(check));
        co_await checked;
    }
    DbWorker::Job open = [path, carried] {
        openOnWorker(path, *carried);
        *carried = {};
    };
    QFuture<void> opened = DbWorker::instance().submit(std::move(open));
    try {
        co_await opened;
        state().open = true;
        state().openFailed = false;
    } catch (const DatabaseException &e) {
        loge(u"DB init: openDatabase error"_s, e.message, LogHelper::currentStack());
        state().openFailed = true;
    }
}

QCoro::Task<> DB::ensureOpen()
{
    if (!state().open) {
        QCoro::Task<> opening = init();
        co_await opening;
    }
    if (!state().open)
        throw DatabaseException(u"the database is not open"_s);
}

// Opens on demand, then runs fn(connection) as one job on the worker.
template <class F> auto DB::onOpenWorker(F fn) -> QCoro::Task<std::invoke_result_t<F &, DbConnection &>>
{
    QCoro::Task<> opening = ensureOpen();
    co_await opening;
    auto task = db_detail::onWorker(std::move(fn));
    co_return co_await task;
}

QCoro::Task<DbHandle> DB::getDb()
{
    QCoro::Task<> opening = ensureOpen();
    co_await opening;
    co_return DbHandle {};
}

QCoro::Task<QList<Row>> DB::query(QString table, DbQuery options)
{
    return onOpenWorker([table, options](DbConnection &db) { return db.query(table, options); });
}

QCoro::Task<QList<Row>> DB::rawQuery(QVariantList args, QString sql)
{
    return onOpenWorker([args, sql](DbConnection &db) { return db.rawQuery(args, sql); });
}

QCoro::Task<qint64> DB::insert(QString table, Row row)
{
    return onOpenWorker([table, row](DbConnection &db) { return db.insert(table, row); });
}

QCoro::Task<> DB::update(QString table, QString keyColumn, QVariant keyValue, Row row)
{
    return onOpenWorker(
        [table, keyColumn, keyValue, row](DbConnection &db) { db.update(table, keyColumn, keyValue, row); });
}

QCoro::Task<> DB::remove(QString table, QString keyColumn, QVariant value)
{
    return onOpenWorker([table, keyColumn, value](DbConnection &db) { db.remove(table, keyColumn, value); });
}

QCoro::Task<int> DB::rawUpdate(QString sql, QVariantList args)
{
    return onOpenWorker([sql, args](DbConnection &db) { return db.rawUpdate(sql, args); });
}

QCoro::Task<int> DB::rawDelete(QString sql, QVariantList args)
{
    return onOpenWorker([sql, args](DbConnection &db) { return db.rawDelete(sql, args); });
}

QCoro::Task<int> DB::deleteTable()
{
    return rawDelete(u"DELETE FROM pos_user"_s);
}

QCoro::Task<> DB::insertRows(QString table, QList<Row> rows)
{
    if (rows.isEmpty())
        return emptyList<void>();
    return onOpenWorker([table, rows](DbConnection &db) {
        db.transaction([&](DbConnection &t) {
            for (const Row &row : rows) {
                dbTrace([&] { return u"DB "_s + table + u" item add: "_s + rowLogText(row); });
                t.insert(table, row);
            }
        });
    });
}

QCoro::Task<> DB::replaceRows(QList<Row> lines, QString invoiceId)
{
    if (lines.isEmpty())
        return emptyList<void>();
    return onOpenWorker([lines, invoiceId](DbConnection &db) {
        const QString table = u"pos_invoice_item"_s;
        db.transaction([&](DbConnection &t) {
            t.rawDelete(u"DELETE FROM pos_invoice_item WHERE invoice_id = ?"_s, {invoiceId});
            for (const Row &row : lines) {
                dbTrace([&] { return u"DB "_s + table + u" item add: "_s + rowLogText(row); });
                t.insert(table, row);
            }
        });
    });
}

QCoro::Task<QVariantList> DB::updateRows(
    QString table, QString keyColumn, QVariant emptyId, QVariant emptyKey, QList<Row> rows)
{
    if (rows.isEmpty())
        return emptyList<QVariantList>();
    return onOpenWorker([=](DbConnection &db) {
        return db.transaction([&](DbConnection &t) {
            return DbMerge::updateList(t, table, keyColumn, emptyId, emptyKey, rows);
        });
    });
}

void DB::close()
{
    DbWorker::instance().shutdown();
    state().open = false;
    state().openFailed = false;
}

} // namespace quelby

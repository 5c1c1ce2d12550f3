#include "db/db.h"

#include "db/db_log.h"
#include "db/db_merge.h"
#include "helpers/log_helper.h"
#include "helpers/private_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// DB's own state; read and written on the UI thread only.
struct State
{
    bool open = false;
    bool openFailed = false;
    // A statement found the open file damaged: it is not opened again before
    // a re-initialisation has made it anew.
    bool damaged = false;
    QString documentsPath;
    QString documentsOverride;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> damageListeners;
};

State &state()
{
    static State s;
    return s;
}

const QString kConnectionName = u"quelby"_s;
const QString kCheckConnectionName = u"quelby_check"_s;
const QString kRebuildConnectionName = u"quelby_rebuild"_s;
// The device's own tables, whose rows a re-initialisation keeps.
const QStringList kKeptTables {u"pos_session"_s, u"pos_params"_s, u"pos_printer_config"_s};

// The device's own rows that a re-initialisation writes into the new file,
// per kept table.
using CarriedRows = QList<std::pair<QString, QList<Row>>>;

// --- the cheap check at opening ------------------------------------------------

enum class FileState {
    absent, // no file, or an empty one: a new database is made
    database, // looks like a database
    notDatabase,
    damaged,
};

struct FileCheck
{
    FileState state;
    QString problem;
};

quint32 bigEndian(const QByteArray &bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

bool hasJournal(const QString &path)
{
    for (const QString &suffix : {u"-journal"_s, u"-wal"_s}) {
        const QFileInfo journal(path + suffix);
        if (journal.exists() && journal.size() > 0)
            return true;
    }
    return false;
}

// What the file's first 100 bytes and its size say: not a database, a
// header that no database writes, or fewer pages than the header counts (a
// truncated copy). One small read, whatever the size of the file.
FileCheck checkFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.size() == 0)
        return {FileState::absent, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {FileState::damaged, u"the file cannot be read"_s};
    const QByteArray header = file.read(100);
    static const QByteArray kMagic("SQLite format 3\0", 16);
    if (header.size() < 100 || !header.startsWith(kMagic))
        return {FileState::notDatabase, u"file is not a database"_s};
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    const bool pageSizeOk = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    // The payload fractions are fixed at 64, 32 and 32 in every database.
    if (!pageSizeOk || quint8(header.at(21)) != 64 || quint8(header.at(22)) != 32
        || quint8(header.at(23)) != 32)
        return {FileState::damaged, u"database header damaged"_s};
    // A journal beside the file can still put the pages back: SQLite rolls it
    // back at the first read, and the probes below look again.
    if (hasJournal(path))
        return {FileState::database, {}};
    const qint64 size = info.size();
    const quint32 changeCounter = bigEndian(header, 24, 4);
    const quint32 pages = bigEndian(header, 28, 4);
    const quint32 validFor = bigEndian(header, 92, 4);
    if (size % pageSize != 0 || (validFor == changeCounter && qint64(pages) * pageSize > size))
        return {FileState::damaged, u"database file truncated"_s};
    return {FileState::database, {}};
}

// Runs one statement of the code's own without keeping it prepared.
void runOnce(DbConnection &db, const QString &sql)
{
    QSqlQuery query(db.sqlDatabase());
    query.setForwardOnly(true);
    bool ok = query.exec(sql);
    if (ok) {
        query.next();
        ok = !query.lastError().isValid();
    }
    if (!ok)
        throw DatabaseException(sql + u": "_s + query.lastError().text());
}

// Reads the schema and the first and the last row of every table: each
// table's root page and both edges of its tree. A few pages per table,
// where a full check would read the whole file (far too slow for a start).
void probeEveryTable(DbConnection &db)
{
    QSet<QString> present;
    {
        QSqlQuery query(db.sqlDatabase());
        query.setForwardOnly(true);
        if (!query.exec(u"SELECT name FROM sqlite_master WHERE type = 'table'"_s))
            throw DatabaseException(u"database schema unreadable: "_s + query.lastError().text());
        while (query.next())
            present.insert(query.value(0).toString());
        if (query.lastError().isValid())
            throw DatabaseException(u"database schema unreadable: "_s + query.lastError().text());
    }
    for (const QString &table : DbSchema::tableNames()) {
        if (!present.contains(table))
            continue;
        runOnce(db, u"SELECT rowid FROM "_s + table + u" ORDER BY rowid LIMIT 1"_s);
        runOnce(db, u"SELECT rowid FROM "_s + table + u" ORDER BY rowid DESC LIMIT 1"_s);
    }
}

void probeTables(DbConnection &db)
{
    // One read transaction for all the probes: each statement on its own
    // would take and drop the file's lock, a dozen system calls every time,
    // for a hundred statements at every start.
    db.transaction([](DbConnection &c) { probeEveryTable(c); }, u"BEGIN"_s);
}

// --- opening ---------------------------------------------------------------------

void createIndexes(DbConnection &db)
{
    // Only speed: a failure leaves the database usable, so it is logged and
    // the opening goes on. One transaction for all of them, as for the probes:
    // at every start but the first, each only checks that its index is there.
    try {
        db.transaction(
            [](DbConnection &c) {
                for (const QString &statement : DbSchema::indexStatements()) {
                    try {
                        c.exec(statement);
                    } catch (const DatabaseException &e) {
                        loge(u"DB init: index not created"_s, e.message);
                    }
                }
            },
            u"BEGIN"_s);
    } catch (const DatabaseException &e) {
        loge(u"DB init: indexes not created"_s, e.message);
    }
}

// Creates or upgrades in one exclusive transaction, so a failure leaves the
// file as it was. A newer file is left exactly as it is. The version the file
// ends at.
int createOrUpgrade(DbConnection &db)
{
    return db.transaction(
        [](DbConnection &c) {
            const int stored = c.userVersion();
            if (stored == 0)
                DbSchema::create(c);
            else if (stored < DbSchema::kVersion)
                DbSchema::upgrade(c, stored, DbSchema::kVersion);
            if (stored > DbSchema::kVersion)
                return stored; // never written down to an older layout
            if (stored != DbSchema::kVersion)
                c.setUserVersion(DbSchema::kVersion);
            return DbSchema::kVersion;
        },
        u"BEGIN EXCLUSIVE"_s);
}

// On the worker: opens the file at the current version, after the cheap
// check that it is a sound database. Throws DatabaseException when it is not.
void openOnWorker(const QString &path)
{
    DbWorker &worker = DbWorker::instance();
    if (worker.connection())
        return; // an earlier opening got there first
    const FileCheck check = checkFile(path);
    if (check.state == FileState::notDatabase || check.state == FileState::damaged)
        throw DatabaseException(u"open "_s + path + u": "_s + check.problem);
    auto db = std::make_unique<DbConnection>(kConnectionName, path);
    // SQLite gives its journal the database file's mode.
    tightenFile(path);
    // A merge into a large table touches pages all over it; with SQLite's
    // default cache of 2 MB they are written out and read back in the middle
    // of the transaction. The cache grows only as far as it is used.
    db->exec(u"PRAGMA cache_size = -32768"_s);
    if (check.state == FileState::database)
        probeTables(*db);
    if (createOrUpgrade(*db) == DbSchema::kVersion)
        createIndexes(*db);
    worker.setConnection(std::move(db));
}

// --- re-initialisation -------------------------------------------------------------

QString backupPathFor(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString candidate = path + u".backup-"_s + stamp;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + u".backup-"_s + stamp + u'-' + QString::number(n);
    return candidate;
}

const QStringList kCompanionSuffixes {u"-journal"_s, u"-wal"_s, u"-shm"_s};

// Moves the file (with any journal beside it) aside instead of deleting it, so
// records not yet uploaded stay recoverable. The backup's path.
QString moveAside(const QString &path)
{
    const QString backup = backupPathFor(path);
    if (!QFile::rename(path, backup))
        throw DatabaseException(u"DB init: cannot move the old database aside"_s);
    for (const QString &suffix : kCompanionSuffixes) {
        if (QFileInfo::exists(path + suffix))
            QFile::rename(path + suffix, backup + suffix);
    }
    logi(u"DB init: old database kept as "_s + QFileInfo(backup).fileName());
    return backup;
}

// Removes a file and its companions; throws when one stays.
void removeFiles(const QString &path)
{
    for (const QString &suffix : QStringList {QString()} + kCompanionSuffixes) {
        const QString file = path + suffix;
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw DatabaseException(u"DB init: cannot remove "_s + QFileInfo(file).fileName());
    }
}

// The rows of one table that a reading found, and the stretches of rowids
// it could not read.
struct ReadTable
{
    QList<Row> rows;
    QList<DB::NotCarried> unreadable;
};

// Runs one reading of `table` from past rowid `after` in rowid order, adding
// the rows that match `where`. The last rowid read; `ok` false when a page
// could not be read.
qint64 readRun(DbConnection &db, const QString &table, const QString &where, const QVariantList &args,
    qint64 after, QList<Row> &rows, bool &ok, QSqlError &error)
{
    QSqlQuery query(db.sqlDatabase());
    query.setForwardOnly(true);
    query.prepare(u"SELECT rowid AS carried_rowid, * FROM "_s + table + u" WHERE rowid > ?"_s
        + (where.isEmpty() ? QString() : u" AND ("_s + where + u')') + u" ORDER BY rowid"_s);
    query.addBindValue(after);
    for (const QVariant &arg : args)
        query.addBindValue(arg);
    ok = query.exec();
    if (!ok) {
        error = query.lastError();
        return after;
    }
    const QSqlRecord record = query.record();
    qint64 last = after;
    while (query.next()) {
        // The rows come in rising rowid order; one that does not (a value
        // that is no rowid, or one at or below the last) is read out of a
        // damaged page, not a row of the table.
        bool isRowid = false;
        const qint64 rowid = query.value(0).toLongLong(&isRowid);
        if (!isRowid || rowid <= last) {
            ok = false;
            error = QSqlError(u"a damaged page"_s, {}, QSqlError::StatementError, u"11"_s);
            return last;
        }
        last = rowid;
        Row row;
        for (int i = 1; i < record.count(); ++i)
            row.insert(record.fieldName(i), query.value(i));
        rows.append(std::move(row));
    }
    ok = !query.lastError().isValid();
    error = query.lastError();
    return last;
}

// A statement SQLite refused as such (a table or a column that this file
// does not have), not a page it could not read.
bool statementError(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == 1; // SQLITE_ERROR
}

// The first rowid at or past `from` that can be reached; none when the
// table ends before it; an error when the page that holds it is damaged.
std::optional<qint64> firstRowidFrom(DbConnection &db, const QString &table, qint64 from, bool &ok)
{
    QSqlQuery query(db.sqlDatabase());
    query.setForwardOnly(true);
    query.prepare(u"SELECT rowid FROM "_s + table + u" WHERE rowid >= ? ORDER BY rowid LIMIT 1"_s);
    query.addBindValue(from);
    ok = query.exec() && query.next();
    if (ok)
        return query.value(0).toLongLong();
    ok = !query.lastError().isValid() && query.isActive();
    return std::nullopt;
}

// Reads the rows of a table that match `where` as far as they can be read:
// a damaged page ends a run of reading, and the reading goes on past it, at
// the first rowid that can be reached again (looked for at growing
// distances, a few descents of the tree each). What was skipped is named by
// its rowids.
ReadTable readWhatCanBeRead(
    DbConnection &db, const QString &table, const QString &where = {}, const QVariantList &args = {})
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    ReadTable read;
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 lastResume = 0; // the reading goes on only at rowids past it
    for (;;) {
        bool ok = false;
        QSqlError error;
        after = readRun(db, table, where, args, after, read.rows, ok, error);
        if (ok)
            return read;
        if (statementError(error)) {
            logi(u"DB init: "_s + table + u" not readable: "_s + error.text());
            return read;
        }
        const qint64 first = after == std::numeric_limits<qint64>::min() ? 0 : after + 1;
        const qint64 base = std::max({after, lastResume, qint64(0)});
        std::optional<qint64> resume;
        bool reached = false;
        for (qint64 step = 1;; step *= 2) {
            resume = firstRowidFrom(db, table, base + step, reached);
            if (reached || step > (kMax - base) / 2)
                break;
        }
        if (!reached || !resume) {
            read.unreadable.append({.table = table, .fromRowid = first});
            return read;
        }
        // The reading stopped at a page it could not read; what lies between
        // the last rowid read and the next one reached is passed over (none,
        // when the next one follows at once).
        if (*resume - 1 >= first)
            read.unreadable.append({.table = table, .fromRowid = first, .toRowid = *resume - 1});
        lastResume = *resume;
        after = *resume - 1;
    }
}

// Reads one table (or its rows that match `where`) and logs what could not
// be read, by table and rowids only.
void carry(DbConnection &db, CarriedRows &carried, QList<DB::NotCarried> &unreadable, const QString &table,
    const QString &where = {}, const QVariantList &args = {})
{
    ReadTable read = readWhatCanBeRead(db, table, where, args);
    for (const DB::NotCarried &stretch : std::as_const(read.unreadable)) {
        logi(u"DB init: unreadable "_s + stretch.toText());
        unreadable.append(stretch);
    }
    carried.append({table, std::move(read.rows)});
}

// The rows' values of one column, as bound arguments.
QVariantList valuesOf(const QList<Row> &rows, const QString &column)
{
    QVariantList values;
    values.reserve(rows.size());
    for (const Row &row : rows)
        values.append(row.value(column));
    return values;
}

// Reads the rows of `table` whose `column` is one of `values`, a bounded
// number of bound values at a time.
void carryChildren(DbConnection &db, CarriedRows &carried, QList<DB::NotCarried> &unreadable,
    const QString &table, const QString &column, const QVariantList &values)
{
    constexpr qsizetype kChunk = 500;
    for (qsizetype at = 0; at < values.size(); at += kChunk) {
        const QVariantList chunk = values.mid(at, kChunk);
        QStringList marks;
        marks.fill(u"?"_s, chunk.size());
        carry(db, carried, unreadable, table, column + u" IN ("_s + marks.join(u", "_s) + u')', chunk);
    }
}

// The tables whose rows the server has not had yet are carried when their
// `sync_date` is 0: what the next round uploads.
const QStringList kUnsentTables {u"pos_cash_shift"_s, u"pos_user_shift"_s, u"pos_finance_transaction"_s,
    u"pos_reservation"_s, u"pos_client"_s, u"pos_client_address"_s, u"pos_user"_s};

// What the last re-initialisation could not carry over, by table and rowids:
// written on the worker, read on the UI thread once the re-initialisation has
// completed. Bounded: a file damaged all over names only its first stretches.
constexpr qsizetype kNotCarriedNamed = 100;
QMutex notCarriedMutex;
QList<DB::NotCarried> notCarriedList;

void setNotCarried(QList<DB::NotCarried> names)
{
    names.resize(std::min(names.size(), kNotCarriedNamed));
    const QMutexLocker lock(&notCarriedMutex);
    notCarriedList = std::move(names);
}

// The kept rows of the old file and everything not yet uploaded, as far as
// they can be read; what cannot be read is added to `unreadable`.
CarriedRows readCarried(const QString &path, QList<DB::NotCarried> &unreadable)
{
    CarriedRows carried;
    try {
        DbConnection db(kCheckConnectionName, path);
        // A truncated file is refused as a whole unless SQLite is told to
        // read the pages that are there. Nothing is written to this file.
        db.exec(u"PRAGMA query_only = ON"_s);
        db.exec(u"PRAGMA writable_schema = ON"_s);
        // A table or a column the old file does not have is passed over.
        for (const QString &table : kKeptTables)
            carry(db, carried, unreadable, table);
        carry(db, carried, unreadable, u"pos_order"_s, u"sync_date = 0"_s);
        const QVariantList orders = valuesOf(carried.last().second, u"id"_s);
        carryChildren(db, carried, unreadable, u"pos_order_item"_s, u"order_id"_s, orders);
        carryChildren(db, carried, unreadable, u"pos_order_split"_s, u"order_id"_s, orders);
        // A card payment the terminal has not answered yet is held back from
        // the upload with the mark 1; it comes over too, so that it is asked
        // about again.
        carry(db, carried, unreadable, u"pos_invoice"_s, u"sync_date IN (0, 1)"_s);
        const QVariantList invoices = valuesOf(carried.last().second, u"id"_s);
        carryChildren(db, carried, unreadable, u"pos_invoice_item"_s, u"invoice_id"_s, invoices);
        for (const QString &table : kUnsentTables)
            carry(db, carried, unreadable, table, u"sync_date = 0"_s);
    } catch (const DatabaseException &e) {
        logi(u"DB init: nothing can be read from the old database: "_s + e.message);
        unreadable.append(DB::NotCarried {});
    }
    if (!unreadable.isEmpty()) {
        QStringList named;
        for (const DB::NotCarried &stretch : std::as_const(unreadable))
            named.append(stretch.toText());
        loge(u"DB init: not carried, unreadable in the old database"_s, named.join(u"; "_s));
    }
    return carried;
}

// Writes the carried rows into the new file, each on its own: only the columns
// the new table has, a NULL left to the column's default, and a row that
// still cannot be written is left out rather than failing the rest.
void writeCarried(DbConnection &db, const CarriedRows &carried, QList<DB::NotCarried> &notWritten)
{
    for (const auto &entry : carried) {
        // Named copies, not the structured binding: clang 14 cannot capture
        // a binding in the lambda below.
        const auto &table = entry.first;
        const auto &rows = entry.second;
        if (rows.isEmpty())
            continue;
        const QStringList columns = db.columnsOf(table);
        int written = 0;
        db.transaction([&](DbConnection &t) {
            for (const Row &row : rows) {
                Row kept;
                for (auto it = row.cbegin(); it != row.cend(); ++it) {
                    if (columns.contains(it.key()) && !it.value().isNull())
                        kept.insert(it.key(), it.value());
                }
                if (kept.isEmpty())
                    continue;
                try {
                    t.insert(table, kept);
                    ++written;
                } catch (const DatabaseException &e) {
                    logi(u"DB init: a row of "_s + table + u" not carried: "_s + e.message);
                }
            }
        });
        logi(u"DB init: carried "_s + QString::number(written) + u" of "_s + QString::number(rows.size())
            + u" rows of "_s + table);
        if (written < rows.size())
            notWritten.append({.table = table, .notWritten = rows.size() - written});
    }
}

// Builds the new file beside the old one and swaps them only when it is
// complete: a rebuild that fails leaves the old file where it was, so the
// next "Continue" starts again from it.
void rebuild(const QString &path, const CarriedRows &carried, QList<DB::NotCarried> &notCarried)
{
    const QString fresh = path + u".new"_s;
    removeFiles(fresh); // what an interrupted rebuild left
    try {
        DbConnection db(kRebuildConnectionName, fresh);
        db.transaction(
            [](DbConnection &c) {
                DbSchema::create(c);
                c.setUserVersion(DbSchema::kVersion);
            },
            u"BEGIN EXCLUSIVE"_s);
        writeCarried(db, carried, notCarried);
    } catch (const DatabaseException &) {
        try {
            removeFiles(fresh);
        } catch (const DatabaseException &) { }
        throw;
    }
    const QString backup = moveAside(path);
    if (!QFile::rename(fresh, path)) {
        QFile::rename(backup, path); // the terminal is never left without its file
        throw DatabaseException(u"DB init: the rebuilt database cannot be put in place"_s);
    }
}

int storedVersion(const QString &path)
{
    DbConnection db(kCheckConnectionName, path);
    return db.userVersion();
}

// On the worker: the error screen's "Continue". A sound file at the current
// version is opened as it is (unless a statement found it damaged); any other (older or newer, damaged, not a
// database, or one that still does not open) is replaced by a new file that
// carries the kept rows and every record not yet uploaded that can still be
// read, so the next round sends them. The old file stays beside it as the
// backup.
void reinitOnWorker(const QString &path, bool foundDamaged)
{
    if (DbWorker::instance().connection())
        return;
    setNotCarried({});
    const FileCheck check = foundDamaged
        ? FileCheck {FileState::damaged, u"database disk image is malformed"_s}
        : checkFile(path);
    if (check.state == FileState::absent) {
        openOnWorker(path);
        return;
    }
    int stored = -1;
    if (check.state == FileState::database) {
        try {
            stored = storedVersion(path);
        } catch (const DatabaseException &e) {
            logi(u"DB init: the version cannot be read: "_s + e.message);
        }
    }
    logd(u"DB _checkVersion: oldVersion "_s + QString::number(stored) + u" _version: "_s
        + QString::number(DbSchema::kVersion));
    if (stored == DbSchema::kVersion) {
        try {
            openOnWorker(path);
            return;
        } catch (const DatabaseException &e) {
            loge(u"DB init: the database does not open as it is and is made anew"_s, e.message);
        }
    } else if (check.state != FileState::database) {
        logi(u"DB init: "_s + check.problem + u"; the database is made anew"_s);
    }
    QList<DB::NotCarried> notCarried;
    if (check.state == FileState::notDatabase)
        notCarried.append(DB::NotCarried {});
    const CarriedRows carried
        = check.state == FileState::notDatabase ? CarriedRows {} : readCarried(path, notCarried);
    rebuild(path, carried, notCarried);
    setNotCarried(notCarried);
    openOnWorker(path);
}

// Told by the worker, on the UI thread: the open file was found damaged.
void damageFound()
{
    if (state().damaged)
        return;
    state().damaged = true;
    state().open = false;
    state().openFailed = true;
    loge(u"DB: the database file is damaged; it stays closed until it is made anew"_s);
    const auto listeners = state().damageListeners;
    for (const auto &[context, listener] : listeners) {
        if (context)
            listener();
    }
}

void watchForDamage()
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    DbWorker::instance().setDamageHandler([] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &damageFound, Qt::QueuedConnection);
    });
}

} // namespace

void DB::onDamaged(QObject *context, std::function<void()> listener)
{
    auto &listeners = state().damageListeners;
    listeners.removeIf([](const auto &entry) { return entry.first.isNull(); });
    listeners.append({QPointer<QObject>(context), std::move(listener)});
}

QString DB::NotCarried::toText() const
{
    if (table.isEmpty())
        return u"the whole file"_s;
    if (notWritten > 0)
        return table + u": "_s + QString::number(notWritten) + u" rows not written"_s;
    return table + u" rowid "_s + QString::number(fromRowid) + u" to "_s
        + (toRowid > 0 ? QString::number(toRowid) : u"the end"_s);
}

QList<DB::NotCarried> DB::notCarried()
{
    const QMutexLocker lock(&notCarriedMutex);
    return notCarriedList;
}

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
    // The folder and its files hold the session token, staff PINs and
    // customers' data: the user's alone, also when an earlier version made
    // them readable by all.
    if (!makePrivateFolder(directory))
        throw std::runtime_error("DB init: the documents directory cannot be created");
    tightenFilesIn(directory);
    state().documentsPath = directory;
    const QString path = QDir(directory).filePath(fileName());

    // Awaited things are named, never temporaries of the co_await expression:
    // GCC 12 can destroy such a temporary twice.
    DbWorker::Job job;
    if (deleteFirst) {
        logd(u"DB init: try to delete database first"_s);
        job = [path, damaged = state().damaged] { reinitOnWorker(path, damaged); };
    } else if (state().damaged) {
        state().openFailed = true;
        co_return;
    } else {
        job = [path] { openOnWorker(path); };
    }
    watchForDamage();
    QFuture<void> opened = DbWorker::instance().submit(std::move(job));
    try {
        co_await opened;
        state().open = true;
        state().openFailed = false;
        state().damaged = false;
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

QCoro::Task<DbRows> DB::rawRows(QVariantList args, QString sql)
{
    return onOpenWorker([args, sql](DbConnection &db) { return db.selectRows(sql, args); });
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
    state().damaged = false;
}

} // namespace quelby

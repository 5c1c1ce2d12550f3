/*
 * Ties the database to a test's temporary folder and gives tests the means to inspect or damage
 * its file. Damage takes two steps: SQLite's own page statistics locate a page, then the file is
 * changed directly, behind the back of any open connection.
 */
#include "test_db_env.h"

#include "db/db.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>

namespace quelby::test {

TestDbEnv::TestDbEnv()
{
    DB::setDocumentsDirectory(documentsPath());
}

TestDbEnv::~TestDbEnv()
{
    // Runs before the base class removes the folder, so the file is closed by then.
    DB::close();
    DB::setDocumentsDirectory({});
}

QString TestDbEnv::databasePath() const
{
    return QDir(documentsPath()).filePath(DB::fileName());
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QStringList backupsIn(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("quelby.db.backup-*")}, QDir::Files);
}

namespace {

// Where in the file the leaf page of the table that holds its middle rows
// starts, by SQLite's page statistics, and the page size; zeros when they
// cannot be read.
std::pair<qint64, qint64> middleLeafPage(const QString &path, const QString &table)
{
    QList<qint64> leaves;
    qint64 pageSize = 0;
    const QString connection = QStringLiteral("page-statistics");
    {
        // The inner scope ends the query and the handle before removeDatabase is called for their
        // connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        QSqlQuery query(db);
        if (db.open()
            && query.prepare(QStringLiteral(
                "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path"))) {
            query.addBindValue(table);
            if (query.exec()) {
                while (query.next())
                    leaves.append(query.value(0).toLongLong());
            }
            if (query.exec(QStringLiteral("PRAGMA page_size")) && query.next())
                pageSize = query.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (leaves.size() <= 10 || pageSize == 0)
        return {0, 0};
    // SQLite numbers pages from 1. With 21 leaves the one at index 10 is taken; if that is page 57
    // of 4096 bytes, it starts at 56 * 4096 = 229376.
    return {(leaves.at(leaves.size() / 2) - 1) * pageSize, pageSize};
}

} // namespace

bool damageMiddlePage(const QString &path, const QString &table)
{
    const auto [offset, pageSize] = middleLeafPage(path, table);
    // Zero means no page was found. It is also where page 1 with the file header starts, so the
    // header page is never overwritten.
    if (offset <= 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset)
        || file.write(QByteArray(pageSize, '\xff')) != pageSize)
        return false;
    // The change counter, four bytes at offset 24 of the header.
    constexpr qint64 kCounterAt = 24;
    char counter[4];
    if (!file.seek(kCounterAt) || file.read(counter, 4) != 4)
        return false;
    // The counter is stored big-endian: bytes 00 00 00 07 become 00 00 00 08. A connection that
    // sees another value than it remembers drops its cached pages.
    const quint32 next = qFromBigEndian<quint32>(counter) + 1;
    qToBigEndian(next, counter);
    return file.seek(kCounterAt) && file.write(counter, 4) == 4;
}

} // namespace quelby::test

/*
 * Checks the permission bits that the database start leaves on the documents folder and the files
 * in it. Each test gets its own environment from init(), runs DB::init() through runTask, and then
 * compares what stat reports with 0700 for the folder and 0600 for files. One test starts with no
 * folder, the other with modes loosened by hand.
 */
#include "db/db.h"
#include "helpers/log_helper.h"
#include "run_task.h"
#include "test_db_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;
using quelby::test::runTask;

namespace {

// The mode bits of a path, as the kernel keeps them.
int modeOf(const QString &path)
{
    struct stat info
    {
    };
    // A path that can't be read gives -1, which equals no mode, so a missing file fails the
    // comparison.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// A failed QVERIFY here returns from this helper only; the calling test runs on.
void write(const QString &path, const QByteArray &bytes, int mode)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
}

} // namespace

// The database (the session token, staff PINs, customers' data), its journal
// and backups, and the log are the user's alone: created so, and tightened
// at start when an earlier version left them readable by all.
class TestPrivateFiles : public QObject
{
    Q_OBJECT

private slots:
    // Under this mask a plain 0666 create ends as 0644, so a 0600 result can't come from the mask.
    void init()
    {
        ::umask(022); // what a desktop session usually has
        _env = std::make_unique<test::TestDbEnv>();
    }
    void cleanup()
    {
        DB::close();
        _env.reset();
    }

    void newFilesAreTheUsersAlone()
    {
        const QString folder = _env->documentsPath();
        // With the folder gone, its mode must come from the code under test, not from the
        // environment's setup.
        QVERIFY(QDir(folder).removeRecursively());
        runTask(DB::init());
        runTask(DB::insert(u"pos_config"_s, {{u"id"_s, u"c-1"_s}}));
        logi(u"written to the log"_s);
        LogHelper::instance().flush();
        DB::close();

        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(_env->databasePath()), 0600);
        QCOMPARE(modeOf(LogHelper::getFilePath()), 0600);
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // Keeps the loop below from passing on an empty list.
        QVERIFY(files.contains(u"quelby.db"_s));
        for (const QString &name : files)
            QVERIFY2(modeOf(QDir(folder).filePath(name)) == 0600, qPrintable(name));
    }

    void oldFilesAreTightenedAtStart()
    {
        const QString folder = _env->documentsPath();
        runTask(DB::init());
        DB::close();
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(_env->databasePath()).constData(), 0644) == 0);
        const QStringList loose {u"quelby_logs.txt"_s, u"quelby.db.backup-20240101"_s, u"deviceID.txt"_s};
        for (const QString &name : loose)
            write(QDir(folder).filePath(name), "x", 0644);

        runTask(DB::init());

        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(_env->databasePath()), 0600);
        for (const QString &name : loose) {
            // A file that the start removed or renamed is passed over; only those still under
            // their old name must be 0600.
            if (QFile::exists(QDir(folder).filePath(name)))
                QVERIFY2(modeOf(QDir(folder).filePath(name)) == 0600, qPrintable(name));
        }
    }

private:
    std::unique_ptr<test::TestDbEnv> _env;
};

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_private_files.moc"

#include "db/db.h"
#include "gallery.h"
#include "helpers/log_helper.h"
#include "models/pos_session.h"
#include "network/network.h"
#include "network/server_url.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHostAddress>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

struct Run
{
    std::unique_ptr<QTemporaryDir> folder;
    QString sheetFolder;
    int sheets = 0;
    QList<std::function<void()>> drops;
    QPointer<QObject> scope;
};

Run &run()
{
    static Run state;
    return state;
}

// Lets what is queued finish while its objects still stand: pending
// database answers, posted events and deferred deletions.
void drain()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

} // namespace

QString runFolder()
{
    Run &r = run();
    if (!r.folder) {
        // Each sheet writes a new database: in memory where the system has a
        // memory file system, which spares the disk a run's thousand syncs.
        const QFileInfo memory(u"/dev/shm"_s);
        const QDir base = memory.isDir() && memory.isWritable() ? QDir(memory.filePath()) : QDir::temp();
        r.folder = std::make_unique<QTemporaryDir>(base.filePath(u"quelby-gallery-XXXXXX"_s));
        if (!r.folder->isValid())
            qFatal("the gallery cannot create its temporary folder");
        LogHelper::setLogDirectory(r.folder->path());
    }
    return r.folder->path();
}

QObject *sheetScope()
{
    Run &r = run();
    if (!r.scope)
        r.scope = new QObject;
    return r.scope;
}

void atNextSheet(std::function<void()> drop)
{
    run().drops.append(std::move(drop));
}

void dropSheet()
{
    Run &r = run();
    drain();
    while (!r.drops.isEmpty())
        r.drops.takeLast()();
    delete r.scope;
    drain();
    DB::close();
    if (!r.sheetFolder.isEmpty())
        QDir(r.sheetFolder).removeRecursively();
    r.sheetFolder.clear();
}

void freshState()
{
    Run &r = run();
    const QString root = runFolder();
    dropSheet();
    r.sheetFolder = QDir(root).filePath(QString::number(++r.sheets));
    DB::setDocumentsDirectory(r.sheetFolder);

    SessionProvider::forgetCurrent();
    // Nor the fonts' state: where glyphs (and a caret after them) fall to the
    // fraction of a pixel depends on what the font engines cached before,
    // and engines are let go by a timer, so the same sheet came out with
    // other edges after other sheets or on a slower run. Every sheet starts
    // with new engines (QFont::cleanup drops the font cache, which is made
    // anew at the next use).
    QFont::cleanup();
    // No sheet reaches a server unless it starts a stand-in of its own.
    qputenv("QUELBY_SERVER_URL", "http://127.0.0.1:9");
    qputenv("QUELBY_DIRECT_SERVER_URL", "http://127.0.0.1:9");
    ServerUrl::reset();
    // Nor does it look up any name: the terminal is offline unless the sheet
    // says otherwise.
    Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> { co_return {}; });
    // The menu index is process-wide: reading the empty menu of the new
    // database empties it.
    RestaurantProvider restaurant;
    PosSession nobody;
    nobody.restaurantId = u"gallery-none"_s;
    restaurant.setSession(nobody);
    QCoro::waitFor(restaurant.getMenu());
    Q_ASSERT(RestaurantProvider::menuMap().isEmpty());
}

} // namespace quelby::gallery

/*
 * Holds the terminal's session, waiter and restaurant, and drives the sync timer, order polling,
 * print queue and notification recounts as these change. A changed session starts a read of its
 * restaurant row; a row found starts a sync round, the timer and the polling, and none stops them.
 * The helpers read current state through callbacks and report back through signals. Coroutines
 * that touch the object after a wait hold a QPointer, since it may be destroyed meanwhile. Sync
 * runs share a busy flag and a pair of error texts, while the log upload has its own flag and
 * keeps its failures in the log.
 */
#include "sync/sync_provider.h"

#include "db/db.h"
#include "db/db_handle.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "network/network.h"
#include "network/sync_api.h"
#include "sync/sync_marks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

using namespace Qt::StringLiterals;

namespace quelby {

// Static, so skipped ids are shared by all engines in the process and outlive any one of them. The
// hash is used as a set: skipOrder stores true and skippedOrders returns just the keys.
QHash<QString, bool> SyncProvider::_skipOrders;
QString SyncProvider::_deviceName;
std::optional<QString> SyncProvider::_packageVersion;

AsyncMutex &SyncProvider::mux()
{
    // Built on first use and shared by all instances, so it also orders the work of two engines
    // that overlap.
    static AsyncMutex mutex;
    return mutex;
}

SyncProvider::SyncProvider(const Clock &clock, int syncIntervalMs, PlaySound playSound,
    std::chrono::milliseconds pollInterval, QObject *parent)
    : QObject(parent)
    , _clock(clock)
    , _intervalMs(syncIntervalMs)
    , _playSound(std::move(playSound))
{
    logd(u"SyncProvider init"_s);
    // Sets the interval without starting the timer; setRestaurant starts it once a restaurant is
    // known.
    _syncTimer.setInterval(_intervalMs);
    connect(&_syncTimer, &QTimer::timeout, this, [this] {
        startDetached([](SyncProvider &p) { return p.syncOrders(); }, u"SyncProvider timer syncOrders"_s);
    });

    // The helpers get a callback instead of a copy of the session, so each call sees the session
    // held at that moment and setSession need not pass it on.
    const StoreContext ctx([this] { return _session; }, clock);

    _print = new PrintTaskQueue(ctx, std::chrono::seconds(1), PrintTaskQueue::Backend::network(), this);
    connect(_print, &PrintTaskQueue::printTask, this, &SyncProvider::printTask);
    // The print queue, the polling hook below and checkOnline all write the same _online, so the
    // latest result wins.
    connect(_print, &PrintTaskQueue::onlineChecked, this, [this](bool online) {
        _online = online;
        notify();
    });

    _notes = new NotificationCenter(
        ctx, [this] { return _waiter; }, this);
    connect(_notes, &NotificationCenter::countChanged, this, [this] { notify(); });
    connect(_notes, &NotificationCenter::notificationAdded, this, &SyncProvider::notificationAdded);

    // Starts from the network defaults and replaces the hooks that depend on this object's state.
    OrderPolling::Hooks hooks = OrderPolling::Hooks::network();
    hooks.hasRestaurant = [this] { return _restaurant.has_value(); };
    hooks.isOnline = [this] { return _online; };
    hooks.setOnline = [this](bool online) {
        _online = online;
        notify();
    };
    // Nothing is awaited here; the co_return makes the lambda the coroutine that the hook's return
    // type asks for. An empty _playSound means no sound.
    hooks.playAlert = [this]() -> QCoro::Task<> {
        if (_playSound)
            _playSound(u"alert.wav"_s);
        co_return;
    };
    _polls = new OrderPolling(ctx, std::move(hooks), pollInterval, this);
    connect(_polls, &OrderPolling::changed, this, [this] { notify(); });
    connect(_polls, &OrderPolling::apiError, this, &SyncProvider::apiError);
}

SyncProvider::~SyncProvider() = default;

void SyncProvider::notify()
{
    // After dispose no change is signalled, so coroutines that finish late may still call this.
    if (!_disposed)
        emit changed();
}

void SyncProvider::addOrderToPrint(PrintTaskPtr task)
{
    _print->addOrderToPrint(std::move(task));
}

void SyncProvider::printDone(const PrintTaskBase &task)
{
    _print->printDone(task);
}

QString SyncProvider::sessionLog() const
{
    return _session ? logJson(_session->toJson()) : u"empty"_s;
}

bool SyncProvider::sessionUsable() const
{
    // Expiry is measured against the clock at each call, so the answer can turn false without any
    // change of session.
    return _session && !_session->isExpired(_clock.now()) && !_session->restaurantId.isEmpty();
}

bool SyncProvider::isChanged(const std::optional<PosSession> &session) const
{
    return PosSession::isChanged(_session, session);
}

// An unchanged session returns at once, without a new run number or fresh reads. For a changed one
// the order matters: the old restaurant's data goes first, then the session is replaced, then the
// reads start.
void SyncProvider::setSession(const std::optional<PosSession> &session)
{
    if (!PosSession::isChanged(_session, session))
        return;
    const QString heldRestaurant = _session ? _session->restaurantId : QString();
    // Passing from one session to another of the same restaurant keeps the print queue and the
    // notices; no session, an empty restaurant id or a different id clears them.
    if (!session || session->restaurantId.isEmpty() || heldRestaurant != session->restaurantId) {
        _print->clear();
        // The notices of lines changed on two tills belong to the restaurant
        // left; the new one's are read below.
        _twoTillLines.clear();
        notify();
    }
    // Must precede the detached calls below, which take the restaurant id from _session when they
    // begin.
    _session = session;
    // Lets work under way notice that its session was replaced: a read begun in run 4 that
    // finishes in run 5 drops its result in loadTwoTillLines, and failed shows no error for such a
    // run.
    ++_sessionRun;
    // "unauthorized" was said of the session now replaced; left standing, it
    // would end the new one as soon as the main bar saw it.
    if (_serverError == u"unauthorized"_s) {
        _serverError.clear();
        notify();
    }
    // Also started when the session is empty: getRestaurant then passes on no restaurant, which
    // stops the timer and the polling.
    startDetached([](SyncProvider &p) { return p.getRestaurant(); }, u"SyncProvider getRestaurant"_s);
    startDetached([](SyncProvider &p) { return p.loadTwoTillLines(); }, u"SyncProvider loadTwoTillLines"_s);
    _notes->startRecount();
}

void SyncProvider::setTwoTillLinesForTest(const QList<OrdersMerge::TwoTillLine> &lines)
{
    _twoTillLines = lines;
    notify();
}

QCoro::Task<> SyncProvider::loadTwoTillLines()
{
    QPointer<SyncProvider> self(this);
    // The id and the run number are copied before the first wait, because the session may be
    // replaced during it.
    const QString restaurantId = _session ? _session->restaurantId : QString();
    const quint64 sessionRun = _sessionRun;
    // Each awaited task is a named local moved into the co_await, the pattern explained in
    // prepareUploadCopy; keep it when adding waits.
    auto opening = DB::getDb();
    const DbHandle handle = co_await std::move(opening);
    auto reading = handle.transaction(
        [restaurantId](DbConnection &db) { return OrdersMerge::twoTillLines(db, restaurantId); });
    QList<OrdersMerge::TwoTillLine> notices = co_await std::move(reading);
    // A read for a session since replaced is not shown in the new one.
    if (!self || sessionRun != _sessionRun || notices == _twoTillLines)
        co_return;
    _twoTillLines = std::move(notices);
    notify();
}

QCoro::Task<> SyncProvider::seeTwoTillLines()
{
    QPointer<SyncProvider> self(this);
    const QString restaurantId = _session ? _session->restaurantId : QString();
    auto opening = DB::getDb();
    const DbHandle handle = co_await std::move(opening);
    auto forgetting = handle.transaction(
        [restaurantId](DbConnection &db) { OrdersMerge::forgetTwoTillLines(db, restaurantId); });
    co_await std::move(forgetting);
    // The rows are already forgotten here even if the object has gone, so the line is logged
    // either way and self is tested inside it.
    logi(u"SyncProvider seeTwoTillLines: "_s + QString::number(self ? _twoTillLines.size() : 0)
        + u" notices seen"_s);
    if (!self)
        co_return;
    // The list in memory is emptied after the transaction, so if that throws, the notices stay
    // visible.
    _twoTillLines.clear();
    notify();
}

void SyncProvider::setStatusForTest(bool online, const QString &syncError, const QString &serverError)
{
    _online = online;
    _syncError = syncError;
    _serverError = serverError;
    notify();
}

void SyncProvider::setWaiter(const std::optional<PosUser> &waiter)
{
    if (!PosUser::isChanged(_waiter, waiter))
        return;
    // Set before the recount, since the notification center asks for the waiter through its
    // callback.
    _waiter = waiter;
    _notes->startRecount();
    notify();
}

void SyncProvider::startSyncTimer()
{
    // Starting again gives a full interval from now: with 60000 ms set and 50000 elapsed, the next
    // tick is 60000 ms away, not 10000. After dispose this just stops the timer.
    _syncTimer.stop();
    if (!_disposed)
        _syncTimer.start(_intervalMs);
}

void SyncProvider::setRestaurant(const std::optional<PosRestaurant> &restaurant)
{
    _restaurant = restaurant;
    // A retired engine starts no round: a reading of the restaurant still
    // under way when it was retired ends here.
    if (_restaurant && !_disposed) {
        // Runs a round at once, as the timer's first tick comes a whole interval later.
        startDetached([](SyncProvider &p) { return p.syncOrders(); }, u"SyncProvider syncOrders"_s);
        startSyncTimer();
        startDetached([](SyncProvider &p) { return p.getLastSync(); }, u"SyncProvider getLastSync"_s);
    } else {
        _syncTimer.stop();
    }
    // The polling picks the online or the courier orders by the session's role.
    if (_disposed)
        _polls->stop();
    else
        _polls->restart(_restaurant.has_value());
}

QCoro::Task<> SyncProvider::getRestaurant()
{
    logd(u"SyncProvider getRestaurant: "_s + sessionLog());
    std::optional<PosRestaurant> restaurant;
    if (_session && !_session->restaurantId.isEmpty()) {
        QPointer<SyncProvider> self(this);
        const QString id = _session->restaurantId;
        auto reading = DB::query(u"pos_restaurant"_s, {.where = u"id = ?"_s, .whereArgs = {id}});
        const QList<Row> rows = co_await std::move(reading);
        if (!self)
            co_return;
        if (!rows.isEmpty())
            restaurant = PosRestaurant::fromJsonDB(rows.first());
    }
    // Reached with an empty value both when there is no usable restaurant id and when the table
    // has no such row; either way synchronisation stops.
    setRestaurant(restaurant);
}

// A syncType of -1 asks for the latest mark of any kind except logs; another value asks for
// exactly that kind. Without a session or a matching row the result is empty and _lastSync keeps
// its value.
QCoro::Task<std::optional<PosSync>> SyncProvider::getLastSync(qint64 syncType)
{
    logd(u"SyncProvider getLastSync: "_s + sessionLog());
    if (!_session)
        co_return std::nullopt;
    QPointer<SyncProvider> self(this);
    const bool anyButLogs = syncType == -1;
    // Both conditions take two values in the same order; just the operator and the second value
    // change.
    auto reading = DB::query(u"pos_sync"_s,
        {.where = anyButLogs ? u"restaurant_id = ? AND sync_type <> ?"_s
                             : u"restaurant_id = ? AND sync_type = ?"_s,
            .whereArgs = {_session->restaurantId, anyButLogs ? PosSync::kLogs : syncType},
            .order = sync_marks::latestFirst(),
            .limit = 1});
    const QList<Row> rows = co_await std::move(reading);
    if (rows.isEmpty())
        co_return std::nullopt;
    const PosSync record = PosSync::fromJsonDB(rows.first());
    // A log mark does not replace _lastSync, so uploading the log does not pass for a
    // synchronisation of data. If the object has gone, the record is still returned.
    if (syncType != PosSync::kLogs && self) {
        self->_lastSync = record;
        logd(u"SyncProvider last sync: "_s + logJson(record.toJson()));
        self->notify();
    }
    co_return PosSync(record);
}

QCoro::Task<qint64> SyncProvider::saveSync(PosSync record)
{
    auto opening = DB::getDb();
    const DbHandle db = co_await std::move(opening);
    // The job owns a copy of the record, while the inner lambda may refer to it because it runs
    // within the outer one. The transaction keeps the insert and the pruning together: if one
    // fails, neither remains.
    auto storing = db.run([record](DbConnection &c) {
        return c.transaction([&record](DbConnection &t) { return sync_marks::store(t, record); });
    });
    const qint64 id = co_await std::move(storing);
    co_return id;
}

// The arguments are taken by value because the coroutine may wait for the lock after its caller
// has moved on. An empty orderId is ignored, so a call can pass the list alone.
QCoro::Task<> SyncProvider::skipOrder(QString orderId, QStringList orderIds)
{
    logd(u"SyncProvider skipOrder: "_s + orderId + u' ' + orderIds.join(u", "_s));
    auto locking = mux().lock();
    // The guard holds the lock until the coroutine ends, covering both inserts.
    AsyncMutex::Guard guard = co_await std::move(locking);
    if (!orderId.isEmpty())
        _skipOrders.insert(orderId, true);
    for (const QString &id : orderIds)
        _skipOrders.insert(id, true);
}

QStringList SyncProvider::skippedOrders()
{
    return _skipOrders.keys();
}

QCoro::Task<bool> SyncProvider::checkOnline()
{
    QPointer<SyncProvider> self(this);
    auto checking = Network::checkInternetConnection();
    const bool online = co_await std::move(checking);
    // Updates _online without a notification; a caller that wants the change shown calls notify
    // itself, as uploadLogFile does.
    if (self)
        self->_online = online;
    co_return online;
}

QCoro::Task<> SyncProvider::getDeviceName()
{
    _deviceName = u"MacOS"_s;
    co_return;
}

void SyncProvider::setPackageInfo(const QString &version, const QString &buildNumber)
{
    // Version 1.4.0 with build 27 becomes 1.4.0+27.
    _packageVersion = version + u'+' + buildNumber;
}

// Stops the sources of new work but does not wait for coroutines under way. Those meet _disposed
// later: retired ends a run, setRestaurant starts nothing and notify stays silent.
void SyncProvider::dispose()
{
    _syncTimer.stop();
    _polls->stop();
    _print->stop();
    _disposed = true;
}

bool SyncProvider::refuseRun(const QString &what, bool first, bool forced, const QString &extra)
{
    // A first run reports refusal by throwing to its caller and leaves the shown errors alone;
    // other runs get false, which the caller can return as its own result.
    if (first) {
        logd(u"first "_s + what + u" failed: "_s + QVariant(_online).toString() + u", "_s
            + QVariant(_syncing).toString() + u", "_s + QVariant(_firstSync).toString() + u", "_s
            + QVariant(forced).toString() + u", "_s + sessionLog() + extra);
        throw std::runtime_error("failed");
    }
    // Being offline with a usable session changes no error text; just a missing, expired or
    // restaurantless session is shown as unauthorized.
    if (!sessionUsable()) {
        _serverError = u"unauthorized"_s;
        _syncError.clear();
        notify();
    }
    return false;
}

// Ends a run that threw: it records the error, frees the sync flag and, for a first run, passes
// the exception on. It needs a non-null error, as rethrowing a null one is undefined.
void SyncProvider::failed(const char *what, std::exception_ptr error, bool first, quint64 sessionRun)
{
    const QString where = QString::fromLatin1(what);
    // The flag must still be freed here, or later runs would find it taken; the error texts and
    // _catchUpDue are left to the new session.
    if (sessionRun != _sessionRun) {
        logi(where + u": the run of a replaced session failed; its error is not shown"_s);
        releaseSyncFlag();
        notify();
        if (first)
            std::rethrow_exception(error);
        return;
    }
    // A round that did not complete may have left orders unsent while
    // other tills went on with them.
    _catchUpDue = true;
    // Rethrown just to sort it by type. The specific handlers stand before std::exception because
    // the first match wins. Each handler sets one error text and clears the other, so a network
    // error fills _serverError and empties _syncError.
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseException &e) {
        loge(where + u" DatabaseException"_s, e.message, LogHelper::currentStack());
        _syncError = u"database_error"_s;
        _serverError.clear();
    } catch (const NetworkException &e) {
        loge(where + u" NetworkException"_s, e.toString(), LogHelper::currentStack());
        _syncError.clear();
        _serverError = e.message;
    } catch (const std::exception &e) {
        loge(where + u" error"_s, QString::fromUtf8(e.what()), LogHelper::currentStack());
        _syncError = QString::fromUtf8(e.what());
        _serverError.clear();
    } catch (...) {
        loge(where + u" error"_s, u"unknown exception"_s, LogHelper::currentStack());
        _syncError = u"unknown exception"_s;
        _serverError.clear();
    }
    // Comes before the release, which may resume a waiting run on the spot; listeners thus hear of
    // this error before that run changes anything.
    notify();
    releaseSyncFlag();
    if (first)
        std::rethrow_exception(error);
}

// Tells a run to stop because dispose was called during a wait. A destroyed object gives false, so
// callers test self separately. On true the flag is already free and the caller should simply
// leave: a second release could drop the flag that a resumed waiter has taken.
bool SyncProvider::retired(const QPointer<SyncProvider> &self, const char *where)
{
    if (!self || !self->_disposed)
        return false;
    logi(QString::fromLatin1(where) + u": the engine was retired meanwhile; nothing is written"_s);
    self->releaseSyncFlag();
    return true;
}

// Call this while the flag is free. Taking it twice would replace the completion that others may
// be waiting on, and releaseSyncFlag would then complete just the new one.
void SyncProvider::takeSyncFlag()
{
    _syncing = true;
    _syncReleased = Completion::create();
}

void SyncProvider::releaseSyncFlag()
{
    // The flag is cleared and the member emptied before complete runs, so a waiter that resumes
    // inside it can take the flag and store its own completion without losing either. With nothing
    // stored, no one is woken.
    _syncing = false;
    // Last: a waiting forced download may resume right here and take it.
    if (auto released = std::exchange(_syncReleased, {}))
        released->complete();
}

// --- log upload ------------------------------------------------------------------

namespace {

// The copy of the log being uploaded: the file moves there before it is sent,
// so lines written meanwhile go to a fresh file and only what was sent is
// deleted. It keeps the log's file name, which is what the server receives.
QString uploadCopyPath()
{
    // A log at logs/app.log gets the copy logs/log_upload/app.log.
    const QFileInfo log(LogHelper::getFilePath());
    return log.dir().filePath(u"log_upload/"_s + log.fileName());
}

// Moves the current log to the upload copy (appending to a copy left by a
// failed upload, both bounded); false when there is nothing to send. The
// files are read and written on a pool thread, never the window's.
QCoro::Task<bool> prepareUploadCopy()
{
    // Carries an exception from the pool thread back as a value; it is rethrown after the wait,
    // where uploadLogFile's handlers can catch it by type.
    struct Outcome
    {
        bool ready = false;
        std::exception_ptr failure;
    };
    // Named, never a temporary of the co_await: GCC 12 can destroy those twice.
    QFuture<Outcome> moving = QtConcurrent::run([copy = uploadCopyPath()] {
        Outcome out;
        try {
            out.ready = LogHelper::instance().moveTo(copy);
        } catch (...) {
            out.failure = std::current_exception();
        }
        return out;
    });
    const Outcome outcome = co_await moving;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return outcome.ready;
}

} // namespace

// Sends the log when the terminal is online, the session is usable, there is content and the last
// upload is old enough; force skips just the age test. Exceptions from the steps inside the try
// are logged and do not reach _syncError or _serverError.
QCoro::Task<> SyncProvider::uploadLogFile(bool force)
{
    QPointer<SyncProvider> self(this);
    // One upload at a time: a second one would move the copy being sent.
    if (_uploadingLog)
        co_return;
    // Set with no wait after the test above, so a second call on this thread cannot slip in
    // between.
    _uploadingLog = true;
    // Clears the flag on every exit, early returns and exceptions included, and checks self
    // because the object may be gone by then.
    const auto done = qScopeGuard([self] {
        if (self)
            self->_uploadingLog = false;
    });
    auto checking = checkOnline();
    co_await std::move(checking);
    if (!self)
        co_return;
    notify();
    if (!_online || !sessionUsable())
        co_return;
    // A copy, so the whole upload uses one restaurant and device even if the session is replaced
    // during a wait.
    const PosSession session = *_session;
    try {
        // Records still waiting in the logger count as the log's content.
        LogHelper::instance().flush();
        const QFileInfo log(LogHelper::getFilePath());
        const QFileInfo pending(uploadCopyPath());
        // A copy left by a failed upload is enough to go on, even when the current log is missing
        // or empty.
        if (!(log.exists() && log.size() > 0) && !(pending.exists() && pending.size() > 0))
            co_return;
        auto lastReading = getLastSync(PosSync::kLogs);
        std::optional<PosSync> last = co_await std::move(lastReading);
        // The engine (and the clock it was given) may have gone meanwhile.
        if (!self)
            co_return;
        const qint64 now = _clock.now().toMSecsSinceEpoch();
        // A mark exactly kLogUploadAgeMs old still counts as recent; without a mark the upload
        // goes ahead.
        if (!force && last && now - last->syncDate <= kLogUploadAgeMs)
            co_return;
        auto preparing = prepareUploadCopy();
        const bool ready = co_await std::move(preparing);
        if (!ready || !self)
            co_return;
        auto sending = SyncApi::sendLogFile(session.restaurantId, session.deviceId, uploadCopyPath());
        const BaseResponse answer = co_await std::move(sending);
        // The copy goes only when the server says it kept it; any other
        // answer leaves it for the next upload.
        if (answer.status != u"ok") {
            // The status comes from the server, so at most 64 characters of it go into the log.
            loge(u"SyncProvider uploadLogFile not kept: status "_s + answer.status.left(64));
            co_return;
        }
        // Done before self is tested: the server has the content, and a copy kept because the
        // engine went away would be sent again.
        QFile::remove(uploadCopyPath());
        if (!self)
            co_return;
        PosSync record;
        if (last) {
            // Reusing the last record keeps its id, so storing it replaces that row; without one,
            // a new mark is filled from the copied session.
            record = *last;
        } else {
            record.syncType = PosSync::kLogs;
            record.restaurantId = session.restaurantId;
            record.userId = session.id;
        }
        // The clock is read again, so the age counts from the end of the upload. The mark is saved
        // only after an ok answer, so a failed upload does not delay the next attempt.
        record.syncDate = _clock.now().toMSecsSinceEpoch();
        auto saving = saveSync(record);
        co_await std::move(saving);
    } catch (const NetworkException &e) {
        loge(u"SyncProvider uploadLogFile NetworkException"_s, e.toString(), LogHelper::currentStack());
    } catch (const std::exception &e) {
        loge(u"SyncProvider uploadLogFile error"_s, QString::fromUtf8(e.what()), LogHelper::currentStack());
    }
}

} // namespace quelby

#pragma once

#include "helpers/async.h"
#include "helpers/async_mutex.h"
#include "helpers/clock.h"
#include "helpers/completion.h"
#include "models/pos_enums.h"
#include "models/pos_menu.h"
#include "models/pos_notification.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_user.h"
#include "models/pos_user_pin.h"
#include "models/sync_orders.h"
#include "models/sync_settings.h"
#include "sync/notification_center.h"
#include "sync/order_polling.h"
#include "sync/orders_merge.h"
#include "sync/print_task_queue.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace quelby {

// The terminal's synchronisation engine: it holds the current session,
// waiter and restaurant, uploads the records not yet sent and merges the
// server's answer every `syncInterval` while a restaurant is held, downloads
// the settings, and uploads the log. `changed()` is emitted after each change
// of the state the screens read; the other signals are the engine's streams.
//
// It owns the print-task queue, the notification count and the online and
// courier polling, and tells each of them when the session, waiter or
// restaurant changes.
class SyncProvider : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalMs = 15000;
    // A log upload at sign-in is skipped while the last one is younger.
    static constexpr qint64 kLogUploadAgeMs = 43'200'000;

    static constexpr std::chrono::milliseconds kDefaultPollInterval = std::chrono::seconds(15);
    // Plays one of the application's sounds by name.
    using PlaySound = std::function<void(const QString &name)>;

    explicit SyncProvider(const Clock &clock = Clock::system(), int syncIntervalMs = kDefaultIntervalMs,
        PlaySound playSound = {}, std::chrono::milliseconds pollInterval = kDefaultPollInterval,
        QObject *parent = nullptr);
    ~SyncProvider() override;

    // --- state ------------------------------------------------------------
    bool isDisposed() const { return _disposed; }
    bool isSyncing() const { return _syncing; }
    bool isFirstSync() const { return _firstSync; }
    void setFirstSync(bool first) { _firstSync = first; }
    bool isOnline() const { return _online; }
    const QString &syncError() const { return _syncError; }
    const QString &serverError() const { return _serverError; }
    const std::optional<PosSession> &session() const { return _session; }
    const std::optional<PosRestaurant> &restaurant() const { return _restaurant; }
    const std::optional<PosUser> &waiter() const { return _waiter; }
    const std::optional<PosSync> &lastSync() const { return _lastSync; }
    int notificationsCount() const { return _notes->notificationsCount(); }
    NotificationCenter *notifications() const { return _notes; }
    OrderPolling *polling() const { return _polls; }
    PrintTaskQueue *printQueue() const { return _print; }
    bool isSyncTimerActive() const { return _syncTimer.isActive(); }
    // Lines this terminal and another changed while apart, kept twice: the
    // staff are told until they say they have seen them.
    const QList<OrdersMerge::TwoTillLine> &twoTillLines() const { return _twoTillLines; }
    QCoro::Task<> loadTwoTillLines();
    QCoro::Task<> seeTwoTillLines();
    // Shows these notices without a merge (tests and the picture gallery).
    void setTwoTillLinesForTest(const QList<OrdersMerge::TwoTillLine> &lines);

    void setSession(const std::optional<PosSession> &session);
    void setWaiter(const std::optional<PosUser> &waiter);
    void setRestaurant(const std::optional<PosRestaurant> &restaurant);
    bool isChanged(const std::optional<PosSession> &session) const;
    // Puts the engine in the state a synchronisation would leave for the
    // status light, and notifies (tests and the picture gallery).
    void setStatusForTest(bool online, const QString &syncError, const QString &serverError);

    QCoro::Task<> getRestaurant();
    QCoro::Task<std::optional<PosSync>> getLastSync(qint64 syncType = -1);
    static QCoro::Task<qint64> saveSync(PosSync record);
    static QCoro::Task<> skipOrder(QString orderId, QStringList orderIds = {});
    // The ids currently marked as being edited (for inspection).
    static QStringList skippedOrders();
    QCoro::Task<bool> checkOnline();
    static QCoro::Task<> getDeviceName();
    // The application's version and build number for the upload record; read
    // from the package information once by the application root.
    static void setPackageInfo(const QString &version, const QString &buildNumber);
    static QString deviceName() { return _deviceName; }
    void dispose();

    // Stores the printer disconnect delay that an orders answer carries. The
    // restaurant cache, which sits above this engine, installs it so that its
    // cached configuration follows the stored one.
    using PosConfigUpdate = std::function<QCoro::Task<>(QString restaurantId, qint64 delay)>;
    void setPosConfigUpdate(PosConfigUpdate update) { _posConfigUpdate = std::move(update); }

    // --- printing ---------------------------------------------------------
    void addOrderToPrint(PrintTaskPtr task);
    void printDone(const PrintTaskBase &task);

    // --- orders synchronisation -------------------------------------------
    QCoro::Task<bool> syncOrders(bool first = false, bool forced = false);
    static QCoro::Task<SyncOrders> getDataForOrdersSync(
        QString deviceId, QString restaurantId, QString userId, Role role);
    QCoro::Task<> mergeOrders(
        SyncOrders answer, QString restaurantId, QString userId, SyncOrders sent, Role role);
    // Test hooks of the merge: `beforeMerge` is awaited after the answer has
    // arrived and just before the merge job (a test commits an edit there);
    // `stepHook` runs on the database worker before each step of the merge
    // job (a test throws from it).
    using BeforeMerge = std::function<QCoro::Task<>()>;
    void setBeforeMergeHook(BeforeMerge hook) { _beforeMerge = std::move(hook); }
    void setMergeStepHook(std::function<void(const QString &step)> hook) { _mergeStepHook = std::move(hook); }

    // --- settings download ------------------------------------------------
    QCoro::Task<bool> syncSettings(bool first = false, bool forced = false);
    QCoro::Task<> mergeSettings(SyncSettings settings, QString userId);
    static QCoro::Task<> saveRestaurantLogo(QString restaurantId, QString fileLogo);
    static QCoro::Task<> saveMenuPictures(QList<PosMenu> menu);
    static QCoro::Task<> updateSessions(QList<PosUserPin> pins);
    // The folder of the downloaded pictures.
    static QString picturesDirectory();
    // True while the pictures of a settings download are being fetched (after
    // the download itself has ended).
    bool isFetchingPictures() const { return _fetchingPictures; }

    // --- log upload -------------------------------------------------------
    QCoro::Task<> uploadLogFile(bool force = false);

signals:
    void changed();
    void shiftUpdated(qint64 syncDate);
    void reservationsUpdated(qint64 syncDate);
    void notificationAdded(const quelby::PosNotification &notification);
    void printTask(quelby::PrintTaskPtr task);
    void apiError(std::optional<quelby::NetworkException> error);

private:
    void notify();
    bool sessionUsable() const;
    QString sessionLog() const;
    void startSyncTimer();
    // The guard of a synchronisation refused the run: with `first` the state
    // is logged after `what` and the run fails; without a usable session
    // `serverError` becomes "unauthorized". Always false.
    bool refuseRun(const QString &what, bool first, bool forced, const QString &extra = {});
    // Starts an operation of this provider without waiting for it; nothing
    // happens once the provider is gone, and a failure is logged under `what`.
    template <class Op> void startDetached(Op op, const QString &what)
    {
        fireAndForget(
            [](QPointer<SyncProvider> self, Op operation) -> QCoro::Task<> {
                if (!self)
                    co_return;
                auto running = operation(*self);
                co_await std::move(running);
            }(this, std::move(op)),
            what);
    }
    // The synchronisation flag: taken by an orders round or a settings
    // download; a forced download waits for the release instead of refusing.
    void takeSyncFlag();
    void releaseSyncFlag();
    // The pictures of the last settings download, fetched one at a time once
    // the download has released the flag.
    struct PendingPictures
    {
        QString restaurantId;
        QString fileLogo;
        QList<PosMenu> menu;
    };
    void startPictures();
    QCoro::Task<> fetchPictures();
    // Sets the error fields after a failed run begun under the session of
    // `sessionRun` (see _sessionRun); rethrows with `first`. The failure of a
    // run whose session has been replaced since leaves them as they are: a
    // refusal of the old session says nothing about the new one.
    void failed(const char *what, std::exception_ptr error, bool first, quint64 sessionRun);
    // True when the engine was retired (dispose) while a round of it waited:
    // what the round brought must not reach the database, which may be a
    // new file by now. Logs where the round stopped.
    static bool retired(const QPointer<SyncProvider> &self, const char *where);
    static QCoro::Task<QByteArray> fetchPicture(QString path);
    static void writePicture(const QString &directory, const QString &name, const QByteArray &bytes);

    const Clock &_clock;
    int _intervalMs;
    bool _disposed = false;
    bool _syncing = false;
    // The next orders round fetches the server's current orders before it
    // uploads the known ones: set at start and after a round that could not
    // reach the server, cleared by a completed round.
    bool _catchUpDue = true;
    std::shared_ptr<Completion> _syncReleased; // while _syncing
    std::optional<PendingPictures> _pendingPictures;
    bool _fetchingPictures = false;
    bool _uploadingLog = false;
    bool _firstSync = false;
    bool _online = false;
    QString _syncError;
    QList<OrdersMerge::TwoTillLine> _twoTillLines;
    QString _serverError;
    std::optional<PosSession> _session;
    // Counts the changes of session: a run remembers it at its start, so
    // that its answer is known to belong to a session since replaced.
    quint64 _sessionRun = 0;
    std::optional<PosRestaurant> _restaurant;
    std::optional<PosUser> _waiter;
    std::optional<PosSync> _lastSync;
    QTimer _syncTimer;
    PlaySound _playSound;
    PosConfigUpdate _posConfigUpdate;
    BeforeMerge _beforeMerge;
    std::function<void(const QString &step)> _mergeStepHook;
    PrintTaskQueue *_print = nullptr;
    NotificationCenter *_notes = nullptr;
    OrderPolling *_polls = nullptr;

    static AsyncMutex &mux();
    static QHash<QString, bool> _skipOrders;
    static QString _deviceName;
    static std::optional<QString> _packageVersion;
};

} // namespace quelby

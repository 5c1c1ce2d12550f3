#pragma once

#include "helpers/clock.h"
#include "models/helpers/item_id.h"
#include "models/pos_enums.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_user.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

namespace quelby {

class DbConnection;
class ProviderTree;
class SoundPlayer;

// The kitchen display's store: the open orders with lines for one kitchen
// station, their top-level lines by serving, the option lines under them, the
// members of multi-component products, the counts per order type and per
// kitchen status, and the one write of the display, a line's status change.
// In history mode it holds the open orders whose lines on the user's
// stations are finished; on the status board (type -2) it holds four status
// columns instead of orders.
//
// Everything is read from the local database. Loads are not serialised: each
// replaces its own fields when its statements return, unless a load of the
// same kind started after it, so the latest started wins. `changed` is
// emitted at the end of every load that notifies.
class KitchenProvider : public QObject
{
    Q_OBJECT
public:
    using Lines = QList<PosOrderItem>;
    using Servings = QMap<qint64, Lines>;

    // The status-board filter, and the filter of all order types.
    static constexpr qint64 kBoard = -2;
    static constexpr qint64 kAll = -1;

    KitchenProvider(const Clock &clock, SoundPlayer *sound, QObject *parent = nullptr);
    ~KitchenProvider() override;

    // Creates the store as a dependent of the tree's synchronisation engine.
    static KitchenProvider &addTo(ProviderTree &tree, const Clock &clock, SoundPlayer *sound);
    // The tree's rule: the current session, the engine's latest record and
    // its current waiter.
    void update(const std::optional<PosSession> &session, const std::optional<PosSync> &sync,
        const std::optional<PosUser> &waiter);
    bool isChanged(const std::optional<PosSession> &session, const std::optional<PosSync> &sync) const;

    // --- inputs ----------------------------------------------------------------
    const std::optional<PosSession> &session() const { return _session; }
    const std::optional<PosSync> &lastSync() const { return _lastSync; }
    const std::optional<PosUser> &waiter() const { return _waiter; }
    void setSession(const std::optional<PosSession> &session);
    // A new orders synchronisation reloads the lists of a kitchen user.
    void setLastSync(const std::optional<PosSync> &sync);
    void setWaiter(const std::optional<PosUser> &waiter) { _waiter = waiter; }

    // --- state ---------------------------------------------------------------------
    qint64 stationId() const { return _here.stationId; }
    bool isHistory() const { return _isHistory; }
    qint64 type() const { return _here.type; }
    qint64 typeId() const { return _here.typeId; }
    const QList<PosOrder> &orders() const { return _here.orders; }
    const QHash<QString, PosOrder> &ordersById() const { return _here.ordersById; }
    const QHash<QString, Servings> &items() const { return _here.items; }
    const QHash<QString, QList<qint64>> &feeds() const { return _here.feeds; }
    const QMap<ItemId, Lines> &options() const { return _here.options; }
    const QHash<QString, Lines> &components() const { return _here.components; }
    // The station ids of the user: empty means every station.
    QList<qint64> userStations() const;

    // Getters that start their load when never loaded.
    const QMap<qint64, int> &countsType();
    const QMap<qint64, int> &countsStatus();

    // Setters that reload (without waiting) what depends on them.
    void setStationId(qint64 stationId);
    void setType(qint64 type);
    // The filter bar's chosen entry; stored only.
    void setTypeId(qint64 typeId) { _here.typeId = typeId; }

    // --- loads (without a session each does nothing) ---------------------------
    QCoro::Task<> getOrders(std::optional<bool> isHistory = std::nullopt, bool noCounts = false,
        std::optional<qint64> stationId = std::nullopt);
    QCoro::Task<> getOrdersCountsByType(bool quiet = false);
    QCoro::Task<> getOrdersCountsByStatus(bool quiet = false);

    // --- lookups in the loaded maps ----------------------------------------------
    Lines getItemMembers(const PosOrderItem &line) const;
    Lines getItemOptions(const PosOrderItem &line) const;
    Lines getItemOptionsAll(const PosOrderItem &line) const;

    // Moves a line, its options and the other lines of its product to
    // `status` in one transaction, closes the order's kitchen status when its
    // last open line is finished, marks the order for upload and refreshes
    // the store. False when the move is not allowed (or no session, no line).
    QCoro::Task<bool> changeStatus(
        PosOrderItem line, OrderItemStatusKitchen status, qint64 orderType, bool statusReady);

    // Whether a line may move from `from` to `to` on the kitchen display.
    static bool isAllowed(OrderItemStatusKitchen from, OrderItemStatusKitchen to);

    // The bare statements of the orders and lines loads, with their arguments;
    // exposed for the benchmark.
    QString ordersStatement(QVariantList &args) const;
    QString linesStatement(const QStringList &orderIds, QVariantList &args) const;

signals:
    void changed();

private:
    QCoro::Task<> updateOrder(QString orderId);
    QCoro::Task<> checkNew();
    void startGetOrders(bool noCounts);
    void startCountsByType(bool quiet);
    void startCountsByStatus(bool quiet);
    bool worksForKitchen() const;
    QString restaurantId() const;
    QString now() const;
    void notify();

    // SQL pieces: each appends its arguments to `args`.
    QString openCondition(QVariantList &args) const;
    QString lineCondition(QVariantList &args, bool board) const;
    QString linesCondition(QVariantList &args) const;
    QString stationsIn(const QString &column, QVariantList &args) const;

    // Files one top-level line (or marks it a fragment) and one option line.
    struct Grouping;
    struct OrdersRead;
    static OrdersRead readOrders(DbConnection &db, const QVariantList &args, const QString &sql,
        const QString &linesCondition, const QVariantList &linesArgs, bool board);

    const Clock &_clock;
    SoundPlayer *_sound;
    std::optional<PosSession> _session;
    std::optional<PosSync> _lastSync;
    std::optional<PosUser> _waiter;
    // What belongs to the signed-in restaurant: replaced whole by a sign-in
    // to another restaurant (or a sign-out), so none of its tickets, counts,
    // station or order-type filter shows in another; the orders waiting then
    // are taken as seen, not announced as new.
    struct PerRestaurant
    {
        qint64 stationId = 0;
        qint64 type = kAll;
        qint64 typeId = kAll;
        QMap<qint64, int> countsType;
        QMap<qint64, int> countsStatus;
        QList<PosOrder> orders;
        QHash<QString, PosOrder> ordersById;
        QHash<QString, Servings> items;
        QHash<QString, QList<qint64>> feeds;
        QMap<ItemId, Lines> options;
        QHash<QString, Lines> components;
        QStringList orderIds;
        bool firstLoad = true;
    };
    PerRestaurant _here;
    // Kept across a sign-in: the display's mode (live or history), a choice
    // of the device; the load counters, which only grow, so that a load
    // started for the previous restaurant drops its result.
    bool _isHistory = false;
    quint64 _ordersLoads = 0;
    quint64 _countsTypeLoads = 0;
    quint64 _countsStatusLoads = 0;
    quint64 _checkLoads = 0;
};

} // namespace quelby

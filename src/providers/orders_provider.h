#pragma once

#include "helpers/clock.h"
#include "models/pos_delivery_config.h"
#include "models/pos_enums.h"
#include "models/pos_order.h"
#include "models/pos_reservation.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_user.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelby {

class ProviderTree;

// The tabs of the orders list, in their order; held only in memory.
enum class OrdersTab { all, isNew, ready, enRoute, delivered, external };

// The terminal's store of open orders: the orders list of the chosen tab and
// order type with totals, dish names and counters, the counters per tab and
// per order type, the kitchen alerts, the occupied and reserved tables, and
// the creation of new orders. Everything is read from the local database; the
// store never calls the server.
//
// Loads are not serialised: each replaces its own result when its statements
// return, so the last one to finish wins. A load that finishes after the
// session has moved to another restaurant drops its result, so no data of the
// previous restaurant comes back after a switch. `changed` is emitted at the
// end of every load and setter that changes what is shown.
class OrdersProvider : public QObject
{
    Q_OBJECT
public:
    // The key of the table maps' placeholder entry; no table has this id.
    static inline const QString kEmpty = QStringLiteral("empty");

    explicit OrdersProvider(const Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~OrdersProvider() override;

    // Creates the store as a dependent of the tree's synchronisation engine.
    static OrdersProvider &addTo(ProviderTree &tree, const Clock &clock);
    // The tree's rule, run after each notification of the engine, with the
    // current session, the engine's latest record and its current waiter.
    void update(const std::optional<PosSession> &session, const std::optional<PosSync> &sync,
        const std::optional<PosUser> &waiter);

    bool isChanged(const std::optional<PosSession> &session, const std::optional<PosSync> &sync) const;
    bool isSettingsChanged(const std::optional<PosSync> &sync) const;
    bool isWaiterChanged(const std::optional<PosUser> &waiter) const;

    // --- state ----------------------------------------------------------------
    const std::optional<PosSession> &session() const { return _session; }
    const std::optional<PosUser> &waiter() const { return _waiter; }
    const std::optional<PosSync> &lastSync() const { return _lastSync; }
    const std::optional<PosSync> &lastSyncSettings() const { return _lastSyncSettings; }
    OrdersTab tab() const { return _here.tab; }
    qint64 type() const { return _here.type; }
    qint64 typeId() const { return _here.typeId; }
    const QList<PosOrder> &orders() const { return _here.orders; }
    int previousCount() const { return _here.previousCount; }
    bool loading() const { return _loading; }
    const QMap<QString, OrderItemStatusKitchen> &alerts() const { return _here.alerts; }
    const std::optional<PosDeliveryConfig> &deliveryConfig() const { return _here.deliveryConfig; }
    const std::optional<RestaurantIntegration> &integration() const { return _here.integration; }
    bool multicomponentRoundUp() const { return _here.multicomponentRoundUp; }
    bool paymentWarnings() const { return _here.paymentWarnings; }
    const std::optional<QString> &ordersSeries() const { return _here.ordersSeries; }
    const std::optional<PosReservation> &reservation() const { return _here.reservation; }

    // Getters that start their load on first use (while empty).
    const QMap<OrdersTab, int> &counts();
    const QMap<qint64, int> &countsType();
    const QMap<QString, PosOrder> &occupied();
    const QMap<QString, PosReservation> &reserved();

    // --- setters --------------------------------------------------------------
    void setSession(const std::optional<PosSession> &session);
    void setWaiter(const std::optional<PosUser> &waiter);
    void setLastSync(const std::optional<PosSync> &sync);
    void setLastSyncSettings(const std::optional<PosSync> &sync);
    void setTab(OrdersTab tab);
    void setType(qint64 type);
    // The order-type dropdown's chosen entry; stored only.
    void setTypeId(qint64 typeId);
    // The reservation being placed on tables (none when none is).
    void setReservation(const std::optional<PosReservation> &reservation);

    // --- loads (each notifies at its end; without a session each does nothing)
    QCoro::Task<> getOrders(bool reset = false);
    QCoro::Task<> getOrdersCounts();
    QCoro::Task<> getOrdersCountsByType();
    QCoro::Task<> getDeliveryConfig();
    QCoro::Task<> getTablesOccupied();
    QCoro::Task<> getTablesReserved();

    // Starts the loads a change of an order calls for, without waiting: the
    // list (emptied first with `reset`), both counters and the occupied tables.
    void refresh(bool reset = false);
    // The same for single loads, started without waiting.
    void startGetOrders(bool reset = false);
    void startGetOrdersCounts();
    void startGetOrdersCountsByType();
    void startGetTablesOccupied();
    void startGetTablesReserved();

    // --- order creation and closing ----------------------------------------------
    // A new local order of that type (1 pick-up, 2 delivery, any other
    // dine-in), stored and marked as being edited; its id. Throws
    // "session_expired" without a session.
    QCoro::Task<QString> createOrder(qint64 orderType, QString tableId = {}, qint64 numberOfGuests = 0);
    // Closes the open orders without lines on the given tables, then
    // refreshes. Throws "session_expired" without a session.
    QCoro::Task<> closeEmptyBarOrders(QStringList tableIds);

    // The SQL of the list's condition for a tab, with its arguments appended
    // to `args`; exposed for the benchmark, which times the bare statement.
    static QString tabCondition(OrdersTab tab, const std::optional<PosDeliveryConfig> &config, QVariantList &args);
    // The whole list statement, with its arguments.
    QString ordersStatement(QVariantList &args) const;

signals:
    void changed();

private:
    bool worksForKitchen(const std::optional<PosUser> &waiter) const;
    QString restaurantId() const;
    // True when a load started for `restaurant` may still store its result.
    bool stillFor(const QString &restaurant) const;
    QCoro::Task<> getRestaurantIntegration();
    QCoro::Task<> getOrdersSeries();
    QCoro::Task<QString> generateOrderCode();
    QString now() const;
    void notify();

    const Clock &_clock;
    std::optional<PosSession> _session;
    std::optional<PosUser> _waiter;
    std::optional<PosSync> _lastSync;
    std::optional<PosSync> _lastSyncSettings;
    // What belongs to the signed-in restaurant: replaced whole by a sign-in
    // to another restaurant (or a sign-out), so nothing of one is listed,
    // filtered, counted or seated in another.
    struct PerRestaurant
    {
        OrdersTab tab = OrdersTab::all;
        // The order-type filter: another restaurant has other order types.
        qint64 type = -1;
        qint64 typeId = -1;
        QList<PosOrder> orders;
        int previousCount = 0;
        QMap<QString, OrderItemStatusKitchen> alerts;
        QMap<OrdersTab, int> counts;
        QMap<qint64, int> countsType;
        QMap<QString, PosOrder> occupied;
        QMap<QString, PosReservation> reserved;
        std::optional<PosReservation> reservation;
        std::optional<PosDeliveryConfig> deliveryConfig;
        std::optional<RestaurantIntegration> integration;
        bool settingsEverRead = false;
        bool multicomponentRoundUp = false;
        bool paymentWarnings = false;
        std::optional<QString> ordersSeries;
    };
    // Kept across a sign-in: the clock, the session, waiter and the engine's
    // marks (replaced by the tree's own rule), and `_loading`, which belongs
    // to the load under way (a load started for the previous restaurant ends
    // by dropping its result, see stillFor).
    PerRestaurant _here;
    bool _loading = false;
};

} // namespace quelby

#pragma once

#include "standin_accounts.h"
#include "standin_sync.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

namespace quelby::standin {

// The restaurants' data as the server keeps it, loaded from the fixtures
// "restaurants.json", "settings.json", "online_orders.json",
// "delivery_zones.json" and "fiscal_regimes.json", and changed by the calls
// of the online waiter mode, the courier app and the outside channels.
//
// Every call names a restaurant (in its path or body) that must exist
// (refusal 404) and that the caller's account may work for (refusal 403).
// Bodies are read strictly: a missing key or one of another type is refused
// with 400.
//
// The orders synchronisation, settings downloads and log uploads are kept
// by `sync()` (see StandinSync). An order's edit lock belongs to one device
// until it expires or that device closes it.
class StandinRestaurants
{
public:
    using Account = StandinAccounts::Account;

    StandinRestaurants();

    // The restaurant record, after the access check.
    QJsonObject restaurant(const Account &caller, const QString &restaurantId) const;

    QJsonObject listRestaurants(const Account &caller) const;
    QJsonObject settings(const Account &caller, const QString &restaurantId) const;
    QJsonObject updateSettings(const Account &caller, const QJsonObject &request);

    QJsonObject settingsDownload(const Account &caller, const QString &restaurantId, const QString &deviceId,
        bool reset = false) const;
    QJsonObject ordersUpload(
        const Account &caller, const QString &restaurantId, const QJsonObject &request) const;
    StandinSync &sync() const { return _sync; }
    QJsonObject lock(const Account &caller, const QString &restaurantId, const QJsonObject &request) const;
    QJsonObject acceptLog(const Account &caller, const QString &restaurantId, const QString &deviceId,
        const QString &fileName, const QByteArray &content) const;

    QJsonObject menu(const Account &caller, const QJsonObject &request) const;
    QJsonObject menuStatus(const Account &caller, const QJsonObject &request);
    QJsonObject tables(const Account &caller, const QJsonObject &request) const;

    QJsonObject queueAdd(const Account &caller, const QJsonObject &request);
    QJsonObject queueSeat(const Account &caller, const QJsonObject &request);
    QJsonObject queueInvite(const Account &caller, const QJsonObject &request);
    QJsonObject queueCancel(const Account &caller, const QJsonObject &request);

    QJsonObject listOrders(const Account &caller, const QJsonObject &request) const;
    QJsonObject listOrdersCourier(const Account &caller, const QJsonObject &request) const;
    QJsonObject listOrdersHistory(const Account &caller, const QJsonObject &request) const;
    QJsonObject order(const Account &caller, const QString &orderId) const;
    QJsonObject orderUpdate(const Account &caller, const QJsonObject &request);
    QJsonObject orderUpdateStatus(const Account &caller, const QJsonObject &request);
    QJsonObject orderUpdateStatusCourier(const Account &caller, const QJsonObject &request);

    QJsonObject ticketbai(const Account &caller, const QString &restaurantId, const QJsonObject &request);
    QJsonObject deliveryZone(const Account &caller, const QJsonObject &request) const;
    QJsonObject externalDelivery(const Account &caller, const QJsonObject &request);
    QJsonObject externalActions(
        const Account &caller, const QString &restaurantId, const QString &orderId) const;
    QJsonObject externalAction(const Account &caller, const QJsonObject &request);
    QJsonObject fiscalRegimes(const QString &taxId) const;

    // For tests: the wait list of a restaurant and one server order (its
    // header), as stored now; the ids of the orders handed to outside
    // delivery.
    QJsonArray waitList(const QString &restaurantId) const;
    std::optional<QJsonObject> orderHeader(const QString &orderId) const;
    QStringList handedOver() const;
    // For tests: gives a server order a delivery address; false when there
    // is no such order.
    bool setClientAddress(const QString &orderId, const QJsonObject &address);
    // For tests: an order placed on the server from outside the terminals (a
    // guest ordering from the restaurant's own menu), with its header and
    // lines in the online lists' form. The terminals get it with their next
    // synchronisation, as they get every change the online calls make.
    void placeOrder(const QString &restaurantId, const QJsonObject &header, const QJsonArray &lines);
    // For tests: one key of a restaurant's record set, as its owner switches
    // a feature on; terminals get it with their next settings download.
    // False when there is no such restaurant.
    bool setRecordValue(const QString &restaurantId, const QString &key, const QJsonValue &value);
    // For tests: one more staff row in the restaurant's settings download,
    // as a chain's server lists the company's staff (colleagues of its other
    // restaurants among them). False when there is no such restaurant.
    bool addStaff(const QString &restaurantId, const QJsonObject &user);
    // For tests: the edit lock the server holds on an order now (none when
    // it has none or it expired).
    std::optional<QJsonObject> editLock(const QString &restaurantId, const QString &orderId) const;
    // For tests whose terminals run on a clock they drive: the locks' clock
    // moves on by that much (it starts at the wall clock).
    void moveLockClock(qint64 secs);

private:
    struct OutsideChannel
    {
        bool extDelivery = false;
        bool orderPaid = false;
        QString stage = QStringLiteral("new");
        QJsonArray offers; // the actions allowed now
    };
    struct ServerOrder
    {
        QJsonObject header; // the stored keys of the order header
        QDateTime created;
        QDateTime updated;
        QDateTime courierDate;
        double paid = 0;
        QJsonArray lines;
        QJsonValue client;
        QJsonValue clientAddress;
        std::optional<OutsideChannel> channel;
    };
    struct Restaurant
    {
        QJsonObject record;
        QJsonObject settings; // the lists and values of the settings download
        QList<ServerOrder> orders;
        QJsonArray waitList;
        qint64 avgWaiting = 0;
        QJsonArray zones;
        QHash<QString, QJsonObject> receipts; // TicketBAI registrations by order id
    };

    Restaurant &access(const Account &caller, const QString &restaurantId);
    const Restaurant &access(const Account &caller, const QString &restaurantId) const;
    ServerOrder &findOrder(Restaurant &restaurant, const QString &orderId);
    ServerOrder *findOrder(const Account &caller, const QString &orderId, Restaurant **owner = nullptr);
    // The server keeps one store of orders: those the terminals upload are
    // served by the live calls too. An uploaded order as a server order:
    struct SyncedOrder
    {
        QString restaurantId;
        ServerOrder order;
    };
    ServerOrder syncedOrder(const QString &restaurantId, const QJsonObject &header) const;
    // The uploaded order in one of the caller's restaurants.
    std::optional<SyncedOrder> findSynced(const Account &caller, const QString &orderId) const;

    QJsonObject headerOut(const Restaurant &restaurant, const ServerOrder &order) const;
    QJsonObject totalsOut(const Restaurant &restaurant, const ServerOrder &order) const;
    QJsonObject orderList(const Restaurant &restaurant, const QList<const ServerOrder *> &orders,
        bool withLines, bool withWaitList) const;
    static QJsonObject queueEntry(const Restaurant &restaurant, qint64 id);
    void applyQuantities(ServerOrder &order, const QJsonObject &data);
    // The open orders of a table (refusal 404 when it has none).
    static QList<ServerOrder *> tableOrders(Restaurant &restaurant, const QString &tableId);
    void applyTableQuantities(Restaurant &restaurant, const QString &tableId, const QJsonObject &data);
    // Gathers the table's other new or confirmed orders into `orderId`.
    QJsonObject mergeInto(Restaurant &restaurant, const QString &orderId);
    static void offerActions(OutsideChannel &channel, const ServerOrder &order);
    static QJsonObject channelOut(const OutsideChannel &channel);
    // Hands a changed server order to the orders synchronisation.
    void publish(const QString &restaurantId, const ServerOrder &order) const;
    void publish(const QString &restaurantId, const QList<ServerOrder *> &orders) const;

    mutable std::mutex _mutex;
    mutable StandinSync _sync;
    // The edit locks by restaurant and order id, each with its expiry.
    mutable QHash<QString, QHash<QString, QJsonObject>> _locks;
    std::atomic<qint64> _lockClockAheadSecs {0};
    QDateTime lockNow() const;
    QList<QString> _order; // restaurant ids in the fixture's order
    QHash<QString, Restaurant> _restaurants;
    QJsonArray _regimes;
    QStringList _handedOver;
    qint64 _nextQueueId = 1;
};

} // namespace quelby::standin

#pragma once

#include "models/api/check_delivery_request.h"
#include "models/api/check_delivery_response.h"
#include "models/api/fiscal_regime_response.h"
#include "models/api/order_action_request.h"
#include "models/api/order_external_actions.h"
#include "models/api/order_full.h"
#include "models/api/order_full_list.h"
#include "models/api/order_item_update_response.h"
#include "models/api/order_out.h"
#include "models/api/order_tbai_request.h"
#include "models/api/order_tbai_response.h"
#include "models/api/order_to_external_request.h"
#include "models/pos_enums.h"
#include "network/api_reply.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

namespace quelby {

// The server's live orders (online waiter mode, courier app, history), the
// fiscal and delivery-zone look-ups, and the outside channels.
//
// The lists, the single order, the delivery-zone checks and the fiscal-regime
// and outside-action look-ups are reads: after a failure on the load-balanced
// host they may be sent once more on the direct host. Every call that changes
// an order, registers a receipt or hands an order over is never sent a second
// time by itself.
class OrderApi
{
public:
    // The most entries of one list answer that are read; the rest of a
    // longer list is left out and counted (`itemsLeftOut`, `queueLeftOut`,
    // `Taken::leftOut`), so that the screens show the first ones and say the
    // list was cut. A busy restaurant has a few hundred orders open or in a
    // day's history and a few dozen guests waiting; each entry becomes a
    // row, and a wait list's rows cost far more than an order's card, hence
    // its lower bound.
    static constexpr qsizetype kMaxListedOrders = 2000;
    static constexpr qsizetype kMaxQueueEntries = 500;

    // The lists answer for `restaurantId` only: a list with an order, totals
    // or a wait-list entry naming another restaurant throws ModelError.
    //
    // The open orders of the restaurant with their totals and the wait list.
    static QCoro::Task<OrderFullList> listOrders(QString restaurantId);
    // The orders of one table, with their lines.
    static QCoro::Task<OrderFullList> listOrdersByTable(QString restaurantId, QString tableId);
    // The courier's delivery orders; `history` asks for the finished ones.
    static QCoro::Task<OrderFullList> listOrdersCourier(QString restaurantId, bool history = false);
    static QCoro::Task<api_reply::Taken<OrderOut>> listOrdersHistory(QString restaurantId);
    // One order by its id. The request names no restaurant: the caller
    // checks the answer with refuseForeign.
    static QCoro::Task<OrderFull> getOrder(QString orderId);
    // Throws ModelError when the order, its totals, customer or address name
    // another restaurant than `restaurantId` (see api_reply::refuseForeign).
    static void refuseForeign(const OrderFull &order, const QString &restaurantId);

    // New quantities of the order's lines, by line id; returns the status.
    static QCoro::Task<QString> updateOrder(
        QString restaurantId, QString orderId, QString tableId, QMap<qint64, qint64> data);
    static QCoro::Task<OrderItemUpdateResponse> updateOrderStatus(QString restaurantId, QString orderId,
        QString tableId, QMap<qint64, qint64> data, OrderStatus status);
    static QCoro::Task<OrderItemUpdateResponse> updateOrderStatusCourier(
        QString restaurantId, QString orderId, OrderStatusKitchen statusKitchen);

    // Registers the order's receipt with the TicketBAI service.
    static QCoro::Task<OrderTbaiResponse> getOrderTbai(QString restaurantId, OrderTbaiRequest request);
    static QCoro::Task<CheckDeliveryResponse> getDeliveryZone(CheckDeliveryRequest request);
    static QCoro::Task<CheckDeliveryResponse> checkDeliveryAddress(CheckDeliveryRequest request);
    // Hands a local order over to an outside delivery service; returns the status.
    static QCoro::Task<QString> orderToExternal(OrderToExternalRequest request);
    static QCoro::Task<OrderExternalActions> getOrderExternalActions(QString restaurantId, QString orderId);
    static QCoro::Task<OrderExternalActions> orderExternalAction(OrderActionRequest request);
    // The fiscal regimes a tax id admits. An empty tax id gives an empty
    // answer at once, without a request. The tax id never reaches the log.
    static QCoro::Task<FiscalRegimeResponse> getFiscalRegimes(QString rfc);
};

} // namespace quelby

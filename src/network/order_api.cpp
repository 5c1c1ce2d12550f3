/*
 * Turns order operations into authenticated server requests and their JSON answers into typed
 * results. Reads go out as a get or through postRead, which allows a second sending, and changes
 * go through postChange, which forbids it once the first may have arrived. Order lists are cut to
 * their bounds and then refused if an entry taken belongs to another restaurant; for a single
 * order that check is a separate call, refuseForeign. Coroutine parameters are taken by value,
 * because a reference could outlive its object while the request is awaited.
 */
#include "network/order_api.h"

#include "helpers/log_helper.h"
#include "models/api/order_item_update.h"
#include "network/api_reply.h"
#include "network/network.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Both the key under which the answers hold their orders and the label handed to the ownership
// check.
const QString kItems = u"items"_s;

// The list calls start from this body and add their own keys, such as table_id or history.
JsonObject restaurantBody(const QString &restaurantId)
{
    JsonObject body;
    body.insert(u"restaurant_id"_s, restaurantId);
    return body;
}

// A post that only reads: the server answers a repeat the same way.
QCoro::Task<JsonObject> postRead(QString path, JsonObject body)
{
    // The idempotency must be stated: under the default, byMethod, a post is not repeated, and a
    // read would fail although the direct host might still have answered it.
    co_return co_await Network::sendRequest(HttpMethod::post, path, true,
        RequestOptions().withBody(json::serialize(body)).withIdempotency(Idempotency::idempotent));
}

// A post that changes something on the server or beyond it.
QCoro::Task<JsonObject> postChange(QString path, JsonObject body)
{
    // When this fails with mayHaveArrived set, the change may or may not have taken hold, so the
    // caller should look at the server's state before trying again.
    co_return co_await Network::sendRequest(HttpMethod::post, path, true,
        RequestOptions().withBody(json::serialize(body)).withIdempotency(Idempotency::notIdempotent));
}

// Leaves status and statusKitchen at their defaults; the callers that change one of them set it
// afterwards on the returned update.
OrderItemUpdate updateOf(const QString &restaurantId, const QString &orderId, const QString &tableId,
    const QMap<qint64, qint64> &data)
{
    OrderItemUpdate update;
    update.restaurantId = restaurantId;
    update.orderId = orderId;
    update.tableId = tableId;
    update.data = data;
    return update;
}

// The order list of the answer up to the bounds the screens take, refused
// whole when one of the orders, totals or wait-list entries taken is another
// restaurant's.
OrderFullList ownList(JsonObject answer, const QString &restaurantId)
{
    // The cut comes before the parsing, so entries past the bound are neither built as objects nor
    // checked for their restaurant. The answer is taken by value because it is shortened here.
    const qsizetype itemsLeftOut = api_reply::keepFirst(answer, kItems, OrderApi::kMaxListedOrders);
    const qsizetype queueLeftOut
        = api_reply::keepFirst(answer, u"user_queue_items"_s, OrderApi::kMaxQueueEntries);
    OrderFullList list = OrderFullList::fromJson(answer);
    // Set only after fromJson, which creates the list anew. Screens can tell from these two counts
    // that the list is incomplete.
    list.itemsLeftOut = itemsLeftOut;
    list.queueLeftOut = queueLeftOut;
    api_reply::refuseForeign(list.items, restaurantId, kItems);
    api_reply::refuseForeign(list.totals.values(), restaurantId, u"totals"_s);
    // An answer without a queue is checked as an empty one, while the field itself stays unset, so
    // "no queue sent" remains distinct from "queue empty".
    api_reply::refuseForeign(
        list.userQueueItems.value_or(QList<UsersQueue> {}), restaurantId, u"user_queue_items"_s);
    return list;
}

// The delivery zone of an address; the address itself stays out of the log.
QCoro::Task<CheckDeliveryResponse> checkZone(QString what, QString path, JsonObject body)
{
    logd(u"OrderApi: "_s + what + u' ' + logJson(body));
    const JsonObject answer = co_await postRead(path, body);
    logd(u"OrderApi "_s + what + u" result done: "_s + logJson(answer));
    co_return CheckDeliveryResponse::fromJson(answer);
}

} // namespace

QCoro::Task<OrderFullList> OrderApi::listOrders(QString restaurantId)
{
    logd(u"OrderApi: listOrders"_s);
    JsonObject answer = co_await postRead(u"/api/list-orders"_s, restaurantBody(restaurantId));
    logd(u"OrderApi: listOrders result done, before OrderOut.fromJson"_s);
    // The answer is not const, so that it can be moved into ownList instead of copied.
    co_return ownList(std::move(answer), restaurantId);
}

QCoro::Task<OrderFullList> OrderApi::listOrdersByTable(QString restaurantId, QString tableId)
{
    logd(u"OrderApi: listOrdersByTable"_s);
    // Same address as listOrders; table_id narrows the list to one table and with_items is sent
    // only here.
    JsonObject body = restaurantBody(restaurantId);
    body.insert(u"table_id"_s, tableId);
    body.insert(u"with_items"_s, true);
    JsonObject answer = co_await postRead(u"/api/list-orders"_s, body);
    logd(u"OrderApi: listOrdersByTable result done, before OrderFullList.fromJson"_s);
    co_return ownList(std::move(answer), restaurantId);
}

QCoro::Task<OrderFullList> OrderApi::listOrdersCourier(QString restaurantId, bool history)
{
    logd(u"OrderApi: listOrdersCourier"_s);
    JsonObject body = restaurantBody(restaurantId);
    body.insert(u"history"_s, history);
    JsonObject answer = co_await postRead(u"/api/list-orders-courier"_s, body);
    logd(u"OrderApi: listOrdersCourier result done, before OrderOut.fromJson"_s);
    co_return ownList(std::move(answer), restaurantId);
}

// Does not go through ownList: only the orders are taken from this answer, with no totals or
// queue, so the bound and the ownership check apply to the orders alone.
QCoro::Task<api_reply::Taken<OrderOut>> OrderApi::listOrdersHistory(QString restaurantId)
{
    logd(u"OrderApi: listOrdersHistory"_s);
    JsonObject answer = co_await postRead(u"/api/list-orders-history"_s, restaurantBody(restaurantId));
    logd(u"OrderApi: listOrdersHistory result done, before OrderOut.fromJson"_s);
    api_reply::Taken<OrderOut> taken
        = api_reply::listUpTo<OrderOut>(std::move(answer), kItems, kMaxListedOrders);
    api_reply::refuseForeign(taken.items, restaurantId, kItems);
    co_return taken;
}

// No restaurant is passed in, so the result is returned without checking whose order it is; a
// caller that knows the restaurant can pass both to refuseForeign.
QCoro::Task<OrderFull> OrderApi::getOrder(QString orderId)
{
    logd(u"OrderApi: getOrder"_s);
    // pathSegment keeps the id within one segment: "a/b" is sent as "a%2Fb". For "." or ".." it
    // throws before anything is sent.
    const JsonObject answer = co_await Network::sendRequest(
        HttpMethod::get, u"/api/order/"_s + Network::pathSegment(orderId), true);
    co_return OrderFull::fromJson(answer);
}

// A normal return means that each part present names the given restaurant. The item and the totals
// are required to match; the client and the address are optional, so an order without them passes
// on the first two alone.
void OrderApi::refuseForeign(const OrderFull &order, const QString &restaurantId)
{
    api_reply::refuseForeign(order.item.restaurantId, restaurantId, u"item"_s);
    api_reply::refuseForeign(order.totals.restaurantId, restaurantId, u"totals"_s);
    if (order.client)
        api_reply::refuseForeign(order.client->restaurantId, restaurantId, u"client"_s);
    if (order.clientAddress)
        api_reply::refuseForeign(order.clientAddress->restaurantId, restaurantId, u"client_address"_s);
}

// Sends the data without setting a status; updateOrderStatus does both in one request.
QCoro::Task<QString> OrderApi::updateOrder(
    QString restaurantId, QString orderId, QString tableId, QMap<qint64, qint64> data)
{
    logd(u"OrderApi: updateOrder"_s);
    const OrderItemUpdate update = updateOf(restaurantId, orderId, tableId, data);
    const JsonObject answer = co_await postChange(u"/api/order-update"_s, update.toJson());
    logd(u"OrderApi updateOrder result done"_s);
    co_return api_reply::status(answer);
}

QCoro::Task<OrderItemUpdateResponse> OrderApi::updateOrderStatus(
    QString restaurantId, QString orderId, QString tableId, QMap<qint64, qint64> data, OrderStatus status)
{
    logd(u"OrderApi: updateOrderStatus"_s);
    OrderItemUpdate update = updateOf(restaurantId, orderId, tableId, data);
    update.status = enumCode(status);
    const JsonObject answer = co_await postChange(u"/api/order-update-status"_s, update.toJson());
    logd(u"OrderApi updateOrderStatus result done: "_s + logJson(answer));
    co_return OrderItemUpdateResponse::fromJson(answer);
}

// A courier changes only the kitchen status, so the table id and the data go out empty and the
// order status keeps its default.
QCoro::Task<OrderItemUpdateResponse> OrderApi::updateOrderStatusCourier(
    QString restaurantId, QString orderId, OrderStatusKitchen statusKitchen)
{
    logd(u"OrderApi: updateOrderStatusCourier"_s);
    OrderItemUpdate update = updateOf(restaurantId, orderId, QString(), {});
    update.statusKitchen = enumCode(statusKitchen);
    const JsonObject answer = co_await postChange(u"/api/order-update-status-courier"_s, update.toJson());
    logd(u"OrderApi updateOrderStatusCourier result done: "_s + logJson(answer));
    co_return OrderItemUpdateResponse::fromJson(answer);
}

// Here the restaurant travels in the path, not in the body. It is sent as a change, so it is not
// repeated once it may have arrived.
QCoro::Task<OrderTbaiResponse> OrderApi::getOrderTbai(QString restaurantId, OrderTbaiRequest request)
{
    logd(u"OrderApi: getOrderTbai"_s);
    const JsonObject answer
        = co_await postChange(u"/pos/ticketbai/"_s + Network::pathSegment(restaurantId), request.toJson());
    logd(u"OrderApi getOrderTbai result done: "_s + logJson(answer));
    co_return OrderTbaiResponse::fromJson(answer);
}

// Not a coroutine itself: it passes on checkZone's task. The request is gone when this returns,
// which is harmless because toJson() has already run and checkZone's own frame holds the body.
QCoro::Task<CheckDeliveryResponse> OrderApi::getDeliveryZone(CheckDeliveryRequest request)
{
    return checkZone(u"deliveryZone"_s, u"/pos/delivery-zone"_s, request.toJson());
}

// Differs from getDeliveryZone only in the address and in the label its log lines carry.
QCoro::Task<CheckDeliveryResponse> OrderApi::checkDeliveryAddress(CheckDeliveryRequest request)
{
    return checkZone(u"checkDeliveryAddress"_s, u"/client/check-delivery"_s, request.toJson());
}

// The log lines call this orderSendToExternal, the name to search for.
QCoro::Task<QString> OrderApi::orderToExternal(OrderToExternalRequest request)
{
    logd(u"OrderApi: orderSendToExternal"_s);
    const JsonObject answer = co_await postChange(u"/pos/external/delivery"_s, request.toJson());
    logd(u"OrderApi orderSendToExternal result done: "_s + logJson(answer));
    co_return api_reply::status(answer);
}

QCoro::Task<OrderExternalActions> OrderApi::getOrderExternalActions(QString restaurantId, QString orderId)
{
    logd(u"OrderApi: getOrderExternalActions"_s);
    // The two ids are encoded separately and joined by a plain slash; encoding the joined text
    // would turn that slash into %2F and merge them into one segment.
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::get,
        u"/auth/vizeri-order-actions/"_s + Network::pathSegment(restaurantId) + u'/'
            + Network::pathSegment(orderId),
        true);
    co_return OrderExternalActions::fromJson(answer);
}

// The answer is read into the same type as getOrderExternalActions returns, so a caller can handle
// both results alike.
QCoro::Task<OrderExternalActions> OrderApi::orderExternalAction(OrderActionRequest request)
{
    logd(u"OrderApi: orderExternalAction"_s);
    const JsonObject answer = co_await postChange(u"/auth/vizeri-order-action"_s, request.toJson());
    logd(u"OrderApi orderExternalAction result done: "_s + logJson(answer));
    co_return OrderExternalActions::fromJson(answer);
}

QCoro::Task<FiscalRegimeResponse> OrderApi::getFiscalRegimes(QString rfc)
{
    // The tax id is personal data: neither this line nor the transport's
    // error lines show it.
    logd(u"OrderApi: getFiscalRegimes"_s);
    // Without a tax id no request is made and a default response is returned; otherwise the path
    // would end in a bare slash.
    if (rfc.isEmpty())
        co_return FiscalRegimeResponse();
    // The tax id must stay the last segment: withPersonalDataInPath hides only that one, so
    // anything appended after it would bring the id into the logs.
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::get,
        u"/auth/facturama/fiscal_regime/"_s + Network::pathSegment(rfc), true,
        RequestOptions().withPersonalDataInPath());
    logd(u"OrderApi getFiscalRegimes result done: "_s + logJson(answer));
    co_return FiscalRegimeResponse::fromJson(answer);
}

} // namespace quelby

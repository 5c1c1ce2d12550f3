/*
 * Gathers a stored order and what belongs to it into one record through the caller's query
 * function, and ties that record to its JSON keys. The queries run one after another: the order
 * row first, then its lines and invoices by order id. Client and address come last because their
 * ids are read from the order row, and they are looked up within that order's restaurant.
 */
#include "models/api/order_to_external_request.h"

#include "models/api/api_fields.h"
#include "models/helpers/restaurant_rows.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kOrderTable = u"pos_order"_s;
const QString kLineTable = u"pos_order_item"_s;
const QString kInvoiceTable = u"pos_invoice"_s;
const QString kClientTable = u"pos_client"_s;
const QString kAddressTable = u"pos_client_address"_s;
const QString kById = u"id = ?"_s;
const QString kByOrder = u"order_id = ?"_s;
const QString kBySyncId = u"sync_id = ?"_s;
// Creation order, then guest, then server id, then local id.
const QString kLineOrder = u"created ASC, grouping ASC, id ASC, local_id ASC"_s;

// Keeps the sequence of the rows, so the sort asked of the query is also the sort of the list. No
// rows give an empty list.
template <class R> QList<R> readRows(const QList<Row> &rows)
{
    QList<R> out;
    out.reserve(rows.size());
    for (const Row &row : rows)
        out.append(R::fromJsonDB(row));
    return out;
}

template <class R> std::optional<R> firstRow(const QList<Row> &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return R::fromJsonDB(rows.first());
}

} // namespace

// Both parameters are taken by value, so the coroutine owns them across each co_await even when
// the caller's arguments are gone.
QCoro::Task<> OrderToExternalRequest::fillOrderData(QString orderId, RowQuery query)
{
    const QVariantList byOrder {orderId};
    const QString noOrder;

    const QList<Row> orderRows = co_await query(kOrderTable, kById, byOrder, noOrder);
    const std::optional<PosOrder> found = firstRow<PosOrder>(orderRows);
    // `found` is kept apart from `order`, which may still hold an order from an earlier fill.
    if (found)
        order = found;

    const QList<Row> lineRows = co_await query(kLineTable, kByOrder, byOrder, kLineOrder);
    orderItems = readRows<PosOrderItem>(lineRows);
    const QList<Row> invoiceRows = co_await query(kInvoiceTable, kByOrder, byOrder, noOrder);
    invoices = readRows<PosInvoice>(invoiceRows);

    if (!found)
        co_return;

    // An order without a client id leaves `client` untouched, while an id that matches no row sets
    // it to none.
    if (!found->clientId.isEmpty()) {
        const QVariantList byClient = restaurant_rows::bind({found->clientId}, found->restaurantId);
        const QList<Row> clientRows
            = co_await query(kClientTable, restaurant_rows::within(kById), byClient, noOrder);
        client = firstRow<PosClient>(clientRows);
    }

    // The server's id when the address has one, else the terminal's own.
    QList<Row> addressRows;
    // Within the order's restaurant: another's address may carry the same id.
    if (found->clientAddressId != 0) {
        const QVariantList byId = restaurant_rows::bind({found->clientAddressId}, found->restaurantId);
        addressRows = co_await query(kAddressTable, restaurant_rows::within(kById), byId, noOrder);
    } else if (!found->clientAddressSid.isEmpty()) {
        const QVariantList bySyncId = restaurant_rows::bind({found->clientAddressSid}, found->restaurantId);
        addressRows = co_await query(kAddressTable, restaurant_rows::within(kBySyncId), bySyncId, noOrder);
    } else {
        // Returning here keeps the earlier `clientAddress`; going on with empty rows would reset
        // it to none.
        co_return;
    }
    clientAddress = firstRow<PosClientAddress>(addressRows);
}

const Fields<OrderToExternalRequest> &OrderToExternalRequest::fields()
{
    using R = OrderToExternalRequest;
    static const Fields<R> f {
        text("restaurant_id", &R::restaurantId),
        object("order", &R::order),
        optionalList("order_items", &R::orderItems),
        optionalList("invoices", &R::invoices),
        object("client", &R::client),
        object("client_address", &R::clientAddress),
    };
    return f;
}

} // namespace quelby

#pragma once

#include "models/helpers/record.h"
#include "models/pos_client.h"
#include "models/pos_client_address.h"
#include "models/pos_invoice.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"

#include <QCoroTask>
#include <QVariantList>

#include <functional>
#include <optional>

namespace quelby {

// Reads the rows of `table` that match `where` (SQL with one "?" per value of
// `args`), sorted by `order` (SQL, may be empty). The local store provides it;
// the table names and SQL texts passed are constants of the caller.
using RowQuery = std::function<QCoro::Task<QList<Row>>(
    const QString &table, const QString &where, const QVariantList &args, const QString &order)>;

// The hand-over of a local order, with its lines, payments, customer and
// delivery address, to an outside delivery service.
struct OrderToExternalRequest : JsonRecord<OrderToExternalRequest>
{
    QString restaurantId;
    // None (written as null) until filled.
    std::optional<PosOrder> order;
    std::optional<QList<PosOrderItem>> orderItems;
    std::optional<QList<PosInvoice>> invoices; // without their lines
    std::optional<PosClient> client;
    std::optional<PosClientAddress> clientAddress;

    // Fills the request with the stored order `orderId` through `query`. An
    // unknown order leaves `order`, `client` and `clientAddress` as they were
    // and gives empty lines and invoices. A failing query ends the fill with
    // its exception; what was filled before stays filled. The request must
    // outlive the returned task.
    QCoro::Task<> fillOrderData(QString orderId, RowQuery query);

    static const Fields<OrderToExternalRequest> &fields();
    bool operator==(const OrderToExternalRequest &) const = default;
};

} // namespace quelby

#pragma once

#include "models/api/order_item.h"
#include "models/api/order_out.h"
#include "models/helpers/print_task_base.h"

#include <QMap>

namespace quelby {

// A kitchen ticket of a server order in the online waiter mode, built from
// the server's print lines. Always a kitchen task, online, without TicketBAI;
// the maker fills the fields directly, the header texts already formatted as
// the online screen shows them.
class PrintTaskOnline : public PrintTaskBase
{
public:
    // `options` gives the callback, the printer, the customer and the address;
    // the task type, `isOnline` and `enableTbai` are fixed.
    explicit PrintTaskOnline(PrintTaskOptions options = {});

    // The ticket covers the orders of a whole table (its header then shows
    // the time at the table).
    bool wholeTable = false;
    // The server order's id, or the order into which the printed one was merged.
    QString orderId;
    std::optional<OrderOut> order;
    QList<OrderItem> items; // the print lines for the printer's stations
    QList<OrderItem> others; // the other stations' lines, when each ticket lists them
    QMap<qint64, QList<OrderItem>> options; // option lines by their line's id
    QString restaurantName;
    QString tableName; // empty when the table is not among the server's tables
    QString itemsCount; // the item count with its word
    QString orderTime; // time of day the order was created
    QString timeAgo; // the order's age in minutes, or its date
    qint64 orderType = 0; // 0 table, 1 pick-up, 2 delivery
    QString orderNumber;
    QString comment;

    void setTbai(const QString &tbaiId, const QString &tbaiQrUrl) override;
    // Replaces `order` by the server header made from a local order.
    void setOrder(const PosOrder &order) override;
    QString getOrderCode() const override;
    QString toString() const override;

    // A local date-time "yyyy-MM-dd HH:mm:ss" in the server's day-first form
    // "dd-MM-yyyy HH:mm:ss"; the empty text stays empty.
    static QString dayFirst(const QString &localDate);
};

} // namespace quelby

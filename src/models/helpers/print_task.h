#pragma once

#include "models/helpers/item_id.h"
#include "models/helpers/print_task_base.h"
#include "models/pos_invoice.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_tax_data.h"

#include <QMap>

namespace quelby {

// A print job about a local order (or, in the online waiter mode, a server
// order turned into a PosOrder): a receipt, a pre-bill, a kitchen ticket or a
// cash-drawer opening. The maker sets the lines and totals after making it.
class PrintTask : public PrintTaskBase
{
public:
    PrintTask(QString orderId, PrintTaskType taskType, PrintTaskOptions options = {});

    QString orderId;
    // The order as it stood when the task was made. A copy, not a reference
    // to the maker's order: a task waits in the queue while its maker moves
    // on or goes away. setTbai writes into this copy; the stored order gets
    // its TicketBAI identifier from the queue's own update of its row.
    std::optional<PosOrder> order;
    // For a receipt the paid lines, for a kitchen ticket the lines for the
    // printer's stations.
    QList<PosOrderItem> items;
    // A kitchen ticket's lines of the other stations, when every station's
    // lines go on each ticket.
    QList<PosOrderItem> others;
    // The lines of each multi-component product, by component id.
    QMap<QString, QList<PosOrderItem>> members;
    // The option lines of each line, by the line's identity.
    QMap<ItemId, QList<PosOrderItem>> options;
    double total = 0;
    double subtotal = 0;
    double discounts = 0;
    double discountsPromo = 0;
    double serviceCharge = 0;
    double tips = 0;
    QList<PosTaxData> taxData;
    // The invoices of the payment; a paid cash invoice opens the drawer.
    QList<PosInvoice> invoices;
    // Kitchen ticket: print every line given; otherwise the lines already
    // marked as printed are dropped first.
    bool isAll = false;

    void setTbai(const QString &tbaiId, const QString &tbaiQrUrl) override;
    void setOrder(const PosOrder &order) override;
    QString getOrderCode() const override;
    // A TicketBAI receipt of a paid (or online) order that has no identifier yet.
    bool needTbaiRequest() const override;
    QString toString() const override;
};

} // namespace quelby

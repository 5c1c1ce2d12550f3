/*
 * Reads an order's line sums as extra columns of a select and turns them into the order's total
 * through OrderMoney::listTotal. Both readers find the sums by the alias constants that the select
 * text is built with.
 */
#include "providers/order_list_totals.h"

#include "db/db_rows.h"
#include "models/order_money.h"
#include "models/pos_order.h"

using namespace Qt::StringLiterals;

namespace quelby::order_list_totals {

namespace {

const QString kAmounts = u"line_amounts"_s;
const QString kAdjustments = u"line_adjustments"_s;

} // namespace

QString sumsColumns()
{
    return u"(SELECT SUM(oi.quantity * oi.price) FROM pos_order_item oi WHERE oi.order_id = o.id) AS "_s
        + kAmounts
        + u", (SELECT SUM(oi.exclusive_tax - oi.discount - oi.discount_promo) FROM pos_order_item oi "_s
          u"WHERE oi.order_id = o.id) AS "_s
        + kAdjustments + u", "_s;
}

// Pairs by position: row i must be the row that order i was made from, so the list may not be
// sorted or filtered between the read and this call.
void setTotals(QList<PosOrder> &orders, const DbRows &rows, double serviceChargePercent)
{
    const qsizetype amounts = rows.column(kAmounts);
    const qsizetype adjustments = rows.column(kAdjustments);
    for (qsizetype i = 0; i < orders.size() && i < rows.values.size(); ++i) {
        const QVariantList &values = rows.values.at(i);
        const QVariant lineAmounts = amounts < 0 ? QVariant() : values.value(amounts);
        // An order without lines shows no total, whatever its delivery charge.
        orders[i].total = lineAmounts.isNull()
            ? 0
            : OrderMoney::listTotal(orders.at(i), lineAmounts.toDouble(),
                values.value(adjustments).toDouble(), serviceChargePercent);
    }
}

double totalOf(const PosOrder &order, const Row &row, double serviceChargePercent)
{
    const QVariant lineAmounts = row.value(kAmounts);
    // SUM over no lines is NULL, which tells an order without lines from one whose lines add up to
    // zero.
    if (lineAmounts.isNull())
        return 0;
    return OrderMoney::listTotal(
        order, lineAmounts.toDouble(), row.value(kAdjustments).toDouble(), serviceChargePercent);
}

} // namespace quelby::order_list_totals

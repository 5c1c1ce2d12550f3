#pragma once

#include "models/pos_model.h"

#include <QList>
#include <QString>

namespace quelby {

class PosOrder;
struct DbRows;

// The orders list and the history list show each order's total as the open
// order adds it up (OrderMoney): the statement reads the sums of the lines,
// and the total is made from them after the read.
namespace order_list_totals {

// Two computed columns (followed by ", ") for a select over `pos_order o`:
// the lines' amounts and their adjustments (exclusive tax less discounts).
QString sumsColumns();

// The total of every order read with sumsColumns.
void setTotals(QList<PosOrder> &orders, const DbRows &rows, double serviceChargePercent);
double totalOf(const PosOrder &order, const Row &row, double serviceChargePercent);

} // namespace order_list_totals

} // namespace quelby

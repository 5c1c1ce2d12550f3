#pragma once

#include "models/pos_enums.h"
#include "models/pos_order_item.h"

#include <optional>

namespace quelby {

// What one person, or one equal share, of a split bill owes. Never stored.
struct PosOrderPart
{
    qint64 person = 0; // from 1
    std::optional<QList<PosOrderItem>> items; // none in an equal split
    double amount = 0; // share of price x quantity
    double discount = 0;
    double discountPromo = 0;
    double inclusiveTax = 0; // contained in `amount`
    double exclusiveTax = 0;
    double serviceCharge = 0;
    // The share of the delivery charge (with its tax) of a delivery order:
    // beyond the line amounts, because the order's total holds the charge and
    // paying every share must settle the order exactly (0 for other orders,
    // so their totals are as the line amounts alone give).
    double delivery = 0;
    double total = 0;
    double paid = 0;
    double due = 0;
    InvoiceStatus status = InvoiceStatus::isNew;

    // Computes `total` and `due`; once nothing is due the part is paid (and
    // stays paid).
    void calc();
    // For log lines.
    QString toString() const;
};

} // namespace quelby

#pragma once

#include "models/payment_method_amounts.h"
#include "models/pos_invoice_item.h"
#include "models/pos_order_item.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quelby::payment {

// Money compared in whole cents, so that doubles that print alike are alike.
inline qint64 cents(double amount)
{
    return std::llround(amount * 100.0);
}

// The invoice line of a paid line or unit copy.
inline PosInvoiceItem invoiceLine(const PosOrderItem &line, const QString &invoiceId, qint64 index)
{
    PosInvoiceItem item;
    item.invoiceId = invoiceId;
    item.orderItemId = line.id;
    item.localId = line.localId;
    item.orderItemIndex = index;
    item.name = line.name;
    item.quantity = line.quantity;
    item.split = line.split;
    item.price = line.price;
    item.inclusiveTax = line.inclusiveTax;
    item.exclusiveTax = line.exclusiveTax;
    item.taxData = line.taxData;
    item.discountAmount = line.discount + line.discountPromo;
    return item;
}

// The main method takes the largest amount (the first of equal ones); the
// tips method is the first whose amount is exactly the tips.
struct PaymentMethods
{
    PosPaymentMethod main = PosPaymentMethod::none;
    std::optional<PosPaymentMethod> tips;

    PaymentMethods(const PaymentMethodAmounts &payments, double tipsAmount)
    {
        std::optional<double> largest;
        for (const auto &[method, amount] : payments.entries()) {
            if (!largest || amount > *largest) {
                largest = amount;
                main = method;
            }
            if (!tips && cents(amount) == cents(tipsAmount))
                tips = method;
        }
    }

    // This method's share of the tips still to place: all of them go to the
    // tips method, else to the first methods that are neither bonus nor other.
    double tipsShare(PosPaymentMethod method, double amount, double tipsLeft) const
    {
        if (tipsLeft <= 0)
            return 0;
        const bool takes
            = tips ? method == *tips : method != PosPaymentMethod::bonus && method != PosPaymentMethod::other;
        return takes ? std::min(tipsLeft, amount) : 0;
    }
};

} // namespace quelby::payment

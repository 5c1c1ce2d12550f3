#pragma once

#include "models/helpers/round_double.h"
#include "models/payment_method_amounts.h"
#include "models/payment_type_map.h"
#include "models/pos_invoice.h"
#include "models/pos_invoice_item.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_payment_type.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QMap>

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

// The paid invoice of one payment method: the card terminal's own invoice
// when it took the card payment, else a new one of this order. Its taxes are
// for the caller to set.
inline PosInvoice paidInvoice(const PosOrder &order, const QString &userId, qint64 person,
    const QString &stamp, PosPaymentMethod method, double amount, double tipsShare, double change,
    const PaymentTypeMap &paymentTypes, const std::optional<PosInvoice> &cardTerminal)
{
    PosInvoice invoice;
    if (method == PosPaymentMethod::card && cardTerminal) {
        invoice = *cardTerminal;
    } else {
        invoice = PosInvoice::makeNew(order.restaurantId, order.tableId, order.id, userId, person, stamp);
        invoice.tips = tipsShare;
        invoice.paymentMethod = method;
        invoice.amount = roundDouble(amount - tipsShare);
        invoice.change = method == PosPaymentMethod::cash ? change : 0;
        invoice.paymentName = paymentTypes.contains(method) ? paymentTypes.value(method).name : QString();
    }
    invoice.status = InvoiceStatus::paid;
    invoice.inclusiveTax = 0;
    invoice.exclusiveTax = 0;
    invoice.updated = stamp;
    invoice.paidDate = stamp;
    invoice.syncDate = 0;
    return invoice;
}

} // namespace quelby::payment

#pragma once

#include "models/helpers/record.h"
#include "models/payment_method_amounts.h"

#include <optional>

namespace quelby {

// One delivered order of the courier report. In its JSON form the statuses
// are written by their value names ("paid", "delivered") and the payments as
// an object keyed by the method names ("cash", "card").
struct CouriersReportRow : JsonRecord<CouriersReportRow>
{
    QString courierId; // a staff user id
    QString orderId;
    QString code; // printed after "Order #"
    double total = 0;
    double due = 0; // the part of `total` not covered by paid invoices
    OrderStatus status = OrderStatus::isNew;
    OrderStatusKitchen statusKitchen = OrderStatusKitchen::isNew;
    std::optional<PaymentMethodAmounts> paymentMethods;
    QString date; // the order's creation time

    static const Fields<CouriersReportRow> &fields();
    bool operator==(const CouriersReportRow &) const = default;
};

} // namespace quelby

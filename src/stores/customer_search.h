#pragma once

#include <QString>
#include <QVariantList>

#include <utility>

namespace quelby {

// The condition on pos_client, with its bound values, that the customer
// search reads with: every word of `query` must start a first or last name,
// be found in the phone (spaces ignored) or, when it holds digits, its digits
// in the card number (dashes ignored). Typed "%" and "_" match only
// themselves. With an order id the customers made for other orders are left
// out. Kept apart so that the bare query can be measured.
std::pair<QString, QVariantList> customerSearchWhere(
    const QString &restaurantId, const QString &query, const QString &orderId);

} // namespace quelby

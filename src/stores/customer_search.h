#pragma once

#include <QCoroTask>
#include <QList>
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

// The select of what the list shows of each customer, to be followed by that
// condition.
QString customerEntrySelect();

// What the customer search list shows of one customer and hands on (its id).
struct CustomerListEntry
{
    QString id;
    QString firstName;
    QString lastName;
    qint64 groupId = 0; // restaurant_client_group_id
    bool operator==(const CustomerListEntry &) const = default;
};

// The customer list's search, by the condition above: only what the list
// shows is read, on the worker straight into the entries, so that the whole
// file lists within a frame.
QCoro::Task<QList<CustomerListEntry>> customerEntries(QString restaurantId, QString query, QString orderId);

} // namespace quelby

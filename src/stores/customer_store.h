#pragma once

#include "models/pos_client.h"
#include "models/pos_delivery_street_area.h"

#include <QCoroTask>
#include <QVariantMap>

#include <optional>

namespace quelby {

// Read access to the restaurant's customer file for the customer search and
// card, card scans, the customer's account total and the street autocomplete.
// Typed words always travel as bound arguments. Writes nothing.
class CustomerStore
{
public:
    // The customers of the file (and, with an order id, the customer entered
    // for that order) matching every word of `query`: a first or last name
    // starting with it, a card number (dashes ignored) containing its digits,
    // or a phone (spaces ignored) containing it. An empty query lists all.
    QCoro::Task<QList<PosClient>> getClientList(QString restaurantId, QString query, QString orderId);
    // The customer with its addresses (those with a delivery zone first), or
    // none.
    QCoro::Task<std::optional<PosClient>> getClient(QString id);
    // The restaurant whose customer getClient finds: another restaurant on
    // this terminal may hold a customer of the same id.
    void setRestaurant(const QString &restaurantId) { _restaurantId = restaurantId; }
    // The customer whose card number, dashes ignored, is the digits of
    // `number`; none when there is none or `number` has no digits.
    QCoro::Task<std::optional<PosClient>> getClientByNumber(QString number, QString restaurantId);
    // {"total": the sum of the customer's paid invoices}, 0 without any;
    // none for an empty id.
    QCoro::Task<std::optional<QVariantMap>> getClientAccountHistory(QString clientId);
    // The delivery streets of the restaurant whose name starts with `text`.
    QCoro::Task<QList<PosDeliveryStreetArea>> getDeliveryStreets(QString restaurantId, QString text);

private:
    QString _restaurantId;
};

} // namespace quelby

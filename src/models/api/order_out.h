#pragma once

#include "models/pos_enums.h"

#include <QString>

namespace quelby {

// The header of one server order, as the server's order lists return it.
// Dates are day first: "dd-MM-yyyy HH:mm".
struct OrderOut
{
    QString id;
    QString tableId; // empty for pick-up and delivery orders
    QString userId;
    QString restaurantId;
    qint64 status = 0; // OrderStatus code
    qint64 statusKitchen = 0; // OrderStatusKitchen code
    qint64 paymentMethod = 0; // PosPaymentMethod code
    QString code;
    QString created;
    QString updated;
    qint64 itemsCount = 0;
    qint64 timeAgo = 0; // minutes since the order started
    QString startTime;
    bool today = false;
    QString comment;
    bool readyToPay = false;
    bool copy = false;
    double paid = 0;
    double due = 0;
    QString deliveryRate;
    double deliveryPrice = 0;
    QString deliveryDate;
    QString courierDate;
    qint64 orderType = 0; // 0 table, 1 pick-up, 2 delivery
    qint64 orderNumber = 0;
    QString orderNumberStr;
    bool extendedTba = false;
    QString tbaiId;
    QString tbaiQrUrl;
    CourierType courierType = CourierType::none;
    QString externalSystem;
    QString address1;
    QString address2;
    QString zip;
    QString city;
    QString country;
    QString state;
    QString addressComment;
    double latitude = 0;
    double longitude = 0;

    bool operator==(const OrderOut &) const = default;
};

} // namespace quelby

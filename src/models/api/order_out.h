#pragma once

#include "models/helpers/record.h"
#include "models/pos_order.h"

namespace quelby {

// The header of one server order, as the online lists, the courier app and
// the server order history receive it. Its date texts are day first,
// "dd-MM-yyyy HH:mm".
struct OrderOut : JsonRecord<OrderOut>
{
    QString id;
    QString tableId; // empty for pick-up and delivery
    QString userId;
    QString restaurantId;
    qint64 status = 0; // OrderStatus code
    qint64 statusKitchen = 0; // OrderStatusKitchen code
    qint64 paymentMethod = 0; // PosPaymentMethod code
    QString code; // shown as the order's number
    QString created;
    QString updated; // may be empty
    qint64 itemsCount = 0;
    qint64 timeAgo = 0; // minutes since the start
    QString startTime;
    bool today = false;
    QString comment;
    bool readyToPay = false;
    bool copy = false; // not counted as a further order of its table
    double paid = 0;
    double due = 0;
    QString deliveryRate; // the rate's name
    double deliveryPrice = 0;
    QString deliveryDate;
    QString courierDate;
    qint64 orderType = 0; // 0 table, 1 pick-up, 2 delivery
    qint64 orderNumber = 0;
    QString orderNumberStr;
    bool extendedTba = false;
    QString tbaiId; // empty while none
    QString tbaiQrUrl;
    CourierType courierType = CourierType::none;
    QString externalSystem; // the outside channel the order came from
    QString address1;
    QString address2;
    QString zip;
    QString city;
    QString country;
    QString state;
    QString addressComment;
    double latitude = 0;
    double longitude = 0;

    // The order as a local order, so that local receipt and ticket layouts
    // serve it: identity, numbers, type, waiter, table, dates (turned into
    // the local "yyyy-MM-dd HH:mm:ss"), statuses, delivery and fiscal texts.
    // Everything else keeps the local order's defaults. Throws ModelError
    // when a date text is not of the server's form; an empty delivery or
    // courier date stays empty, and an empty `updated` takes `created`.
    PosOrder getPosOrder() const;

    // The delivery address on one line: the trimmed non-empty parts joined
    // with ", ".
    QString addressString() const;

    // "25-12-2024 13:45" -> "2024-12-25 13:45:00"; throws ModelError for a
    // text of another form.
    static QString toLocalDate(const QString &serverDate);

    static const Fields<OrderOut> &fields();
    bool operator==(const OrderOut &) const = default;
};

} // namespace quelby

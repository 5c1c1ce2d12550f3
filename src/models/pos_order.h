#pragma once

#include "models/helpers/record.h"

namespace quelby {

// The order of a table, a pick-up or a delivery: the header that order lines,
// bill-split rows and invoices hang from. Stored in `pos_order`.
class PosOrder : public PosRecord<PosOrder>
{
public:
    PosOrder() = default;
    explicit PosOrder(QString id);

    QString id; // a time-based UUID made here, or the server's text id
    QString restaurantId;
    QString tableId;
    QString userId;
    QString clientId;
    qint64 clientAddressId = 0;
    QString clientAddressSid;
    QString courierId;
    QString code;
    qint64 orderType = 0; // 0 dine-in, 1 pick-up, 2 delivery
    OrderStatus status = OrderStatus::isNew;
    OrderStatusKitchen statusKitchen = OrderStatusKitchen::isNew;
    OrderCloseReason closeReason = OrderCloseReason::none;
    SplitType splitType = SplitType::person;
    qint64 splitPerson = 0;
    QString comment;
    PosPaymentMethod paymentMethod = PosPaymentMethod::none;
    qint64 guestCount = 0;
    qint64 shiftId = 0;
    QString shiftLid;
    bool readyToPay = false;
    QString readyToPayDate;
    double paidBonus = 0;
    QString deliveryRate;
    double deliveryPrice = 0;
    double deliveryBasePrice = 0;
    double deliveryExclusiveTax = 0;
    QString deliveryDate;
    QString courierDate;
    QList<qint64> promoId;
    double promoBonus = 0;
    QString tbaiId;
    QString tbaiQrUrl;
    QString created;
    QString updated;
    QString printed;
    bool extendedTba = false;
    QString extendedInvoice;
    ReceiptEmail receiptEmail = ReceiptEmail::none;
    QString invoiceNumber;
    qint64 orderNumber = 0;
    CourierType courierType = CourierType::none;
    QString externalSystem;
    qint64 syncDate = 0; // 0: to upload

    // Filled by the order list queries; not columns of the table.
    double total = 0;
    QString dishes;
    qint64 invoices = 0;
    qint64 unprocessed = 0; // read only
    bool fromPreviousDay = false; // set by the open-order list; never read or written
    QString clientName; // read only

    static const Fields<PosOrder> &fields();
    bool operator==(const PosOrder &) const = default;

    // Rewrites the five dates for the receipt history ("MMM dd yyyy HH:mm");
    // a date that does not parse is left as it is.
    void formatDates();
    // The last two digits of the order number, "" for none.
    QString getNumber() const;
    // The dish summary, naming each multi-component product once.
    QString getDishes() const;

    // Whether the fulfilment actions are offered for this order. The flags are
    // the restaurant's delivery settings "status_ready" and "status_delivered".
    bool actionReady(bool statusReady, bool inList) const;
    bool actionDeliver(bool statusReady) const;
    bool actionClose(bool statusDelivered, bool statusReady) const;
};

} // namespace quelby

#pragma once

#include "models/helpers/record.h"
#include "models/pos_invoice_item.h"

namespace quelby {

// One payment taken for an order with one payment method (table pos_invoice).
struct PosInvoice : PosRecord<PosInvoice>
{
    QString id;
    QString restaurantId;
    QString tableId;
    QString orderId;
    QString userId;
    qint64 person = 0;
    QString code;
    double tips = 0;
    PosPaymentMethod paymentMethod = PosPaymentMethod::none;
    QString txId;
    QString paymentTxId;
    double amount = 0;
    double change = 0;
    double inclusiveTax = 0;
    double exclusiveTax = 0;
    InvoiceStatus status = InvoiceStatus::isNew;
    QString paidDate;
    QString created;
    QString updated;
    qint64 syncDate = 0;
    // Filled only where a caller loads or builds the lines; not in the row.
    QList<PosInvoiceItem> invoiceItems;
    QString paymentName;

    // An invoice made on this terminal: a new time-based `id` and a new
    // random `code`; the rest at its defaults.
    static PosInvoice makeNew(const QString &restaurantId, const QString &tableId, const QString &orderId,
        const QString &userId, qint64 person, const QString &created);

    // The invoices that hold money received (status paid), in their order:
    // what a printed document lists as received. A started, declined or
    // cancelled card attempt is no money.
    static QList<PosInvoice> paidOnly(const QList<PosInvoice> &invoices);

    // What the guest handed over with this invoice: its amount and tips and,
    // on cash, the change given back, rounded to cents.
    double handedOver() const;

    // Turns `created`, `updated` and `paidDate` into display texts
    // ("MMM dd yyyy HH:mm" in the default locale); a date that does not read
    // is left as it is.
    void formatDates();

    static const Fields<PosInvoice> &fields();
    bool operator==(const PosInvoice &) const = default;
};

// The money received on an order, as every receipt, report and ticket
// states it: the paid invoices only, never a started, declined or cancelled
// card attempt, which the order keeps as a record and which holds tips and
// amounts that were never taken.
struct ReceivedMoney
{
    QList<PosInvoice> invoices; // paid, in their order
    double tips = 0; // of the paid invoices, summed in cents

    static ReceivedMoney of(const QList<PosInvoice> &invoices);
};

} // namespace quelby

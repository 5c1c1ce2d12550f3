/*
 * Describes the fields of an invoice, creates new ones and works out the money they stand for.
 * Totals of received money go through ReceivedMoney::of, which first drops unpaid invoices with
 * paidOnly and then sums the tips of the rest. handedOver works on a single invoice and does not
 * look at its status, so a caller that wants only real payments has to filter first.
 */
#include "models/pos_invoice.h"

#include "models/helpers/date_text.h"
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"

#include <QLocale>

namespace quelby {

const Fields<PosInvoice> &PosInvoice::fields()
{
    using R = PosInvoice;
    // invoice_items is kept out of the row with noColumn, because the lines have their own table,
    // pos_invoice_item.
    static const Fields<R> f {
        text("id", &R::id).required(),
        text("restaurant_id", &R::restaurantId),
        text("table_id", &R::tableId).required(),
        text("order_id", &R::orderId).required(),
        text("user_id", &R::userId).required(),
        integer("person", &R::person).required(),
        text("code", &R::code).required(),
        real("tips", &R::tips),
        enumeration("payment_method", &R::paymentMethod),
        text("tx_id", &R::txId),
        text("payment_tx_id", &R::paymentTxId),
        real("amount", &R::amount),
        real("change", &R::change),
        real("inclusive_tax", &R::inclusiveTax),
        real("exclusive_tax", &R::exclusiveTax),
        enumeration("status", &R::status),
        date("paid_date", &R::paidDate),
        date("created", &R::created),
        date("updated", &R::updated),
        integer("sync_date", &R::syncDate),
        list("invoice_items", &R::invoiceItems).noColumn(),
        text("payment_name", &R::paymentName),
    };
    return f;
}

QList<PosInvoice> PosInvoice::paidOnly(const QList<PosInvoice> &invoices)
{
    QList<PosInvoice> paid;
    for (const PosInvoice &invoice : invoices) {
        if (invoice.status == InvoiceStatus::paid)
            paid.append(invoice);
    }
    return paid;
}

// Change counts only for cash. A cash invoice with amount 18.50, tips 0 and change 1.50 gives
// 20.00, the note the guest put down; any other method ignores the change field.
double PosInvoice::handedOver() const
{
    const double given = paymentMethod == PosPaymentMethod::cash ? change : 0.0;
    return roundDouble(amount + given + tips);
}

ReceivedMoney ReceivedMoney::of(const QList<PosInvoice> &invoices)
{
    ReceivedMoney out;
    out.invoices = PosInvoice::paidOnly(invoices);
    // Each tip is rounded to whole cents before adding, so binary fractions do not build up: 0.10
    // and 0.20 become 10 + 20 = 30 cents, then 0.30.
    qint64 tipsCents = 0;
    for (const PosInvoice &invoice : std::as_const(out.invoices))
        tipsCents += qRound64(invoice.tips * 100);
    out.tips = double(tipsCents) / 100;
    return out;
}

PosInvoice PosInvoice::makeNew(const QString &restaurantId, const QString &tableId, const QString &orderId,
    const QString &userId, qint64 person, const QString &created)
{
    PosInvoice out;
    out.id = newTimeUuid();
    out.restaurantId = restaurantId;
    out.tableId = tableId;
    out.orderId = orderId;
    out.userId = userId;
    out.person = person;
    out.code = newRandomUuid();
    out.created = created;
    return out;
}

// The display text overwrites the stored text in place, so use this on a copy meant for showing,
// not on a record that will be saved.
void PosInvoice::formatDates()
{
    const QLocale locale;
    for (QString *value : {&created, &updated, &paidDate}) {
        const QDateTime parsed = parseDateText(*value);
        if (parsed.isValid())
            *value = locale.toString(parsed, QStringLiteral("MMM dd yyyy HH:mm"));
    }
}

} // namespace quelby

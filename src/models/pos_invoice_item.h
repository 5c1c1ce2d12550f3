#pragma once

#include "models/helpers/record.h"
#include "models/pos_tax_data.h"

namespace quelby {

// One paid line of an invoice: a copy of an order line with its money (table
// pos_invoice_item; the lines of an invoice are replaced as one set).
struct PosInvoiceItem : PosRecord<PosInvoiceItem>
{
    qint64 id = 0;
    QString invoiceId;
    qint64 orderItemId = 0;
    QString localId;
    qint64 orderItemIndex = 0;
    QString plu;
    QString name;
    qint64 quantity = 0;
    qint64 split = 0;
    double price = 0;
    double inclusiveTax = 0;
    double exclusiveTax = 0;
    QList<PosTaxData> taxData;
    double discountAmount = 0;
    QString code;
    QString created;

    static const Fields<PosInvoiceItem> &fields();
    bool operator==(const PosInvoiceItem &) const = default;
};

} // namespace quelby

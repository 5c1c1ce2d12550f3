/*
 * Maps an invoice line, with its money and tax entries, to the field names it is read and written
 * under.
 */
#include "models/pos_invoice_item.h"

namespace quelby {

const Fields<PosInvoiceItem> &PosInvoiceItem::fields()
{
    using R = PosInvoiceItem;
    // local_id goes through uuid rather than text, unlike invoice_id, and tax_data is a nested
    // list of PosTaxData records, so their own field table decides what each entry holds.
    static const Fields<R> f {
        integer("id", &R::id),
        text("invoice_id", &R::invoiceId).required(),
        integer("order_item_id", &R::orderItemId).required(),
        uuid("local_id", &R::localId).required(),
        integer("order_item_index", &R::orderItemIndex).required(),
        text("plu", &R::plu),
        text("name", &R::name),
        integer("quantity", &R::quantity),
        integer("split", &R::split),
        real("price", &R::price),
        real("inclusive_tax", &R::inclusiveTax),
        real("exclusive_tax", &R::exclusiveTax),
        list("tax_data", &R::taxData),
        real("discount_amount", &R::discountAmount),
        text("code", &R::code),
        date("created", &R::created),
    };
    return f;
}

} // namespace quelby

#include "models/pos_invoice_item.h"

namespace quelby {

namespace {

JsonArray readTaxes(const JsonValue &value, const QString &key)
{
    const JsonArray taxes = json::toArray(value, key);
    for (const JsonValue &tax : taxes)
        json::toObject(tax, key); // every element must be an object
    return taxes;
}

} // namespace

const Fields<PosInvoiceItem> &PosInvoiceItem::fields()
{
    using R = PosInvoiceItem;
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
        custom<R, JsonArray>(
            "tax_data", &R::taxData, readTaxes, [](const JsonArray &a) { return JsonValue(a); },
            RowForm::JsonText),
        real("discount_amount", &R::discountAmount),
        text("code", &R::code),
        date("created", &R::created),
    };
    return f;
}

} // namespace quelby

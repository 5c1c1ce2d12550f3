/*
 * Chooses the translated texts for the split forms. A failure is matched by its type first and
 * then by the engine's refusal code, with a general text when neither fits, while a split that
 * ended without an exception is explained from the invoices the engine holds.
 */
#include "screens/order/split_texts.h"

#include "db/database_exception.h"
#include "helpers/exceptions.h"
#include "orders/engine_refusals.h"
#include "orders/order_provider.h"
#include "screens/order/order_failure.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

QString SplitTexts::text(const std::exception &error)
{
    if (dynamic_cast<const DatabaseException *>(&error))
        return OrderFailure::databaseText();
    if (const auto *handled = dynamic_cast<const HandledException *>(&error)) {
        if (handled->code == u"item_unassigned"_s)
            return tr("Please assign all the items to the bills");
        if (handled->code == u"item_not_found"_s)
            return tr("The order item not found, try to repeat the action");
    }
    return tr("Unexpected error ocurred");
}

QString SplitTexts::notSplit(const OrderProvider &engine)
{
    const QList<PosInvoice> &invoices = engine.invoices();
    // Only invoices with a person above 0 count as bills, so a paid invoice of person 0 does not
    // lead to this message.
    const bool billPaid = std::any_of(invoices.cbegin(), invoices.cend(),
        [](const PosInvoice &i) { return i.person > 0 && i.status == InvoiceStatus::paid; });
    if (billPaid)
        return tr("A bill of this order was paid meanwhile: nothing was split");
    return engineRefusalText(u"order_not_found"_s);
}

QString SplitTexts::bill(qint64 person)
{
    return tr("Bill #") + u' ' + QString::number(person);
}

QString SplitTexts::unassigned()
{
    return tr("Unassigned");
}

QString SplitTexts::save()
{
    return tr("Save");
}

QString SplitTexts::report(const QString &part, const QString &action, const std::exception &error)
{
    // Logged with the original error, as the text for the staff no longer tells one unexpected
    // failure from another.
    OrderFailure::report(part, action, error);
    return text(error);
}

} // namespace quelby

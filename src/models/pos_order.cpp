/*
 * Describes an order's fields, prepares its dates, number and dish list for display, and decides
 * which actions it allows. The action methods change nothing: they compare the order type, payment
 * status and kitchen status with flags the caller passes for the kitchen steps it uses. Kitchen
 * progress is judged by the order of the status codes through isBefore, with processing handled
 * separately.
 */
#include "models/pos_order.h"

#include "models/helpers/uuid_gen.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Values of orderType that the action rules treat specially; any other type is neither picked up
// nor delivered.
constexpr qint64 kPickUp = 1;
constexpr qint64 kDelivery = 2;

// Tries the plain date and time form first, then ISO with milliseconds, and returns text that fits
// neither unchanged. The C locale keeps month names in English whatever the terminal's language,
// unlike PosInvoice::formatDates.
QString formatDate(const QString &text)
{
    if (text.isEmpty())
        return text;
    QDateTime parsed = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return text;
    return QLocale::c().toString(parsed, u"MMM dd yyyy HH:mm"_s);
}

// Compares numeric codes, so the result is only as good as their order. Both callers test
// processing on their own, since its code does not match its place in the sequence.
bool isBefore(OrderStatusKitchen status, OrderStatusKitchen other)
{
    return enumCode(status) < enumCode(other);
}

} // namespace

// Sets only the id; the other members keep their own initial values.
PosOrder::PosOrder(QString orderId)
    : id(std::move(orderId))
{ }

const Fields<PosOrder> &PosOrder::fields()
{
    using O = PosOrder;
    // The entries marked noColumn (total, dishes, invoices) stay out of the table row, and those
    // marked readOnly (unprocessed, clientName) are taken in but not written back.
    static const Fields<O> f {
        text("id", &O::id).required(),
        text("restaurant_id", &O::restaurantId),
        text("table_id", &O::tableId),
        text("user_id", &O::userId),
        text("client_id", &O::clientId),
        integer("client_address_id", &O::clientAddressId),
        text("client_address_sid", &O::clientAddressSid),
        uuid("courier_id", &O::courierId),
        text("code", &O::code),
        integer("order_type", &O::orderType),
        enumeration("status", &O::status),
        enumeration("status_kitchen", &O::statusKitchen),
        enumeration("close_reason", &O::closeReason),
        enumeration("split_type", &O::splitType),
        integer("split_person", &O::splitPerson),
        text("comment", &O::comment),
        enumeration("payment_method", &O::paymentMethod),
        integer("guest_count", &O::guestCount),
        integer("shift_id", &O::shiftId),
        text("shift_lid", &O::shiftLid),
        flag("ready_to_pay", &O::readyToPay),
        date("ready_to_pay_date", &O::readyToPayDate),
        real("paid_bonus", &O::paidBonus),
        text("delivery_rate", &O::deliveryRate),
        real("delivery_price", &O::deliveryPrice),
        real("delivery_base_price", &O::deliveryBasePrice),
        real("delivery_exclusive_tax", &O::deliveryExclusiveTax),
        date("delivery_date", &O::deliveryDate),
        date("courier_date", &O::courierDate),
        ids("promo_id", &O::promoId),
        real("promo_bonus", &O::promoBonus),
        text("tbai_id", &O::tbaiId),
        text("tbai_qr_url", &O::tbaiQrUrl),
        date("created", &O::created),
        date("updated", &O::updated),
        date("printed", &O::printed),
        flag("extended_tba", &O::extendedTba),
        text("extended_invoice", &O::extendedInvoice),
        enumeration("receipt_email", &O::receiptEmail),
        text("invoice_number", &O::invoiceNumber),
        integer("order_number", &O::orderNumber),
        enumeration("courier_type", &O::courierType),
        text("external_system", &O::externalSystem),
        integer("sync_date", &O::syncDate),
        real("total", &O::total).noColumn(),
        text("dishes", &O::dishes).noColumn(),
        integer("invoices", &O::invoices).noColumn(),
        integer("unprocessed", &O::unprocessed).readOnly(),
        text("clientName", &O::clientName).readOnly(),
    };
    return f;
}

// Replaces the stored texts, so the order should be a copy for display. readyToPayDate is not
// among the converted dates.
void PosOrder::formatDates()
{
    for (QString *date : {&created, &updated, &deliveryDate, &courierDate, &printed})
        *date = formatDate(*date);
}

// Gives a short call number of two digits: 7 becomes "07", 1234 becomes "34" and 100 becomes "00".
// Numbers a hundred apart therefore look the same, and 0 means no number and gives an empty text.
QString PosOrder::getNumber() const
{
    if (orderNumber == 0)
        return {};
    const QString digits = QString::number(orderNumber);
    if (digits.size() == 1)
        return u'0' + digits;
    return digits.right(2);
}

// The dishes text joins lines with "[oi]", and each line may carry a component id after "[oid]".
// Lines sharing a usable id collapse into the first: "Lunch[oid]X[oi]Soup[oid]X[oi]Tea" gives
// "Lunch, Tea" when X is a usable UUID.
QString PosOrder::getDishes() const
{
    if (dishes.isEmpty())
        return {};
    static const QString marker = u"[nbsp]"_s;
    QStringList names;
    QSet<QString> components;
    const QStringList pieces = dishes.split(u"[oi]"_s);
    for (const QString &piece : pieces) {
        const QStringList parts = piece.split(u"[oid]"_s);
        // Splitting yields at least one part, so last() is valid even without a separator; it is
        // then the name itself, which counts as an id only if it reads as a usable UUID.
        const QString &componentId = parts.last();
        if (isUsableUuid(componentId)) {
            if (components.contains(componentId))
                continue;
            components.insert(componentId);
        }
        QString name = parts.first();
        // Only the first marker in a name becomes a space, which matches the single marker
        // PosMenu::newLine puts between product and component.
        const qsizetype at = name.indexOf(marker);
        if (at >= 0)
            name.replace(at, marker.size(), u' ');
        names.append(name);
    }
    return names.join(u", "_s);
}

bool PosOrder::actionDeliver(bool statusReady) const
{
    if (orderType != kDelivery)
        return false;
    // With statusReady the order must stand exactly at ready; without it, any status before
    // delivery will do, and processing as well.
    if (statusReady)
        return statusKitchen == OrderStatusKitchen::ready;
    return isBefore(statusKitchen, OrderStatusKitchen::delivery)
        || statusKitchen == OrderStatusKitchen::processing;
}

bool PosOrder::actionReady(bool statusReady, bool inList) const
{
    if (!statusReady)
        return false;
    if (orderType != kPickUp && orderType != kDelivery)
        return false;
    // `processing` has the highest code but comes before `ready`.
    if (!isBefore(statusKitchen, OrderStatusKitchen::ready)
        && statusKitchen != OrderStatusKitchen::processing)
        return false;
    // The action is withheld in a list, and also while unprocessed is not 0.
    return !inList && unprocessed == 0;
}

// Payment comes first for every type. A delivery must then stand exactly at delivered, or at
// delivery when statusDelivered is off. A pick-up must be ready only when statusReady is on, and
// other types need nothing more.
bool PosOrder::actionClose(bool statusDelivered, bool statusReady) const
{
    if (status != OrderStatus::paid)
        return false;
    if (orderType == kDelivery) {
        return statusDelivered ? statusKitchen == OrderStatusKitchen::delivered
                               : statusKitchen == OrderStatusKitchen::delivery;
    }
    if (orderType == kPickUp)
        return !(statusReady && statusKitchen != OrderStatusKitchen::ready);
    return true;
}

} // namespace quelby

/*
 * Turns a server order header into a local order and into a one-line address. Dates arrive day
 * first and leave year first with seconds added, and one of another form stops the conversion with
 * a ModelError. Status and payment codes are treated more leniently: an unknown one becomes the
 * first value of its enum.
 */
#include "models/api/order_out.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The value of a status code, or the table's first value for an unknown one.
template <class E> E valueOrFirst(qint64 code)
{
    for (const auto &entry : EnumInfo<E>::entries) {
        if (entry.code == code)
            return entry.value;
    }
    // The fallback hangs on the order of the enum's table, so putting another entry first changes
    // what unknown codes turn into. The table must not be empty.
    return EnumInfo<E>::entries.front().value;
}

QString localDateOrEmpty(const QString &serverDate)
{
    // An empty text has no pieces and would throw in toLocalDate, so dates that may be absent are
    // tested first.
    return serverDate.isEmpty() ? QString() : OrderOut::toLocalDate(serverDate);
}

} // namespace

QString OrderOut::toLocalDate(const QString &serverDate)
{
    // For example, "05-03-2024 14:30" splits into a day and a time; the day turns into
    // "2024-03-05" and the result is "2024-03-05 14:30:00". Extra spaces between the two do no
    // harm, but a missing time leads to the throw at the end.
    const QStringList pieces = serverDate.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() == 2) {
        QStringList day = pieces.first().split(u'-');
        std::reverse(day.begin(), day.end());
        const QString date = day.join(u'-');
        // A time that already has seconds would become "14:30:20:00" here and fail the check
        // below.
        const QString time = pieces.at(1) + u":00"_s;
        // Only a real date and time of the expected form passes (checked
        // apart, so that a local time skipped by a clock change still does).
        if (QDate::fromString(date, u"yyyy-MM-dd"_s).isValid()
            && QTime::fromString(time, u"HH:mm:ss"_s).isValid())
            return date + u' ' + time;
    }
    throw ModelError(u"unreadable server date \"%1\""_s.arg(serverDate));
}

PosOrder OrderOut::getPosOrder() const
{
    PosOrder order(id);
    order.code = code;
    order.orderNumber = orderNumber;
    order.orderType = orderType;
    order.userId = userId;
    order.tableId = tableId;
    // Not tested for emptiness: an order without a creation date throws. The next line relies on
    // this one, as an order with no update date takes the converted creation date.
    order.created = toLocalDate(created);
    order.updated = updated.isEmpty() ? order.created : toLocalDate(updated);
    order.extendedTba = extendedTba;
    order.comment = comment;
    order.deliveryRate = deliveryRate;
    order.deliveryPrice = deliveryPrice;
    order.deliveryDate = localDateOrEmpty(deliveryDate);
    order.tbaiId = tbaiId;
    order.tbaiQrUrl = tbaiQrUrl;
    // The header keeps these codes as plain integers, so the step to enum values happens here. The
    // courier type is an enum already and is copied as it is.
    order.status = valueOrFirst<OrderStatus>(status);
    order.statusKitchen = valueOrFirst<OrderStatusKitchen>(statusKitchen);
    order.courierType = courierType;
    order.courierDate = localDateOrEmpty(courierDate);
    order.externalSystem = externalSystem;
    order.paymentMethod = valueOrFirst<PosPaymentMethod>(paymentMethod);
    return order;
}

QString OrderOut::addressString() const
{
    QStringList parts;
    // The sequence here is the sequence in the result. Blank parts are dropped, so "Main St 1", a
    // single space and the city "Bilbao", with the rest empty, give "Main St 1, Bilbao" without a
    // doubled comma.
    for (const QString *part : {&address1, &address2, &city, &state, &country, &zip}) {
        const QString trimmed = part->trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    return parts.join(u", "_s);
}

const Fields<OrderOut> &OrderOut::fields()
{
    using O = OrderOut;
    static const Fields<O> f {
        text("id", &O::id),
        text("table_id", &O::tableId),
        text("user_id", &O::userId),
        text("restaurant_id", &O::restaurantId),
        integer("status", &O::status),
        integer("status_kitchen", &O::statusKitchen),
        integer("payment_method", &O::paymentMethod),
        text("code", &O::code),
        text("created", &O::created),
        text("updated", &O::updated),
        integer("items_count", &O::itemsCount),
        integer("time_ago", &O::timeAgo),
        text("start_time", &O::startTime),
        boolean("today", &O::today),
        text("comment", &O::comment),
        boolean("ready_to_pay", &O::readyToPay),
        boolean("copy", &O::copy),
        real("paid", &O::paid),
        real("due", &O::due),
        text("delivery_rate", &O::deliveryRate),
        real("delivery_price", &O::deliveryPrice),
        text("delivery_date", &O::deliveryDate),
        text("courier_date", &O::courierDate),
        integer("order_type", &O::orderType),
        integer("order_number", &O::orderNumber),
        text("order_number_str", &O::orderNumberStr),
        boolean("extended_tba", &O::extendedTba),
        text("tbai_id", &O::tbaiId),
        text("tbai_qr_url", &O::tbaiQrUrl),
        enumeration("courier_type", &O::courierType),
        text("external_system", &O::externalSystem),
        text("address1", &O::address1),
        text("address2", &O::address2),
        text("zip", &O::zip),
        text("city", &O::city),
        text("country", &O::country),
        text("state", &O::state),
        text("address_comment", &O::addressComment),
        real("latitude", &O::latitude),
        real("longitude", &O::longitude),
    };
    return f;
}

} // namespace quelby

/*
 * Ties one order of the courier report to JSON, with enum values written by name. Two lookups over
 * the EnumInfo entries translate between value and name; the statuses use them through namedEnum,
 * the payments through readAmounts and writeAmounts. Reading is strict and throws on an unknown
 * name, while writing gives an empty text for a value that is not listed.
 */
#include "models/couriers_report_row.h"

namespace quelby {

namespace {

template <class E> QString valueName(E value)
{
    for (const auto &entry : EnumInfo<E>::entries) {
        if (entry.value == value)
            return QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size()));
    }
    return {};
}

// The name must match exactly, upper and lower case included. The key is only used to tell in the
// error which field held the bad name.
template <class E> E valueByName(const QString &name, const QString &key)
{
    for (const auto &entry : EnumInfo<E>::entries) {
        if (name == QLatin1StringView(entry.name.data(), qsizetype(entry.name.size())))
            return entry.value;
    }
    throw ModelError(QStringLiteral("\"%1\": unknown value \"%2\"").arg(key, name));
}

template <class T, class E> Field<T> namedEnum(const char *key, E T::*m)
{
    return custom<T, E>(
        key, m, [](const JsonValue &v, const QString &k) { return valueByName<E>(json::toText(v, k), k); },
        [](const E &e) { return JsonValue(valueName(e)); });
}

// An empty object gives an empty set of amounts, not none. A single unknown method name makes the
// whole read fail.
std::optional<PaymentMethodAmounts> readAmounts(const JsonValue &value, const QString &key)
{
    PaymentMethodAmounts out;
    const JsonObject object = json::toObject(value, key);
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        out.set(valueByName<PosPaymentMethod>(it.key().toString(), key), json::toReal(it.value(), key));
    return out;
}

// None becomes null and an empty set becomes an empty object, so the two stay distinct.
JsonValue writeAmounts(const std::optional<PaymentMethodAmounts> &amounts)
{
    if (!amounts)
        return JsonValue(nullptr);
    JsonObject out;
    for (const auto &[method, amount] : amounts->entries())
        out.insert(valueName(method), amount);
    return JsonValue(out);
}

} // namespace

const Fields<CouriersReportRow> &CouriersReportRow::fields()
{
    using R = CouriersReportRow;
    static const Fields<R> f {
        text("courierId", &R::courierId),
        text("orderId", &R::orderId),
        text("code", &R::code),
        real("total", &R::total),
        real("due", &R::due),
        namedEnum("status", &R::status),
        namedEnum("statusKitchen", &R::statusKitchen),
        custom<R, std::optional<PaymentMethodAmounts>>(
            "paymentMethods", &R::paymentMethods, readAmounts, writeAmounts, RowForm::JsonText),
        text("date", &R::date),
    };
    return f;
}

} // namespace quelby

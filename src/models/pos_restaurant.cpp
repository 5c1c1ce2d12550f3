/*
 * Converts the restaurant's settings between JSON, database row and members, and turns its
 * currency code into a symbol. Most fields go through the shared table alone, but two need special
 * handling. Opening hours use their own reader and writer, which turn weekday keys from text to
 * numbers and back. The e-invoicing flag has no column, so toJsonDB tucks it into the
 * "experimental" text and fromJsonDB lifts it out again; the two must be changed together.
 */
#include "models/pos_restaurant.h"

#include "models/helpers/scaled_integer.h"

#include "helpers/log_helper.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Both names must match the ones used in fields(), since the row conversions find these entries by
// their text.
const QString kEInvoicingKey = u"e_invoicing"_s;
const QString kExperimentalKey = u"experimental"_s;

PosWeekHours readWeekHours(const JsonValue &value, const QString &key)
{
    PosWeekHours out;
    const JsonObject object = json::toObject(value, key);
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        bool ok = false;
        // A key that is not a string leaves ok false, so it is rejected by the same check as a
        // text such as "mon".
        const int day = it.key().isString() ? it.key().toString().toInt(&ok, 10) : 0;
        // One bad key fails the whole read, so hours are never taken over with a day silently
        // missing.
        if (!ok)
            throw ModelError(QStringLiteral("\"%1\": weekday key is not a number").arg(key));
        out.insert(day, PosOpeningHours::fromJson(json::toObject(it.value(), key)));
    }
    return out;
}

JsonValue writeWeekHours(const PosWeekHours &hours)
{
    JsonObject out;
    // Keys go back to decimal text, the form readWeekHours parses: day 1 is written as "1".
    for (auto it = hours.constBegin(); it != hours.constEnd(); ++it)
        out.insert(QString::number(it.key()), it.value().toJson());
    return JsonValue(out);
}

} // namespace

const Fields<PosRestaurant> &PosRestaurant::fields()
{
    using M = PosRestaurant;
    static const Fields<PosRestaurant> f {
        text("id", &M::id).required(),
        text("company_id", &M::companyId).required(),
        text("uniq_name", &M::uniqName).required(),
        text("name", &M::name).required(),
        text("description", &M::description).required(),
        text("website", &M::website).required(),
        text("currency", &M::currency).required(),
        text("file_pdf", &M::filePdf).required(),
        text("file_logo", &M::fileLogo).required(),
        intList("tips", &M::tips),
        flag("tips_required", &M::tipsRequired),
        integer("pos_type", &M::posType).required(),
        enumeration("integration", &M::integration).required(),
        flag("enable_card_payment", &M::enableCardPayment),
        text("timezone", &M::timezone).required(),
        flag("enable_cash_payment", &M::enableCashPayment),
        custom<M, PosWeekHours>("restaurant_opening_hours", &M::restaurantOpeningHours, readWeekHours,
            writeWeekHours, RowForm::JsonText),
        text("language", &M::language).required(),
        text("language_app", &M::languageApp).required(),
        real("service_charge", &M::serviceCharge).required(),
        integer("acc_restaurant_bank_id", &M::accRestaurantBankId).required(),
        integer("acc_restaurant_cash_id", &M::accRestaurantCashId).required(),
        integer("acc_restaurant_safe_id", &M::accRestaurantSafeId).required(),
        flag("enable_tbai", &M::enableTbai),
        text("tax_id", &M::taxId).required(),
        text("order_series", &M::orderSeries),
        integer("invoice_number", &M::invoiceNumber),
        object("experimental", &M::experimental).nullInRow(u""_s),
        flag("dojo_enabled", &M::dojoEnabled),
        flag("enable_external_delivery", &M::enableExternalDelivery),
        flag("external_delivery_pos", &M::externalDeliveryPos),
        flag("enable_external_courier", &M::enableExternalCourier),
        text("country", &M::country),
        text("address", &M::address),
        scaledInteger("wait_lock_time", &M::waitLockTime),
        flag("multicomponent_round_up", &M::multicomponentRoundUp),
        flag("e_invoicing", &M::eInvoicing).noColumn(),
    };
    return f;
}

QString PosRestaurant::getCurrencySymbol() const
{
    // The comparison is exact and case-sensitive, so "eur" comes back unchanged, as does an empty
    // code.
    if (currency == u"EUR")
        return u"€"_s;
    if (currency == u"GBP")
        return u"£"_s;
    if (currency == u"MXN")
        return u"$"_s;
    return currency;
}

Row PosRestaurant::toJsonDB() const
{
    // The plain row has to come first, because the insert below replaces its "experimental" entry.
    Row row = writeRow(*this);
    if (eInvoicing) {
        // Starts from the existing switches so that they are kept; with none, the stored text is
        // just {"e_invoicing":true}.
        JsonObject switches = experimental ? experimental->toJson() : JsonObject();
        switches.insert(kEInvoicingKey, true);
        row.insert(kExperimentalKey, QString::fromUtf8(json::serialize(switches)));
    }
    return row;
}

PosRestaurant PosRestaurant::fromJsonDB(const Row &row)
{
    logd(u"PosRestaurant.fromJsonDB: "_s + logJson(row));
    JsonObject object = rowToJson<PosRestaurant>(row);
    JsonValue switches = object.value(kExperimentalKey);
    // The map check covers a restaurant without switches; when the key is absent, the object goes
    // on to readJson unchanged.
    if (switches.isMap() && switches.toMap().contains(kEInvoicingKey)) {
        JsonObject rest = switches.toMap();
        // Taking the key out both moves the flag to the top level, where fields() expects it, and
        // leaves only real switches behind. For {"e_invoicing":true} nothing remains, so null is
        // put back and the restaurant does not gain an empty set of switches.
        object.insert(kEInvoicingKey, rest.take(kEInvoicingKey));
        // Written with the mode alone when the restaurant has no switches.
        object.insert(kExperimentalKey, rest.isEmpty() ? JsonValue(nullptr) : JsonValue(rest));
    }
    return readJson<PosRestaurant>(object);
}

} // namespace quelby

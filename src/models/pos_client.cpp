/*
 * Maps a customer's fields, builds the names to display and works out the customer's fiscal
 * identity. `getFiscalData` first asks `hasFiscal` whether there is enough data, then fills in the
 * members that suit the series.
 */
#include "models/pos_client.h"

namespace quelby {

const Fields<PosClient> &PosClient::fields()
{
    using R = PosClient;
    static const Fields<R> f {
        text("id", &R::id).required(),
        text("restaurant_id", &R::restaurantId),
        integer("restaurant_client_group_id", &R::restaurantClientGroupId),
        text("first_name", &R::firstName),
        text("last_name", &R::lastName),
        integer("gender", &R::gender),
        text("dob", &R::dob),
        text("email", &R::email),
        text("phone", &R::phone),
        real("bonus", &R::bonus),
        real("bonus_account", &R::bonusAccount),
        text("comment", &R::comment),
        text("tax_id", &R::taxId),
        text("fiscal_name", &R::fiscalName),
        text("fiscal_doc_type", &R::fiscalDocType),
        text("fiscal_doc_number", &R::fiscalDocNumber),
        text("fiscal_address", &R::fiscalAddress),
        text("fiscal_zip", &R::fiscalZip),
        text("fiscal_regime", &R::fiscalRegime),
        text("order_id", &R::orderId),
        text("number", &R::number),
        integer("sync_date", &R::syncDate),
    };
    return f;
}

QString PosClient::fullName() const
{
    QStringList parts;
    for (const QString &part : {firstName, lastName}) {
        // Leaving out empty parts means a customer with only a last name gets no leading space.
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u' ');
}

QString PosClient::fullNameWithPhone(bool digitsOnly) const
{
    QString shownPhone = phone;
    if (digitsOnly) {
        // Keeps ASCII digits only, so "+1 (23) 45" becomes "12345". A phone without digits ends up
        // empty and is then left out, comma included.
        shownPhone.removeIf([](QChar c) { return c < u'0' || c > u'9'; });
    }
    QStringList parts;
    for (const QString &part : {fullName(), shownPhone}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

bool PosClient::hasFiscal(const QString &series) const
{
    // Both rules look at the personal first name, not the fiscal name.
    if (series == kSeriesFA)
        return !taxId.isEmpty() && !firstName.isEmpty() && !fiscalRegime.isEmpty() && !fiscalZip.isEmpty();
    // For every other series a tax id is a must; beside it, a first name or a complete identity
    // document is enough.
    if (taxId.isEmpty())
        return false;
    if (!firstName.isEmpty())
        return true;
    return !fiscalDocType.isEmpty() && !fiscalDocNumber.isEmpty();
}

std::optional<FiscalData> PosClient::getFiscalData(const QString &series) const
{
    // Whoever passes the FA rule passes this one too, but not the reverse: zip and regime are not
    // tested here.
    if (!hasFiscal())
        return std::nullopt;
    FiscalData out;
    out.nif = taxId;
    out.name = fiscalName;
    out.zip = fiscalZip;
    if (series == kSeriesFA) {
        out.regime = fiscalRegime;
    } else {
        // The document is copied only when there is no fiscal name, while the address goes along
        // either way.
        if (fiscalName.isEmpty()) {
            out.docType = fiscalDocType;
            out.docNumber = fiscalDocNumber;
        }
        out.address = fiscalAddress;
    }
    return out;
}

} // namespace quelby

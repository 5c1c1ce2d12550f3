#pragma once

#include "models/fiscal_data.h"
#include "models/helpers/record.h"
#include "models/pos_client_address.h"

#include <optional>

namespace quelby {

// A customer of the restaurant (table pos_client).
struct PosClient : PosRecord<PosClient>
{
    // The stored date of birth of a customer who gave none.
    static inline const QString kNoDob = QStringLiteral("0001-01-01");
    // The invoice series of the e-invoicing mode.
    static inline const QString kSeriesFA = QStringLiteral("FA");
    // Identity document types offered for `fiscalDocType`; the empty text
    // stands for a local customer without a document.
    static inline const QStringList idTypes {QString(), QStringLiteral("02"), QStringLiteral("03"),
        QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06")};

    QString id;
    QString restaurantId;
    qint64 restaurantClientGroupId = 0;
    QString firstName;
    QString lastName;
    qint64 gender = 0; // 0 not given, 1 male, 2 female
    // "yyyy-MM-dd"; empty or "0001-01-01" when not given. Plain text: no
    // date conversion applies.
    QString dob;
    QString email;
    QString phone;
    double bonus = 0;
    double bonusAccount = 0;
    QString comment;
    QString taxId;
    QString fiscalName;
    QString fiscalDocType;
    QString fiscalDocNumber;
    QString fiscalAddress;
    QString fiscalZip;
    QString fiscalRegime;
    QString orderId;
    QString number;
    qint64 syncDate = 0;
    // Filled by the store; in neither form.
    QList<PosClientAddress> addresses;

    // Recorded for one order only.
    bool isTmp() const { return !orderId.isEmpty(); }
    QString fullName() const;
    // With `digitsOnly` the phone keeps only its decimal digits.
    QString fullNameWithPhone(bool digitsOnly = false) const;

    // Whether the customer carries the fiscal data a receipt of `series` needs.
    bool hasFiscal(const QString &series = QString()) const;
    // The fiscal identity for `series`, or none when the customer's data do
    // not pass `hasFiscal()` (tested without a series).
    std::optional<FiscalData> getFiscalData(const QString &series = QString()) const;

    static const Fields<PosClient> &fields();
    bool operator==(const PosClient &) const = default;
};

} // namespace quelby

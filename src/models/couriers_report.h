#pragma once

#include "models/cash_shift_report_row.h"
#include "models/couriers_report_row.h"
#include "models/helpers/record.h"
#include "models/payment_type_map.h"
#include "models/pos_payment_type.h"

#include <QMap>

#include <optional>

namespace quelby {

// The delivery drivers' settlement: for each courier the delivered orders of
// the shift with their takings by payment type and what is still to be paid,
// then the courier's totals. The restaurant store fills `data`;
// `fillContent` lays it out as printable rows. Its JSON form (camelCase keys)
// is for logs.
struct CouriersReport : JsonRecord<CouriersReport>
{
    CouriersReport() = default;
    explicit CouriersReport(QString date);

    QString date;
    // The orders, the rows of one courier next to each other; none when the
    // shift has no courier orders.
    std::optional<QList<CouriersReportRow>> data;
    std::optional<QList<CashShiftReportRow>> content;

    // Replaces `content` by the printable rows in the language of
    // `languageCode` ("it" Italian, "es" Spanish, anything else English).
    // `courierNames` maps a user id to the name printed for the courier;
    // `paymentTypes` gives the label printed for each payment method.
    void fillContent(QStringView languageCode, const QMap<QString, QString> &courierNames,
        const PaymentTypeMap &paymentTypes);

    static const Fields<CouriersReport> &fields();
    bool operator==(const CouriersReport &) const = default;
};

} // namespace quelby

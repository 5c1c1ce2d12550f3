/*
 * Lays the couriers' delivered orders out as printable rows, with a block of totals after each
 * courier. fillContent walks `data` once and starts a new block whenever the courier id changes.
 * The rows of one courier must therefore stand next to each other, or that courier gets several
 * blocks with partial totals.
 */
#include "models/couriers_report.h"

#include "models/helpers/optional_fields.h"
#include "models/helpers/report_language.h"
#include "models/helpers/round_double.h"

namespace quelby {

namespace {

namespace label {
constexpr ReportLabel date {u"Date", u"Date", u"Data"};
constexpr ReportLabel total {u"Total", u"Total", u"Totale"};
constexpr ReportLabel order {u"Order #", u"Pedido #", u"Ordine n."};
constexpr ReportLabel pending {u"Pending amount", u"Monto pendiente", u"Importo in sospeso"};
} // namespace label

} // namespace

CouriersReport::CouriersReport(QString date)
    : date(std::move(date))
{ }

void CouriersReport::fillContent(
    QStringView languageCode, const QMap<QString, QString> &courierNames, const PaymentTypeMap &paymentTypes)
{
    using ReportRow = CashShiftReportRow;
    const ReportLanguage lang = reportLanguage(languageCode);
    const QString pendingLabel = label::pending.in(lang);
    // A method missing from the map gives an empty label, so its amount is still printed.
    auto typeName = [&](PosPaymentMethod method) {
        const auto found = paymentTypes.constFind(method);
        return found == paymentTypes.constEnd() ? QString() : found->name;
    };

    // Without `data` the report consists of just the separator and the date row.
    QList<ReportRow> rows {ReportRow::line(), ReportRow::value(label::date.in(lang), date)};
    if (data) {
        QString courier;
        PaymentMethodAmounts sums;
        double pendingSum = 0;
        // Prints the sums gathered so far. The pending total is left out when nothing is owed,
        // although each order shows its own pending amount even at zero.
        auto totalsBlock = [&] {
            if (!sums.isEmpty()) {
                rows.append(ReportRow::line());
                rows.append(ReportRow::value(label::total.in(lang), QString()));
                for (const auto &[method, sum] : sums.entries())
                    rows.append(ReportRow::value(typeName(method), reportAmount(sum)));
            }
            if (pendingSum > 0)
                rows.append(ReportRow::value(pendingLabel, reportAmount(pendingSum)));
        };

        for (const CouriersReportRow &order : *data) {
            if (order.courierId != courier) {
                // Closes the block of the previous courier before the sums are reset. At the first
                // order the sums are still empty, so this prints nothing.
                totalsBlock();
                rows.append(ReportRow::line());
                // A courier id without a name in the map gives an empty heading.
                rows.append(ReportRow::heading(courierNames.value(order.courierId)));
                courier = order.courierId;
                sums = {};
                pendingSum = 0;
            }
            rows.append(
                ReportRow::value(label::order.in(lang) + u' ' + order.code, reportAmount(order.total)));
            if (order.paymentMethods) {
                for (const auto &[method, amount] : order.paymentMethods->entries()) {
                    // Rounding at each step keeps floating-point error from building up: cash of
                    // 12.50 followed by 7.30 gives 19.80.
                    sums.set(method, roundDouble(sums.value(method) + amount));
                    rows.append(ReportRow::value(typeName(method), reportAmount(amount)));
                }
            }
            rows.append(ReportRow::value(pendingLabel, reportAmount(order.due)));
            pendingSum = roundDouble(pendingSum + order.due);
        }
        // No change of courier follows the last order, so its block is closed here.
        totalsBlock();
    }
    content = std::move(rows);
}

const Fields<CouriersReport> &CouriersReport::fields()
{
    using R = CouriersReport;
    static const Fields<R> f {
        text("date", &R::date),
        optionalList("data", &R::data),
        optionalList("content", &R::content),
    };
    return f;
}

} // namespace quelby

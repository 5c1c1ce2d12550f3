#pragma once

#include "models/cash_shift_report_row.h"
#include "models/helpers/record.h"
#include "models/pos_order_item.h"
#include "models/pos_tax_data.h"

#include <optional>

namespace quelby {

// The summary printed when a cash shift is closed or asked for: sales,
// counts, discounts, cancelled and unpaid orders, invoice numbers, sales by
// menu group, takings and tips by payment type, VAT by rate, and indoor and
// outdoor sales. The restaurant store sets the figures; `fillContent` lays
// them out as printable rows. Its JSON form (camelCase keys) is for logs.
struct CashShiftReport : JsonRecord<CashShiftReport>
{
    CashShiftReport() = default;
    explicit CashShiftReport(QString date);

    double total = 0; // sales of the paid orders
    qint64 qty = 0; // quantity sold (top-level lines)
    qint64 clients = 0; // paid orders
    qint64 guests = 0;
    double avg = 0; // average ticket
    double discounts = 0;
    qint64 qtyCanceled = 0;
    double totalCanceled = 0;
    qint64 qtyRemoved = 0; // closed without payment
    double totalRemoved = 0;
    QString firstNum; // code of the earliest order covered
    QString lastNum;
    std::optional<QList<CashShiftReportRow>> menuGroups;
    std::optional<QList<CashShiftReportRow>> paymentTypes;
    std::optional<QList<CashShiftReportRow>> tips;
    // VAT per tax id: `amount` the VAT, `amountTotal` the taxed base.
    QList<PosTaxData> taxData;
    qint64 indoorQty = 0; // paid table orders
    double indoorTotal = 0;
    qint64 outdoorQty = 0; // paid pick-up and delivery orders
    double outdoorTotal = 0;
    QString date;
    std::optional<QList<CashShiftReportRow>> content;

    // Adds the VAT of one order line to `taxData`; taxes of other types are
    // not counted.
    void calcTaxTotal(const PosOrderItem &item);
    // Adds `amount` of the tax `tax` on the taxed `base` to its entry of
    // `taxData` (both brought to cents), or appends a new entry.
    void addTax(const PosTaxData &tax, double amount, double base);

    // Replaces `content` by the printable rows in the language of
    // `languageCode` ("it" Italian, "es" Spanish, anything else English).
    // `showGuests` adds the guest rows (the point-of-sale setting
    // show_guest_count).
    void fillContent(QStringView languageCode, bool showGuests);

    static const Fields<CashShiftReport> &fields();
    bool operator==(const CashShiftReport &) const = default;
};

} // namespace quelby

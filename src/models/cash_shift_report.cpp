/*
 * Sums the VAT of order lines per tax and lays the figures of a cash shift out as printable rows
 * in one of three languages. calcTaxTotal is called line by line and passes each VAT share to
 * addTax, which keeps the running sums in `taxData`. fillContent only reads the figures, so it has
 * to run after they are complete, and again when one of them changes.
 */
#include "models/cash_shift_report.h"

#include "models/helpers/optional_fields.h"
#include "models/helpers/report_language.h"
#include "models/helpers/round_double.h"

#include <algorithm>

namespace quelby {

namespace {

namespace label {
// The texts stand in the order English, Spanish, Italian. The namespace keeps these names apart
// from the report's members such as `total` and `tips`, which would otherwise hide them inside
// fillContent.
constexpr ReportLabel date {u"Date", u"Date", u"Data"};
constexpr ReportLabel total {u"Total", u"Total", u"Totale"};
constexpr ReportLabel qty {u"Qty", u"Cantidad", u"Quantità"};
constexpr ReportLabel clients {u"Clients", u"Clientes", u"Clienti"};
constexpr ReportLabel avg {u"Avg ticket", u"Ticket promedio", u"Scontrino medio"};
constexpr ReportLabel discounts {u"Discounts made", u"Descuentos", u"Sconti effettuati"};
constexpr ReportLabel guests {u"Guests", u"Guests", u"Ospiti"};
constexpr ReportLabel salePerGuest {u"Sale per guest", u"Venta por cliente", u"Vendita per ospite"};
constexpr ReportLabel removed {u"Closed without payment", u"Cerrados sin pago", u"Chiuso senza pagamento"};
constexpr ReportLabel canceled {u"Canceled orders", u"Pedidos cancelados", u"Ordini annullati"};
constexpr ReportLabel firstNum {u"First invoice number", u"Primer número de ticket", u"Primo numero fattura"};
constexpr ReportLabel lastNum {u"Last invoice number", u"Ultimo número de ticket", u"Ultimo numero fattura"};
constexpr ReportLabel groups {u"Groups", u"Grupos", u"Gruppi"};
constexpr ReportLabel payments {u"Payments", u"Pagos", u"Pagamenti"};
constexpr ReportLabel tips {u"Tips", u"Propina", u"Mance"};
constexpr ReportLabel taxes {u"Taxes (VAT)", u"Impuestos (IVA)", u"Tasse (IVA)"};
constexpr ReportLabel sections {u"Sections", u"Secciones", u"Sezioni"};
constexpr ReportLabel indoors {u"Indoors", u"Dentro", u"Interno"};
constexpr ReportLabel outdoors {u"Outdoors", u"Fuera", u"Esterno"};
} // namespace label

// Plain digits without group separators, whatever the locale.
QString count(qint64 n)
{
    return QString::number(n);
}

} // namespace

// Inside the parentheses `date` is the parameter, which hides the member of the same name.
CashShiftReport::CashShiftReport(QString date)
    : date(std::move(date))
{ }

void CashShiftReport::calcTaxTotal(const PosOrderItem &item)
{
    // Both discounts are amounts for the whole line, so they come off after the multiplication. A
    // price of 12.10, a quantity of 2 and a discount of 2.20 give 24.20 - 2.20 = 22.00.
    const double base = roundDouble(item.price * double(item.quantity) - item.discount - item.discountPromo);
    // Each VAT entry of the line is counted on the same full base. With two such entries the base
    // is therefore added twice, once under each tax.
    for (const PosTaxData &tax : item.taxData) {
        if (tax.taxType != TaxType::valueAdded)
            continue;
        // The VAT contained in the base, as the line's own arithmetic takes
        // it (a rate of -100 % or below contains none, rather than an
        // infinite amount that would spoil the rate's whole entry).
        addTax(tax, PosOrderItem::calculateSingleTax(base, tax), base);
    }
}

void CashShiftReport::addTax(const PosTaxData &tax, double amount, double base)
{
    PosTaxData::addTo(taxData, tax, amount, base);
}

// Builds all rows in a local list in the order they are printed: date, sales figures, invoice
// numbers, then the sections for groups, payments, tips, taxes and indoor or outdoor sales.
// `content` keeps its old rows until the new list is complete.
void CashShiftReport::fillContent(QStringView languageCode, bool showGuests)
{
    using ReportRow = CashShiftReportRow;
    const ReportLanguage lang = reportLanguage(languageCode);
    QList<ReportRow> rows;
    // Starts a section with a separator and a heading, which appear even when the list is none or
    // empty. Callers that pass std::nullopt append the section's rows themselves right afterwards.
    auto section = [&](const ReportLabel &heading, const std::optional<QList<ReportRow>> &list) {
        rows.append(ReportRow::line());
        rows.append(ReportRow::heading(heading.in(lang)));
        if (list)
            rows.append(*list);
    };

    rows.append(ReportRow::line());
    rows.append(ReportRow::value(label::date.in(lang), date));
    rows.append(ReportRow::line());
    rows.append(ReportRow::value(label::total.in(lang), reportAmount(total)));
    rows.append(ReportRow::value(label::qty.in(lang), count(qty)));
    rows.append(ReportRow::value(label::clients.in(lang), count(clients)));
    rows.append(ReportRow::value(label::avg.in(lang), reportAmount(avg)));
    rows.append(ReportRow::value(label::discounts.in(lang), reportAmount(discounts)));
    if (showGuests) {
        rows.append(ReportRow::value(label::guests.in(lang), count(guests)));
        // Without guests the row shows a zero amount, as the division would give infinity or no
        // number. A total of 150.00 with 60 guests gives 2.50.
        rows.append(ReportRow::value(label::salePerGuest.in(lang),
            guests < 1 ? reportAmount(0) : reportAmount(total / double(guests))));
    }
    // Here and in the next row the amount goes into the first value column and the number of
    // orders into the second.
    rows.append(ReportRow::value(label::removed.in(lang), reportAmount(totalRemoved), count(qtyRemoved)));
    rows.append(ReportRow::value(label::canceled.in(lang), reportAmount(totalCanceled), count(qtyCanceled)));
    rows.append(ReportRow::line());
    rows.append(ReportRow::value(label::firstNum.in(lang), firstNum));
    rows.append(ReportRow::value(label::lastNum.in(lang), lastNum));
    section(label::groups, menuGroups);
    section(label::payments, paymentTypes);
    section(label::tips, tips);
    section(label::taxes, std::nullopt);
    // The tax entries are not report rows yet, so they are converted here. The label is the rate
    // alone: two entries with the same rate print as two rows with the same label.
    for (const PosTaxData &tax : taxData)
        rows.append(ReportRow::value(reportAmount(tax.percent), reportAmount(tax.amount)));
    // Both rows of this section are printed even when their figures are zero.
    section(label::sections, std::nullopt);
    rows.append(ReportRow::value(label::indoors.in(lang), reportAmount(indoorTotal), count(indoorQty)));
    rows.append(ReportRow::value(label::outdoors.in(lang), reportAmount(outdoorTotal), count(outdoorQty)));
    // Replaces the earlier rows instead of adding to them, so repeated calls do not pile up.
    content = std::move(rows);
}

const Fields<CashShiftReport> &CashShiftReport::fields()
{
    using R = CashShiftReport;
    // `content` is mapped next to the figures, so the JSON form can hold both the raw numbers and
    // the rows last laid out from them.
    static const Fields<R> f {
        real("total", &R::total),
        integer("qty", &R::qty),
        integer("clients", &R::clients),
        integer("guests", &R::guests),
        real("avg", &R::avg),
        real("discounts", &R::discounts),
        integer("qtyCanceled", &R::qtyCanceled),
        real("totalCanceled", &R::totalCanceled),
        integer("qtyRemoved", &R::qtyRemoved),
        real("totalRemoved", &R::totalRemoved),
        text("firstNum", &R::firstNum),
        text("lastNum", &R::lastNum),
        optionalList("menuGroups", &R::menuGroups),
        optionalList("paymentTypes", &R::paymentTypes),
        optionalList("tips", &R::tips),
        list("taxData", &R::taxData),
        integer("indoorQty", &R::indoorQty),
        real("indoorTotal", &R::indoorTotal),
        integer("outdoorQty", &R::outdoorQty),
        real("outdoorTotal", &R::outdoorTotal),
        text("date", &R::date),
        optionalList("content", &R::content),
    };
    return f;
}

} // namespace quelby

/*
 * Turns a cash-shift report, a couriers report or a fixed test pattern into the bytes a receipt
 * printer is sent. Both reports take the same path: a generator is opened for the paper size, the
 * heading is printed, the report fills its own rows, and those rows are laid out before the feed
 * and cut. Filling has to come before layout, because the rows are read from the report's content.
 * The report passed in is therefore changed by printing it.
 */
#include "printer/report_layout.h"

#include "printer/esc_pos_generator.h"
#include "printer/print_text.h"
#include "printer/print_texts.h"

namespace quelby {

namespace {

void title(EscPosGenerator &gen, const PrintContext &context, const char *heading)
{
    gen.text(prepareText(context.restaurantName()), PrintStyle::big(PrintAlign::center), 1);
    gen.text(prepareText(context.text(heading)), PrintStyle::tall(), 1);
}

// The flags are tested in order, so a row marked as a line prints a rule even if it also has a
// title. The widths in each printed row add up to twelve: 6 + 6 with one figure, 6 + 2 + 4 with
// two.
void rows(EscPosGenerator &gen, const QList<CashShiftReportRow> &content)
{
    for (const CashShiftReportRow &row : content) {
        if (row.isLine) {
            gen.rule(1);
        } else if (row.isTitle) {
            gen.text(prepareText(row.title), PrintStyle::plain(), 1);
        } else if (row.col2.isEmpty()) {
            // Figures, dates and order numbers are never cut: the title
            // wraps instead.
            gen.row({{6, prepareText(row.title), PrintStyle::plain()},
                {6, row.col1, PrintStyle::aligned(PrintAlign::right), true}});
        } else {
            // The second figure stands in the middle and the first at the right edge, so col1 ends
            // at the same edge in both layouts.
            gen.row({{6, prepareText(row.title), PrintStyle::plain()},
                {2, row.col2, PrintStyle::aligned(PrintAlign::right), true},
                {4, row.col1, PrintStyle::aligned(PrintAlign::right), true}});
        }
    }
}

} // namespace

QByteArray buildCashShiftReport(
    const PrintContext &context, const PrinterSettings &printer, CashShiftReport &report)
{
    EscPosGenerator gen(printer.paperSize);
    title(gen, context, print_texts::kDailyResume);
    // Without a point-of-sale configuration the guest rows are not asked for.
    report.fillContent(context.languageCode(), context.posConfig && context.posConfig->showGuestCount);
    // A report whose content is still unset prints as a heading with no rows.
    rows(gen, report.content.value_or(QList<CashShiftReportRow>()));
    gen.feed();
    gen.cut();
    return gen.take();
}

QByteArray buildCouriersReport(
    const PrintContext &context, const PrinterSettings &printer, CouriersReport &report)
{
    QMap<QString, QString> names;
    // If an id occurs twice, the later name replaces the earlier one.
    for (const PosUser &user : context.waiters)
        names.insert(user.id, user.name);
    EscPosGenerator gen(printer.paperSize);
    title(gen, context, print_texts::kCouriersReport);
    report.fillContent(context.languageCode(), names, context.paymentTypes);
    rows(gen, report.content.value_or(QList<CashShiftReportRow>()));
    gen.feed();
    gen.cut();
    return gen.take();
}

QByteArray buildTestPage(PrinterPaperSize paper)
{
    EscPosGenerator gen(paper);
    gen.text(QStringLiteral(
        "Regular: aA bB cC dD eE fF gG hH iI jJ kK lL mM nN oO pP qQ rR sS tT uU vV wW xX yY zZ"));
    gen.text(QStringLiteral("Bold text"), {.bold = true});
    gen.text(QStringLiteral("Reverse text"), {.reverse = true});
    gen.text(QStringLiteral("Underlined text"), {.underline = true}, 1);
    gen.text(QStringLiteral("Align left"), PrintStyle::aligned(PrintAlign::left));
    gen.text(QStringLiteral("Align center"), PrintStyle::aligned(PrintAlign::center));
    gen.text(QStringLiteral("Align right"), PrintStyle::aligned(PrintAlign::right), 1);
    const PrintStyle column {.align = PrintAlign::center, .underline = true};
    gen.row({{3, QStringLiteral("col3"), column}, {6, QStringLiteral("col6"), column},
        {3, QStringLiteral("col3"), column}});
    gen.text(QStringLiteral("Text size 200%"), PrintStyle::big());
    // Eleven digits are given; the twelfth of a UPC-A code is a check digit derived from them,
    // here 3.
    gen.barcodeUpcA(QStringLiteral("12345678904"));
    gen.feed();
    gen.cut();
    return gen.take();
}

} // namespace quelby

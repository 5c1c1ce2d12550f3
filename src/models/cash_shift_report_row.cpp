/*
 * Builds the three kinds of report row and ties their members to JSON keys. Each builder starts
 * from a default row and sets only what its kind needs.
 */
#include "models/cash_shift_report_row.h"

namespace quelby {

CashShiftReportRow CashShiftReportRow::line()
{
    CashShiftReportRow row;
    row.isLine = true;
    return row;
}

CashShiftReportRow CashShiftReportRow::heading(const QString &title)
{
    CashShiftReportRow row;
    row.title = title;
    row.isTitle = true;
    return row;
}

// Both flags stay false, which is what sets a value row apart from a separator or a heading.
CashShiftReportRow CashShiftReportRow::value(const QString &title, const QString &col1, const QString &col2)
{
    CashShiftReportRow row;
    row.title = title;
    row.col1 = col1;
    row.col2 = col2;
    return row;
}

const Fields<CashShiftReportRow> &CashShiftReportRow::fields()
{
    using R = CashShiftReportRow;
    static const Fields<R> f {
        text("col1", &R::col1),
        text("title", &R::title),
        text("col2", &R::col2),
        boolean("isLine", &R::isLine),
        boolean("isTitle", &R::isTitle),
    };
    return f;
}

} // namespace quelby

#pragma once

#include "models/helpers/record.h"

namespace quelby {

// One printable row of a report: a separator line, a section heading, or a
// label (`title`) with its value (`col1`) and an optional second value
// (`col2`, a count) printed between them.
struct CashShiftReportRow : JsonRecord<CashShiftReportRow>
{
    QString col1;
    QString title;
    QString col2;
    bool isLine = false;
    bool isTitle = false;

    static CashShiftReportRow line();
    static CashShiftReportRow heading(const QString &title);
    static CashShiftReportRow value(
        const QString &title, const QString &col1, const QString &col2 = QString());

    static const Fields<CashShiftReportRow> &fields();
    bool operator==(const CashShiftReportRow &) const = default;
};

} // namespace quelby

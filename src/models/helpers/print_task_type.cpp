/*
 * Maps print task types and invoice print choices to the fixed names shown in log lines.
 */
#include "models/helpers/print_task_type.h"

using namespace Qt::StringLiterals;

namespace quelby {

QString printTaskTypeText(PrintTaskType type)
{
    // There is no default label, so a compiler that checks enum switches can point out an
    // enumerator added without a text.
    switch (type) {
    case PrintTaskType::receipt:
        return u"PrintTaskType.receipt"_s;
    case PrintTaskType::kitchen:
        return u"PrintTaskType.kitchen"_s;
    case PrintTaskType::report:
        return u"PrintTaskType.report"_s;
    case PrintTaskType::cashDrawer:
        return u"PrintTaskType.cashDrawer"_s;
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return {};
}

QString invoicePrintText(InvoicePrint value)
{
    switch (value) {
    case InvoicePrint::none:
        return u"InvoicePrint.none"_s;
    case InvoicePrint::print:
        return u"InvoicePrint.print"_s;
    case InvoicePrint::extended:
        return u"InvoicePrint.extended"_s;
    case InvoicePrint::email:
        return u"InvoicePrint.email"_s;
    }
    return {};
}

} // namespace quelby

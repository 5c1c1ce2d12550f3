#pragma once

#include "models/pos_cash_shift.h"
#include "models/printer_settings.h"

#include <QCoroTask>
#include <QPointer>

class QWidget;

namespace quelby {

class ProviderTree;

// What follows a stored close of the cash shift: the empty orders of the
// bar-mode tables go, the shift report is queued on every receipt printer,
// and the sign-in replaces the whole stack once the last report is printed
// or has failed (at once without a receipt printer or a report). It needs
// nothing of the form that started it; a failure of a step is logged and
// shown, and the closing goes on, so the till always ends on the sign-in.
class CashShiftClosing
{
public:
    // `context` is any widget under the application's navigator.
    static QCoro::Task<> finish(
        ProviderTree &providers, QPointer<QWidget> context, PosCashShift shift, QList<PrinterSettings> printers);
    // Forgets the waiters and starts the sign-in afresh in place of every page.
    static void toLogin(ProviderTree &providers, QWidget *context);

    CashShiftClosing() = delete;
};

} // namespace quelby

/*
 * Carries the till from a stored close to the sign-in. The steps run in order inside one
 * coroutine, and a failed step is reported and passed over. The way to the sign-in hangs on the
 * last print task's callback, or is taken directly when there is nothing to print. The widget is
 * held weakly because it may go between steps, while the providers are held by reference and have
 * to outlive both the coroutine and that callback.
 */
#include "screens/cash_shift/cash_shift_closing.h"

#include "helpers/async.h"
#include "models/helpers/print_task_report.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/login/step_failure.h"
#include "sync/sync_provider.h"
#include "widget/dialogs.h"
#include "widget/login_screen_arg.h"
#include "widget/navigator_helper.h"
#include "widget/route_names.h"
#include "widget/snack_bar.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kWhere = u"CashShiftCloseForm _save"_s;

// Logs a failed step and shows it; the closing goes on.
void reportStep(QWidget *context, std::exception_ptr failure)
{
    const QString text = reportStepFailure(kWhere, failure);
    if (context)
        SnackBar::open(context, text);
}

} // namespace

QCoro::Task<> CashShiftClosing::finish(
    ProviderTree &providers, QPointer<QWidget> context, PosCashShift shift, QList<PrinterSettings> printers)
{
    QStringList barTables;
    for (const PosTable &table : providers.restaurant().tables()) {
        if (table.enableBarMode)
            barTables.append(table.id);
    }
    OrdersProvider *orders = providers.dependent<OrdersProvider>();
    if (!barTables.isEmpty() && orders) {
        std::exception_ptr failure;
        try {
            co_await orders->closeEmptyBarOrders(barTables);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            reportStep(context, failure);
    }

    if (printers.isEmpty()) {
        toLogin(providers, context);
        co_return;
    }
    std::optional<CashShiftReport> report;
    std::exception_ptr failure;
    try {
        // The paper shows the shift as stored now, with what a sync round
        // gave it since the form read it.
        const std::optional<PosCashShift> stored
            = co_await providers.restaurant().shifts().getCashShift(shift.lid);
        // If the shift is not found, the copy handed in by the caller is reported instead.
        if (stored)
            shift = *stored;
        report = co_await providers.restaurant().reports().getCashShiftReport(shift);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportStep(context, failure);
    // Empty after a failed read of either the shift or its report; no callback would then ever
    // lead to the sign-in, so it is opened here.
    if (!report) {
        toLogin(providers, context);
        co_return;
    }
    ProviderTree *tree = &providers;
    for (qsizetype i = 0; i < printers.size(); ++i) {
        PrintTaskCallback done;
        // With three printers, tasks 0 and 1 get an empty callback and task 2 carries the way to
        // the sign-in. Giving it to each task would restart the sign-in three times.
        if (i == printers.size() - 1)
            done = [tree, context] { toLogin(*tree, context); };
        providers.sync().addOrderToPrint(
            std::make_shared<PrintTaskReport>(*report, printers.at(i).id.value_or(0), done));
    }
}

void CashShiftClosing::toLogin(ProviderTree &providers, QWidget *context)
{
    // Comes before the check of the widget, so the waiters are forgotten even when nothing is left
    // to navigate from.
    providers.session().clearWaiters();
    if (!context)
        return;
    dismissFormDialog(context);
    fireAndForget(NavigatorHelper::clearStackAndGo(context, routes::login, LoginScreenArg {}),
        u"CashShiftCloseForm _toLogin"_s);
}

} // namespace quelby

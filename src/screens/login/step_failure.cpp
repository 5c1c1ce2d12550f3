/*
 * Turns what the sign-in steps throw into a log entry and a text for staff, and wraps the
 * coroutines of the forms around that. runPinCheck() builds on runFormStep(), which reports
 * through reportStepFailure() as readStaff() does. The form may be dropped during a wait, so each
 * coroutine holds it in a QPointer and tests it before using it again.
 */
#include "screens/login/step_failure.h"

#include "db/database_exception.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "orders/engine_refusals.h"
#include "providers/restaurant_provider.h"
#include "widget/snack_bar.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace quelby {

QString reportStepFailure(const QString &where, std::exception_ptr error, bool networkApart)
{
    // Rethrowing lets the handlers sort the failure by type; `error` must not be null, which
    // std::rethrow_exception does not allow.
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseException &e) {
        loge(where + u" DatabaseException"_s, e.message, LogHelper::currentStack());
        return QCoreApplication::translate("StepFailure", "An error occured while recieving data");
    } catch (const NetworkException &e) {
        // `networkApart` changes only the tag in the log, not the text returned.
        loge(where + (networkApart ? u" NetworkException"_s : u" error"_s), e.toString(),
            LogHelper::currentStack());
        // Staff read the catalogue's sentence; the details (an answer's
        // start, an address) are for the log.
        return AppLocalizations::current().networkError(e.message);
    } catch (const std::exception &e) {
        loge(where + u" error"_s, refusalCode(e), LogHelper::currentStack());
        // A refusal code reads as its sentence; a text of the form's own is
        // shown as it is.
        return refusalTextOr(e);
    } catch (...) {
        loge(where + u" error"_s, u"unknown exception"_s, LogHelper::currentStack());
        return u"unknown exception"_s;
    }
}

// `where` and `step` are taken by value, so they live in the coroutine across the wait.
QCoro::Task<std::optional<bool>> runFormStep(QWidget *form, QString where, QCoro::Task<bool> step)
{
    QPointer<QWidget> shown(form);
    std::exception_ptr failure;
    try {
        const bool result = co_await std::move(step);
        co_return std::optional<bool>(result);
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = reportStepFailure(where, failure);
    if (shown)
        SnackBar::open(shown, text);
    // An empty answer is not false: it says the step failed and its text was already shown.
    co_return std::optional<bool>();
}

QCoro::Task<> runPinCheck(QWidget *form, QString where, QCoro::Task<bool> checking,
    std::function<void(bool busy)> setBusy, std::function<void()> onConfirmed, QString refused)
{
    QPointer<QWidget> shown(form);
    QCoro::Task<std::optional<bool>> running = runFormStep(form, std::move(where), std::move(checking));
    const std::optional<bool> matches = co_await std::move(running);
    // Tested first, because `setBusy` and `onConfirmed` may reach into the form.
    if (!shown)
        co_return;
    setBusy(false);
    // An empty optional equals neither true nor false, so after a failure the form becomes idle
    // and no refusal is added.
    if (matches == true) {
        if (onConfirmed)
            onConfirmed();
    } else if (matches == false) {
        SnackBar::open(shown, refused);
    }
}

QCoro::Task<bool> readStaff(QWidget *form, RestaurantProvider &restaurant, QString where, bool &loading,
    bool &error, std::function<void()> refresh)
{
    QPointer<QWidget> shown(form);
    loading = true;
    error = false;
    refresh();
    std::exception_ptr failure;
    try {
        QCoro::Task<> reading = restaurant.getWaiters();
        co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        reportStepFailure(where, failure);
    // `loading` and `error` refer to fields of the form, so they may not be written once it has
    // gone.
    if (!shown)
        co_return false;
    if (failure) {
        loading = false;
        error = true;
        refresh();
        co_return false;
    }
    co_return true;
}

} // namespace quelby

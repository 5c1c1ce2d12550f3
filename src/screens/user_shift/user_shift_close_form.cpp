/*
 * Looks up the acting user's open shift when the form is first shown, then closes that shift on
 * request. Both steps are coroutines that run while _busy is set, and each checks a QPointer after
 * its wait because the form may be deleted meanwhile. A successful save() removes the waiter from
 * the session and goes to the login route.
 */
#include "screens/user_shift/user_shift_close_form.h"

#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/cash_shift/current_time.h"
#include "screens/cash_shift/shift_form_parts.h"
#include "services/app_context.h"
#include "stores/shift_store.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/login_screen_arg.h"
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

UserShiftCloseForm::UserShiftCloseForm(AppContext &context, ProviderTree &providers, bool isDialog, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _isDialog(isDialog)
    , _pages(new QStackedWidget)
    , _footers(new QStackedWidget)
    , _closingTime(Theme::label(QString(), 18, Theme::text))
    , _clock(new CurrentTime(context.clock()))
    , _finish(new SmallButton({.action = [this] { fireAndForget(save(), u"UserShiftCloseForm _save"_s); },
          .style = BtnStyle::red,
          .fontSize = 18}))
{
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(20, 20, 20, 10);
    column->addWidget(ShiftFormParts::clockRow(_closingTime, _clock));
    column->addStretch();
    // Both stacks use index 0 for idle and 1 for busy, the order setBusy() relies on: fields with
    // the button, or loader with a blank footer.
    _pages->addWidget(fields);
    _pages->addWidget(ShiftFormParts::loaderPage());
    _footers->addWidget(_finish);
    _footers->addWidget(new QWidget);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_pages, 1);
    layout->addWidget(ShiftFormParts::footer(_footers));
    if (_isDialog)
        setMaximumWidth(kDialogWidth);
    followLanguage(this, [this] { retranslate(); });
    // Busy before the lookup begins, so save() returns at once until loadOpenShift() is through.
    // Otherwise an early press would report no open shift although one exists.
    setBusy(true);
    ShiftFormParts::whenFirstShown(
        this, [this] { fireAndForget(loadOpenShift(), u"UserShiftCloseForm _getOpenUserShift"_s); });
}

void UserShiftCloseForm::retranslate()
{
    _closingTime->setText(tr("Closing time"));
    _finish->setText(tr("Finish"));
}

void UserShiftCloseForm::setBusy(bool busy)
{
    _busy = busy;
    _pages->setCurrentIndex(busy ? 1 : 0);
    _footers->setCurrentIndex(busy ? 1 : 0);
}

QCoro::Task<> UserShiftCloseForm::loadOpenShift()
{
    QPointer<UserShiftCloseForm> shown(this);
    const auto found = co_await ShiftFormParts::read(this, u"UserShiftCloseForm _getOpenUserShift"_s,
        _providers.restaurant().shifts().getOpenUserShift(ShiftFormParts::actingUserId()));
    if (!shown)
        co_return;
    // Without a result _shift stays empty and save() reports that there is nothing to finish. The
    // form leaves the busy state either way.
    if (found)
        _shift = *found;
    setBusy(false);
}

QCoro::Task<> UserShiftCloseForm::save()
{
    if (_busy)
        co_return;
    setBusy(true);
    QPointer<UserShiftCloseForm> shown(this);
    ProviderTree &providers = _providers;
    // Failures are collected here and handled in one place after the try block. The code
    // "row_ambiguous" becomes the message about several shifts, "shift_not_found" the one about no
    // open shift, and another code is passed on unchanged.
    std::exception_ptr failure;
    try {
        // An empty _shift takes the same path as a refusal by the store, so the form is released
        // and the message shown in both cases.
        if (!_shift)
            throw HandledException(tr("You have no open shift to finish."));
        co_await providers.restaurant().shifts().closeUserShift(*_shift);
    } catch (const HandledException &e) {
        // The store stored nothing: the shift is no longer running (ended
        // elsewhere), or cannot be told apart from another.
        failure = std::make_exception_ptr(HandledException(e.code == u"row_ambiguous"_s
                ? tr("Several open shifts match yours; nothing was finished.")
                : e.code == u"shift_not_found"_s ? tr("You have no open shift to finish.")
                                                 : e.code));
    } catch (...) {
        // Other exceptions are kept as they are, with their own type, for showFailure().
        failure = std::current_exception();
    }
    if (failure) {
        if (shown)
            setBusy(false);
        co_return ShiftFormParts::showFailure(shown, u"UserShiftCloseForm _save"_s, failure);
    }
    if (!shown)
        co_return;
    // Comes after the store has accepted the end, so a failed closing leaves the signed-in waiters
    // as they were.
    providers.session().removeWaiter(_shift->userId);
    // Must be found before the dialog is dismissed, because the search starts from this form; the
    // navigation below needs the result.
    QWidget *where = Navigator::of(this);
    if (_isDialog)
        dismissFormDialog(this);
    // It stays busy: the sign-in takes its place.
    fireAndForget(NavigatorHelper::clearStackAndGo(where, routes::login, LoginScreenArg {}),
        u"UserShiftCloseForm _toLogin"_s);
}

} // namespace quelby

/*
 * Runs the sign-in as a chain of steps: setStep() records the step and puts up its part, and the
 * callbacks of the parts choose the next one. An online start goes from the version check through
 * checkSession() to the synchronisation, then to the PIN and the shift checks of onPinConfirmed(),
 * until finished() replaces the page with the route for the role. The coroutines are started
 * detached, so after a wait they test a QPointer to the screen before they touch its members. A
 * failure is logged and shown in a message dialog.
 */
#include "screens/login/login_screen.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_user_shift.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/app_root.h"
#include "screens/cash_shift/cash_shift_add_form.h"
#include "screens/login/login_form.h"
#include "screens/login/step_failure.h"
#include "screens/login/sync_process.h"
#include "screens/login/user_form.h"
#include "screens/login/version_check.h"
#include "screens/pin/pin_check_form.h"
#include "screens/pin/pin_set_form.h"
#include "screens/user_shift/user_shift_add_form.h"
#include "widget/dialogs.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/route_names.h"
#include "widget/wide_watcher.h"

#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The role the sign-in ends for: the current waiter's, else the session's.
Role currentRole()
{
    // The waiter goes first: a courier chosen as waiter under a session with the role user gives
    // courier, and so the courier's page.
    if (const std::optional<PosUser> &waiter = SessionProvider::waiter())
        return waiter->roleId;
    if (const std::optional<PosSession> &session = SessionProvider::session())
        return session->roleId;
    // With neither waiter nor session the plain user role applies, for which onPinConfirmed()
    // wants an open cash shift.
    return Role::user;
}

} // namespace

LoginScreen::Parts LoginScreen::parts(AppContext &context, ProviderTree &providers)
{
    // The lambdas are kept in the screen and run long after this call, so they hold pointers to
    // the context and the providers; both must outlive the screen.
    AppContext *ctx = &context;
    ProviderTree *tree = &providers;
    Parts parts;
    parts.version = [ctx, tree](std::function<void(bool)> onOk) -> QWidget * {
        return new VersionCheck(*ctx, *tree, std::move(onOk));
    };
    parts.login = [ctx, tree](std::function<void(const QString &)> onLogin,
                      std::function<void(const QString &)> setLocale) -> QWidget * {
        return new LoginForm(*ctx, *tree, std::move(onLogin), std::move(setLocale));
    };
    parts.sync
        = [ctx, tree](Done onDone) -> QWidget * { return new SyncProcess(*ctx, *tree, std::move(onDone)); };
    parts.user
        = [ctx, tree](const QString &userId, std::function<void(const QString &, bool)> onUser) -> QWidget * {
        return new UserForm(*ctx, *tree, userId, std::move(onUser));
    };
    parts.pinCheck = [ctx, tree](const QString &userId, Done onConfirmed) -> QWidget * {
        return new PinCheckForm(*ctx, *tree, userId, std::move(onConfirmed));
    };
    parts.pinSet = [ctx, tree](Done onConfirmed) -> QWidget * {
        return new PinSetForm(*ctx, *tree, std::move(onConfirmed));
    };
    parts.cashShiftForm = [ctx, tree](Done onSave) -> QWidget * {
        return new CashShiftAddForm(*ctx, *tree, std::move(onSave), true);
    };
    parts.userShiftForm = [ctx, tree](Done onSave) -> QWidget * {
        return new UserShiftAddForm(*ctx, *tree, std::move(onSave), true);
    };
    return parts;
}

LoginScreen::LoginScreen(
    AppContext &context, ProviderTree &providers, const LoginScreenArg &arg, QWidget *parent)
    : LoginScreen(providers, parts(context, providers), arg, parent)
{ }

// Takes the builders from outside, so the flow can run with other parts than the application's.
// Each builder whose step can be reached must be set, since they are called without a test and an
// empty std::function throws.
LoginScreen::LoginScreen(ProviderTree &providers, Parts parts, const LoginScreenArg &arg, QWidget *parent)
    : StartFrame(parent)
    , _providers(providers)
    , _parts(std::move(parts))
    , _arg(arg)
{
    // The first setStep() below emits stepChanged() while nobody outside can be connected yet; a
    // caller learns the first step from step().
    logd(u"LoginScreen initState offline: "_s + (arg.offline ? u"true"_s : u"false"_s));
    if (arg.offline) {
        _offline = true;
        setStep(kLoading);
        // From the event loop, once the page stands in the navigator.
        QTimer::singleShot(0, this, [this] { startCheckSession(true); });
    } else {
        // Provisional: the version part reports the mode with its callback, and checkSession()
        // stores that one. If it reports true, the sign-in ends on the offline orders page
        // although it began online.
        _offline = false;
        setStep(kVersion);
    }
    logd(u"LoginScreen initState"_s);
}

LoginScreen::~LoginScreen() = default;

void LoginScreen::startCheckSession(bool offline)
{
    fireAndForget(checkSession(offline), u"LoginScreen _checkSession"_s);
}

QCoro::Task<> LoginScreen::checkSession(bool offline)
{
    logd(u"LoginScreen _checkSession"_s);
    QPointer<LoginScreen> self(this);
    QString failure;
    bool databaseFailure = false;
    try {
        QCoro::Task<std::optional<PosSession>> checking = _providers.session().checkSession();
        const std::optional<PosSession> session = co_await std::move(checking);
        if (!self)
            co_return;
        // Taken over only once the session could be read; after a failure the earlier mode stands.
        _offline = offline;
        // A session without a restaurant counts as no session, since the form is what binds the
        // account to one.
        if (session && !session->restaurantId.isEmpty()) {
            setStep(kSync);
        } else {
            logd(u"LoginScreen session is null"_s);
            setStep(kLogin);
            // Dropped here by the server's refusal: why the sign-in is asked again.
            if (_arg.sessionEnded)
                showError(tr("Your session has ended; sign in again"));
        }
        co_return;
    } catch (const DatabaseException &) {
        // Reported before the screen is tested, so the failure reaches the log even when the page
        // has gone in the meantime.
        failure = reportStepFailure(u"LoginScreen _checkSession"_s, std::current_exception());
        databaseFailure = true;
    } catch (...) {
        failure = reportStepFailure(u"LoginScreen _checkSession"_s, std::current_exception());
    }
    // Coming from the version check the step is still kVersion here: a database failure moves on
    // to the form, while another failure leaves the version part on show. Coming from an offline
    // start the step is kLoading, and both lead to the form.
    if (!self)
        co_return;
    showError(failure);
    // A page left busy would offer no way on: the sign-in form does.
    if (databaseFailure || _step == kLoading)
        setStep(kLogin);
}

void LoginScreen::onLogin(const QString &userId)
{
    // Kept through the synchronisation, so that kPinCheck opens with the PIN entry of the account
    // that has just signed in.
    _selectedUserId = userId;
    setStep(kSync);
}

void LoginScreen::onSync()
{
    // Read afresh, because the form may have stored a new session since checkSession(). If there
    // is none by now, the sign-in begins again at the form.
    const std::optional<PosSession> session = SessionProvider::session();
    if (!session) {
        setStep(kLogin);
        return;
    }
    // Only a switch of mode: neither the user choice nor the PIN.
    if (_arg.skipPin) {
        startPinConfirmed();
        return;
    }
    // Tested before the argument's user: without a PIN there is nothing to check, so one is
    // created first, and its confirmation leads to the shift checks without passing kPinCheck.
    if (session->pin.isEmpty()) {
        setStep(kPinSet);
        return;
    }
    // A user named by the argument takes precedence over the one left by onLogin(); an empty id
    // leaves that one selected.
    if (!_arg.userId.isEmpty())
        _selectedUserId = _arg.userId;
    setStep(kPinCheck);
}

void LoginScreen::onUser(const QString &userId, bool skipPin)
{
    // Set before setStep(), because showPinCheck() builds the entry for this id.
    _selectedUserId = userId;
    if (skipPin) {
        startPinConfirmed();
        return;
    }
    // The user choice calls this while kPinCheck is already the step, so setStep() only exchanges
    // the PIN entry and emits no stepChanged().
    setStep(kPinCheck);
}

void LoginScreen::startPinConfirmed()
{
    fireAndForget(onPinConfirmed(), u"LoginScreen _onPinConfirmed"_s);
}

QCoro::Task<> LoginScreen::onPinConfirmed()
{
    // Leaves the PIN part at once, so that a second confirmation from it is no longer heard and
    // cannot start the checks twice.
    setStep(kLoading);
    QPointer<LoginScreen> self(this);
    QString failure;
    try {
        const Role role = currentRole();
        RestaurantProvider &restaurant = _providers.restaurant();

        // Reservation and courier go on without a cash shift, but the waiter shift below is
        // required of them too.
        if (role != Role::reservation && role != Role::courier) {
            QCoro::Task<std::optional<PosCashShift>> reading = restaurant.shifts().getOpenCashShift();
            const std::optional<PosCashShift> cashShift = co_await std::move(reading);
            if (!self)
                co_return;
            // The dialog or the page takes over from here; this coroutine does not resume after
            // the form is saved.
            if (!cashShift) {
                askForShift([] { return tr("Start cash shift"); }, _parts.cashShiftForm, std::nullopt,
                    routes::shiftAdd);
                co_return;
            }
        }

        // The same precedence as in currentRole(), so the shift belongs to the person whose role
        // was tested above.
        QString userId;
        if (const std::optional<PosUser> &waiter = SessionProvider::waiter())
            userId = waiter->id;
        else if (const std::optional<PosSession> &session = SessionProvider::session())
            userId = session->id;
        QCoro::Task<std::optional<PosUserShift>> reading = restaurant.shifts().getOpenUserShift(userId);
        const std::optional<PosUserShift> userShift = co_await std::move(reading);
        if (!self)
            co_return;
        if (!userShift) {
            const std::optional<PosRestaurant> &loaded = restaurant.restaurant();
            // A restaurant that is not loaded or has no experimental block counts as switched off,
            // and the shift is then added silently.
            const bool salary = loaded && loaded->experimental && loaded->experimental->salary;
            if (salary) {
                askForShift([] { return tr("Start shift"); }, _parts.userShiftForm, kUserShiftDialogHeight,
                    routes::shiftUserAdd);
                co_return;
            }
            // Without the salary switch the shift opens without asking.
            PosUserShift shift;
            shift.id = 0;
            shift.lid = newTimeUuid();
            shift.userId = userId;
            shift.syncDate = 0;
            QCoro::Task<QString> adding = restaurant.shifts().addUserShift(shift);
            // Awaited before finished(): when adding fails, the handler below leads back to the
            // PIN and the first screen is not opened.
            co_await std::move(adding);
        }
        if (self)
            finished();
        co_return;
    } catch (...) {
        failure = reportStepFailure(u"LoginScreen _onPinConfirmed"_s, std::current_exception());
    }
    if (!self)
        co_return;
    showError(failure);
    // Back to the PIN, from where the checks can run again.
    setStep(kPinCheck);
}

void LoginScreen::askForShift(const std::function<QString()> &title,
    const std::function<QWidget *(Done)> &makeForm, std::optional<int> height, const QString &route)
{
    // In a narrow window the route takes the place of this page, so neither the form nor the
    // callbacks below are made.
    if (!WideWatcher::isWide(this)) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->replace(route);
        return;
    }
    // The dialog is not awaited and its callbacks may come after the screen has gone, so they hold
    // it weakly.
    QPointer<LoginScreen> self(this);
    // Saved, the shift leads straight to the first screen; cancelled, back
    // to the PIN.
    QWidget *form = makeForm([self] {
        if (self)
            self->finished();
    });
    FormDialogOptions options;
    options.titleText = title;
    options.width = kShiftDialogWidth;
    options.height = height;
    options.cancelCallback = [self] {
        if (self)
            self->setStep(kPinCheck);
    };
    fireAndForget(showFormDialog(this, title(), form, std::move(options)), u"LoginScreen shift dialog"_s);
}

QString LoginScreen::finalRoute() const
{
    switch (currentRole()) {
    case Role::courier:
        return routes::courierOrders;
    case Role::kitchen:
        return routes::kitchenOrders;
    case Role::reservation:
        return routes::reservations;
    default:
        break;
    }
    // Reached by the roles without a page of their own. Offline goes before the queue setting:
    // offline with queue gives orders, online with queue gives queueApi, online without it gives
    // ordersApi.
    if (_offline)
        return routes::orders;
    return _arg.queue ? routes::queueApi : routes::ordersApi;
}

void LoginScreen::finished()
{
    Navigator *navigator = Navigator::of(this);
    // Outside a navigator there is no page to replace, and the step stays as it is.
    if (!navigator)
        return;
    navigator->replace(finalRoute());
}

void LoginScreen::setStep(const QString &step)
{
    if (step == _step) {
        // Another user chosen: that user's PIN entry.
        if (step == kPinCheck)
            showPinCheck();
        return;
    }
    // The order matters: showStepPart() picks the builder by _step, and the signal comes last so
    // that its listeners find the new part in stepPart().
    _step = step;
    showStepPart();
    emit stepChanged(step);
}

void LoginScreen::showStepPart()
{
    dropPart(_part);
    // The PIN entry sits inside the dropped part and goes with it. Deletion is deferred, so the
    // QPointer would still point to the old entry if it were not cleared here.
    _pinCheck = nullptr;

    // One holder for whatever the step shows, so that a single dropPart() removes it all, on
    // kPinCheck the user choice together with the PIN entry.
    auto *part = new QWidget;
    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    _part = part;
    // A dropped part that still calls back is not heard: only the part on
    // show moves the sign-in on.
    QPointer<LoginScreen> self(this);
    const QPointer<QWidget> owner(part);
    // Compares holders, not steps: a synchronisation part that finishes after its step was left
    // finds another holder in _part and is ignored, even if a new synchronisation is on show.
    const auto current = [self, owner] { return self && owner && self->_part == owner; };

    if (_step == kLoading) {
        layout->addWidget(new Loader, 0, Qt::AlignHCenter);
    } else if (_step == kVersion) {
        layout->addWidget(_parts.version([self, current](bool offline) {
            if (current())
                self->startCheckSession(offline);
        }));
    } else if (_step == kLogin) {
        layout->addWidget(_parts.login(
            [self, current](const QString &userId) {
                if (current())
                    self->onLogin(userId);
            },
            [self](const QString &languageCode) {
                // Tests only the screen, not the part, so the language is applied even if the form
                // has been left by then.
                if (self)
                    AppRoot::setLocale(self, QLocale(languageCode));
            }));
    } else if (_step == kSync) {
        layout->addWidget(_parts.sync([self, current] {
            if (current())
                self->onSync();
        }));
    } else if (_step == kPinCheck) {
        layout->addWidget(_parts.user(_selectedUserId, [self, current](const QString &userId, bool skip) {
            if (current())
                self->onUser(userId, skip);
        }));
    } else if (_step == kPinSet) {
        layout->addWidget(_parts.pinSet([self, current] {
            if (current())
                self->startPinConfirmed();
        }));
    }
    column()->addWidget(part);
    // Comes after the user choice is in the layout, so the PIN entry lands below it. With no user
    // selected nothing is added until onUser() brings an id.
    if (_step == kPinCheck)
        showPinCheck();
}

void LoginScreen::showPinCheck()
{
    // The old entry goes even when no new one follows, so a PIN is not typed for a user no longer
    // selected.
    if (_pinCheck) {
        dropPart(_pinCheck);
        _pinCheck = nullptr;
    }
    if (_selectedUserId.isEmpty() || !_part)
        return;
    QPointer<LoginScreen> self(this);
    // The entry of a user chosen earlier is not heard.
    auto shown = std::make_shared<QPointer<QWidget>>();
    // The callback must recognise its own form, which exists only when the builder has returned;
    // the shared holder is filled just after. A call during building finds it empty and has no
    // effect.
    QWidget *form = _parts.pinCheck(_selectedUserId, [self, shown] {
        if (self && *shown && self->_pinCheck == *shown)
            self->startPinConfirmed();
    });
    *shown = form;
    _pinCheck = form;
    _part->layout()->addWidget(form);
}

void LoginScreen::dropPart(QWidget *part)
{
    if (!part)
        return;
    // Taken out of the layout at once, so that the successor gets the space without waiting for
    // the deletion.
    if (QWidget *holder = part->parentWidget(); holder && holder->layout())
        holder->layout()->removeWidget(part);
    // Later, since the part may be calling back into this screen right now.
    part->hide();
    part->deleteLater();
}

void LoginScreen::showError(const QString &message)
{
    // Does not wait for the dialog to close: a caller changes the step right away, underneath the
    // message.
    fireAndForget(showMessageDialog(this, message, tr("ok")), u"LoginScreen message"_s);
}

} // namespace quelby

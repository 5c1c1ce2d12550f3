/*
 * Signs a user in and takes them to a restaurant, in one step or two. login() checks the fields,
 * gets a session, saves it and lists the restaurants: a single one goes straight to nextScreen(),
 * several bring up a chooser and turn the same button into "Continue", which runs continueLogin().
 * nextScreen() writes the restaurant into the session and calls the owner. _busy keeps the two
 * runs apart, _choosing tells which step is on, and redraw() derives the widgets' state from these
 * and _errors. The form can be deleted during any wait, so the coroutines test a QPointer before
 * touching it again.
 */
#include "screens/login/login_form.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/email_check.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "models/helpers/uuid_gen.h"
#include "network/restaurant_api.h"
#include "network/user_api.h"
#include "providers/provider_tree.h"
#include "providers/session_provider.h"
#include "widget/big_button.h"
#include "widget/dialogs.h"
#include "widget/lang_dropdown.h"
#include "widget/login_input.h"
#include "widget/navigator.h"
#include "widget/restore_button.h"
#include "widget/route_names.h"
#include "widget/theme.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The device id of a terminal that has none stored: the identifier file's,
// else a new one.
QString deviceIdFromFile()
{
    // A new id is only returned here, not stored; the callers save it, otherwise the next call
    // would make another one.
    const QString stored = SessionProvider::getDeviceID();
    return stored.isEmpty() ? newTimeUuid() : stored;
}

} // namespace

LoginForm::LoginForm(AppContext &context, ProviderTree &providers,
    std::function<void(const QString &userId)> onLogin,
    std::function<void(const QString &languageCode)> setLocale, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _onLogin(std::move(onLogin))
    , _setLocale(std::move(setLocale))
    , _layout(new QVBoxLayout(this))
    , _intro(Theme::label(QString(), 18, Theme::text))
    , _emailInput(new LoginInput({.onChanged = [this](const QString &text) { _email = text; }}))
    , _passwordInput(
          new LoginInput({.obscure = true, .onChanged = [this](const QString &text) { _password = text; }}))
    , _restore(new RestoreButton([this] { openRestore(); }))
    , _action(new BigButton(QString(),
          [this] {
              // The step is looked up at the tap, so one button serves both.
              if (_choosing)
                  continueWithChoice();
              else
                  signIn();
          }))
    , _lang(new LangDropdown(_setLocale, AppLocalizations::current().localeName()))
{
    _intro->setWordWrap(true);
    _intro->setAlignment(Qt::AlignCenter);
    _emailInput->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(20);
    _layout->addWidget(_intro);
    _layout->addWidget(_emailInput);
    _layout->addWidget(_passwordInput);
    _layout->addWidget(_restore);
    _layout->addWidget(_action);
    _layout->addWidget(_lang, 0, Qt::AlignHCenter);
    retranslate();
    redraw();
}

void LoginForm::signIn()
{
    if (_busy)
        return;
    // A QCoro task runs at once up to its first real wait, so _busy is already set when this
    // returns and a second tap is dropped.
    fireAndForget(login(), u"LoginForm _login"_s);
}

void LoginForm::continueWithChoice()
{
    if (_busy || !_choosing)
        return;
    fireAndForget(continueLogin(), u"LoginForm _continue"_s);
}

// Passing false takes the mark away again, so a corrected field loses its error at the next
// attempt.
void LoginForm::markError(const QString &field, bool wrong)
{
    if (wrong)
        _errors.insert(field);
    else
        _errors.remove(field);
}

void LoginForm::setBusy(bool busy)
{
    _busy = busy;
    redraw();
}

QCoro::Task<> LoginForm::login()
{
    if (_busy)
        co_return;
    QPointer<LoginForm> self(this);
    // The providers outlive every screen; the form may not outlive a request.
    ProviderTree *providers = &_providers;
    setBusy(true);
    // Both fields are checked before leaving, so both can turn red at once. The marks become
    // visible through setBusy(false), which redraws.
    markError(kEmailField, _email.isEmpty() || !isValidEmail(_email));
    markError(kPasswordField, _password.size() < kMinPasswordLength);
    if (!_errors.isEmpty()) {
        setBusy(false);
        emit operationFinished();
        co_return;
    }

    try {
        QCoro::Task<PosSession> signingIn = UserApi::login(_email, _password);
        PosSession session = co_await std::move(signingIn);

        // A terminal keeps its device id across sign-ins.
        QCoro::Task<std::optional<PosSession>> loading = providers->session().loadSession();
        // The old session is read before the new one is saved, so that its device id can be
        // carried over. The id comes from the stored session first, then from the identifier file,
        // and is made anew only when both are empty.
        const std::optional<PosSession> stored = co_await std::move(loading);
        session.deviceId = stored && !stored->deviceId.isEmpty() ? stored->deviceId : deviceIdFromFile();
        QCoro::Task<> saving = providers->session().saveSession(session);
        co_await std::move(saving);
        SessionProvider::saveDeviceID(session.deviceId);

        QCoro::Task<QList<PosRestaurant>> listing = RestaurantApi::listRestaurants();
        const QList<PosRestaurant> restaurants = co_await std::move(listing);
        // By now the session and the device id are saved, even if the form is gone; only the
        // choice of a restaurant is dropped.
        if (!self)
            co_return;
        if (restaurants.size() == 1) {
            // nextScreen() is called directly because continueLogin() would return at once while
            // _busy is set.
            QCoro::Task<> going = nextScreen(restaurants.first());
            co_await std::move(going);
        } else if (restaurants.isEmpty()) {
            // Thrown to reach the catch below, which shows it in the same dialog as other
            // failures.
            throw HandledException(tr("You don't have access to any restaurants"));
        } else {
            startChoosing(restaurants);
        }
    } catch (...) {
        if (self)
            report(u"_login"_s, std::current_exception(), tr("OK"), true);
    }
    // After a successful nextScreen() the owner may have deleted the form; operationFinished() is
    // then not emitted, so a listener can't count on it for that case.
    if (!self)
        co_return;
    setBusy(false);
    emit operationFinished();
}

QCoro::Task<> LoginForm::continueLogin()
{
    if (_busy || _restaurants.isEmpty())
        co_return;
    QPointer<LoginForm> self(this);
    setBusy(true);
    // The first restaurant is the fallback when the chosen id is unset or matches none. With
    // restaurants A and B and the id of B, the loop replaces A by B.
    PosRestaurant chosen = _restaurants.first();
    for (const PosRestaurant &restaurant : std::as_const(_restaurants)) {
        if (restaurant.id == _chosenId.value_or(QString()))
            chosen = restaurant;
    }
    try {
        QCoro::Task<> going = nextScreen(chosen);
        co_await std::move(going);
    } catch (...) {
        if (self)
            report(u"_continue"_s, std::current_exception(), tr("ok"), false);
    }
    if (!self)
        co_return;
    setBusy(false);
    emit operationFinished();
}

QCoro::Task<> LoginForm::nextScreen(PosRestaurant restaurant)
{
    QPointer<LoginForm> self(this);
    ProviderTree *providers = &_providers;
    // The session is fetched again instead of being handed over, because any amount of time may
    // pass while the user chooses.
    QCoro::Task<std::optional<PosSession>> checking = providers->session().checkSession(0);
    std::optional<PosSession> session = co_await std::move(checking);
    if (!session) {
        // The session ran out during the choice: the user signs in again.
        if (self)
            clearForm();
        co_return;
    }
    session->restaurantId = restaurant.id;
    if (session->deviceId.isEmpty()) {
        session->deviceId = deviceIdFromFile();
        SessionProvider::saveDeviceID(session->deviceId);
    }
    // The call goes through a local copy, which stays valid even if switching the language leads
    // to the form's deletion.
    if (self && !restaurant.languageApp.isEmpty() && _setLocale) {
        const auto setLocale = _setLocale;
        setLocale(restaurant.languageApp);
    }
    // The chosen restaurant is saved whether or not the form still exists; only the call to the
    // owner depends on it.
    QCoro::Task<> saving = providers->session().saveSession(*session);
    co_await std::move(saving);
    if (!self)
        co_return;
    // The owner moves on and drops this form: nothing of it is touched after.
    const auto onLogin = _onLogin;
    if (onLogin)
        onLogin(session->id);
}

void LoginForm::startChoosing(const QList<PosRestaurant> &restaurants)
{
    _items.clear();
    for (const PosRestaurant &restaurant : restaurants)
        _items.append({.id = restaurant.id, .name = restaurant.name});
    // An id already chosen is kept; otherwise the first restaurant is preselected, so "Continue"
    // works without touching the list.
    if (!_chosenId || _chosenId->isEmpty())
        _chosenId = restaurants.first().id;
    _restaurants = restaurants;
    _choosing = true;
    // Deleting the old chooser also takes it out of the layout, and a null pointer does no harm.
    // The new one is put at the button's index: the button stands at 4 after the intro, two inputs
    // and the restore link, so the chooser becomes 4 and the button 5.
    delete _chooser;
    _chooser
        = new SelectRestaurantDropdown(*_chosenId, _items, [this](const QString &id) { _chosenId = id; });
    _layout->insertWidget(_layout->indexOf(_action), _chooser);
    redraw();
}

void LoginForm::clearForm()
{
    _email.clear();
    _password.clear();
    _emailInput->clear();
    _passwordInput->clear();
    _choosing = false;
    _chosenId.reset();
    _restaurants.clear();
    _items.clear();
    delete _chooser;
    // Must be null before redraw(), which uses the chooser whenever the pointer is set.
    _chooser = nullptr;
    redraw();
}

void LoginForm::report(
    const QString &operation, std::exception_ptr error, const QString &button, bool markFields)
{
    const QString where = u"LoginForm "_s + operation;
    QString text;
    bool wrongCredentials = false;
    // Rethrowing lets the handlers sort the error by type. They are tried from top to bottom, so
    // the specific types have to stand before std::exception.
    try {
        std::rethrow_exception(error);
    } catch (const NetworkException &e) {
        loge(where + u" NetworkException"_s, e);
        text = AppLocalizations::current().networkError(e.message);
        // Only code 4002 counts as wrong credentials; other network errors show their text and
        // leave the fields unmarked.
        wrongCredentials = e.code == 4002;
    } catch (const DatabaseException &e) {
        loge(where + u" DatabaseException"_s, e);
        text = tr("An error occured while recieving data");
    } catch (const std::exception &e) {
        loge(where + u" error"_s, e);
        text = QString::fromUtf8(e.what());
    } catch (...) {
        loge(where + u" error"_s, u"unknown exception"_s);
        text = u"unknown exception"_s;
    }
    MessageDialogOptions options;
    if (markFields && wrongCredentials) {
        QPointer<LoginForm> self(this);
        // The fields turn red when the dialog is acknowledged, not when it opens. The form may be
        // gone by then, hence the guarded pointer instead of this.
        options.ackCallback = [self] {
            if (!self)
                return;
            self->markError(kEmailField, true);
            self->markError(kPasswordField, true);
            self->redraw();
        };
    }
    fireAndForget(showMessageDialog(this, text, button, options), u"LoginForm showMessageDialog"_s);
}

void LoginForm::openRestore()
{
    // Without a navigator around the form the tap does nothing.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(routes::restore);
}

// Callers change the state first and then call this. The inputs are locked during the choice,
// since the session already belongs to the entered account, while the button is locked only during
// a run.
void LoginForm::redraw()
{
    _emailInput->setError(_errors.contains(kEmailField));
    _passwordInput->setError(_errors.contains(kPasswordField));
    _emailInput->setEnabled(!_choosing);
    _passwordInput->setEnabled(!_choosing);
    _restore->setVisible(!_choosing);
    if (_chooser)
        _chooser->setVisible(_choosing);
    _action->setEnabled(!_busy);
    retranslate();
}

void LoginForm::retranslate()
{
    _intro->setText(tr("Enter your data to access your account"));
    _emailInput->setHint(tr("Enter your email"));
    _passwordInput->setHint(tr("Enter your password"));
    _action->setText(_choosing ? tr("Continue") : tr("Sign in"));
}

void LoginForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        _lang->setCurrent(AppLocalizations::current().localeName());
        // The restore link sets its texts once: a new one speaks the new language.
        auto *restore = new RestoreButton([this] { openRestore(); });
        // The layout hands back the item that held the old link; it is ours to delete.
        delete _layout->replaceWidget(_restore, restore);
        delete _restore;
        _restore = restore;
        // A fresh link is not hidden by itself; this hides it again when the language changes
        // during the choice.
        redraw();
    }
    QWidget::changeEvent(event);
}

} // namespace quelby

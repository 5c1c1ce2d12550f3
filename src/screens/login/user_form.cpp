/*
 * Loads the staff list, offers it in a dropdown and reports the chosen user through _onUser, with
 * a flag telling whether the PIN may be skipped. loadData runs from the event loop after
 * construction and again from the retry button; it fills _users and, when that holds one user,
 * reports that user at once. A pick in the dropdown goes through continueWith instead. Both ask
 * quickChange about the PIN, and refresh derives what is visible from _loading, _error and
 * _userId.
 */
#include "screens/login/user_form.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/login/step_failure.h"
#include "screens/login/user_dropdown.h"
#include "widget/big_button.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/theme.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

UserForm::UserForm(
    AppContext &context, ProviderTree &providers, const QString &userId, OnUser onUser, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _onUser(std::move(onUser))
    , _userId(userId)
    , _loader(new Loader)
    , _message(Theme::label(QString(), 16, Theme::text))
    , _retry(new BigButton(QString(), [this] { fireAndForget(loadData(), u"UserForm _loadData"_s); }))
    , _prompt(Theme::label(QString(), 18, Theme::text, QFont::Medium))
    , _dropdown(new UserDropdown(userId, {},
          [this](const QString &id) { fireAndForget(continueWith(id), u"UserForm _continue"_s); }))
{
    Q_UNUSED(context) // the form needs no platform service
    _message->setWordWrap(true);
    _message->setAlignment(Qt::AlignCenter);
    _prompt->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(_loader, 0, Qt::AlignHCenter);
    layout->addWidget(_message);
    layout->addWidget(_retry);
    layout->addWidget(_prompt);
    layout->addWidget(_dropdown);
    followLanguage(this, [this] {
        _message->setText(tr("Sorry, we have technical problems right now. Please come back a bit later."));
        _retry->setText(tr("Try again"));
        _prompt->setText(tr("Select user"));
    });
    refresh();
    // Started from the event loop, so a list of one user is never handed
    // back to the sign-in while it is still building this form.
    QTimer::singleShot(0, this, [this] { fireAndForget(loadData(), u"UserForm _loadData"_s); });
}

// Shows a choice without reporting it: the dropdown's callback hears only the user's own picks, so
// _onUser is not called.
void UserForm::setUserId(const QString &userId)
{
    _userId = userId;
    _dropdown->setUserId(userId);
    refresh();
}

// The prompt and the dropdown depend on _loading but not on _error, so after loading they can
// stand beneath the error message and the retry button.
void UserForm::refresh()
{
    _loader->setVisible(_loading);
    _message->setVisible(_error);
    _retry->setVisible(_error);
    _prompt->setVisible(!_loading && _userId.isEmpty());
    _dropdown->setVisible(!_loading);
}

QCoro::Task<> UserForm::loadData()
{
    logd(u"UserForm _loadData"_s);
    RestaurantProvider &restaurant = _providers.restaurant();
    QCoro::Task<bool> reading
        = readStaff(this, restaurant, u"UserForm _loadData"_s, _loading, _error, [this] { refresh(); });
    // A false result ends the load here, so the users found earlier stay in _users.
    if (!co_await std::move(reading))
        co_return;

    const std::optional<PosSession> &session = SessionProvider::session();
    QList<PosUser> users;
    // The account is built from the session and goes first; the loop below skips its id, so it is
    // not listed twice when the staff list has it too.
    if (session) {
        PosUser account(session->id, session->name, session->roleId, session->status);
        account.email = session->email;
        users.append(account);
    }
    if (!session || session->roleId != Role::courier) {
        const QString sessionUser = session ? session->id : QString();
        const QString restaurantId = session ? session->restaurantId : QString();
        for (const PosUser &user : restaurant.waiters()) {
            if (!user.blockUser && user.restaurantIds.contains(restaurantId) && user.roleId != Role::courier
                && user.id != sessionUser)
                users.append(user);
        }
    }
    _users = users;
    _dropdown->setUsers(_users);
    _dropdown->setUserId(_userId);
    // Lifted only now, so that the dropdown appears with its entries and its choice already set.
    _loading = false;
    refresh();

    if (_users.size() == 1) {
        const QString id = _users.first().id;
        // With a session the one user is the account itself, since it was appended before the
        // staff. Without a session the flag stays false.
        const bool skip = session && quickChange(session->id);
        _userId = id;
        _dropdown->setUserId(id);
        refresh();
        if (_onUser)
            _onUser(id, skip);
    }
}

bool UserForm::quickChange(const QString &userId)
{
    RestaurantProvider &restaurant = _providers.restaurant();
    const std::optional<PosConfig> &config = restaurant.posConfig();
    if (!config || !config->quickWaiterChange)
        return false;
    bool isWaiter = false;
    for (const PosUser &user : restaurant.waiters()) {
        // An id that is missing from the staff list, or listed there with another role, leaves
        // isWaiter false and so needs a PIN.
        if (user.id == userId && user.roleId == Role::waiter) {
            isWaiter = true;
            break;
        }
    }
    return isWaiter && _providers.session().waiterIds().contains(userId);
}

// The id is taken by value, so the coroutine has its own copy after the wait. Picking "Select
// user" comes here too, with an empty id: the prompt shows again and _onUser hears the empty id.
QCoro::Task<> UserForm::continueWith(QString userId)
{
    // The form may be deleted while addWaiter runs, so this is tested before _onUser is read.
    QPointer<UserForm> self(this);
    _userId = userId;
    refresh();
    const bool skip = quickChange(userId);
    if (skip) {
        QCoro::Task<bool> adding = _providers.session().addWaiter(userId);
        co_await std::move(adding);
        if (!self)
            co_return;
    }
    if (_onUser)
        _onUser(userId, skip);
}

} // namespace quelby

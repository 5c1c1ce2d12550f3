/*
 * Listens for shift updates from the synchronisation and runs a coroutine that reads the open cash
 * shift, then the open shift of the current user, and goes to the login route when one it needs is
 * missing. The widget is a zero-sized host that ties these checks to the page it sits on. Both
 * reads can suspend, so the page and the widget are tested again after each of them.
 */
#include "shift_status.h"

#include "bar_role.h"
#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "login_screen_arg.h"
#include "navigator.h"
#include "navigator_helper.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "route_names.h"
#include "snack_bar.h"
#include "sync/sync_provider.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quelby {

ShiftStatus::ShiftStatus(ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
{
    logd(u"ShiftStatus initState"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    // Passing this as the context drops the connection together with the widget. A check that is
    // already running is not stopped by that and has to guard itself.
    connect(&providers.sync(), &SyncProvider::shiftUpdated, this,
        [this] { fireAndForget(checkShift(), u"ShiftStatus _checkShift"_s); });
}

QCoro::Task<> ShiftStatus::checkShift()
{
    // The widget may be destroyed while a read is suspended. The local reference to the providers
    // stays usable without reading a member through this.
    QPointer<ShiftStatus> self(this);
    ProviderTree &providers = _providers;
    // A guard on a page that has left the stack is no longer mounted.
    const auto mounted = [&self] { return self && Navigator::isOnPage(self); };
    if (!mounted())
        co_return;
    try {
        const std::optional<Role> role = barRole();
        // An empty role differs from both values too, so the cash shift is also checked when no
        // role is set.
        if (role != Role::reservation && role != Role::courier) {
            QCoro::Task<std::optional<PosCashShift>> reading
                = providers.restaurant().shifts().getOpenCashShift();
            const std::optional<PosCashShift> cashShift = co_await std::move(reading);
            if (!mounted())
                co_return;
            if (!cashShift) {
                providers.session().clearWaiters();
                toLogin();
                co_return;
            }
        }
        QString userId;
        // A waiter takes precedence over the session; the session's id is used only when no waiter
        // is set.
        if (const auto &waiter = SessionProvider::waiter())
            userId = waiter->id;
        else if (const auto &session = SessionProvider::session())
            userId = session->id;
        QCoro::Task<std::optional<PosUserShift>> reading
            = providers.restaurant().shifts().getOpenUserShift(userId);
        const std::optional<PosUserShift> userShift = co_await std::move(reading);
        if (!mounted())
            co_return;
        if (!userShift) {
            providers.session().removeWaiter(userId);
            toLogin();
        }
    } catch (const DatabaseException &e) {
        loge(u"ShiftStatus _signOut DatabaseException"_s, e.message, LogHelper::currentStack());
        // The failure is logged in either case, but the message needs a living widget to find its
        // window.
        if (self)
            SnackBar::open(self, tr("An error occured while recieving data"));
    } catch (const std::exception &e) {
        loge(u"ShiftStatus _signOut error"_s, QString::fromUtf8(e.what()), LogHelper::currentStack());
        if (self)
            SnackBar::open(self, QString::fromUtf8(e.what()));
    }
}

void ShiftStatus::toLogin()
{
    fireAndForget(
        NavigatorHelper::clearStackAndGo(this, routes::login, LoginScreenArg {}), u"ShiftStatus _toLogin"_s);
}

} // namespace quelby

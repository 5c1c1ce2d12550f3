#include "screens/app_routes.h"

#include "screens/cash_shift/cash_shift_add_screen.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "screens/login/login_screen.h"
#include "screens/order/order_screen.h"
#include "screens/placeholder_screen.h"
#include "screens/restore/restore_screen.h"
#include "screens/start/start_screen.h"
#include "screens/user_shift/user_shift_add_screen.h"
#include "services/app_context.h"
#include "widget/login_screen_arg.h"
#include "widget/navigator.h"
#include "widget/order_screen_arg.h"
#include "widget/route_names.h"

namespace quelby {

QStringList AppRoutes::placeholderRoutes()
{
    static const QStringList built {
        routes::start, routes::login, routes::restore, routes::shiftAdd, routes::shiftUserAdd, routes::order};
    QStringList rest;
    const QStringList all = routes::all();
    for (const QString &route : all) {
        if (!built.contains(route))
            rest.append(route);
    }
    return rest;
}

void AppRoutes::registerAll(Navigator &navigator, AppContext &context, ProviderTree &providers)
{
    AppContext *ctx = &context;
    ProviderTree *tree = &providers;
    navigator.addRoute(routes::start, [ctx, tree]() -> QWidget * { return new StartScreen(*ctx, *tree); });
    navigator.addRoute<LoginScreenArg>(routes::login,
        [ctx, tree](const LoginScreenArg &arg) -> QWidget * { return new LoginScreen(*ctx, *tree, arg); });
    navigator.addRoute(
        routes::restore, [ctx, tree]() -> QWidget * { return new RestoreScreen(*ctx, *tree); });
    navigator.addRoute(
        routes::shiftAdd, [ctx, tree]() -> QWidget * { return new CashShiftAddScreen(*ctx, *tree); });
    navigator.addRoute(
        routes::shiftUserAdd, [ctx, tree]() -> QWidget * { return new UserShiftAddScreen(*ctx, *tree); });
    navigator.addRoute<OrderScreenArg>(routes::order, [ctx, tree](const OrderScreenArg &arg) -> QWidget * {
        if (!tree->dependent<OrderProvider>())
            return new PlaceholderScreen(routes::order);
        return new OrderScreen(*ctx, *tree, arg);
    });

    const QStringList rest = placeholderRoutes();
    for (const QString &route : rest) {
        navigator.addUntypedRoute(
            route, [route](const std::any &) -> QWidget * { return new PlaceholderScreen(route); });
    }
}

} // namespace quelby

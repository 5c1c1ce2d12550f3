#include "screens/app_routes.h"

#include "screens/about/about_screen.h"
#include "screens/cash_shift/cash_shift_add_screen.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "screens/login/login_screen.h"
#include "screens/orders/engine_order_steps.h"
#include "screens/orders/orders_screen.h"
#include "screens/menu/menu_add_screen.h"
#include "screens/menu/menu_screen.h"
#include "screens/order/engine_order_calls.h"
#include "screens/order/order_screen.h"
#include "screens/payment/payment_screen.h"
#include "screens/placeholder_screen.h"
#include "screens/restore/restore_screen.h"
#include "screens/settings/settings_printer_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/start/start_screen.h"
#include "screens/user_shift/user_shift_add_screen.h"
#include "services/app_context.h"
#include "widget/login_screen_arg.h"
#include "widget/navigator.h"
#include "widget/order_screen_arg.h"
#include "widget/route_names.h"

#include <memory>

namespace quelby {

QStringList AppRoutes::placeholderRoutes()
{
    static const QStringList built {routes::start, routes::login, routes::restore, routes::shiftAdd,
        routes::shiftUserAdd, routes::settings, routes::settingsPrinter, routes::orders, routes::menu,
        routes::menuAdd, routes::about, routes::order, routes::payment};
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
    navigator.addRoute(
        routes::settings, [ctx, tree]() -> QWidget * { return new SettingsScreen(*ctx, *tree); });
    navigator.addRoute<SettingsPrinterScreenArg>(
        routes::settingsPrinter, [ctx, tree](const SettingsPrinterScreenArg &arg) -> QWidget * {
            return new SettingsPrinterScreen(*ctx, *tree, arg);
        });

    // One set of steps for every orders page; the navigator keeps it as long
    // as the route.
    auto steps = std::make_shared<EngineOrderSteps>(providers);
    navigator.addRoute(routes::orders,
        [ctx, tree, steps]() -> QWidget * { return new OrdersScreen(*ctx, *tree, steps.get()); });

    navigator.addRoute(routes::menu, [tree]() -> QWidget * { return new MenuScreen(*tree, {.embedded = false}); });
    navigator.addRoute<MenuAddScreenArg>(routes::menuAdd,
        [tree](const MenuAddScreenArg &arg) -> QWidget * { return new MenuAddScreen(*tree, arg); });
    navigator.addRoute(routes::about, []() -> QWidget * { return new AboutScreen; });

    navigator.addRoute<OrderScreenArg>(routes::order, [ctx, tree](const OrderScreenArg &arg) -> QWidget * {
        if (!tree->dependent<OrderProvider>())
            return new PlaceholderScreen(routes::order);
        return new OrderScreen(*ctx, *tree, arg, engineOrderCalls(*tree));
    });

    navigator.addRoute<PaymentScreenArg>(routes::payment, [ctx, tree](const PaymentScreenArg &arg) -> QWidget * {
        if (!tree->dependent<OrderProvider>())
            return new PlaceholderScreen(routes::payment);
        return new PaymentScreen(*ctx, *tree, arg);
    });

    const QStringList rest = placeholderRoutes();
    for (const QString &route : rest) {
        navigator.addUntypedRoute(
            route, [route](const std::any &) -> QWidget * { return new PlaceholderScreen(route); });
    }
}

} // namespace quelby

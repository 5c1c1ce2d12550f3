/*
 * Fills the navigator with a builder for each route name, so that opening a route makes its screen
 * from the context and the provider tree. The builders are stored here and run later, when a page
 * is wanted, so they hold pointers to both objects and depend on them staying alive. Order, order
 * line, payment and history first make sure that their provider is in the tree, and give back null
 * instead of a screen if it is not. Two hooks outside the navigator are set on the way: the menu
 * of the functions button and the opener of reservations from the notifications list.
 */
#include "screens/app_routes.h"

#include "screens/about/about_screen.h"
#include "screens/courier/courier_lists.h"
#include "screens/courier/order_courier_screen.h"
#include "screens/online/history_api_screen.h"
#include "screens/online/menu_api_screen.h"
#include "screens/online/orders_api_screen.h"
#include "screens/online/tables_api_screen.h"
#include "screens/queue/queue_api_screen.h"
#include "screens/queue/queue_form.h"
#include "screens/reservations/reservation_details.h"
#include "screens/reservations/reservation_form.h"
#include "screens/reservations/reservation_open.h"
#include "screens/reservations/reservations_screen.h"
#include "screens/cash_shift/cash_shift_add_screen.h"
#include "screens/cash_shift/cash_shift_close_screen.h"
#include "screens/functions/functions_list.h"
#include "screens/functions/functions_screen.h"
#include "screens/history/history_screen.h"
#include "orders/order_provider.h"
#include "providers/history_provider.h"
#include "providers/provider_tree.h"
#include "screens/kitchen/history_kitchen_screen.h"
#include "screens/kitchen/orders_kitchen_screen.h"
#include "screens/login/login_screen.h"
#include "screens/orders/engine_order_steps.h"
#include "screens/orders/orders_screen.h"
#include "screens/menu/menu_add_screen.h"
#include "screens/menu/menu_screen.h"
#include "screens/menu/promotion_screen.h"
#include "screens/order/engine_order_calls.h"
#include "screens/order/order_item_screen.h"
#include "screens/order/order_screen.h"
#include "screens/payment/payment_screen.h"
#include "screens/restore/restore_screen.h"
#include "screens/settings/settings_printer_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/start/start_screen.h"
#include "screens/tables/tables_screen.h"
#include "screens/transaction/transaction_screen.h"
#include "screens/user_shift/user_shift_add_screen.h"
#include "screens/user_shift/user_shift_close_screen.h"
#include "helpers/log_helper.h"
#include "services/app_context.h"
#include "widget/login_screen_arg.h"
#include "widget/functions_button.h"
#include "widget/functions_screen_arg.h"
#include "widget/navigator.h"
#include "widget/notifications_list.h"
#include "widget/order_screen_arg.h"
#include "widget/reservation_screen_args.h"
#include "widget/route_names.h"
#include "widget/tables_screen_arg.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// A route whose provider is not running is a fault of the code that opened
// it, not something staff can act on: it is logged and nothing opens.
bool hasProvider(const QObject *provider, const QString &route)
{
    // Only whether the pointer is null counts here, so taking it as QObject lets order and history
    // providers share the check. The route goes into the log line because several builders call
    // this, and the text would otherwise not tell which page failed to open.
    if (!provider)
        loge(u"AppRoutes: "_s + route + u" opened without its provider"_s);
    // The caller has to leave on false before it builds its screen.
    return provider != nullptr;
}

} // namespace

// The steps for the orders pages are built from `providers` during this call, so the tree must
// already be usable. The dependent providers are looked up inside the builders instead, so one
// that starts or stops after the registration is seen as it stands when the page opens.
void AppRoutes::registerAll(Navigator &navigator, AppContext &context, ProviderTree &providers)
{
    // The lambdas run after this function has returned, so they copy these two pointers. Capturing
    // the local pointers by reference would leave them dangling.
    AppContext *ctx = &context;
    ProviderTree *tree = &providers;
    // The spelled-out return type makes each builder hand over a QWidget pointer. It is required
    // where one branch returns nullptr and another a screen, since a lambda cannot deduce one type
    // from both. No parent is passed to the screens here, so the caller has to take them over.
    navigator.addRoute(routes::start, [ctx, tree]() -> QWidget * { return new StartScreen(*ctx, *tree); });
    // The template argument names the type of page argument that the builder takes. The plain form
    // takes a builder without parameters, so a screen that needs data from whoever opens it has to
    // be registered in this typed form.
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
    // The builder holds its own shared pointer while the page gets the bare one. Capturing only
    // the bare pointer would free the steps at the end of this function, when the local owner
    // goes. A page must therefore not use the steps after its route's builder has been destroyed.
    navigator.addRoute(routes::orders,
        [ctx, tree, steps]() -> QWidget * { return new OrdersScreen(*ctx, *tree, steps.get()); });

    navigator.addRoute(routes::menu, [tree]() -> QWidget * { return new MenuScreen(*tree, {.embedded = false}); });
    navigator.addRoute<MenuAddScreenArg>(routes::menuAdd,
        [tree](const MenuAddScreenArg &arg) -> QWidget * { return new MenuAddScreen(*tree, arg); });
    navigator.addRoute(routes::about, []() -> QWidget * { return new AboutScreen; });
    navigator.addRoute(routes::promo, [tree]() -> QWidget * { return new PromotionScreen(*tree); });

    navigator.addRoute<OrderScreenArg>(routes::order, [ctx, tree](const OrderScreenArg &arg) -> QWidget * {
        // Looked up at each opening and not once at registration, because a pointer kept from then
        // could be null or out of date by now.
        if (!hasProvider(tree->dependent<OrderProvider>(), routes::order))
            return nullptr;
        // The calls are asked for anew for each page, unlike the shared steps of the orders page,
        // and only once the engine is known to exist.
        return new OrderScreen(*ctx, *tree, arg, engineOrderCalls(*tree));
    });

    navigator.addRoute<TablesScreenArg>(routes::tables,
        [ctx, tree](const TablesScreenArg &arg) -> QWidget * { return new TablesScreen(*ctx, *tree, arg); });
    navigator.addRoute(routes::ordersApi, [tree]() -> QWidget * { return new OrdersApiScreen(*tree); });
    navigator.addRoute<TablesApiScreenArg>(routes::tablesApi,
        [tree](const TablesApiScreenArg &arg) -> QWidget * { return new TablesApiScreen(*tree, arg); });
    navigator.addRoute(routes::historyApi, [tree]() -> QWidget * { return new HistoryApiScreen(*tree); });
    navigator.addRoute(routes::menuApi, [tree]() -> QWidget * { return new MenuApiScreen(*tree); });
    navigator.addRoute(routes::queueApi, [ctx, tree]() -> QWidget * { return new QueueApiScreen(*ctx, *tree); });
    // This form and the two kitchen pages take the clock alone; it is read from the context when
    // the page is built.
    navigator.addRoute(
        routes::queueAddApi, [ctx, tree]() -> QWidget * { return new QueueAddScreen(*tree, ctx->clock()); });
    navigator.addRoute(routes::courierOrders, [tree]() -> QWidget * { return new OrdersCourierScreen(*tree); });
    navigator.addRoute(routes::courierHistory, [tree]() -> QWidget * { return new HistoryCourierScreen(*tree); });
    navigator.addRoute<OrderCourierScreenArg>(routes::courierOrder,
        [ctx, tree](const OrderCourierScreenArg &arg) -> QWidget * { return new OrderCourierScreen(*ctx, *tree, arg); });
    navigator.addRoute(routes::courierFinish, []() -> QWidget * { return new FinishCourierScreen; });
    // The line to edit comes as the page's argument or as the bare line.
    navigator.addUntypedRoute(routes::orderItem, [ctx, tree](const std::any &arg) -> QWidget * {
        // Kept in a variable because the screen takes the engine by reference. The pointer may be
        // followed only after the check further down.
        OrderProvider *engine = tree->dependent<OrderProvider>();
        OrderItemScreenArg item;
        // The pointer form of any_cast gives null on a mismatch instead of throwing, so the two
        // types can be tried in turn. A bare PosOrderItem fails the first cast, passes the second
        // and fills just `item.item`, leaving the other fields at their defaults. An empty
        // argument or one of another type matches neither, and the page opens with a default
        // argument.
        if (const auto *given = std::any_cast<OrderItemScreenArg>(&arg))
            item = *given;
        else if (const auto *line = std::any_cast<PosOrderItem>(&arg))
            item.item = *line;
        if (!hasProvider(engine, routes::orderItem))
            return nullptr;
        return new OrderItemScreen(*ctx, *tree, *engine, item);
    });
    navigator.addRoute<OrdersKitchenScreenArg>(routes::kitchenOrders,
        [ctx, tree](const OrdersKitchenScreenArg &arg) -> QWidget * {
            return new OrdersKitchenScreen(*tree, ctx->clock(), arg);
        });
    navigator.addRoute(routes::kitchenHistory,
        [ctx, tree]() -> QWidget * { return new HistoryKitchenScreen(*tree, ctx->clock()); });
    navigator.addRoute(
        routes::shiftClose, [ctx, tree]() -> QWidget * { return new CashShiftCloseScreen(*ctx, *tree); });
    navigator.addRoute(
        routes::shiftUserClose, [ctx, tree]() -> QWidget * { return new UserShiftCloseScreen(*ctx, *tree); });
    navigator.addRoute(routes::transaction, [tree]() -> QWidget * { return new TransactionScreen(*tree); });
    // The main bar pushes the page without an argument: the point-of-sale menu.
    navigator.addRoute<FunctionsScreenArg>(routes::functions, [ctx, tree](const FunctionsScreenArg &arg) -> QWidget * {
        return new FunctionsScreen(*ctx, *tree, arg);
    });
    // This factory is set on the class, not on the navigator, but it holds the same two pointers.
    // Once the providers have been replaced, it has to be set again before the button's menu is
    // next built.
    FunctionsButton::setMenuFactory([ctx, tree]() -> QWidget * { return new FunctionsList(*ctx, *tree, false); });
    navigator.addRoute<PaymentScreenArg>(routes::payment, [ctx, tree](const PaymentScreenArg &arg) -> QWidget * {
        // The page is not handed the engine itself; the guard makes sure that the tree has one
        // before the page is built.
        if (!hasProvider(tree->dependent<OrderProvider>(), routes::payment))
            return nullptr;
        return new PaymentScreen(*ctx, *tree, arg);
    });

    navigator.addRoute(
        routes::reservations, [ctx, tree]() -> QWidget * { return new ReservationsScreen(*ctx, *tree); });
    navigator.addRoute<ReservationAddScreenArg>(routes::reservationAdd,
        [tree](const ReservationAddScreenArg &arg) -> QWidget * { return new ReservationAddScreen(*tree, arg); });
    navigator.addRoute<ReservationDetailsScreenArg>(routes::reservationDetails,
        [tree](const ReservationDetailsScreenArg &arg) -> QWidget * {
            // The screen takes the two ids one by one, not the argument as a whole.
            return new ReservationDetailsScreen(*tree, arg.id, arg.localId);
        });
    // Nothing is captured: the widget and the providers come with each call, so this hook, unlike
    // the menu factory, keeps no pointer to a tree that may be replaced.
    NotificationsList::setReservationOpener([](QWidget *context, ProviderTree &providers, qint64 id) {
        ReservationOpen::details(context, providers, id, QString());
    });

    navigator.addRoute(routes::history, [ctx, tree]() -> QWidget * {
        if (!hasProvider(tree->dependent<HistoryProvider>(), routes::history))
            return nullptr;
        return new HistoryScreen(*ctx, *tree);
    });
}

} // namespace quelby

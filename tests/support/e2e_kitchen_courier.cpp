#include "e2e_kitchen_courier.h"

#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "run_task.h"
#include "screen_probes.h"
#include "screens/app_root.h"
#include "screens/login/login_screen.h"
#include "screens/login/user_form.h"
#include "screens/menu/menu_header.h"
#include "screens/menu/menu_screen.h"
#include "screens/order/kitchen_form.h"
#include "screens/order/order_bar.h"
#include "screens/order/order_screen.h"
#include "screens/order/print_button.h"
#include "screens/orders/order_list_item.h"
#include "screens/orders/orders_screen.h"
#include "screens/pin/pin_check_form.h"
#include "sign_in_controls.h"
#include "sync/sync_provider.h"
#include "widget/bar_tab_button.h"
#include "widget/new_order_dropdown.h"
#include "widget/route_names.h"
#include "widget/small_button.h"

#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby::test {

void checkTimerPollGoes(E2eTerminal &till)
{
    QVERIFY(till.run());
    OrderPolling *polls = till.run()->root->providers()->sync().polling();
    runTask(polls->loadOrdersApi());
    // The message is built before the check: only from an error that is there.
    const std::optional<NetworkException> error = polls->lastApiError();
    QVERIFY2(!error, error ? qPrintable(error->toString()) : "");
}

void takeOrder(E2eTerminal &till, const QString &type, const QList<Dish> &dishes, QString &orderId)
{
    auto *newOrder = shownChild<NewOrderDropdown>(till.window());
    QVERIFY(newOrder);
    tap(newOrder->button());
    QTRY_VERIFY(menuEntry(newOrder->menu(), type));
    menuEntry(newOrder->menu(), type)->click();
    QTRY_COMPARE(till.route(), routes::order);
    OrderProvider *engine = till.engine();
    QTRY_VERIFY(till.orderScreen() && !till.orderScreen()->loading() && engine->order());
    orderId = engine->order()->id;

    // A delivery order opens on its customer tab: the dishes are on the
    // receipt tab.
    OrderScreen *screen = till.orderScreen();
    if (screen->currentTab() != OrderTab::receipt) {
        const QList<OrderTab> tabs = screen->bar()->tabs();
        const auto receipt = std::find(tabs.cbegin(), tabs.cend(), OrderTab::receipt);
        QVERIFY(receipt != tabs.cend());
        tap(screen->bar()->tabButtons().at(receipt - tabs.cbegin()));
        QTRY_COMPARE(screen->currentTab(), OrderTab::receipt);
    }
    for (const Dish &dish : dishes) {
        const qsizetype before = engine->items().size();
        QTRY_VERIFY(till.menu());
        till.tapCard(dish.category);
        till.tapCard(dish.name);
        QTRY_COMPARE(engine->items().size(), before + 1);
        // Back to the categories for the next dish.
        tap(till.menu()->header()->arrow());
    }
}

void sendToKitchen(E2eTerminal &till)
{
    PrintButton *kitchenButton = nullptr;
    for (PrintButton *button : till.orderScreen()->findChildren<PrintButton *>()) {
        if (!button->isReceipt() && button->isVisible())
            kitchenButton = button;
    }
    QVERIFY(kitchenButton);
    QTRY_VERIFY(!kitchenButton->button()->options().disabled);
    tap(kitchenButton->button());
    QTRY_VERIFY(shownChild<KitchenForm>(till.window()));
    tap(shownChild<KitchenForm>(till.window())->confirmButton());
    OrderProvider *engine = till.engine();
    QTRY_VERIFY(std::none_of(engine->items().cbegin(), engine->items().cend(),
        [](const PosOrderItem &line) { return line.statusKitchen == OrderItemStatusKitchen::none; }));
    QTRY_VERIFY(!shownChild<KitchenForm>(till.window()));
}

OrderListItem *orderRow(E2eTerminal &till, const QString &orderId)
{
    auto *list = till.page<OrdersScreen>();
    if (!list)
        return nullptr;
    const QList<OrderListItem *> rows = list->rows();
    for (OrderListItem *row : rows) {
        if (row->order().id == orderId)
            return row;
    }
    return nullptr;
}

} // namespace quelby::test

/*
 * Carries out till steps for the kitchen and courier runs: an immediate poll for online orders,
 * the kitchen dispatch through its button and form, and the lookup of an order's row. The first
 * two check with QtTest macros, which leave only the helper on failure, while the lookup reports a
 * miss as null.
 */
#include "e2e_kitchen_courier.h"

#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "run_task.h"
#include "screen_probes.h"
#include "screens/app_root.h"
#include "screens/login/login_screen.h"
#include "screens/login/user_form.h"
#include "screens/order/kitchen_form.h"
#include "screens/order/order_screen.h"
#include "screens/order/print_button.h"
#include "screens/orders/order_list_item.h"
#include "screens/orders/orders_screen.h"
#include "screens/pin/pin_check_form.h"
#include "sign_in_controls.h"
#include "sync/sync_provider.h"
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
    // The poll is run to its end first, so the error read below is the one it left behind.
    runTask(polls->loadOrdersApi());
    // The message is built before the check: only from an error that is there.
    const std::optional<NetworkException> error = polls->lastApiError();
    QVERIFY2(!error, error ? qPrintable(error->toString()) : "");
}

void sendToKitchen(E2eTerminal &till)
{
    // Receipt and kitchen buttons share one class, so the kitchen one is told by isReceipt(), and
    // hidden ones are passed over.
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
    // The engine's lines are what counts, not the closed form. An order without lines would pass
    // at once.
    QTRY_VERIFY(std::none_of(engine->items().cbegin(), engine->items().cend(),
        [](const PosOrderItem &line) { return line.statusKitchen == OrderItemStatusKitchen::none; }));
    QTRY_VERIFY(!shownChild<KitchenForm>(till.window()));
}

OrderListItem *orderRow(E2eTerminal &till, const QString &orderId)
{
    auto *list = till.page<OrdersScreen>();
    if (!list)
        return nullptr;
    // A page other than the orders list gave null above, so callers cannot tell it from an order
    // that is not listed.
    const QList<OrderListItem *> rows = list->rows();
    for (OrderListItem *row : rows) {
        if (row->order().id == orderId)
            return row;
    }
    return nullptr;
}

} // namespace quelby::test

/*
 * Fills the kitchen page for one station. build() picks the station and loads it, while makeCard()
 * and fitCard() supply the widget for an entry and its width.
 */
#include "screens/kitchen/orders_kitchen_screen.h"

#include "providers/kitchen_provider.h"
#include "screens/kitchen/kitchen_bar_menu.h"
#include "screens/kitchen/order_card.h"
#include "screens/kitchen/status_card.h"

namespace quelby {

OrdersKitchenScreen::OrdersKitchenScreen(
    ProviderTree &providers, const Clock &clock, OrdersKitchenScreenArg arg, QWidget *parent)
    : KitchenPage(providers, clock, false, parent)
    , _arg(arg)
{ }

void OrdersKitchenScreen::build()
{
    const QList<PosStation> stations = KitchenBarMenu::stations(*_context.providers);
    // With stations 3 and 7, an argument of 7 shows 7 and an argument of 0 shows 3. An empty list
    // waits even when the argument names a station.
    _chosen = _arg.stationId != 0 ? _arg.stationId : (stations.isEmpty() ? 0 : stations.first().id);
    if (stations.isEmpty() || _chosen == 0) {
        waitForStations();
        return;
    }
    load(false, _chosen);
}

QWidget *OrdersKitchenScreen::makeCard(const PosOrder &order)
{
    // On the board an entry stands for a status group, not for an order.
    if (_context.store->typeId() == KitchenProvider::kBoard)
        return new StatusCard(_context, order);
    return new OrderCard(_context, order);
}

void OrdersKitchenScreen::fitCard(QWidget *card, int windowWidth)
{
    if (auto *status = qobject_cast<StatusCard *>(card))
        status->fitTo(windowWidth);
    else if (auto *order = qobject_cast<OrderCard *>(card))
        order->fitTo(windowWidth);
}

} // namespace quelby

/*
 * Holds the lookups and the scroll area shared by the parts of the kitchen display. The name
 * lookups search the restaurant's lists on each call and keep nothing, so they follow the
 * provider's current data.
 */
#include "screens/kitchen/kitchen_context.h"

#include "models/pos_order.h"
#include "providers/kitchen_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

// Throwing here lets callers hold a reference without a null check.
KitchenProvider &kitchenStoreOf(ProviderTree &providers)
{
    auto *store = providers.dependent<KitchenProvider>();
    if (!store)
        throw std::logic_error("the kitchen display needs the kitchen store in the provider tree");
    return *store;
}

QString kitchenWaiterName(ProviderTree &providers, const QString &userId)
{
    for (const PosUser &user : providers.restaurant().waiters()) {
        if (user.id == userId)
            return user.name;
    }
    return {};
}

QString kitchenTypeName(ProviderTree &providers, qint64 orderType)
{
    for (const PosOrderType &type : providers.restaurant().orderTypes()) {
        if (type.orderType == orderType)
            return type.name;
    }
    return {};
}

// The table name is returned alone, without the order number. A dine-in order with an unknown
// table is treated like the other types; a number below 1 means there is none to add.
QString kitchenPlace(ProviderTree &providers, const PosOrder &order)
{
    const bool dineIn = order.orderType != 1 && order.orderType != 2;
    if (dineIn) {
        const auto table = providers.restaurant().tableMap().constFind(order.tableId);
        if (table != providers.restaurant().tableMap().constEnd())
            return table->name;
    }
    QString text = kitchenTypeName(providers, order.orderType);
    if (order.orderNumber >= 1)
        text += u' ' + order.getNumber();
    return text;
}

QScrollArea *kitchenLinesArea(QWidget *parent, int spacing, QVBoxLayout **column)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the width of the viewport, so with the horizontal bar off the lines
    // have to fit that width.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *lines = new QWidget;
    *column = new QVBoxLayout(lines);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(spacing);
    // The layout must be on the widget before this call, or the contents would not show. The
    // scroll area now owns the widget, and with it the column that the caller goes on to fill.
    scroll->setWidget(lines);
    return scroll;
}

} // namespace quelby

/*
 * Supplies the KitchenPage base with a HistoryCard for an order and passes the window width on to
 * it.
 */
#include "screens/kitchen/history_kitchen_screen.h"

#include "screens/kitchen/history_card.h"

namespace quelby {

HistoryKitchenScreen::HistoryKitchenScreen(ProviderTree &providers, const Clock &clock, QWidget *parent)
    : KitchenPage(providers, clock, true, parent)
{ }

void HistoryKitchenScreen::build()
{
    load(true, 0);
}

QWidget *HistoryKitchenScreen::makeCard(const PosOrder &order)
{
    return new HistoryCard(_context, order);
}

void HistoryKitchenScreen::fitCard(QWidget *card, int windowWidth)
{
    // The base hands over plain widgets; one that is not a HistoryCard keeps its width.
    if (auto *history = qobject_cast<HistoryCard *>(card))
        history->fitTo(windowWidth);
}

} // namespace quelby

#pragma once

#include "helpers/clock.h"

#include <QString>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace quelby {

class KitchenProvider;
class ProviderTree;
class PosOrder;

// What every part of the kitchen display reads: the providers, the kitchen
// store and the clock of the line times.
struct KitchenContext
{
    ProviderTree *providers;
    KitchenProvider *store;
    const Clock *clock;
};

// The kitchen store of the tree; throws when the tree has none.
KitchenProvider &kitchenStoreOf(ProviderTree &providers);

// The name of the restaurant waiter with that id; empty when none matches.
QString kitchenWaiterName(ProviderTree &providers, const QString &userId);

// The name of the restaurant's order type with that code; empty when none.
QString kitchenTypeName(ProviderTree &providers, qint64 orderType);

// Where an order is served: a dine-in order's table when it is known, else
// its type's name followed by its two-digit number when it has one.
QString kitchenPlace(ProviderTree &providers, const PosOrder &order);

// A column of line cards that scrolls up and down inside a card; the column
// to fill is handed back through `column`.
QScrollArea *kitchenLinesArea(QWidget *parent, int spacing, QVBoxLayout **column);

} // namespace quelby

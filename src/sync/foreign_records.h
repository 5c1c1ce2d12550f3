#pragma once

#include "models/api/order_full_list.h"
#include "models/sync_orders.h"
#include "models/sync_settings.h"

#include <QString>

namespace quelby {

// Whether an answer of the server holds records of another restaurant than
// the one it was asked for. Such an answer is refused whole: storing part of
// it would put another restaurant's orders, staff and PINs on this terminal,
// and marking this terminal's uploads as sent on its word could lose them.
// A record that names no restaurant is taken as the one asked for.
// Each returns the name of the first list found holding a foreign record,
// or an empty text.
QString foreignRecords(const SyncOrders &answer, const QString &restaurantId);
QString foreignRecords(const SyncSettings &download, const QString &restaurantId);
// The online and courier lists: their orders and wait-list entries.
QString foreignRecords(const OrderFullList &list, const QString &restaurantId);

// Throws the refusal's error when the answer holds a foreign record.
void refuseForeignRecords(const QString &list);

} // namespace quelby

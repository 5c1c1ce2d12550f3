#pragma once

#include "models/api/order_full_list.h"
#include "models/sync_orders.h"
#include "models/sync_settings.h"

#include <QSet>
#include <QString>

namespace quelby {

// Whether an answer of the server holds records of another restaurant than
// the one it was asked for. Such an answer is refused whole: storing part of
// it would put another restaurant's orders, floor, menu or customers on this
// terminal, and marking this terminal's uploads as sent on its word could
// lose them. A record that names no restaurant is taken as the one asked for.
// Each returns the name of the first list found holding a foreign record,
// or an empty text.
//
// Staff are the company's, not one restaurant's: a chain's server lists in
// the settings download every colleague, those of its other restaurants
// too. The download's staff list is therefore never a reason to refuse it;
// its rows are stored whole, and every place that lists staff or checks a
// PIN keeps to those whose restaurants include the signed-in one.
// In the orders answer, staff rows whose id `staffOfHere` holds are not
// foreign (see below).
QString foreignRecords(
    const SyncOrders &answer, const QString &restaurantId, const QSet<QString> &staffOfHere = {});
QString foreignRecords(const SyncSettings &download, const QString &restaurantId);
// The online and courier lists: their orders and wait-list entries.
QString foreignRecords(const OrderFullList &list, const QString &restaurantId);

// Staff rows of an orders answer that name only other restaurants, left out
// of the answer (never stored, their PINs never written) unless `staffOfHere`
// holds their id. The upload carries the unsent staff rows of every
// restaurant (a PIN set on this device under another restaurant's account,
// say), so the answer brings such rows back, and other tills of the
// restaurant may get them too: one of them must not stop the restaurant's
// synchronisation round after round. Only staff rows are treated so; any
// other record of another restaurant still refuses the whole answer.
// Returns how many were left out.
qsizetype leaveOutOthersStaff(
    SyncOrders &answer, const QString &restaurantId, const QSet<QString> &staffOfHere);

// Throws the refusal's error when the answer holds a foreign record.
void refuseForeignRecords(const QString &list);

} // namespace quelby

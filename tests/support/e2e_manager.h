#pragma once

// Steps of a service that several end-to-end programs take on the till: a
// synchronisation round started now instead of at the next tick, a pick-up
// order from the menu, its payment in cash and its closing, and the card
// terminal's approval of a payment or refund.

#include <QString>
#include <QStringList>

namespace quelby::test {

class E2eTerminal;

// One orders synchronisation round started now, as the 15-second timer
// starts it, after any round under way; true when it went through.
bool syncRound(E2eTerminal &terminal);

// A new pick-up order from the orders list: the menu cards tapped in turn
// (categories and dishes), then back to the list. Returns the order's id,
// empty when a step failed.
QString takePickUpOrder(E2eTerminal &terminal, const QStringList &cards);

// The order on the orders list paid in cash, the amount as the payment page
// proposes it; the change dialog, if any, acknowledged. Ends on the list.
void payExactCash(E2eTerminal &terminal, const QString &orderId);

// The paid order handed over: opened from the orders list and closed with
// the footer's "Close" (confirmed when asked), so it leaves the list for the
// receipt history. Ends on the list.
void closePaidOrder(E2eTerminal &terminal, const QString &orderId);

// The card terminal's dialog, once shown, followed to the terminal's
// approval and closed with its "OK": the payment or refund counts.
void approveOnCardTerminal(E2eTerminal &terminal);

} // namespace quelby::test

#pragma once

// Steps of a service that several end-to-end programs take on the till: a
// pick-up order from the menu, its payment in cash and its closing.

#include <QString>
#include <QStringList>

namespace quelby::test {

class E2eTerminal;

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

} // namespace quelby::test

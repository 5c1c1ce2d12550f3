#pragma once

// Steps of a service that several end-to-end programs take on the till: an
// order's payment in cash and its closing.

#include <QString>
#include <QStringList>

namespace quelby::test {

class E2eTerminal;

// The order on the orders list paid in cash, the amount as the payment page
// proposes it; the change dialog, if any, acknowledged. Ends on the list.
void payExactCash(E2eTerminal &terminal, const QString &orderId);

// The paid order handed over: opened from the orders list and closed with
// the footer's "Close" (confirmed when asked), so it leaves the list for the
// receipt history. Ends on the list.
void closePaidOrder(E2eTerminal &terminal, const QString &orderId);

} // namespace quelby::test

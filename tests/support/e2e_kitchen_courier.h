#pragma once

// Steps of the till that the kitchen and courier runs share, and that other
// roles may use as well: the kitchen dispatch and the row of an order on the
// orders list.

#include "e2e_terminal.h"

#include <QList>
#include <QString>

namespace quelby {
class OrderListItem;
class OrderItem;
} // namespace quelby

namespace quelby::test {

// The timer's next poll of the server's online orders goes out and ends
// well: the start of the run left no refusal behind that holds it back.
void checkTimerPollGoes(E2eTerminal &till);

// Sends every line not yet sent to the kitchen, through the kitchen button
// and its dialog, and waits until the engine holds them as sent.
void sendToKitchen(E2eTerminal &till);

// The row of the order on the orders list on show; null when not listed.
OrderListItem *orderRow(E2eTerminal &till, const QString &orderId);

} // namespace quelby::test

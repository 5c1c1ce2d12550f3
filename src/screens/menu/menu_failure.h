#pragma once

#include <QString>

#include <exception>

namespace quelby {

// What the menu's snack bars say when adding to the order fails: the
// database failure's fixed text in the interface language, and for any
// other failure its own text form, "Exception: " and its message (the lock
// refusal reads "Exception: order_locked"), or "Exception" without one.
QString menuDatabaseFailureText();
QString menuFailureText(const std::exception &error);

} // namespace quelby

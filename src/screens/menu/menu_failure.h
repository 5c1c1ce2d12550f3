#pragma once

#include <QString>

#include <exception>

namespace quelby {

// What the menu's snack bars say when adding to the order fails: the
// database failure's fixed text in the interface language; for a refusal of
// the engine (a weight or price past its bound, a locked or paid order) its
// sentence in the interface language, never its code; for any other failure
// its own text form, "Exception: " and its message, or "Exception" without
// one.
QString menuDatabaseFailureText();
QString menuFailureText(const std::exception &error);

} // namespace quelby

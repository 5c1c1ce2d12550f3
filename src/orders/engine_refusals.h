#pragma once

#include <QString>

#include <exception>

namespace quelby {

// The one table of the sentences staff read when the order engine, or a
// store of the orders and tables, refuses a step: by the refusal's code (the
// line bounds, a paid bill, the payment refusals, a line or order not found),
// in the interface language. Screens show this sentence, never the code.
// Empty for a text that is not one of these codes.
QString engineRefusalText(const QString &code);

// The code a failure carries: a HandledException's code, or else its message.
QString refusalCode(const std::exception &error);

// The sentence of the failure's code, or, for a failure that carries none of
// the codes, its own text unchanged.
QString refusalTextOr(const std::exception &error);

} // namespace quelby

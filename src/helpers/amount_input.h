#pragma once

#include <QString>

namespace quelby {

// Amounts typed from the keyboard: only the leading part that reads as an
// amount with at most two decimals ("150", "150,5", "150.25") is kept, and
// a decimal comma becomes a point.
QString filterAmountInput(const QString &text);
// The kept text as a number; an empty or unreadable text reads as 0.
double readAmountInput(const QString &text);

} // namespace quelby

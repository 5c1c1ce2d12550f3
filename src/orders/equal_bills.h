#pragma once

#include "models/helpers/round_double.h"

#include <QList>

namespace quelby {

// The most persons a bill is split among. An order that names more (another
// till or the server can send any number) shows no split rather than building
// a share for each of them.
inline constexpr qint64 kMaxSplitPersons = 1000;

// The split count of a stored order as the split forms show it: 0 (no split)
// for a count out of range rather than a bill or a tab for each person.
inline qint64 shownSplitPersons(qint64 splitPerson)
{
    return splitPerson > 0 && splitPerson <= kMaxSplitPersons ? splitPerson : 0;
}

// The bills of an equal split of `amount` in `count`: every bill but the
// last is the rounded share, the last takes what is left (and may differ by a
// few cents). Empty for a count of 0 or less.
inline QList<double> equalBills(double amount, qint64 count)
{
    QList<double> bills;
    if (count <= 0)
        return bills;
    const double share = roundDouble(amount / double(count));
    double running = 0;
    for (qint64 i = 1; i < count; ++i) {
        bills.append(share);
        running = roundDouble(running + share);
    }
    bills.append(roundDouble(amount - running));
    return bills;
}

} // namespace quelby

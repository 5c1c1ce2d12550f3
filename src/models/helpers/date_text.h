#pragma once

#include "models/pos_model.h"

#include <QDateTime>
#include <QString>

namespace quelby {

// Reads a stored local date-time text: "yyyy-MM-dd HH:mm:ss" (the form every
// record writes), also with a "T" separator, without seconds, with
// milliseconds, or a bare "yyyy-MM-dd". Returns an invalid QDateTime for any
// other text, the empty text included.
QDateTime parseDateText(const QString &text);

// The instants a local wall time names. Stored texts carry no offset: on
// most days a text names one instant, but in the hour that the clocks go
// back it names two, an hour apart (`first` the summer one, `last` the one
// after the change); then both are given. Both are `local` itself when the
// zone does not give it back (a time in the hour skipped in spring).
struct LocalPasses
{
    QDateTime first;
    QDateTime last;
};
LocalPasses localPasses(const QDateTime &local);

// Replaces the server's zero date in a row's date column by the empty text.
void blankZeroDate(Row &row, const QString &column);

} // namespace quelby

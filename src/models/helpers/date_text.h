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

// Replaces the server's zero date in a row's date column by the empty text.
void blankZeroDate(Row &row, const QString &column);

} // namespace quelby

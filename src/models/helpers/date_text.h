#pragma once

#include <QDateTime>
#include <QString>

namespace quelby {

// Reads a stored local date-time text: "yyyy-MM-dd HH:mm:ss" (the form every
// record writes), also with a "T" separator, without seconds, with
// milliseconds, or a bare "yyyy-MM-dd". Returns an invalid QDateTime for any
// other text, the empty text included.
QDateTime parseDateText(const QString &text);

} // namespace quelby

#pragma once

#include <QString>

namespace quelby {

inline constexpr char16_t kZeroUuid[] = u"00000000-0000-0000-0000-000000000000";
inline constexpr char16_t kZeroDate[] = u"0001-01-01 00:00:00";

// A time-based (version 1) UUID, lower case, for records made on this terminal.
QString newTimeUuid();
// A random (version 4) UUID, lower case.
QString newRandomUuid();
// Neither empty nor the zero UUID.
bool isUsableUuid(const QString &uuid);

} // namespace quelby

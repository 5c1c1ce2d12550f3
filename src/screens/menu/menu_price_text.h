#pragma once

#include <QString>

namespace quelby {

// The shortest decimal text of a price that reads back as the same number,
// with at least one decimal: 10 gives "10.0", 12.5 gives "12.5".
QString menuShortPrice(double price);

} // namespace quelby

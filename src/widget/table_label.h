#pragma once

#include <QString>

namespace quelby {

class RestaurantProvider;

// A table as staff name it: "area - table", the table alone when its area
// is not known, and empty when the table is not.
QString tableLabel(const RestaurantProvider &restaurant, const QString &tableId);

} // namespace quelby

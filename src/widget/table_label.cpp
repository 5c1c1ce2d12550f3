/*
 * Resolves a table id in two lookups, the table first and then the area its areaId points to, so
 * area "Terrace" and table "5" give "Terrace - 5".
 */
#include "table_label.h"

#include "providers/restaurant_provider.h"

using namespace Qt::StringLiterals;

namespace quelby {

QString tableLabel(const RestaurantProvider &restaurant, const QString &tableId)
{
    const auto table = restaurant.tableMap().constFind(tableId);
    if (table == restaurant.tableMap().constEnd())
        return QString();
    const auto area = restaurant.areaMap().constFind(table->areaId);
    if (area == restaurant.areaMap().constEnd())
        return table->name;
    return area->name + u" - "_s + table->name;
}

} // namespace quelby

/*
 * Ties a table's id and name, and those of its area, to text keys.
 */
#include "models/api/table_info.h"

namespace quelby {

const Fields<TableInfo> &TableInfo::fields()
{
    static const Fields<TableInfo> f {
        text("id", &TableInfo::id),
        text("name", &TableInfo::name),
        text("area_id", &TableInfo::areaId),
        text("area", &TableInfo::area),
    };
    return f;
}

} // namespace quelby

#pragma once

#include "models/helpers/record.h"

namespace quelby {

// A table as the server lists it for the online mode.
struct TableInfo : JsonRecord<TableInfo>
{
    QString id;
    QString name;
    QString areaId;
    QString area; // the area's name

    static const Fields<TableInfo> &fields();
    bool operator==(const TableInfo &) const = default;
};

} // namespace quelby

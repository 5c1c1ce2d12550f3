#pragma once

#include "models/helpers/record.h"

namespace quelby {

// A table of the floor plan, placed and sized in the plan's own units.
struct PosTable : PosRecord<PosTable>
{
    QString id;
    QString restaurantId;
    qint64 num = 0;
    QString name;
    QString code;
    QString areaId;
    qint64 x = 0;
    qint64 y = 0;
    qint64 width = 0;
    qint64 height = 0;
    bool enableBarMode = false; // a paid order is followed at once by a new one on the table

    static const Fields<PosTable> &fields();
    bool operator==(const PosTable &) const = default;
};

} // namespace quelby

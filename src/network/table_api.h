#pragma once

#include "models/api/table_info.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace quelby {

// The restaurant's tables as the server lists them for the online mode.
class TableApi
{
public:
    // In the server's order. A read (sent as a post), so it may be repeated
    // on the direct host.
    static QCoro::Task<QList<TableInfo>> listTables(QString restaurantId);
};

} // namespace quelby

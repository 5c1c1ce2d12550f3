#pragma once

#include "models/api/table_info.h"
#include "models/helpers/print_task_base.h"
#include "models/pos_config.h"
#include "models/pos_restaurant.h"
#include "models/printer_settings.h"
#include "screens/online/online_cart.h"

#include <QMap>

#include <functional>
#include <memory>

namespace quelby {

// What the print tasks of the online detail are made from besides the
// detail itself: the route's ids, the restaurant and its switches, the
// printers and how a menu item finds its kitchen station.
struct OnlinePrintContext
{
    QString orderId;
    QString tableId;
    std::optional<PosRestaurant> restaurant;
    std::optional<PosConfig> posConfig;
    std::optional<QMap<QString, TableInfo>> tables;
    QList<PrinterSettings> printers;
    std::function<QMap<qint64, QList<qint64>>(const QList<qint64> &stations)> printerStations;
    std::function<qint64(const QString &menuId)> stationOf;
};

// The merge a confirmation reported: the orders `mergedIds` gathered into
// `mergeId`, whose code is `mergeCode`.
struct OnlineMerge
{
    QString mergeId;
    QString mergeCode;
    QStringList mergedIds;
};

struct OnlinePrintTasks
{
    // Kitchen tickets first, printer by printer, then the receipts.
    QList<std::shared_ptr<PrintTaskBase>> tasks;
    // Whether a kitchen ticket carries the callback.
    bool callbackQueued = false;
};

// The kitchen tickets of the cart for each printer serving its stations and,
// where the restaurant takes payments online, the receipts of the order (or
// of each order of the table). A merge rewrites the cart's headers first.
// The tasks carry copies of the rows, so they outlive the screen.
OnlinePrintTasks onlinePrintTasks(OnlineDetail &detail, const OnlinePrintContext &context,
    const OnlineMerge &merge, PrintTaskCallback callback);

} // namespace quelby

#pragma once

#include "models/api/menu_item_out.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace quelby {

// The server menu of the online mode and its stock switch.
class MenuApi
{
public:
    // The restaurant's menu entries in the server's order. A read (sent as a
    // post), so it may be repeated on the direct host.
    static QCoro::Task<QList<MenuItemOut>> getMenu(QString restaurantId);
    // Switches a dish on (`enabled`) or off; returns the answer's status.
    // Not sent a second time by itself.
    static QCoro::Task<QString> changeStatus(QString menuId, bool enabled);
};

} // namespace quelby

#pragma once

#include "models/api/menu_item_out.h"
#include "network/api_reply.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace quelby {

// The server menu of the online mode and its stock switch.
class MenuApi
{
public:
    // Most entries of a menu answer that are read: each is a row of the
    // stock page, built on the window's thread. The rest of a longer menu
    // is left out and counted, and the page says so.
    static constexpr qsizetype kMaxMenuEntries = 5000;

    // The restaurant's menu entries in the server's order. A read (sent as a
    // post), so it may be repeated on the direct host.
    static QCoro::Task<api_reply::Taken<MenuItemOut>> getMenu(QString restaurantId);
    // Switches a dish on (`enabled`) or off; returns the answer's status.
    // Not sent a second time by itself.
    static QCoro::Task<QString> changeStatus(QString menuId, bool enabled);
};

} // namespace quelby

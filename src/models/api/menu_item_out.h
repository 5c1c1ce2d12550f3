#pragma once

#include "models/helpers/record.h"

namespace quelby {

// One entry of the server menu of the online mode: a category or a dish.
struct MenuItemOut : JsonRecord<MenuItemOut>
{
    QString id;
    QString name;
    double price = 0;
    QString plu;
    bool isCategory = false;
    bool disabled = false; // switched off, out of stock
    bool withOption = false;

    static const Fields<MenuItemOut> &fields();
    bool operator==(const MenuItemOut &) const = default;
};

} // namespace quelby

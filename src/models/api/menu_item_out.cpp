/*
 * Maps a menu entry's JSON keys to its members; categories and dishes share this one table and are
 * told apart by the is_category flag.
 */
#include "models/api/menu_item_out.h"

namespace quelby {

const Fields<MenuItemOut> &MenuItemOut::fields()
{
    static const Fields<MenuItemOut> f {
        text("id", &MenuItemOut::id),
        text("name", &MenuItemOut::name),
        real("price", &MenuItemOut::price),
        text("plu", &MenuItemOut::plu),
        boolean("is_category", &MenuItemOut::isCategory),
        boolean("disabled", &MenuItemOut::disabled),
        boolean("with_option", &MenuItemOut::withOption),
    };
    return f;
}

} // namespace quelby

/*
 * Lists a table's serialised names with their members; renaming a member leaves the data format
 * alone, while changing a string alters it. The bar mode flag is the only entry not marked
 * required.
 */
#include "models/pos_table.h"

namespace quelby {

const Fields<PosTable> &PosTable::fields()
{
    using M = PosTable;
    static const Fields<PosTable> f {
        text("id", &M::id).required(),
        text("restaurant_id", &M::restaurantId).required(),
        integer("num", &M::num).required(),
        text("name", &M::name).required(),
        text("code", &M::code).required(),
        text("area_id", &M::areaId).required(),
        integer("x", &M::x).required(),
        integer("y", &M::y).required(),
        integer("width", &M::width).required(),
        integer("height", &M::height).required(),
        flag("enable_bar_mode", &M::enableBarMode),
    };
    return f;
}

} // namespace quelby

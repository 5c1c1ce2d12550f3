/*
 * Describes a menu tab's fields and picks its name for a given language.
 */
#include "models/pos_menu_filter.h"

#include "models/helpers/localized_name.h"

namespace quelby {

const Fields<PosMenuFilter> &PosMenuFilter::fields()
{
    using M = PosMenuFilter;
    static const Fields<PosMenuFilter> f {
        integer("id", &M::id).required(),
        text("restaurant_id", &M::restaurantId).required(),
        text("name", &M::name).required(),
        text("name_es", &M::nameEs).required(),
        text("name_fr", &M::nameFr).required(),
        text("name_eu", &M::nameEu).required(),
        text("name_it", &M::nameIt),
        text("name_pt", &M::namePt),
        integer("num", &M::num).required(),
    };
    return f;
}

// The list is positional, default name first and then es, fr, eu, it, pt, so a new language must
// be added in the order localizedName expects.
QString PosMenuFilter::getName(const QString &lang) const
{
    return localizedName(lang, {name, nameEs, nameFr, nameEu, nameIt, namePt});
}

} // namespace quelby

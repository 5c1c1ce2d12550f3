/*
 * Maps a category's keys to its members and picks its name for a language. Only the Italian and
 * Portuguese names and the lower additions limit are not marked required.
 */
#include "models/pos_dictionary_category.h"

#include "models/helpers/localized_name.h"

namespace quelby {

const Fields<PosDictionaryCategory> &PosDictionaryCategory::fields()
{
    using M = PosDictionaryCategory;
    static const Fields<PosDictionaryCategory> f {
        integer("id", &M::id).required(),
        text("company_id", &M::companyId).required(),
        integer("dtype", &M::dtype).required(),
        text("name", &M::name).required(),
        text("name_es", &M::nameEs).required(),
        text("name_fr", &M::nameFr).required(),
        text("name_eu", &M::nameEu).required(),
        text("name_it", &M::nameIt),
        text("name_pt", &M::namePt),
        integer("additions_limit", &M::additionsLimit).required(),
        integer("additions_limit_min", &M::additionsLimitMin),
    };
    return f;
}

QString PosDictionaryCategory::getName(const QString &lang) const
{
    // The names go by position, base name first, so two swapped entries would still compile and
    // show the wrong language.
    return localizedName(lang, {name, nameEs, nameFr, nameEu, nameIt, namePt});
}

} // namespace quelby

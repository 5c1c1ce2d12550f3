#pragma once

#include <QString>

namespace quelby {

// The names of a menu record in the languages it carries.
struct LocalizedNames
{
    const QString &name; // the default name
    const QString &es;
    const QString &fr;
    const QString &eu;
    const QString &it;
    const QString &pt;
};

// The name in `lang` when the record has a non-empty one, else the default
// name. Languages without a column of their own get the default name.
inline QString localizedName(const QString &lang, const LocalizedNames &names)
{
    const QString *chosen = nullptr;
    if (lang == u"es")
        chosen = &names.es;
    else if (lang == u"fr")
        chosen = &names.fr;
    else if (lang == u"eu")
        chosen = &names.eu;
    else if (lang == u"it")
        chosen = &names.it;
    else if (lang == u"pt")
        chosen = &names.pt;
    return chosen && !chosen->isEmpty() ? *chosen : names.name;
}

} // namespace quelby

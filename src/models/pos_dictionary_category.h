#pragma once

#include "models/helpers/record.h"

namespace quelby {

// A category of options and extras; a product points to it by
// "dictionary_category_id", and its additions limit replaces the product's.
struct PosDictionaryCategory : PosRecord<PosDictionaryCategory>
{
    qint64 id = 0;
    QString companyId;
    qint64 dtype = 0;
    QString name;
    QString nameEs;
    QString nameFr;
    QString nameEu;
    QString nameIt;
    QString namePt;
    qint64 additionsLimit = 0;
    qint64 additionsLimitMin = 0;

    QString getName(const QString &lang) const;

    static const Fields<PosDictionaryCategory> &fields();
    bool operator==(const PosDictionaryCategory &) const = default;
};

} // namespace quelby

#pragma once

#include "models/helpers/record.h"

namespace quelby {

// A tab of the menu screen under which menu entries are listed.
struct PosMenuFilter : PosRecord<PosMenuFilter>
{
    qint64 id = 0;
    QString restaurantId;
    QString name;
    QString nameEs;
    QString nameFr;
    QString nameEu;
    QString nameIt;
    QString namePt;
    qint64 num = 0;

    QString getName(const QString &lang) const;

    static const Fields<PosMenuFilter> &fields();
    bool operator==(const PosMenuFilter &) const = default;
};

} // namespace quelby

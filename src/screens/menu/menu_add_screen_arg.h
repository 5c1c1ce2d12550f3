#pragma once

#include "models/pos_menu.h"

#include <QList>
#include <QString>

namespace quelby {

// The argument of the route "/menu-add": the product, the entries under it
// (its options and extras, in menu order, possibly none), the grams and the
// custom price already asked for (0 for none), and the option to preselect
// (empty for none).
struct MenuAddScreenArg
{
    PosMenu menu {};
    QList<PosMenu> options {};
    qint64 weight = 0;
    double price = 0;
    QString optionId {};
};

} // namespace quelby

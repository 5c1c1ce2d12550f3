#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

namespace quelby {

// One entry of a chooser: the value it stands for and how it shows, in the
// open list and in the closed chooser.
struct DropdownEntry
{
    QVariant value {};
    QString text {};
    QString subtitle {}; // a second, smaller line under the text
    QString trailing {}; // at the right end of the row
    QString icon {}; // asset name before the text
    QString closedText {}; // shown by the closed chooser; empty: the text
    qreal opacity = 1.0;

    QString shownClosed() const { return closedText.isEmpty() ? text : closedText; }
};

} // namespace quelby

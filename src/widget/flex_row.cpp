/*
 * Switches one box layout between a row and a column. WideWatcher reports the window's width
 * class, and arrange applies it to the direction, to each part and to the widget's own size
 * policy.
 */
#include "flex_row.h"

#include "wide_watcher.h"

#include <QBoxLayout>

namespace quelby {

FlexRow::FlexRow(const QList<QWidget *> &parts, Qt::Alignment crossAlignment, QWidget *parent)
    : QWidget(parent)
    , _layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    , _cross(crossAlignment)
    , _wide(new WideWatcher(this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    for (QWidget *part : parts)
        addPart(part);
    connect(_wide, &WideWatcher::wideChanged, this, &FlexRow::arrange);
    arrange(_wide->wide());
}

void FlexRow::addPart(QWidget *part)
{
    _parts.append(part);
    _layout->addWidget(part);
    // Arranges again so that the new part gets the alignment and stretch of the current direction.
    arrange(_wide->wide());
}

bool FlexRow::isRow() const
{
    return _layout->direction() == QBoxLayout::LeftToRight;
}

void FlexRow::arrange(bool wide)
{
    _layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (QWidget *part : std::as_const(_parts)) {
        // A row stretches each part by its share; a column keeps parts at
        // their height, full width, from the top.
        _layout->setAlignment(part, wide ? _cross : Qt::Alignment());
        // In a row, parts with stretches 6 and 3 share the width two to one; in a column the
        // factor would stretch heights, so it is cleared.
        _layout->setStretchFactor(part, wide ? part->sizePolicy().horizontalStretch() : 0);
    }
    setSizePolicy(QSizePolicy::Preferred, wide ? QSizePolicy::Preferred : QSizePolicy::Maximum);
}

} // namespace quelby

/*
 * Turns the share into size policies on both the item and its button, since the row stretches the
 * item and the item's layout stretches the button.
 */
#include "alterable_item.h"

#include "small_button.h"

#include <QHBoxLayout>

namespace quelby {

AlterableItem::AlterableItem(SmallButton *button, int share, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    QSizePolicy policy(share < 1 ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (share >= 1) {
        policy.setHorizontalStretch(share);
        // Lifts any width limit on the button, which would otherwise keep it from filling the
        // item.
        button->setMaximumWidth(QWIDGETSIZE_MAX);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    setSizePolicy(policy);
}

} // namespace quelby

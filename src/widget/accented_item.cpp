/*
 * Nests two layouts around the given widget: the outer one leaves 20 pixels free above the
 * outlined box, the inner one pads the content by 8.
 */
#include "accented_item.h"

#include "rounded_box.h"
#include "theme.h"

#include <QVBoxLayout>

namespace quelby {

AccentedItem::AccentedItem(QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 20, 0, 0);
    auto *box = new RoundedBox(Theme::paleGreen, 5);
    box->setBorder(Theme::main);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->addWidget(content);
    outer->addWidget(box);
}

} // namespace quelby

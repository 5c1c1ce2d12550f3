/*
 * Arranges the station menu and the status widgets in one row of fixed height and paints the
 * background behind them. The menu has the only stretch, so it takes the spare width and pushes
 * the others to the right edge.
 */
#include "screens/kitchen/kitchen_bar.h"

#include "screens/kitchen/kitchen_bar_menu.h"
#include "widget/functions_button.h"
#include "widget/sync_status_box.h"
#include "widget/theme.h"
#include "widget/user_box.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quelby {

KitchenBar::KitchenBar(KitchenContext context, QWidget *parent)
    : QWidget(parent)
    , _menu(new KitchenBarMenu(context, this))
    , _user(new UserBox(*context.providers, this))
    , _functions(new FunctionsButton(this))
    , _sync(new SyncStatusBox(*context.providers, this))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(0);
    row->addWidget(_menu, 1);
    row->addWidget(_user);
    row->addWidget(_functions, 0, Qt::AlignVCenter);
    row->addWidget(_sync);
}

void KitchenBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Drawn after the white fill, which would otherwise cover it: one pixel along the bottom edge,
    // at y = 55 for a height of 56.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::paleGreen);
}

} // namespace quelby

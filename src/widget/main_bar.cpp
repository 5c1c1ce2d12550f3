/*
 * Creates the bar's six widgets as its own children, lays them out in one fixed-height row and
 * paints the background behind them. The providers go straight to the children, which leaves the
 * bar itself only layout and painting.
 */
#include "main_bar.h"

#include "bar_menu.h"
#include "functions_button.h"
#include "notification_box.h"
#include "shift_status.h"
#include "sync_status_box.h"
#include "theme.h"
#include "user_box.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quelby {

MainBar::MainBar(AppContext &context, ProviderTree &providers, const QString &tab, QWidget *parent)
    : QWidget(parent)
    , _menu(new BarMenu(providers, tab, this))
    , _notifications(new NotificationBox(providers, this))
    , _user(new UserBox(providers, this))
    , _functions(new FunctionsButton(this))
    , _sync(new SyncStatusBox(providers, this))
    , _shift(new ShiftStatus(providers, this))
{
    Q_UNUSED(context)
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(0);
    // Only the menu has a stretch factor, so it takes the spare width and pushes the others to the
    // right edge.
    row->addWidget(_menu, 1);
    row->addWidget(_notifications);
    row->addWidget(_user);
    row->addWidget(_functions, 0, Qt::AlignVCenter);
    row->addWidget(_sync);
    row->addWidget(_shift);
}

void MainBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The last pixel row, y = 55 at the fixed height of 56.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::paleGreen);
}

} // namespace quelby

/*
 * Keeps a bell button's badge in step with the sync provider's notification count and opens the
 * notifications dialog on a click. Each change signal leads to refresh(), which hides the badge at
 * 0 or else sets its number and places it again.
 */
#include "notification_box.h"

#include "assets.h"
#include "count_badge.h"
#include "dialogs.h"
#include "providers/provider_tree.h"
#include "sync/sync_provider.h"
#include "theme.h"

#include <QResizeEvent>

namespace quelby {

NotificationBox::NotificationBox(ProviderTree &providers, QWidget *parent)
    : QToolButton(parent)
    , _providers(providers)
    , _badge(new CountBadge(QString(), Theme::background, this))
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kHeight, kHeight);
    setIconSize(QSize(26, 26));
    setIcon(Assets::icon(QStringLiteral("bell"), QSize(26, 26)));
    setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 0; }"));
    connect(this, &QToolButton::clicked, this, [this] { showNotificationsDialog(this, &_providers); });
    connect(&providers.sync(), &SyncProvider::changed, this, &NotificationBox::refresh);
    refresh();
}

void NotificationBox::refresh()
{
    const int count = _providers.sync().notificationsCount();
    _badge->setVisible(count > 0);
    if (count > 0) {
        _badge->setText(QString::number(count));
        placeBadge();
    }
}

void NotificationBox::resizeEvent(QResizeEvent *event)
{
    QToolButton::resizeEvent(event);
    placeBadge();
}

void NotificationBox::placeBadge()
{
    // No layout holds the badge, so its place is worked out by hand: in the 56 px button a 20 px
    // badge goes to x = 56 - 20 - 4 = 32.
    _badge->move(width() - _badge->width() - 4, 4);
    _badge->raise();
}

} // namespace quelby

/*
 * Paints a dark panel of fixed width, with a header bar and an empty-list notice in one column.
 * The panel holds no pointer to its host: a click on the close button finds the overlay route
 * around it and finishes that route. Both texts are set in callbacks handed to followLanguage.
 */
#include "notifications_list_placeholder.h"

#include "assets.h"
#include "follow_language.h"
#include "no_data.h"
#include "overlay_route.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelby {

namespace {
// The bar over the list: the title centred and a close button at the right,
// over a faint white line.
class PanelHeader : public QWidget
{
public:
    explicit PanelHeader(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(56);
        auto *row = new QHBoxLayout(this);
        // The left margin of 48 balances the 44-pixel button and the 4-pixel right margin, so the
        // title is centred in the bar, give or take the layout's spacing.
        row->setContentsMargins(48, 0, 4, 0);
        auto *title = Theme::label(QString(), 16, Qt::white);
        followLanguage(title, [title] { title->setText(NotificationsListPlaceholder::tr("Notifications")); });
        title->setAlignment(Qt::AlignCenter);
        row->addWidget(title, 1);
        auto *close = new QToolButton;
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setIcon(Assets::icon(QStringLiteral("close"), QSize(24, 24), Qt::white));
        close->setIconSize(QSize(24, 24));
        close->setFixedSize(44, 44);
        // The route is looked up at the click, since the panel can be put into one after it is
        // built. Outside a route the click does nothing.
        connect(close, &QToolButton::clicked, this, [this] {
            if (auto *route = OverlayRoute::enclosing(this))
                route->finish();
        });
        row->addWidget(close);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(255, 255, 255, 179));
    }
};
} // namespace

NotificationsListPlaceholder::NotificationsListPlaceholder(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PanelHeader(this));
    auto *empty = new NoData(
        {.icon = QStringLiteral("tick"), .iconSize = 30, .iconColor = Qt::white, .textColor = Qt::white});
    followLanguage(empty, [empty] { empty->setTitle(tr("The list is empty")); });
    column->addWidget(empty);
    column->addStretch();
}

void NotificationsListPlaceholder::paintEvent(QPaintEvent *)
{
    // Children paint after their parent, so the header and the notice lie over this fill.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 204)); // black at 80 %
}

} // namespace quelby

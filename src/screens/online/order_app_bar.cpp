/*
 * Draws the bar above the online lists and the drawer that opens from its menu button. The bar
 * keeps no tab of its own: it reads the active one from the order polling, or from a fixed value
 * for the wait list, and redraws its buttons when the polling reports a change. A press goes to
 * the screen's handler, and the wait list also replaces the page. The drawer is a child laid over
 * its whole screen, follows that screen's size through an event filter and removes itself before
 * it opens a page.
 */
#include "screens/online/order_app_bar.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/online/online_controls.h"
#include "sync/order_polling.h"
#include "sync/sync_provider.h"
#include "widget/assets.h"
#include "widget/follow_language.h"
#include "widget/login_screen_arg.h"
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/notification_box.h"
#include "widget/route_names.h"
#include "widget/shift_status.h"
#include "widget/sync_status_box.h"
#include "widget/theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

// ---- OrderAppBar

OrderAppBar::OrderAppBar(ProviderTree &providers, std::function<void(ApiTabs)> onTab,
    std::function<void()> onMenu, QWidget *parent)
    : OrderAppBar(providers, std::nullopt, std::move(onTab), std::move(onMenu), parent)
{
}

// Both public bars end up here; an empty `fixedTab` means that the polling decides which entry is
// active.
OrderAppBar::OrderAppBar(ProviderTree &providers, std::optional<ApiTabs> fixedTab,
    std::function<void(ApiTabs)> onTab, std::function<void()> onMenu, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _fixedTab(fixedTab)
    , _onTab(std::move(onTab))
{
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"orderAppBar"_s);
    setStyleSheet(u"#orderAppBar { background: white; border-bottom: 1px solid #E4E4E4; }"_s);
    setFixedHeight(66);
    QPointer<OrderAppBar> self(this);
    // Makes one handler per tab; the guarded pointer turns a press that arrives after the bar is
    // gone into nothing.
    const auto press = [self](ApiTabs tab) {
        return [self, tab] {
            if (self)
                self->tabPressed(tab);
        };
    };
    _orders = new OnlineIconSmallButton(QString(), u"orders"_s, press(ApiTabs::orders), false);
    _tables = new OnlineIconSmallButton(QString(), u"tables"_s, press(ApiTabs::tables), false);
    _queue = new QueueBarButton(providers, false, press(ApiTabs::queue));
    _pos = new OnlineIconSmallButton(
        QString(), u"offline"_s,
        [self] {
            // Back to the local terminal as a switch of mode: no user or PIN asked.
            if (self) {
                fireAndForget(NavigatorHelper::clearStackAndGo(self, routes::login,
                                  LoginScreenArg {.offline = true, .queue = false, .skipPin = true}),
                    u"OrderAppBar toOfflineMode"_s);
            }
        },
        false);
    _menu = new QToolButton;
    _menu->setIcon(Assets::icon(u"menu"_s, QSize(45, 45), Theme::main));
    _menu->setIconSize(QSize(45, 45));
    _menu->setAutoRaise(true);
    _menu->setFixedSize(56, 56);
    connect(_menu, &QToolButton::clicked, this, [onMenu = std::move(onMenu)] {
        if (onMenu)
            onMenu();
    });

    // The buttons were made without a parent; adding them to this layout makes the bar their
    // owner.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(0);
    row->addSpacing(3);
    row->addWidget(_orders);
    row->addSpacing(3);
    row->addWidget(_tables);
    row->addWidget(_queue);
    row->addSpacing(3);
    row->addWidget(_pos);
    row->addStretch();
    row->addWidget(new NotificationBox(providers));
    row->addWidget(_menu);
    row->addWidget(new SyncStatusBox(providers));
    row->addWidget(new ShiftStatus(providers));
    connect(providers.sync().polling(), &OrderPolling::changed, this, &OrderAppBar::refresh);
    followLanguage(this, [this] {
        _orders->setLabel(tr("Orders"));
        _tables->setLabel(tr("Tables"));
        _pos->setLabel(tr("POS"));
    });
    // Sets the active entry once at the start, since `changed` reports only later changes.
    refresh();
}

ApiTabs OrderAppBar::activeTab() const
{
    // A fixed tab wins: the wait list's bar reports queue even while the polling still says
    // tables.
    return _fixedTab.value_or(_providers.sync().polling()->apiTab());
}

void OrderAppBar::refresh()
{
    const ApiTabs tab = activeTab();
    _orders->setActive(tab == ApiTabs::orders);
    _tables->setActive(tab == ApiTabs::tables);
    _queue->button()->setActive(tab == ApiTabs::queue);
}

void OrderAppBar::tabPressed(ApiTabs tab)
{
    // The entry on show is inert.
    if (activeTab() == tab)
        return;
    // The handler runs before the navigation, so it is called while this bar's page is still in
    // place. For orders and tables nothing more happens here, and the handler has to do the
    // switch.
    if (_onTab)
        _onTab(tab);
    if (tab == ApiTabs::queue) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->replace(routes::queueApi);
    }
}

// ---- QueueAppBar

QueueAppBar::QueueAppBar(
    ProviderTree &providers, std::function<void(ApiTabs)> onTab, std::function<void()> onMenu, QWidget *parent)
    : OrderAppBar(providers, ApiTabs::queue, std::move(onTab), std::move(onMenu), parent)
{
}

// ---- DrawerButton

DrawerButton::DrawerButton(const QString &icon, std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent)
    , _icon(icon)
{
    setCursor(Qt::PointingHandCursor);
    setFont(Theme::font(16, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
}

QSize DrawerButton::sizeHint() const
{
    return {UserDrawer::kWidth, 56};
}

void DrawerButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), underMouse() ? Theme::background : QColor(Qt::white));
    painter.setPen(Theme::withOpacity(QColor(0xDA, 0xDA, 0xDA), 0.61));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    // The 24 pixel picture starts at 10, so the text at 44 leaves a gap of 10 after it. In a 304
    // pixel wide entry the text gets 250 pixels and ends 10 before the edge.
    const QPixmap picture = Assets::pixmap(_icon, QSize(24, 24), devicePixelRatioF(), Theme::red);
    painter.drawPixmap(10, 10, picture);
    painter.setPen(Qt::black);
    painter.setFont(font());
    painter.drawText(QRect(44, 10, width() - 54, height() - 10), Qt::AlignLeft | Qt::AlignTop, text());
}

// ---- UserDrawer

UserDrawer *UserDrawer::of(const QWidget *screen)
{
    // Only direct children are searched, so a drawer that belongs to a screen nested inside this
    // one is not taken for its own.
    return screen ? screen->findChild<UserDrawer *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

UserDrawer *UserDrawer::open(QWidget *screen, ProviderTree &providers)
{
    if (UserDrawer *shown = of(screen))
        return shown;
    auto *drawer = new UserDrawer(screen, providers);
    // A child added to a screen already on show stays hidden until it is shown, and raise() puts
    // it above the sibling widgets.
    drawer->show();
    drawer->raise();
    return drawer;
}

UserDrawer::UserDrawer(QWidget *screen, ProviderTree &providers)
    : QWidget(screen)
    , _panel(new QWidget(this))
    , _name(Theme::label(QString(), 16, Qt::black, QFont::Bold))
{
    logd(u"UserDrawer open"_s);
    QPointer<UserDrawer> self(this);
    _menu = new DrawerButton(u"menu_menu"_s, [self] {
        if (self)
            self->go(routes::menuApi);
    });
    _history = new DrawerButton(u"history"_s, [self] {
        if (self)
            self->go(routes::historyApi);
    });
    _panel->setAttribute(Qt::WA_StyledBackground, true);
    _panel->setObjectName(u"userDrawer"_s);
    _panel->setStyleSheet(u"#userDrawer { background: white; }"_s);
    auto *header = new QWidget;
    header->setFixedHeight(110);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(10, 20, 10, 0);
    _name->setWordWrap(true);
    headerColumn->addWidget(_name, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout(_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(_menu);
    column->addWidget(_history);
    column->addStretch();

    RestaurantProvider *restaurants = &providers.restaurant();
    // The name is empty while no restaurant is loaded and is filled in by a later `changed`.
    const auto showName = [this, restaurants] {
        _name->setText(restaurants->restaurant() ? restaurants->restaurant()->name : QString());
    };
    connect(restaurants, &RestaurantProvider::changed, this, showName);
    showName();
    followLanguage(this, [this] {
        _menu->setText(tr("Menu"));
        _history->setText(tr("Orders history"));
        update();
    });
    // The drawer is in no layout, so it must watch its screen for size changes itself; place()
    // then sets the first geometry.
    screen->installEventFilter(this);
    place();
}

QString UserDrawer::restaurantName() const
{
    return _name->text();
}

void UserDrawer::close()
{
    hide();
    // Deletion waits for the event loop because close() is called from the drawer's own mouse
    // handler and from the clicks of its entries, which are still running.
    deleteLater();
}

void UserDrawer::go(const QString &route)
{
    // The drawer closes first; the screen's navigator then opens the page.
    QPointer<QWidget> screen(parentWidget());
    close();
    if (screen) {
        if (Navigator *navigator = Navigator::of(screen))
            navigator->push(route);
    }
}

bool UserDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The resize is only observed and passed on, so the screen still handles it.
    return QWidget::eventFilter(watched, event);
}

void UserDrawer::place()
{
    const QWidget *screen = parentWidget();
    setGeometry(screen->rect());
    // The panel sits at the right edge and never exceeds the screen. On a 1280 pixel wide screen
    // it starts at 976; on one of 280 it fills the width and leaves no strip beside it to tap.
    const int width = qMin(kWidth, screen->width());
    _panel->setGeometry(screen->width() - width, 0, width, screen->height());
}

void UserDrawer::mousePressEvent(QMouseEvent *event)
{
    // A tap on the panel's free area does nothing. The event is not ignored, so it does not travel
    // on to the screen underneath.
    if (!_panel->geometry().contains(event->position().toPoint()))
        close();
}

void UserDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Dims the whole screen with black at 138 of 255, about 54 percent; the panel is a child and
    // paints its white over this.
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

} // namespace quelby

#include "bar_menu.h"

#include "bar_button.h"
#include "bar_role.h"
#include "count_badge.h"
#include "follow_language.h"
#include "helpers/async.h"
#include "login_screen_arg.h"
#include "navigator.h"
#include "navigator_helper.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "route_names.h"
#include "sync/sync_provider.h"
#include "theme.h"
#include "wide_watcher.h"

#include <QEvent>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr int kGap = 3;
} // namespace

BarMenu::BarMenu(ProviderTree &providers, const QString &tab, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _tab(tab)
    , _wide(new WideWatcher(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kGap, 0, 0, 0);
    row->setSpacing(kGap);
    _orders = makeTab(u"orders"_s, routes::orders, u"orders_"_s);
    _reservation = makeTab(u"reservations"_s, routes::reservations, u"orders_"_s);
    _tables = makeTab(u"tables"_s, routes::tables, u"tables_"_s);
    _online = makeTab({}, {}, u"online_dark"_s);
    _waitList = makeTab({}, {}, {});
    followLanguage(this, [this] {
        _orders.button->setText(tr("Orders"));
        _reservation.button->setText(tr("Reservation"));
        _tables.button->setText(tr("Tables"));
        _online.button->setText(tr("Online mode"));
        _waitList.button->setText(tr("Wait list"));
    });
    _online.badge = new CountBadge(QString(), Theme::background, this);
    _waitList.badge = new CountBadge(QString(), Theme::background, this);
    connect(_online.button, &BarButton::clicked, this, [this] { toLogin(false); });
    connect(_waitList.button, &BarButton::clicked, this, [this] { toLogin(true); });
    for (const Tab *each : {&_orders, &_reservation, &_tables, &_online, &_waitList})
        row->addWidget(each->button, 0, Qt::AlignVCenter);
    row->addStretch();

    connect(&providers.session(), &SessionProvider::changed, this, &BarMenu::refresh);
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &BarMenu::refresh);
    connect(&providers.sync(), &SyncProvider::changed, this, &BarMenu::refresh);
    connect(_wide, &WideWatcher::wideChanged, this, &BarMenu::refresh);
    refresh();
}

BarMenu::Tab BarMenu::makeTab(const QString &name, const QString &route, const QString &image)
{
    Tab made;
    made.image = image;
    std::function<void()> action;
    if (!route.isEmpty()) {
        action = [this, name, route] {
            if (_tab == name)
                return;
            if (Navigator *navigator = Navigator::of(this))
                navigator->replace(route);
        };
    }
    made.button = new BarButton(QString(), std::move(action), !name.isEmpty() && name == _tab, nullptr, this);
    made.button->installEventFilter(this);
    return made;
}

void BarMenu::toLogin(bool queue)
{
    LoginScreenArg argument;
    argument.offline = false;
    argument.queue = queue;
    argument.skipPin = true;
    fireAndForget(NavigatorHelper::clearStackAndGo(this, routes::login, argument), u"BarMenu toLogin"_s);
}

void BarMenu::refresh()
{
    const bool wide = _wide->wide();
    const std::optional<Role> role = barRole();
    const bool reservation = role == Role::reservation;
    RestaurantProvider &restaurant = _providers.restaurant();
    const std::optional<PosConfig> &config = restaurant.posConfig();
    const std::optional<PosRestaurant> &place = restaurant.restaurant();
    const bool queueOn = place && place->experimental && place->experimental->queue;

    _orders.button->setVisible(!reservation);
    _reservation.button->setVisible(reservation);
    _tables.button->setVisible(config && config->showFloorPlan);
    _online.button->setVisible(!reservation);
    _waitList.button->setVisible(wide && !reservation && queueOn);

    for (Tab *each : {&_orders, &_reservation, &_tables}) {
        const QString end = each->button->isActive() ? u"light"_s : u"dark"_s;
        each->button->setImage(wide ? QString() : each->image + end);
    }
    _online.button->setImage(wide ? QString() : _online.image);

    const OrderPolling *polling = _providers.sync().polling();
    const QList<QPair<Tab *, int>> counts {
        {&_online, polling->apiOrdersCount()}, {&_waitList, polling->newQueueCount()}};
    for (const auto &[each, count] : counts) {
        each->badge->setVisible(count > 0 && !each->button->isHidden());
        each->badge->setText(QString::number(count));
        placeBadge(*each);
    }
}

QList<BarButton *> BarMenu::shownTabs() const
{
    QList<BarButton *> shown;
    for (const Tab *each : {&_orders, &_reservation, &_tables, &_online, &_waitList}) {
        if (!each->button->isHidden())
            shown.append(each->button);
    }
    return shown;
}

CountBadge *BarMenu::badge(int index) const
{
    return index == 0 ? _online.badge : _waitList.badge;
}

bool BarMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        for (const Tab *each : {&_online, &_waitList}) {
            if (watched == each->button)
                placeBadge(*each);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BarMenu::placeBadge(const Tab &tab)
{
    if (!tab.badge)
        return;
    // Over the button's top-right corner, kept inside the row.
    const QRect box = tab.button->geometry();
    const int x = box.right() - tab.badge->width() / 2;
    tab.badge->move(qMin(x, width() - tab.badge->width()), qMax(0, box.top() - tab.badge->height() / 3));
    tab.badge->raise();
}

} // namespace quelby

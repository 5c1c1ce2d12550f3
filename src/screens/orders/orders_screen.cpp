#include "screens/orders/orders_screen.h"

#include "helpers/async.h"
#include "orders/order_provider.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "screens/orders/order_filter.h"
#include "screens/orders/order_list_header.h"
#include "screens/orders/order_list_item.h"
#include "services/app_context.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/main_bar.h"
#include "widget/navigator.h"
#include "widget/new_order_dropdown.h"
#include "widget/no_data.h"
#include "widget/order_screen_arg.h"
#include "widget/route_names.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

OrdersProvider &storeOf(ProviderTree &providers)
{
    auto *store = providers.dependent<OrdersProvider>();
    if (!store)
        throw std::logic_error("the orders list needs the open-order store in the provider tree");
    return *store;
}

QPushButton *groupHeading(QWidget *parent)
{
    auto *heading = new QPushButton(parent);
    heading->setFlat(true);
    heading->setMinimumHeight(48);
    heading->setFont(Theme::font(16, QFont::DemiBold));
    heading->setCursor(Qt::PointingHandCursor);
    heading->setStyleSheet(u"text-align: left; padding: 0 16px;"_s);
    return heading;
}

} // namespace

OrdersScreen::OrdersScreen(AppContext &context, ProviderTree &providers, OrderSteps *steps, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _orders(storeOf(providers))
    , _steps(steps)
    , _wide(new WideWatcher(this))
    , _filter(new OrderFilter(providers, _orders, this))
    , _header(new OrderListHeader(this))
    , _stack(new QStackedWidget(this))
    , _loader(new Loader(this))
    , _scroll(new QScrollArea(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new MainBar(context, providers, u"orders"_s, this));
    column->addWidget(_filter);
    column->addWidget(_header);
    column->addWidget(_stack, 1);

    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    _previousHeading = groupHeading(content);
    _previousBody = new QWidget(content);
    _previousRows = new QVBoxLayout(_previousBody);
    _todayHeading = groupHeading(content);
    _todayBody = new QWidget(content);
    _todayRows = new QVBoxLayout(_todayBody);
    for (QVBoxLayout *rows : {_previousRows, _todayRows}) {
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
    }
    _empty = new NoData({.title = {}, .text = u" "_s, .control = new NewOrderDropdown(providers), .icon = u"receipt"_s,
                            .iconSize = 40, .iconColor = Theme::grey},
        _todayBody);
    _todayRows->addWidget(_empty);
    list->addWidget(_previousHeading);
    list->addWidget(_previousBody);
    list->addWidget(_todayHeading);
    list->addWidget(_todayBody);
    list->addStretch(1);
    _scroll->setWidget(content);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _stack->addWidget(_loader);
    _stack->addWidget(_scroll);

    connect(_previousHeading, &QPushButton::clicked, this, [this] {
        _previousOpen = !_previousOpen;
        refreshHeadings();
    });
    connect(_todayHeading, &QPushButton::clicked, this, [this] {
        _todayOpen = !_todayOpen;
        refreshHeadings();
    });
    connect(&_orders, &OrdersProvider::changed, this, [this] {
        refreshList();
        refreshBusy();
    });
    connect(_wide, &WideWatcher::wideChanged, this, [this](bool wide) {
        _header->setVisible(wide);
        for (OrderListItem *row : std::as_const(_rows))
            row->setWide(wide);
        reload();
    });
    followLanguage(this, [this] {
        _empty->setText(tr("Your orders will be here"));
        refreshHeadings();
    });
    _header->setVisible(_wide->wide());
    refreshList();
    refreshBusy();
}

OrdersScreen::~OrdersScreen() = default;

void OrdersScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!_started) {
        _started = true;
        reload();
    }
}

void OrdersScreen::reload()
{
    if (_orders.loading())
        return;
    ++_ownLoads;
    refreshBusy();
    fireAndForget(
        [](QPointer<OrdersScreen> self, QPointer<OrdersProvider> store) -> QCoro::Task<> {
            struct Done
            {
                QPointer<OrdersScreen> screen;
                ~Done()
                {
                    if (screen) {
                        --screen->_ownLoads;
                        screen->refreshBusy();
                    }
                }
            } done {self};
            if (!store)
                co_return;
            auto loading = store->getOrders();
            co_await std::move(loading);
        }(this, &_orders),
        u"OrdersScreen getOrders"_s);
}

bool OrdersScreen::isBusy() const
{
    return _stack->currentWidget() == _loader;
}

void OrdersScreen::refreshBusy()
{
    _stack->setCurrentWidget(_orders.loading() || _ownLoads > 0 ? static_cast<QWidget *>(_loader) : _scroll);
}

bool OrdersScreen::isGrouped() const
{
    return !_previousHeading->isHidden();
}

NoData *OrdersScreen::emptyState() const
{
    return _empty->isHidden() ? nullptr : _empty;
}

QList<OrderListItem *> OrdersScreen::rows() const
{
    QList<OrderListItem *> out;
    for (QVBoxLayout *body : {_previousRows, _todayRows}) {
        for (int i = 0; i < body->count(); ++i) {
            if (auto *row = qobject_cast<OrderListItem *>(body->itemAt(i)->widget()))
                out << row;
        }
    }
    return out;
}

OrderListItem *OrdersScreen::rowFor(const PosOrder &order)
{
    OrderListItem *row = _rows.value(order.id);
    if (row && row->order().updated == order.updated) {
        // A reload rebuilds every order; most come back exactly as shown.
        if (!(row->order() == order))
            row->setOrder(order);
        return row;
    }
    // A changed order gets a row built afresh, with its timers restarted.
    if (row)
        dropRow(row);
    QPointer<OrdersScreen> self(this);
    row = new OrderListItem(_providers, _steps, _providers.clock(), order,
        [self](const QString &id, const QString &table) {
            if (self)
                self->openOrder(id, table);
        });
    row->setWide(_wide->wide());
    _rows.insert(order.id, row);
    return row;
}

void OrdersScreen::dropRow(OrderListItem *row)
{
    // Out of the layouts at once, so counts and positions never see it.
    _previousRows->removeWidget(row);
    _todayRows->removeWidget(row);
    row->hide();
    row->deleteLater();
}

void OrdersScreen::placeRows(QVBoxLayout *body, const QList<OrderListItem *> &wanted)
{
    // Moves only what is out of place, so unchanged rows stay where they are.
    for (int i = 0; i < wanted.size(); ++i) {
        OrderListItem *row = wanted[i];
        QLayoutItem *at = i < body->count() ? body->itemAt(i) : nullptr;
        if (at && at->widget() == row)
            continue;
        body->removeWidget(row);
        body->insertWidget(i, row);
        row->show();
    }
}

void OrdersScreen::refreshList()
{
    const QList<PosOrder> &orders = _orders.orders();
    const int previous = qMin(_orders.previousCount(), int(orders.size()));
    const auto &alerts = _orders.alerts();
    QList<OrderListItem *> earlier;
    QList<OrderListItem *> today;
    QSet<QString> listed;
    for (int i = 0; i < orders.size(); ++i) {
        const PosOrder &order = orders[i];
        OrderListItem *row = rowFor(order);
        const auto alert = alerts.constFind(order.id);
        row->setAlert(alert == alerts.constEnd() ? std::nullopt : std::optional(*alert));
        (i < previous ? earlier : today).append(row);
        listed.insert(order.id);
    }
    for (auto it = _rows.begin(); it != _rows.end();) {
        if (!listed.contains(it.key())) {
            dropRow(it.value());
            it = _rows.erase(it);
        } else {
            ++it;
        }
    }
    // The empty state stays last in today's body.
    _todayRows->removeWidget(_empty);
    placeRows(_previousRows, earlier);
    placeRows(_todayRows, today);
    _todayRows->addWidget(_empty);
    _empty->setVisible(today.isEmpty());
    refreshHeadings();
}

void OrdersScreen::refreshHeadings()
{
    const int previous = _previousRows->count();
    int today = 0;
    for (int i = 0; i < _todayRows->count(); ++i) {
        if (qobject_cast<OrderListItem *>(_todayRows->itemAt(i)->widget()))
            ++today;
    }
    const bool grouped = previous > 0;
    _previousHeading->setVisible(grouped);
    _todayHeading->setVisible(grouped);
    _previousHeading->setText((_previousOpen ? u"▾  "_s : u"▸  "_s) + tr("Previous days") + u"  "_s
        + QString::number(previous));
    _todayHeading->setText(
        (_todayOpen ? u"▾  "_s : u"▸  "_s) + tr("Today") + u"  "_s + QString::number(today));
    _previousBody->setVisible(grouped && _previousOpen);
    _todayBody->setVisible(!grouped || _todayOpen);
}

void OrdersScreen::openOrder(const QString &orderId, const QString &tableId)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    QWidget *page = navigator->push(routes::order, OrderScreenArg {.id = orderId, .tableId = tableId, .tab = {}});
    if (!page)
        return;
    QPointer<OrdersScreen> self(this);
    connect(page, &QObject::destroyed, this, [self] {
        // Back on the list: the order's edit lock is released.
        if (!self || !Navigator::isOnPage(self))
            return;
        if (auto *engine = self->_providers.dependent<OrderProvider>()) {
            fireAndForget(
                [](QPointer<OrderProvider> e) -> QCoro::Task<> {
                    if (!e)
                        co_return;
                    auto clearing = e->clearOrderLock();
                    co_await std::move(clearing);
                }(engine),
                u"OrdersScreen clearOrderLock"_s);
        }
    });
}

} // namespace quelby

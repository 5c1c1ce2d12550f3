#include "screens/orders/orders_screen.h"

#include "helpers/async.h"
#include "helpers/release_aside.h"
#include "orders/order_provider.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "screens/orders/order_filter.h"
#include "screens/orders/order_list_header.h"
#include "screens/orders/order_list_item.h"
#include "screens/orders/order_rows_pane.h"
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
#include <QTimer>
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

// How far beyond the viewport rows are built, above and below, and how far
// a row built may stray before it is dropped: scrolling a screen or two
// finds its rows made, and a row is not made and dropped again at the edge.
constexpr int kBuildMargin = 1400;
constexpr int kKeepMargin = 2 * kBuildMargin;
// How many rows are built in one turn of the window's thread, however many
// events ask: a row built, shown and painted is a few milliseconds. The rows
// on screen come first (the first show and a jump of the scroll bar fill the
// screen over a few turns), then those near it.
constexpr int kRowsPerTurn = 3;
constexpr int kDropsPerTurn = 8;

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
    , _fill(new QTimer(this))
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
    _previousRows = new OrderRowsPane(_previousBody);
    _todayHeading = groupHeading(content);
    _todayBody = new QWidget(content);
    _todayRows = new OrderRowsPane(_todayBody);
    _empty = new NoData({.title = {},
                            .text = u" "_s,
                            .control = new NewOrderDropdown(providers),
                            .icon = u"receipt"_s,
                            .iconSize = 40,
                            .iconColor = Theme::grey},
        _todayBody);
    for (QWidget *body : {_previousBody, _todayBody}) {
        auto *rows = new QVBoxLayout(body);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
    }
    _previousBody->layout()->addWidget(_previousRows);
    // The empty state stays last in today's body.
    _todayBody->layout()->addWidget(_todayRows);
    _todayBody->layout()->addWidget(_empty);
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
        placeRows();
    });
    connect(_todayHeading, &QPushButton::clicked, this, [this] {
        _todayOpen = !_todayOpen;
        refreshHeadings();
        placeRows();
    });
    // Whatever moves the viewport over the list, or the list under it.
    QScrollBar *bar = _scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&OrdersScreen::placeRows));
    connect(bar, &QScrollBar::rangeChanged, this, qOverload<>(&OrdersScreen::placeRows));
    for (OrderRowsPane *pane : {_previousRows, _todayRows})
        connect(pane, &OrderRowsPane::placed, this, qOverload<>(&OrdersScreen::placeRows));
    _scroll->viewport()->installEventFilter(this);
    _fill->setSingleShot(true);
    _fill->setInterval(0);
    connect(_fill, &QTimer::timeout, this, &OrdersScreen::fillRows);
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

OrdersScreen::~OrdersScreen()
{
    // The list's parts go after this object's members: what they signal
    // while they go must not reach the rows' bookkeeping.
    _scroll->verticalScrollBar()->disconnect(this);
    _scroll->viewport()->removeEventFilter(this);
    for (OrderRowsPane *pane : {_previousRows, _todayRows})
        pane->disconnect(this);
}

void OrdersScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!_started) {
        _started = true;
        reload();
    }
    // A list kept hidden (under another page) built nothing meanwhile.
    placeRows();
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
    return _stack->currentWidget() == _loader || _screenPending;
}

void OrdersScreen::refreshBusy()
{
    QWidget *shown = _orders.loading() || _ownLoads > 0 ? static_cast<QWidget *>(_loader) : _scroll;
    // Showing the list (its layout and first paint) is a turn's work of its
    // own: the rows on screen are built from the next turn on.
    const bool showing = shown == _scroll && _stack->currentWidget() != _scroll;
    if (showing)
        spendRows(kRowsPerTurn);
    _stack->setCurrentWidget(shown);
    // The list's own events of the switch came while it was still hidden:
    // what it is to build is counted now that it is on screen.
    if (showing)
        placeRows();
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
    return _previousRows->rows() + _todayRows->rows();
}

int OrdersScreen::previousCount() const
{
    return _previousRows->count();
}

int OrdersScreen::todayCount() const
{
    return _todayRows->count();
}

bool OrdersScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize)
        placeRows();
    return QWidget::eventFilter(watched, event);
}

std::optional<OrderItemStatusKitchen> OrdersScreen::alertOf(const QString &orderId) const
{
    const auto alert = _alerts.constFind(orderId);
    return alert == _alerts.constEnd() ? std::nullopt : std::optional(*alert);
}

OrderListItem *OrdersScreen::buildRow(const PosOrder &order)
{
    QPointer<OrdersScreen> self(this);
    auto *row = new OrderListItem(
        _providers, _steps, _providers.clock(), order, [self](const QString &id, const QString &table) {
            if (self)
                self->openOrder(id, table);
        });
    row->setWide(_wide->wide());
    row->setAlert(alertOf(order.id));
    _rows.insert(order.id, row);
    return row;
}

void OrdersScreen::dropRow(OrderListItem *row)
{
    if (_rows.value(row->order().id) == row)
        _rows.remove(row->order().id);
    row->hide();
    // Deleted a few a turn, as rows are built: a row is many widgets.
    _dropped.append(row);
    _fill->start();
}

// A row built takes its order as listed now: the same change stamp keeps the
// row with the newest values, another one gets a row built afresh, with its
// timers restarted, in the same slot.
void OrdersScreen::refreshRow(OrderListItem *row)
{
    const PosOrder &order = _listed.at(_position.value(row->order().id));
    if (row->order().updated != order.updated) {
        OrderRowsPane *pane = row->parentWidget() == _previousRows ? _previousRows : _todayRows;
        const int slot = pane->slotOf(order.id);
        dropRow(pane->takeRow(slot));
        pane->setRow(slot, buildRow(order));
        return;
    }
    // A reload rebuilds every order; most come back exactly as shown.
    if (!(row->order() == order))
        row->setOrder(order);
    row->setAlert(alertOf(order.id));
}

void OrdersScreen::refreshList()
{
    // Shared with the store's list, not copied (read through at(): an
    // index into a shared list would copy it). The list replaced is most
    // often the last hold on its records: they are freed on a pool thread,
    // not in this turn.
    releaseAside(std::exchange(_listed, _orders.orders()));
    _alerts = _orders.alerts();
    const int previous = qMin(_orders.previousCount(), int(_listed.size()));
    QStringList earlier;
    QStringList today;
    _position.clear();
    _position.reserve(_listed.size());
    for (int i = 0; i < _listed.size(); ++i) {
        const QString &id = _listed.at(i).id;
        (i < previous ? earlier : today).append(id);
        _position.insert(id, i);
    }
    // A row whose order left its group (or the list) goes; if its order is
    // still listed, its new slot gets a row when it is near the viewport.
    for (OrderRowsPane *pane : {_previousRows, _todayRows}) {
        for (OrderListItem *row : pane->setOrders(pane == _previousRows ? earlier : today))
            dropRow(row);
    }
    for (OrderListItem *row : rows())
        refreshRow(row);
    _empty->setVisible(today.isEmpty());
    refreshHeadings();
    placeRows();
}

void OrdersScreen::placeRows()
{
    placeRows(false);
}

void OrdersScreen::fillRows()
{
    for (int i = 0; i < kDropsPerTurn && !_dropped.isEmpty(); ++i)
        delete _dropped.takeFirst().data();
    placeRows(true);
}

void OrdersScreen::spendRows(int count)
{
    if (count <= 0)
        return;
    if (_builtThisTurn == 0)
        QMetaObject::invokeMethod(
            this, [this] { _builtThisTurn = 0; }, Qt::QueuedConnection);
    _builtThisTurn += count;
}

void OrdersScreen::placeRows(bool nearToo)
{
    if (_placing)
        return;
    _placing = true;
    QWidget *content = _scroll->widget();
    QWidget *viewport = _scroll->viewport();
    const int top = _scroll->verticalScrollBar()->value();
    // A list not on screen builds nothing.
    const bool onScreen = viewport->isVisible();
    const int height = onScreen ? viewport->height() : 0;
    // What this turn has left: the budget is spent by every event that
    // places rows, and renewed when the loop comes round again.
    Budget budget {
        .rows = std::max(0, kRowsPerTurn - _builtThisTurn), .onScreen = onScreen, .nearToo = nearToo};
    const int before = budget.rows;
    bool more = false;
    for (OrderRowsPane *pane : {_previousRows, _todayRows}) {
        const int at = pane->mapTo(content, QPoint(0, 0)).y();
        more = placeRows(pane, pane->isVisibleTo(content), top - at, top + height - at, budget) || more;
    }
    spendRows(before - budget.rows);
    _screenPending = budget.screenPending;
    _placing = false;
    if (more || !_dropped.isEmpty())
        _fill->start();
}

bool OrdersScreen::placeRows(OrderRowsPane *pane, bool shown, int top, int bottom, Budget &budget)
{
    // Rows far from the viewport, or in a closed group, go.
    for (int slot = 0; slot < pane->count(); ++slot) {
        if (!pane->rowAt(slot))
            continue;
        const int slotTop = pane->slotTop(slot);
        const int slotBottom = slotTop + pane->slotHeight(slot);
        if (!shown || slotBottom <= top - kKeepMargin || slotTop >= bottom + kKeepMargin)
            dropRow(pane->takeRow(slot));
    }
    bool more = false;
    if (shown && budget.onScreen) {
        const auto build = [this, pane](int slot) {
            if (pane->rowAt(slot))
                return;
            const auto at = _position.constFind(pane->idAt(slot));
            if (at != _position.constEnd())
                pane->setRow(slot, buildRow(_listed.at(*at)));
        };
        // The rows on screen first, then those near it nearest first, as
        // many as the budgets allow.
        const std::pair<int, int> onScreen = pane->slotsWithin(top, bottom);
        const std::pair<int, int> near = pane->slotsWithin(top - kBuildMargin, bottom + kBuildMargin);
        for (int slot = onScreen.first; slot < onScreen.second; ++slot) {
            if (pane->rowAt(slot))
                continue;
            if (budget.rows <= 0) {
                budget.screenPending = true;
                break;
            }
            --budget.rows;
            build(slot);
        }
        // The rows near the screen wait for a turn of their own, and for
        // the screen to be full.
        if (budget.screenPending || !budget.nearToo) {
            pane->arrange();
            return budget.screenPending || onScreen.second < near.second || near.first < onScreen.first;
        }
        int below = std::max(onScreen.second, near.first);
        int above = std::min(onScreen.first, near.second) - 1;
        while (below < near.second || above >= near.first) {
            const bool down = below < near.second
                && (above < near.first || below - onScreen.second <= onScreen.first - above);
            const int slot = down ? below++ : above--;
            if (pane->rowAt(slot))
                continue;
            if (budget.rows <= 0) {
                more = true;
                break;
            }
            --budget.rows;
            build(slot);
        }
    }
    pane->arrange();
    return more;
}

void OrdersScreen::refreshHeadings()
{
    const int previous = _previousRows->count();
    const int today = _todayRows->count();
    const bool grouped = previous > 0;
    _previousHeading->setVisible(grouped);
    _todayHeading->setVisible(grouped);
    _previousHeading->setText(
        (_previousOpen ? u"▾  "_s : u"▸  "_s) + tr("Previous days") + u"  "_s + QString::number(previous));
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
    QWidget *page
        = navigator->push(routes::order, OrderScreenArg {.id = orderId, .tableId = tableId, .tab = {}});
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

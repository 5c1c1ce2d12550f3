/*
 * Draws the courier's two order lists on one shared frame and opens an order when its card is
 * tapped. The current list redraws from the order poll whenever the sync provider or the poll
 * signals a change; the history asks the server itself, unless it is handed a list. Both paths end
 * in showOrders(), which picks one of three pages: loader, cards or empty block. It keeps the last
 * list drawn, so an unchanged answer leaves the cards alone. Tabs replace the current route, while
 * a tapped card pushes the order screen on top of the list.
 */
#include "screens/courier/courier_lists.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "network/order_api.h"
#include "providers/provider_tree.h"
#include "providers/session_provider.h"
#include "screens/courier/courier_controls.h"
#include "screens/network_failure.h"
#include "sync/sync_provider.h"
#include "widget/bar_button.h"
#include "widget/follow_language.h"
#include "widget/functions_button.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/no_data.h"
#include "widget/order_courier_screen_arg.h"
#include "widget/route_names.h"
#include "widget/shift_status.h"
#include "widget/theme.h"
#include "widget/user_box.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// CourierBar compares these two values to find the active tab, and CourierListFrame sets _history
// by comparing its tab with kHistoryTab. Another value would count as the current list, with no
// tab marked active.
const QString kOrdersTab = u"orders"_s;
const QString kHistoryTab = u"history"_s;
constexpr int kColumnWidth = 768;

} // namespace

// ---- CourierBar

CourierBar::CourierBar(ProviderTree &providers, const QString &activeTab, QWidget *parent)
    : QWidget(parent)
    , _active(activeTab)
{
    // A QWidget subclass paints a style sheet background only with this attribute; the object name
    // in the selector keeps the white from spreading to the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"courierBar"_s);
    setStyleSheet(u"#courierBar { background: white; }"_s);
    setFixedHeight(64);
    QPointer<CourierBar> self(this);
    // Builds the tap handler of one tab. A tap on the tab already open does nothing, so the list
    // is not rebuilt and loaded again. Otherwise the route is replaced and not pushed, so
    // switching back and forth does not pile up pages.
    const auto go = [self](const QString &tab, const QString &route) {
        return [self, tab, route] {
            if (!self || self->_active == tab)
                return;
            if (Navigator *navigator = Navigator::of(self))
                navigator->replace(route);
        };
    };
    // The texts are looked up through OrdersCourierScreen::tr because Qt files translations under
    // the class name; CourierBar::tr would search another context.
    _orders = new BarButton(
        OrdersCourierScreen::tr("Orders"), go(kOrdersTab, routes::courierOrders), activeTab == kOrdersTab);
    _history = new BarButton(OrdersCourierScreen::tr("Order history"),
        go(kHistoryTab, routes::courierHistory), activeTab == kHistoryTab);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    row->addWidget(_orders);
    row->addWidget(_history);
    row->addStretch();
    row->addWidget(new UserBox(providers));
    row->addWidget(new FunctionsButton);
    row->addWidget(new ShiftStatus(providers));
    auto *wide = new WideWatcher(this);
    connect(wide, &WideWatcher::wideChanged, this, &CourierBar::arrange);
    followLanguage(this, [this] {
        _orders->setText(OrdersCourierScreen::tr("Orders"));
        _history->setText(OrdersCourierScreen::tr("Order history"));
    });
    arrange(wide->wide());
}

void CourierBar::arrange(bool wide)
{
    // Narrow windows show pictures instead of the tab texts.
    const bool ordersActive = _active == kOrdersTab;
    // The active tab takes its light picture and the other its dark one: with the orders open that
    // is orders_light and history_dark. An empty name in a wide window stands for no picture.
    _orders->setImage(wide ? QString() : (ordersActive ? u"orders_light"_s : u"orders_dark"_s));
    _history->setImage(wide ? QString() : (ordersActive ? u"history_dark"_s : u"history_light"_s));
}

// ---- CourierOrderStatus

QString CourierOrderStatus::statusText(qint64 statusCode)
{
    // The raw code is matched, not the enum, so a code outside the table gets a text too: 7, like
    // every value but 0 to 4, reads "Processing".
    switch (statusCode) {
    case 0:
        return OrdersCourierScreen::tr("Created");
    case 1:
        return OrdersCourierScreen::tr("Processed");
    case 2:
        return OrdersCourierScreen::tr("Ready to delivery");
    case 3:
        return OrdersCourierScreen::tr("Delivering");
    case 4:
        return OrdersCourierScreen::tr("Delivered");
    default:
        return OrdersCourierScreen::tr("Processing");
    }
}

CourierOrderStatus::CourierOrderStatus(qint64 statusCode, QWidget *parent)
    : QLabel(parent)
    , _code(statusCode)
{
    setTextFormat(Qt::PlainText);
    // An unknown code gives an empty optional, which equals none of the three statuses, so its
    // pill is grey.
    const auto status = kitchenStatusOf(statusCode);
    const bool red = status == OrderStatusKitchen::ready || status == OrderStatusKitchen::delivery
        || status == OrderStatusKitchen::delivered;
    setObjectName(u"courierPill"_s);
    setStyleSheet(
        u"#courierPill { background: %1; color: %2; border-radius: 12px; padding: 3px 10px; }"_s.arg(
            red ? Theme::courierRed.name() : Theme::courierGrey.name(),
            red ? u"white"_s : Theme::courierGreyText.name()));
    setFont(Theme::font(13, QFont::Medium));
    followLanguage(this, [this] { setText(statusText(_code)); });
}

// ---- CourierOrderCard

CourierOrderCard::CourierOrderCard(
    const OrderOut &order, std::function<void(const QString &)> onTap, bool isHistory, QWidget *parent)
    : QWidget(parent)
    , _order(order)
    , _onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->addWidget(new OrderTitle(order.code, order.orderNumberStr), 1);
    // The pill is left out in the history and for a removed order, which has no text of its own in
    // statusText() and would read "Processing".
    if (!isHistory && kitchenStatusOf(order.statusKitchen) != OrderStatusKitchen::removed) {
        _pill = new CourierOrderStatus(order.statusKitchen);
        top->addWidget(_pill);
    }
    column->addLayout(top);
    if (!order.address1.isEmpty()) {
        _hasAddress = true;
        column->addWidget(new OrderAddress(order.addressString()));
    }
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(16);
    bottom->addWidget(
        new CourierOrderTime(kitchenStatusOf(order.statusKitchen), order.created, order.deliveryDate));
    bottom->addWidget(new OrderPayment(paymentMethodOf(order.paymentMethod), order.paid, order.due));
    bottom->addStretch();
    column->addLayout(bottom);
}

void CourierOrderCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that took the press, even when the pointer has left it.
    // The rect check therefore lets the courier cancel a tap by sliding off the card before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap(_order.id);
    QWidget::mouseReleaseEvent(event);
}

void CourierOrderCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect(), 12, 12);
}

// ---- CourierListFrame

CourierListFrame::CourierListFrame(ProviderTree &providers, const QString &tab, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _history(tab == kHistoryTab)
    , _title(Theme::label(QString(), 24, Theme::courierText))
    , _cut(new ListCutNote)
    , _content(new QStackedWidget)
    , _cardsHolder(new QWidget)
    , _cards(new QVBoxLayout(_cardsHolder))
    , _empty(new NoData({.text = u" "_s, .icon = u"receipt"_s}))
{
    // _cards is constructed on _cardsHolder in the initializer list, and members are initialised
    // in the order the class declares them, so _cardsHolder has to stay declared before _cards.
    _title->setFont(Theme::font(24, QFont::Bold));
    _cards->setContentsMargins(0, 0, 0, 0);
    _cards->setSpacing(12);
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new Loader, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The loader must stay the first page: isLoading() and showOrders() address it as index 0,
    // while the other two are found by pointer.
    _content->addWidget(loading);
    _content->addWidget(_cardsHolder);
    _content->addWidget(_empty);

    auto *column = new QWidget;
    // In a wider window the layout centres the capped column: a viewport of 1000 leaves (1000 -
    // 768) / 2 = 116 on either side. In a narrower one the column takes the full width.
    column->setMaximumWidth(kColumnWidth);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(16, 16, 16, 16);
    columnLayout->setSpacing(12);
    columnLayout->addWidget(_title);
    columnLayout->addWidget(_cut);
    columnLayout->addWidget(_content);
    columnLayout->addStretch();
    auto *centred = new QWidget;
    auto *centredLayout = new QHBoxLayout(centred);
    centredLayout->setContentsMargins(0, 0, 0, 0);
    centredLayout->addWidget(column);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(centred);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns autoFillBackground on for its widget, so this has to come after
    // it; otherwise the list's background colour would be covered.
    centred->setAutoFillBackground(false);

    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"courierList"_s);
    setStyleSheet(u"#courierList { background: %1; }"_s.arg(Theme::background.name()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new CourierBar(providers, tab));
    layout->addWidget(scroll, 1);
}

QList<CourierOrderCard *> CourierListFrame::cards() const
{
    QList<CourierOrderCard *> found;
    for (int i = 0; i < _cards->count(); ++i) {
        if (auto *card = qobject_cast<CourierOrderCard *>(_cards->itemAt(i)->widget()))
            found.append(card);
    }
    return found;
}

bool CourierListFrame::isLoading() const
{
    return _content->currentIndex() == 0;
}

bool CourierListFrame::isEmptyShown() const
{
    return _content->currentWidget() == _empty;
}

QString CourierListFrame::emptyText() const
{
    const QList<QLabel *> labels = _empty->findChildren<QLabel *>();
    return labels.isEmpty() ? QString() : labels.last()->text();
}

void CourierListFrame::showOrders(bool loading, const QList<OrderOut> &orders, qsizetype leftOut)
{
    // Set before the early returns below, since the number left out can change while the orders
    // themselves stay the same; during a load it is 0.
    _cut->setCut(orders.size(), loading ? 0 : leftOut);
    if (loading) {
        _content->setCurrentIndex(0);
        // The loader now covers the cards, so the remembered list is dropped. Were it kept, a load
        // that brings the same three orders would return early below and leave the loader on
        // screen.
        _shown.reset();
        return;
    }
    // The cards stay as they are while the server reports the same orders.
    if (_shown && *_shown == orders)
        return;
    _shown = orders;
    for (CourierOrderCard *card : cards())
        delete card;
    QPointer<CourierListFrame> self(this);
    for (const OrderOut &order : orders) {
        _cards->addWidget(new CourierOrderCard(
            order,
            [self](const QString &orderId) {
                if (self)
                    self->showDetail(orderId);
            },
            _history));
    }
    _content->setCurrentWidget(orders.isEmpty() ? static_cast<QWidget *>(_empty) : _cardsHolder);
}

void CourierListFrame::showDetail(const QString &orderId)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(routes::courierOrder, OrderCourierScreenArg {orderId, _history});
}

// ---- OrdersCourierScreen

OrdersCourierScreen::OrdersCourierScreen(ProviderTree &providers, QWidget *parent)
    : CourierListFrame(providers, kOrdersTab, parent)
{
    // The signals are connected before the load is started so that none of its changes is missed.
    // refresh() in between draws what the poll already holds.
    connect(&providers.sync(), &SyncProvider::changed, this, &OrdersCourierScreen::refresh);
    connect(providers.sync().polling(), &OrderPolling::changed, this, &OrdersCourierScreen::refresh);
    connect(&providers.sync(), &SyncProvider::apiError, this, &OrdersCourierScreen::handleError);
    followLanguage(this, [this] {
        title()->setText(tr("Orders"));
        empty()->setText(tr("No orders found"));
    });
    refresh();
    fireAndForget(providers.sync().polling()->loadOrdersCourierApi(true), u"OrdersCourierScreen load"_s);
}

void OrdersCourierScreen::refresh()
{
    const OrderPolling &polls = *providers().sync().polling();
    showOrders(polls.apiLoading(), polls.courierOrders(), polls.courierOrdersLeftOut());
}

void OrdersCourierScreen::handleError(const std::optional<NetworkException> &error)
{
    if (!error)
        return;
    NetworkFailure dialog;
    // The retry captures the provider tree, not the screen, so it needs only the tree to be alive
    // when the button is pressed. Its result comes back through the poll, which refresh() reads.
    ProviderTree *tree = &providers();
    dialog.onButton = [tree] {
        fireAndForget(tree->sync().polling()->loadOrdersCourierApi(true), u"OrdersCourierScreen retry"_s);
    };
    dialog.show(this, *error);
}

// ---- HistoryCourierScreen

HistoryCourierScreen::HistoryCourierScreen(
    ProviderTree &providers, std::optional<QList<OrderOut>> shown, QWidget *parent)
    : CourierListFrame(providers, kHistoryTab, parent)
{
    followLanguage(this, [this] {
        title()->setText(OrdersCourierScreen::tr("Order history"));
        empty()->setText(OrdersCourierScreen::tr("Customer’s purchase reports will appear here"));
    });
    showOrders(!shown, shown.value_or(QList<OrderOut> {}));
    if (!shown)
        fireAndForget(loadOrders(), u"HistoryCourierScreen load"_s);
}

QCoro::Task<> HistoryCourierScreen::loadOrders()
{
    // The screen may be deleted while the request is under way, so self is checked after the wait
    // before a member is used.
    QPointer<HistoryCourierScreen> self(this);
    const auto &session = SessionProvider::session();
    const QString restaurantId = session ? session->restaurantId : QString();
    try {
        auto loading = OrderApi::listOrdersCourier(restaurantId, true);
        const OrderFullList answer = co_await std::move(loading);
        if (!self)
            co_return;
        showOrders(false, answer.items, answer.itemsLeftOut);
    } catch (const std::exception &e) {
        // An answer that cannot be read, or that is another restaurant's,
        // fails as a server error does: the courier is offered a retry.
        const NetworkException failure = NetworkFailure::of(e);
        logd(u"HistoryCourierScreen load failed, status "_s + QString::number(failure.code));
        if (!self)
            co_return;
        NetworkFailure dialog;
        // showOrders() is not called on a failure, so the loader stays behind the dialog until a
        // retry succeeds.
        dialog.onButton = [self] {
            if (self)
                fireAndForget(self->loadOrders(), u"HistoryCourierScreen retry"_s);
        };
        dialog.show(this, failure);
    }
}

} // namespace quelby

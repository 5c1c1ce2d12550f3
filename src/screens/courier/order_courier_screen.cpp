/*
 * Shows one order to the courier, with its map and details, and moves it on to delivering and then
 * delivered. An order is loaded, checked against the current restaurant and handed to show(),
 * which rebuilds the panel and derives _locked from the status. The button leads through confirm()
 * to sendMove(), which works on copied values because the screen may be gone before the server
 * answers. An accepted move reloads the order or goes to the finish screen, whose button leads
 * back to the order list. _busy keeps a second move from starting on the screen while one is under
 * way.
 */
#include "screens/courier/order_courier_screen.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "network/order_api.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/courier/courier_controls.h"
#include "screens/courier/order_items.h"
#include "screens/courier/order_map.h"
#include "screens/network_failure.h"
#include "services/app_context.h"
#include "sync/sync_provider.h"
#include "widget/assets.h"
#include "widget/courier_button.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/route_names.h"
#include "widget/theme.h"
#include "widget/touch_target.h"
#include "widget/wide_watcher.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

QWidget *busyPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new Loader, 0, Qt::AlignCenter);
    return page;
}

} // namespace

OrderCourierScreen::StatusRule OrderCourierScreen::ruleFor(qint64 statusKitchen)
{
    // The second value is canAct, from which show() derives _locked; the third is the question
    // confirm() puts. Outside the history, code 2 gives a red button that asks "Mark as
    // Delivering?", while code 0 gives a grey one that does nothing. tr() runs on each call, so
    // after a language switch it is enough to ask for the rule again.
    switch (statusKitchen) {
    case 0:
        return {tr("Order created"), false, {}, 4};
    case 1:
        return {tr("Order processed"), true, {}, 4};
    case 2:
        return {tr("Mark as Delivering"), true, tr("Mark as Delivering?"), 3};
    case 3:
        return {tr("Mark as Delivered"), true, tr("Mark as Delivered?"), 4};
    case 4:
        return {tr("Order delivered"), false, {}, 4};
    default:
        // A removed order is never marked delivered; processing waits for
        // the kitchen.
        return {tr("Order processing"), false, {}, 4};
    }
}

OrderCourierScreen::OrderCourierScreen(AppContext &context, ProviderTree &providers,
    OrderCourierScreenArg arg, std::optional<OrderFull> shown, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _arg(std::move(arg))
    , _wide(new WideWatcher(this))
    , _mapArea(new QWidget(this))
    , _mapStack(new QStackedWidget(_mapArea))
    , _panel(new QWidget(this))
    , _panelStack(new QStackedWidget)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"courierOrder"_s);
    setStyleSheet(u"#courierOrder { background: %1; }"_s.arg(Theme::background.name()));
    _mapStack->addWidget(busyPage());

    auto *close = new QToolButton(this);
    close->setObjectName(u"courierClose"_s);
    close->setIcon(Assets::icon(u"close"_s, QSize(18, 18), Qt::white));
    close->setIconSize(QSize(18, 18));
    close->setFixedSize(kTouchTarget, kTouchTarget);
    close->setStyleSheet(
        u"QToolButton { background: #2F615B; border: none; border-radius: %1px; }"_s.arg(kTouchTarget / 2));
    connect(close, &QToolButton::clicked, this, &OrderCourierScreen::back);
    _close = close;

    _panel->setObjectName(u"courierPanel"_s);
    _panel->setAttribute(Qt::WA_StyledBackground, true);
    auto *shadow = new QGraphicsDropShadowEffect(_panel);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 60));
    _panel->setGraphicsEffect(shadow);
    auto *panelLayout = new QVBoxLayout(_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(_panelStack);
    _panelStack->addWidget(busyPage());

    connect(_wide, &WideWatcher::wideChanged, this, &OrderCourierScreen::placeParts);
    followLanguage(this, [this] {
        if (_statusButton && _order)
            _statusButton->setText(ruleFor(_order->item.statusKitchen).label);
    });
    placeParts();
    if (shown)
        show(*shown);
    else
        fireAndForget(loadOrderItems(), u"OrderCourierScreen load"_s);
}

void OrderCourierScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

// Lays out the screen by hand, as the map area, the panel and the close button overlap and no
// layout holds them. It must run after each change of size or width class, and again once show()
// has made the zoom control.
void OrderCourierScreen::placeParts()
{
    const bool wide = WideWatcher::isWideWidth(width()) && _wide->wide();
    QRect mapRect;
    QRect panelRect;
    if (wide) {
        mapRect = QRect(0, 0, std::max(0, width() - kPanelWidth), height());
        panelRect = QRect(width() - kPanelWidth, 0, kPanelWidth, height());
    } else {
        mapRect = QRect(0, 0, width(), kNarrowMapHeight);
        // The panel starts kPanelOverlap above the lower edge of the map, so its rounded top
        // corners lie over the map. The floor of 0 keeps a very low window from giving a negative
        // height.
        const int top = kNarrowMapHeight - kPanelOverlap;
        panelRect = QRect(0, top, width(), std::max(0, height() - top));
    }
    _mapArea->setGeometry(mapRect);
    _mapStack->setGeometry(_mapArea->rect());
    _panel->setGeometry(panelRect);
    _panel->setStyleSheet(wide ? u"#courierPanel { background: white; }"_s
                               : u"#courierPanel { background: white; border-top-left-radius: 16px; "
                                 u"border-top-right-radius: 16px; }"_s);
    _close->move(16, 16);
    if (_scale) {
        _scale->adjustSize();
        const QSize s = _scale->sizeHint();
        // Wide puts the control at the lower left, narrow at the upper right, where the panel does
        // not cover it. With a control 50 wide and 80 high, a wide map 600 high gives y = 600 - 30
        // - 80 = 490, and a narrow map 400 wide gives x = 400 - 15 - 50 = 335.
        if (wide)
            _scale->move(30, mapRect.height() - 30 - s.height());
        else
            _scale->move(mapRect.width() - 15 - s.width(), 15);
        _scale->raise();
    }
    // The order matters: the panel has to cover the edge of the map area, and the close button has
    // to stay above both to remain within reach.
    _panel->raise();
    _close->raise();
}

QCoro::Task<> OrderCourierScreen::loadOrderItems()
{
    QPointer<OrderCourierScreen> self(this);
    const auto &restaurant = _providers.restaurant().restaurant();
    const QString restaurantId = restaurant ? restaurant->id : QString();
    try {
        auto loading = OrderApi::getOrder(_arg.orderId);
        const OrderFull answer = co_await std::move(loading);
        if (!self)
            co_return;
        OrderApi::refuseForeign(answer, restaurantId);
        show(answer);
    } catch (const std::exception &e) {
        // An answer that cannot be read, or that is another restaurant's,
        // fails as a server error does: the courier is offered a retry.
        const NetworkException failure = NetworkFailure::of(e);
        logd(u"OrderCourierScreen load failed, status "_s + QString::number(failure.code));
        if (!self)
            co_return;
        NetworkFailure dialog;
        dialog.onButton = [self] {
            if (self)
                fireAndForget(self->loadOrderItems(), u"OrderCourierScreen retry"_s);
        };
        dialog.show(this, failure);
    }
}

// Runs for the first answer and again for each reload. The map is made once and keeps its zoom,
// while the details page is replaced whole, so _phone, _route, _items, _buttonHolder and
// _statusButton must each be pointed at the new page before this ends.
void OrderCourierScreen::show(const OrderFull &order)
{
    _order = order;
    const OrderOut &head = order.item;
    const StatusRule rule = ruleFor(head.statusKitchen);
    _locked = _arg.isHistory || !rule.canAct;

    std::optional<PosClient> customer = order.client;
    if (customer && customer->id.isEmpty())
        customer.reset();
    const std::optional<PosClientAddress> &address = order.clientAddress;

    // The map, once the address is known.
    if (address && !_map) {
        _map = new OrderMap(_context, address->latitude, address->longitude, address->addressStringReverse());
        _map->setZoom(_zoom);
        _mapStack->addWidget(_map);
        _mapStack->setCurrentWidget(_map);
        QPointer<OrderCourierScreen> self(this);
        _scale = new OrderMapScale(
            [self] {
                if (self)
                    self->zoomUp();
            },
            [self] {
                if (self)
                    self->zoomDown();
            },
            _mapArea);
        _scale->setZoom(_zoom);
        _scale->show();
    }

    // The panel is built anew for each answer.
    if (_panelStack->count() > 1) {
        // removeWidget() only takes the page out of the stack and does not free it. deleteLater()
        // puts the deletion off to the event loop, so code of the old page that is still running
        // can finish.
        QWidget *old = _panelStack->widget(1);
        _panelStack->removeWidget(old);
        old->deleteLater();
    }
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    inner->setObjectName(u"courierDetails"_s);
    inner->setAttribute(Qt::WA_StyledBackground, true);
    scroll->setStyleSheet(u"QScrollArea { background: white; } #courierDetails { background: white; }"_s);
    auto *details = new QVBoxLayout(inner);
    details->setContentsMargins(20, 20, 20, 12);
    details->setSpacing(10);

    auto *top = new QHBoxLayout;
    QString number = head.orderNumberStr;
    // The number of the parsed order is preferred; when getting it throws, number keeps the
    // orderNumberStr set above.
    try {
        number = head.getPosOrder().getNumber();
    } catch (const std::exception &) { }
    top->addWidget(new OrderTitle(head.code, number), 1);
    top->addWidget(
        new CourierOrderTime(kitchenStatusOf(head.statusKitchen), head.created, head.deliveryDate));
    top->addWidget(new OrderPayment(paymentMethodOf(head.paymentMethod), head.paid, head.due));
    details->addLayout(top);
    const QString addressText = address ? address->addressStringReverse() : QString();
    details->addWidget(new OrderAddress(addressText));
    auto *contact = new QHBoxLayout;
    contact->setSpacing(10);
    // A missing customer or address is passed on as std::nullopt and not as an empty string or 0,
    // which could pass for real values: latitude 0 and longitude 0 are a valid place.
    _phone = new OrderPhoneBtn(_context, customer ? std::optional<QString>(customer->phone) : std::nullopt);
    _route = new OrderMapBtn(_context, address ? std::optional<double>(address->latitude) : std::nullopt,
        address ? std::optional<double>(address->longitude) : std::nullopt,
        address ? std::optional<QString>(addressText) : std::nullopt);
    contact->addWidget(_phone, 1);
    contact->addWidget(_route, 1);
    details->addLayout(contact);
    if (address && !address->comment.isEmpty())
        details->addWidget(new CourierOrderComment(address->comment));
    details->addWidget(new RestaurantName(_providers.restaurant()));
    const auto &restaurant = _providers.restaurant().restaurant();
    _items = new OrderItems(order.getPosOrderItems(), order.getPosOrderMembers(), order.getPosOrderOptions(),
        restaurant ? restaurant->getCurrencySymbol() : QString());
    details->addWidget(_items);
    details->addStretch();
    scroll->setWidget(inner);
    pageLayout->addWidget(scroll, 1);
    auto *buttonBox = new QWidget;
    _buttonHolder = new QVBoxLayout(buttonBox);
    _buttonHolder->setContentsMargins(20, 8, 20, 16);
    pageLayout->addWidget(buttonBox);
    _panelStack->addWidget(page);
    _panelStack->setCurrentWidget(page);
    // The old button belongs to the page already given to deleteLater() and goes with it. The
    // pointer is cleared so that rebuildStatusButton() does not delete it on the spot.
    _statusButton = nullptr;
    rebuildStatusButton();
    placeParts();
}

// Makes the button anew from the current status and _locked, in the holder that show() has just
// built. A locked button gets no action at all, so its grey look is not the only thing that stops
// a tap.
void OrderCourierScreen::rebuildStatusButton()
{
    if (!_buttonHolder || !_order)
        return;
    delete _statusButton;
    const StatusRule rule = ruleFor(_order->item.statusKitchen);
    QPointer<OrderCourierScreen> self(this);
    CourierButton::Options options {
        .text = rule.label, .style = _locked ? CourierBtnStyle::grey : CourierBtnStyle::red, .flat = _locked};
    if (!_locked) {
        options.action = [self] {
            if (self)
                self->confirm();
        };
    }
    _statusButton = new CourierButton(options);
    _buttonHolder->addWidget(_statusButton);
}

// With confirmed set the question is skipped and the move is sent at once; otherwise it is sent
// from the dialog's answer. An order that is locked, not loaded or already being moved is turned
// away in both cases.
void OrderCourierScreen::confirm(bool confirmed)
{
    if (_locked || _busy || !_order)
        return;
    if (confirmed) {
        fireAndForget(confirmRequest(), u"OrderCourierScreen confirm"_s);
        return;
    }
    // The texts are asked again on a language switch while the question is
    // open: it asks about the status the order had when it was put. The
    // confirmed move is sent for that order and status whether or not this
    // screen was rebuilt or left meanwhile.
    const qint64 status = _order->item.statusKitchen;
    const QString code = _order->item.code;
    QPointer<OrderCourierScreen> self(this);
    const Move move {&_providers, Navigator::of(this), restaurantId(), _arg.orderId, status};
    courierConfirmDialog(this,
        {.title = [code] { return tr("Order #") + code; },
            .message = [status] { return ruleFor(status).question; },
            .cancel = [] { return tr("Cancel"); },
            .confirm = [] { return tr("Yes"); }},
        [self, move] { fireAndForget(sendMove(self, move), u"OrderCourierScreen confirm"_s); });
}

QString OrderCourierScreen::restaurantId() const
{
    const auto &restaurant = _providers.restaurant().restaurant();
    return restaurant ? restaurant->id : QString();
}

// Hands on the task of sendMove() and is no coroutine itself. It reads _order without a check, so
// the caller must have made sure that one is loaded, as confirm() does.
QCoro::Task<> OrderCourierScreen::confirmRequest()
{
    return sendMove(
        this, {&_providers, Navigator::of(this), restaurantId(), _arg.orderId, _order->item.statusKitchen});
}

// Sends one step and carries it through. Both parameters are taken by value, because a coroutine
// keeps its own copies of those across each co_await, while references could dangle. screen is
// tested again after each wait, and what does not need it still runs when it is null.
QCoro::Task<> OrderCourierScreen::sendMove(QPointer<OrderCourierScreen> screen, Move move)
{
    if (screen) {
        if (screen->_busy)
            co_return;
        screen->_busy = true;
    }
    // An order that is ready goes to delivery; one already in delivery goes to delivered. The
    // status comes from move and not from _order, which may have been reloaded meanwhile.
    const bool toDelivery = move.status == static_cast<qint64>(OrderStatusKitchen::ready);
    const OrderStatusKitchen next = toDelivery ? OrderStatusKitchen::delivery : OrderStatusKitchen::delivered;
    // C++ allows no co_await inside a catch block, so the handler only records what went wrong and
    // the follow-up requests wait until after it.
    std::optional<NetworkException> failure;
    // An answer other than "ok" leaves this false: the server did answer, so there is no doubt to
    // clear up by reading the order again.
    bool mayHaveHappened = false;
    try {
        auto sending = OrderApi::updateOrderStatusCourier(move.restaurantId, move.orderId, next);
        const OrderItemUpdateResponse answer = co_await std::move(sending);
        // Only a plain "ok" moved the order; anything else is a failure the
        // courier must see.
        if (answer.status != u"ok" || !answer.errors.isEmpty())
            failure = NetworkFailure::unexpected();
    } catch (const std::exception &e) {
        logd(u"OrderCourierScreen status change failed"_s);
        failure = NetworkFailure::of(e);
        mayHaveHappened = NetworkFailure::mayHaveArrived(e);
    }
    if (failure && mayHaveHappened) {
        // The server may have moved the order although no readable answer
        // says so: the order is read again, never sent again blindly. When
        // the read shows the step taken, the move is finished as its answer
        // would have finished it; otherwise the courier is told, and the
        // button offers the step the server holds.
        if (move.providers)
            fireAndForget(
                move.providers->sync().polling()->loadOrdersCourierApi(true), u"OrderCourierScreen list"_s);
        if (!screen) {
            NetworkFailure::tellMayHaveHappened(move.host.data(), &NetworkFailure::listReadAgainText);
            co_return;
        }
        // _busy stays set during this read. show() may put up a fresh button meanwhile, but
        // confirm() turns its tap away until the state is known.
        auto reading = screen->loadOrderItems();
        co_await std::move(reading);
        if (!screen)
            co_return;
        screen->_busy = false;
        // loadOrderItems() deals with its own failures and then leaves _order as it was, so a
        // failed read counts as not taken. A step to delivery that was taken needs nothing more,
        // as show() has already drawn it.
        const bool taken = screen->_order && screen->_order->item.statusKitchen == enumCode(next);
        if (taken && next == OrderStatusKitchen::delivered) {
            if (Navigator *navigator = Navigator::of(screen))
                navigator->replace(routes::courierFinish);
        } else if (!taken) {
            NetworkFailure::tellMayHaveHappened(screen, &NetworkFailure::orderReadAgainText);
        }
        co_return;
    }
    if (screen)
        screen->_busy = false;
    if (failure) {
        QWidget *where = screen ? static_cast<QWidget *>(screen) : move.host.data();
        if (!where)
            co_return;
        NetworkFailure dialog;
        dialog.otherButton = tr("OK");
        dialog.show(where, *failure);
        co_return;
    }
    if (move.providers)
        fireAndForget(
            move.providers->sync().polling()->loadOrdersCourierApi(true), u"OrderCourierScreen list"_s);
    if (!screen)
        co_return;
    // replace() takes this screen out of the stack, so going back does not return to a delivered
    // order. After the step to delivery the order is read again instead, and show() then offers
    // "Mark as Delivered".
    if (next == OrderStatusKitchen::delivered) {
        if (Navigator *navigator = Navigator::of(screen))
            navigator->replace(routes::courierFinish);
        co_return;
    }
    fireAndForget(screen->loadOrderItems(), u"OrderCourierScreen reload"_s);
}

void OrderCourierScreen::back()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // When this is the only page, popping would leave nothing to show, so the order list takes its
    // place.
    if (navigator->pageCount() > 1)
        navigator->pop();
    else
        navigator->replace(routes::courierOrders);
}

void OrderCourierScreen::zoomUp()
{
    if (_zoom >= kMaxZoom)
        return;
    ++_zoom;
    if (_map)
        _map->setZoom(_zoom);
    if (_scale)
        _scale->setZoom(_zoom);
}

void OrderCourierScreen::zoomDown()
{
    if (_zoom <= kMinZoom)
        return;
    --_zoom;
    if (_map)
        _map->setZoom(_zoom);
    if (_scale)
        _scale->setZoom(_zoom);
}

// ---- FinishCourierScreen

FinishCourierScreen::FinishCourierScreen(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"courierFinish"_s);
    setStyleSheet(u"#courierFinish { background: %1; }"_s.arg(Theme::background.name()));
    auto *badge = Theme::plainLabel();
    badge->setFixedSize(96, 96);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(u"background: #2F615B; border-radius: 48px;"_s);
    badge->setPixmap(Assets::pixmap(u"tick"_s, QSize(48, 48), 2.0, Qt::white));
    QLabel *title = Theme::label(QString(), 28, Theme::courierText);
    title->setFont(Theme::font(28, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    QPointer<FinishCourierScreen> self(this);
    _home = new CourierButton({.action =
                                   [self] {
                                       if (self)
                                           fireAndForget(
                                               NavigatorHelper::clearStackAndGo(self, routes::courierOrders),
                                               u"FinishCourierScreen home"_s);
                                   },
        .style = CourierBtnStyle::red});
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch();
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addWidget(title);
    column->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    // The stretches on both sides centre the button once the window is wider than its 420 limit;
    // below that it takes the full width inside the margins.
    _home->setMaximumWidth(420);
    bottom->addWidget(_home, 1);
    bottom->addStretch();
    column->addLayout(bottom);
    followLanguage(this, [this, title] {
        title->setText(OrderCourierScreen::tr("Order delivered"));
        _home->setText(OrderCourierScreen::tr("Home"));
    });
}

} // namespace quelby

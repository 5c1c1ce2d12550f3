/*
 * Shows the next step an order in the list can take and carries it out on a press. The order's
 * state and the restaurant's delivery switches are reduced to one step, rebuild() turns that step
 * into a chooser, a button, a channel label or nothing, and a press starts the matching coroutine
 * or opens another screen. The fulfilment steps share _busy, so a second one does not start while
 * the first is awaited. The external hand-over starts from the chooser instead of the button, and
 * is written to go on when this widget is gone.
 */
#include "screens/orders/order_action_button.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "models/helpers/uuid_gen.h"
#include "orders/engine_refusals.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/network_failure.h"
#include "screens/orders/order_steps.h"
#include "sync/sync_provider.h"
#include "widget/assets.h"
#include "widget/channel_logo.h"
#include "widget/courier_dropdown.h"
#include "widget/dialogs.h"
#include "widget/dropdown_box.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/order_screen_arg.h"
#include "widget/payment_screen_arg.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr qint64 kDelivery = 2;
constexpr int kLogoHeight = 48;
// Widest a channel's name is shown; a longer one is cut.
constexpr int kChannelRoom = 200;

// The courier an order has: the outside one, a staff member, or none (the
// system stores the zero uuid for none).
QString courierOf(const PosOrder &order)
{
    // The type is tested first, so an external order answers kExternal whatever its courierId
    // holds.
    if (order.courierType == CourierType::external)
        return CourierDropdown::kExternal;
    return isUsableUuid(order.courierId) ? order.courierId : QString();
}

// What the courier chooser offers, from the restaurant's settings now.
CourierDropdown::RestaurantData restaurantData(ProviderTree &providers)
{
    RestaurantProvider &restaurant = providers.restaurant();
    // Without a session the restaurant id is empty, and without a restaurant the external courier
    // is not offered.
    return {.waiters = restaurant.waiters(),
        .deliveryConfig = restaurant.deliveryConfig(),
        .restaurantId = restaurant.session() ? restaurant.session()->restaurantId : QString(),
        .enableExternalCourier = restaurant.restaurant() && restaurant.restaurant()->enableExternalCourier};
}
} // namespace

// The steps may be null: payment still works then, while press() only logs a fulfilment step and
// toExternal() returns at once.
OrderActionButton::OrderActionButton(
    ProviderTree &providers, OrderSteps *steps, const PosOrder &order, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _steps(steps)
    , _order(order)
    , _courier(courierOf(order))
    , _row(new QHBoxLayout(this))
{
    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(8);
    // The current user: the waiter, else the signed-in user.
    if (const std::optional<PosUser> &waiter = providers.sync().waiter()) {
        // _mayOthers lets mayAct() accept orders of other users, and _waiter turns on the payment
        // checks in press(). When a waiter is set, the session's role is not looked at.
        _userId = waiter->id;
        _mayOthers = waiter->roleId == Role::owner || waiter->roleId == Role::manager;
        _waiter = waiter->roleId == Role::waiter;
    } else if (const std::optional<PosSession> &session = SessionProvider::session()) {
        _userId = session->id;
        _mayOthers = session->roleId == Role::owner || session->roleId == Role::manager;
        _waiter = session->roleId == Role::waiter;
    }
    // The delivery switches decide the step: a change of them redraws it.
    // Otherwise the chooser takes the staff list and settings as they are
    // now, keeping the courier picked.
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, [this] {
        // A missing configuration counts as both switches off, here as in rebuild().
        const std::optional<PosDeliveryConfig> &c = _providers.restaurant().deliveryConfig();
        // Comparing with the step on show keeps a change of other settings from replacing the
        // widgets while someone is using them.
        if (stepFor(_order, c && c->statusReady, c && c->statusDelivered) != _step)
            rebuild();
        else if (_chooser) {
            _chooser->setRestaurantData(restaurantData(_providers));
            _chooser->setCourier(_courier);
        }
    });
    followLanguage(this, [this] { rebuild(); });
}

// The first test that fits wins, so their order is the rule: an order from an external system
// shows its channel even when it is paid. Take a paid delivery order with the kitchen status
// delivery, for which actionDeliver() is false: with statusDelivered on it gives delivered, with
// it off the paid test decides between close and none.
OrderActionButton::Step OrderActionButton::stepFor(
    const PosOrder &order, bool statusReady, bool statusDelivered)
{
    if (!order.externalSystem.isEmpty() || order.courierType == CourierType::external)
        return Step::channel;
    if (order.actionDeliver(statusReady))
        return Step::deliver;
    if (order.orderType == kDelivery && statusDelivered
        && order.statusKitchen == OrderStatusKitchen::delivery)
        return Step::delivered;
    // A paid order ends here in either case, so it never reaches the payment step.
    if (order.status == OrderStatus::paid)
        return order.actionClose(statusDelivered, statusReady) ? Step::close : Step::none;
    return Step::pay;
}

bool OrderActionButton::mayAct() const
{
    // Tested before ownership: an order without dishes admits no step, not even for its own user
    // or a manager.
    if (_order.dishes.isEmpty())
        return false;
    return _order.userId == _userId || _mayOthers;
}

// Delivering needs a courier besides the right to act. On an own order with dishes and no courier
// the button starts disabled, and chooseCourier() asks again once one is picked.
bool OrderActionButton::canPress() const
{
    if (_step == Step::none || _step == Step::channel || !mayAct())
        return false;
    return _step != Step::deliver || !_courier.isEmpty();
}

QString OrderActionButton::stepText(Step step)
{
    switch (step) {
    case Step::deliver:
        return tr("Deliver");
    case Step::delivered:
        return tr("Delivered");
    case Step::close:
        return tr("Close");
    // None and channel would land here too, but rebuild() returns before it asks for their text.
    default:
        return tr("Proceed to payment");
    }
}

// Shared by the real button and the probe in stepRoom(), so both are measured with the same font
// size and side space.
SmallButton::Options OrderActionButton::buttonOptions(const QString &text)
{
    return {.text = text, .style = BtnStyle::red, .fontSize = 14, .sideSpace = 6};
}

// Gives the width of the widest of the four step buttons, whatever step an order is at. The first
// call always measures, because the empty list differs from the four texts. It creates widgets, so
// it belongs to the GUI thread.
int OrderActionButton::stepRoom()
{
    // Every row asks, and a probe is a widget: the width is measured again
    // only for other texts (another language).
    static QStringList measured;
    static int widest = 0;
    QStringList texts;
    for (const Step step : {Step::deliver, Step::delivered, Step::close, Step::pay})
        texts << stepText(step);
    if (texts == measured)
        return widest;
    widest = 0;
    for (const QString &text : std::as_const(texts)) {
        const SmallButton probe(buttonOptions(text));
        widest = std::max(widest, probe.sizeHint().width());
    }
    measured = texts;
    return widest;
}

// Drops the row's widgets and builds those of the current step from _order, _courier and the
// settings. Whatever is kept only in the old widgets is lost, which is why the pick lives in
// _courier.
void OrderActionButton::rebuild()
{
    const std::optional<PosDeliveryConfig> &config = _providers.restaurant().deliveryConfig();
    _step = stepFor(_order, config && config->statusReady, config && config->statusDelivered);
    // Taking an item out hands over the layout item but not its widget, so both are disposed of.
    // The widget goes through deleteLater() because a handler of its own may still be running when
    // this is called.
    while (QLayoutItem *item = _row->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The old widgets live on until the event loop deletes them; the pointers are cleared now, as
    // other methods read them to learn what is on show.
    _button = nullptr;
    _chooser = nullptr;
    _channel = nullptr;
    // The courier chooser stands over its button: side by side, the cell
    // of a wide list has room for the chooser's whole text only.
    _row->setDirection(_step == Step::deliver ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (_step == Step::none)
        return;
    if (_step == Step::channel) {
        _channel = Theme::plainLabel(this);
        _channel->setAlignment(Qt::AlignCenter);
        // No logo means the name is written instead. The name can be empty as well, since
        // stepFor() also picks the channel for an order that merely has the external courier type.
        const QString asset = channelLogoAsset(_order.externalSystem);
        if (!asset.isEmpty()) {
            _channel->setPixmap(
                Assets::pixmap(asset, QSize(kLogoHeight * 2, kLogoHeight), devicePixelRatioF()));
        } else {
            _channel->setFont(Theme::font(16, QFont::Bold));
            Theme::setElidedText(_channel,
                _order.externalSystem.isEmpty() ? tr("External Courier") : _order.externalSystem,
                kChannelRoom);
            Theme::setLabelColor(_channel, Theme::red);
        }
        _channel->setMinimumHeight(kLogoHeight);
        _row->addWidget(_channel, 1);
        return;
    }
    if (_step == Step::deliver) {
        _chooser
            = new CourierDropdown({.value = _courier,
                                      .courierType = _order.courierType,
                                      .deliveryRate = _order.deliveryRate,
                                      .dimOtherTypes = _order.status == OrderStatus::paid,
                                      .onChanged = [this](const QString &value) { chooseCourier(value); }},
                this);
        _chooser->setRestaurantData(restaurantData(_providers));
        // The chooser's text stays whole; in a narrow cell the row's wide
        // order cell gives way. Its least width follows its font, which the
        // style sheet sets anew when the window turns wide (see eventFilter).
        _chooser->box()->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        _chooser->box()->setMinimumWidth(_chooser->box()->sizeHint().width());
        _chooser->box()->installEventFilter(this);
        _row->addWidget(_chooser, 1);
    }
    _button = new SmallButton(buttonOptions(stepText(_step)), this);
    _button->setAction([this] { press(); });
    _button->setDisabledFlag(!canPress());
    // The label is the step: it is never cut nor drawn smaller. The row
    // gives the cell the button's whole width, taken from the order cell,
    // in every language and status (see eventFilter for a new font).
    _button->setMinimumWidth(_button->sizeHint().width());
    _button->installEventFilter(this);
    _row->addWidget(_button, 1);
}

// The least widths set in rebuild() come from the font of that moment, so a new font means
// measuring again. The event is still passed on to the base class.
bool OrderActionButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // Comparing with the current pointers leaves out replaced widgets that still await their
        // deletion.
        if (_chooser && watched == _chooser->box())
            _chooser->box()->setMinimumWidth(_chooser->box()->sizeHint().width());
        else if (_button && watched == _button)
            _button->setMinimumWidth(_button->sizeHint().width());
    }
    return QWidget::eventFilter(watched, event);
}

// Takes the order of a reload. If the order has no courier, A is picked and the reload changes
// only the status, both sides of the comparison are empty and A stays; if the reload brings
// courier B, B replaces A.
void OrderActionButton::setOrder(const PosOrder &order)
{
    // An equal order leaves the widgets alone, so a reload without news does not disturb an open
    // chooser.
    if (order == _order)
        return;
    // A courier picked but not yet handed over stays picked; one the order
    // now has replaces it.
    if (courierOf(order) != courierOf(_order) || order.courierType != _order.courierType)
        _courier = courierOf(order);
    // Must follow the comparison above, which needs the courier of the old order.
    _order = order;
    rebuild();
}

// A staff member is only remembered until the button is pressed, while the external courier leads
// to the question at once. The pick is stored first because canPress() and toExternal() both read
// it.
void OrderActionButton::chooseCourier(const QString &value)
{
    _courier = value;
    if (_button && _step == Step::deliver)
        _button->setDisabledFlag(!canPress());
    if (value == CourierDropdown::kExternal)
        toExternal();
}

void OrderActionButton::press()
{
    // Rights and courier are tested again here, so the press does not depend on how the button was
    // last drawn.
    if (!canPress())
        return;
    if (!_steps && _step != Step::pay) {
        logd(u"OrderActionButton: no fulfilment steps for order "_s + _order.id);
        return;
    }
    switch (_step) {
    case Step::deliver:
        fireAndForget(deliver(), u"OrderActionButton _deliver"_s);
        break;
    case Step::delivered:
        fireAndForget(delivered(), u"OrderActionButton _delivered"_s);
        break;
    case Step::close:
        fireAndForget(closed(), u"OrderActionButton _closed"_s);
        break;
    case Step::pay: {
        // Both stay false for anyone but a waiter, and without a configuration. With
        // paymentWarnings on, a waiter's order with 2 unprocessed gets the question, one with 0
        // goes straight on.
        bool forbid = false;
        bool warning = false;
        if (_waiter) {
            const std::optional<PosConfig> &config = _providers.restaurant().posConfig();
            forbid = config && config->forbidWaiterPay;
            warning = _order.unprocessed >= 1 && config && config->paymentWarnings;
        }
        pay(forbid, warning);
        break;
    }
    default:
        break;
    }
}

// Needs a living button, so runStep() calls it only after its check; sendToExternal() uses
// failureText() and finds its own place for the message.
void OrderActionButton::failed(const QString &step, std::exception_ptr error)
{
    SnackBar::open(this, failureText(step, error));
}

// Logs the error and returns the text for the user. The error must not be null, as it is rethrown
// to get its type back.
QString OrderActionButton::failureText(const QString &step, std::exception_ptr error)
{
    const QString name = u"OrderActionButton "_s + step;
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseException &e) {
        // The specific handlers stand before the general one, because the first that matches is
        // taken.
        loge(name + u" DatabaseException"_s, e);
        text = tr("An error occured while recieving data");
    } catch (const NetworkException &e) {
        // Only the external hand-over words a network failure for the user, from the message or,
        // when that is empty, the details; the other steps show what() as it is.
        if (step == u"_toExternal"_s) {
            loge(name + u" NetworkException"_s, e.toString());
            text = AppLocalizations::current().networkError(e.message.isEmpty() ? e.details : e.message);
        } else {
            loge(name + u" error"_s, e);
            text = QString::fromUtf8(e.what());
        }
    } catch (const std::exception &e) {
        loge(name + u" error"_s, e);
        text = refusalTextOr(e);
    }
    return text;
}

void OrderActionButton::refreshLists(bool all)
{
    refreshLists(_providers, all);
}

// Static, so that sendToExternal() can refresh after its button is gone. Without an orders
// provider in the tree there is nothing to reload.
void OrderActionButton::refreshLists(ProviderTree &providers, bool all)
{
    auto *orders = providers.dependent<OrdersProvider>();
    if (!orders)
        return;
    orders->startGetOrdersCounts();
    if (all) {
        orders->startGetOrdersCountsByType();
        orders->startGetTablesOccupied();
    }
    orders->startGetOrders();
}

QCoro::Task<> OrderActionButton::deliver()
{
    if (_courier.isEmpty() || _busy || !_steps)
        co_return;
    // The id is looked up in the staff list as it is now. If nobody has it, the step ends before
    // anything is sent.
    std::optional<PosUser> courier;
    for (const PosUser &user : _providers.restaurant().waiters()) {
        if (user.id == _courier) {
            courier = user;
            break;
        }
    }
    if (!courier)
        co_return;
    // The function uses this, which holds because runStep() calls it before its first suspension.
    auto running
        = runStep(u"_deliver"_s, false, [this, courier] { return _steps->deliverOrder(courier, _order.id); });
    co_await std::move(running);
}

QCoro::Task<> OrderActionButton::delivered()
{
    if (_busy || !_steps)
        co_return;
    auto running = runStep(u"_delivered"_s, false, [this] { return _steps->deliveredOrder(_order.id); });
    co_await std::move(running);
}

QCoro::Task<> OrderActionButton::closed()
{
    if (_busy || !_steps)
        co_return;
    // Closing is the step that asks for the full refresh, with the counts by type and the occupied
    // tables.
    auto running = runStep(u"_closed"_s, true, [this] { return _steps->closeOrder(_order.id); });
    co_await std::move(running);
}

// Runs one step under _busy, then either tells the failure or refreshes the lists. Name and step
// are taken by value so that they stay in the coroutine's frame while it is suspended.
QCoro::Task<> OrderActionButton::runStep(QString name, bool all, std::function<QCoro::Task<>()> step)
{
    // The row can be rebuilt during the wait, which destroys this button; the guarded pointer
    // turns null then.
    QPointer<OrderActionButton> self(this);
    _busy = true;
    std::exception_ptr error;
    try {
        auto running = step();
        co_await std::move(running);
    } catch (...) {
        // Only kept here, since telling it needs the button, and whether that still exists is
        // checked below.
        error = std::current_exception();
    }
    // No member may be touched after the wait before this check.
    if (!self)
        co_return;
    // Cleared ahead of both outcomes, so a failed step can be pressed again.
    _busy = false;
    if (error) {
        failed(name, error);
        co_return;
    }
    refreshLists(all);
}

// Leads to the order screen, to a question or to the payment screen. The split and forbidden cases
// come first: an order with splitPerson 2 opens the order screen without the warning. Only the
// dialog's callback passes confirmed as true, which keeps the question from coming back.
void OrderActionButton::pay(bool forbidWaiterPay, bool paymentWarning, bool confirmed)
{
    Navigator *navigator = Navigator::of(this);
    if (_order.splitPerson > 1 || forbidWaiterPay) {
        if (navigator)
            navigator->push(
                routes::order, OrderScreenArg {.id = _order.id, .tableId = _order.tableId, .tab = {}});
        return;
    }
    if (paymentWarning && !confirmed) {
        QPointer<OrderActionButton> self(this);
        confirmDialog(this, tr("Order has not been sent to the kitchen yet"),
            [self, forbidWaiterPay, paymentWarning] {
                // The button may have been destroyed while the dialog was open; the answer is
                // dropped then.
                if (self)
                    self->pay(forbidWaiterPay, paymentWarning, true);
            },
            {.cancelButtonText = tr("Cancel"), .cancelCallback = {}, .confirmButtonText = tr("Continue")});
        return;
    }
    if (navigator)
        navigator->push(routes::payment, PaymentScreenArg {.orderId = _order.id, .tableId = _order.tableId});
}

// Nothing is sent before the question is confirmed.
void OrderActionButton::toExternal()
{
    if (_courier.isEmpty() || _busy || !_steps)
        return;
    // The hand-over is carried out with the order's id by the steps, which
    // outlive this button: a reload of the list rebuilds the row while the
    // question is open.
    QPointer<OrderActionButton> self(this);
    ProviderTree *providers = &_providers;
    OrderSteps *steps = _steps;
    const QString orderId = _order.id;
    // A place for messages once the button is gone, itself guarded because it can go as well.
    const QPointer<QWidget> host = Navigator::of(this);
    confirmDialog(this, tr("Are you sure you want to send the order to an external courier provider?"),
        [self, providers, steps, orderId, host] {
            fireAndForget(
                sendToExternal(*providers, steps, orderId, host, self), u"OrderActionButton _toExternal"_s);
        },
        {.cancelButtonText = tr("Cancel"),
            .cancelCallback =
                [self] {
                    if (self) {
                        // Undoes the pick: if the order has staff member A and the external
                        // courier was chosen, the chooser shows A again.
                        self->_courier = courierOf(self->_order);
                        self->rebuild();
                    }
                },
            .confirmButtonText = tr("Continue")});
}

// Static, working on its arguments instead of members: the button may be null from the start or
// turn null during the wait, so it is tested before each use. The providers and steps must outlive
// the task.
QCoro::Task<> OrderActionButton::sendToExternal(ProviderTree &providers, OrderSteps *steps, QString orderId,
    QPointer<QWidget> host, QPointer<OrderActionButton> button)
{
    if (button)
        button->_busy = true;
    std::exception_ptr error;
    bool handed = false;
    try {
        auto running = steps->sendToExternal(orderId);
        handed = co_await std::move(running);
    } catch (...) {
        error = std::current_exception();
    }
    // A hand-over without a readable answer may have booked the service's
    // courier: the engine keeps the order as handed over, and the staff are
    // told until they close the message; nothing is sent again.
    bool unconfirmed = false;
    // Stays false for a success and for an error that rules out arrival; those go on to the
    // ordinary outcomes below.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            unconfirmed = NetworkFailure::mayHaveArrived(e);
        }
    }
    if (unconfirmed) {
        loge(u"OrderActionButton _toExternal: the hand-over may have happened"_s);
        if (button)
            button->_busy = false;
        // The message goes to the button if it still exists, else to the host; with neither it is
        // only logged. The pick is not put back in this branch, because the order stays with the
        // external courier.
        if (QWidget *where = button ? static_cast<QWidget *>(button) : host.data())
            NetworkFailure::tellMayHaveHappened(where, &OrderActionButton::handOverUnconfirmedText);
        refreshLists(providers, false);
        co_return;
    }
    // The row may have been rebuilt meanwhile: the one on show now, if it
    // is this one, shows the outcome; a failure is told in any case.
    if (button) {
        button->_busy = false;
        // A false answer without an error resets the chooser too, but goes on to the refresh,
        // while an error ends with its message.
        if (error || !handed) {
            // Nothing was handed over: the chooser shows the order's courier again.
            button->_courier = courierOf(button->_order);
            button->rebuild();
        }
    }
    if (error) {
        // Fetched before a place is looked for, because failureText() also writes the log.
        const QString text = failureText(u"_toExternal"_s, error);
        if (QWidget *where = button ? static_cast<QWidget *>(button) : host.data())
            SnackBar::open(where, text);
        co_return;
    }
    refreshLists(providers, false);
}

// Passed on as a function, so the text is translated when it is called for, not when it is handed
// over.
QString OrderActionButton::handOverUnconfirmedText()
{
    return tr(
        "The courier service did not confirm the hand-over; it may have taken the order. The order stays "
        "with the external courier");
}

} // namespace quelby

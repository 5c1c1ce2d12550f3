#include "screens/order/external_order_actions.h"

#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "models/api/order_action_request.h"
#include "models/helpers/print_task.h"
#include "network/order_api.h"
#include "orders/order_provider.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/order/order_action_forms.h"
#include "screens/order/order_failure.h"
#include "screens/order/order_printing.h"
#include "sync/sync_provider.h"
#include "widget/courier_dropdown.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/navigator_helper.h"
#include "widget/route_names.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kAccept = u"ACCEPT"_s;
const QString kCancel = u"CANCEL"_s;
const QString kInPreparation = u"IN_PREPARATION"_s;
const QString kReady = u"READY"_s;
const QString kDelivering = u"DELIVERING"_s;
const QString kDelivered = u"DELIVERED"_s;
const QString kFinish = u"FINISH"_s;

using KitchenStep = QCoro::Task<std::optional<OrderStatusKitchen>> (OrderProvider::*)(QString);

// One of the engine's kitchen steps on its open order; its answer is not used.
QCoro::Task<> kitchenStep(OrderProvider *engine, KitchenStep step)
{
    auto stepping = (engine->*step)(QString());
    co_await std::move(stepping);
}

QString restaurantIdOf(const ProviderTree &providers)
{
    const auto &restaurant = providers.restaurant().restaurant();
    return restaurant ? restaurant->id : QString();
}

} // namespace

ExternalOrderActions::ExternalOrderActions(
    ProviderTree &providers, OrderProvider &engine, OrderCalls calls, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _engine(engine)
    , _calls(std::move(calls))
    , _column(new QVBoxLayout(this))
{
    setObjectName(u"externalOrderActions"_s);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    const auto &order = _engine.order();
    if (order) {
        _orderId = order->id;
        _courier = order->courierId;
    }
    connect(&_engine, &OrderProvider::changed, this, &ExternalOrderActions::refreshChooser);
    // The couriers offered are the restaurant's staff as a sync round brings it.
    connect(
        &providers.restaurant(), &RestaurantProvider::changed, this, &ExternalOrderActions::refreshChooser);
    followLanguage(this, [this] { rebuild(); });
    fireAndForget(loadPrinter(), u"ExternalOrderActions _loadPrinter"_s);
    fireAndForget(loadOrderActions(), u"ExternalOrderActions _loadOrderActions"_s);
}

BtnStyle ExternalOrderActions::actionStyle(const QString &actionType)
{
    if (actionType == kCancel)
        return BtnStyle::red;
    static const QStringList green {kAccept, kInPreparation, kReady, kDelivering, kDelivered, kFinish};
    return green.contains(actionType) ? BtnStyle::green : BtnStyle::none;
}

CourierDropdown *ExternalOrderActions::courierChooser() const
{
    return _chooser.data();
}

SmallButton *ExternalOrderActions::button(const QString &actionType) const
{
    for (const auto &[type, shown] : _buttons) {
        if (type == actionType)
            return shown.data();
    }
    return nullptr;
}

QCoro::Task<> ExternalOrderActions::loadPrinter()
{
    QPointer<ExternalOrderActions> self(this);
    try {
        auto loading = _providers.restaurant().getPrinterConfig();
        co_await std::move(loading);
    } catch (const std::exception &e) {
        const QString text = OrderFailure::report(u"ExternalOrderActions"_s, u"_loadPrinter"_s, e);
        if (self)
            SnackBar::open(this, text);
    }
}

QCoro::Task<> ExternalOrderActions::loadOrderActions()
{
    QPointer<ExternalOrderActions> self(this);
    _loadError = false;
    setBusy(true);
    emit loadChanged();
    try {
        auto asking = OrderApi::getOrderExternalActions(restaurantIdOf(_providers), _orderId);
        const OrderExternalActions answer = co_await std::move(asking);
        if (!self)
            co_return;
        _engine.setIsExternalPaid(_orderId, answer.orderPaid);
        take(answer);
    } catch (const NetworkException &e) {
        logi(u"ExternalOrderActions _loadOrderActions NetworkException"_s);
        if (!self)
            co_return;
        _loadError = true;
        SnackBar::open(this, AppLocalizations::current().networkError(e.message));
    } catch (const std::exception &e) {
        // Any other failure leaves the list as unknown as a network one does:
        // the panel must not spin for good while "Pay" waits on its answer.
        loge(u"ExternalOrderActions _loadOrderActions error"_s, e);
        if (!self)
            co_return;
        _loadError = true;
    }
    setBusy(false);
    emit loadChanged();
}

void ExternalOrderActions::retryLoad()
{
    if (_busy)
        return;
    fireAndForget(loadOrderActions(), u"ExternalOrderActions _loadOrderActions"_s);
}

void ExternalOrderActions::take(const OrderExternalActions &answer)
{
    _extDelivery = answer.extDelivery;
    _actions = answer.actions;
    _groups.clear();
    for (const OrderAction &action : std::as_const(_actions)) {
        auto found = std::find_if(_groups.begin(), _groups.end(),
            [&action](const Group &g) { return g.type == action.actionType; });
        if (found == _groups.end())
            _groups.append({action.actionType, {action}});
        else
            found->actions.append(action);
    }
    rebuild();
}

void ExternalOrderActions::setBusy(bool busy)
{
    _busy = busy;
    rebuild();
}

void ExternalOrderActions::rebuild()
{
    if (_content)
        _content->deleteLater();
    _buttons.clear();
    _chooser = nullptr;
    auto *content = new QWidget;
    _content = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (_busy) {
        column->addWidget(new Loader, 0, Qt::AlignHCenter);
    } else if (_loadError) {
        auto *error = Theme::label(tr("Unable to retrieve available actions for order"), 16, Theme::red);
        error->setObjectName(u"externalActionsError"_s);
        error->setWordWrap(true);
        column->addWidget(error);
        // Until the channel answers, "Pay" stays off: the list can be asked
        // for again here instead of only by reopening the order.
        QPointer<ExternalOrderActions> self(this);
        auto *retry = new SmallButton({.text = tr("Try again"),
            .action =
                [self] {
                    if (self)
                        self->retryLoad();
                },
            .style = BtnStyle::white,
            .fontSize = 18,
            .height = 48});
        retry->setObjectName(u"externalActionsRetry"_s);
        retry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(retry);
    } else {
        QPointer<ExternalOrderActions> self(this);
        for (const Group &group : std::as_const(_groups)) {
            const QString type = group.type;
            if (type == kDelivering && !_extDelivery) {
                const auto &order = _engine.order();
                _chooser = new CourierDropdown({.value = _courier,
                    .courierType = order ? order->courierType : CourierType::none,
                    .deliveryRate = order ? order->deliveryRate : QString(),
                    .dimOtherTypes = order && order->status == OrderStatus::paid,
                    .onChanged = [self](const QString &value) {
                        if (!self)
                            return;
                        self->_courier = value;
                        if (SmallButton *deliver = self->button(kDelivering))
                            deliver->setDisabledFlag(value.isEmpty());
                    }});
                _chooser->setObjectName(u"externalCourier"_s);
                column->addWidget(_chooser);
                column->addSpacing(10 - column->spacing());
            }
            // Unknown types show their own text as the channel sent it, never
            // as markup, and do nothing.
            auto *shown = new SmallButton({.text = AppLocalizations::current().btnAction(type),
                .style = actionStyle(type),
                .fontSize = 18,
                .height = 48});
            shown->setObjectName(u"externalAction"_s);
            shown->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            const QList<OrderAction> offers = group.actions;
            shown->setAction([self, offers] {
                if (!self || self->_busy)
                    return;
                if (offers.size() < 2)
                    self->action(offers.first());
                else
                    self->options(offers.first(), offers);
            });
            if (type == kDelivering)
                shown->setDisabledFlag(!_extDelivery && _courier.isEmpty());
            _buttons.append({type, shown});
            column->addWidget(shown);
        }
    }
    _column->addWidget(content);
    refreshChooser();
}

void ExternalOrderActions::refreshChooser()
{
    if (!_chooser)
        return;
    const auto &order = _engine.order();
    const auto &restaurant = _providers.restaurant().restaurant();
    _chooser->setRestaurantData({.waiters = _providers.restaurant().waiters(),
        .deliveryConfig = _providers.restaurant().deliveryConfig(),
        .restaurantId = order ? order->restaurantId : QString(),
        .enableExternalCourier = restaurant && restaurant->enableExternalCourier});
    _chooser->setCourier(_courier);
}

void ExternalOrderActions::options(const OrderAction &action, const QList<OrderAction> &actions)
{
    QPointer<ExternalOrderActions> self(this);
    ActionForm::show(this, action.actionType, actions, [self](const OrderAction &chosen) {
        if (self)
            self->action(chosen);
    });
}

void ExternalOrderActions::action(
    const OrderAction &action, OrderCloseReason closeReason, const QString &comment)
{
    const QString &type = action.actionType;
    if (type == kCancel) {
        if (comment.isEmpty()) {
            QPointer<ExternalOrderActions> self(this);
            CancelOrderForm::show(this, [self, action](OrderCloseReason reason, const QString &text) {
                if (self)
                    self->action(action, reason, text);
            });
            return;
        }
        fireAndForget(cancel(action, closeReason, comment), u"ExternalOrderActions _cancel"_s);
    } else if (type == kAccept || type == kInPreparation) {
        fireAndForget(confirm(action), u"ExternalOrderActions _confirm"_s);
    } else if (type == kReady) {
        fireAndForget(fulfil(u"_ready"_s, action,
                          [engine = &_engine] { return kitchenStep(engine, &OrderProvider::readyOrder); }),
            u"ExternalOrderActions _ready"_s);
    } else if (type == kDelivering) {
        fireAndForget(deliver(action), u"ExternalOrderActions _deliver"_s);
    } else if (type == kDelivered) {
        fireAndForget(
            fulfil(u"_delivered"_s, action,
                [engine = &_engine] { return kitchenStep(engine, &OrderProvider::deliveredOrder); }),
            u"ExternalOrderActions _delivered"_s);
    } else if (type == kFinish) {
        fireAndForget(finish(action), u"ExternalOrderActions _finish"_s);
    }
}

QCoro::Task<bool> ExternalOrderActions::actionRequest(
    OrderAction action, OrderCloseReason closeReason, QString comment)
{
    QPointer<ExternalOrderActions> self(this);
    const OrderActionRequest request
        = OrderActionRequest::of(restaurantIdOf(_providers), _orderId, action, comment, closeReason);
    try {
        auto posting = OrderApi::orderExternalAction(request);
        const OrderExternalActions answer = co_await std::move(posting);
        if (!self)
            co_return true;
        _engine.setIsExternalPaid(_orderId, answer.orderPaid);
        // The busy flag stays with the step that sent the action.
        take(answer);
        co_return true;
    } catch (const NetworkException &e) {
        logi(u"ExternalOrderActions _actionRequest NetworkException "_s + action.actionType.left(32));
        if (self)
            SnackBar::open(this, AppLocalizations::current().networkError(e.message));
        co_return false;
    }
}

void ExternalOrderActions::fail(const QString &step, const std::exception &error)
{
    const QString text = OrderFailure::report(u"ExternalOrderActions"_s, step, error);
    setBusy(false);
    SnackBar::open(this, text);
}

void ExternalOrderActions::refreshOrders()
{
    if (auto *orders = _providers.dependent<OrdersProvider>()) {
        orders->startGetOrdersCounts();
        orders->startGetOrders(false);
    }
}

QCoro::Task<> ExternalOrderActions::confirm(OrderAction action)
{
    if (_busy)
        co_return;
    QPointer<ExternalOrderActions> self(this);
    setBusy(true);
    try {
        auto confirming = _engine.confirmOrder();
        co_await std::move(confirming);
        if (!self)
            co_return;
        auto posting = actionRequest(action);
        co_await std::move(posting);
        if (!self)
            co_return;
        fireAndForget(printReceipt(), u"ExternalOrderActions _printReceipt"_s);
        setBusy(false);
        refreshOrders();
    } catch (const std::exception &e) {
        if (self)
            fail(u"_confirm"_s, e);
    }
}

QCoro::Task<> ExternalOrderActions::fulfil(
    QString step, OrderAction action, std::function<QCoro::Task<>()> change)
{
    if (_busy)
        co_return;
    QPointer<ExternalOrderActions> self(this);
    setBusy(true);
    try {
        auto changing = change();
        co_await std::move(changing);
        if (!self)
            co_return;
        auto posting = actionRequest(action);
        co_await std::move(posting);
        if (!self)
            co_return;
        setBusy(false);
        refreshOrders();
        // The channel allows nothing more: the order is done here.
        if (_actions.isEmpty())
            fireAndForget(
                NavigatorHelper::clearStackAndGo(this, routes::orders), u"ExternalOrderActions "_s + step);
    } catch (const std::exception &e) {
        if (self)
            fail(step, e);
    }
}

QCoro::Task<> ExternalOrderActions::deliver(OrderAction action)
{
    if (!_extDelivery && _courier.isEmpty())
        co_return;
    std::optional<PosUser> courier;
    if (_extDelivery) {
        courier = PosUser();
    } else {
        for (const PosUser &user : _providers.restaurant().waiters()) {
            if (user.id == _courier) {
                courier = user;
                break;
            }
        }
    }
    // A chosen courier who is not on the staff (the outside courier's
    // entry) hands nothing over.
    if (!courier)
        co_return;
    auto running = fulfil(u"_deliver"_s, action, [engine = &_engine, chosen = *courier]() -> QCoro::Task<> {
        auto stepping = engine->deliverOrder(chosen);
        co_await std::move(stepping);
    });
    co_await std::move(running);
}

QCoro::Task<> ExternalOrderActions::cancel(OrderAction action, OrderCloseReason closeReason, QString comment)
{
    if (_busy)
        co_return;
    QPointer<ExternalOrderActions> self(this);
    setBusy(true);
    try {
        auto posting = actionRequest(action, closeReason, std::move(comment));
        const bool posted = co_await std::move(posting);
        if (!self)
            co_return;
        // The channel still holds the order open when the post failed:
        // closing it here would part the two for good.
        if (!posted) {
            setBusy(false);
            co_return;
        }
        auto closing = _engine.closeOrderWithoutPayment(closeReason);
        co_await std::move(closing);
        if (!self)
            co_return;
        fireAndForget(_engine.clearOrderLock(), u"ExternalOrderActions clearOrderLock"_s);
        if (auto *orders = _providers.dependent<OrdersProvider>()) {
            orders->startGetOrders(true);
            orders->startGetOrdersCounts();
            orders->startGetOrdersCountsByType();
            orders->startGetTablesOccupied();
        }
        fireAndForget(
            NavigatorHelper::clearStackAndGo(this, routes::orders), u"ExternalOrderActions _cancel"_s);
    } catch (const std::exception &e) {
        if (self)
            fail(u"_cancel"_s, e);
    }
}

QCoro::Task<> ExternalOrderActions::finish(OrderAction action)
{
    if (_busy)
        co_return;
    QPointer<ExternalOrderActions> self(this);
    setBusy(true);
    try {
        auto posting = actionRequest(action);
        co_await std::move(posting);
    } catch (const std::exception &e) {
        // A reply that cannot be read must not leave the panel spinning.
        if (self)
            fail(u"_finish"_s, e);
        co_return;
    }
    if (self)
        setBusy(false);
}

QCoro::Task<> ExternalOrderActions::printReceipt()
{
    QPointer<ExternalOrderActions> self(this);
    RestaurantProvider &restaurant = _providers.restaurant();
    if (OrderPrinting::enabledPrinters(restaurant).isEmpty())
        co_return;
    const QList<PosOrderItem> lines = _engine.items();
    auto ensuring = OrderPrinting::ensureRestaurant(_providers);
    co_await std::move(ensuring);
    if (!self)
        co_return;
    const QList<std::shared_ptr<PrintTask>> tickets
        = OrderPrinting::kitchenTickets(_providers, _engine, lines, true);
    for (const auto &ticket : tickets) {
        auto marking = setSentToPrint(_orderId, ticket->items);
        const bool marked = co_await std::move(marking);
        if (!marked || !self)
            co_return;
        _providers.sync().addOrderToPrint(ticket);
    }
    OrderPrinting::queuePrebill(_providers, _engine);
}

QCoro::Task<bool> ExternalOrderActions::setSentToPrint(QString orderId, QList<PosOrderItem> lines)
{
    logd(u"ExternalOrderActions _setSentToPrint: "_s + QString::number(lines.size()));
    QPointer<ExternalOrderActions> self(this);
    try {
        QMap<ItemId, QList<PosOrderItem>> options;
        for (const auto &[key, values] : _engine.options())
            options.insert(key, values);
        auto marking = _engine.sentToPrint(std::move(orderId), std::move(lines), std::move(options), true);
        co_await std::move(marking);
        co_return true;
    } catch (const std::exception &e) {
        const QString text = OrderFailure::report(u"ExternalOrderActions"_s, u"_setSentToPrint"_s, e);
        if (self)
            SnackBar::open(this, text);
        co_return false;
    }
}

} // namespace quelby

/*
 * Shows the actions a sales channel offers for an order and carries the chosen one out on the
 * local order engine and at the channel. The offers are read when the panel is made, grouped by
 * type and drawn as one button per group. A press leads through run(), which asks for a cancel's
 * reason, to carryOut(). That coroutine works on a Target, a snapshot of ids, courier and pointers
 * taken at the press, so it can finish after the panel is gone. _busy admits one action at a time,
 * and _unsure keeps a notice up while the outcome at the channel is unknown.
 */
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
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/route_names.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Compared exactly, case included, with OrderAction::actionType. A type outside these seven still
// gets a button, without a colour, but run() stops it.
const QString kAccept = u"ACCEPT"_s;
const QString kCancel = u"CANCEL"_s;
const QString kInPreparation = u"IN_PREPARATION"_s;
const QString kReady = u"READY"_s;
const QString kDelivering = u"DELIVERING"_s;
const QString kDelivered = u"DELIVERED"_s;
const QString kFinish = u"FINISH"_s;

// Empty while no restaurant is loaded.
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
    // Copied once. Later changes of the engine refresh only the chooser, so the panel stays with
    // the order it was made for even when the engine opens another.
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
    // QCoro tasks start at once, up to their first wait. readOffers() has therefore set _busy and
    // drawn the loader before the constructor returns, and its first loadChanged comes before the
    // owner can connect to it.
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

// Null unless the last rebuild() drew a DELIVERING button with _extDelivery off.
CourierDropdown *ExternalOrderActions::courierChooser() const
{
    return _chooser.data();
}

// Null when the type is not offered, and also during loading or after a load error, because
// rebuild() empties _buttons and refills it only when it draws the offers.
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
    // The panel may be destroyed during the wait. The failure is reported either way, but the
    // message is shown only while self is still set.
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
    auto reading = readOffers();
    co_await std::move(reading);
}

// Reads the offers into the panel and also returns them, so that readAgain() can judge a doubtful
// action by them. An empty result means the read failed, which differs from a list without
// actions. loadChanged is emitted at the start and again at the end, unless the panel was
// destroyed in between.
QCoro::Task<std::optional<OrderExternalActions>> ExternalOrderActions::readOffers()
{
    QPointer<ExternalOrderActions> self(this);
    _loadError = false;
    setBusy(true);
    emit loadChanged();
    std::optional<OrderExternalActions> read;
    try {
        auto asking = OrderApi::getOrderExternalActions(restaurantIdOf(_providers), _orderId);
        const OrderExternalActions answer = co_await std::move(asking);
        // With the panel gone the answer still goes to the caller, but no member may be touched.
        // carryOut() records the paid flag itself if the answer proves its action taken.
        if (!self)
            co_return answer;
        _engine.setIsExternalPaid(_orderId, answer.orderPaid);
        take(answer);
        read = answer;
    } catch (const NetworkException &e) {
        logi(u"ExternalOrderActions _loadOrderActions NetworkException"_s);
        if (!self)
            co_return std::nullopt;
        _loadError = true;
        SnackBar::open(this, AppLocalizations::current().networkError(e.message));
    } catch (const std::exception &e) {
        // Any other failure leaves the list as unknown as a network one does:
        // the panel must not spin for good while "Pay" waits on its answer.
        loge(u"ExternalOrderActions _loadOrderActions error"_s, e);
        if (!self)
            co_return std::nullopt;
        _loadError = true;
    }
    // take() rebuilt while _busy was still set and so drew only the loader; this second rebuild
    // brings up the new buttons or the error. _busy is cleared before the signal, so listeners see
    // the final state.
    setBusy(false);
    emit loadChanged();
    co_return read;
}

void ExternalOrderActions::retryLoad()
{
    if (_busy)
        return;
    fireAndForget(loadOrderActions(), u"ExternalOrderActions _loadOrderActions"_s);
}

// Groups the offers by type in the order in which each type first appears. READY, CANCEL, CANCEL
// gives two groups: READY with one action, whose button acts directly, and CANCEL with two, whose
// button opens the choice form.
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

// Rebuilds even when the flag does not change. tellUnsure() relies on this to bring up its notice
// on a panel that is already idle.
void ExternalOrderActions::setBusy(bool busy)
{
    _busy = busy;
    rebuild();
}

void ExternalOrderActions::rebuild()
{
    // A press can lead here while the pressed button's own handler is still running, since
    // carryOut() sets the panel busy before its first wait. The old widgets are therefore deleted
    // later, from the event loop, and not on the spot.
    if (_content)
        _content->deleteLater();
    // Emptied before anything new is drawn, so button() and courierChooser() never hand out a
    // widget of the old content.
    _buttons.clear();
    _chooser = nullptr;
    auto *content = new QWidget;
    _content = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The notice stands above whichever state follows: the loader while busy, else the load error
    // with its retry button, else the offers.
    if (_unsure) {
        auto *notice = Theme::label(channelMayHaveActedText(), 16, Theme::red);
        notice->setObjectName(u"externalActionsUnsure"_s);
        notice->setWordWrap(true);
        column->addWidget(notice);
    }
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
                        // The pick is kept in the panel, not in the engine's order, until
                        // DELIVERING is carried out. It survives a rebuild, which hands it to the
                        // new chooser.
                        self->_courier = value;
                        if (SmallButton *deliver = self->button(kDelivering))
                            deliver->setDisabledFlag(value.isEmpty());
                    }});
                _chooser->setObjectName(u"externalCourier"_s);
                column->addWidget(_chooser);
                // Tops the column's spacing of 8 up to a gap of 10 below the chooser: 10 - 8 adds
                // 2.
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
            // A copy, because a later take() clears _groups while this button may still exist. A
            // group is created together with its first action, so offers is never empty and
            // first() is valid.
            const QList<OrderAction> offers = group.actions;
            shown->setAction([self, offers] {
                // A replaced button lives on until its deferred deletion, so a second quick press
                // is stopped here and not by the loader alone.
                if (!self || self->_busy)
                    return;
                if (offers.size() < 2)
                    self->action(offers.first());
                else
                    options(self->target(), offers.first(), offers);
            });
            // Without _extDelivery the order needs a courier first; the chooser's onChanged lifts
            // or restores this flag. carryOut() checks the same condition again.
            if (type == kDelivering)
                shown->setDisabledFlag(!_extDelivery && _courier.isEmpty());
            _buttons.append({type, shown});
            column->addWidget(shown);
        }
    }
    _column->addWidget(content);
    // A new chooser has no staff list yet; without this call it would wait for the next change of
    // the engine or the restaurant.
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
    // Set from the panel's own pick and not from the order's courierId, so a change of the engine
    // does not overwrite a courier picked but not yet sent.
    _chooser->setCourier(_courier);
}

// Fixes the courier and _extDelivery as they are at the press. What changes while a form is open
// does not affect the action, and orderId lets holdsOrder() notice that the engine has moved to
// another order.
ExternalOrderActions::Target ExternalOrderActions::target()
{
    return {.providers = &_providers,
        .engine = &_engine,
        .host = Navigator::of(this),
        .panel = this,
        .restaurantId = restaurantIdOf(_providers),
        .orderId = _orderId,
        .extDelivery = _extDelivery,
        .courier = _courier};
}

void ExternalOrderActions::action(
    const OrderAction &action, OrderCloseReason closeReason, const QString &comment)
{
    run(target(), action, closeReason, comment);
}

void ExternalOrderActions::options(
    Target target, const OrderAction &action, const QList<OrderAction> &actions)
{
    QWidget *context = target.panel ? static_cast<QWidget *>(target.panel) : target.host.data();
    if (!context)
        return;
    // Confirmed, the chosen offer is carried out for the order it was
    // offered for, whether or not the panel was rebuilt meanwhile.
    ActionForm::show(context, action.actionType, actions,
        [target](const OrderAction &chosen) { run(target, chosen, OrderCloseReason::none, QString()); });
}

// A cancel needs a text. Without one the form is opened and its answer comes back through this
// same function with reason and text. Only the text is tested, so a reason with an empty text
// would open the form again.
void ExternalOrderActions::run(
    Target target, OrderAction action, OrderCloseReason closeReason, QString comment)
{
    const QString &type = action.actionType;
    if (type == kCancel && comment.isEmpty()) {
        QWidget *context = target.panel ? static_cast<QWidget *>(target.panel) : target.host.data();
        if (!context)
            return;
        CancelOrderForm::show(context, [target, action](OrderCloseReason reason, const QString &text) {
            run(target, action, reason, text);
        });
        return;
    }
    static const QStringList known {
        kCancel, kAccept, kInPreparation, kReady, kDelivering, kDelivered, kFinish};
    // Unknown types must stop here: carryOut() has no branch that rejects them and would post them
    // to the channel under the step name "_finish".
    if (!known.contains(type))
        return;
    // The moves come last because type refers into action and must not be read after them.
    fireAndForget(carryOut(std::move(target), std::move(action), closeReason, std::move(comment)),
        u"ExternalOrderActions _action"_s);
}

// False also when the engine is gone or holds no order. The answer is good only until the next
// co_await, since another order may be opened during a wait; callers ask again afterwards.
bool ExternalOrderActions::holdsOrder(const Target &target)
{
    return target.engine && target.engine->order() && target.engine->order()->id == target.orderId;
}

// Falls back to the page when the panel is gone, and stays silent when both are.
void ExternalOrderActions::tell(const Target &target, const QString &text)
{
    if (target.panel)
        SnackBar::open(target.panel, text);
    else if (target.host)
        SnackBar::open(target.host, text);
}

void ExternalOrderActions::leaveForList(const Target &target, const QString &step)
{
    // The order screen shows the engine's open order: it leaves for the list
    // only while that is still the order acted on.
    QWidget *context = target.panel ? static_cast<QWidget *>(target.panel) : target.host.data();
    if (context && holdsOrder(target))
        fireAndForget(
            NavigatorHelper::clearStackAndGo(context, routes::orders), u"ExternalOrderActions "_s + step);
}

// Has three outcomes: an answer; no answer and mayHaveArrived false, already told to the staff
// here; or no answer and mayHaveArrived true, told to nobody yet because carryOut() first asks the
// channel again. Exceptions other than NetworkException pass through to carryOut().
QCoro::Task<ExternalOrderActions::Posted> ExternalOrderActions::actionRequest(
    Target target, OrderAction action, OrderCloseReason closeReason, QString comment)
{
    const OrderActionRequest request
        = OrderActionRequest::of(target.restaurantId, target.orderId, action, comment, closeReason);
    try {
        auto posting = OrderApi::orderExternalAction(request);
        const OrderExternalActions answer = co_await std::move(posting);
        co_return Posted {.answer = answer};
    } catch (const NetworkException &e) {
        logi(u"ExternalOrderActions _actionRequest NetworkException "_s + action.actionType.left(32)
            + (e.mayHaveArrived ? u", may have arrived"_s : QString()));
        // "Failed" only when the channel cannot have had it.
        if (!e.mayHaveArrived)
            tell(target, AppLocalizations::current().networkError(e.message));
        co_return Posted {.answer = std::nullopt, .mayHaveArrived = e.mayHaveArrived};
    }
}

QCoro::Task<std::optional<OrderExternalActions>> ExternalOrderActions::readAgain(Target target)
{
    if (target.panel) {
        // Said on the panel while the list is asked for again.
        target.panel->_unsure = true;
        // readOffers() redraws the panel at its start, so _unsure has to be set before it. It also
        // clears _busy at its end, although the action is not finished yet.
        auto reading = target.panel->readOffers();
        co_return co_await std::move(reading);
    }
    try {
        auto asking = OrderApi::getOrderExternalActions(target.restaurantId, target.orderId);
        co_return co_await std::move(asking);
    } catch (const std::exception &) {
        logi(u"ExternalOrderActions _readAgain failed"_s);
        co_return std::nullopt;
    }
}

// Called after the rest of the panel's state is settled, since on a living panel it ends by making
// it idle.
void ExternalOrderActions::tellUnsure(const Target &target)
{
    if (target.panel) {
        ExternalOrderActions *panel = target.panel;
        panel->_unsure = true;
        panel->setBusy(false);
        return;
    }
    // The panel is gone: told on the page until the staff close the message.
    tellChannelMayHaveActed(target.host);
}

// Makes the same four reads as OrderListRefresh::closing in engineOrderCalls(), because a closed
// order leaves the list and the counts and may free its table.
void ExternalOrderActions::refreshLists(const Target &target)
{
    if (auto *orders = target.providers ? target.providers->dependent<OrdersProvider>() : nullptr) {
        orders->startGetOrders(true);
        orders->startGetOrdersCounts();
        orders->startGetOrdersCountsByType();
        orders->startGetTablesOccupied();
    }
}

// Checks first, then makes the local change, then posts. A local change that throws skips the
// post, so the channel is not told of a step that failed here. CANCEL and FINISH have no local
// step before the post, and a cancelled order is closed here only after the channel's answer. A
// local change already made is not undone when the post fails.
QCoro::Task<> ExternalOrderActions::carryOut(
    Target target, OrderAction action, OrderCloseReason closeReason, QString comment)
{
    const QString type = action.actionType;
    const bool confirming = type == kAccept || type == kInPreparation;
    const QString step = confirming ? u"_confirm"_s
        : type == kReady            ? u"_ready"_s
        : type == kDelivering       ? u"_deliver"_s
        : type == kDelivered        ? u"_delivered"_s
        : type == kCancel           ? u"_cancel"_s
                                    : u"_finish"_s;
    // The button checked this too, but a form may have stayed open while another action began.
    if (target.panel && target.panel->_busy)
        co_return;
    // The engine acts on the order it holds: only the order the action was
    // offered for is acted on, and nothing is sent for another.
    if (!holdsOrder(target) || !target.providers) {
        logi(u"ExternalOrderActions "_s + step + u": the order acted on is no longer open"_s);
        co_return;
    }
    std::optional<PosUser> courier;
    if (type == kDelivering) {
        if (!target.extDelivery && target.courier.isEmpty())
            co_return;
        // With extDelivery nobody is picked here, so deliverOrder() gets an empty PosUser.
        // Otherwise the picked id has to match one of the waiters.
        if (target.extDelivery) {
            courier = PosUser();
        } else {
            for (const PosUser &user : target.providers->restaurant().waiters()) {
                if (user.id == target.courier) {
                    courier = user;
                    break;
                }
            }
        }
        // A chosen courier who is not on the staff (the outside courier's
        // entry) hands nothing over.
        if (!courier)
            co_return;
    }
    if (target.panel) {
        // Sent again (or another action): the notice has been seen.
        target.panel->_unsure = false;
        target.panel->setBusy(true);
    }
    try {
        // This plain pointer is used only up to the first wait. Later steps go back to
        // target.engine and test it, as the engine may be gone by then.
        OrderProvider *engine = target.engine;
        if (confirming) {
            auto changing = engine->confirmOrder();
            co_await std::move(changing);
        } else if (type == kReady) {
            auto changing = engine->readyOrder();
            co_await std::move(changing);
        } else if (type == kDelivering) {
            auto changing = engine->deliverOrder(*courier);
            co_await std::move(changing);
        } else if (type == kDelivered) {
            auto changing = engine->deliveredOrder();
            co_await std::move(changing);
        }
        // Once the local change is made the channel is told, whatever became
        // of the panel meanwhile.
        auto posting = actionRequest(target, action, closeReason, comment);
        const Posted posted = co_await std::move(posting);
        std::optional<OrderExternalActions> answer = posted.answer;
        bool unsure = false;
        if (!answer && posted.mayHaveArrived) {
            // The channel may have carried the action out: its list, asked
            // again, tells. No longer offered, the action was taken and is
            // finished here as its answer would have finished it, once;
            // still offered (or the list unknown), the staff are told so and
            // may send it again.
            auto reading = readAgain(target);
            std::optional<OrderExternalActions> now = co_await std::move(reading);
            // Example for READY: a new list of DELIVERING and CANCEL means it was taken, and so
            // does an empty list; READY and CANCEL means it is still offered. A failed read leaves
            // now empty, which counts as not taken.
            const bool carried = now
                && std::none_of(now->actions.cbegin(), now->actions.cend(),
                    [&type](const OrderAction &offered) { return offered.actionType == type; });
            logi(u"ExternalOrderActions "_s + step + u": the list read again shows the action "_s
                + (carried ? u"taken"_s : now ? u"still offered"_s : u"unknown"_s));
            if (carried) {
                answer = std::move(now);
                if (target.panel) {
                    // readAgain() left the notice on and the panel idle. The outcome is now known,
                    // so the notice goes, and the panel is busy again for the steps still to come.
                    target.panel->_unsure = false;
                    target.panel->setBusy(true);
                }
            } else {
                unsure = true;
            }
        }
        if (answer) {
            if (target.engine)
                target.engine->setIsExternalPaid(target.orderId, answer->orderPaid);
            // An unsure outcome does not get here, because answer stays empty; the panel then
            // keeps the list it read itself.
            if (target.panel)
                target.panel->take(*answer);
        }
        if (type == kCancel) {
            // The channel still holds the order open when the post failed,
            // and may still when it may have arrived: closing it here could
            // part the two for good. A cancel sent again that the channel
            // answers closes it.
            if (!answer) {
                if (target.panel)
                    target.panel->setBusy(false);
                if (unsure)
                    tellUnsure(target);
                co_return;
            }
            if (!target.engine) {
                loge(u"ExternalOrderActions _cancel: no order engine to close the cancelled order"_s);
                co_return;
            }
            // The channel cancelled the order: it is closed here too, with
            // its reason, whether or not the panel still exists, and also
            // when the staff have opened another order meanwhile, which the
            // engine keeps holding as it is.
            if (!holdsOrder(target)) {
                auto closing = target.engine->closeStoredOrderWithoutPayment(
                    target.restaurantId, target.orderId, closeReason);
                co_await std::move(closing);
                refreshLists(target);
                if (target.panel)
                    target.panel->setBusy(false);
                co_return;
            }
            auto closing = target.engine->closeOrderWithoutPayment(closeReason);
            co_await std::move(closing);
            // Tested again because closing was a wait. The lock is cleared without waiting, so
            // leaving the screen is not held up by it.
            if (target.engine)
                fireAndForget(target.engine->clearOrderLock(), u"ExternalOrderActions clearOrderLock"_s);
            refreshLists(target);
            leaveForList(target, step);
            // The panel is left busy on this path, so it offers no further action on the order
            // just closed.
            co_return;
        }
        if (target.panel)
            target.panel->setBusy(false);
        if (unsure)
            tellUnsure(target);
        // FINISH made no local change beyond the paid flag, so no printing, list refresh or return
        // to the list follows.
        if (type == kFinish)
            co_return;
        // Runs even when the post got no answer, since confirmOrder() has succeeded by this point.
        // It is not awaited: printing reports its own marking failures and does not hold up the
        // refresh below.
        if (confirming)
            fireAndForget(printReceipt(target), u"ExternalOrderActions _printReceipt"_s);
        if (auto *orders = target.providers ? target.providers->dependent<OrdersProvider>() : nullptr) {
            orders->startGetOrdersCounts();
            orders->startGetOrders(false);
        }
        // The channel allows nothing more: the order is done here.
        if (!confirming && answer && answer->actions.isEmpty())
            leaveForList(target, step);
    } catch (const std::exception &e) {
        // Can come from the local change, in which case nothing was posted, from a failure in
        // posting other than a network one, or from closing a cancelled order after the channel
        // had answered.
        const QString text = OrderFailure::report(u"ExternalOrderActions"_s, step, e);
        if (target.panel)
            target.panel->setBusy(false);
        tell(target, text);
    }
}

// Prints nothing, the prebill included, when no printer is enabled.
QCoro::Task<> ExternalOrderActions::printReceipt(Target target)
{
    if (!target.providers || !holdsOrder(target))
        co_return;
    if (OrderPrinting::enabledPrinters(target.providers->restaurant()).isEmpty())
        co_return;
    // Copied before the wait, so the tickets cover the lines as they stood when printing began,
    // even if the order changes meanwhile.
    const QList<PosOrderItem> lines = target.engine->items();
    auto ensuring = OrderPrinting::ensureRestaurant(*target.providers);
    co_await std::move(ensuring);
    // The tickets are made of the engine's open order: only of the order
    // accepted.
    if (!target.providers || !holdsOrder(target))
        co_return;
    const QList<std::shared_ptr<PrintTask>> tickets
        = OrderPrinting::kitchenTickets(*target.providers, *target.engine, lines, true);
    // Each ticket is queued only after its lines are stored as sent. If the second of three cannot
    // be marked, the first stays queued, while the second, the third and the prebill are dropped.
    // The order is checked again after each wait, because the engine may have moved on.
    for (const auto &ticket : tickets) {
        auto marking = setSentToPrint(target, ticket->items);
        const bool marked = co_await std::move(marking);
        if (!marked || !target.providers || !holdsOrder(target))
            co_return;
        target.providers->sync().addOrderToPrint(ticket);
    }
    OrderPrinting::queuePrebill(*target.providers, *target.engine);
}

// Needs target.engine to be set; printReceipt() makes sure of it with holdsOrder() just before
// each call. A failure is told to the staff and returned as false instead of thrown, so the caller
// simply stops.
QCoro::Task<bool> ExternalOrderActions::setSentToPrint(Target target, QList<PosOrderItem> lines)
{
    logd(u"ExternalOrderActions _setSentToPrint: "_s + QString::number(lines.size()));
    try {
        // The engine's options are copied key by key into a map of the call's own, which is then
        // moved into sentToPrint().
        QMap<ItemId, QList<PosOrderItem>> options;
        for (const auto &[key, values] : target.engine->options())
            options.insert(key, values);
        auto marking = target.engine->sentToPrint(target.orderId, std::move(lines), std::move(options), true);
        co_await std::move(marking);
        co_return true;
    } catch (const std::exception &e) {
        tell(target, OrderFailure::report(u"ExternalOrderActions"_s, u"_setSentToPrint"_s, e));
        co_return false;
    }
}

} // namespace quelby

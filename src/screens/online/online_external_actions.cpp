/*
 * Shows the actions the server offers for an order as a row of buttons, sends the chosen one and
 * replaces the row with the offers in the answer. setActions() stores and groups the offers, and
 * refresh() turns them and _busy into what is seen, so it has to follow a change to either. A tap
 * goes through action() or options() to run(), which asks for a cancellation's reason, and on to
 * actionRequest(). From run() onwards the steps are static and work on a Target with weak
 * pointers, because the row may be deleted while a dialog is open or a request is waiting.
 */
#include "screens/online/online_external_actions.h"

#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "models/api/order_action_request.h"
#include "network/order_api.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/online/online_controls.h"
#include "screens/order/order_action_forms.h"
#include "widget/dialogs.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

OnlineExternalOrderActions::OnlineExternalOrderActions(ProviderTree &providers, QString orderId,
    std::optional<QList<OrderAction>> preset, OnDone onDone, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _orderId(std::move(orderId))
    , _onDone(std::move(onDone))
    , _stack(new QStackedWidget)
    , _row(new QWidget)
    , _rowLayout(new QHBoxLayout(_row))
{
    auto *loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->setContentsMargins(0, 20, 0, 30);
    loadingColumn->addWidget(new Loader, 0, Qt::AlignCenter);
    _rowLayout->setContentsMargins(0, 20, 0, 30);
    _rowLayout->setSpacing(30);
    _row->setFixedHeight(80);
    // The loader must be added first: refresh() finds it as page 0.
    _stack->addWidget(loading);
    _stack->addWidget(_row);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_stack);
    // What counts is that a preset is given, not what is in it: an empty list also skips loading
    // and gives a row of height 0.
    if (preset) {
        setActions(*preset);
        refresh();
        return;
    }
    refresh();
    // A QCoro task starts running at the call, so _busy is set and the loader chosen before its
    // first wait.
    fireAndForget(loadOrderActions(), u"OnlineExternalOrderActions _loadOrderActions"_s);
}

QColor OnlineExternalOrderActions::colorOf(const QString &text)
{
    // Only "#" and six hexadecimal digits are read; the server's text never
    // reaches the style sheet or a colour name parser.
    static const QRegularExpression form(u"^#[0-9A-Fa-f]{6}$"_s);
    if (!form.match(text).hasMatch())
        return QColor(0x2C, 0x5C, 0x5D);
    bool ok = false;
    // The pattern has already ensured six hexadecimal digits, so ok needs no check. "#FF8000"
    // becomes 0xFF8000, that is red 255, green 128, blue 0.
    const uint rgb = text.mid(1).toUInt(&ok, 16);
    return QColor::fromRgb(0xFF000000u | rgb);
}

// Groups the offers by type in the order the types first appear. _types and _byType run in
// parallel: offers of types A, B, A give the types [A, B] and the groups [[first, third],
// [second]]. The buttons still match the old lists until refresh() is called, so call it straight
// afterwards.
void OnlineExternalOrderActions::setActions(const QList<OrderAction> &actions)
{
    _actions = actions;
    _types.clear();
    _byType.clear();
    for (const OrderAction &each : actions) {
        const qsizetype at = _types.indexOf(each.actionType);
        if (at < 0) {
            _types.append(each.actionType);
            _byType.append({each});
        } else {
            _byType[at].append(each);
        }
    }
}

// Builds the buttons anew at each call, so a pointer taken from buttons() is not valid after the
// next one.
void OnlineExternalOrderActions::refresh()
{
    qDeleteAll(_buttons);
    _buttons.clear();
    QPointer<OnlineExternalOrderActions> self(this);
    for (qsizetype i = 0; i < _types.size(); ++i) {
        // The callback gets its own copy of the group, so a tap sends what its button was made
        // for. A group has at least one entry, as setActions() creates it with one, so first() is
        // valid.
        const QList<OrderAction> group = _byType.at(i);
        auto *button = new OnlineSmallButton({.text = AppLocalizations::current().btnAction(_types.at(i)),
            .onPressed =
                [self, group] {
                    if (!self || self->_busy)
                        return;
                    if (group.size() < 2)
                        self->action(group.first());
                    else
                        options(self->target(), group.first(), group);
                },
            .style = OnlineBtnStyle::custom,
            .color = colorOf(group.first().color)});
        _rowLayout->addWidget(button);
        _buttons.append(button);
    }
    _stack->setCurrentWidget(_busy ? _stack->widget(0) : _row);
    // Without actions and at rest the row takes no room.
    if (!_busy && _types.isEmpty())
        setFixedHeight(0);
    else
        setFixedHeight(_busy ? _stack->widget(0)->sizeHint().height() : 80);
}

void OnlineExternalOrderActions::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // Buttons and types share their index, so the labels can be replaced in place without a
        // rebuild.
        for (qsizetype i = 0; i < _buttons.size(); ++i)
            _buttons.at(i)->setText(AppLocalizations::current().btnAction(_types.at(i)));
    }
}

QCoro::Task<> OnlineExternalOrderActions::loadOrderActions()
{
    QPointer<OnlineExternalOrderActions> self(this);
    _busy = true;
    refresh();
    const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
    try {
        // Without a restaurant an empty id is sent. The reference to the restaurant is not used
        // after the wait, when the provider may hold another one.
        auto loading = OrderApi::getOrderExternalActions(restaurant ? restaurant->id : QString(), _orderId);
        const OrderExternalActions answer = co_await std::move(loading);
        // The row may have been deleted during the wait, so no member may be touched before this
        // test.
        if (!self)
            co_return;
        setActions(answer.actions);
        _busy = false;
        refresh();
    } catch (const std::exception &e) {
        // An unreadable answer fails like a refused one: the buttons come back.
        if (self)
            failed(e);
    }
}

// Collects at the time of the tap all that the later steps need, so that they never have to ask
// the row for it.
OnlineExternalOrderActions::Target OnlineExternalOrderActions::target()
{
    const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
    return {.row = this,
        .host = Navigator::of(this),
        .restaurantId = restaurant ? restaurant->id : QString(),
        .orderId = _orderId,
        .onDone = _onDone};
}

void OnlineExternalOrderActions::action(
    const OrderAction &action, OrderCloseReason closeReason, const QString &comment)
{
    run(target(), action, closeReason, comment);
}

void OnlineExternalOrderActions::run(
    Target target, OrderAction action, OrderCloseReason closeReason, QString comment)
{
    // The comment decides, not the reason: the form calls run() again with the typed text, which
    // passes this test if it is not empty. An empty one would open the form again.
    if (action.actionType != OrderActionRequest::kCancel || !comment.isEmpty()) {
        fireAndForget(actionRequest(std::move(target), std::move(action), closeReason, std::move(comment)),
            u"OnlineExternalOrderActions _actionRequest"_s);
        return;
    }
    // A cancellation always asks for its reason first; confirmed, it is sent
    // for the order it was asked about, whether or not the row still exists.
    QWidget *context = target.row ? static_cast<QWidget *>(target.row) : target.host.data();
    // With both the row and the host page gone there is nowhere to ask, and nothing is sent.
    if (!context)
        return;
    CancelOrderForm::show(context, [target, action](OrderCloseReason reason, const QString &typed) {
        run(target, action, reason, typed);
    });
}

void OnlineExternalOrderActions::options(
    Target target, const OrderAction &first, const QList<OrderAction> &actions)
{
    QWidget *context = target.row ? static_cast<QWidget *>(target.row) : target.host.data();
    if (!context)
        return;
    // The choice goes back through run(), so a cancellation picked here still asks for its reason.
    ActionForm::show(context, first.actionType, actions,
        [target](const OrderAction &chosen) { run(target, chosen, OrderCloseReason::none, QString()); });
}

// The parameters are taken by value because the coroutine uses them after its waits, when the
// caller's objects may be gone.
QCoro::Task<> OnlineExternalOrderActions::actionRequest(
    Target target, OrderAction action, OrderCloseReason closeReason, QString comment)
{
    if (target.row) {
        target.row->_busy = true;
        target.row->refresh();
    }
    const OrderActionRequest request
        = OrderActionRequest::of(target.restaurantId, target.orderId, action, comment, closeReason);
    // C++ allows no co_await inside a catch block, so the handler only sets this flag and the
    // offers are read again below it.
    bool mayHaveActed = false;
    try {
        auto sending = OrderApi::orderExternalAction(request);
        const OrderExternalActions answer = co_await std::move(sending);
        // The row is brought up to date before onDone is called, since the callback may leave the
        // page the row is on.
        if (target.row) {
            target.row->setActions(answer.actions);
            target.row->_busy = false;
            target.row->refresh();
        }
        // The host carries the answer out (prints an accepted order, leaves
        // the detail) whether or not the row is still there.
        if (target.onDone)
            target.onDone(action, answer.actions, target.host);
    } catch (const std::exception &e) {
        const auto *network = dynamic_cast<const NetworkException *>(&e);
        // _busy stays set in this branch; loadOrderActions() clears it below, with its answer or
        // through failed().
        if (network && network->mayHaveArrived) {
            logd(u"OnlineExternalOrderActions: the action may have reached the channel"_s);
            mayHaveActed = true;
        } else if (target.row) {
            // An unreadable answer fails like a refused one: the buttons come back.
            target.row->failed(e);
        } else if (target.host) {
            notice(target.host, e);
        }
    }
    if (!mayHaveActed)
        co_return;
    // The server may have passed it on to the channel: the row reads what
    // the channel allows now. When the action is no longer offered, the
    // channel took it and the host carries it out as the answer would have
    // made it (prints an accepted order, leaves the detail); otherwise the
    // staff are told so until they close the message, and the detail stays.
    if (target.row) {
        auto reading = target.row->loadOrderActions();
        co_await std::move(reading);
        // loadOrderActions() handles its own errors, so the outcome is read from the row. If A was
        // sent and only B is offered now, A counts as taken. If A is still listed, or the reading
        // failed and left the old types in place, the message below is shown.
        if (target.row && !target.row->_busy && !target.row->_types.contains(action.actionType)) {
            if (target.onDone)
                target.onDone(action, target.row->_actions, target.host);
            co_return;
        }
    }
    tellChannelMayHaveActed(target.row ? static_cast<QWidget *>(target.row) : target.host.data());
}

// _busy is cleared before refresh(), which chooses the page by it. The stored offers are
// untouched, so the same buttons return; after a failed first load there are none and the row
// closes.
void OnlineExternalOrderActions::failed(const std::exception &error)
{
    _busy = false;
    refresh();
    notice(this, error);
}

// An exception that is not a NetworkException is logged with status 0 and passes an empty text to
// networkError().
void OnlineExternalOrderActions::notice(QWidget *where, const std::exception &error)
{
    const auto *network = dynamic_cast<const NetworkException *>(&error);
    logd(u"OnlineExternalOrderActions failed, status "_s + QString::number(network ? network->code : 0));
    SnackBar::open(where, AppLocalizations::current().networkError(network ? network->message : QString()));
}

} // namespace quelby

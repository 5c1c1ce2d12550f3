#include "screens/payment/payment_screen.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/helpers/round_double.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "services/app_context.h"
#include "widget/back_bar.h"
#include "widget/bar_back_button.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/lock_status.h"
#include "widget/lock_time.h"
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/no_order.h"
#include "widget/order_screen_arg.h"
#include "widget/route_names.h"
#include "widget/tables_screen_arg.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

PaymentScreen::PaymentScreen(
    AppContext &context, ProviderTree &providers, PaymentScreenArg arg, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _engine(*providers.dependent<OrderProvider>())
    , _arg(std::move(arg))
    , _stack(new QStackedLayout)
{
    setObjectName(u"paymentScreen"_s);
    // Without an order id in the argument the page takes the order already open, together with its
    // table. This has to happen before load(), which reads both.
    if (_arg.orderId.isEmpty() && _engine.order()) {
        _arg.orderId = _engine.order()->id;
        _arg.tableId = _engine.order()->tableId;
    }
    OrderProvider *engine = &_engine;
    // The lock view is made first because the bar takes it in its constructor.
    _lock = new LockStatus(
        [engine] {
            return LockStatus::LockValues {engine->locked(), engine->orderLock()};
        },
        [this, engine](const QString &time, bool locked) -> QWidget * {
            return new LockTime(time, locked, _context.clock(),
                [engine] { fireAndForget(engine->checkIsLocked(), u"LockTime checkIsLocked"_s); });
        });
    _bar = new BackBar(
        QString(), QString(), [this] { back(); }, _lock);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    column->addLayout(_stack, 1);

    connect(&_engine, &OrderProvider::changed, this, [this] {
        refreshBody();
        refreshBar();
    });
    connect(&_providers.restaurant(), &RestaurantProvider::changed, this, [this] {
        refreshBody();
        refreshBar();
    });
    // The title holds translated words too, so the bar is written again along with the button.
    followLanguage(this, [this] {
        _bar->backButton()->setLabel(tr("Back"));
        refreshBar();
    });
    // The load puts up the loader at once and the form once the order is
    // read: a form built here first would be thrown away unseen.
    fireAndForget(load(), u"PaymentScreen getOrder"_s);
}

PaymentScreen::~PaymentScreen() = default;

QCoro::Task<> PaymentScreen::load()
{
    // The page can be closed while the order is being read; after the wait nothing of it may be
    // touched without this check.
    QPointer<PaymentScreen> self(this);
    _loading = true;
    refreshBody();
    try {
        const auto &place = _providers.restaurant().restaurant();
        // The restaurant may not be known yet; the order is then asked for with no integration.
        QCoro::Task<> loading = _engine.getOrder(_arg.orderId,
            place ? place->integration : std::optional<RestaurantIntegration>(), false, _arg.tableId);
        co_await std::move(loading);
    } catch (const std::exception &e) {
        // A failed read is only logged. The code below still runs, so the loader goes away and the
        // page shows whatever the engine holds, or the no-order view.
        loge(u"PaymentScreen getOrder error"_s, e);
    }
    if (!self)
        co_return;
    _loading = false;
    refreshBody();
    refreshBar();
}

void PaymentScreen::refreshBody()
{
    enum class Shown { loader, noOrder, nothing, form };
    Shown shown = Shown::form;
    const auto &types = _providers.restaurant().paymentTypes();
    const auto &draft = _engine.draftInvoice();
    // The order of the checks matters: the first that fits wins. An argument for invoice "7" while
    // the draft is "8", or while there is no draft, gives a blank page; an empty invoice id
    // accepts any draft.
    if (_loading)
        shown = Shown::loader;
    else if (!_engine.order())
        shown = Shown::noOrder;
    else if (types.isEmpty())
        shown = Shown::nothing;
    else if (!_arg.invoiceId.isEmpty() && (!draft || draft->id != _arg.invoiceId))
        shown = Shown::nothing;

    if (shown == Shown::form) {
        // An existing form is updated in place, so a change of the order does not replace the
        // widget the user is working in.
        if (_form) {
            _form->update(_arg.invoiceId, _arg.part, types);
            return;
        }
        if (_placeholder)
            _placeholder->deleteLater();
        QPointer<PaymentScreen> self(this);
        _form = new PaymentForm(
            _context, _providers, _engine, _arg.invoiceId, _arg.part, types,
            [self](double change, PaidWithChange where) {
                if (self)
                    self->onPaidWithChange(change, where);
            },
            this);
        _stack->addWidget(_form);
        _stack->setCurrentWidget(_form);
        return;
    }
    if (_form) {
        // This can run inside a signal that the form itself set off, so the deletion waits for the
        // event loop. Clearing the pointer makes the next pass build a new form.
        _form->deleteLater();
        _form = nullptr;
    }
    if (_placeholder)
        _placeholder->deleteLater();
    QWidget *placeholder = nullptr;
    if (shown == Shown::loader) {
        placeholder = new Loader;
    } else if (shown == Shown::noOrder) {
        OrderProvider *engine = &_engine;
        placeholder = new NoOrder([engine] { fireAndForget(engine->clearOrderLock(), u"NoOrder"_s); });
    } else {
        placeholder = new QWidget;
    }
    _placeholder = placeholder;
    _stack->addWidget(placeholder);
    _stack->setCurrentWidget(placeholder);
}

void PaymentScreen::refreshBar()
{
    // Comes before the early return, so the lock state is brought up to date even with no order.
    _lock->refresh();
    const auto &order = _engine.order();
    if (!order) {
        _bar->titleLabel()->clear();
        return;
    }
    QString title = tr("Order #") + order->code;
    const auto &tables = _providers.restaurant().tableMap();
    const auto table = tables.constFind(order->tableId);
    // Order 12 at table "4" in area "Terrace" reads "Order #12", then "Terrace - 4" on a second
    // line. With an unknown area the second line is just "4", and with no known table there is
    // none.
    if (!order->tableId.isEmpty() && table != tables.constEnd()) {
        const auto area = _providers.restaurant().areaMap().constFind(table->areaId);
        title += u'\n';
        if (!table->areaId.isEmpty() && area != _providers.restaurant().areaMap().constEnd())
            title += area->name + u" - "_s;
        title += table->name;
    }
    _bar->titleLabel()->setText(title);
}

void PaymentScreen::back()
{
    // With an order open this goes one page back; without one the whole stack is replaced by the
    // order list.
    if (_engine.order()) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
        return;
    }
    fireAndForget(NavigatorHelper::clearStackAndGo(this, routes::orders), u"PaymentBar back"_s);
}

void PaymentScreen::onPaidWithChange(double change, PaidWithChange where)
{
    QPointer<PaymentScreen> self(this);
    // Runs when the dialog is acknowledged, after this method has returned, so the target is
    // copied and the page guarded.
    const auto ack = [self, where] {
        if (!self)
            return;
        // isBack comes before the rest, even if an order id is given. Next, an empty order id
        // leads to the tables or the order list, depending on tableRedirect, and a filled one
        // opens that order.
        if (where.isBack) {
            if (Navigator *navigator = Navigator::of(self))
                navigator->pop();
        } else if (where.orderId.isEmpty()) {
            if (where.tableRedirect)
                fireAndForget(NavigatorHelper::clearStackAndGo(self, routes::tables, TablesScreenArg {}),
                    u"PaymentScreen change"_s);
            else
                fireAndForget(
                    NavigatorHelper::clearStackAndGo(self, routes::orders), u"PaymentScreen change"_s);
        } else {
            fireAndForget(NavigatorHelper::clearStackAndGo(self, routes::order,
                              OrderScreenArg {.id = where.orderId, .tableId = where.tableId}),
                u"PaymentScreen change"_s);
        }
    };
    // The page does not move on by itself; navigation happens only in the callback, so the amount
    // stays up until then.
    fireAndForget(showMessageDialog(this, tr("Change") + u' ' + QString::number(roundDouble(change), 'f', 2),
                      tr("OK"), {.ackCallback = ack, .height = 100, .width = 300}),
        u"PaymentScreen change"_s);
}

} // namespace quelby

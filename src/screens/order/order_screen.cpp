#include "order_screen.h"

#include "barcode_scanner.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "order_bar.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "tab_customer.h"
#include "tab_delivery.h"
#include "tab_receipt.h"
#include "widget/dialogs.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/no_order.h"
#include "widget/route_names.h"
#include "widget/theme.h"

#include <QCoroTimer>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

Navigator *navigatorOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *n = qobject_cast<Navigator *>(p))
            return n;
    }
    return nullptr;
}

} // namespace

OrderScreen::OrderScreen(
    AppContext &context, ProviderTree &providers, OrderScreenArg arg, OrderCalls calls, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _engine(providers.dependent<OrderProvider>())
    , _arg(std::move(arg))
    , _calls(std::move(calls))
    , _tab(_arg.tab.value_or(OrderTab::receipt))
    , _stack(nullptr)
{
    if (!_engine)
        throw std::logic_error("OrderScreen needs the order engine in the provider tree");
    setObjectName(u"orderScreen"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Made inside the screen, not added after: a widget given its parent
    // once built takes its style again with everything in it.
    _bar = new OrderBar(context, providers, *_engine, *this, _calls, this);
    column->addWidget(_bar);
    auto *area = new QWidget(this);
    _stack = new QStackedLayout(area);
    _stack->setStackingMode(QStackedLayout::StackAll);
    column->addWidget(area, 1);
    connect(_engine, &OrderProvider::changed, this, [this] {
        _bar->refresh();
        if (!_loading && (!_body == _engine->order().has_value()))
            rebuildBody();
    });
    // An outside channel switched on or off mid-service changes what the
    // open order is; a load running meanwhile looks again when it ends.
    // The tab on show stays while the order is read again: a rebuild would
    // lose what the staff are typing (a new customer's details, a search).
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, [this] {
        if (!_loading && integration() != _loadedWith)
            fireAndForget(load(true), u"OrderScreen getOrder"_s);
    });
    // The load shows the loader at once and the body once the order is read:
    // a body built here first would be thrown away unseen.
    fireAndForget(load(), u"OrderScreen getOrder"_s);
}

OrderScreen::~OrderScreen() = default;

QCoro::Task<> OrderScreen::load(bool keepBody)
{
    QPointer<OrderScreen> self(this);
    // Kept, the tab follows the engine's change signals as on any reload;
    // it is built anew only when the order came or went meanwhile.
    keepBody = keepBody && _body;
    _loading = true;
    if (!keepBody)
        rebuildBody();
    try {
        // The engine drops a load asked for while another runs (a
        // synchronisation reloading the order shown before, say): the screen
        // would then show, and add lines to, that other order. It waits for
        // the running load first, looking at the flag, since a failed load
        // ends without a signal.
        while (_engine->loading()) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            if (!self)
                co_return;
        }
        do {
            _loadedWith = integration();
            // Read again for the same order (the integration changed), the
            // engine keeps what is under way on it: a part payment's draft
            // open on the payment screen above stays as the cashier left it.
            QCoro::Task<> loading = _engine->getOrder(_arg.id, _loadedWith, !keepBody, _arg.tableId);
            co_await loading;
        } while (self && integration() != _loadedWith);
    } catch (const std::exception &e) {
        loge(u"OrderScreen getOrder error"_s, e);
    }
    if (!self)
        co_return;
    _loading = false;
    if (!keepBody || !_body == _engine->order().has_value())
        rebuildBody();
    _bar->refresh();
}

std::optional<RestaurantIntegration> OrderScreen::integration() const
{
    const auto &restaurant = _providers.restaurant().restaurant();
    return restaurant ? std::optional(restaurant->integration) : std::nullopt;
}

void OrderScreen::rebuildBody()
{
    while (_stack->count() > 0) {
        QWidget *w = _stack->widget(0);
        _stack->removeWidget(w);
        w->deleteLater();
    }
    _body = nullptr;
    _scanner = nullptr;
    if (_loading) {
        _stack->addWidget(new Loader);
        return;
    }
    if (!_engine->order()) {
        _stack->addWidget(new NoOrder([this] { fireAndForget(_engine->clearOrderLock(), u"NoOrder"_s); }));
        return;
    }
    // The tab is built inside the screen's window, so that it is laid out for
    // the window's width from the start: a tab built apart took itself for a
    // narrow window and was built once more when shown in a wide one.
    QWidget *area = _stack->parentWidget();
    switch (_tab) {
    case OrderTab::receipt:
        _body = new TabReceipt(_context, _providers, *_engine, _calls, area);
        break;
    case OrderTab::customer:
        _body = new TabCustomer(
            _providers, *_engine,
            [this](OrderTab tab, bool skipIfSame, bool zoneMissing) {
                tabSelected(tab, skipIfSame, zoneMissing);
            },
            area);
        break;
    case OrderTab::delivery:
        _body = new TabDelivery(_context, _providers, *_engine, area);
        break;
    case OrderTab::takeout:
        _body = new TabTakeout(_context, _providers, *_engine, area);
        break;
    }
    _stack->addWidget(_body);
    _scanner = new BarcodeScanner(
        _providers, *_engine, _calls, [this] { tabSelected(OrderTab::customer); },
        [this] { tabSelected(OrderTab::receipt, true); }, area);
    _stack->addWidget(_scanner);
    _scanner->raise();
}

QStringList OrderScreen::checkWarnings(bool currentTabOnly) const
{
    const auto &config = _providers.restaurant().posConfig();
    const bool d = config && config->deliveryWarnings;
    const bool k = config && config->kitchenWarnings;
    if (!d && !k)
        return {};
    const std::optional<PosOrder> &order = _engine->order();
    const bool delivery = order && order->orderType == 2;
    if (delivery && !d)
        return {};
    if (!delivery && !k)
        return {};
    QStringList warnings;
    if (delivery && d && order->clientId.isEmpty() && (!currentTabOnly || _tab == OrderTab::customer))
        warnings.append(tr("Client is not selected"));
    if (!currentTabOnly || _tab == OrderTab::receipt) {
        const auto &items = _engine->items();
        if (std::any_of(items.cbegin(), items.cend(),
                [](const PosOrderItem &l) { return l.statusKitchen == OrderItemStatusKitchen::none; }))
            warnings.append(tr("Order has not been sent to the kitchen yet"));
    }
    return warnings;
}

void OrderScreen::showTab(OrderTab tab)
{
    _tab = tab;
    _bar->refresh();
    // Every build of the screen loads the order again; the load puts up the
    // loader and then builds the tab once.
    fireAndForget(load(), u"OrderScreen getOrder"_s);
}

void OrderScreen::tabSelected(OrderTab tab, bool onlyIfOther, bool zoneMissing)
{
    if (onlyIfOther && tab == _tab)
        return;
    if (tab != _tab) {
        const QStringList warnings = checkWarnings(true);
        if (!warnings.isEmpty()) {
            QPointer<OrderScreen> self(this);
            confirmDialog(this, warnings.join(u". "_s), [] {},
                {.cancelButtonText = tr("Cancel"),
                    .cancelCallback =
                        [self, tab] {
                            if (self)
                                self->showTab(tab);
                        },
                    .confirmButtonText = tr("Continue")});
            return;
        }
    }
    if (zoneMissing) {
        QPointer<OrderScreen> self(this);
        fireAndForget(
            [](QPointer<OrderScreen> screen, OrderTab to, QString text, QString ok) -> QCoro::Task<> {
                QCoro::Task<> asking = showMessageDialog(screen, text, ok);
                co_await asking;
                if (screen)
                    screen->showTab(to);
            }(self, tab, tr("Delivery to the specified address is not available."), tr("OK")),
            u"OrderScreen zone missing"_s);
        return;
    }
    showTab(tab);
}

void OrderScreen::leave()
{
    const QStringList warnings = checkWarnings(false);
    if (warnings.isEmpty()) {
        back();
        return;
    }
    QPointer<OrderScreen> self(this);
    confirmDialog(this, warnings.join(u". "_s), [] {},
        {.cancelButtonText = tr("Cancel"),
            .cancelCallback =
                [self] {
                    if (self)
                        self->back();
                },
            .confirmButtonText = tr("Continue")});
}

void OrderScreen::back()
{
    if (!_engine->order())
        fireAndForget(NavigatorHelper::clearStackAndGo(this, routes::orders), u"OrderScreen _back"_s);
    if (_calls.refreshOrders)
        _calls.refreshOrders(OrderListRefresh::leaving);
    fireAndForget(_engine->clearOrderLock(), u"OrderScreen clearOrderLock"_s);
    if (!_engine->order())
        return;
    if (Navigator *navigator = navigatorOf(this)) {
        if (!navigator->pop())
            navigator->replace(routes::orders);
    }
}

} // namespace quelby

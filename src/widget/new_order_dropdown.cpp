/*
 * Turns a press of the button into a new order. The offered types are recomputed whenever the
 * restaurant data changes, and a press either selects the single one or toggles the menu, whose
 * entries call the same select(). From there the path splits: the table picker is pushed, or a
 * coroutine creates the order, starts locking it and pushes its screen. The busy flag spans the
 * creation, so a second choice made meanwhile is ignored.
 */
#include "new_order_dropdown.h"

#include "db/database_exception.h"
#include "dialogs.h"
#include "follow_language.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "navigator.h"
#include "order_screen_arg.h"
#include "orders/engine_refusals.h"
#include "orders/order_provider.h"
#include "popup_frame.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "route_names.h"
#include "small_button.h"
#include "tables_screen_arg.h"
#include "theme.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr qint64 kPickup = 1;
constexpr qint64 kDelivery = 2;
constexpr int kMenuGap = 10;
} // namespace

NewOrderDropdown::NewOrderDropdown(ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _button(new SmallButton({.style = BtnStyle::red}, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_button);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _button->setAction([this] { pressed(); });
    followLanguage(this, [this] {
        _button->setText(tr("New order"));
        updateGeometry();
    });
    connect(&_providers.restaurant(), &RestaurantProvider::changed, this, &NewOrderDropdown::refreshTypes);
    refreshTypes();
}

QList<PosOrderType> NewOrderDropdown::offeredTypes(
    const QList<PosOrderType> &orderTypes, const std::optional<PosDeliveryConfig> &deliveryConfig)
{
    // Without a configuration both flags are false, so delivery and pick-up types are withheld
    // while other types still pass. With active on and activePickup off, type 2 is offered and
    // type 1 is not.
    const bool delivery = deliveryConfig && deliveryConfig->active;
    const bool pickup = deliveryConfig && deliveryConfig->activePickup;
    QList<PosOrderType> offered;
    for (const PosOrderType &type : orderTypes) {
        if (!type.displayPos)
            continue;
        if (type.orderType == kDelivery && !delivery)
            continue;
        if (type.orderType == kPickup && !pickup)
            continue;
        offered.append(type);
    }
    return offered;
}

void NewOrderDropdown::refreshTypes()
{
    RestaurantProvider &restaurant = _providers.restaurant();
    const std::optional<PosDeliveryConfig> &config = restaurant.deliveryConfig();
    _offered = offeredTypes(restaurant.orderTypes(), config);
}

void NewOrderDropdown::pressed()
{
    if (_offered.size() == 1) {
        select(_offered.first().id);
        return;
    }
    // A press while the menu is open closes it instead of opening a second one.
    if (_menu && _menu->isVisible()) {
        _menu->close();
        return;
    }
    openMenu();
}

void NewOrderDropdown::openMenu()
{
    _menu = new PopupFrame(this);
    auto *column = new QVBoxLayout(_menu);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    for (const PosOrderType &type : std::as_const(_offered)) {
        auto *entry = new QPushButton(type.name, _menu);
        entry->setFlat(true);
        entry->setFont(Theme::font(16));
        entry->setFixedHeight(kEntryHeight);
        entry->setMinimumWidth(qMax(width(), 160));
        entry->setStyleSheet(u"text-align: left; padding: 0 16px;"_s);
        // The id is copied because _offered may be rebuilt while the menu is open, which would
        // leave a reference to the type dangling.
        const qint64 id = type.id;
        connect(entry, &QPushButton::clicked, this, [this, id] {
            if (_menu)
                _menu->close();
            select(id);
        });
        column->addWidget(entry);
    }
    _menu->adjustSize();
    _menu->showUnder(this, nullptr);
    // showUnder() sets the position first; the gap is then added to it.
    _menu->move(_menu->x(), _menu->y() + kMenuGap);
}

void NewOrderDropdown::select(qint64 typeId)
{
    if (_busy)
        return;
    _busy = true;
    // The caller passes the id of the type, while the checks below need its orderType. An id that
    // matches nothing leaves 0, which is neither pick-up nor delivery.
    qint64 orderType = 0;
    for (const PosOrderType &type : _providers.restaurant().orderTypes()) {
        if (type.id == typeId) {
            orderType = type.orderType;
            break;
        }
    }
    const std::optional<PosConfig> &config = _providers.restaurant().posConfig();
    const bool floorPlan = config && config->showFloorPlan;
    if (orderType != kPickup && orderType != kDelivery && floorPlan) {
        // No order is created on this path, so the control is free again at once.
        _busy = false;
        if (Navigator *navigator = Navigator::of(this)) {
            TablesScreenArg arg;
            arg.orderType = orderType;
            arg.pickMode = true;
            navigator->push(routes::tables, arg);
        }
        return;
    }
    // _busy stays set here; create() clears it once the creation has succeeded or failed.
    fireAndForget(create(orderType), u"NewOrderDropdown _onSelected"_s);
}

QCoro::Task<> NewOrderDropdown::create(qint64 orderType)
{
    // The control may be deleted while the creation is awaited, so this pointer is checked before
    // any member is touched again.
    QPointer<NewOrderDropdown> self(this);
    auto *orders = _providers.dependent<OrdersProvider>();
    QString id;
    // Filled in the handlers and shown after them, because C++ does not allow co_await inside a
    // catch block.
    QString failure;
    try {
        if (!orders)
            throw HandledException(u"session_expired"_s);
        auto creating = orders->createOrder(orderType);
        id = co_await std::move(creating);
    } catch (const DatabaseException &e) {
        loge(u"NewOrderDropdown _onSelected DatabaseException"_s, e);
        failure = tr("An error occured while recieving data");
    } catch (const std::exception &e) {
        loge(u"NewOrderDropdown _onSelected error"_s, e);
        failure = refusalTextOr(e);
    }
    if (!self)
        co_return;
    // Cleared before the message is awaited, so an open message does not keep the control busy.
    _busy = false;
    if (!failure.isEmpty()) {
        auto showing = showMessageDialog(this, failure, tr("ok"));
        co_await std::move(showing);
        co_return;
    }
    // The lock is requested without waiting for it, so the order screen opens right away. The
    // lambda captures nothing and takes parameters instead: those are copied into the coroutine's
    // frame, while captures would vanish with the temporary lambda.
    if (auto *engine = _providers.dependent<OrderProvider>()) {
        fireAndForget(
            [](QPointer<OrderProvider> e, QString orderId) -> QCoro::Task<> {
                if (!e)
                    co_return;
                auto locking = e->loadOrderLock(true, u"open"_s, orderId);
                co_await std::move(locking);
            }(engine, id),
            u"NewOrderDropdown loadOrderLock"_s);
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    OrderScreenArg arg {.id = id, .tableId = {}, .tab = {}};
    // A delivery order opens on the customer tab; other types keep the default tab.
    if (orderType == kDelivery)
        arg.tab = OrderTab::customer;
    QWidget *page = navigator->push(routes::order, arg);
    if (page && orders) {
        // Once the new order's screen is closed, the lists show the order.
        QPointer<OrdersProvider> store(orders);
        // The page's destruction serves as the closing signal, since the navigator deletes the
        // pages it removes. With the provider as context, the connection ends if the provider goes
        // first.
        connect(page, &QObject::destroyed, orders, [store] {
            if (!store)
                return;
            store->startGetOrders();
            store->startGetOrdersCounts();
            store->startGetOrdersCountsByType();
        });
    }
}

} // namespace quelby

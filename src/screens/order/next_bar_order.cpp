/*
 * Creates a follow-up order on a table and starts the work that goes with it. Only the creation is
 * awaited, since its id is the result; the lock and the four refreshes are started afterwards and
 * run on their own, so the caller gets the id without waiting for them.
 */
#include "screens/order/next_bar_order.h"

#include "helpers/async.h"
#include "orders/order_provider.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "screens/order/order_failure.h"

#include <QCoreApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Drops the bool so that the call fits fireAndForget. The id is taken by value, since this
// coroutine may outlive the one that started it.
QCoro::Task<> takeOpenLock(OrderProvider *engine, QString orderId)
{
    QCoro::Task<bool> locking = engine->loadOrderLock(true, u"open"_s, orderId);
    co_await std::move(locking);
}

} // namespace

QCoro::Task<NextBarOrder> openNextBarOrder(
    ProviderTree &providers, OrderProvider &engine, QString tableId, QString who, QObject *caller)
{
    // Guarded, because the caller can be deleted during the wait below.
    const QPointer<QObject> asking(caller);
    auto *orders = providers.dependent<OrdersProvider>();
    if (!orders)
        co_return NextBarOrder {};
    QString orderId;
    try {
        QCoro::Task<QString> creating = orders->createOrder(0, tableId, 0);
        orderId = co_await std::move(creating);
    } catch (const std::exception &e) {
        OrderFailure::report(who, u"_createOrder"_s, e);
        co_return NextBarOrder {.id = {}, .failed = true};
    }
    // The person may have left while the order was made: the order stays
    // on the table for whoever opens it next, unlocked.
    if (asking)
        fireAndForget(takeOpenLock(&engine, orderId), who + u" loadOrderLock"_s);
    fireAndForget(orders->getOrders(false), who + u" getOrders"_s);
    fireAndForget(orders->getTablesOccupied(), who + u" getTablesOccupied"_s);
    fireAndForget(orders->getOrdersCounts(), who + u" getOrdersCounts"_s);
    fireAndForget(orders->getOrdersCountsByType(), who + u" getOrdersCountsByType"_s);
    co_return NextBarOrder {.id = orderId};
}

QString nextBarOrderFailedText()
{
    // A free function has no tr(), so the translation context is named here.
    return QCoreApplication::translate("NextBarOrder", "The next order of this table could not be created");
}

} // namespace quelby

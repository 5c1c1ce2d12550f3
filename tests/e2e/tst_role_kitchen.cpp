// The kitchen display and a till of the demo restaurant on the real main
// window, against the stand-in server. The two terminals keep their own
// files and meet only through the server; the database is one per process,
// so they take turns: the one in use ends its run before the other starts.
#include "db/db.h"
#include "e2e_kitchen_courier.h"
#include "e2e_terminal.h"
#include "e2e_test.h"
#include "orders/order_provider.h"
#include "run_task.h"
#include "screen_probes.h"
#include "screens/kitchen/order_card.h"
#include "screens/kitchen/order_item_action.h"
#include "screens/kitchen/order_item_action_confirm.h"
#include "screens/kitchen/order_item_card.h"
#include "screens/kitchen/orders_kitchen_screen.h"
#include "screens/order/order_bar.h"
#include "screens/order/order_screen.h"
#include "screens/orders/order_list_item.h"
#include "screens/orders/orders_screen.h"
#include "widget/bar_back_button.h"
#include "widget/form_dialog_route.h"
#include "widget/no_data.h"
#include "widget/route_names.h"
#include "widget/small_button.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;
using namespace quelby::test;

namespace {

const QString kHake = u"Hake in green sauce"_s;
const QString kSoup = u"Soup of the day"_s;

} // namespace

class TestRoleKitchen : public E2eTest
{
    Q_OBJECT

    std::unique_ptr<E2eTerminal> _kitchen;

    OrderCard *cardOf(const QString &orderId) const
    {
        auto *display = _kitchen->page<OrdersKitchenScreen>();
        if (!display)
            return nullptr;
        for (QWidget *card : display->cards()) {
            auto *order = qobject_cast<OrderCard *>(card);
            if (order && order->order().id == orderId)
                return order;
        }
        return nullptr;
    }

    // The line's card on the order's card; cards are made anew when a line
    // changes, so it is looked up each time.
    OrderItemCard *lineOf(const QString &orderId, const QString &name) const
    {
        OrderCard *card = cardOf(orderId);
        if (!card)
            return nullptr;
        for (OrderItemCard *line : card->lineCards()) {
            if (line->line().name == name)
                return line;
        }
        return nullptr;
    }

    std::optional<OrderItemStatusKitchen> statusOf(const QString &orderId, const QString &name) const
    {
        OrderItemCard *line = lineOf(orderId, name);
        return line ? std::optional(line->line().statusKitchen) : std::nullopt;
    }

    // The server's kitchen status of a till's line.
    qint64 serverStatus(const QString &localId)
    {
        const std::optional<QJsonObject> line = _service->record(u"order_items"_s, localId);
        return line ? line->value(u"status_kitchen"_s).toInteger() : -1;
    }

    void setUp() override { _kitchen = std::make_unique<E2eTerminal>(); }
    void tearDown() override { _kitchen.reset(); }

private slots:
    // Lines sent from the till appear on the kitchen display after its next
    // synchronisation; the cook finishes one, and the till's orders list
    // rings for that order after its own.
    void sentLinesReachTheDisplayAndReadyReachesTheTill()
    {
        // The cook signs in first: nothing to cook yet.
        _kitchen->signInFresh(u"cook@quelby.test"_s, u"cook-secret"_s, routes::kitchenOrders);
        auto *display = _kitchen->page<OrdersKitchenScreen>();
        QVERIFY(display);
        QTRY_VERIFY(!display->isBusy() && display->emptyState());
        _kitchen->end();

        // The till takes a pick-up order and sends both dishes.
        _till->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
        const QString orderId = _till->takeOrder(u"Pick-up"_s, {{u"Mains"_s, kHake}, {u"Starters"_s, kSoup}});
        sendToKitchen(*_till);
        if (QTest::currentTestFailed())
            return;
        QString hakeId;
        QString soupId;
        for (const PosOrderItem &line : _till->engine()->items())
            (line.name == kHake ? hakeId : soupId) = line.localId;
        QVERIFY(!hakeId.isEmpty() && !soupId.isEmpty());
        tap(_till->orderScreen()->bar()->backButton());
        QTRY_COMPARE(_till->route(), routes::orders);
        QTRY_VERIFY_WITH_TIMEOUT(_till->syncRound(), kSyncWaitMs);
        QCOMPARE(serverStatus(hakeId), enumCode(OrderItemStatusKitchen::isNew));
        QCOMPARE(serverStatus(soupId), enumCode(OrderItemStatusKitchen::isNew));
        _till->end();

        // The display's next round brings the order with both lines to cook.
        _kitchen->signInAgain(kDemoCook, routes::kitchenOrders);
        QTRY_VERIFY_WITH_TIMEOUT(cardOf(orderId), kSyncWaitMs);
        QTRY_COMPARE(statusOf(orderId, kHake), OrderItemStatusKitchen::isNew);
        QCOMPARE(statusOf(orderId, kSoup), OrderItemStatusKitchen::isNew);

        // Start, confirmed in its dialog, then done: the hake is ready.
        tap(lineOf(orderId, kHake)->action()->button());
        QTRY_VERIFY(formDialog(_kitchen->navigator()));
        auto *start = formDialog(_kitchen->navigator())->findChild<OrderItemActionConfirm *>();
        QVERIFY(start);
        tap(start->confirmButton());
        QTRY_COMPARE(statusOf(orderId, kHake), OrderItemStatusKitchen::processing);
        QTRY_VERIFY(!lineOf(orderId, kHake)->action()->isBusy());
        tap(lineOf(orderId, kHake)->action()->button());
        QTRY_COMPARE(statusOf(orderId, kHake), OrderItemStatusKitchen::ready);
        QCOMPARE(statusOf(orderId, kSoup), OrderItemStatusKitchen::isNew);
        QTRY_VERIFY_WITH_TIMEOUT(_kitchen->syncRound(), kSyncWaitMs);
        QCOMPARE(serverStatus(hakeId), enumCode(OrderItemStatusKitchen::ready));
        QCOMPARE(serverStatus(soupId), enumCode(OrderItemStatusKitchen::isNew));
        _kitchen->end();

        // The till's round brings it back: the order's row rings.
        _till->signInAgain(kDemoCashier, routes::orders);
        QTRY_VERIFY_WITH_TIMEOUT(orderRow(*_till, orderId), kSyncWaitMs);
        checkTimerPollGoes(*_till);
        QTRY_COMPARE_WITH_TIMEOUT(orderRow(*_till, orderId)->markerIcon(), u"bell"_s, kSyncWaitMs);
        const QList<Row> lines
            = runTask(DB::query(u"pos_order_item"_s, {.where = u"local_id = ?"_s, .whereArgs = {hakeId}}));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(
            lines.first().value(u"status_kitchen"_s).toLongLong(), enumCode(OrderItemStatusKitchen::ready));
    }
};

QTEST_MAIN(TestRoleKitchen)
#include "tst_role_kitchen.moc"

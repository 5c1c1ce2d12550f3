// The courier app and a till of the demo restaurant on the real main window,
// against the stand-in server. The two terminals keep their own files and
// meet only through the server; the database is one per process, so they
// take turns: the one in use ends its run before the other starts.
#include "courier_dialog_probe.h"
#include "e2e_kitchen_courier.h"
#include "e2e_terminal.h"
#include "e2e_test.h"
#include "message_dialog_probe.h"
#include "orders/order_provider.h"
#include "screens/courier/courier_lists.h"
#include "screens/courier/order_courier_screen.h"
#include "screens/login/login_screen.h"
#include "screens/order/order_bar.h"
#include "screens/order/order_screen.h"
#include "screens/orders/order_action_button.h"
#include "screens/orders/order_list_item.h"
#include "screens/orders/order_status_box.h"
#include "widget/bar_back_button.h"
#include "widget/courier_button.h"
#include "widget/courier_dropdown.h"
#include "widget/dialog_guard.h"
#include "widget/dropdown_box.h"
#include "widget/overlay_route.h"
#include "widget/route_names.h"
#include "widget/small_button.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;
using namespace quelby::test;

class TestRoleCourier : public E2eTest
{
    Q_OBJECT

    std::unique_ptr<E2eTerminal> _courier;

    // The status label of the order's row, in capitals as shown.
    QString statusOnTill(const QString &orderId) const
    {
        OrderListItem *row = orderRow(*_till, orderId);
        return row && row->statusCell() ? row->statusCell()->labelText() : QString();
    }

    std::optional<QJsonObject> onServer(const QString &orderId)
    {
        return _service->record(u"orders"_s, orderId);
    }

    CourierOrderCard *courierCard(const QString &orderId) const { return courierCard(*_courier, orderId); }

    static CourierOrderCard *courierCard(const E2eTerminal &terminal, const QString &orderId)
    {
        auto *list = terminal.page<OrdersCourierScreen>();
        if (!list)
            return nullptr;
        for (CourierOrderCard *card : list->cards()) {
            if (card->order().id == orderId)
                return card;
        }
        return nullptr;
    }

    // On the orders list, the courier picked in the row's chooser and
    // "Deliver" pressed.
    void handOver(const QString &orderId, const QString &courierId)
    {
        QTRY_VERIFY(orderRow(*_till, orderId) && orderRow(*_till, orderId)->actionCell());
        OrderActionButton *action = orderRow(*_till, orderId)->actionCell();
        QTRY_COMPARE(action->step(), OrderActionButton::Step::deliver);
        QVERIFY(action->chooser());
        DropdownBox *box = action->chooser()->box();
        int index = -1;
        for (int i = 0; i < box->entries().size(); ++i) {
            if (box->entries().at(i).value.toString() == courierId)
                index = i;
        }
        QVERIFY2(index >= 0, "the courier is not offered");
        box->setCurrentIndex(index);
        emit box->activated(index);
        QVERIFY(action->canPress());
        tap(action->button());
    }

    // From the courier's list: the order opened, "Mark as Delivered" and
    // "Yes"; ends on the finish page with the server holding it delivered.
    void markDelivered(E2eTerminal &terminal, const QString &orderId)
    {
        tap(courierCard(terminal, orderId));
        QTRY_COMPARE(terminal.route(), routes::courierOrder);
        auto *screen = terminal.page<OrderCourierScreen>();
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->statusButton() && !screen->isLocked(), kServerWaitMs);
        QCOMPARE(screen->statusButton()->text(), u"Mark as Delivered"_s);
        tap(screen->statusButton());
        QTRY_VERIFY(courierDialogButton(u"Yes"_s));
        courierDialogButton(u"Yes"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(terminal.route(), routes::courierFinish, kServerWaitMs);
        QCOMPARE(
            onServer(orderId)->value(u"status_kitchen"_s).toInt(), enumCode(OrderStatusKitchen::delivered));
    }

    // The cashier signs the till in, takes a delivery order and hands it to
    // the rider from the orders list; its id, empty when a step failed.
    QString cashierHandsADeliveryToTheRider()
    {
        QString orderId;
        [&] {
            _till->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
            const QString id = _till->takeOrder(
                u"Delivery"_s, {{u"Mains"_s, u"Hake in green sauce"_s}}, E2eTerminal::EndOn::list);
            if (QTest::currentTestFailed())
                return;
            handOver(id, kDemoRider);
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE(statusOnTill(id), u"EN ROUTE"_s);
            orderId = id;
        }();
        return orderId;
    }

    void setUp() override { _courier = std::make_unique<E2eTerminal>(); }
    void tearDown() override { _courier.reset(); }

private slots:
    // The till hands a delivery order to the courier, who finds it in the
    // app's list and marks it delivered; the till's list shows it delivered
    // after its next synchronisation.
    void handedOverOrderIsDeliveredByTheCourier()
    {
        // The courier signs in first: nothing to deliver yet.
        _courier->signInFresh(u"rider@quelby.test"_s, u"rider-secret"_s, routes::courierOrders);
        auto *list = _courier->page<OrdersCourierScreen>();
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading() && list->isEmptyShown(), kServerWaitMs);
        _courier->end();

        const QString orderId = cashierHandsADeliveryToTheRider();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(_till->syncRound(), kSyncWaitMs);
        QVERIFY(onServer(orderId));
        QCOMPARE(onServer(orderId)->value(u"courier_id"_s).toString(), kDemoRider);
        QCOMPARE(
            onServer(orderId)->value(u"status_kitchen"_s).toInt(), enumCode(OrderStatusKitchen::delivery));
        _till->end();

        // The courier's next poll lists the order, on its way.
        _courier->signInAgain(kDemoRider, routes::courierOrders);
        QTRY_VERIFY_WITH_TIMEOUT(courierCard(orderId), kServerWaitMs);
        QVERIFY2(!MessageDialogProbe::isShown(), qPrintable(MessageDialogProbe::texts().join(u" | "_s)));
        QVERIFY(courierCard(orderId)->statusPill());
        QCOMPARE(courierCard(orderId)->statusPill()->text(), u"Delivering"_s);
        markDelivered(*_courier, orderId);
        if (QTest::currentTestFailed())
            return;
        _courier->end();

        // The till's round brings the delivery back.
        _till->signInAgain(kDemoCashier, routes::orders);
        QTRY_COMPARE_WITH_TIMEOUT(statusOnTill(orderId), u"DELIVERED"_s, kSyncWaitMs);
        checkTimerPollGoes(*_till);
    }

    // Signs the account out from the functions menu: the sign-in that
    // follows asks for an e-mail.
    void signOut(E2eTerminal &terminal)
    {
        terminal.openFunction(FunctionsList::Tile::signOut);
        QTRY_COMPARE_WITH_TIMEOUT(terminal.route(), routes::login, kServerWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(terminal.page<LoginScreen>()->step(), LoginScreen::kLogin, kServerWaitMs);
    }

    // On one terminal: the cashier hands the order over and signs out, the
    // rider signs in with his own account, marks it delivered (his rounds
    // run on the terminal's files) and signs out, and the cashier signs in
    // again: after her rounds the till no longer shows it "En route".
    void deliveryMarkedOnTheTillsTerminalReachesTheTill()
    {
        const QString orderId = cashierHandsADeliveryToTheRider();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(_till->syncUntil([this, orderId] {
            return onServer(orderId) && onServer(orderId)->value(u"courier_id"_s).toString() == kDemoRider;
        }));
        signOut(*_till);
        if (QTest::currentTestFailed())
            return;

        // The till holds the rider's staff row: he types the PIN it lists.
        _till->signInHere(u"rider@quelby.test"_s, u"rider-secret"_s, routes::courierOrders, {}, u"4444"_s);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(courierCard(*_till, orderId), kServerWaitMs);
        markDelivered(*_till, orderId);
        if (QTest::currentTestFailed())
            return;
        // The rider's rounds run on the terminal's files after the delivery.
        for (int round = 0; round < 2; ++round)
            QVERIFY(_till->syncRound());
        auto *finish = _till->page<FinishCourierScreen>();
        QVERIFY(finish);
        tap(finish->homeButton());
        QTRY_COMPARE(_till->route(), routes::courierOrders);
        signOut(*_till);
        if (QTest::currentTestFailed())
            return;

        _till->signInHere(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
        if (QTest::currentTestFailed())
            return;
        for (int round = 0; round < 3; ++round)
            QVERIFY(_till->syncRound());
        QTRY_COMPARE(statusOnTill(orderId), u"DELIVERED"_s);
    }
};

QTEST_MAIN(TestRoleCourier)
#include "tst_role_courier.moc"

// A whole service on the real main window: the application root with its
// providers against the stand-in server, a kitchen printer and a receipt
// printer with the cash drawer, both stand-ins on 127.0.0.1. Staff sign in
// on a fresh install, seat a table, order, send to the kitchen, take a
// pick-up order, take payment in cash and on the card terminal; the server
// ends up with both orders paid and a second terminal sees neither as open
// and numbers its invoices on from the till's.
#include "db/db.h"
#include "e2e_manager.h"
#include "e2e_terminal.h"
#include "e2e_test.h"
#include "message_dialog_probe.h"
#include "orders/order_provider.h"
#include "run_task.h"
#include "screen_probes.h"
#include "screens/menu/menu_add_form.h"
#include "screens/menu/menu_header.h"
#include "screens/menu/menu_modifiers.h"
#include "screens/menu/menu_option_card.h"
#include "screens/menu/menu_screen.h"
#include "screens/menu/menu_weight_form.h"
#include "screens/order/kitchen_form.h"
#include "screens/order/order_bar.h"
#include "screens/order/order_screen.h"
#include "screens/order/print_button.h"
#include "screens/order/split_equal_form.h"
#include "screens/orders/order_list_item.h"
#include "screens/orders/orders_screen.h"
#include "screens/payment/payment_dojo.h"
#include "screens/payment/payment_form.h"
#include "screens/tables/floor_plan.h"
#include "screens/tables/table_item.h"
#include "screens/tables/tables_screen.h"
#include "widget/bar_back_button.h"
#include "widget/big_button.h"
#include "widget/new_order_dropdown.h"
#include "widget/numeric_pad.h"
#include "widget/numeric_pad_button.h"
#include "widget/route_names.h"
#include "widget/small_button.h"

#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;
using namespace quelby::test;

namespace {

const QString kTable3 = u"7a000000-0000-4000-8000-003000000003"_s;

} // namespace

class TestFirstSale : public E2eTest
{
    Q_OBJECT

    void setUpTill()
    {
        _till->setUpPrinters(_service->kitchen, _service->receipts);
        _till->chooseCardTerminal(kDemoCardTerminal);
        _till->backTo(routes::orders);
    }

    // Table 3 seats two guests; a burger with bacon and 150 g of ham go to
    // the kitchen, whose printer gets one ticket with those lines.
    void seatTable3AndSendToKitchen(QString &orderId)
    {
        orderId = _till->seatAt(kTable3);
        QVERIFY(!orderId.isEmpty());
        OrderProvider *engine = _till->engine();
        QCOMPARE(engine->order()->guestCount, 2);

        QTRY_VERIFY(_till->menu());
        _till->tapCard(u"Mains"_s);
        _till->tapCard(u"Burger"_s);
        // Beside the menu, the modifiers open over the order.
        QTRY_VERIFY(shownChild<MenuAddForm>(_till->window()));
        MenuAddForm *modifiers = shownChild<MenuAddForm>(_till->window());
        QTRY_VERIFY(modifiers->modifiers());
        bool bacon = false;
        for (MenuOptionCard *card : modifiers->modifiers()->extraCards()) {
            if (card->options().entry.name == u"Bacon"_s) {
                tap(card);
                bacon = true;
            }
        }
        QVERIFY(bacon);
        tap(modifiers->addButton());
        QTRY_VERIFY(!shownChild<MenuAddForm>(_till->window()));
        QTRY_COMPARE(engine->items().size(), 1);
        QCOMPARE(engine->options().size(), 1);
        QTRY_VERIFY(_till->menu());
        tap(_till->menu()->header()->arrow());
        _till->tapCard(u"Deli"_s);
        _till->tapCard(u"Iberian ham (100 g)"_s);
        QTRY_VERIFY(shownChild<MenuWeightForm>(_till->window()));
        MenuWeightForm *weight = shownChild<MenuWeightForm>(_till->window());
        pressKeys(weight->pad(), {u"1"_s, u"5"_s, u"0"_s});
        tap(weight->continueButton());
        QTRY_COMPARE(engine->items().size(), 2);
        QCOMPARE(engine->items().last().weight, 150);

        PrintButton *kitchenButton = nullptr;
        for (PrintButton *button : _till->orderScreen()->findChildren<PrintButton *>()) {
            if (!button->isReceipt() && button->isVisible())
                kitchenButton = button;
        }
        QVERIFY(kitchenButton);
        QTRY_VERIFY(!kitchenButton->button()->options().disabled);
        tap(kitchenButton->button());
        QTRY_VERIFY(shownChild<KitchenForm>(_till->window()));
        tap(shownChild<KitchenForm>(_till->window())->confirmButton());
        QTRY_COMPARE_WITH_TIMEOUT(_service->kitchen.documentCount(), 1, kServerWaitMs);
        const QString ticket = E2eService::rendering(_service->kitchen.documents().first());
        for (const QString &line : {u"Table: Dining room - T3"_s, u"1   Burger"_s, u"    > Bacon"_s,
                 u"1   Iberian ham 100 g"_s, u"150g"_s})
            QVERIFY2(ticket.contains(line), qPrintable(ticket));
        QVERIFY(!ticket.contains(u"Water"_s));
        QCOMPARE(_service->receipts.documentCount(), 0);

        tap(_till->orderScreen()->bar()->backButton());
        QTRY_COMPARE(_till->route(), routes::orders);
    }

    // A pick-up order from the new-order menu, with a water.
    void takePickUpOrder(QString &orderId)
    {
        orderId = _till->takeOrder(u"Pick-up"_s, {{u"Drinks"_s, u"Water"_s}}, E2eTerminal::EndOn::list);
        QVERIFY(!orderId.isEmpty());
        const QList<Row> stored
            = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {orderId}}));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(u"order_type"_s).toInt(), 1);
        const QList<Row> lines
            = runTask(DB::query(u"pos_order_item"_s, {.where = u"order_id = ?"_s, .whereArgs = {orderId}}));
        QCOMPARE(lines.size(), 1);
    }

    // Table 3 in cash: 50 for 29.50 (burger 14, bacon 2, 150 g of ham
    // 13.50), up to the change shown.
    void payInCash(const QString &orderId)
    {
        _till->openOrder(orderId);
        PaymentForm *form = _till->openPayment();
        QVERIFY(form);
        form->focusField(PosPaymentMethod::cash);
        pressKeys(form->keypad(), {u"5"_s, u"0"_s});
        QTRY_VERIFY(form->valid());
        tap(form->payButton());
        QTRY_VERIFY_WITH_TIMEOUT(MessageDialogProbe::isShown(), kServerWaitMs);
        QVERIFY2(MessageDialogProbe::texts().contains(u"Change 20.50"_s),
            qPrintable(MessageDialogProbe::texts().join(u" | "_s)));
    }

    // The whole order on the card terminal.
    void payByCard(const QString &orderId)
    {
        PaymentForm *form = _till->openCardPayment(orderId);
        QVERIFY(form);
        tap(form->payButton());
        _till->approveOnCardTerminal();
        QTRY_COMPARE_WITH_TIMEOUT(_till->route(), routes::orders, kServerWaitMs);
    }

    // Table 3 split in two equal bills of 14.75; the first goes on the card
    // terminal while a synchronisation round runs during the card dialog.
    void payFirstBillByCardDuringARound(const QString &orderId, QString &cardInvoice)
    {
        _till->openOrder(orderId);
        QTRY_VERIFY(_till->orderScreen() && !_till->orderScreen()->loading());
        _till->pressOrderAction(u"Split the order"_s);
        _till->pressOrderAction(u"Equally"_s);
        QTRY_VERIFY(formDialog(_till->navigator()));
        auto *split = qobject_cast<SplitEqualForm *>(formDialog(_till->navigator())->content());
        QVERIFY(split);
        tap(split->keys()->key(2));
        QTRY_COMPARE(split->count(), qint64(2));
        tap(split->saveButton());
        QTRY_VERIFY(!formDialog(_till->navigator()));
        OrderProvider *engine = _till->engine();
        QTRY_COMPARE(engine->parts().size(), 2);
        QCOMPARE(engine->parts().value(1).due, 14.75);

        PaymentForm *card = _till->openBillPayment(1);
        QVERIFY(card);
        QCOMPARE(card->amount(), 14.75);
        card->focusField(PosPaymentMethod::cash);
        card->backspacePressed();
        card->focusField(PosPaymentMethod::card);
        QTRY_VERIFY(card->valid());
        tap(card->payButton());
        QTRY_VERIFY_WITH_TIMEOUT(
            E2eTerminal::dojo() && E2eTerminal::dojo()->state() == u"pay_check"_s, kServerWaitMs);
        QVERIFY(_till->syncRound());
        QVERIFY(E2eTerminal::dojo());
        _till->approveOnCardTerminal();
        // The bill is paid and the order stays open with the second one due.
        QTRY_COMPARE_WITH_TIMEOUT(_till->route(), routes::order, kServerWaitMs);
        QTRY_VERIFY(_till->orderScreen() && !_till->orderScreen()->loading());
        QTRY_COMPARE(engine->parts().value(1).status, InvoiceStatus::paid);
        QCOMPARE(engine->order()->status, OrderStatus::isNew);
        const QList<Row> invoices = runTask(
            DB::query(u"pos_invoice"_s, {.where = u"order_id = ? AND status = 1"_s, .whereArgs = {orderId}}));
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(invoices.first().value(u"sync_date"_s).toLongLong(), 0);
        cardInvoice = invoices.first().value(u"id"_s).toString();
    }

private slots:
    // A split bill paid by card while the synchronisation runs during the
    // card dialog, the other bill in cash: the order ends paid with its
    // receipt, and the server gets the card payment once.
    void splitBillByCardWithARoundDuringTheDialog()
    {
        _till->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
        setUpTill();
        QString tableOrder;
        seatTable3AndSendToKitchen(tableOrder);
        QString cardInvoice;
        if (!QTest::currentTestFailed())
            payFirstBillByCardDuringARound(tableOrder, cardInvoice);
        if (QTest::currentTestFailed())
            return;

        _till->payBillInCash(2, 14.75, {u"2"_s, u"0"_s}, u"Change 5.25"_s);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(_service->receipts.documentCount(), 1, kServerWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(_service->paidOnServer(tableOrder), kSyncWaitMs);
        QCOMPARE(_service->uploadsCarrying(cardInvoice), 1);
    }

    void wholeService()
    {
        _till->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
        setUpTill();
        QString tableOrder;
        seatTable3AndSendToKitchen(tableOrder);
        QString pickUp;
        takePickUpOrder(pickUp);
        if (QTest::currentTestFailed())
            return;
        payInCash(tableOrder);
        QVERIFY(MessageDialogProbe::press(u"OK"_s));
        QTRY_COMPARE(_till->route(), routes::orders);
        payByCard(pickUp);

        // Both receipts, the drawer opened once, for the cash.
        QTRY_COMPARE_WITH_TIMEOUT(_service->receipts.documentCount(), 2, kServerWaitMs);
        const QList<QByteArray> receipts = _service->receipts.documents();
        QCOMPARE(E2eService::drawerPulses(receipts), 1);
        QVERIFY(E2eService::rendering(receipts.at(0)).contains(u"Change"_s));
        QVERIFY(E2eService::rendering(receipts.at(1)).contains(u"Water"_s));
        QCOMPARE(_service->kitchen.documentCount(), 1);

        // The next synchronisation takes both to the server, paid.
        for (const QString &id : {tableOrder, pickUp})
            QTRY_VERIFY_WITH_TIMEOUT(_service->paidOnServer(id), kSyncWaitMs);

        // A second terminal of the restaurant, signed in afterwards, lists
        // neither as open.
        _till.reset();
        _till = std::make_unique<E2eTerminal>();
        _till->signInFresh(u"manager@quelby.test"_s, u"manager-secret"_s, routes::orders);
        auto *list = _till->page<OrdersScreen>();
        QVERIFY(list);
        QTRY_VERIFY(!list->isBusy());
        // It numbers its invoices on from the two the till issued.
        const QList<Row> place
            = runTask(DB::query(u"pos_restaurant"_s, {.where = u"id = ?"_s, .whereArgs = {kDemoRestaurant}}));
        QCOMPARE(place.size(), 1);
        QCOMPARE(place.first().value(u"invoice_number"_s).toLongLong(), qint64(2));
        for (const QString &id : {tableOrder, pickUp}) {
            // It has the order, from the server, and knows it was paid.
            const QList<Row> stored
                = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {id}}));
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored.first().value(u"status"_s).toInt(), enumCode(OrderStatus::paid));
            // A paid order stays on the list while the kitchen still works
            // on it, shown as paid, never as one waiting for payment.
            const QList<OrderListItem *> rows = list->rows();
            for (const OrderListItem *row : rows) {
                if (row->order().id == id)
                    QCOMPARE(row->order().status, OrderStatus::paid);
            }
        }
    }

    // The program ends right after the cash payment was confirmed, and runs
    // again on the same files: the order stays paid, the server gets its
    // invoice once, and nothing is printed a second time.
    void killedRightAfterTheCashPayment()
    {
        _till->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
        setUpTill();
        QString tableOrder;
        seatTable3AndSendToKitchen(tableOrder);
        if (QTest::currentTestFailed())
            return;
        payInCash(tableOrder);
        const QList<Row> invoices
            = runTask(DB::query(u"pos_invoice"_s, {.where = u"order_id = ?"_s, .whereArgs = {tableOrder}}));
        QCOMPARE(invoices.size(), 1);
        const QString invoiceId = invoices.first().value(u"id"_s).toString();

        const int printed = _service->receipts.documentCount();
        _till->end();
        _till->signInAgain(kDemoCashier, routes::orders);
        QTRY_VERIFY_WITH_TIMEOUT(_service->paidOnServer(tableOrder), kSyncWaitMs);
        const QList<Row> stored
            = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {tableOrder}}));
        QCOMPARE(stored.first().value(u"status"_s).toInt(), enumCode(OrderStatus::paid));
        QCOMPARE(_service->uploadsCarrying(invoiceId), 1);
        // Whatever was out before the end stays the only copy.
        QCOMPARE(_service->kitchen.documentCount(), 1);
        QCOMPARE(_service->receipts.documentCount(), printed);
        QVERIFY(printed <= 1);
    }
};

QTEST_MAIN(TestFirstSale)
#include "tst_first_sale.moc"

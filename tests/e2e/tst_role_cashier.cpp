// A cashier's shift on the real main window against the stand-in server, a
// kitchen printer and a receipt printer with the cash drawer: a table of two
// splits its bill by person, one pays on the card terminal and the other in
// cash; a delivery order gets its address and goes out with a courier; the
// cash shift is closed and its report printed. The server ends up with what
// the staff saw.
#include "db/db.h"
#include "e2e_terminal.h"
#include "e2e_test.h"
#include "message_dialog_probe.h"
#include "orders/order_provider.h"
#include "run_task.h"
#include "screen_probes.h"
#include "screens/cash_shift/cash_shift_close_form.h"
#include "screens/login/login_screen.h"
#include "screens/menu/menu_header.h"
#include "screens/menu/menu_screen.h"
#include "screens/order/cart_footer.h"
#include "screens/order/delivery_address.h"
#include "screens/order/order_actions.h"
#include "screens/order/order_bar.h"
#include "screens/order/order_screen.h"
#include "screens/order/order_units.h"
#include "screens/order/split_equal_form.h"
#include "screens/order/split_item.h"
#include "screens/order/split_person_form.h"
#include "screens/orders/order_action_button.h"
#include "screens/orders/order_list_item.h"
#include "screens/orders/orders_screen.h"
#include "screens/payment/payment_dojo.h"
#include "screens/payment/payment_form.h"
#include "screens/settings/settings_scanner.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/settings_switch.h"
#include "screens/tables/floor_plan.h"
#include "screens/tables/table_item.h"
#include "screens/tables/tables_screen.h"
#include "standin_restaurants.h"
#include "widget/bar_tab_button.h"
#include "widget/courier_dropdown.h"
#include "widget/dialog_guard.h"
#include "widget/dropdown_box.h"
#include "widget/form_dropdown.h"
#include "widget/form_input.h"
#include "widget/new_order_dropdown.h"
#include "widget/numeric_pad_button.h"
#include "widget/overlay_route.h"
#include "widget/route_names.h"
#include "widget/small_button.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;
using namespace quelby::test;

namespace {

const QString kTable5 = u"7a000000-0000-4000-8000-003000000005"_s;
const QString kCustomerId = u"7c100000-0000-4000-8000-000000000301"_s;
const QString kCustomerCard = u"400-000-301"_s;

QList<Row> invoicesOf(const QString &orderId)
{
    return runTask(DB::query(u"pos_invoice"_s, {.where = u"order_id = ?"_s, .whereArgs = {orderId}}));
}

} // namespace

class TestRoleCashier : public E2eTest
{
    Q_OBJECT

    // Taps the cards of the entries, each in its category, back to the
    // categories after each.
    void order(const QList<std::pair<QString, QString>> &dishes)
    {
        OrderProvider *engine = _till->engine();
        for (const auto &[category, dish] : dishes) {
            const qsizetype before = engine->items().size();
            QTRY_VERIFY(_till->menu());
            _till->tapCard(category);
            _till->tapCard(dish);
            QTRY_COMPARE(engine->items().size(), before + 1);
            tap(_till->menu()->header()->arrow());
        }
    }

    // The order's row in the orders list on show; null when it has none.
    OrderListItem *listRow(const QString &orderId) const
    {
        auto *list = _till->page<OrdersScreen>();
        if (!list)
            return nullptr;
        for (OrderListItem *row : list->rows()) {
            if (row->order().id == orderId)
                return row;
        }
        return nullptr;
    }

    void switchTab(OrderTab tab)
    {
        OrderBar *bar = _till->orderScreen()->bar();
        const qsizetype at = bar->tabs().indexOf(tab);
        QVERIFY(at >= 0);
        tap(bar->tabButtons().at(at));
        QTRY_COMPARE(_till->orderScreen()->currentTab(), tab);
    }

    void tickUnits(SplitPersonForm *form, int tab, const QStringList &names)
    {
        QTabBar *tabs = form->tabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        QTRY_COMPARE(form->currentBill(), qint64(tab + 1));
        for (const QString &name : names) {
            UnitRow *found = nullptr;
            for (UnitRow *row : form->visibleRows()) {
                if (row->title() == name && !row->ticked())
                    found = row;
            }
            QVERIFY2(found, qPrintable(name));
            tap(found);
            QTRY_VERIFY(found->ticked());
        }
    }

    // Table 5 seats two: hake for the first guest, soup and cider for the
    // second; the bill is split by dish into those two bills.
    void seatTable5AndSplit(QString &orderId)
    {
        _till->openTab(u"Tables"_s);
        QTRY_COMPARE(_till->route(), routes::tables);
        auto *tables = _till->page<TablesScreen>();
        QTRY_VERIFY(!tables->isLoading() && !tables->tables().isEmpty());
        TableItem *t5 = tables->floorPlan()->item(kTable5);
        QVERIFY(t5);
        tap(t5);
        QTRY_VERIFY(t5->menu());
        QVERIFY(menuEntry(t5->menu(), u"2"_s));
        menuEntry(t5->menu(), u"2"_s)->click();
        QTRY_COMPARE(_till->route(), routes::order);
        QTRY_VERIFY(_till->orderScreen() && !_till->orderScreen()->loading() && _till->engine()->order());
        OrderProvider *engine = _till->engine();
        orderId = engine->order()->id;
        order({{u"Mains"_s, u"Hake in green sauce"_s}, {u"Starters"_s, u"Soup of the day"_s},
            {u"Drinks"_s, u"Cider"_s}});
        if (QTest::currentTestFailed())
            return;

        // The actions menu opens from its button, which staff can see.
        auto *actions = shownChild<OrderActions>(_till->window());
        QVERIFY(actions);
        QVERIFY(actions->button()->isVisible());
        QVERIFY(standsOut(actions->button()));
        tap(actions->button());
        QTRY_VERIFY(actions->isOpen());
        _till->pressOrderAction(u"Split the order"_s);
        QTRY_COMPARE(actions->mode(), OrderActions::Mode::split);
        _till->pressOrderAction(u"By dishes"_s);
        QTRY_VERIFY(formDialog(_till->navigator()));
        auto *form = qobject_cast<SplitPersonForm *>(formDialog(_till->navigator())->content());
        QVERIFY(form);
        tap(form->keys()->key(2));
        QTRY_COMPARE(form->count(), qint64(2));
        QTRY_COMPARE(form->tabs()->count(), 2);
        tickUnits(form, 0, {u"Hake in green sauce"_s});
        tickUnits(form, 1, {u"Soup of the day"_s, u"Cider"_s});
        if (QTest::currentTestFailed())
            return;
        tap(form->saveButton());
        QTRY_VERIFY(!formDialog(_till->navigator()));
        QTRY_COMPARE(engine->order()->splitPerson, qint64(2));
        QTRY_COMPARE(engine->parts().size(), 2);
        QCOMPARE(engine->parts().value(1).due, 21.0);
        QCOMPARE(engine->parts().value(2).due, 9.5);
    }

    // The first bill (hake, 21.00) on the card terminal, the second (9.50)
    // in cash from 20, with 10.50 change.
    void payTheBills(const QString &orderId)
    {
        PaymentForm *card = _till->openBillPayment(1);
        QVERIFY(card);
        QCOMPARE(card->amount(), 21.0);
        card->focusField(PosPaymentMethod::cash);
        card->backspacePressed();
        card->focusField(PosPaymentMethod::card);
        QTRY_VERIFY(card->valid());
        tap(card->payButton());
        _till->approveOnCardTerminal();
        // The order stays open with its second bill due.
        QTRY_COMPARE_WITH_TIMEOUT(_till->route(), routes::order, kServerWaitMs);
        QTRY_VERIFY(_till->orderScreen() && !_till->orderScreen()->loading());
        QTRY_COMPARE(_till->engine()->parts().value(1).status, InvoiceStatus::paid);
        QCOMPARE(_till->engine()->order()->status, OrderStatus::isNew);

        _till->payBillInCash(2, 9.5, {u"2"_s, u"0"_s}, u"Change 10.50"_s);
        if (QTest::currentTestFailed())
            return;

        const QList<Row> invoices = invoicesOf(orderId);
        QCOMPARE(invoices.size(), 2);
    }

    // A delivery order whose address is typed on its delivery tab, paid in
    // cash and handed to the courier from the orders list.
    void deliverToCourier(QString &orderId)
    {
        auto *newOrder = shownChild<NewOrderDropdown>(_till->window());
        QVERIFY(newOrder);
        tap(newOrder->button());
        QTRY_VERIFY(newOrder->menu());
        QVERIFY(menuEntry(newOrder->menu(), u"Delivery"_s));
        menuEntry(newOrder->menu(), u"Delivery"_s)->click();
        QTRY_COMPARE(_till->route(), routes::order);
        OrderProvider *engine = _till->engine();
        QTRY_VERIFY(_till->orderScreen() && !_till->orderScreen()->loading() && engine->order());
        orderId = engine->order()->id;
        QCOMPARE(engine->order()->orderType, qint64(2));
        if (_till->orderScreen()->currentTab() != OrderTab::receipt)
            switchTab(OrderTab::receipt);
        order({{u"Desserts"_s, u"Cheesecake"_s}});
        if (QTest::currentTestFailed())
            return;

        // The customer's card, scanned on the order, binds her; her address
        // is chosen on the delivery tab.
        _till->window()->activateWindow();
        _till->orderScreen()->setFocus();
        QTest::keyClicks(_till->orderScreen(), kCustomerCard);
        QTest::keyClick(_till->orderScreen(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(engine->order()->clientId, kCustomerId, kServerWaitMs);
        // The scan shows her on the customer tab first.
        QTRY_COMPARE(_till->orderScreen()->currentTab(), OrderTab::customer);
        switchTab(OrderTab::delivery);
        QTRY_VERIFY(shownChild<DeliveryAddress>(_till->window()));
        auto *panel = shownChild<DeliveryAddress>(_till->window());
        QTRY_COMPARE(panel->items().size(), 1);
        if (!panel->items().first()->options().selected)
            tap(panel->items().first());
        QTRY_COMPARE_WITH_TIMEOUT(engine->order()->clientAddressId, qint64(301), kServerWaitMs);
        QTRY_VERIFY(panel->items().size() == 1 && panel->items().first()->options().selected);
        QCOMPARE(engine->order()->deliveryRate, u"Casco Viejo"_s);

        switchTab(OrderTab::receipt);
        QTRY_VERIFY(shownChild<CartFooter>(_till->window()));
        PaymentForm *form = _till->openPayment();
        QVERIFY(form);
        QVERIFY(QTest::qWaitFor([form] { return form->amount() > 0; }));
        const double due = form->amount();
        form->focusField(PosPaymentMethod::cash);
        pressKeys(form->keypad(), {u"2"_s, u"0"_s});
        QTRY_VERIFY(form->valid());
        tap(form->payButton());
        QTRY_VERIFY_WITH_TIMEOUT(MessageDialogProbe::isShown(), kServerWaitMs);
        QVERIFY2(MessageDialogProbe::texts().contains(u"Change "_s + QString::number(20 - due, 'f', 2)),
            qPrintable(MessageDialogProbe::texts().join(u" | "_s)));
        QVERIFY(MessageDialogProbe::press(u"OK"_s));
        QTRY_COMPARE_WITH_TIMEOUT(_till->route(), routes::orders, kServerWaitMs);

        // The courier takes it: chosen beside "Deliver" in its row.
        const auto rowOf = [this, orderId] { return listRow(orderId); };
        QTRY_VERIFY(rowOf() && rowOf()->actionCell()
            && rowOf()->actionCell()->step() == OrderActionButton::Step::deliver
            && rowOf()->actionCell()->chooser());
        OrderActionButton *action = rowOf()->actionCell();
        QVERIFY2(!action->canPress(), "handed over with no courier chosen");
        DropdownBox *couriers = action->chooser()->box();
        qsizetype rider = -1;
        for (qsizetype i = 0; i < couriers->entries().size(); ++i) {
            if (couriers->entries().at(i).value.toString() == kDemoRider)
                rider = i;
        }
        QVERIFY2(rider >= 0, "the courier is not offered");
        emit couriers->activated(int(rider));
        QTRY_VERIFY(action->canPress());
        tap(action->button());
        QTRY_VERIFY_WITH_TIMEOUT(
            rowOf() && rowOf()->order().statusKitchen == OrderStatusKitchen::delivery, kServerWaitMs);
        QCOMPARE(rowOf()->order().courierId, kDemoRider);
    }

    // A paid order leaves the list through "Close" in its row (a delivery
    // once it is out with its courier).
    void closeFromTheList(const QString &orderId)
    {
        const auto rowOf = [this, orderId] { return listRow(orderId); };
        QTRY_VERIFY(rowOf() && rowOf()->actionCell()
            && rowOf()->actionCell()->step() == OrderActionButton::Step::close
            && rowOf()->actionCell()->canPress());
        tap(rowOf()->actionCell()->button());
        QTRY_VERIFY_WITH_TIMEOUT(!rowOf(), kServerWaitMs);
    }

    // The shift closes from the functions menu with no order left open; its
    // report comes out of the receipt printer and the till is back at the
    // sign-in.
    void closeCashShift(QString &shiftLid)
    {
        _till->openFunction(FunctionsList::Tile::finishCashShift);
        CashShiftCloseForm *form = nullptr;
        QTRY_VERIFY([&] {
            form = shownChild<CashShiftCloseForm>(_till->window());
            return form && form->page() != CashShiftCloseForm::Page::busy;
        }());
        QCOMPARE(form->page(), CashShiftCloseForm::Page::fields);
        QVERIFY(form->shift());
        shiftLid = form->shift()->lid;
        QLineEdit *balance = form->balanceInput()->findChild<QLineEdit *>();
        QVERIFY(balance);
        QTest::keyClicks(balance, u"100"_s);
        tap(form->finishButton());
        QTRY_COMPARE_WITH_TIMEOUT(_till->route(), routes::login, kServerWaitMs);
    }

private slots:
    void cashierShift()
    {
        _till->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
        _till->setUpPrinters(_service->kitchen, _service->receipts);
        // The till reads customer cards with its barcode scanner.
        SettingsScanner *scanner = _till->page<SettingsScreen>()->scanner();
        QTRY_VERIFY(!scanner->isBusy());
        tap(scanner->toggle());
        QTRY_VERIFY(scanner->isOn() && !scanner->isBusy());
        _till->chooseCardTerminal(kDemoCardTerminal);
        _till->backTo(routes::orders);

        QString table;
        seatTable5AndSplit(table);
        if (QTest::currentTestFailed())
            return;
        payTheBills(table);
        if (QTest::currentTestFailed())
            return;
        QString delivery;
        deliverToCourier(delivery);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(_till->syncRound(), kSyncWaitMs);

        // The server holds the table paid, its two invoices by card and in
        // cash, and the delivery order out with the courier at its address.
        QVERIFY(_service->paidOnServer(table));
        QList<QString> methods;
        for (const Row &invoice : invoicesOf(table)) {
            const auto held = _service->record(u"invoices"_s, invoice.value(u"id"_s).toString());
            QVERIFY(held);
            methods.append(QString::number(held->value(u"payment_method"_s).toInt()) + u':'
                + QString::number(held->value(u"amount"_s).toDouble(), 'f', 2));
        }
        std::sort(methods.begin(), methods.end());
        QCOMPARE(methods, (QList<QString> {u"1:9.50"_s, u"2:21.00"_s}));
        QVERIFY(_service->paidOnServer(delivery));
        const auto out = _service->record(u"orders"_s, delivery);
        QVERIFY(out);
        QCOMPARE(out->value(u"courier_id"_s).toString(), kDemoRider);
        QCOMPARE(out->value(u"status_kitchen"_s).toInt(), enumCode(OrderStatusKitchen::delivery));
        QCOMPARE(out->value(u"delivery_rate"_s).toString(), u"Casco Viejo"_s);
        QCOMPARE(out->value(u"client_id"_s).toString(), kCustomerId);
        QCOMPARE(out->value(u"client_address_id"_s).toInteger(), 301);

        // One receipt when the table's last bill settled it, with both
        // payments, and one for the delivery; the drawer opened with each
        // cash payment. The bill paid by card alone left the order open and
        // printed nothing.
        QTRY_COMPARE_WITH_TIMEOUT(_service->receipts.documentCount(), 2, kServerWaitMs);
        const QList<QByteArray> receipts = _service->receipts.documents();
        const QString tableReceipt = E2eService::rendering(receipts.at(0));
        for (const QString &line : {u"Table T5"_s, u"Received Card                              21.00"_s,
                 u"Received Cash                              20.00"_s,
                 u"Change                                     10.50"_s})
            QVERIFY2(tableReceipt.contains(line), qPrintable(tableReceipt));
        const QString deliveryReceipt = E2eService::rendering(receipts.at(1));
        for (const QString &line : {u"Cheesecake"_s, u"Delivery                                    2.50"_s,
                 u"Total                                       8.00"_s})
            QVERIFY2(deliveryReceipt.contains(line), qPrintable(deliveryReceipt));
        QCOMPARE(E2eService::drawerPulses(receipts), 2);

        closeFromTheList(table);
        closeFromTheList(delivery);
        QString shift;
        closeCashShift(shift);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(_service->receipts.documentCount(), 3, kServerWaitMs);
        const QString report = E2eService::rendering(_service->receipts.documents().last());
        // Both orders' sales: the card of the first bill, the cash of the
        // second and of the delivery.
        for (const QString &line : {u"Total                                      38.50"_s,
                 u"Card                                       21.00"_s,
                 u"Cash                                       17.50"_s})
            QVERIFY2(report.contains(line), qPrintable(report));
        // The sign-in that follows synchronises first, which takes the closed
        // shift to the server.
        auto *login = _till->page<LoginScreen>();
        QVERIFY(login);
        QTRY_COMPARE_WITH_TIMEOUT(login->step(), LoginScreen::kPinCheck, kServerWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(_service->record(u"cash_shifts"_s, shift)
                && !_service->record(u"cash_shifts"_s, shift)->value(u"end_date"_s).toString().isEmpty(),
            kServerWaitMs);
        QCOMPARE(_service->record(u"cash_shifts"_s, shift)->value(u"end_of_shift"_s).toDouble(), 100.0);
    }

    // The demo restaurant has the outside courier service switched on, as
    // it comes (so it can be tried with scripts/run): the cashier picks it
    // in the cart's courier row, is asked first, and "Continue" hands the
    // order over: the server has it, and the order keeps the outside
    // courier, on the terminal and after its round.
    void deliveryGoesToTheOutsideCourierFromTheCart()
    {
        auto &restaurants = _service->hosts.balancer().state().restaurants();
        QVERIFY(restaurants.setRecordValue(kDemoRestaurant, u"enable_external_delivery"_s, 1));
        _till->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
        const QString orderId = _till->takeOrder(u"Delivery"_s, {{u"Desserts"_s, u"Cheesecake"_s}});
        if (QTest::currentTestFailed())
            return;

        auto *footer = shownChild<CartFooter>(_till->window());
        QVERIFY(footer);
        QTRY_VERIFY(footer->courierRow()->isVisible());
        DropdownBox *box = footer->courierChooser()->box();
        int external = -1;
        for (int i = 0; i < box->entries().size(); ++i) {
            if (box->entries().at(i).value.toString() == CourierDropdown::kExternal)
                external = i;
        }
        QVERIFY2(external >= 0, "the outside courier is not offered");
        box->setCurrentIndex(external);
        emit box->activated(external);
        QTRY_VERIFY(DialogGuard::confirm().isSet());
        QCOMPARE(restaurants.handedOver(), QStringList());
        SmallButton *proceed = nullptr;
        for (SmallButton *button : DialogGuard::confirm().route()->findChildren<SmallButton *>()) {
            if (button->text() == u"Continue"_s)
                proceed = button;
        }
        QVERIFY(proceed);
        tap(proceed);
        QTRY_VERIFY(!DialogGuard::confirm().isSet());
        QTRY_COMPARE_WITH_TIMEOUT(restaurants.handedOver(), QStringList {orderId}, kServerWaitMs);
        OrderProvider *engine = _till->engine();
        QTRY_VERIFY(engine->order() && engine->order()->courierType == CourierType::external);
        QTRY_VERIFY(!footer->busy());
        QCOMPARE(footer->selectedCourier(), CourierDropdown::kExternal);
        QVERIFY(_till->syncUntil([this, orderId] {
            const auto held = _service->record(u"orders"_s, orderId);
            return held && held->value(u"courier_type"_s).toInt() == enumCode(CourierType::external);
        }));
        QVERIFY2(!MessageDialogProbe::isShown(), qPrintable(MessageDialogProbe::texts().join(u" | "_s)));
    }
};

QTEST_MAIN(TestRoleCashier)
#include "tst_role_cashier.moc"

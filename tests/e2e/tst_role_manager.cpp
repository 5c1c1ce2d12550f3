// The manager's day after the cashier's sale, on two terminals of the demo
// restaurant that meet only through the stand-in server: the cashier's till
// takes a pick-up order paid partly in cash and partly on the card terminal;
// the manager's terminal, after its next synchronisation, finds the receipt
// in the history, prints a copy on the receipt printer and refunds the card
// payment on the terminal; the refund reaches the server, the cash payment
// stays paid. And the owner of several restaurants on one till: signed in
// to one after the other, each sees and charges only its own.
#include "db/db.h"
#include "e2e_manager.h"
#include "e2e_terminal.h"
#include "e2e_test.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "run_task.h"
#include "screen_probes.h"
#include "screens/app_root.h"
#include "screens/functions/functions_list.h"
#include "screens/history/history_list.h"
#include "screens/history/history_list_item.h"
#include "screens/history/history_receipt.h"
#include "screens/history/history_receipt_payment_row.h"
#include "screens/history/history_receipt_print.h"
#include "screens/history/history_screen.h"
#include "screens/login/login_screen.h"
#include "screens/menu/menu_card.h"
#include "screens/menu/menu_screen.h"
#include "screens/order/order_bar.h"
#include "screens/order/order_screen.h"
#include "screens/payment/payment_form.h"
#include "screens/settings/settings_dojo.h"
#include "screens/tables/floor_plan.h"
#include "screens/tables/table_item.h"
#include "screens/tables/tables_screen.h"
#include "standin_card_terminals.h"
#include "standin_server.h"
#include "widget/bar_back_button.h"
#include "widget/bar_menu.h"
#include "widget/dialog_guard.h"
#include "widget/numeric_pad.h"
#include "widget/overlay_route.h"
#include "widget/route_names.h"
#include "widget/small_button.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;
using namespace quelby::test;

namespace {
const QString kCasaQuelby = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
} // namespace

class TestRoleManager : public E2eTest
{
    Q_OBJECT

    std::unique_ptr<E2eTerminal> _manager;

    // Two waters (4.00): 1.00 in cash, the rest on the card terminal.
    QString sellOnTheTill()
    {
        QString orderId;
        [&] {
            _till->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
            _till->chooseCardTerminal(kDemoCardTerminal);
            orderId = _till->takeOrder(u"Pick-up"_s, {{u"Drinks"_s, u"Water"_s}, {u"Drinks"_s, u"Water"_s}},
                E2eTerminal::EndOn::list);
            QVERIFY(!orderId.isEmpty());
            _till->openOrder(orderId);
            PaymentForm *form = _till->openPayment();
            QVERIFY(form);
            form->focusField(PosPaymentMethod::cash);
            pressKeys(form->keypad(), {u"1"_s});
            form->focusField(PosPaymentMethod::card);
            QTRY_VERIFY(form->valid());
            tap(form->payButton());
            _till->approveOnCardTerminal();
            QTRY_COMPARE_WITH_TIMEOUT(_till->route(), routes::orders, kServerWaitMs);
            // Handed over: off the list, into the receipt history.
            closePaidOrder(*_till, orderId);
            QTRY_VERIFY_WITH_TIMEOUT(_till->syncRound() && _service->paidOnServer(orderId), kSyncWaitMs);
        }();
        return orderId;
    }

    HistoryReceiptPaymentRow *cardRow(HistoryReceipt *receipt)
    {
        for (HistoryReceiptPaymentRow *row : receipt->paymentRows()) {
            if (row->invoice().paymentMethod == PosPaymentMethod::card)
                return row;
        }
        return nullptr;
    }

    standin::StandinCardTerminals &cardTerminals()
    {
        return _service->hosts.balancer().state().cardTerminals();
    }

    // An order of one water (2.00), for pick-up or, when a table is given, at that table, paid by card: on
    // the card terminal when the restaurant chose one. Then handed over and
    // uploaded. Ends on the orders list.
    QString sellWater(bool onTerminal, const Dish &water, const QString &table = {})
    {
        QString orderId;
        [&] {
            if (table.isEmpty()) {
                orderId = _till->takeOrder(u"Pick-up"_s, {water}, E2eTerminal::EndOn::list);
            } else {
                orderId = seatAndOrder(table, water);
                toOrders();
            }
            QVERIFY(!orderId.isEmpty());
            PaymentForm *form = _till->openCardPayment(orderId);
            QVERIFY(form);
            tap(form->payButton());
            if (onTerminal) {
                _till->approveOnCardTerminal();
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(
                    E2eTerminal::dojo() || _till->route() == routes::orders, kServerWaitMs);
                QVERIFY2(!E2eTerminal::dojo(), "a card terminal was asked to charge");
            }
            QTRY_COMPARE_WITH_TIMEOUT(_till->route(), routes::orders, kServerWaitMs);
            closePaidOrder(*_till, orderId);
            const QString restaurant = SessionProvider::session()->restaurantId;
            QTRY_VERIFY_WITH_TIMEOUT(
                _till->syncRound() && _service->paidOnServer(orderId, restaurant), kSyncWaitMs);
        }();
        return orderId;
    }

    // Two guests seated at the table, with the dish from the restaurant's
    // own menu; the order's id, empty when a step failed. Ends where the
    // order was left for.
    QString seatAndOrder(const QString &table, const Dish &dish)
    {
        QString orderId;
        [&] {
            orderId = _till->seatAt(table);
            QVERIFY(!orderId.isEmpty());
            OrderProvider *engine = _till->engine();
            QTRY_VERIFY(_till->menu() && !_till->menu()->isBusy() && !_till->menu()->cards().isEmpty());
            for (MenuCard *card : _till->menu()->cards())
                QCOMPARE(card->entry().restaurantId, engine->order()->restaurantId);
            _till->tapCard(dish.category);
            _till->tapCard(dish.name);
            QTRY_COMPARE(engine->items().size(), 1);
            tap(_till->orderScreen()->bar()->backButton());
            QTRY_VERIFY(_till->route() != routes::order);
        }();
        return orderId;
    }

    // The order's receipt selected in the history and shown; null when a
    // step failed. Ends on the history.
    HistoryReceipt *openReceipt(const QString &orderId)
    {
        _till->openFunction(FunctionsList::Tile::history);
        if (!QTest::qWaitFor([this] { return _till->route() == routes::history; }, kServerWaitMs))
            return nullptr;
        auto *history = _till->page<HistoryScreen>();
        const auto rowOf = [history, &orderId]() -> HistoryListItem * {
            for (HistoryListItem *row : history->list()->rows()) {
                if (row->order().id == orderId)
                    return row;
            }
            return nullptr;
        };
        if (!QTest::qWaitFor([&rowOf] { return rowOf() != nullptr; }, kServerWaitMs))
            return nullptr;
        tap(rowOf());
        HistoryReceipt *receipt = history->receipt();
        if (!QTest::qWaitFor(
                [receipt] {
                    return receipt->shown() == HistoryReceipt::Shown::receipt
                        && !receipt->paymentRows().isEmpty();
                },
                kServerWaitMs))
            return nullptr;
        return receipt;
    }

    // The first table of the restaurant signed in.
    QString firstTable()
    {
        const QList<PosTable> &tables = _till->run()->root->providers()->restaurant().tables();
        return tables.isEmpty() ? QString() : tables.first().id;
    }

    // From a main page to the orders list by its tab.
    void toOrders()
    {
        _till->openTab(BarMenu::tr("Orders"));
        QTRY_COMPARE(_till->route(), routes::orders);
    }

    // The tables page shows the restaurant's own tables only. Ends on the
    // orders list.
    void showTables(const QString &restaurantId)
    {
        _till->openTab(BarMenu::tr("Tables"));
        QTRY_COMPARE(_till->route(), routes::tables);
        auto *tables = _till->page<TablesScreen>();
        QVERIFY(tables);
        QTRY_VERIFY(!tables->isLoading() && !tables->tables().isEmpty());
        for (const PosTable &table : tables->tables())
            QCOMPARE(table.restaurantId, restaurantId);
        toOrders();
    }

    // Signed out, and signed in to the restaurant of that name with the
    // terminal's PIN (its cash shift opened when it has none). Ends on the
    // orders list.
    void switchTo(const QString &name, const QString &restaurantId, const QString &pin)
    {
        _till->openFunction(FunctionsList::Tile::signOut);
        QTRY_COMPARE_WITH_TIMEOUT(_till->route(), routes::login, kServerWaitMs);
        _till->signInHere(u"chain@quelby.test"_s, u"chain-secret"_s, routes::orders, name, pin);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(SessionProvider::session()->restaurantId, restaurantId);
    }

    void setUp() override { _manager = std::make_unique<E2eTerminal>(); }
    void tearDown() override { _manager.reset(); }

private slots:
    void findsPrintsAndRefundsTheCashiersSale()
    {
        // The manager's terminal is set up first: its receipt printer and
        // its card terminal; the shift she opened reaches the server.
        _manager->signInFresh(u"manager@quelby.test"_s, u"manager-secret"_s, routes::orders);
        _manager->setUpPrinters(_service->kitchen, _service->receipts);
        _manager->chooseCardTerminal(kDemoCardTerminal);
        _manager->backTo(routes::orders);
        QTRY_VERIFY_WITH_TIMEOUT(_manager->syncRound(), kSyncWaitMs);
        _manager->end();

        const QString orderId = sellOnTheTill();
        if (QTest::currentTestFailed())
            return;
        const QList<Row> invoices
            = runTask(DB::query(u"pos_invoice"_s, {.where = u"order_id = ?"_s, .whereArgs = {orderId}}));
        QCOMPARE(invoices.size(), 2);
        _till->end();

        // The manager's next round brings the sale; the history lists it.
        _manager->signInAgain(kDemoManager, routes::orders);
        QTRY_VERIFY_WITH_TIMEOUT(_manager->syncRound(), kSyncWaitMs);
        _manager->openFunction(FunctionsList::Tile::history);
        QTRY_COMPARE(_manager->route(), routes::history);
        auto *history = _manager->page<HistoryScreen>();
        QVERIFY(history);
        const auto rowOf = [history, &orderId]() -> HistoryListItem * {
            for (HistoryListItem *row : history->list()->rows()) {
                if (row->order().id == orderId)
                    return row;
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(), kServerWaitMs);
        tap(rowOf());
        HistoryReceipt *receipt = history->receipt();
        QTRY_COMPARE(receipt->shown(), HistoryReceipt::Shown::receipt);
        QTRY_COMPARE(receipt->paymentRows().size(), 2);

        // A copy on the receipt printer, with both payments.
        QCOMPARE(_service->receipts.documentCount(), 0);
        QTRY_VERIFY(receipt->printControl() && receipt->printControl()->button()->isEnabled());
        tap(receipt->printControl()->button());
        QTRY_COMPARE_WITH_TIMEOUT(_service->receipts.documentCount(), 1, kServerWaitMs);
        const QString copy = E2eService::rendering(_service->receipts.documents().first());
        for (const QString &text : {u"2   Water"_s, u"4.00"_s, u"3.00"_s, u"1.00"_s})
            QVERIFY2(copy.contains(text), qPrintable(copy));

        // The card payment refunded on the terminal: that payment is
        // cancelled, the cash one stays, and the order keeps its status (it
        // was not overpaid, so nothing asks to open it again).
        HistoryReceiptPaymentRow *card = cardRow(receipt);
        QVERIFY(card);
        QTRY_VERIFY2(
            card->offersRefund(), qPrintable(card->invoice().code + u" / "_s + card->invoice().txId));
        const QString cardInvoice = card->invoice().id;
        const int statusBefore = _service->record(u"orders"_s, orderId)->value(u"status"_s).toInt();
        tap(card->refundButton());
        _manager->approveOnCardTerminal();
        QTRY_VERIFY(cardRow(receipt) && cardRow(receipt)->invoice().status == InvoiceStatus::removed);
        QVERIFY(!cardRow(receipt)->offersRefund());

        QTRY_VERIFY_WITH_TIMEOUT(_manager->syncRound()
                && _service->record(u"invoices"_s, cardInvoice)->value(u"status"_s).toInt()
                    == enumCode(InvoiceStatus::removed),
            kSyncWaitMs);
        for (const Row &invoice : invoices) {
            const QString id = invoice.value(u"id"_s).toString();
            if (id == cardInvoice)
                continue;
            QCOMPARE(_service->record(u"invoices"_s, id)->value(u"status"_s).toInt(),
                enumCode(InvoiceStatus::paid));
        }
        QCOMPARE(DialogGuard::confirm().isSet(), false);
        QCOMPARE(_service->record(u"orders"_s, orderId)->value(u"status"_s).toInt(), statusBefore);
        QVERIFY(statusBefore != enumCode(OrderStatus::isNew));
    }

    // The owner of several restaurants signs a till in to the second of
    // them, is let back in by the PIN he chose there, and signs the
    // terminal out: no restaurant of his leaves a terminal locked.
    void chainOwnerSignsInOnASecondRestaurantAndOut()
    {
        _till->signInFresh(u"chain@quelby.test"_s, u"chain-secret"_s, routes::orders, u"Casa Quelby"_s);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(SessionProvider::session()->restaurantId, kCasaQuelby);
        _till->end();
        _till->signInAgain(kChainOwner, routes::orders);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(SessionProvider::waiter()->id, kChainOwner);
        _till->openFunction(FunctionsList::Tile::signOut);
        QTRY_COMPARE_WITH_TIMEOUT(_till->route(), routes::login, kServerWaitMs);
        // Signed out: the sign-in asks for an e-mail again.
        auto *login = _till->page<LoginScreen>();
        QVERIFY(login);
        QTRY_COMPARE_WITH_TIMEOUT(login->step(), LoginScreen::kLogin, kServerWaitMs);
    }

    // One till, two restaurants of one owner. In the first: the cash shift
    // opened at sign-in, its card terminal chosen on the settings page, a
    // sale paid on that terminal, its receipt selected in the history, the
    // tables and the orders shown. Signed out and into the second: every
    // screen shows the second's data, the first's receipt is neither shown
    // nor cancellable, and a card payment is not taken on the first's
    // terminal. Back in the first, its shift, terminal, sale and receipt are
    // as they were, here and on the server. Walked with the server
    // numbering records once for all restaurants, and per restaurant (so
    // that the two restaurants' lines, invoices and shifts share ids).
    void oneTillKeepsTwoRestaurantsApart_data()
    {
        QTest::addColumn<bool>("idsPerRestaurant");
        QTest::newRow("ids shared by the restaurants") << false;
        QTest::newRow("ids per restaurant") << true;
    }

    void oneTillKeepsTwoRestaurantsApart()
    {
        QFETCH(bool, idsPerRestaurant);
        _service->hosts.balancer().state().restaurants().sync().setIdsPerRestaurant(idsPerRestaurant);
        _till->signInFresh(u"chain@quelby.test"_s, u"chain-secret"_s, routes::orders, u"Quelby Demo"_s);
        if (QTest::currentTestFailed())
            return;
        ProviderTree &tree = *_till->run()->root->providers();
        const std::optional<PosCashShift> shift = runTask(tree.restaurant().shifts().getOpenCashShift());
        QVERIFY(shift);
        _till->pickCardTerminal(kDemoCardTerminal);
        if (QTest::currentTestFailed())
            return;
        _till->backTo(routes::orders);
        const QString sale = sellWater(true, {u"Drinks"_s, u"Water"_s});
        if (QTest::currentTestFailed())
            return;
        const double takenOnTerminals = cardTerminals().taken();
        QCOMPARE(cardTerminals().taken(sale), 2.0);
        HistoryReceipt *receipt = openReceipt(sale);
        QVERIFY(receipt && receipt->cancelButton()->isVisible());
        toOrders();
        showTables(kDemoRestaurant);

        switchTo(u"Casa Quelby"_s, kCasaQuelby, kDemoPin);
        if (QTest::currentTestFailed())
            return;
        // The history: nothing selected, nothing of the first's listed or
        // shown, and no "X" that could cancel it.
        _till->openFunction(FunctionsList::Tile::history);
        QTRY_COMPARE(_till->route(), routes::history);
        auto *history = _till->page<HistoryScreen>();
        QVERIFY(history);
        QTRY_VERIFY(!history->list()->isLoading());
        QVERIFY(history->list()->rows().isEmpty());
        QCOMPARE(history->receipt()->shown(), HistoryReceipt::Shown::nothing);
        QVERIFY(!history->receipt()->cancelButton()->isVisible());
        toOrders();
        showTables(kCasaQuelby);
        // The second chose no card terminal: its card payment is recorded
        // without one, and no terminal is asked to charge. Its menu is its
        // own (and in Spanish, its language).
        const QString otherSale = sellWater(false, {u"Drinks"_s, u"Water"_s}, firstTable());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(cardTerminals().taken(), takenOnTerminals);
        QVERIFY(cardTerminals().payments(otherSale).isEmpty());
        QVERIFY(!tree.restaurant().params().contains(SettingsDojo::kTerminal));
        // Its own receipt is its history's only one.
        _till->openFunction(FunctionsList::Tile::history);
        QTRY_COMPARE(_till->route(), routes::history);
        history = _till->page<HistoryScreen>();
        QTRY_VERIFY(!history->list()->isLoading() && history->list()->rows().size() == 1);
        QCOMPARE(history->list()->rows().first()->order().id, otherSale);
        toOrders();

        // The owner's PIN is now the one the server keeps for his staff row
        // (the settings downloads brought it).
        switchTo(u"Quelby Demo"_s, kDemoRestaurant, u"1212"_s);
        if (QTest::currentTestFailed())
            return;
        const std::optional<PosCashShift> shiftAfter = runTask(tree.restaurant().shifts().getOpenCashShift());
        QVERIFY(shiftAfter);
        // Still its own shift: the second's, numbered alike by the server,
        // did not take its place, and no new one had to be opened.
        QCOMPARE(shiftAfter->lid, shift->lid);
        QCOMPARE(tree.restaurant().params().value(SettingsDojo::kTerminal).value, kDemoCardTerminal);
        receipt = openReceipt(sale);
        QVERIFY(receipt);
        QVERIFY(receipt->cancelButton()->isVisible());
        QCOMPARE(receipt->paymentRows().size(), 1);
        QCOMPARE(receipt->paymentRows().first()->invoice().status, InvoiceStatus::paid);
        QTRY_VERIFY_WITH_TIMEOUT(_till->syncRound(), kSyncWaitMs);
        QVERIFY(_service->paidOnServer(sale));
        QCOMPARE(
            _service->record(u"orders"_s, sale)->value(u"status"_s).toInt(), enumCode(OrderStatus::paid));
    }
};

QTEST_MAIN(TestRoleManager)
#include "tst_role_manager.moc"

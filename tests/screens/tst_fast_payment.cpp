// One-tap payment against fixture orders, the stand-in server and stand-in
// printers on 127.0.0.1: when the bar lets staff pay or close, what paying a
// share or the last of an order prints and where the screen goes, bar-mode
// tables that reopen, the waiter's PIN before a close, and a card the
// terminal took that is never charged twice.
#include "escpos_render.h"
#include "foreign_lock.h"
#include "l10n/app_localizations.h"
#include "network/network.h"
#include "order_terminal.h"
#include "providers/orders_provider.h"
#include "receipt_rows.h"
#include "screens/order/fast_payment.h"
#include "screens/order/fast_payment_confirm.h"
#include "screens/order/next_bar_order.h"
#include "screens/payment/payment_dojo.h"
#include "standin_card_terminals.h"
#include "standin_printer.h"
#include "standin_restaurants.h"
#include "standin_state.h"
#include "standin_sync.h"
#include "sync/sync_provider.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/order_screen_arg.h"
#include "widget/overlay_route.h"
#include "widget/print_queue_control.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// A restaurant the stand-in knows, with a card terminal.
const QString kCasa = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
// Written to pos_params as dojo_terminal by the tests that pay through the card terminal. Those
// tests also set dojo_enabled, and both must be in the database before open() loads the
// restaurant.
const QString kTerminal = u"tid-bar-01"_s;

// One row of the enable matrix. The defaults describe a manager with a plain, unlocked order,
// where paying and closing are both allowed, so a row names only what differs. Rows use designated
// initialisers, which must follow the order of the fields here.
struct BarCase
{
    Role role = Role::manager;
    QVariantMap config {};
    bool combo = false; // the order holds one three-component product only
    // Number of equal shares. With 0 the order is not split and person is ignored.
    qint64 split = 0;
    qint64 person = 0; // selected after the split
    // Written to the order's external_system column before the engine loads the order. When empty,
    // the row is left as addOrder() made it.
    QString external {};
    int externalPaid = -1; // -1: the channel has not answered
    // Another device's lock is placed before the order is loaded, and the engine is then told to
    // check for it.
    bool locked = false;
    // Expected state of the card and the cash button alike; close below is checked separately, as
    // some rules block only one of the two.
    bool pay = true;
    bool close = true;
};

} // namespace

// QTest::addColumn and QFETCH carry values in a QVariant, so a custom type needs this declaration,
// at global scope and ahead of its first use in the class.
Q_DECLARE_METATYPE(BarCase)
Q_DECLARE_METATYPE(quelby::Role)

class TestFastPayment : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    // Not owned here. start() sets it anew for each test, and it must not be used after cleanup()
    // has reset _t.
    OrdersProvider *_orders = nullptr;
    // Receipts are sent to the printers only while this object exists. A test that resets it after
    // start() keeps them queued and unprinted.
    std::unique_ptr<PrintQueueControl> _queue;
    // Kept in the order of the addPrinter() calls, so at(0) is the first printer a test added,
    // whatever its kind.
    std::vector<std::unique_ptr<standin::StandinPrinter>> _printers;
    // Stays null unless the test calls startSync(); round() needs it.
    std::unique_ptr<SyncProvider> _sync;
    // Set by open(). The invoice helpers and changeOnAnotherTill() all look up this order, so they
    // make sense only after open().
    QString _orderId;
    QWidget *_page = nullptr;

    // Builds the terminal, the signed-in session and the base rows. It has to come first in a
    // test, as the other helpers reach through _t. It loads nothing from those rows yet: that is
    // left to loadRestaurant(), so a test can still change settings in between.
    void start(Role role = Role::manager, const QVariantMap &config = {}, bool barTable = false)
    {
        _t = std::make_unique<OrderTerminal>();
        _t->restaurantId = kCasa;
        _orders = &OrdersProvider::addTo(*_t->tree, _t->clock);
        _t->hosts.signIn();
        Network::setHostResolver(
            [](QString) -> QCoro::Task<QList<QHostAddress>> { co_return {QHostAddress::LocalHost}; });
        _t->signIn(role, config);
        _orders->setSession(_t->session);
        // One cash and one card type. Tests that pay through the engine directly pass this list
        // back to it as paymentTypes().
        insertRows(u"pos_payment_type"_s,
            {{{u"id"_s, 1}, {u"restaurant_id"_s, kCasa}, {u"payment_method"_s, 1}, {u"name"_s, u"Cash"_s}},
                {{u"id"_s, 2}, {u"restaurant_id"_s, kCasa}, {u"payment_method"_s, 2},
                    {u"name"_s, u"Card"_s}}});
        // The single table that all orders are placed on. Its bar mode is the only difference
        // between a table that gets a next order and a plain one.
        insertRows(u"pos_table"_s,
            {{{u"id"_s, u"t1"_s}, {u"restaurant_id"_s, kCasa}, {u"name"_s, u"T1"_s},
                {u"enable_bar_mode"_s, barTable ? 1 : 0}}});
        insertRows(u"pos_cash_shift"_s,
            {{{u"lid"_s, u"shift-1"_s}, {u"restaurant_id"_s, kCasa}, {u"is_open"_s, 1},
                {u"start_date"_s, u"2024-05-01 08:00:00"_s}}});
        // Empty widgets stand in for the real screens. The tests check only which route was
        // reached, so the pages need no content, but a route must be registered before the dialog
        // can go there.
        Navigator *navigator = _t->window->get();
        for (const QString &route : {routes::orders, routes::tables})
            navigator->addRoute(route, []() -> QWidget * { return new QWidget; });
        navigator->addRoute<OrderScreenArg>(
            routes::order, [](const OrderScreenArg &) -> QWidget * { return new QWidget; });
        _queue = std::make_unique<PrintQueueControl>(navigator, *_t->tree);
    }

    // Reads the rows that start(), setRestaurant() and direct inserts have written into the
    // restaurant provider. Raw SQL does not pass through the provider, so settings changed that
    // way belong before this call. open() makes it itself; only a test without a bar calls it
    // directly.
    void loadRestaurant()
    {
        RestaurantProvider &restaurant = _t->tree->restaurant();
        runTask(restaurant.getRestaurant());
        runTask(restaurant.getTables());
        runTask(restaurant.getPaymentTypes());
        runTask(restaurant.getParams(true));
        runTask(restaurant.getPrinterConfig(true));
        drainLoads();
    }

    // The order, loaded by the engine, and the bar on a page of its own.
    FastPayment *open(
        const QList<PosOrderItem> &lines, bool lockedElsewhere = false, const Row &orderEdit = {})
    {
        loadRestaurant();
        // The order is added, edited and, if asked, locked by another device before getOrder()
        // runs, so the engine meets it in that state on its first load.
        _orderId = _t->addOrder(0, lines);
        if (!orderEdit.isEmpty())
            runTask(DB::update(u"pos_order"_s, u"id"_s, _orderId, orderEdit));
        if (lockedElsewhere)
            holdForeignLock(_t->hosts, *_t->engine, kCasa, _orderId, _t->clock.now());
        runTask(_t->engine->getOrder(_orderId, RestaurantIntegration::menuOrder, false, u"t1"_s));
        // The bar is a child of the page, and the page goes to the navigator. cleanup() clears the
        // navigator's stack while the tree and engine the bar was built on still exist.
        _page = new QWidget;
        auto *bar = new FastPayment(_t->platform.context, *_t->tree, *_t->engine, _page);
        bar->resize(900, FastPayment::kHeight);
        _t->window->get()->pushPage(_page);
        settle();
        return bar;
    }

    // An order line still new to the kitchen. The price is in whole currency units, so 10.13 means
    // 10.13 and not cents, unlike the change that changeOnAnotherTill() takes.
    static PosOrderItem dish(const QString &name, double price, qint64 quantity = 1)
    {
        PosOrderItem line = OrderTerminal::line(name, price, quantity, OrderItemStatusKitchen::isNew);
        line.prepareQtyParts();
        return line;
    }

    // A receipt printer (or a kitchen one) on a stand-in on loopback.
    qint64 addPrinter(bool kitchen, bool drawer, PrinterPaperSize paper = PrinterPaperSize::mm80)
    {
        _printers.push_back(std::make_unique<standin::StandinPrinter>());
        if (!_printers.back()->start())
            qWarning("the stand-in printer did not start");
        PrinterSettings printer;
        // Ids follow the vector: the first printer gets id 1 and sits at index 0, the third gets
        // id 3 and sits at index 2.
        printer.id = qint64(_printers.size());
        printer.printer = true;
        printer.printerType = PrinterType::wifi;
        printer.printerWifi = u"127.0.0.1"_s;
        printer.printerWifiPort = _printers.back()->port();
        printer.isKitchen = kitchen;
        printer.openCashBox = drawer;
        printer.paperSize = paper;
        runTask(_t->tree->restaurant().savePrinterConfig(printer));
        return *printer.id;
    }

    // The column name is joined into the statement because SQL cannot bind identifiers, so pass
    // only literals; the value itself is bound. Call it before open() or loadRestaurant() so that
    // the provider reads the new value.
    void setRestaurant(const QString &column, const QVariant &value)
    {
        runTask(
            DB::rawUpdate(u"UPDATE pos_restaurant SET "_s + column + u" = ? WHERE id = ?"_s, {value, kCasa}));
    }

    // Returns null both when no form dialog is open and when the open one is of another kind, such
    // as the PIN question. Tests use the second case to tell the two dialogs apart.
    FastPaymentConfirm *confirmBody() const
    {
        OverlayRoute *route = DialogGuard::form().route();
        return route ? route->findChild<FastPaymentConfirm *>() : nullptr;
    }

    // Confirm only starts the payment or close, which runs on after the return, so callers wait
    // for its result with the QTRY macros. The returned body belongs to the dialog: use it only
    // while confirmBody() still gives the same pointer. It is null if no confirm dialog came up,
    // and then nothing was confirmed.
    FastPaymentConfirm *tapAndConfirm(SmallButton *button)
    {
        button->click();
        settle();
        FastPaymentConfirm *body = confirmBody();
        if (body)
            body->confirmButton()->click();
        return body;
    }

    QString routeNow() const { return Navigator::routeName(_t->window->get()->currentPage()); }

    // Read from this till's database, not from the engine's memory. After a sync round it also
    // holds invoices another till took; paidHere() leaves those out.
    QList<Row> paidInvoices() const
    {
        return runTask(DB::query(u"pos_invoice"_s,
            {.where = u"order_id = ? AND status = ?"_s,
                .whereArgs = {_orderId, enumCode(InvoiceStatus::paid)}}));
    }

    // This till synchronises with the stand-in from now on, the open order
    // uploaded first: another till's change reaches it with a round.
    void startSync()
    {
        // The mark lies one minute, 60'000 ms, before the test clock. The same mark goes to the
        // database, where it is stored as a sync already done, and to the engine, so both start
        // from one point.
        PosSync mark = syncMark(_t->clock.now().toMSecsSinceEpoch() - 60'000, PosSync::kOrders);
        mark.restaurantId = kCasa;
        runTask(DB::insert(u"pos_sync"_s, mark.toJsonDB()));
        _t->engine->setLastSync(mark);
        // Both durations are an hour, far longer than a test runs, so that the rounds after the
        // first happen when round() asks for them.
        _sync = std::make_unique<SyncProvider>(
            _t->clock, 3'600'000, nullptr, std::chrono::milliseconds(3'600'000));
        _sync->setSession(_t->session);
        QTRY_VERIFY(_sync->lastSync());
        // Marks the order as not yet uploaded. The round that follows sends it to the server,
        // where changeOnAnotherTill() must find it.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 0 WHERE id = ?"_s, {_orderId}));
        round();
    }

    // One orders round: the upload and merge, then the open order read again.
    void round()
    {
        // A round may still be running from setSession() or an earlier call, so it is waited out
        // first. The checks here return from this helper only: a failure marks the test as failed
        // but its body goes on.
        QTRY_VERIFY(!_sync->isSyncing());
        QVERIFY(runTask(_sync->syncOrders(false, true)));
        // The engine is handed the provider's new mark before the wait for its reload. Without the
        // waits below, a test could read the amount due from before the merge.
        _t->engine->setLastSync(_sync->lastSync());
        QTRY_VERIFY(!_t->engine->loading());
        drainLoads();
        settle();
    }

    standin::StandinSync &server() { return _t->hosts.balancer().state().restaurants().sync(); }

    // What another till did to the order, as the server now holds it: a
    // dessert added (cents above 0) or cash taken (below 0).
    void changeOnAnotherTill(int cents)
    {
        // The sign picks the kind of change. With 400 the other till adds a dessert at 4.00, so
        // 20.00 due becomes 24.00; with -500 it takes 5.00 in cash, so 15.00 stays due.
        if (cents > 0) {
            // Lines are published as one list under the order's id, so the ones the server already
            // holds are collected first and the dessert is put behind them.
            QJsonArray lines;
            for (const QJsonObject &line : server().records(kCasa, u"order_items"_s,
                     [this](const QJsonObject &l) { return l.value(u"order_id"_s) == _orderId; }))
                lines.append(line);
            PosOrderItem dessert = dish(u"Dessert"_s, cents / 100.0);
            // No engine adds this line, so the ids that tie it to the order and the restaurant are
            // filled in by hand.
            dessert.localId = newTimeUuid();
            dessert.orderId = _orderId;
            dessert.restaurantId = kCasa;
            dessert.created = QDateTime::currentDateTime().addSecs(60).toString(u"yyyy-MM-dd HH:mm:ss"_s);
            lines.append(dessert.toJson().toJsonObject());
            // Present only once startSync() has uploaded the order. It is published again
            // unchanged, together with its lines.
            const std::optional<QJsonObject> order = server().record(kCasa, u"orders"_s, _orderId);
            QVERIFY(order);
            server().publish(kCasa,
                {{u"orders"_s, QJsonArray {*order}}, {u"order_items"_s, QJsonObject {{_orderId, lines}}}});
        } else {
            // The user id u-other marks the invoice as another till's, and paidHere() filters on
            // exactly this value.
            PosInvoice cash = PosInvoice::makeNew(kCasa, u"t1"_s, _orderId, u"u-other"_s, 0,
                _t->clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s));
            cash.paymentMethod = PosPaymentMethod::cash;
            // The change is negative in this branch, so the sign is turned: -500 gives 5.00.
            cash.amount = -cents / 100.0;
            cash.status = InvoiceStatus::paid;
            cash.paidDate = cash.created;
            cash.updated = cash.created;
            QJsonObject json = cash.toJson().toJsonObject();
            json.insert(u"invoice_items"_s, QJsonArray());
            server().publish(kCasa, {{u"invoices"_s, QJsonArray {json}}});
        }
    }

    // The amounts of the order's paid invoices: those this till took, or
    // those the server holds.
    QList<double> paidHere() const
    {
        QList<double> amounts;
        for (const Row &row : paidInvoices()) {
            // Cash from the other till arrives in the same table with a sync round, and would
            // otherwise count as taken here.
            if (row.value(u"user_id"_s).toString() != u"u-other"_s)
                amounts.append(row.value(u"amount"_s).toDouble());
        }
        return amounts;
    }
    // Unlike paidHere(), this covers the payments of both tills. The amounts are sorted ascending
    // because the records come in no order the tests rely on.
    QList<double> paidOnServer()
    {
        QList<double> amounts;
        for (const QJsonObject &r : server().records(kCasa, u"invoices"_s,
                 [this](const QJsonObject &i) { return i.value(u"order_id"_s) == _orderId; })) {
            if (r.value(u"status"_s).toInt() == enumCode(InvoiceStatus::paid))
                amounts.append(r.value(u"amount"_s).toDouble());
        }
        std::sort(amounts.begin(), amounts.end());
        return amounts;
    }

    // The terminal's dialog sits in the blocking guard while the confirm dialog stays in the form
    // guard, so both can be open at once and each is looked up on its own.
    PaymentDojo *dojo() const
    {
        OverlayRoute *route = DialogGuard::blocking().route();
        return route ? route->findChild<PaymentDojo *>() : nullptr;
    }

private slots:
    // Qt Test runs this after each test function and each data row, failed ones included. It must
    // therefore cope with any state a test stopped in, even one where start() was never reached.
    void cleanup()
    {
        if (_t) {
            _t->hosts.balancer().state().cardTerminals().script({});
            settle();
            DialogGuard::blocking().dismiss();
            DialogGuard::form().dismiss();
            // Dialogs and pages are taken down and pending work is run out while the engine, tree
            // and window still exist, as the widgets were built on them.
            runTask(_t->window->get()->clearStackAndGoToPage(new QWidget));
            settle();
            drainLoads();
        }
        // The sync provider and the print queue were built on the clock, tree and navigator of _t,
        // so they go before it. The printers go last, when nothing is left that could still send
        // to them.
        _sync.reset();
        _queue.reset();
        _t.reset();
        _printers.clear();
        // The resolver and the language are set through static calls and would carry over into the
        // next test, also when a failed check skipped the test's own reset.
        Network::setHostResolver({});
        AppLocalizations::setCurrent(QLocale(u"en"_s));
    }

    // Paying and closing part ways in two places. An outside order reported unpaid may be paid but
    // not closed, and forbid_waiter_pay stops a waiter from paying but not from closing, while a
    // manager is not affected by it.
    void enableMatrix_data()
    {
        QTest::addColumn<BarCase>("c");
        QTest::newRow("plain") << BarCase {};
        QTest::newRow("locked elsewhere") << BarCase {.locked = true, .pay = false, .close = false};
        QTest::newRow("split, nobody selected") << BarCase {.split = 2, .pay = false, .close = false};
        QTest::newRow("split, bill 2 selected") << BarCase {.split = 2, .person = 2};
        QTest::newRow("outside channel, paid state unknown")
            << BarCase {.external = u"glovo"_s, .pay = false, .close = false};
        QTest::newRow("outside channel, reported unpaid")
            << BarCase {.external = u"glovo"_s, .externalPaid = 0, .close = false};
        QTest::newRow("outside channel, reported paid")
            << BarCase {.external = u"glovo"_s, .externalPaid = 1, .pay = false, .close = false};
        QTest::newRow("waiter with forbid_waiter_pay")
            << BarCase {.role = Role::waiter, .config = {{u"forbid_waiter_pay"_s, 1}}, .pay = false};
        QTest::newRow("manager with forbid_waiter_pay")
            << BarCase {.role = Role::manager, .config = {{u"forbid_waiter_pay"_s, 1}}};
        QTest::newRow("a three-component product counts once") << BarCase {.combo = true};
    }

    void enableMatrix()
    {
        QFETCH(BarCase, c);
        start(c.role, c.config);
        QList<PosOrderItem> lines;
        if (c.combo) {
            // Three lines with the same component id make up one product, so products() has to
            // give 1 and not 3.
            for (const QString &part : {u"Burger"_s, u"Fries"_s, u"Cola"_s}) {
                PosOrderItem line = dish(u"Combo[nbsp]"_s + part, 3);
                line.componentId = u"c-1"_s;
                lines.append(line);
            }
        } else {
            lines = {dish(u"Soup"_s, 5), dish(u"Fish"_s, 12)};
        }
        FastPayment *bar
            = open(lines, c.locked, c.external.isEmpty() ? Row {} : Row {{u"external_system"_s, c.external}});
        if (c.combo)
            QCOMPARE(bar->products(), 1);
        if (c.split > 0) {
            runTask(_t->engine->splitOrder(c.split, SplitType::equal));
            // Selecting the bill that is already selected clears the selection. Person 0 thus ends
            // with nobody selected, and person 2 is then chosen from that cleared state.
            _t->engine->setPerson(1); // the split selects bill 1; a second tap clears it
            if (c.person > 0)
                _t->engine->setPerson(c.person);
        }
        // The answer is kept per order id, so it can only be given once the order is loaded. With
        // -1 it is not given at all, which is a case of its own.
        if (c.externalPaid >= 0)
            _t->engine->setIsExternalPaid(_t->engine->order()->id, c.externalPaid == 1);
        if (c.locked)
            runTask(_t->engine->checkIsLocked());
        QCOMPARE(!bar->cardButton()->options().disabled, c.pay);
        QCOMPARE(!bar->cashButton()->options().disabled, c.pay);
        QCOMPARE(!bar->closeButton()->options().disabled, c.close);
    }

    // Person 2 of 3 in cash: that share only, the drawer, no receipt; the
    // dialog closes onto the same order.
    void oneShareInCashOpensTheDrawerOnly()
    {
        start();
        addPrinter(false, true);
        FastPayment *bar = open({dish(u"Soup"_s, 30)});
        runTask(_t->engine->splitOrder(3, SplitType::equal));
        _t->engine->setPerson(2);
        FastPaymentConfirm *body = tapAndConfirm(bar->cashButton());
        QVERIFY(body);
        // A third of 30.00, not the whole order.
        QCOMPARE(body->amount(), 10.0);
        QTRY_VERIFY(!confirmBody());
        QCOMPARE(paidInvoices().size(), 1);
        QCOMPARE(paidInvoices().first().value(u"person"_s).toLongLong(), 2);
        // Two shares of 10.00 are still open, so the order must not count as paid.
        QCOMPARE(_t->engine->order()->status, OrderStatus::isNew);
        QTRY_COMPARE(_printers.at(0)->documentCount(), 1);
        const QString printed = standin::renderEscPos(_printers.at(0)->documents().first());
        QVERIFY2(printed.contains(u"[drawer pulse"_s), qPrintable(printed));
        QVERIFY(!printed.contains(u"Soup"_s));
        QCOMPARE(_t->window->get()->currentPage(), _page);
    }

    // The drawer only a kitchen printer has: the step queues nothing and the
    // dialog is left at once all the same.
    void aDrawerOnlyOnAKitchenPrinterLeavesAtOnce()
    {
        start();
        addPrinter(true, true);
        FastPayment *bar = open({dish(u"Soup"_s, 30)});
        runTask(_t->engine->splitOrder(2, SplitType::equal));
        // Nobody is selected by hand here: splitting in two already selected bill 1, so one share
        // of 15.00 is paid.
        tapAndConfirm(bar->cashButton());
        QTRY_VERIFY(!confirmBody());
        QCOMPARE(paidInvoices().size(), 1);
        QCOMPARE(_printers.at(0)->documentCount(), 0);
    }

    // The last open share pays the order: the full receipt on every receipt
    // printer (never the kitchen's), then the orders list.
    void theLastSharePrintsEveryReceiptAndLeaves()
    {
        start();
        // Index 0 and 2 are receipt printers and index 1 is the kitchen's; the checks below rely
        // on this order.
        addPrinter(false, false);
        addPrinter(true, false);
        addPrinter(false, false);
        FastPayment *bar = open({dish(u"Soup"_s, 8), dish(u"Fish"_s, 12)});
        runTask(_t->engine->splitOrder(2, SplitType::equal));
        PaymentMethodAmounts cash;
        // The first half, 10.00 of 20.00, is paid straight through the engine and not through the
        // bar. The one document expected on each receipt printer therefore comes from the second
        // share.
        cash.set(PosPaymentMethod::cash, _t->engine->parts().value(1).due);
        runTask(
            _t->engine->payOrder(cash, std::nullopt, {}, _t->tree->restaurant().paymentTypes(), 1, 0, {}));
        _t->engine->setPerson(2);
        tapAndConfirm(bar->cardButton());
        QTRY_COMPARE(routeNow(), routes::orders);
        // The engine may have let go of the order once the screen was left, so no order counts as
        // paid here.
        QCOMPARE(_t->engine->order() ? _t->engine->order()->status : OrderStatus::paid, OrderStatus::paid);
        QTRY_COMPARE(_printers.at(0)->documentCount(), 1);
        QTRY_COMPARE(_printers.at(2)->documentCount(), 1);
        // Checked only after both receipts have arrived, so a document for the kitchen had its
        // time to show up.
        QCOMPARE(_printers.at(1)->documentCount(), 0);
        // The card paid only 10.00, yet both dishes must be listed: the receipt covers the whole
        // order, not the last share.
        for (int i : {0, 2}) {
            const QString receipt = standin::renderEscPos(_printers.at(i)->documents().first());
            QVERIFY2(receipt.contains(u"Soup"_s) && receipt.contains(u"Fish"_s), qPrintable(receipt));
        }
    }

    // A card the terminal declined took no money: the receipt lists only
    // what was received. With 2.00 of tips on the declined card and 2.00 on
    // an earlier cash payment, the one-tap cash payment of the rest prints
    // the tips once and one received row per cash payment, on either paper,
    // in each language.
    void theReceiptListsOnlyMoneyReceived_data()
    {
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("tips");
        QTest::addColumn<QString>("received");
        QTest::newRow("80 mm, English") << false << u"en"_s << u"Tips"_s << u"Received"_s;
        QTest::newRow("58 mm, Spanish") << true << u"es"_s << u"Propina"_s << u"Recibido"_s;
        QTest::newRow("80 mm, Italian") << false << u"it"_s << u"Mancia"_s << u"Ricevuto"_s;
        QTest::newRow("58 mm, Italian") << true << u"it"_s << u"Mancia"_s << u"Ricevuto"_s;
    }
    void theReceiptListsOnlyMoneyReceived()
    {
        QFETCH(bool, narrow);
        QFETCH(QString, language);
        QFETCH(QString, tips);
        QFETCH(QString, received);
        start();
        addPrinter(false, false, narrow ? PrinterPaperSize::mm58 : PrinterPaperSize::mm80);
        FastPayment *bar = open({dish(u"Soup"_s, 10.13)});
        // The declined card is written straight to the database as a removed invoice, with 2.00 of
        // tips of its own. If it counted, the receipt would show those tips or a third amount
        // received.
        PosInvoice declined = PosInvoice::makeNew(
            kCasa, u"t1"_s, _orderId, u"u-account"_s, 0, _t->clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s));
        declined.paymentMethod = PosPaymentMethod::card;
        declined.amount = 10.13;
        declined.tips = 2;
        declined.status = InvoiceStatus::removed;
        insertRows(u"pos_invoice"_s, {declined.toJsonDB()});
        // The engine loaded the order before the declined invoice existed, so it has to read the
        // order again.
        runTask(_t->engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true, u"t1"_s));
        PaymentMethodAmounts cash;
        cash.set(PosPaymentMethod::cash, 7);
        runTask(
            _t->engine->payOrder(cash, std::nullopt, {}, _t->tree->restaurant().paymentTypes(), 0, 2, {}));
        // Of the 7.00 in cash, 2.00 are tips and 5.00 go towards the order, which leaves 10.13 -
        // 5.00 = 5.13. Ignoring the tips would give 3.13, and counting the declined card would
        // leave nothing due.
        QCOMPARE(_t->engine->totalDue(), 5.13);
        settle();
        // The language is changed before the payment and put back only after the document has
        // arrived, as the receipt's labels follow the language in use while it is made.
        AppLocalizations::setCurrent(QLocale(language));
        tapAndConfirm(bar->cashButton());
        QTRY_COMPARE(routeNow(), routes::orders);
        QTRY_COMPARE(_printers.at(0)->documentCount(), 1);
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        // The rendering width follows the paper: 32 characters on the narrow roll and 48 on the
        // wide one.
        const QString receipt = standin::renderEscPos(_printers.at(0)->documents().first(), narrow ? 32 : 48);
        QVERIFY2(receiptRows(receipt, tips) == QStringList {tips + u" 2.00"_s}, qPrintable(receipt));
        // The two rows add up to 12.13, the 10.13 of the order and the 2.00 of tips, and they come
        // in the order of payment.
        QVERIFY2(
            receiptRows(receipt, received) == (QStringList {received + u" 7.00"_s, received + u" 5.13"_s}),
            qPrintable(receipt));
    }

    // Without TicketBAI the dialog waits for the last receipt; with it, it
    // leaves as soon as the receipts are queued.
    void whenTheDialogIsLeft_data()
    {
        QTest::addColumn<bool>("tbai");
        QTest::addColumn<bool>("queueRuns");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("printed") << false << true << true;
        QTest::newRow("not printed yet") << false << false << false;
        QTest::newRow("TicketBAI, queued only") << true << false << true;
    }

    void whenTheDialogIsLeft()
    {
        QFETCH(bool, tbai);
        QFETCH(bool, queueRuns);
        QFETCH(bool, leaves);
        start();
        addPrinter(false, false);
        setRestaurant(u"enable_tbai"_s, tbai ? 1 : 0);
        // Without the queue object the receipt stays queued, which keeps the state between queued
        // and printed in place for as long as the test needs it.
        if (!queueRuns)
            _queue.reset();
        FastPayment *bar = open({dish(u"Soup"_s, 8)});
        FastPaymentConfirm *body = tapAndConfirm(bar->cashButton());
        // The money must be recorded in each case; the rows differ only in what the dialog does
        // afterwards.
        QTRY_COMPARE(paidInvoices().size(), 1);
        if (leaves) {
            QTRY_COMPARE(routeNow(), routes::orders);
        } else {
            // All pending work is run out first, so a dialog that is still there is really waiting
            // and not just slow to close. The pointer is compared before it is used, as body is
            // gone if the dialog closed.
            drainLoads();
            settle();
            QVERIFY(confirmBody() == body);
            QVERIFY(body->busy());
        }
    }

    // The dialog may go while the engine records the money (a sign-in
    // elsewhere or a reload closes dialogs): what the payment or close leads
    // to still follows it, the order's lock given back and the receipt or
    // the drawer printed.
    void whatFollowsARecordingOutlivesTheDialog_data()
    {
        QTest::addColumn<int>("action"); // 0 the last of the order in cash, 1 a share in cash, 2 close
        QTest::addColumn<QString>("printed"); // what the printer got; empty: nothing
        // Paying a share leaves the order open on the screen, so its lock stays. Paying the rest
        // or closing the order ends the edit and gives the lock back.
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("the order paid: the receipt") << 0 << u"Soup"_s << true;
        QTest::newRow("a share paid: the drawer") << 1 << u"[drawer pulse"_s << false;
        QTest::newRow("closed without payment") << 2 << QString() << true;
    }

    void whatFollowsARecordingOutlivesTheDialog()
    {
        QFETCH(int, action);
        QFETCH(QString, printed);
        QFETCH(bool, unlocked);
        start();
        addPrinter(false, true);
        // A wait time above 0 together with fresh sync settings turns edit locks on. Without them
        // loadOrderLock() below would have no lock to show.
        setRestaurant(u"wait_lock_time"_s, 5);
        _t->engine->setLastSyncSettings(syncMark(_t->clock.now().toMSecsSinceEpoch()));
        FastPayment *bar = open({dish(u"Soup"_s, 30)});
        // The order screen holds the order's lock while it edits it.
        runTask(_t->engine->loadOrderLock(true, u"edit"_s));
        QVERIFY(_t->engine->orderLock() && _t->engine->orderLock()->orderId == _orderId);
        if (action == 1) {
            runTask(_t->engine->splitOrder(3, SplitType::equal));
            _t->engine->setPerson(2);
        }
        SmallButton *button = action == 2 ? bar->closeButton() : bar->cashButton();
        QVERIFY(tapAndConfirm(button));
        // The dialog is destroyed directly after the click, with no pass through the event loop by
        // the test in between, so the recording is still under way. The body from tapAndConfirm()
        // dies with it, which is why it is not kept.
        delete DialogGuard::form().route();
        QVERIFY(!confirmBody());
        if (action == 2) {
            QTRY_COMPARE(_t->engine->order()->status, OrderStatus::removed);
        } else {
            QTRY_COMPARE(paidInvoices().size(), 1);
        }
        if (!printed.isEmpty()) {
            QTRY_COMPARE(_printers.at(0)->documentCount(), 1);
            const QString document = standin::renderEscPos(_printers.at(0)->documents().first());
            QVERIFY2(document.contains(printed), qPrintable(document));
        }
        if (unlocked)
            QTRY_VERIFY(!_t->engine->orderLock());
        // The two checks below expect that something did not happen, so pending work is finished
        // before they are made.
        drainLoads();
        settle();
        if (printed.isEmpty())
            QCOMPARE(_printers.at(0)->documentCount(), 0);
        if (!unlocked)
            QVERIFY(_t->engine->orderLock());
    }

    // A bar-mode table gets its next order after a payment or a close, but
    // not after "Cash shift closed", which only a bar-mode table offers.
    // When the store refuses the next order, the payment or close stays
    // recorded, the dialog goes and the cashier is told.
    void barModeTableReopens_data()
    {
        QTest::addColumn<bool>("barTable");
        QTest::addColumn<int>("action"); // 0 pay in cash, 1 close for the reason
        QTest::addColumn<OrderCloseReason>("reason");
        QTest::addColumn<QString>("route");
        // When set, the store rejects each new row in pos_order while updates still work.
        // Recording the payment or close succeeds and only the next order fails.
        QTest::addColumn<bool>("refuseNext");
        QTest::newRow("paid") << true << 0 << OrderCloseReason::none << routes::order << false;
        QTest::newRow("guest left") << true << 1 << OrderCloseReason::guestLeft << routes::order << false;
        QTest::newRow("cash shift closed")
            << true << 1 << OrderCloseReason::shiftClosed << routes::orders << false;
        QTest::newRow("plain table") << false << 0 << OrderCloseReason::none << routes::orders << false;
        QTest::newRow("paid, next order refused")
            << true << 0 << OrderCloseReason::none << routes::orders << true;
        QTest::newRow("guest left, next order refused")
            << true << 1 << OrderCloseReason::guestLeft << routes::orders << true;
    }

    void barModeTableReopens()
    {
        QFETCH(bool, barTable);
        QFETCH(int, action);
        QFETCH(OrderCloseReason, reason);
        QFETCH(QString, route);
        QFETCH(bool, refuseNext);
        start(Role::manager, {}, barTable);
        // Edit locks on: the next order is taken under an "open" lock.
        setRestaurant(u"wait_lock_time"_s, 5);
        _t->engine->setLastSyncSettings(syncMark(_t->clock.now().toMSecsSinceEpoch()));
        drainLoads();
        FastPayment *bar = open({dish(u"Soup"_s, 8)});
        const QString closed = _orderId;
        // The trigger comes after open(), because the order under test has to be inserted first.
        if (refuseNext)
            runTask(DB::rawUpdate(u"CREATE TRIGGER refuse_order BEFORE INSERT ON pos_order "
                                  u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s));
        if (action == 0) {
            tapAndConfirm(bar->cashButton());
        } else {
            bar->closeButton()->click();
            settle();
            FastPaymentConfirm *body = confirmBody();
            QVERIFY(body);
            // The rows that close the order all use a bar-mode table, so the reason must be on
            // offer in each of them.
            QCOMPARE(body->reasons().contains(OrderCloseReason::shiftClosed), barTable);
            // Calls the handler directly with the row's reason, then confirms as the cashier
            // would.
            body->onCloseReasonChanged(reason);
            body->confirmButton()->click();
        }
        QTRY_COMPARE(routeNow(), route);
        QVERIFY(!confirmBody());
        const QList<Row> others
            = runTask(DB::query(u"pos_order"_s, {.where = u"id <> ?"_s, .whereArgs = {closed}}));
        // Staying on the order route means exactly one new order; on the orders list there must be
        // none, also after a refused insert.
        QCOMPARE(others.size(), route == routes::order ? 1 : 0);
        if (refuseNext) {
            QVERIFY(SnackBar::current(_t->window->get()));
            QCOMPARE(SnackBar::current(_t->window->get())->text(), nextBarOrderFailedText());
            const Row order
                = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {closed}})).value(0);
            // The refused next order must not undo what came before it: the first order keeps its
            // final status, and its invoice if it was paid.
            QCOMPARE(order.value(u"status"_s).toLongLong(),
                enumCode(action == 0 ? OrderStatus::paid : OrderStatus::removed));
            QCOMPARE(paidInvoices().size(), action == 0 ? 1 : 0);
        }
        // What follows looks at the next order and its lock, so rows that lead to the orders list
        // end here.
        if (others.isEmpty())
            return;
        QCOMPARE(others.first().value(u"order_type"_s).toLongLong(), 0);
        QCOMPARE(others.first().value(u"guest_count"_s).toLongLong(), 0);
        QCOMPARE(others.first().value(u"table_id"_s).toString(), u"t1"_s);
        const QString lockPath = u"/pos/sync-pos-lock/"_s + kCasa;
        // The lock request may go out after the route has changed. The lambda is called anew on
        // each retry, so requests that arrive later are seen as well.
        QTRY_VERIFY([&] {
            for (const auto &request : _t->hosts.balancer().requests(lockPath)) {
                if (QJsonDocument::fromJson(request.body).object().value(u"event"_s).toString() == u"open"_s)
                    return true;
            }
            return false;
        }());
    }

    // The form that asked for a bar table's next order may go while the
    // order is made (the person left): the order stays on the table, but
    // its lock is not taken, as no screen would hold it.
    void theNextOrderIsLockedOnlyForAFormStillThere_data()
    {
        QTest::addColumn<bool>("formStays");
        QTest::newRow("form still there") << true;
        QTest::newRow("form gone meanwhile") << false;
    }

    void theNextOrderIsLockedOnlyForAFormStillThere()
    {
        QFETCH(bool, formStays);
        start(Role::manager, {}, true);
        setRestaurant(u"wait_lock_time"_s, 5);
        _t->engine->setLastSyncSettings(syncMark(_t->clock.now().toMSecsSinceEpoch()));
        loadRestaurant();
        // A bare object stands in for the form, as only its lifetime matters to the call.
        auto form = std::make_unique<QObject>();
        auto opening = openNextBarOrder(*_t->tree, *_t->engine, u"t1"_s, u"Test"_s, form.get());
        // The task has begun but is not finished, so deleting the form below falls in the middle
        // of it. If it were ready at once, the second row would test nothing.
        QVERIFY(!opening.isReady());
        if (!formStays)
            form.reset();
        const NextBarOrder next = runTask(std::move(opening));
        // The order must exist in both rows; only the lock depends on the form.
        QVERIFY(!next.id.isEmpty());
        QCOMPARE(
            runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {next.id}})).size(), 1);
        const std::optional<OrderLock> &lock = _t->engine->orderLock();
        QCOMPARE(lock && lock->orderId == next.id, formStays);
    }

    void closeAsksAWaitersPin_data()
    {
        QTest::addColumn<Role>("role");
        // Goes into the session's config as pass_close_order. Only a waiter with a value other
        // than 0 is asked in these rows; a manager with the same 100 is not.
        QTest::addColumn<int>("pass");
        QTest::addColumn<bool>("asked");
        QTest::newRow("waiter, 100") << Role::waiter << 100 << true;
        QTest::newRow("manager, 100") << Role::manager << 100 << false;
        QTest::newRow("waiter, 0") << Role::waiter << 0 << false;
    }

    void closeAsksAWaitersPin()
    {
        QFETCH(Role, role);
        QFETCH(int, pass);
        QFETCH(bool, asked);
        start(role, {{u"pass_close_order"_s, pass}});
        FastPayment *bar = open({dish(u"Soup"_s, 8)});
        bar->closeButton()->click();
        settle();
        QVERIFY(DialogGuard::form().isSet());
        // Some form dialog is open in each row. If it has no confirm body, the PIN question has
        // come in its place.
        QCOMPARE(confirmBody() == nullptr, asked);
        if (asked) {
            QStringList texts;
            for (const QLabel *l : DialogGuard::form().route()->findChildren<QLabel *>())
                texts.append(l->text());
            QVERIFY(texts.contains(u"Enter authorization PIN"_s));
        }
    }

    // The card the terminal took is recorded on "Confirm" again, or when
    // the cashier leaves the dialog and pays by card anew: the terminal is
    // asked once, whatever the cashier does next.
    void aFailedRecordingNeverChargesTheCardTwice_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("confirm again") << false;
        QTest::newRow("leave and pay again") << true;
    }
    void aFailedRecordingNeverChargesTheCardTwice()
    {
        QFETCH(bool, leave);
        start();
        setRestaurant(u"dojo_enabled"_s, 1);
        // Read with the restaurant's parameters, so it is inserted before open() loads them.
        insertRows(u"pos_params"_s,
            {{{u"name"_s, u"dojo_terminal"_s}, {u"value"_s, kTerminal}, {u"restaurant_id"_s, QString()}}});
        _t->hosts.balancer().state().cardTerminals().script({u"S"_s});
        // The order's paid status cannot be written for now.
        runTask(DB::rawUpdate(u"CREATE TRIGGER refuse_paid BEFORE UPDATE ON pos_order WHEN NEW.status = 3 "
                              u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s));
        // The trigger refuses only updates that set the order's status to 3. The terminal can thus
        // take the card while recording the order as paid fails.
        FastPayment *bar = open({dish(u"Soup"_s, 25)});
        FastPaymentConfirm *body = tapAndConfirm(bar->cardButton());
        QVERIFY(body);
        QTRY_VERIFY(dojo());
        // A short interval keeps the test quick. It can be set only once the terminal's dialog is
        // there.
        dojo()->setPollInterval(5);
        QTRY_COMPARE(dojo()->state(), u"pay_finish"_s);
        dojo()->rightButton()->click();
        QTRY_VERIFY(!dojo());
        QTRY_VERIFY(!body->busy());
        // The confirm dialog stays open and keeps the invoice of the charge. This is what lets the
        // next Confirm record the payment without asking the terminal again.
        QVERIFY(body->terminalInvoice());
        QCOMPARE(confirmBody(), body);
        QCOMPARE(_t->engine->order()->status, OrderStatus::isNew);
        // From here on the store accepts the paid status, so the second attempt can succeed.
        runTask(DB::rawUpdate(u"DROP TRIGGER refuse_paid"_s));
        if (leave) {
            DialogGuard::form().dismiss();
            QTRY_VERIFY(!confirmBody());
            // The charge counts as received, but it is still to be recorded.
            QCOMPARE(_t->engine->totalDue(), 0.0);
            // The amount due is 0.00, yet the card button still leads to the dialog. It brings
            // back the charge of 25.00 that was taken but not recorded, so no new amount is worked
            // out.
            body = tapAndConfirm(bar->cardButton());
            QVERIFY(body);
            QVERIFY(body->terminalInvoice());
            QCOMPARE(body->amount(), 25.0);
        } else {
            body->confirmButton()->click();
        }
        QTRY_COMPARE(routeNow(), routes::orders);
        QVERIFY(!dojo());
        // Counted over the whole test, both attempts included.
        QCOMPARE(int(_t->hosts.balancer().requests(u"/auth/dojo-pay/"_s + kCasa).size()), 1);
        QCOMPARE(paidInvoices().size(), 1);
    }

    // A card payment left while the terminal was still running it: a new
    // card payment from the bar asks the terminal first and starts no
    // second charge beside it.
    void aCardPaymentWaitsForTheTerminalsEarlierAnswer()
    {
        start();
        setRestaurant(u"dojo_enabled"_s, 1);
        insertRows(u"pos_params"_s,
            {{{u"name"_s, u"dojo_terminal"_s}, {u"value"_s, kTerminal}, {u"restaurant_id"_s, QString()}}});
        // Forty equal answers keep the payment undecided for as long as the test polls, so the
        // attempt is still open when the dialog is left.
        _t->hosts.balancer().state().cardTerminals().script(QStringList(40, u"A"_s));
        FastPayment *bar = open({dish(u"Soup"_s, 25)});
        QVERIFY(tapAndConfirm(bar->cardButton()));
        QTRY_VERIFY(dojo());
        QTRY_VERIFY(_t->engine->unresolvedCardAttempt());
        // Stops the polling so that no further answer can settle the attempt while the dialogs are
        // being closed.
        dojo()->pollTimer()->stop();
        dismissBlockingDialog(dojo());
        QTRY_VERIFY(!dojo());
        // The confirm dialog may already have gone along with the terminal's, so it is dismissed
        // only if it is still there.
        if (confirmBody())
            DialogGuard::form().dismiss();
        QTRY_VERIFY(!confirmBody());
        // The open attempt is kept by the engine and not by a dialog, so it is still known after
        // both have closed.
        QVERIFY(_t->engine->unresolvedCardAttempt());

        FastPaymentConfirm *body = tapAndConfirm(bar->cardButton());
        QVERIFY(body);
        QTRY_VERIFY(!body->busy() && SnackBar::current(body));
        QCOMPARE(
            SnackBar::current(body)->text(), AppLocalizations::current().payError(u"card_attempt_open"_s));
        QVERIFY(!dojo());
        // One start in total, the one from the first payment; the second tap was refused before it
        // reached the terminal.
        QCOMPARE(_t->hosts.balancer().state().cardTerminals().started(), 1);
        QVERIFY(paidInvoices().isEmpty());
    }

    // Another till's change reaches this till while "Pay with ..." asks:
    // Confirm records, charges and prints nothing of the amount the question
    // showed. It shows what is due now and asks again; the next Confirm pays
    // that, here, on the receipt and on the server.
    void aChangeWhileAskingIsAskedAgain_data()
    {
        QTest::addColumn<bool>("card");
        // With 0 the first Confirm pays straight away. Any other value needs a second one, as the
        // first only updates the question.
        QTest::addColumn<int>("change"); // cents the other till added to what is due
        QTest::newRow("more due, cash") << false << 400;
        QTest::newRow("less due, cash") << false << -500;
        QTest::newRow("more due, card terminal") << true << 400;
        QTest::newRow("less due, card terminal") << true << -500;
        QTest::newRow("unchanged, cash") << false << 0;
    }

    void aChangeWhileAskingIsAskedAgain()
    {
        QFETCH(bool, card);
        QFETCH(int, change);
        start();
        addPrinter(false, true);
        if (card) {
            setRestaurant(u"dojo_enabled"_s, 1);
            insertRows(u"pos_params"_s,
                {{{u"name"_s, u"dojo_terminal"_s}, {u"value"_s, kTerminal},
                    {u"restaurant_id"_s, QString()}}});
            _t->hosts.balancer().state().cardTerminals().script({u"S"_s});
        }
        FastPayment *bar = open({dish(u"Soup"_s, 20)});
        // Needs the order from open(), which it uploads so that the other till's change has
        // something to act on.
        startSync();
        (card ? bar->cardButton() : bar->cashButton())->click();
        settle();
        FastPaymentConfirm *body = confirmBody();
        // Opened without tapAndConfirm(), because the other till's change has to fall between the
        // question and the first Confirm.
        QVERIFY(body);
        QCOMPARE(body->amount(), 20.0);

        if (change != 0) {
            changeOnAnotherTill(change);
            round();
            round();
        }
        const double due = 20 + change / 100.0;
        // The engine already knows the new amount, 24.00 or 15.00, while the dialog was opened
        // with 20.00. The first Confirm has to notice this difference.
        QCOMPARE(_t->engine->totalDue(), due);
        body->confirmButton()->click();
        if (change != 0) {
            QTRY_COMPARE(body->amount(), due);
            QVERIFY2(body->question()->text().contains(QString::number(due, 'f', 2)),
                qPrintable(body->question()->text()));
            QVERIFY(!body->busy());
            QCOMPARE(confirmBody(), body);
            QVERIFY(!dojo());
            // Neither the terminal, the database nor the printer may have been touched by the
            // first Confirm.
            QCOMPARE(_t->hosts.balancer().state().cardTerminals().started(), 0);
            QVERIFY(paidHere().isEmpty());
            QCOMPARE(_printers.at(0)->documentCount(), 0);
            body->confirmButton()->click();
        }
        if (card) {
            QTRY_VERIFY(dojo());
            dojo()->setPollInterval(5);
            QTRY_COMPARE(dojo()->state(), u"pay_finish"_s);
            dojo()->rightButton()->click();
            // The terminal must have taken the new amount, not the 20.00 that was asked first.
            QCOMPARE(_t->hosts.balancer().state().cardTerminals().taken(_orderId), due);
        }
        QTRY_COMPARE(routeNow(), routes::orders);
        QCOMPARE(paidHere(), QList<double> {due});
        QCOMPARE(_t->engine->order() ? _t->engine->order()->status : OrderStatus::paid, OrderStatus::paid);
        QTRY_COMPARE(_printers.at(0)->documentCount(), 1);
        const QString receipt = standin::renderEscPos(_printers.at(0)->documents().first());
        QVERIFY2(receipt.contains(QString::number(due, 'f', 2)), qPrintable(receipt));
        if (change > 0)
            QVERIFY2(receipt.contains(u"Dessert"_s), qPrintable(receipt));
        // Uploads this till's payment, so that the server can be checked as well.
        round();
        QList<double> expected {due};
        // With -500 the server holds the other till's 5.00 and this till's 15.00. The smaller one
        // is put in front to match the ascending order of paidOnServer().
        if (change < 0)
            expected.prepend(-change / 100.0);
        QCOMPARE(paidOnServer(), expected);
    }

    // A lock another device took after the bar was drawn: the engine's
    // refusal in the interface language, and the dialog stays.
    void aRefusalShowsThePaymentErrorText()
    {
        start();
        FastPayment *bar = open({dish(u"Soup"_s, 8)});
        holdForeignLock(_t->hosts, *_t->engine, kCasa, _orderId, _t->clock.now());
        // The bar has not heard of the new lock, so the button can still be tapped and the refusal
        // has to come from the engine.
        QVERIFY(!bar->cashButton()->options().disabled);
        AppLocalizations::setCurrent(QLocale(u"es"_s));
        FastPaymentConfirm *body = tapAndConfirm(bar->cashButton());
        QVERIFY(body);
        // Waits for both, the end of the attempt and the message on the dialog, before the text is
        // read.
        QTRY_VERIFY(!body->busy() && SnackBar::current(body));
        QCOMPARE(SnackBar::current(body)->text(), u"Pedido bloqueado"_s);
        QCOMPARE(confirmBody(), body);
        QVERIFY(paidInvoices().isEmpty());
        AppLocalizations::setCurrent(QLocale(u"en"_s));
    }
};

// Creates the application object and runs the private slots as tests. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFastPayment)
#include "tst_fast_payment.moc"

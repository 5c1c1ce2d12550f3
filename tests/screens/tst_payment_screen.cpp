// The payment screen against fixture orders on a private database and the
// stand-in server: the linked tips, discount and total, the bonus cap, the
// change and where it may come from, paying in cash and through the card
// terminal (the card invoice stored first, a failed recording retried
// without a second charge), closing without payment behind the waiter's
// authorization PIN, and where the screen leads afterwards.
#include "escpos_render.h"
#include "helpers/async.h"
#include "l10n/app_localizations.h"
#include "message_dialog_probe.h"
#include "network/network.h"
#include "order_terminal.h"
#include "providers/orders_provider.h"
#include "receipt_rows.h"
#include "screens/order/engine_order_calls.h"
#include "screens/order/next_bar_order.h"
#include "screens/order/order_screen.h"
#include "screens/payment/payment_dojo.h"
#include "screens/payment/payment_form.h"
#include "screens/payment/payment_input.h"
#include "screens/payment/payment_print_dropdown.h"
#include "screens/payment/payment_radio.h"
#include "screens/payment/payment_screen.h"
#include "standin_printer.h"
#include "standin_restaurants.h"
#include "standin_state.h"
#include "standin_sync.h"
#include "widget/dialog_guard.h"
#include "widget/form_dropdown.h"
#include "widget/numeric_pad.h"
#include "widget/order_screen_arg.h"
#include "widget/overlay_route.h"
#include "widget/print_queue_control.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/text_controller.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(quelby::Role)
Q_DECLARE_METATYPE(QList<quelby::PosPaymentMethod>)
Q_DECLARE_METATYPE(quelby::PosPaymentMethod)

namespace {

// A restaurant the stand-in knows, with a card terminal.
const QString kCasa = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
// start() stores it as the dojo_terminal parameter, and tipsOnTheCard expects it back as
// terminal_id in the charge request.
const QString kTerminal = u"tid-bar-01"_s;

// What one test's restaurant, customer and order look like. Tests name just the fields that differ
// from these defaults. C++ wants designated initialisers in declaration order, so moving a field
// here can break the calls that set it.
struct Setup
{
    Role role = Role::manager;
    QVariantMap config {};
    // start() numbers the types 1, 2 and so on in this order, so the position in the list decides
    // the id, and with it which type comes first on the form.
    QList<PosPaymentMethod> types {PosPaymentMethod::cash, PosPaymentMethod::card};
    bool terminal = false;
    bool specialDiscount = false;
    double serviceCharge = 0;
    bool barTable = false;
    double bonus = 0; // the customer's balance; no customer at 0
    // At 0 no loyalty row is written at all.
    double maxPercent = 0;
    QSize size {1280, 800};
    bool units = false; // the dish cut into units, to be paid in part
    qint64 quantity = 1; // of the one dish
};

// These names are stored with the payment types and come back on the receipt, as in "Received Cash
// 9.00". They stay the same when the receipt's language changes.
QString typeName(PosPaymentMethod method)
{
    switch (method) {
    case PosPaymentMethod::cash:
        return u"Cash"_s;
    case PosPaymentMethod::card:
        return u"Card"_s;
    case PosPaymentMethod::bonus:
        return u"Bonus"_s;
    default:
        return u"Other"_s;
    }
}

} // namespace

class TestPaymentScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    // Not owned: the provider is added to the tree of _t, so the pointer is of use only until
    // cleanup() resets _t.
    OrdersProvider *_orders = nullptr;
    QString _orderId;
    // Read by the resolver that start() installs at the time of each lookup, so a test can go
    // offline after the terminal is set up.
    bool _online = true;

    void start(const Setup &setup, double price)
    {
        _t = std::make_unique<OrderTerminal>(setup.size);
        _t->restaurantId = kCasa;
        _orders = &OrdersProvider::addTo(*_t->tree, _t->clock);
        _t->hosts.signIn();
        // The connectivity probe answers from here, never from a name service.
        Network::setHostResolver([this](QString) -> QCoro::Task<QList<QHostAddress>> {
            // One address means that the probe succeeds, an empty list that there is no network.
            // The lambda holds this test object, which is why cleanup() removes the resolver.
            co_return _online ? QList<QHostAddress> {QHostAddress::LocalHost} : QList<QHostAddress> {};
        });
        _t->signIn(setup.role, setup.config);
        _orders->setSession(_t->session);
        QList<Row> rows;
        qint64 id = 1;
        for (PosPaymentMethod method : setup.types) {
            rows.append(
                {{u"id"_s, id++}, {u"restaurant_id"_s, kCasa}, {u"payment_method"_s, enumCode(method)},
                    {u"name"_s, typeName(method)}, {u"display_pos"_s, 1}});
        }
        insertRows(u"pos_payment_type"_s, rows);
        if (setup.terminal || setup.specialDiscount || setup.serviceCharge > 0) {
            // The row is read, altered and written back whole, so the columns that no test cares
            // about keep their values.
            Row restaurant = runTask(DB::query(u"pos_restaurant"_s)).first();
            restaurant.insert(u"service_charge"_s, setup.serviceCharge);
            if (setup.terminal)
                restaurant.insert(u"dojo_enabled"_s, 1);
            if (setup.specialDiscount)
                restaurant.insert(u"experimental"_s, u"{\"special_discount\":true}"_s);
            insertRows(u"pos_restaurant"_s, {restaurant});
        }
        if (setup.terminal)
            insertRows(u"pos_params"_s,
                {{{u"name"_s, u"dojo_terminal"_s}, {u"value"_s, kTerminal},
                    {u"restaurant_id"_s, QString()}}});
        insertRows(u"pos_table"_s,
            {{{u"id"_s, u"t1"_s}, {u"restaurant_id"_s, kCasa}, {u"name"_s, u"T1"_s},
                {u"enable_bar_mode"_s, setup.barTable ? 1 : 0}}});
        insertRows(u"pos_cash_shift"_s,
            {{{u"lid"_s, u"shift-1"_s}, {u"restaurant_id"_s, kCasa}, {u"is_open"_s, 1},
                {u"start_date"_s, u"2024-05-01 08:00:00"_s}}});
        // Stays empty when the setup has no bonus, and the order below is then made without a
        // customer.
        QString clientId;
        if (setup.bonus > 0) {
            clientId = u"client-1"_s;
            insertRows(u"pos_client"_s,
                {{{u"id"_s, clientId}, {u"restaurant_id"_s, kCasa}, {u"first_name"_s, u"Guest"_s},
                    {u"bonus_account"_s, setup.bonus}}});
        }
        if (setup.maxPercent > 0)
            insertRows(u"pos_loyalty_config"_s,
                {{{u"id"_s, u"l1"_s}, {u"restaurant_id"_s, kCasa}, {u"max_percent"_s, setup.maxPercent}}});
        // The last orders synchronisation a minute ago: the bonus may be used.
        PosSync synced = syncMark(_t->clock.now().toMSecsSinceEpoch() - 60'000, PosSync::kOrders);
        synced.restaurantId = kCasa;
        _t->engine->setLastSync(synced);
        RestaurantProvider &restaurant = _t->tree->restaurant();
        // The providers read what was written above, so these calls must follow the inserts.
        // Types, parameters, loyalty share and printers have to be in place before a form is built
        // on them.
        runTask(restaurant.getRestaurant());
        runTask(restaurant.getTables());
        runTask(restaurant.getPaymentTypes());
        runTask(restaurant.getParams(true));
        runTask(restaurant.getLoyaltyConfig());
        runTask(restaurant.getPrinterConfig(true));
        drainLoads();
        // The order comes last, on a restaurant that is fully loaded. A unit line can be paid in
        // part, which the tests of part payments rely on.
        _orderId = _t->addOrder(0,
            {setup.units ? OrderTerminal::unitLine(u"Menu"_s, price, setup.quantity)
                         : OrderTerminal::line(u"Menu"_s, price, setup.quantity)},
            clientId);
        Navigator *navigator = _t->window->get();
        // Empty pages are enough: the tests ask which route the payment screen leads to, not what
        // that page shows.
        for (const QString &route : {routes::orders, routes::tables})
            navigator->addRoute(route, []() -> QWidget * { return new QWidget; });
        navigator->addRoute<OrderScreenArg>(
            routes::order, [](const OrderScreenArg &) -> QWidget * { return new QWidget; });
    }

    // A part payment: the order opened in the engine, and the draft invoice
    // of its one unit paid alone put in the screen's argument.
    void payOneUnit(PaymentScreenArg &arg)
    {
        // The order has to be open in the engine before its units can be listed and a draft made
        // of one of them.
        runTask(_t->engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true, u"t1"_s));
        arg = {.orderId = _orderId, .tableId = u"t1"_s};
        const QList<PosOrderItem> units = _t->engine->singleOutItems();
        // A failed check returns from this helper and not from the test that called it, so
        // openPaying() has to ask whether the test has already failed.
        QCOMPARE(units.size(), 1);
        arg.invoiceId
            = runTask(_t->engine->partPaymentInvoice({OrderProvider::unitKey(units.first(), false)}));
        QVERIFY(!arg.invoiceId.isEmpty());
    }

    // The payment form of the whole order, or of its one unit paid alone
    // (null, the test failed, when that unit's draft could not be made).
    PaymentForm *openPaying(bool partPayment)
    {
        PaymentScreenArg arg;
        if (partPayment) {
            payOneUnit(arg);
            if (QTest::currentTestFailed())
                return nullptr;
        }
        return open(arg)->form();
    }

    PaymentScreen *open(PaymentScreenArg arg = {})
    {
        // An argument without an order id means the whole fixture order on table t1. A part
        // payment fills the argument in beforehand and passes through unchanged.
        if (arg.orderId.isEmpty()) {
            arg.orderId = _orderId;
            arg.tableId = u"t1"_s;
        }
        auto *screen = new PaymentScreen(_t->platform.context, *_t->tree, arg);
        _t->window->get()->pushPage(screen);
        settle();
        // The screen loads before it has a form, so this waits up to five seconds for both. On a
        // timeout the warning tells which part is absent, and the caller gets a screen whose
        // form() may be null.
        if (!QTest::qWaitFor([screen] { return !screen->loading() && screen->form(); }, 5000))
            qWarning("the payment form did not show: loading %d, order %d, types %d", int(screen->loading()),
                int(_t->engine->order().has_value()), int(_t->tree->restaurant().paymentTypes().size()));
        settle();
        return screen;
    }

    // The receipt printer, with the cash drawer, on a stand-in on loopback.
    void addDrawerPrinter(const standin::StandinPrinter &printer, bool narrow = false)
    {
        PrinterSettings settings;
        settings.id = 1;
        settings.printer = true;
        settings.printerType = PrinterType::wifi;
        settings.printerWifi = u"127.0.0.1"_s;
        settings.printerWifiPort = printer.port();
        settings.openCashBox = true;
        settings.paperSize = narrow ? PrinterPaperSize::mm58 : PrinterPaperSize::mm80;
        // Saved first, then read again, so that the provider holds the new printer and not the
        // list it read in start().
        runTask(_t->tree->restaurant().savePrinterConfig(settings));
        runTask(_t->tree->restaurant().getPrinterConfig(true));
    }

    // The drawer pulses the printer took.
    static int drawerPulses(const standin::StandinPrinter &printer)
    {
        // ESC p is the ESC/POS command that pulses a cash drawer. The hex escape ends after 1b, as
        // "p" is no hex digit, so the pattern is two bytes long. Receipts without a pulse add 0.
        int n = 0;
        for (const QByteArray &document : printer.documents())
            n += int(document.count(QByteArray("\x1bp")));
        return n;
    }

    PaymentForm *openForm(const Setup &setup, double price)
    {
        start(setup, price);
        return open()->form();
    }

    // Everything on the card, as the cashier does it: the cash field
    // emptied, then the card field focused, which takes what is missing.
    static void allOnCard(PaymentForm *form)
    {
        // While the cash field still covers the order, nothing is missing and the card field would
        // stay at 0. With cash at 0, a 25.00 order puts 25.00 on the card.
        form->field(PosPaymentMethod::cash)->setText(u"0"_s);
        form->focusField(PosPaymentMethod::card);
    }

    static void type(PaymentForm *form, std::function<void()> focus, const QString &keys)
    {
        // The focus decides which field the keys go to, and the first key after it replaces what
        // the field held. Keys are sent one by one, so every limit is applied after each of them,
        // as at the till.
        focus();
        for (const QChar key : keys)
            form->keyPressed(QString(key));
    }

    // Everything on the card; the terminal approves and "Continue" is tapped.
    void payAllOnTheTerminal(PaymentForm *form)
    {
        allOnCard(form);
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_VERIFY(dojo());
        // Shortens the wait between the questions to the terminal so that the scripted answers are
        // used up quickly.
        dojo()->setPollInterval(5);
        QTRY_COMPARE(dojo()->state(), u"pay_finish"_s);
        dojo()->rightButton()->click();
        // Both conditions are needed: the dialog goes first or last depending on the recording,
        // and the caller wants the outcome settled, whether it was recorded or not.
        QTRY_VERIFY(!form->busy() && !dojo());
    }

    QString routeNow() const { return Navigator::routeName(_t->window->get()->currentPage()); }

    QList<Row> invoices() const { return runTask(DB::query(u"pos_invoice"_s)); }

    PaymentDojo *dojo() const
    {
        // Null while no blocking dialog is up, or when the one that is up is of another kind.
        // Tests call this anew each time and wait on it, so they never hold a pointer to a dialog
        // that has closed.
        OverlayRoute *route = DialogGuard::blocking().route();
        return route ? route->findChild<PaymentDojo *>() : nullptr;
    }

    // Counts the charge requests the server received, which is how the tests prove that a card was
    // charged once.
    int payCalls() const { return int(_t->hosts.balancer().requests(u"/auth/dojo-pay/"_s + kCasa).size()); }

    // The amount of each paid invoice of the order by payment method code,
    // as stored here.
    QMap<int, double> paidStored() const
    {
        // Invoices of the same method are added up: operator[] starts a missing method at 0, so
        // two card invoices of 10.00 and 5.00 would give one entry of 15.00.
        QMap<int, double> out;
        for (const Row &row : runTask(DB::query(u"pos_invoice"_s,
                 {.where = u"order_id = ? AND status = ?"_s,
                 .whereArgs = {_orderId, enumCode(InvoiceStatus::paid)}})))
            out[row.value(u"payment_method"_s).toInt()] += row.value(u"amount"_s).toDouble();
        return out;
    }

    // The same, as the stand-in server holds it after an orders round.
    QMap<int, double> paidUploaded() const
    {
        // A fresh SyncProvider has to find a stored last round before it is asked for an orders
        // round, so one from a minute ago is written first.
        PosSync lastRound = syncMark(_t->clock.now().toMSecsSinceEpoch() - 60'000, PosSync::kOrders);
        lastRound.restaurantId = kCasa;
        insertRows(u"pos_sync"_s, {lastRound.toJsonDB()});
        SyncProvider sync(_t->clock, 3'600'000, nullptr, std::chrono::milliseconds(3'600'000));
        sync.setSession(_t->session);
        // Without a last round, or when the round fails, the result is an empty map. The callers
        // compare it with a map that has entries, so such a failure cannot pass for success.
        if (!QTest::qWaitFor([&sync] { return sync.lastSync().has_value(); }, 5000)
            || !runTask(sync.syncOrders(false, true)))
            return {};
        const standin::StandinSync &server = _t->hosts.balancer().state().restaurants().sync();
        QMap<int, double> out;
        // Other orders and unpaid attempts are left out, so the map can be compared directly with
        // paidStored().
        for (const QJsonObject &held : server.records(kCasa, u"invoices"_s, [this](const QJsonObject &r) {
                 return r.value(u"order_id"_s).toString() == _orderId
                     && r.value(u"status"_s).toInt() == enumCode(InvoiceStatus::paid);
             }))
            out[held.value(u"payment_method"_s).toInt()] += held.value(u"amount"_s).toDouble();
        return out;
    }

private slots:
    void cleanup()
    {
        if (_t) {
            _t->hosts.balancer().state().cardTerminals().script({});
            // Screens and forms stand on the tree and the engine of _t. They are replaced by an
            // empty page, and the loads they started are drained, before _t is reset.
            runTask(_t->window->get()->clearStackAndGoToPage(new QWidget));
            settle();
            drainLoads();
            settle();
        }
        _t.reset();
        // The resolver is shared by the whole process and holds this object; it must not outlive
        // the terminal it was installed for.
        Network::setHostResolver({});
        // terminalRefusals goes offline in one of its rows, and the next test must start online
        // again.
        _online = true;
        AppLocalizations::setCurrent(QLocale(u"en"_s));
    }

    // ---- the linked fields -------------------------------------------------

    void linkedFields_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("tips");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("cash");

        // 10 % of 33.33 is 3.333, taken as 3.33, and 33.33 - 3.33 leaves 30.00. The typed field
        // keeps its text, while the derived ones are written with two decimals.
        QTest::newRow("percent 10 of 33.33")
            << 33.33 << u"discount"_s << true << u"10"_s << u"10"_s << u"0"_s << u"30.00"_s << u"30.00"_s;
        // "1" and "15" are accepted on the way; the last key makes 150, which is cut to 100.00
        // percent, and the total falls to 0.00.
        QTest::newRow("percent 150 is all")
            << 40.0 << u"discount"_s << true << u"150"_s << u"100.00"_s << u"0"_s << u"0.00"_s << u"0.00"_s;
        // In amount mode the limit is the amount itself: 55 against 40.00 becomes 40.00.
        QTest::newRow("amount above the amount")
            << 40.0 << u"discount"_s << false << u"55"_s << u"40.00"_s << u"0"_s << u"0.00"_s << u"0.00"_s;
        // Typing into the total clears the payment fields.
        QTest::newRow("tips raise the total")
            << 20.0 << u"tips"_s << true << u"5"_s << u"0"_s << u"5"_s << u"25.00"_s << u"25.00"_s;
        // The surplus over the amount counts as tips: 30 - 25.00 gives 5.00. A total below the
        // amount, as in the next row, gives neither tips nor a discount.
        QTest::newRow("total above gives tips")
            << 25.0 << u"total"_s << true << u"30"_s << u"0"_s << u"5.00"_s << u"30"_s << u"0"_s;
        QTest::newRow("total below stays")
            << 25.0 << u"total"_s << true << u"20"_s << u"0"_s << u"0.00"_s << u"20"_s << u"0"_s;
    }
    void linkedFields()
    {
        QFETCH(double, price);
        QFETCH(QString, field);
        QFETCH(bool, percent);
        QFETCH(QString, typed);
        QFETCH(QString, discount);
        QFETCH(QString, tips);
        QFETCH(QString, total);
        QFETCH(QString, cash);
        PaymentForm *form = openForm({.specialDiscount = true}, price);
        QVERIFY(form->discountInput());
        // The cash field takes the whole amount when focused first.
        form->focusField(PosPaymentMethod::cash);
        // The field that is focused while nothing else pays takes all that is due. The rows below
        // start from this state, so the cash column shows how the linked fields change it.
        QCOMPARE(form->field(PosPaymentMethod::cash)->text(), QString::number(price, 'f', 2));
        // The mode is switched before the typing, since the same keys mean a share in one mode and
        // money in the other.
        if (!percent)
            form->setDiscountPercent(false);
        if (field == u"discount"_s)
            type(
                form, [form] { form->focusDiscount(); }, typed);
        else if (field == u"tips"_s)
            type(
                form, [form] { form->focusTips(); }, typed);
        else
            type(
                form, [form] { form->focusTotal(); }, typed);
        QCOMPARE(form->discountField()->text(), discount);
        QCOMPARE(form->tipsField()->text(), tips);
        QCOMPARE(form->totalField()->text(), total);
        QCOMPARE(form->field(PosPaymentMethod::cash)->text(), cash);
    }

    // A discount typed before the order is split among persons goes with its
    // field: the total is the whole amount again and the payment takes none.
    void aDiscountTypedBeforeASplitGoesWithItsField()
    {
        PaymentForm *form = openForm({.specialDiscount = true}, 20);
        form->focusField(PosPaymentMethod::cash);
        type(
            form, [form] { form->focusDiscount(); }, u"10"_s);
        // 20.00 less 10 %. The discount is shown to be at work before the split takes its field
        // away.
        QCOMPARE(form->totalField()->text(), u"18.00"_s);
        // Splitting changes the order underneath a form that is already open; the form has to
        // follow by itself, which is why the next checks wait.
        QVERIFY(runTask(_t->engine->splitOrder(2, SplitType::equal)));
        QTRY_VERIFY(!form->discountInput());
        QTRY_COMPARE(form->totalField()->text(), u"20.00"_s);
        form->field(PosPaymentMethod::cash)->setText(u"20"_s);
        QVERIFY(form->valid());
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_COMPARE(_t->engine->order()->status, OrderStatus::paid);
        QCOMPARE(invoices().size(), 1);
        // Had the typed discount survived its field, the invoice would be for 18.00 and the line
        // would carry a discount of 2.00.
        QCOMPARE(invoices().first().value(u"amount"_s).toDouble(), 20.0);
        QCOMPARE(_t->engine->items().first().discount, 0.0);
    }

    // The lines keep a special discount: on a 20.00 dish with a 10 % service
    // charge, "on the house" takes 20.00 off, the form says so, asks for the
    // 2.00 of the service charge, and the order is stored paid with nothing
    // due. A part payment of the dish counts its discount the same way: what
    // its units take, stored and uploaded as shown.
    void aDiscountPastTheItemsIsCappedAndSaid_data()
    {
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("partPayment");
        // On 22.00, 100 % and a typed 22 ask for the same discount in the two modes. Both rows
        // come twice, once for the whole order and once for a part payment of its dish.
        QTest::newRow("100 %") << true << u"100"_s << false;
        QTest::newRow("the whole amount") << false << u"22"_s << false;
        QTest::newRow("100 % of a part payment") << true << u"100"_s << true;
        QTest::newRow("the whole amount of a part payment") << false << u"22"_s << true;
    }

    void aDiscountPastTheItemsIsCappedAndSaid()
    {
        QFETCH(bool, percent);
        QFETCH(QString, typed);
        QFETCH(bool, partPayment);
        // The dish costs 20.00 and the service charge adds 2.00, so the amount is 22.00 while the
        // items can give up no more than 20.00.
        start({.specialDiscount = true, .serviceCharge = 10, .units = partPayment}, 20);
        PaymentForm *form = openPaying(partPayment);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(form);
        QCOMPARE(_t->engine->total(), 22.0);
        QCOMPARE(form->amount(), 22.0);
        auto *line = form->findChild<QLabel *>(u"discountLine"_s);
        QVERIFY(line);
        // The note stays hidden until a discount really goes past the items.
        QVERIFY(line->isHidden());
        form->focusField(PosPaymentMethod::cash);
        if (!percent)
            form->setDiscountPercent(false);
        type(
            form, [form] { form->focusDiscount(); }, typed);
        // The form asked to take off 22.00 but shows 22.00 - 20.00, the part that a discount
        // cannot reach.
        QCOMPARE(form->totalField()->text(), u"2.00"_s);
        // Found again after the typing, so the check holds for the label that the form shows now,
        // whether or not it is the same object.
        line = form->findChild<QLabel *>(u"discountLine"_s);
        QVERIFY(line->isVisibleTo(form));
        QCOMPARE(line->text(),
            u"Only 20.00 of the discount can be taken off: a discount comes off the items, not off the "
            "service or delivery charge."_s);
        form->field(PosPaymentMethod::cash)->setText(u"2"_s);
        QVERIFY(form->valid());
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        // A part payment leaves the order open, its one dish paid.
        if (partPayment)
            QTRY_COMPARE(_t->engine->items().first().status, OrderItemStatus::paid);
        else
            QTRY_COMPARE(_t->engine->order()->status, OrderStatus::paid);
        const QList<Row> paid = runTask(DB::query(u"pos_invoice"_s, {.where = u"status = 1"_s}));
        QCOMPARE(paid.size(), 1);
        QCOMPARE(paid.first().value(u"amount"_s).toDouble(), 2.0);
        // The same discount is checked in the engine, in the stored line and further down on the
        // server. With 20.00 off the line and 2.00 paid, nothing of the 22.00 is left due.
        QCOMPARE(_t->engine->items().first().discount, 20.0);
        QCOMPARE(_t->engine->totalDue(), 0.0);
        const QList<Row> stored = runTask(DB::query(u"pos_order_item"_s));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(u"discount"_s).toDouble(), 20.0);

        // What the server holds after the next round.
        PosSync lastRound = syncMark(_t->clock.now().toMSecsSinceEpoch() - 60'000, PosSync::kOrders);
        lastRound.restaurantId = kCasa;
        insertRows(u"pos_sync"_s, {lastRound.toJsonDB()});
        SyncProvider sync(_t->clock, 3'600'000, nullptr, std::chrono::milliseconds(3'600'000));
        sync.setSession(_t->session);
        QTRY_VERIFY(sync.lastSync());
        QVERIFY(runTask(sync.syncOrders(false, true)));
        const standin::StandinSync &server = _t->hosts.balancer().state().restaurants().sync();
        // Limits the server's records to this order, so the counts of one invoice and one line are
        // exact.
        const auto ofOrder
            = [this](const QJsonObject &r) { return r.value(u"order_id"_s).toString() == _orderId; };
        const QList<QJsonObject> invoicesHeld = server.records(kCasa, u"invoices"_s, ofOrder);
        QCOMPARE(invoicesHeld.size(), 1);
        QCOMPARE(invoicesHeld.first().value(u"amount"_s).toDouble(), 2.0);
        const QList<QJsonObject> linesHeld = server.records(kCasa, u"order_items"_s, ofOrder);
        QCOMPARE(linesHeld.size(), 1);
        QCOMPARE(linesHeld.first().value(u"discount"_s).toDouble(), 20.0);
    }

    // A part payment's receipt totals what that payment settles: the special
    // discount it placed on the paid units is printed as a discount and is
    // out of the Total, which is what the guest handed over.
    void aPartPaymentsReceiptTotalsWhatItSettles_data()
    {
        QTest::addColumn<double>("serviceCharge");
        QTest::addColumn<QString>("discount"); // percent typed; empty: none
        QTest::addColumn<QString>("externalSystem"); // an outside channel's order when set
        QTest::addColumn<QStringList>("rows");
        // The last two rows of each list are the total and what was received; the test takes the
        // amount to pay from the last but one.
        QTest::newRow("10 % off") << 0.0 << u"10"_s << QString()
                                  << QStringList {u"Sum: 10.00"_s, u"Discount 1.00"_s, u"Subtotal: 9.00"_s,
                                         u"Total 9.00"_s, u"Received Cash 9.00"_s};
        // The percentage is of the amount with its service charge: 10.00 + 1.00 is 11.00, and 10 %
        // of that is 1.10. The receipt takes it off the items, 8.90, and then adds the full charge
        // of 1.00 to reach 9.90.
        QTest::newRow("10 % off, service charge")
            << 10.0 << u"10"_s << QString()
            << QStringList {u"Sum: 10.00"_s, u"Discount 1.10"_s, u"Subtotal: 8.90"_s,
                   u"Service charge, 10.0% 1.00"_s, u"Total 9.90"_s, u"Received Cash 9.90"_s};
        QTest::newRow("no discount") << 0.0 << QString() << QString()
                                     << QStringList {u"Sum: 10.00"_s, u"Subtotal: 10.00"_s, u"Total 10.00"_s,
                                            u"Received Cash 10.00"_s};
        // The order's total takes no service charge: neither does its receipt.
        QTest::newRow("outside channel, service charge")
            << 10.0 << QString() << u"outside"_s
            << QStringList {
                   u"Sum: 10.00"_s, u"Subtotal: 10.00"_s, u"Total 10.00"_s, u"Received Cash 10.00"_s};
    }
    void aPartPaymentsReceiptTotalsWhatItSettles()
    {
        QFETCH(double, serviceCharge);
        QFETCH(QString, discount);
        QFETCH(QString, externalSystem);
        QFETCH(QStringList, rows);
        // Two units of 10.00 each: one is paid here and the other has to stay due, so that the
        // receipt can be seen to leave it out.
        start({.specialDiscount = true, .serviceCharge = serviceCharge, .units = true, .quantity = 2}, 10);
        // Written before getOrder() below loads the order, because the channel decides whether the
        // service charge counts.
        runTask(DB::rawUpdate(
            u"UPDATE pos_order SET external_system = ? WHERE id = ?"_s, {externalSystem, _orderId}));
        standin::StandinPrinter printer;
        QVERIFY(printer.start());
        PrintQueueControl queue(_t->window->get(), *_t->tree);
        addDrawerPrinter(printer);
        runTask(_t->engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true, u"t1"_s));
        const QList<PosOrderItem> units = _t->engine->singleOutItems();
        QCOMPARE(units.size(), 2);
        PaymentScreenArg arg {.orderId = _orderId, .tableId = u"t1"_s};
        arg.invoiceId
            = runTask(_t->engine->partPaymentInvoice({OrderProvider::unitKey(units.first(), false)}));
        QVERIFY(!arg.invoiceId.isEmpty());
        PaymentForm *form = open(arg)->form();
        QVERIFY(form);
        // The printers are read after the form is built, and the choice turns to "print" once the
        // receipt printer is known. Paying earlier could leave the test without a receipt.
        QTRY_COMPARE(form->receiptChoice(), InvoicePrint::print);
        form->focusField(PosPaymentMethod::cash);
        if (!discount.isEmpty())
            type(
                form, [form] { form->focusDiscount(); }, discount);
        // Takes the row before the last, such as "Total 9.00", and keeps what follows the first
        // space: "9.00".
        const QString total = rows.at(rows.size() - 2).section(u' ', 1);
        QCOMPARE(form->totalField()->text(), total);
        form->field(PosPaymentMethod::cash)->setText(total);
        QVERIFY(form->valid());
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_VERIFY(printer.documentCount() >= 1);
        // One unit paid, the other still due.
        QCOMPARE(_t->engine->order()->status, OrderStatus::isNew);
        const QString receipt = standin::renderEscPos(printer.documents().first(), 48);
        QStringList printed;
        // Rows are collected label by label and a label that is not printed adds nothing.
        // Comparing the whole list therefore also proves that no discount or service charge row
        // appears where none is due.
        for (const QString &label :
            {u"Sum"_s, u"Discount"_s, u"Subtotal"_s, u"Service charge"_s, u"Total"_s, u"Received"_s})
            printed += receiptRows(receipt, label);
        QVERIFY2(printed == rows, qPrintable(receipt));
    }

    // A reload of the order (a synchronisation round) while tips are typed
    // sets the total back to the amount: the tips go back to 0 and the
    // payment field follows.
    void aReloadBringsTheTipsBack()
    {
        PaymentForm *form = openForm({}, 20);
        form->focusField(PosPaymentMethod::cash);
        type(
            form, [form] { form->focusTips(); }, u"5"_s);
        QCOMPARE(form->totalField()->text(), u"25.00"_s);
        QCOMPARE(form->field(PosPaymentMethod::cash)->text(), u"25.00"_s);
        // Loads the same order again under the open form, which is what a synchronisation round
        // does to it. The typed 5 and the 25.00 that followed from it must both go.
        runTask(_t->engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true, u"t1"_s));
        QTRY_COMPARE(form->tipsField()->text(), u"0.00"_s);
        QCOMPARE(form->totalField()->text(), u"20.00"_s);
        QCOMPARE(form->field(PosPaymentMethod::cash)->text(), u"20.00"_s);
        QVERIFY(form->valid());
    }

    // The receipt choice follows the printers read after the form opens:
    // with no receipt printer it shows (and keeps) "do not print". The read
    // replaces that chooser alone: the fields, the keypad and the buttons
    // the waiter may already be using stay where they are.
    void receiptChoiceFollowsThePrintersRead()
    {
        start({}, 10);
        // The order is loaded while the database still answers; once the gate below is closed, the
        // form has to be built from what is already in memory.
        runTask(_t->engine->getOrder(_orderId, std::nullopt, false, u"t1"_s));
        // The database waits while the form is built, so that the printers'
        // read lands on a form that already stands.
        DbGate gate;
        // Built directly and not through PaymentScreen, so that nothing but the form's own reading
        // of the printers is waiting at the gate.
        auto *form = new PaymentForm(
            _t->platform.context, *_t->tree, *_t->engine, {}, 0, _t->tree->restaurant().paymentTypes(), {});
        _t->window->get()->pushPage(form);
        settle();
        // Until the printers are known the form assumes that a receipt will be printed.
        QCOMPARE(form->receiptChoice(), InvoicePrint::print);
        const auto parts = [form] {
            return QList<QWidget *> {form->input(PosPaymentMethod::cash), form->input(PosPaymentMethod::card),
                form->keypad(), form->payButton(), form->closeButton()};
        };
        const QList<QWidget *> before = parts();
        QVERIFY(!before.contains(nullptr));
        // A QPointer turns null when its widget is deleted. Bare addresses would not do, since a
        // new widget could be given the address of the old one and look as if it had been kept.
        const QList<QPointer<QWidget>> kept(before.cbegin(), before.cend());

        gate.open();
        QTRY_COMPARE(form->receiptChoice(), InvoicePrint::none);
        settle();
        const QList<QWidget *> after = parts();
        for (qsizetype i = 0; i < kept.size(); ++i) {
            QVERIFY2(kept.at(i) && kept.at(i) == after.at(i),
                qPrintable(u"part %1 of the form was built again"_s.arg(i)));
            QVERIFY(after.at(i)->isVisibleTo(form));
        }
        const auto choosers = form->findChildren<PaymentPrintDropdown *>();
        QList<PaymentPrintDropdown *> shown;
        // A replaced chooser may still be a child of the form for a while, so only those on show
        // are counted.
        for (PaymentPrintDropdown *chooser : choosers) {
            if (chooser->isVisibleTo(form))
                shown.append(chooser);
        }
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->dropdown()->value().toInt(), int(InvoicePrint::none));
    }

    void keypadEditing()
    {
        PaymentForm *form = openForm({}, 12.40);
        form->focusField(PosPaymentMethod::cash);
        TextController *cash = form->field(PosPaymentMethod::cash);
        QCOMPARE(cash->text(), u"12.40"_s);
        // The 7 replaces the 12.40 put in by the focus, then the point and two fives make "7.55".
        // The third five would be a third decimal and the last point a second one; both are
        // refused.
        for (const QString &key : {u"7"_s, u"."_s, u"5"_s, u"5"_s, u"5"_s, u"."_s})
            form->keyPressed(key);
        QCOMPARE(cash->text(), u"7.55"_s);
        // A field already paid in full gives nothing more when focused; the
        // first backspace after focusing empties it.
        form->focusField(PosPaymentMethod::card);
        // The card field takes what the cash leaves open: 12.40 - 7.55.
        QCOMPARE(form->field(PosPaymentMethod::card)->text(), u"4.85"_s);
        form->backspacePressed();
        QCOMPARE(form->field(PosPaymentMethod::card)->text(), QString());
        // With the card field empty, 7.55 does not cover 12.40, so the form must refuse to pay.
        QVERIFY(!form->valid());
        QVERIFY(!form->payButton()->isEnabled() || form->payButton()->options().disabled);
    }

    // ---- the bonus ---------------------------------------------------------

    void bonusField_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("afterTyping20");
        // The loyalty share allows 20 % of 80.00, which is 16.00, and the smaller of that and the
        // balance counts. A balance of 50.00 gives 16.00, one of 10.00 gives 10.00.
        QTest::newRow("capped by the loyalty share") << 50.0 << true << u" (max. 16.00)"_s << u"16.00"_s;
        QTest::newRow("capped by the balance") << 10.0 << true << u" (max. 10.00)"_s << u"10.00"_s;
        // A setup without a bonus creates no customer, so although the payment type exists the
        // form does not offer it.
        QTest::newRow("no balance, no field") << 0.0 << false << QString() << QString();
    }
    void bonusField()
    {
        QFETCH(double, balance);
        QFETCH(bool, shown);
        QFETCH(QString, note);
        QFETCH(QString, afterTyping20);
        PaymentForm *form = openForm(
            {.types = {PosPaymentMethod::cash, PosPaymentMethod::bonus}, .bonus = balance, .maxPercent = 20},
            80);
        QCOMPARE(form->offered().contains(PosPaymentMethod::bonus), shown);
        if (!shown)
            return;
        QCOMPARE(form->input(PosPaymentMethod::bonus)->noteLabel()->text(), note);
        // The "2" passes and the "20" is over both limits, so the field falls back to the maximum
        // that its note states.
        type(
            form, [form] { form->focusField(PosPaymentMethod::bonus); }, u"20"_s);
        QCOMPARE(form->field(PosPaymentMethod::bonus)->text(), afterTyping20);
    }

    // The form offers the bonus the engine records: the loyalty share of
    // what the payment settles after its discount, whether the discount is
    // typed before the bonus or after it, for the whole order as for a part
    // payment of its dish. Bonus and card then pay it, stored and uploaded
    // as the form showed them.
    void theBonusOfferedIsTheBonusRecorded_data()
    {
        QTest::addColumn<bool>("specialDiscount");
        QTest::addColumn<QString>("discount"); // percent typed; empty: none
        QTest::addColumn<bool>("discountLast");
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("partPayment");
        // The discount comes first: 80.00 less 10 % is 72.00, and 20 % of it is 14.40. The card
        // then takes the 57.60 left over.
        QTest::newRow("10 % discount") << true << u"10"_s << false << u"14.40"_s << u"57.60"_s << false;
        // Typed first, the bonus is cut to 16.00; the discount that follows lowers the limit, and
        // the field has to come down to 14.40 by itself.
        QTest::newRow("10 % discount after the bonus")
            << true << u"10"_s << true << u"14.40"_s << u"57.60"_s << false;
        QTest::newRow("10 % discount, part payment")
            << true << u"10"_s << false << u"14.40"_s << u"57.60"_s << true;
        // An offered but empty discount field must change nothing: 20 % of the full 80.00 is 16.00
        // and leaves 64.00.
        QTest::newRow("discount offered, none typed")
            << true << QString() << false << u"16.00"_s << u"64.00"_s << false;
        QTest::newRow("discount not offered")
            << false << QString() << false << u"16.00"_s << u"64.00"_s << false;
    }
    void theBonusOfferedIsTheBonusRecorded()
    {
        QFETCH(bool, specialDiscount);
        QFETCH(QString, discount);
        QFETCH(bool, discountLast);
        QFETCH(QString, maximum);
        QFETCH(QString, card);
        QFETCH(bool, partPayment);
        start({.types = {PosPaymentMethod::card, PosPaymentMethod::bonus},
                  .specialDiscount = specialDiscount,
                  .bonus = 50,
                  .maxPercent = 20,
                  .units = partPayment},
            80);
        PaymentForm *form = openPaying(partPayment);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(form);
        const auto typeDiscount = [form, &discount] {
            if (!discount.isEmpty())
                type(
                    form, [form] { form->focusDiscount(); }, discount);
        };
        if (!discountLast)
            typeDiscount();
        // 20 is above the maximum of every row, so the field ends at the limit and the comparison
        // below checks the limit itself.
        type(
            form, [form] { form->focusField(PosPaymentMethod::bonus); }, u"20"_s);
        if (discountLast)
            typeDiscount();
        QCOMPARE(form->input(PosPaymentMethod::bonus)->noteLabel()->text(), u" (max. "_s + maximum + u')');
        QCOMPARE(form->field(PosPaymentMethod::bonus)->text(), maximum);
        form->focusField(PosPaymentMethod::card);
        // No terminal is set up here, so the card payment is recorded without a dialog.
        QCOMPARE(form->field(PosPaymentMethod::card)->text(), card);
        QVERIFY(form->valid());
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        if (partPayment)
            QTRY_COMPARE(_t->engine->items().first().status, OrderItemStatus::paid);
        else
            QTRY_COMPARE(_t->engine->order()->status, OrderStatus::paid);
        const QMap<int, double> expected {{enumCode(PosPaymentMethod::bonus), maximum.toDouble()},
            {enumCode(PosPaymentMethod::card), card.toDouble()}};
        // The split is checked three times against the same map: what the form showed, what is
        // stored and what the server holds after a round.
        QCOMPARE(paidStored(), expected);
        QCOMPARE(_t->engine->totalDue(), 0.0);
        QCOMPARE(paidUploaded(), expected);
    }

    // Another till's round lowers the customer's balance from 50.00 to 5.00
    // after the cashier confirmed 50.00 of bonus. With the rest on the card
    // terminal, which charged it while its dialog was up, the charge and the
    // 5.00 the balance allows are recorded and the staff are told what is
    // still due. With the rest in cash (the reload running when "Pay" is
    // tapped) nothing is recorded and the form shows the bonus allowed now.
    void aBonusCutMeanwhileIsNeverLeftDueSilently_data()
    {
        QTest::addColumn<PosPaymentMethod>("rest");
        QTest::addColumn<bool>("partPayment");
        QTest::newRow("rest on the card terminal") << PosPaymentMethod::card << false;
        QTest::newRow("rest in cash") << PosPaymentMethod::cash << false;
        QTest::newRow("rest in cash, part payment") << PosPaymentMethod::cash << true;
        QTest::newRow("rest on the card terminal, part payment") << PosPaymentMethod::card << true;
    }
    void aBonusCutMeanwhileIsNeverLeftDueSilently()
    {
        QFETCH(PosPaymentMethod, rest);
        QFETCH(bool, partPayment);
        start({.types = {PosPaymentMethod::cash, PosPaymentMethod::card, PosPaymentMethod::bonus},
                  .terminal = true,
                  .bonus = 50,
                  .maxPercent = 100,
                  .units = partPayment},
            60);
        // The terminal is scripted in the cash rows as well, though these return before any card
        // dialog opens.
        _t->hosts.balancer().state().cardTerminals().script({u"A"_s, u"S:APPROVED"_s});
        PaymentForm *form = openPaying(partPayment);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(form);
        // Cash is the first type and holds the amount of the order; it has to be cleared for the
        // bonus and the rest to share the 60.00.
        form->field(PosPaymentMethod::cash)->setText(u"0"_s);
        type(
            form, [form] { form->focusField(PosPaymentMethod::bonus); }, u"50"_s);
        // 50 is within the balance, and a share of 100 % sets no lower limit, so the text stays as
        // typed and is not rewritten as "50.00".
        QCOMPARE(form->field(PosPaymentMethod::bonus)->text(), u"50"_s);
        form->focusField(rest);
        QCOMPARE(form->field(rest)->text(), u"10.00"_s);
        QVERIFY(form->valid());
        // The balance is changed in the database and the reload is started without waiting for it.
        // The caller can then act while the engine still holds the old balance.
        const auto lowerTheBalance = [this] {
            runTask(DB::rawUpdate(u"UPDATE pos_client SET bonus_account = 5 WHERE id = 'client-1'"_s));
            fireAndForget(_t->engine->getOrder(_orderId, RestaurantIntegration::menuOrder, false, u"t1"_s),
                u"test reload"_s);
        };
        if (rest == PosPaymentMethod::cash) {
            lowerTheBalance();
            // Makes sure that the tap really falls into the reload; otherwise this row would test
            // an ordinary payment.
            QVERIFY(_t->engine->loading());
            QTest::mouseClick(form->payButton(), Qt::LeftButton);
            QTRY_VERIFY(!_t->engine->loading());
            // Waits for either outcome, a recorded payment or an idle form, so that a wrong
            // recording fails on the next line and not by a timeout.
            QTRY_VERIFY(!paidStored().isEmpty() || !form->busy());
            QVERIFY(paidStored().isEmpty());
            QCOMPARE(_t->engine->client()->bonusAccount, 5.0);
            QVERIFY(SnackBar::current(_t->window->get()));
            QCOMPARE(SnackBar::current(_t->window->get())->text(),
                u"The customer's bonus balance changed meanwhile: nothing was paid, check it and pay again"_s);
            QCOMPARE(form->field(PosPaymentMethod::bonus)->text(), u"5.00"_s);
            // The bonus now gives 5.00 and the cash still 10.00, which is 15.00 of 60.00, so the
            // cashier has to enter the rest before paying again.
            QVERIFY(!form->valid());
            QCOMPARE(_t->engine->totalDue(), 60.0);
            QVERIFY(_t->engine->items().first().status != OrderItemStatus::paid);
            return;
        }
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_VERIFY(dojo());
        // The dialog is up, so the payment has been confirmed with the old bonus; the balance
        // falls before the terminal's approval is taken over.
        lowerTheBalance();
        QTRY_VERIFY(!_t->engine->loading());
        QTRY_COMPARE(_t->engine->client()->bonusAccount, 5.0);
        dojo()->setPollInterval(5);
        QTRY_COMPARE(dojo()->state(), u"pay_finish"_s);
        dojo()->rightButton()->click();
        QTRY_VERIFY(MessageDialogProbe::isShown());
        // 60.00 less the 5.00 of bonus that is left and the 10.00 on the card. The charge cannot
        // be undone by leaving it out, so it is recorded and the gap is stated.
        QCOMPARE(MessageDialogProbe::texts().first(), u"The payment is recorded: 45.00 is still due"_s);
        const QMap<int, double> recorded {
            {enumCode(PosPaymentMethod::bonus), 5.0}, {enumCode(PosPaymentMethod::card), 10.0}};
        QCOMPARE(paidStored(), recorded);
        QCOMPARE(_t->engine->totalDue(), 45.0);
        // A payment that leaves something due must not close the order.
        QCOMPARE(_t->engine->order()->status, OrderStatus::isNew);
        QVERIFY(MessageDialogProbe::press(u"OK"_s));
        // The screen leaves after the message has been confirmed, not before, so the staff cannot
        // miss the amount still due.
        QTRY_VERIFY(!_t->window->get()->findChild<PaymentScreen *>());
        QCOMPARE(paidUploaded(), recorded);
    }

    // ---- change, and where it comes from ------------------------------------

    void changeComesOnlyFromCash_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("changeNote");
        // In the first four rows 50.00 is given for 42.30, so the change is 7.70 each time. It has
        // to fit into the cash: 10 is enough, while 5 and 0 are not.
        QTest::newRow("cash over the total") << u"50"_s << u"0"_s << true << u" (Change 7.70)"_s;
        QTest::newRow("cash and card, cash covers the change")
            << u"10"_s << u"40"_s << true << u" (Change 7.70)"_s;
        QTest::newRow("card over the total") << u"0"_s << u"50"_s << false << u" (Change 7.70)"_s;
        QTest::newRow("cash covers part of the change") << u"5"_s << u"45"_s << false << u" (Change 7.70)"_s;
        // 20.00 and 22.30 meet the total exactly, and then there is no note.
        QTest::newRow("exact") << u"20"_s << u"22.30"_s << true << QString();
    }
    void changeComesOnlyFromCash()
    {
        QFETCH(QString, cash);
        QFETCH(QString, card);
        QFETCH(bool, valid);
        QFETCH(QString, changeNote);
        PaymentForm *form = openForm({}, 42.30);
        form->field(PosPaymentMethod::cash)->setText(cash);
        form->field(PosPaymentMethod::card)->setText(card);
        QCOMPARE(form->valid(), valid);
        QCOMPARE(form->payButton()->options().disabled, !valid);
        // The note shows the change even where the form refuses to pay, so it is compared in the
        // invalid rows too.
        QCOMPARE(form->input(PosPaymentMethod::cash)->changeNoteLabel()->text(), changeNote);
    }

    void cashWithChangeLeavesForTheOrders()
    {
        start({}, 42.30);
        PaymentForm *form = open()->form();
        form->field(PosPaymentMethod::cash)->setText(u"50"_s);
        QVERIFY(form->valid());
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        // The message with the change comes before the screen leaves, and the route changes only
        // after it is confirmed.
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QVERIFY(MessageDialogProbe::texts().contains(u"Change 7.70"_s));
        const QList<Row> paid = invoices();
        QCOMPARE(paid.size(), 1);
        QCOMPARE(paid.first().value(u"payment_method"_s).toInt(), enumCode(PosPaymentMethod::cash));
        // The invoice is for the price and not for the 50.00 handed over; the change has a column
        // of its own.
        QCOMPARE(paid.first().value(u"amount"_s).toDouble(), 42.30);
        QCOMPARE(paid.first().value(u"change"_s).toDouble(), 7.70);
        QCOMPARE(_t->engine->order()->status, OrderStatus::paid);
        QVERIFY(MessageDialogProbe::press(u"OK"_s));
        QTRY_COMPARE(routeNow(), routes::orders);
    }

    // Change and tips are whole cents, on the screen and in the invoices, for
    // amounts whose sums doubles do not hold exactly.
    void changeAndTipsAreWholeCents_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QString>("total"); // typed; empty leaves it
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("tipsShown");
        QTest::addColumn<QString>("changeNote");
        QTest::addColumn<double>("change");
        QTest::addColumn<double>("tips");
        // 0.10 + 0.20 is 0.30000000000000004 in doubles. Compared without rounding, this payment
        // would seem to leave change.
        QTest::newRow("0.10 and 0.20 for 0.30")
            << 0.30 << qint64(1) << QString() << u"0.10"_s << u"0.20"_s << u"0"_s << QString() << 0.0 << 0.0;
        QTest::newRow("100 for 83.35") << 83.35 << qint64(1) << QString() << u"100"_s << u"0"_s << u"0"_s
                                       << u" (Change 16.65)"_s << 16.65 << 0.0;
        // Three dishes at 0.15 make 0.45. A total of 0.90 therefore holds 0.45 of tips, and the
        // 1.00 in cash gives 0.10 back.
        QTest::newRow("tips of 0.15 x 3") << 0.15 << qint64(3) << u"0.90"_s << u"1"_s << u"0"_s << u"0.45"_s
                                          << u" (Change 0.10)"_s << 0.10 << 0.45;
        // The total of 1 is 0.30 above the price, all of it tips, and 0.80 + 0.20 pays it without
        // change.
        QTest::newRow("tips on 0.70 paid 0.10 + 0.20 over")
            << 0.70 << qint64(1) << u"1"_s << u"0.80"_s << u"0.20"_s << u"0.30"_s << QString() << 0.0 << 0.30;
    }
    void changeAndTipsAreWholeCents()
    {
        QFETCH(double, price);
        QFETCH(qint64, quantity);
        QFETCH(QString, total);
        QFETCH(QString, cash);
        QFETCH(QString, card);
        QFETCH(QString, tipsShown);
        QFETCH(QString, changeNote);
        QFETCH(double, change);
        QFETCH(double, tips);
        start({.quantity = quantity}, price);
        PaymentForm *form = open()->form();
        // The total goes in before the payment fields, because entering it clears them.
        if (!total.isEmpty())
            form->totalField()->setText(total);
        form->field(PosPaymentMethod::cash)->setText(cash);
        form->field(PosPaymentMethod::card)->setText(card);
        QCOMPARE(form->tipsField()->text(), tipsShown);
        QCOMPARE(form->input(PosPaymentMethod::cash)->changeNoteLabel()->text(), changeNote);
        QVERIFY(form->valid());
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_COMPARE(_t->engine->order()->status, OrderStatus::paid);
        // The message appears only when there is change to give, so the other rows must not wait
        // for it.
        if (change > 0) {
            QTRY_VERIFY(MessageDialogProbe::isShown());
            QVERIFY(MessageDialogProbe::texts().contains(u"Change "_s + QString::number(change, 'f', 2)));
            QVERIFY(MessageDialogProbe::press(u"OK"_s));
        }
        // Exactly the cents: a fuzzy compare would let a binary tail through.
        qint64 storedChange = 0;
        qint64 storedTips = 0;
        for (const Row &invoice : invoices()) {
            const double c = invoice.value(u"change"_s).toDouble();
            const double t = invoice.value(u"tips"_s).toDouble();
            // Rounding to cents and dividing again gives the double nearest to that amount. An
            // equal value has no binary tail; something like 0.30000000000000004 would differ.
            QCOMPARE(c == double(std::llround(c * 100)) / 100, true);
            QCOMPARE(t == double(std::llround(t * 100)) / 100, true);
            // Change and tips may sit on either invoice when cash and card share a payment, so
            // they are added up, in whole cents to keep the sum exact.
            storedChange += std::llround(c * 100);
            storedTips += std::llround(t * 100);
        }
        QCOMPARE(storedChange, std::llround(change * 100));
        QCOMPARE(storedTips, std::llround(tips * 100));
    }

    // The types come in the order of their ids, whatever their methods: the
    // first one takes the amount of an order without a method, Pay records
    // it, and the drawer opens only when that type is cash.
    void typesFollowTheirIds_data()
    {
        QTest::addColumn<QList<PosPaymentMethod>>("types"); // in ascending id
        QTest::newRow("cash has the lower id") << QList {PosPaymentMethod::cash, PosPaymentMethod::card};
        QTest::newRow("card has the lower id") << QList {PosPaymentMethod::card, PosPaymentMethod::cash};
    }

    void typesFollowTheirIds()
    {
        QFETCH(QList<PosPaymentMethod>, types);
        start({.types = types}, 42.30);
        standin::StandinPrinter printer;
        QVERIFY(printer.start());
        PrintQueueControl queue(_t->window->get(), *_t->tree);
        addDrawerPrinter(printer);
        // The provider must keep the order of the ids; the form's own order is checked below.
        QCOMPARE(_t->tree->restaurant().paymentTypes().keys(), types);

        PaymentForm *form = open()->form();
        QCOMPARE(form->offered(), types);
        const PosPaymentMethod first = types.first();
        // An order without a method puts its whole amount on the first type, and the other field
        // stays at 0.
        QTRY_COMPARE(form->field(first)->text(), u"42.30"_s);
        QCOMPARE(form->field(types.last())->text(), u"0"_s);
        QVERIFY(form->valid());
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_COMPARE(_t->engine->order()->status, OrderStatus::paid);
        const QList<Row> paid = invoices();
        QCOMPARE(paid.size(), 1);
        QCOMPARE(paid.first().value(u"payment_method"_s).toInt(), enumCode(first));
        QCOMPARE(paid.first().value(u"amount"_s).toDouble(), 42.30);
        // The receipt reaches the printer; the drawer pulse only with cash.
        const auto pulses = [&printer] { return drawerPulses(printer); };
        QTRY_VERIFY(printer.documentCount() >= 1);
        if (first == PosPaymentMethod::cash)
            QTRY_COMPARE(pulses(), 1);
        settle();
        drainLoads();
        // Counted again after everything pending has run. This catches a pulse that comes late for
        // a card payment, or a second one for cash.
        QCOMPARE(pulses(), first == PosPaymentMethod::cash ? 1 : 0);
    }

    // The form goes while "Pay" is in flight (a settings download drops it):
    // the payment is recorded, and its receipt and cash drawer follow all
    // the same.
    void aPaymentOutlivesItsForm_data()
    {
        QTest::addColumn<PosPaymentMethod>("method");
        QTest::newRow("cash: receipt and drawer") << PosPaymentMethod::cash;
        QTest::newRow("card: receipt") << PosPaymentMethod::card;
    }

    void aPaymentOutlivesItsForm()
    {
        QFETCH(PosPaymentMethod, method);
        start({}, 42.30);
        standin::StandinPrinter printer;
        QVERIFY(printer.start());
        PrintQueueControl queue(_t->window->get(), *_t->tree);
        addDrawerPrinter(printer);
        // A guarded pointer, since the form is deleted further down while the test goes on.
        QPointer<PaymentForm> form = open()->form();
        QTRY_COMPARE(form->receiptChoice(), InvoicePrint::print);
        if (method == PosPaymentMethod::card)
            allOnCard(form);
        QVERIFY(form->valid());
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        // The click has started the payment but the event loop has not run since, so the form
        // disappears in the middle of it. What is still to do must not touch the form.
        delete form;

        QTRY_COMPARE(_t->engine->order()->status, OrderStatus::paid);
        const QList<Row> paid = invoices();
        QCOMPARE(paid.size(), 1);
        // The cash row relies on cash being the first type, which holds the whole amount as soon
        // as the form opens.
        QCOMPARE(paid.first().value(u"payment_method"_s).toInt(), enumCode(method));
        const auto pulses = [&printer] { return drawerPulses(printer); };
        QTRY_VERIFY(printer.documentCount() >= 1);
        // The amount on the paper shows that the receipt is complete, though the form that asked
        // for it is gone.
        QVERIFY(standin::renderEscPos(printer.documents().first(), 48).contains(u"42.30"_s));
        if (method == PosPaymentMethod::cash)
            QTRY_COMPARE(pulses(), 1);
        settle();
        drainLoads();
        QCOMPARE(pulses(), method == PosPaymentMethod::cash ? 1 : 0);
    }

    // A settings download that changes the restaurant's integration reads
    // the order below again: the part payment open over it keeps its units
    // and its form, and is paid as chosen.
    void anIntegrationChangeKeepsAPartPayment()
    {
        start({.units = true}, 20);
        Navigator *navigator = _t->window->get();
        // A real order screen lies under the payment, because it is the page that reads the order
        // again when the integration changes.
        auto *below = new OrderScreen(_t->platform.context, *_t->tree,
            OrderScreenArg {.id = _orderId, .tableId = u"t1"_s}, engineOrderCalls(*_t->tree));
        navigator->pushPage(below);
        QTRY_VERIFY(_t->engine->order() && !_t->engine->loading());
        drainLoads();
        const QList<PosOrderItem> units = _t->engine->singleOutItems();
        QCOMPARE(units.size(), 1);
        // A draft invoice of the single unit; the payment screen finds the units it settles
        // through this id.
        const QString draft
            = runTask(_t->engine->partPaymentInvoice({OrderProvider::unitKey(units.first(), false)}));
        QVERIFY(!draft.isEmpty());
        PaymentScreen *screen = open({.orderId = _orderId, .tableId = u"t1"_s, .invoiceId = draft});
        QPointer<PaymentForm> form = screen->form();
        QVERIFY(form);
        QCOMPARE(form->amount(), 20.0);

        // Changed in the database and then read by the provider, as after a settings download. The
        // order screen reacts to that reading.
        runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET integration = ?"_s,
            {enumCode(RestaurantIntegration::onlinePaymentWithPOS)}));
        runTask(_t->tree->restaurant().getRestaurant());
        QTRY_VERIFY(!_t->engine->loading());
        drainLoads();
        QVERIFY(_t->engine->draftInvoice());
        QCOMPARE(_t->engine->draftInvoice()->id, draft);
        // The guarded pointer would be null had the form been deleted, so this also fails when the
        // screen has built a new form in its place.
        QCOMPARE(screen->form(), form.data());
        QCOMPARE(form->amount(), 20.0);
        form->field(PosPaymentMethod::cash)->setText(u"20"_s);
        QVERIFY(form->valid());
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_COMPARE(_t->engine->items().first().status, OrderItemStatus::paid);
        const QList<Row> paid = runTask(DB::query(u"pos_invoice"_s, {.where = u"status = 1"_s}));
        QCOMPARE(paid.size(), 1);
        QCOMPARE(paid.first().value(u"amount"_s).toDouble(), 20.0);
    }

    void paidOnABarTableOpensTheNextOrder()
    {
        start({.barTable = true}, 10);
        PaymentForm *form = open()->form();
        allOnCard(form);
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_COMPARE(routeNow(), routes::order);
        const QList<Row> open = runTask(
            DB::query(u"pos_order"_s, {.where = u"table_id = ? AND status = 0"_s, .whereArgs = {u"t1"_s}}));
        // Exactly one open order may be on the table: the new one, with another id than the order
        // just paid.
        QCOMPARE(open.size(), 1);
        QVERIFY(open.first().value(u"id"_s).toString() != _orderId);
    }

    // ---- the card terminal ---------------------------------------------------

    void tipsOnTheCard_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("tipsTyped");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("tips");
        // The order is 20.00 with 2.00 of tips. Cash goes towards the tips first, and the card is
        // asked for the tips that are left: 22 on the card is sent as amount 20 and tips 2.
        QTest::newRow("all on card") << u"0"_s << u"22"_s << u"2"_s << 20.0 << 2.0;
        // 10 in cash covers the 2.00 of tips, so the 12 on the card are all amount.
        QTest::newRow("cash covers the tips") << u"10"_s << u"12"_s << u"2"_s << 12.0 << 0.0;
        // 1 in cash covers half of the tips; the card's 21 are sent as 20 and 1.
        QTest::newRow("cash covers part of them") << u"1"_s << u"21"_s << u"2"_s << 20.0 << 1.0;
        // 0.30 - 0.10 is 0.19999999999999998 in doubles.
        QTest::newRow("cents that doubles miss") << u"0.10"_s << u"20.20"_s << u"0.30"_s << 20.0 << 0.2;
    }
    void tipsOnTheCard()
    {
        QFETCH(QString, cash);
        QFETCH(QString, card);
        QFETCH(QString, tipsTyped);
        QFETCH(double, amount);
        QFETCH(double, tips);
        start({.terminal = true}, 20);
        _t->hosts.balancer().state().cardTerminals().script({u"A"_s});
        PaymentForm *form = open()->form();
        // Tips raise the total and with it the payment fields, so they are set before the split
        // between cash and card.
        form->tipsField()->setText(tipsTyped);
        form->field(PosPaymentMethod::cash)->setText(cash);
        form->field(PosPaymentMethod::card)->setText(card);
        QVERIFY(form->valid());
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        // Waits for the request itself; what the terminal answers does not matter to this test.
        QTRY_COMPARE(payCalls(), 1);
        const QJsonObject body = QJsonDocument::fromJson(
            _t->hosts.balancer().requests(u"/auth/dojo-pay/"_s + kCasa).first().body)
                                     .object();
        // Exactly the cents: a fuzzy compare would let a binary tail through
        // to the terminal.
        QCOMPARE(body.value(u"amount"_s).toDouble() == amount, true);
        QCOMPARE(body.value(u"tips"_s).toDouble() == tips, true);
        // The charge has to name the configured terminal and this order, or it would show up at
        // the wrong place.
        QCOMPARE(body.value(u"terminal_id"_s).toString(), kTerminal);
        QCOMPARE(body.value(u"order_id"_s).toString(), _orderId);
        // Nothing is recorded while the terminal works.
        QVERIFY(!form->busy());
    }

    // A card the terminal declined took no money: its tips are no tips
    // received. Paid in cash after it, tips again included, the receipt
    // states the tips and the cash once, on either paper, in each language.
    void aDeclinedCardsTipsAreNotPrintedAsReceived_data()
    {
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("tips");
        QTest::addColumn<QString>("received");
        // The rows combine paper width and language, so the labels are checked both at 48 and at
        // 32 characters a line.
        QTest::newRow("80 mm, English") << false << u"en"_s << u"Tips"_s << u"Received"_s;
        QTest::newRow("58 mm, Spanish") << true << u"es"_s << u"Propina"_s << u"Recibido"_s;
        QTest::newRow("80 mm, Italian") << false << u"it"_s << u"Mancia"_s << u"Ricevuto"_s;
        QTest::newRow("58 mm, English") << true << u"en"_s << u"Tips"_s << u"Received"_s;
    }
    void aDeclinedCardsTipsAreNotPrintedAsReceived()
    {
        QFETCH(bool, narrow);
        QFETCH(QString, language);
        QFETCH(QString, tips);
        QFETCH(QString, received);
        start({.terminal = true}, 20);
        standin::StandinPrinter printer;
        QVERIFY(printer.start());
        PrintQueueControl queue(_t->window->get(), *_t->tree);
        addDrawerPrinter(printer, narrow);
        _t->hosts.balancer().state().cardTerminals().script({u"A"_s, u"F:DECLINED"_s});
        PaymentForm *form = open()->form();
        QTRY_COMPARE(form->receiptChoice(), InvoicePrint::print);
        form->tipsField()->setText(u"2"_s);
        allOnCard(form);
        // 20.00 and the 2.00 of tips, all asked of the terminal.
        QCOMPARE(form->field(PosPaymentMethod::card)->text(), u"22.00"_s);
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_VERIFY(dojo());
        dojo()->setPollInterval(5);
        QTRY_COMPARE(dojo()->state(), u"pay_finish"_s);
        dojo()->leftButton()->click();
        QTRY_VERIFY(!dojo());
        // The attempt stays on record, declined, with the tips it asked for
        // (written once the engine has the terminal's answer, which may come
        // after the dialog closed).
        QTRY_COMPARE(invoices().value(0).value(u"status"_s).toInt(), enumCode(InvoiceStatus::removed));
        const QList<Row> attempt = invoices();
        QCOMPARE(attempt.size(), 1);
        QCOMPARE(attempt.first().value(u"tips"_s).toDouble(), 2.0);

        // The guest pays cash, with the tips again.
        form->tipsField()->setText(u"2"_s);
        form->field(PosPaymentMethod::card)->setText(u"0"_s);
        form->field(PosPaymentMethod::cash)->setText(u"22"_s);
        QCOMPARE(form->totalField()->text(), u"22.00"_s);
        QVERIFY(form->valid());
        // Switched just before paying, so that the receipt is written in the row's language.
        AppLocalizations::setCurrent(QLocale(language));
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_COMPARE(_t->engine->order()->status, OrderStatus::paid);
        QTRY_VERIFY(printer.documentCount() >= 1);
        const QString receipt = standin::renderEscPos(printer.documents().first(), narrow ? 32 : 48);
        // One row with 2.00 is expected. Counting the declined attempt would print a second row or
        // a sum of 4.00, and either differs from this list.
        QVERIFY2(receiptRows(receipt, tips) == QStringList {tips + u" 2.00"_s}, qPrintable(receipt));
        QVERIFY2(
            receiptRows(receipt, received) == QStringList {received + u" Cash 22.00"_s}, qPrintable(receipt));
    }

    void terminalInvoiceStoredFirstThenPaid()
    {
        start({.terminal = true}, 25);
        _t->hosts.balancer().state().cardTerminals().script({u"A"_s, u"A"_s, u"S:APPROVED"_s});
        PaymentForm *form = open()->form();
        allOnCard(form);
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_VERIFY(dojo());
        dojo()->setPollInterval(5);
        // The invoice has to be on record while the dialog is still up, so that a charge cannot be
        // lost if the till stops before the answer.
        QTRY_COMPARE(invoices().size(), 1);
        // sync_date is 1 while the charge is open and 0 once the payment is recorded, as checked
        // again at the end.
        QCOMPARE(invoices().first().value(u"sync_date"_s).toLongLong(), 1);
        QTRY_COMPARE(dojo()->state(), u"pay_finish"_s);
        QVERIFY(dojo()->shownLines().contains(u"Transaction has been successful."_s));
        QCOMPARE(dojo()->rightButton()->text(), u"Continue"_s);
        dojo()->rightButton()->click();
        QTRY_COMPARE(_t->engine->order()->status, OrderStatus::paid);
        const QList<Row> paid = invoices();
        // Still one invoice: the stored attempt itself becomes the paid invoice, and no second one
        // is added.
        QCOMPARE(paid.size(), 1);
        QCOMPARE(paid.first().value(u"sync_date"_s).toLongLong(), 0);
        QCOMPARE(paid.first().value(u"status"_s).toInt(), enumCode(InvoiceStatus::paid));
        QTRY_COMPARE(routeNow(), routes::orders);
    }

    // A percent discount is of what the payment is for, before the card
    // charge it records: the terminal is asked for the amount the order is
    // then stored paid with, whether the charge is recorded at once or after
    // a failed recording, while it waits approved.
    void aPercentDiscountOnTheCardIsWhatTheTerminalCharged_data()
    {
        QTest::addColumn<bool>("recordingFailsFirst");
        QTest::newRow("recorded at once") << false;
        QTest::newRow("recorded after a failed recording") << true;
    }
    void aPercentDiscountOnTheCardIsWhatTheTerminalCharged()
    {
        QFETCH(bool, recordingFailsFirst);
        start({.terminal = true, .specialDiscount = true}, 50);
        _t->hosts.balancer().state().cardTerminals().script({u"A"_s, u"S:APPROVED"_s});
        // The trigger makes the database refuse the update that would mark the order paid, so the
        // charge succeeds and its recording fails.
        if (recordingFailsFirst)
            runTask(
                DB::rawUpdate(u"CREATE TRIGGER refuse_paid BEFORE UPDATE ON pos_order WHEN NEW.status = 3 "
                              u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s));
        PaymentForm *form = open()->form();
        type(
            form, [form] { form->focusDiscount(); }, u"10"_s);
        // 10 % of 50.00 is 5.00. The card field then takes the 45.00 that remain.
        QCOMPARE(form->totalField()->text(), u"45.00"_s);
        allOnCard(form);
        QCOMPARE(form->field(PosPaymentMethod::card)->text(), u"45.00"_s);
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_VERIFY(dojo());
        dojo()->setPollInterval(5);
        QTRY_COMPARE(dojo()->state(), u"pay_finish"_s);
        dojo()->rightButton()->click();
        if (recordingFailsFirst) {
            QTRY_VERIFY(!form->busy() && !dojo());
            // The form holds on to the approved charge; the next tap on Pay records it and does
            // not go to the terminal again.
            QVERIFY(form->keptTerminalInvoice());
            // The charge waits approved; the form still counts it as this
            // payment's.
            QCOMPARE(form->amount(), 50.0);
            QCOMPARE(form->totalField()->text(), u"45.00"_s);
            runTask(DB::rawUpdate(u"DROP TRIGGER refuse_paid"_s));
            QVERIFY(form->valid());
            QTest::mouseClick(form->payButton(), Qt::LeftButton);
        }
        QTRY_COMPARE(_t->engine->order()->status, OrderStatus::paid);
        // One request in both rows, also in the one that taps Pay twice.
        QCOMPARE(payCalls(), 1);
        const QJsonObject body = QJsonDocument::fromJson(
            _t->hosts.balancer().requests(u"/auth/dojo-pay/"_s + kCasa).first().body)
                                     .object();
        QCOMPARE(body.value(u"amount"_s).toDouble(), 45.0);
        const QList<Row> paid = invoices();
        QCOMPARE(paid.size(), 1);
        QCOMPARE(paid.first().value(u"amount"_s).toDouble(), 45.0);
        QCOMPARE(paid.first().value(u"sync_date"_s).toLongLong(), 0);
        // The line carries 5.00 of discount, which with the 45.00 charged makes up the 50.00.
        // Nothing is due and nothing overpaid.
        QCOMPARE(runTask(DB::query(u"pos_order_item"_s)).first().value(u"discount"_s).toDouble(), 5.0);
        QCOMPARE(_t->engine->totalDue(), 0.0);
        QCOMPARE(_t->engine->overpaid(), 0.0);
    }

    void aFailedRecordingNeverChargesTheCardTwice()
    {
        start({.terminal = true}, 25);
        _t->hosts.balancer().state().cardTerminals().script({u"S"_s});
        // The order's paid status cannot be written for now.
        runTask(DB::rawUpdate(u"CREATE TRIGGER refuse_paid BEFORE UPDATE ON pos_order WHEN NEW.status = 3 "
                              u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s));
        PaymentForm *form = open()->form();
        // Returns with the dialog closed and the form idle, although the trigger has kept the
        // payment from being recorded.
        payAllOnTheTerminal(form);
        QCOMPARE(_t->engine->order()->status, OrderStatus::isNew);
        QVERIFY(form->keptTerminalInvoice());
        // The form still asks for the whole order, and pays it with the
        // card payment already made.
        QCOMPARE(form->amount(), 25.0);
        // The charge already made covers the whole amount, so the form can pay without a new
        // entry.
        QVERIFY(form->valid());
        // From here on the database accepts the paid status, and the second tap can finish what
        // the first could not.
        runTask(DB::rawUpdate(u"DROP TRIGGER refuse_paid"_s));
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_COMPARE(_t->engine->order()->status, OrderStatus::paid);
        // The proof that the guest is not charged again: two taps on Pay, one request to the
        // terminal.
        QCOMPARE(payCalls(), 1);
        QVERIFY(!dojo());
        const QList<Row> paid = invoices();
        QCOMPARE(paid.size(), 1);
        QCOMPARE(paid.first().value(u"sync_date"_s).toLongLong(), 0);
    }

    // A card charge the terminal approved waits to be recorded (the first
    // record failed): the payment of the whole order resumes from it, and a
    // customer with fiscal data may still have the detailed receipt.
    void theDetailedReceiptIsOfferedWhileAnApprovedChargeWaits()
    {
        // The bonus of 1 is there to get a customer created. The bonus is not among the payment
        // types, so the form does not offer it.
        start({.terminal = true, .bonus = 1}, 25);
        // Gives the customer fiscal data before the order is opened, because the detailed receipt
        // is offered on account of it.
        runTask(DB::rawUpdate(
            u"UPDATE pos_client SET tax_id = ? WHERE id = ?"_s, {u"B95123456"_s, u"client-1"_s}));
        // Nothing listens at this printer. It is set up because without a receipt printer the
        // choice would fall back to "do not print".
        PrinterSettings receipts;
        receipts.id = 1;
        receipts.printer = true;
        receipts.printerType = PrinterType::wifi;
        receipts.printerWifi = u"127.0.0.1"_s;
        QVERIFY(runTask(_t->tree->restaurant().savePrinterConfig(receipts)));
        runTask(_t->tree->restaurant().getPrinterConfig(true));
        _t->hosts.balancer().state().cardTerminals().script({u"S"_s});
        runTask(DB::rawUpdate(u"CREATE TRIGGER refuse_paid BEFORE UPDATE ON pos_order WHEN NEW.status = 3 "
                              u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s));
        PaymentForm *form = open()->form();
        // Captures the variable and not the form it points to, so the same check serves the second
        // form once it is assigned below. A form without a visible chooser counts as not offering
        // the receipt.
        const auto detailedOffered = [&form] {
            for (PaymentPrintDropdown *chooser : form->findChildren<PaymentPrintDropdown *>()) {
                if (chooser->isVisibleTo(form))
                    return chooser->isEnabled(InvoicePrint::extended);
            }
            return false;
        };
        QVERIFY(detailedOffered());
        payAllOnTheTerminal(form);
        QVERIFY(form->keptTerminalInvoice());
        QCOMPARE(form->amount(), 25.0);
        // The cashier comes back to the payment: it resumes from the charge.
        PaymentForm *again = open()->form();
        // A new form and not the first one: the waiting charge has to be found from what is
        // stored, since nothing is handed over between the two.
        QVERIFY(again && again != form);
        QVERIFY(again->keptTerminalInvoice());
        QCOMPARE(again->amount(), 25.0);
        form = again;
        QVERIFY(detailedOffered());
        runTask(DB::rawUpdate(u"DROP TRIGGER refuse_paid"_s));
    }

    void terminalRefusals_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");
        // An empty answer stands for no network; the test turns it into the offline state and the
        // server is never asked.
        QTest::newRow("offline") << QByteArray()
                                 << u"The POS is offline. Check your network and try again or continue "
                                    u"without terminal."_s;
        QTest::newRow("credentials") << QByteArray(R"({"status":"error","errors":["wrong:credential"]})")
                                     << u"Invalid terminal credentials"_s;
        QTest::newRow("other refusal") << QByteArray(R"({"status":"error","errors":["terminal:busy"]})")
                                       << u"Unable to send transaction to terminal"_s;
    }
    // The server started a transaction but sent no invoice of it: the
    // attempt is kept under that transaction and the terminal is asked.
    void startWithoutAnInvoice()
    {
        // The answer says ok and gives the transaction id p-1 but no invoice, so the till has to
        // make its own record.
        start({.terminal = true}, 20);
        _t->hosts.balancer().setFault(u"/auth/dojo-pay/"_s + kCasa,
            standin::Fault::answer(200, R"({"status":"ok","id":"p-1"})", "application/json"));
        PaymentForm *form = open()->form();
        allOnCard(form);
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_VERIFY(dojo() && dojo()->state() == u"pay_check"_s);
        const QList<Row> kept = invoices();
        QCOMPARE(kept.size(), 1);
        // The transaction id ties the stored attempt to the charge. Without it the till could not
        // ask later how that charge ended.
        QCOMPARE(kept.first().value(u"tx_id"_s).toString(), u"p-1"_s);
        QCOMPARE(kept.first().value(u"status"_s).toInt(), enumCode(InvoiceStatus::isNew));
        QVERIFY(_t->engine->unresolvedCardAttempt());
    }
    void terminalRefusals()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, shown);
        start({.terminal = true}, 20);
        // The network state follows from the row: empty answer, offline.
        _online = !answer.isEmpty();
        _t->hosts.balancer().setFault(
            u"/auth/dojo-pay/"_s + kCasa, standin::Fault::answer(200, answer, "application/json"));
        PaymentForm *form = open()->form();
        allOnCard(form);
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
        QTRY_VERIFY(dojo() && dojo()->shownLines().contains(shown));
        QVERIFY(dojo()->shownLines().contains(u"Proceed with the order payment without terminal?"_s));
        QCOMPARE(dojo()->leftButton()->text(), u"Cancel"_s);
        QCOMPARE(dojo()->rightButton()->text(), u"Continue"_s);
        // Giving up leaves the form as it was.
        dojo()->leftButton()->click();
        QTRY_VERIFY(!dojo());
        QVERIFY(!form->busy());
        // After Cancel the amount is still on the card field, no invoice is left behind and the
        // form is idle, so the cashier can try again or choose another method.
        QCOMPARE(form->field(PosPaymentMethod::card)->text(), u"20.00"_s);
        QVERIFY(invoices().isEmpty());
        // Offline is noticed before anything is sent, so there is no request; the refusals by the
        // server come after exactly one.
        QCOMPARE(payCalls(), _online ? 1 : 0);
    }

    // ---- closing without payment ---------------------------------------------

    void closeViewAsksWaitersForThePin_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<qint64>("pass");
        QTest::addColumn<bool>("asked");
        // The PIN is asked when two things meet: the role is waiter and pass_close_order is not 0.
        // The other rows change one of them each.
        QTest::newRow("waiter, asked") << Role::waiter << qint64(100) << true;
        QTest::newRow("waiter, not asked") << Role::waiter << qint64(0) << false;
        QTest::newRow("owner") << Role::owner << qint64(100) << false;
    }
    void closeViewAsksWaitersForThePin()
    {
        QFETCH(Role, role);
        QFETCH(qint64, pass);
        QFETCH(bool, asked);
        PaymentForm *form = openForm({.role = role, .config = {{u"pass_close_order"_s, pass}}}, 10);
        QCOMPARE(form->closeButton()->text(), u"X"_s);
        QTest::mouseClick(form->closeButton(), Qt::LeftButton);
        settle();
        QCOMPARE(DialogGuard::form().isSet(), asked);
        // Without a PIN the form switches to its closing view at once; with one it stays as it was
        // until the PIN is given.
        QCOMPARE(form->closeMode(), !asked);
        if (asked) {
            const QStringList texts = [] {
                QStringList found;
                for (const QLabel *l : DialogGuard::form().route()->findChildren<QLabel *>())
                    found.append(l->text());
                return found;
            }();
            QVERIFY(texts.contains(u"Enter authorization PIN"_s));
        }
    }

    void closingLeads_data()
    {
        QTest::addColumn<OrderCloseReason>("reason");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("newOrders");
        QTest::addColumn<bool>("refuseNext"); // the store refuses the next order
        QTest::addColumn<bool>("tablesUnread"); // the tables cannot be read when leaving
        // All rows use a bar-mode table, where closing may open the next order. The route and the
        // number of new orders show whether it did.
        QTest::newRow("guest left: the next order")
            << OrderCloseReason::guestLeft << routes::order << 1 << false << false;
        QTest::newRow("cash shift closed: no next order")
            << OrderCloseReason::shiftClosed << routes::orders << 0 << false << false;
        QTest::newRow("guest left, next order refused: closed, and said")
            << OrderCloseReason::guestLeft << routes::orders << 0 << true << false;
        QTest::newRow("guest left, tables unreadable: closed, left, and said")
            << OrderCloseReason::guestLeft << routes::orders << 0 << false << true;
    }
    void closingLeads()
    {
        QFETCH(OrderCloseReason, reason);
        QFETCH(QString, route);
        QFETCH(int, newOrders);
        QFETCH(bool, refuseNext);
        QFETCH(bool, tablesUnread);
        PaymentForm *form = openForm({.barTable = true}, 10);
        if (refuseNext)
            runTask(DB::rawUpdate(u"CREATE TRIGGER refuse_order BEFORE INSERT ON pos_order "
                                  u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s));
        // The default role is manager, so the closing view opens without a PIN.
        form->askToggleClose();
        QVERIFY(form->closeMode());
        QList<PaymentRadio *> radios = form->findChildren<PaymentRadio *>();
        QCOMPARE(radios.size(), 4); // "Cash shift closed" on a bar-mode table
        if (tablesUnread) {
            // No table known when the form leaves, and none can be read.
            runTask(DB::rawUpdate(u"DELETE FROM pos_table"_s));
            // Reading the emptied table leaves the provider without tables. Renaming it afterwards
            // makes each later read fail, so the form can neither know the table nor look it up.
            runTask(_t->tree->restaurant().getTables());
            QVERIFY(_t->tree->restaurant().tableMap().isEmpty());
            runTask(DB::rawUpdate(u"ALTER TABLE pos_table RENAME TO pos_table_unread"_s));
            settle();
        }
        // Searched again because the form may have changed with the tables, which would leave the
        // earlier pointers stale.
        radios = form->findChildren<PaymentRadio *>();
        for (PaymentRadio *radio : radios) {
            if (radio->value() == reason)
                QTest::mouseClick(radio, Qt::LeftButton);
        }
        QCOMPARE(form->closeReason(), reason);
        auto *confirm = form->findChild<SmallButton *>(u"confirmClose"_s);
        QVERIFY(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(routeNow(), route);
        const Row closed
            = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {_orderId}})).first();
        // The order is closed with its reason in every row, also when the next order or the tables
        // fail; those failures come after the closing and do not undo it.
        QCOMPARE(closed.value(u"status"_s).toInt(), enumCode(OrderStatus::removed));
        QCOMPARE(closed.value(u"close_reason"_s).toInt(), enumCode(reason));
        const QList<Row> next = runTask(
            DB::query(u"pos_order"_s, {.where = u"table_id = ? AND status = 0"_s, .whereArgs = {u"t1"_s}}));
        QCOMPARE(next.size(), newOrders);
        if (refuseNext) {
            QVERIFY(SnackBar::current(_t->window->get()));
            // The expected text comes from the same function as the message, so a new wording does
            // not break this check.
            QCOMPARE(SnackBar::current(_t->window->get())->text(), nextBarOrderFailedText());
        }
        if (tablesUnread) {
            QVERIFY(SnackBar::current(_t->window->get()));
            QCOMPARE(
                SnackBar::current(_t->window->get())->text(), u"An error occured while recieving data"_s);
        }
    }
};

QTEST_MAIN(TestPaymentScreen)
#include "tst_payment_screen.moc"

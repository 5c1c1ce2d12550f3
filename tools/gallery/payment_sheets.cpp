/*
 * Draws the payment screen in six states: cash typed in, closing, change due, terminal offline,
 * overpaid, and a card payment with an unknown outcome. Four of them start from the plain
 * PaymentWorld order and differ in the Navigator step that acts on the loaded form; the other two
 * add an invoice row before the screen is built. The steps need a finished form, so the sheets
 * wait on formShown(), or on attemptAsked() where a question must appear as well.
 */
#include "db/db.h"
#include "gallery.h"
#include "helpers/async.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_invoice.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/payment/payment_dojo.h"
#include "screens/payment/payment_form.h"
#include "screens/payment/payment_screen.h"
#include "services/app_context.h"
#include "sheet_setup.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

const QString kRestaurant = u"gallery-payment"_s;

// Lets queued queries and the events they post run through, four times over, since handling one
// result can start the next query. It does not report whether work is left.
void drain()
{
    for (int i = 0; i < 4; ++i) {
        QCoro::waitFor(DB::rawQuery({}, u"SELECT 1"_s));
        QCoreApplication::sendPostedEvents();
    }
}

// A restaurant with cash, card and bonus payment types and the payment
// discount on, a customer with a bonus balance, a bar-mode table and an
// order of three lines on it, in a private database; nothing synchronises.
struct PaymentWorld
{
    AppContext context;
    ProviderTree *tree = nullptr;
    QString orderId;

    PaymentWorld()
    {
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Trattoria"_s;
        restaurant.currency = u"EUR"_s;
        restaurant.country = u"ES"_s;
        // The discount switch sits in a column filled here with JSON text, so it is added to the
        // finished row rather than set on the model.
        Row restaurantRow = restaurant.toJsonDB();
        restaurantRow.insert(u"experimental"_s, u"{\"special_discount\":true}"_s);
        runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurantRow}));
        runToEnd(DB::insertRows(u"pos_config"_s, {{{u"id"_s, u"c1"_s}, {u"restaurant_id"_s, kRestaurant}}}));
        QList<Row> types;
        qint64 id = 1;
        // A braced list in a range loop needs one common type, so the pairs must deduce alike. The
        // ids count up with the loop: cash 1, card 2, bonus 3.
        for (const auto &[method, name] : {std::pair {PosPaymentMethod::cash, u"Cash payment"_s},
                 std::pair {PosPaymentMethod::card, u"Card payment"_s},
                 std::pair {PosPaymentMethod::bonus, u"Club points"_s}}) {
            types.append({{u"id"_s, id++}, {u"restaurant_id"_s, kRestaurant},
                {u"payment_method"_s, enumCode(method)}, {u"name"_s, name}, {u"display_pos"_s, 1}});
        }
        runToEnd(DB::insertRows(u"pos_payment_type"_s, types));
        // Area first, then the table that names it as a1; the order below sits on that table and
        // belongs to client cl1.
        runToEnd(DB::insertRows(u"pos_area"_s,
            {{{u"id"_s, u"a1"_s}, {u"restaurant_id"_s, kRestaurant}, {u"name"_s, u"Terrace"_s}}}));
        runToEnd(DB::insertRows(u"pos_table"_s,
            {{{u"id"_s, u"t1"_s}, {u"restaurant_id"_s, kRestaurant}, {u"name"_s, u"Table 4"_s},
                {u"area_id"_s, u"a1"_s}, {u"enable_bar_mode"_s, 1}}}));
        runToEnd(DB::insertRows(u"pos_client"_s,
            {{{u"id"_s, u"cl1"_s}, {u"restaurant_id"_s, kRestaurant}, {u"first_name"_s, u"Giulia"_s},
                {u"bonus_account"_s, 50.0}}}));
        runToEnd(DB::insertRows(u"pos_loyalty_config"_s,
            {{{u"id"_s, u"l1"_s}, {u"restaurant_id"_s, kRestaurant}, {u"max_percent"_s, 20.0}}}));

        PosOrder order(newTimeUuid());
        order.restaurantId = kRestaurant;
        order.tableId = u"t1"_s;
        order.clientId = u"cl1"_s;
        order.code = u"T-12"_s;
        order.created = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        runToEnd(DB::insertRows(u"pos_order"_s, {order.toJsonDB()}));
        orderId = order.id;
        // The prices need their decimal point, as in 6.0, because the tuples must all have the
        // same type. The lines add up to 12.5 + 2 × 6.0 + 2.5 = 27.0, the sum to compare with the
        // amounts used by the sheets.
        for (const auto &[name, price, quantity] : {std::tuple {u"Spaghetti alla carbonara"_s, 12.5, 1},
                 std::tuple {u"Tiramisù"_s, 6.0, 2}, std::tuple {u"Acqua frizzante"_s, 2.5, 1}}) {
            PosOrderItem item(u"m"_s, name, price, quantity, 1);
            item.orderId = order.id;
            item.restaurantId = kRestaurant;
            item.localId = newTimeUuid();
            runToEnd(DB::insertRows(u"pos_order_item"_s, {item.toJsonDB()}));
        }

        PosSession session;
        session.id = u"u-manager"_s;
        session.roleId = Role::manager;
        session.token = u"gallery"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;
        ProviderTree::Options options;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        // With this link cut, a session change no longer calls updateSync, so the order stays as
        // inserted.
        QObject::disconnect(&tree->session(), &SessionProvider::changed, tree, &ProviderTree::updateSync);
        OrderProvider &engine = OrderProvider::addTo(*tree, context.clock());
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        engine.setSession(session);
        // Synchronised just now: the bonus may be used.
        PosSync orders;
        // The present moment in milliseconds, unlike the fixed 1 of the settings mark, because
        // here the age of the mark counts.
        orders.syncDate = QDateTime::currentMSecsSinceEpoch();
        orders.syncType = PosSync::kOrders;
        orders.restaurantId = kRestaurant;
        engine.setLastSync(orders);
        drain();
        // These loads are run to their end and followed by a drain, so that the payment screen
        // finds its payment types, tables and loyalty settings.
        runToEnd(tree->restaurant().getRestaurant());
        runToEnd(tree->restaurant().getTables());
        runToEnd(tree->restaurant().getPaymentTypes());
        runToEnd(tree->restaurant().getLoyaltyConfig());
        tree->restaurant().posConfig();
        drain();
    }
};

PaymentWorld &world()
{
    return perSheet<PaymentWorld>();
}

// Both ids must match the rows of the world: the order was stored on table t1.
PaymentScreen *paymentScreen()
{
    PaymentWorld &w = world();
    return new PaymentScreen(w.context, *w.tree, {.orderId = w.orderId, .tableId = u"t1"_s});
}

// The cast is tested first because the later checks use its pointer, and form() is tested because
// the sheets' steps act on the form.
bool formShown(QWidget *page)
{
    auto *screen = qobject_cast<PaymentScreen *>(page);
    return screen && !screen->loading() && screen->form();
}

// The question about a lost card answer comes once the attempt and its
// terminal are read, after the form itself.
bool attemptAsked(QWidget *page)
{
    if (!formShown(page))
        return false;
    // The cast needs no check of its own, since formShown() has just passed for this page. Both
    // widgets are looked up by object name, so renaming them in the form would keep this test
    // false.
    const QWidget *box
        = qobject_cast<PaymentScreen *>(page)->form()->findChild<QWidget *>(u"cardAttemptBox"_s);
    const QWidget *answer = box ? box->findChild<QWidget *>(u"cardAttemptCharged"_s) : nullptr;
    // isVisibleTo() asks about visibility relative to the page, so it can be true even while the
    // page itself is not on screen.
    return answer && answer->isVisibleTo(page);
}

// Null when the current page is not a payment screen or has no form; the callers test for that and
// then do nothing.
PaymentForm *formOf(Navigator *navigator)
{
    auto *screen = qobject_cast<PaymentScreen *>(navigator->currentPage());
    return screen ? screen->form() : nullptr;
}

// The card-terminal dialog of a till that has lost its network (every
// sheet's terminal is offline).
void offlineTerminal(Navigator *navigator)
{
    auto *dojo = new PaymentDojo({.dojoTerminalID = u"tid-bar-01"_s,
                                     .orderId = world().orderId,
                                     .amount = 20,
                                     .tips = 2,
                                     .currency = u"EUR"_s},
        {.restaurantId = kRestaurant});
    PaymentDojo::show(
        navigator->currentPage(),
        [] { return QCoreApplication::translate("quelby::PaymentForm", "Dojo payment"); }, dojo);
    // Turns the event loop until the dialog reports offline, for about three seconds at most;
    // after that the step returns whatever the state is.
    QDeadlineTimer deadline(3000);
    while (dojo->state() != u"offline"_s && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The order with more received than it costs: a card charge approved after
// another till took cash for it.
PaymentScreen *overpaidScreen()
{
    // world() comes first because it fills the database that the invoice goes into; the screen is
    // made last, so that its first load already sees the invoice.
    PaymentWorld &w = world();
    PosInvoice paid = PosInvoice::makeNew(kRestaurant, u"t1"_s, w.orderId, u"u-manager"_s, 0,
        QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
    paid.paymentMethod = PosPaymentMethod::card;
    // 40 against lines worth 27.0 leaves 13.0 too much.
    paid.amount = 40;
    paid.status = InvoiceStatus::paid;
    paid.paidDate = paid.created;
    runToEnd(DB::insertRows(u"pos_invoice"_s, {paid.toJsonDB()}));
    return paymentScreen();
}

// The order with a card payment whose answer was lost with the program: the
// cashier is asked whether the card was charged.
PaymentScreen *lostCardAnswerScreen()
{
    PaymentWorld &w = world();
    PosInvoice attempt = PosInvoice::makeNew(kRestaurant, u"t1"_s, w.orderId, u"u-manager"_s, 0,
        QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
    // The attempt has no code, and no paid status or paid date is set on it, which sets it apart
    // from the finished payment in overpaidScreen().
    attempt.code.clear();
    attempt.paymentMethod = PosPaymentMethod::card;
    attempt.amount = 29;
    attempt.syncDate = 1;
    Row row = attempt.toJsonDB();
    row.insert(u"dojo_pay_id"_s, u"tid-bar-01"_s);
    runToEnd(DB::insertRows(u"pos_invoice"_s, {row}));
    return paymentScreen();
}

} // namespace

QList<Sheet> paymentSheets()
{
    return {
        alsoSmall({u"payment_screen"_s, [] { return paymentScreen(); },
            [](Navigator *navigator) {
                if (PaymentForm *form = formOf(navigator)) {
                    // The field needs the focus before the keys are sent. The digits come one at a
                    // time: 5, then 0, makes 50 in cash, 23 more than the lines cost.
                    form->focusField(PosPaymentMethod::cash);
                    form->keyPressed(u"5"_s);
                    form->keyPressed(u"0"_s);
                }
            },
            formShown}),
        {u"payment_close"_s, [] { return paymentScreen(); },
            [](Navigator *navigator) {
                if (PaymentForm *form = formOf(navigator))
                    form->toggleClose();
            },
            formShown},
        {u"payment_change"_s, [] { return paymentScreen(); },
            [](Navigator *navigator) {
                // The change is passed in as a fixed 7.7 without a payment being made, so it need
                // not agree with the order's sum.
                if (auto *screen = qobject_cast<PaymentScreen *>(navigator->currentPage()))
                    screen->onPaidWithChange(7.7, {.isBack = true});
            },
            formShown, {.message = true}},
        {u"payment_terminal_offline"_s, [] { return paymentScreen(); }, offlineTerminal, formShown},
        {u"payment_overpaid"_s, [] { return overpaidScreen(); }, {}, formShown},
        {u"payment_card_answer_lost"_s, [] { return lostCardAnswerScreen(); }, {}, attemptAsked},
    };
}

} // namespace quelby::gallery

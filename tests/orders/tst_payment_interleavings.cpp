// The card payment road (the whole order, one bill of a split, or a part
// payment) with a synchronisation round (upload, merge, reload) landing
// wherever it waits, against a stand-in card terminal that approves,
// declines, never decides, times out or answers slowly, and a cashier who
// gives up, retries after a failed recording, leaves and comes back, or whose
// program is restarted. After each case the money adds up: what the terminal
// took plus the cash handed over is what the paid invoices hold and what the
// order shows as paid, the order is paid exactly when they cover it, every
// paid invoice reaches the server exactly once, and the database holds what
// the engine holds.
//
// The card path also runs in a child process killed (kill -9) at each of its
// wait points, with the terminal deciding while the till is down; with the
// order paid or made smaller elsewhere while the terminal decides; with a
// close without payment after an approved charge that was not recorded; and
// with the server echoing a started card payment as paid, or bringing the
// invoice of a start whose answer the till lost; and with a line another till
// added while this one was away, which the order open here takes and pays.
#include "db/db.h"
#include "helpers/async.h"
#include "message_dialog_probe.h"
#include "models/helpers/json.h"
#include "models/helpers/round_double.h"
#include "network/dojo_api.h"
#include "network/network.h"
#include "order_fixture.h"
#include "order_provider_test.h"
#include "order_terminal.h"
#include "orders/order_provider.h"
#include "providers/history_provider.h"
#include "restaurant_fixture.h"
#include "row_shard.h"
#include "screens/history/history_receipt_payment_row.h"
#include "screens/payment/payment_dojo.h"
#include "screens/payment/payment_form.h"
#include "screens/payment/payment_screen.h"
#include "sign_in_controls.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/order_screen_arg.h"
#include "widget/overlay_route.h"
#include "widget/payment_screen_arg.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/text_controller.h"

#include "standin_card_terminals.h"
#include "standin_restaurants.h"
#include "standin_state.h"
#include "standin_sync.h"

#include <QApplication>
#include <QCoroTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include <csignal>
#include <unistd.h>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// A restaurant the stand-in knows, with a card terminal.
const QString kCasa = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kTerminal = u"tid-bar-01"_s;
const QString kOrdersPath = u"/pos/sync-pos-orders/"_s + kCasa;
const QString kToken = u"test-token"_s;
// Set in the child process of the kill rows: the documents directory, the
// order, and the wait point where the child is killed.
const char *const kChildDocs = "QUELBY_CARD_CHILD_DOCS";
const char *const kChildOrder = "QUELBY_CARD_CHILD_ORDER";
const char *const kChildPoint = "QUELBY_CARD_CHILD_POINT";
// The bound of a wait on what the restarted till does after the child: its
// writes and its questions to the terminal, which many test programs at once
// can slow to seconds. Each wait ends with its event; the bound only ends a
// wait whose event never comes.
constexpr int kRestartWaitMs = 60000;

// Where the payment waits when the round lands: the split or the part
// payment that makes the bill, the card dialog, the terminal's answer, the
// payment's recording.
enum class Stage { bill, dialog, answer, payment };
// What the terminal and the cashier do.
enum class Outcome {
    approved,
    slowApproved,
    declined,
    cancelled,
    timedOut,
    failedRecord, // approved, then the recording fails once and is retried
    leaveReturn, // approved, the recording fails, the cashier leaves and comes back
    restart, // approved, then the program ends before the cashier goes on
};
// What is paid by card: the whole order, an equal bill, a bill of the units
// one guest had, or units chosen for a part payment.
enum class Kind { whole, share, personShare, part };
// When the server's copy of the order brings the invoice of a card start
// whose answer the till lost: not at all, before the cashier says whether
// the card was charged, or after.
enum class ServerCopy { none, beforeWord, afterWord };

bool approves(Outcome o)
{
    return o != Outcome::declined && o != Outcome::cancelled && o != Outcome::timedOut;
}

} // namespace

using PaymentWrite = std::function<QCoro::Task<>(OrderProvider &, const PosInvoice &)>;
using WriteSeen = std::function<bool(const OrderProvider &, const PosInvoice &)>;

Q_DECLARE_METATYPE(PaymentWrite)
Q_DECLARE_METATYPE(WriteSeen)
Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(ServerCopy)
Q_DECLARE_METATYPE(OrderCloseReason)
Q_DECLARE_METATYPE(PosPaymentMethod)

class TestPaymentInterleavings : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    std::unique_ptr<SyncProvider> _sync;
    QString _orderId;
    double _cash = 0; // handed over by the guests
    QPointer<PaymentScreen> _screen;

    void start(const QList<PosOrderItem> &lines = {OrderTerminal::unitLine(u"Menu"_s, 10, 2)})
    {
        _t = std::make_unique<OrderTerminal>(QSize(1280, 800));
        _t->restaurantId = kCasa;
        _t->hosts.signIn();
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
        _t->signIn(Role::manager);
        insertRows(u"pos_payment_type"_s,
            {{{u"id"_s, 1}, {u"restaurant_id"_s, kCasa}, {u"payment_method"_s, 1}, {u"name"_s, u"Cash"_s},
                 {u"display_pos"_s, 1}},
                {{u"id"_s, 2}, {u"restaurant_id"_s, kCasa}, {u"payment_method"_s, 2}, {u"name"_s, u"Card"_s},
                    {u"display_pos"_s, 1}}});
        Row restaurant = runTask(DB::query(u"pos_restaurant"_s)).first();
        restaurant.insert(u"dojo_enabled"_s, 1);
        insertRows(u"pos_restaurant"_s, {restaurant});
        insertRows(u"pos_params"_s,
            {{{u"name"_s, u"dojo_terminal"_s}, {u"value"_s, kTerminal}, {u"restaurant_id"_s, QString()}}});
        insertRows(u"pos_table"_s, {{{u"id"_s, u"t1"_s}, {u"restaurant_id"_s, kCasa}, {u"name"_s, u"T1"_s}}});
        insertRows(u"pos_cash_shift"_s,
            {{{u"lid"_s, u"shift-1"_s}, {u"restaurant_id"_s, kCasa}, {u"is_open"_s, 1},
                {u"start_date"_s, u"2024-05-01 08:00:00"_s}}});
        // This terminal has synchronised before.
        PosSync mark = syncMark(_t->clock.now().toMSecsSinceEpoch() - 60'000, PosSync::kOrders);
        mark.restaurantId = kCasa;
        runTask(DB::insert(u"pos_sync"_s, mark.toJsonDB()));
        _t->engine->setLastSync(mark);
        RestaurantProvider &place = _t->tree->restaurant();
        runTask(place.getRestaurant());
        runTask(place.getTables());
        runTask(place.getPaymentTypes());
        runTask(place.getParams(true));
        runTask(place.getPrinterConfig(true));
        drainLoads();
        _orderId = _t->addOrder(0, lines);
        Navigator *navigator = _t->window->get();
        for (const QString &route : {routes::orders, routes::tables})
            navigator->addRoute(route, []() -> QWidget * { return new QWidget; });
        navigator->addRoute<OrderScreenArg>(
            routes::order, [](const OrderScreenArg &) -> QWidget * { return new QWidget; });
        _sync = std::make_unique<SyncProvider>(
            _t->clock, 3'600'000, nullptr, std::chrono::milliseconds(3'600'000));
        _sync->setSession(_t->session);
        QTRY_VERIFY(_sync->lastSync());
        runTask(_t->engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true, u"t1"_s));
        _cash = 0;
    }

    standin::StandinCardTerminals &terminal() { return _t->hosts.balancer().state().cardTerminals(); }

    // One round: the upload and merge, then the reload every orders round
    // starts in the engine.
    QCoro::Task<bool> round()
    {
        while (_sync->isSyncing()) {
            QTimer pause;
            pause.setSingleShot(true);
            pause.start(5);
            co_await pause;
        }
        const bool done = co_await _sync->syncOrders(false, true);
        _t->engine->setLastSync(_sync->lastSync());
        co_return done;
    }
    void roundNow()
    {
        QVERIFY(runTask(round()));
        QTRY_VERIFY(!_t->engine->loading());
        drainLoads();
    }

    PaymentScreen *open(const PaymentScreenArg &arg)
    {
        auto *screen = new PaymentScreen(_t->platform.context, *_t->tree, arg);
        _t->window->get()->pushPage(screen);
        settle();
        if (!QTest::qWaitFor([screen] { return !screen->loading() && screen->form(); }, 5000))
            qWarning("the payment form did not show");
        settle();
        _screen = screen;
        return screen;
    }
    PaymentForm *form() const { return _screen ? _screen->form() : nullptr; }

    PaymentDojo *dojo() const
    {
        OverlayRoute *route = DialogGuard::blocking().route();
        return route ? route->findChild<PaymentDojo *>() : nullptr;
    }

    // The cashier puts the whole amount on one method and taps Pay.
    static void payAllWith(PaymentForm *form, PosPaymentMethod method)
    {
        const PosPaymentMethod other
            = method == PosPaymentMethod::cash ? PosPaymentMethod::card : PosPaymentMethod::cash;
        form->field(other)->setText(u"0"_s);
        form->field(method)->setText(QString::number(form->amount(), 'f', 2));
        QVERIFY(form->valid());
        QTest::mouseClick(form->payButton(), Qt::LeftButton);
    }

    // A step of the payment with a round started beside it when asked.
    void besideARound(bool withRound, const std::function<void()> &step)
    {
        if (!withRound) {
            step();
            return;
        }
        bool done = false;
        auto running = [](TestPaymentInterleavings *self, bool &flag) -> QCoro::Task<> {
            co_await self->round();
            flag = true;
        }(this, done);
        step();
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QTRY_VERIFY(!_t->engine->loading());
        drainLoads();
    }

    static QCoro::Task<> holdTrigger(bool on)
    {
        co_await DB::rawUpdate(on ? u"CREATE TRIGGER refuse_record BEFORE INSERT ON pos_invoice WHEN "
                                    u"NEW.sync_date = 0 BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s
                                  : u"DROP TRIGGER refuse_record"_s);
    }

    // Leaves the payment screen (and with it an open card dialog).
    void leave()
    {
        if (dojo())
            dismissBlockingDialog(dojo());
        if (_screen && _t->window->get()->currentPage() == _screen)
            QVERIFY(_t->window->get()->pop());
        QTRY_VERIFY(!dojo());
        QTRY_VERIFY(!_screen);
        settle();
    }

    // What is still due of the order, paid in cash straight through the engine.
    void payRestInCash()
    {
        OrderProvider &engine = *_t->engine;
        if (engine.order()->status == OrderStatus::paid)
            return;
        const auto parts = engine.parts();
        for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
            if (it->status == InvoiceStatus::paid)
                continue;
            PaymentMethodAmounts cash;
            cash.add(PosPaymentMethod::cash, it->due);
            _cash = roundDouble(_cash + it->due);
            runTask(engine.payOrder(cash, std::nullopt, {}, {}, it->person, 0, {}));
        }
        if (engine.order()->status != OrderStatus::paid && engine.totalDue() > 0) {
            PaymentMethodAmounts cash;
            cash.add(PosPaymentMethod::cash, engine.totalDue());
            _cash = roundDouble(_cash + engine.totalDue());
            runTask(engine.payOrder(cash, std::nullopt, {}, {}, 0, 0, {}));
        }
    }

    void checkMoney(OrderProvider &engine)
    {
        const QList<Row> paidRows = runTask(DB::query(
            u"pos_invoice"_s, {.where = u"order_id = ? AND status = 1"_s, .whereArgs = {_orderId}}));
        double paid = 0;
        for (const Row &row : paidRows) {
            const PosInvoice invoice = PosInvoice::fromJsonDB(row);
            paid = roundDouble(paid + invoice.amount + invoice.tips);
        }
        const double taken = roundDouble(terminal().taken(_orderId) - terminal().givenBack(_orderId));
        QCOMPARE(roundDouble(taken + _cash), paid);
        QCOMPARE(roundDouble(engine.total() - engine.totalDue()), paid);
        const bool covered = paid >= engine.total() - 0.001;
        QCOMPARE(engine.order()->status == OrderStatus::paid, covered);
        QCOMPARE(runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {_orderId}}))
                     .first()
                     .value(u"status"_s)
                     .toInt()
                == enumCode(OrderStatus::paid),
            covered);

        // After the next round every paid invoice has been sent exactly
        // once, is on the server as paid, and nothing else of the order is.
        roundNow();
        QHash<QString, int> sent;
        for (const standin::RecordedRequest &request : _t->hosts.balancer().requests(kOrdersPath)) {
            const QJsonArray invoices
                = QJsonDocument::fromJson(request.body).object().value(u"invoices"_s).toArray();
            for (const QJsonValue &v : invoices)
                ++sent[v.toObject().value(u"id"_s).toString()];
        }
        QStringList paidIds;
        for (const Row &row : paidRows) {
            const QString id = row.value(u"id"_s).toString();
            paidIds.append(id);
            // Another till's payment came from the server, not from here.
            if (row.value(u"user_id"_s).toString() != u"u-other"_s)
                QCOMPARE(sent.value(id), 1);
        }
        QStringList stored;
        for (const QJsonObject &record :
            _t->hosts.balancer().state().restaurants().sync().records(kCasa, u"invoices"_s,
                [this](const QJsonObject &r) { return r.value(u"order_id"_s) == _orderId; })) {
            // A declined card payment the server knows of is there as removed.
            if (record.value(u"status"_s).toInt() == 1)
                stored.append(record.value(u"id"_s).toString());
        }
        paidIds.sort();
        stored.sort();
        QCOMPARE(stored, paidIds);

        // The database holds what the engine holds.
        OrderProvider fresh(_t->clock);
        fresh.setSession(_t->session);
        runTask(fresh.getOrder(_orderId, RestaurantIntegration::menuOrder, true, u"t1"_s));
        QCOMPARE(stateOf(fresh), stateOf(engine));
    }

    standin::StandinSync &server() { return _t->hosts.balancer().state().restaurants().sync(); }

    // A 4.00 dessert another till added to the order, sent to the kitchen
    // there, as the server now holds the order; none when the server does
    // not hold it.
    PosOrderItem dessertFromAnotherTill()
    {
        const std::optional<QJsonObject> order = server().record(kCasa, u"orders"_s, _orderId);
        if (!order)
            return {};
        QJsonArray lines;
        for (const QJsonObject &line : server().records(kCasa, u"order_items"_s,
                 [this](const QJsonObject &l) { return l.value(u"order_id"_s) == _orderId; }))
            lines.append(line);
        PosOrderItem dessert = OrderTerminal::unitLine(u"Dessert"_s, 4, 1, OrderItemStatusKitchen::isNew);
        dessert.localId = newTimeUuid();
        dessert.orderId = _orderId;
        dessert.restaurantId = kCasa;
        dessert.created = QDateTime::currentDateTime().addSecs(60).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        lines.append(dessert.toJson().toJsonObject());
        server().publish(
            kCasa, {{u"orders"_s, QJsonArray {*order}}, {u"order_items"_s, QJsonObject {{_orderId, lines}}}});
        return dessert;
    }

    // The card payment refunded from the receipt history's payment row, as
    // the cashier does it: told first when the order then asks `due` again,
    // the refund approved at the terminal; the payment is offered no second
    // refund.
    void refundThroughTheHistory(const PosInvoice &card, double due)
    {
        terminal().script({u"A"_s, u"S:APPROVED"_s});
        HistoryProvider history(_t->clock);
        history.setSession(_t->session);
        QVERIFY(runTask(history.getReceipt(_orderId)));
        auto *page = new QWidget;
        auto *row = new HistoryReceiptPaymentRow(*_t->tree, history, card, u"Card"_s, u"EUR"_s, page);
        _t->window->get()->pushPage(page);
        settle();
        QVERIFY(row->offersRefund());
        row->refund();
        if (due > 0) {
            QTRY_VERIFY(DialogGuard::confirm().isSet());
            QStringList told;
            for (const QLabel *label : DialogGuard::confirm().route()->findChildren<QLabel *>())
                told.append(label->text());
            QVERIFY2(told.contains(u"This returns the whole card payment of 20.00; "_s
                         + QString::number(due, 'f', 2) + u" will then be due"_s),
                qPrintable(told.join(u'|')));
            for (SmallButton *button : DialogGuard::confirm().route()->findChildren<SmallButton *>()) {
                if (button->text() == u"Yes"_s)
                    button->click();
            }
        }
        QTRY_VERIFY(dojo());
        letTerminalAnswer();
        dojo()->rightButton()->click(); // Continue
        QTRY_VERIFY(!dojo());
        QTRY_COMPARE(storedCard()->status, InvoiceStatus::removed);
        QTRY_VERIFY(!row->isBusy());
        row->setInvoice(*storedCard(), u"Card"_s, u"EUR"_s);
        QVERIFY(!row->offersRefund());
        QVERIFY(_t->window->get()->pop());
        settle();
    }

    // The server's copy of the order brings the invoice it answered the
    // card start with, echoed as paid.
    void serverCopyOfTheStart()
    {
        const QStringList started = terminal().payments(_orderId);
        QCOMPARE(started.size(), 1);
        QJsonObject invoice = terminal().startInvoice(started.first());
        QVERIFY(!invoice.isEmpty());
        invoice.insert(u"status"_s, 1);
        fromElsewhere({{u"invoices"_s, QJsonArray {invoice}}});
    }

    // Another till's change reaches this one: published on the server, then
    // two rounds (the first may leave an order this till just wrote alone).
    void fromElsewhere(const QJsonObject &records)
    {
        server().publish(kCasa, records);
        roundNow();
        roundNow();
    }

    // A cash payment another till took for the order.
    QJsonObject cashElsewhere(double amount)
    {
        PosInvoice cash = PosInvoice::makeNew(
            kCasa, u"t1"_s, _orderId, u"u-other"_s, 0, _t->clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s));
        cash.paymentMethod = PosPaymentMethod::cash;
        cash.amount = amount;
        cash.status = InvoiceStatus::paid;
        cash.paidDate = cash.created;
        cash.updated = cash.created;
        QJsonObject json = cash.toJson().toJsonObject();
        json.insert(u"invoice_items"_s, QJsonArray());
        return json;
    }

    // The card invoice of the order as stored here.
    std::optional<PosInvoice> storedCard()
    {
        const QList<Row> rows = runTask(DB::query(
            u"pos_invoice"_s, {.where = u"order_id = ? AND payment_method = 2"_s, .whereArgs = {_orderId}}));
        if (rows.isEmpty())
            return std::nullopt;
        return PosInvoice::fromJsonDB(rows.first());
    }

    // The card dialog up and waiting for the terminal, its polling held.
    void startCardDialog()
    {
        open({.orderId = _orderId, .tableId = u"t1"_s});
        QVERIFY(form());
        QTRY_COMPARE(form()->amount(), 20.0);
        payAllWith(form(), PosPaymentMethod::card);
        QTRY_VERIFY(dojo());
        QTRY_COMPARE(dojo()->state(), u"pay_check"_s);
        dojo()->pollTimer()->stop();
        QTRY_VERIFY(storedCard().has_value());
    }

    // The polling goes on until the terminal's answer ends the dialog.
    void letTerminalAnswer()
    {
        dojo()->setPollInterval(5);
        dojo()->pollTimer()->start();
        QTRY_COMPARE_WITH_TIMEOUT(dojo()->state(), u"pay_finish"_s, 10000);
    }

    // What was paid (amount and tips) by the paid invoices stored for the order.
    double paidStored()
    {
        double paid = 0;
        for (const Row &row : runTask(DB::query(
                 u"pos_invoice"_s, {.where = u"order_id = ? AND status = 1"_s, .whereArgs = {_orderId}}))) {
            const PosInvoice invoice = PosInvoice::fromJsonDB(row);
            paid = roundDouble(paid + invoice.amount + invoice.tips);
        }
        return paid;
    }

    // Every paid invoice of the order is on the server exactly once, and
    // nothing else of it is held as paid there, an echo of the server's own
    // included.
    void checkUploaded()
    {
        roundNow();
        QHash<QString, int> sent;
        for (const standin::RecordedRequest &request : _t->hosts.balancer().requests(kOrdersPath)) {
            const QJsonArray invoices
                = QJsonDocument::fromJson(request.body).object().value(u"invoices"_s).toArray();
            for (const QJsonValue &v : invoices) {
                if (v.toObject().value(u"status"_s).toInt() == 1)
                    ++sent[v.toObject().value(u"id"_s).toString()];
            }
        }
        QStringList paidIds;
        for (const Row &row : runTask(DB::query(
                 u"pos_invoice"_s, {.where = u"order_id = ? AND status = 1"_s, .whereArgs = {_orderId}}))) {
            const QString id = row.value(u"id"_s).toString();
            paidIds.append(id);
            // Another till's payment came from the server, not from here.
            if (row.value(u"user_id"_s).toString() != u"u-other"_s)
                QCOMPARE(sent.value(id), 1);
        }
        QStringList stored;
        for (const QJsonObject &record : server().records(kCasa, u"invoices"_s,
                 [this](const QJsonObject &r) { return r.value(u"order_id"_s) == _orderId; })) {
            if (record.value(u"status"_s).toInt() == 1)
                stored.append(record.value(u"id"_s).toString());
        }
        paidIds.sort();
        stored.sort();
        QCOMPARE(stored, paidIds);
    }

private slots:
    void cleanup()
    {
        if (_t)
            terminal().script({});
        if (_t)
            terminal().setCheckDelay(0);
        if (dojo())
            dismissBlockingDialog(dojo());
        settle();
        _sync.reset();
        _t.reset();
    }

    // Each payment write is one step under the engine's mutex: the next
    // change, which asks for the mutex after the write started, finds it
    // whole in memory.
    void paymentWritesTakeTheMutex_data()
    {
        QTest::addColumn<PaymentWrite>("write");
        QTest::addColumn<WriteSeen>("seen");
        if (!RowShard().takeAll())
            return;
        const auto hasInvoice = [](InvoiceStatus status) {
            return WriteSeen([status](const OrderProvider &engine, const PosInvoice &card) {
                return std::any_of(engine.invoices().cbegin(), engine.invoices().cend(),
                    [&](const PosInvoice &i) { return i.id == card.id && i.status == status; });
            });
        };
        QTest::newRow("card invoice stored")
            << PaymentWrite([](OrderProvider &e, const PosInvoice &card) { return e.addDojoInvoice(card); })
            << hasInvoice(InvoiceStatus::isNew);
        QTest::newRow("card approved") << PaymentWrite([](OrderProvider &e, const PosInvoice &card) {
            return e.settleDojoInvoice(card, true);
        }) << hasInvoice(InvoiceStatus::paid);
        QTest::newRow("payment method") << PaymentWrite(
            [](OrderProvider &e, const PosInvoice &) -> QCoro::Task<> {
                co_await e.applyPaymentMethodToOrder(PosPaymentMethod::card);
            }) << WriteSeen([](const OrderProvider &e, const PosInvoice &) {
            return e.order()->paymentMethod == PosPaymentMethod::card;
        });
        QTest::newRow("closed as paid") << PaymentWrite(
            [](OrderProvider &e, const PosInvoice &) -> QCoro::Task<> { co_await e.closeOrder(); })
                                        << WriteSeen([](const OrderProvider &e, const PosInvoice &) {
                                               return e.order()->status == OrderStatus::paid;
                                           });
        // A draft of chosen units is read and written in one step too: the
        // change that asks next (a payment among them) finds it.
        QTest::newRow("part payment draft") << PaymentWrite(
            [](OrderProvider &e, const PosInvoice &) -> QCoro::Task<> {
                const QStringList units {OrderProvider::unitKey(e.singleOutItems().first(), false)};
                co_await e.partPaymentInvoice(units);
            }) << WriteSeen([](const OrderProvider &e, const PosInvoice &) {
            return e.draftInvoice().has_value() && e.draftInvoice()->orderId == e.order()->id;
        });
    }
    void paymentWritesTakeTheMutex()
    {
        QUELBY_SKIP_WITHOUT_ROWS();
        QFETCH(PaymentWrite, write);
        QFETCH(WriteSeen, seen);
        start();
        OrderProvider &engine = *_t->engine;
        // Nothing before the mutex waits here: the write asks for it at once.
        QVERIFY(engine.integrationLoaded().value_or(false));
        QCOMPARE(engine.waitLockTime(), qint64(0));
        PosInvoice card
            = PosInvoice::makeNew(kCasa, u"t1"_s, _orderId, u"u-account"_s, 0, u"2024-05-01 13:00:00"_s);
        card.paymentMethod = PosPaymentMethod::card;
        card.amount = 20;
        QCoro::Task<> writing = write(engine, card);
        bool found = false;
        QCoro::Task<> next
            = [](OrderProvider &e, const PosInvoice &c, const WriteSeen &check, bool &out) -> QCoro::Task<> {
            auto locking = OrderProviderTest::lock(e);
            AsyncMutex::Guard guard = co_await std::move(locking);
            out = check(e, c);
        }(engine, card, seen, found);
        runTask(std::move(writing));
        runTask(std::move(next));
        QVERIFY(found);
    }

    void cardPaymentUnderARound_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<Stage>("stage");
        RowShard shard;
        const QList<std::pair<const char *, Outcome>> outcomes {{"approved", Outcome::approved},
            {"slow", Outcome::slowApproved}, {"declined", Outcome::declined},
            {"cancelled", Outcome::cancelled}, {"timed out", Outcome::timedOut},
            {"failed record", Outcome::failedRecord}, {"leave and return", Outcome::leaveReturn},
            {"restart", Outcome::restart}};
        const QList<std::pair<const char *, Stage>> stages {{"bill", Stage::bill}, {"dialog", Stage::dialog},
            {"answer", Stage::answer}, {"payment", Stage::payment}};
        for (const auto &[kindName, kind] : QList<std::pair<const char *, Kind>> {{"whole", Kind::whole},
                 {"share", Kind::share}, {"person's bill", Kind::personShare}, {"part", Kind::part}}) {
            for (const auto &[outcomeName, outcome] : outcomes) {
                for (const auto &[stageName, stage] : stages) {
                    // Paying the whole order makes no bill first.
                    if (kind == Kind::whole && stage == Stage::bill)
                        continue;
                    if (!shard.take())
                        continue;
                    QTest::addRow("%s, %s, round at %s", kindName, outcomeName, stageName)
                        << kind << outcome << stage;
                }
            }
        }
    }
    void cardPaymentUnderARound()
    {
        QUELBY_SKIP_WITHOUT_ROWS();
        QFETCH(Kind, kind);
        QFETCH(Outcome, outcome);
        QFETCH(Stage, stage);
        start();
        OrderProvider &engine = *_t->engine;

        PaymentScreenArg arg {.orderId = _orderId, .tableId = u"t1"_s};
        besideARound(stage == Stage::bill, [&] {
            if (kind == Kind::share) {
                QVERIFY(runTask(engine.splitOrder(2, SplitType::equal)));
                arg.part = 1;
            } else if (kind == Kind::personShare) {
                // One unit each for two guests.
                const QList<PosOrderItem> units = engine.singleOutItems();
                QCOMPARE(units.size(), 2);
                QVERIFY(runTask(engine.splitOrder(2, SplitType::person,
                    {{OrderProvider::unitKey(units.at(0), false), 1},
                        {OrderProvider::unitKey(units.at(1), false), 2}})));
                arg.part = 1;
            } else if (kind == Kind::part) {
                const QList<PosOrderItem> units = engine.singleOutItems();
                QVERIFY(!units.isEmpty());
                arg.invoiceId
                    = runTask(engine.partPaymentInvoice({OrderProvider::unitKey(units.first(), false)}));
                QVERIFY(!arg.invoiceId.isEmpty());
            }
        });

        switch (outcome) {
        case Outcome::declined:
            terminal().script({u"A"_s, u"F:DECLINED"_s});
            break;
        case Outcome::cancelled:
            terminal().script({u"A"_s});
            break;
        case Outcome::timedOut:
            terminal().script({u"A"_s, u"M"_s});
            break;
        case Outcome::slowApproved:
            terminal().setCheckDelay(100);
            terminal().script({u"A"_s, u"S:APPROVED"_s});
            break;
        default:
            terminal().script({u"A"_s, u"S:APPROVED"_s});
        }
        if (outcome == Outcome::failedRecord || outcome == Outcome::leaveReturn)
            runTask(holdTrigger(true));

        open(arg);
        QVERIFY(form());
        // The whole order, or one bill or the chosen units of it.
        const double due = kind == Kind::whole ? 20.0 : 10.0;
        QTRY_COMPARE(form()->amount(), due);
        payAllWith(form(), PosPaymentMethod::card);
        QTRY_VERIFY(dojo());
        // The first status query leaves a second after the start.
        QTRY_COMPARE(dojo()->state(), u"pay_check"_s);
        dojo()->pollTimer()->stop();
        // The started payment is stored, and is no money yet.
        QTRY_VERIFY(std::any_of(engine.invoices().cbegin(), engine.invoices().cend(),
            [](const PosInvoice &i) { return i.paymentMethod == PosPaymentMethod::card; }));
        const double unpaidDue = engine.totalDue();
        QCOMPARE(unpaidDue, engine.total());
        if (stage == Stage::dialog) {
            roundNow();
            QVERIFY(dojo());
            QCOMPARE(engine.totalDue(), unpaidDue);
        }
        dojo()->setPollInterval(5);
        dojo()->pollTimer()->start();

        // The terminal's answer, and the cashier's part in it.
        switch (outcome) {
        case Outcome::cancelled:
            dojo()->leftButton()->click(); // Cancel
            QTRY_COMPARE(dojo()->state(), u"pay_result_request"_s);
            dojo()->leftButton()->click(); // No
            QTRY_COMPARE(dojo()->state(), u"cancel"_s);
            QTRY_VERIFY(!dojo()->pollTimer()->isActive());
            break;
        case Outcome::timedOut:
            QTRY_COMPARE(dojo()->state(), u"pay_result_manual"_s);
            dojo()->leftButton()->click(); // Unsuccessful
            QTRY_COMPARE(dojo()->state(), u"pay_finish"_s);
            break;
        default:
            QTRY_COMPARE_WITH_TIMEOUT(dojo()->state(), u"pay_finish"_s, 10000);
        }
        if (stage == Stage::answer)
            roundNow();

        if (!approves(outcome)) {
            // Nothing was received: nothing counts, and the cashier takes cash.
            QTRY_VERIFY(std::any_of(engine.invoices().cbegin(), engine.invoices().cend(),
                [](const PosInvoice &i) { return i.status == InvoiceStatus::removed; }));
            QCOMPARE(engine.totalDue(), unpaidDue);
            // The terminal's answer can end the dialog while the cashier's
            // own answer is still on its way: the button takes taps again
            // once that is back.
            QTRY_VERIFY(dojo()->leftButton()->isEnabled());
            dojo()->leftButton()->click(); // Close / Cancel
            QTRY_VERIFY(!dojo());
            QCOMPARE(form()->amount(), due);
            _cash = due;
            besideARound(stage == Stage::payment, [this] { payAllWith(form(), PosPaymentMethod::cash); });
        } else {
            // The approval counts at once, before the cashier goes on.
            QTRY_COMPARE(engine.totalDue(), roundDouble(unpaidDue - due));
            QCOMPARE(runTask(DB::query(u"pos_invoice"_s,
                                 {.where = u"order_id = ? AND payment_method = 2 AND status = 1"_s,
                                     .whereArgs = {_orderId}}))
                         .size(),
                1);
            if (outcome == Outcome::restart) {
                leave();
                // A new program on the same database resumes from the charge.
                OrderProvider fresh(_t->clock);
                fresh.setSession(_t->session);
                runTask(fresh.getOrder(_orderId, RestaurantIntegration::menuOrder, true, u"t1"_s));
                QVERIFY(fresh.approvedCardCharge(arg.part));
                QCOMPARE(fresh.totalDue(), roundDouble(unpaidDue - due));
                open(arg);
                QVERIFY(form()->keptTerminalInvoice());
                QCOMPARE(form()->amount(), due);
                QVERIFY(form()->valid());
                besideARound(stage == Stage::payment,
                    [this] { QTest::mouseClick(form()->payButton(), Qt::LeftButton); });
            } else {
                besideARound(stage == Stage::payment, [this] { dojo()->rightButton()->click(); });
                QTRY_VERIFY(!dojo());
                if (outcome == Outcome::failedRecord || outcome == Outcome::leaveReturn) {
                    QTRY_VERIFY(form() && !form()->busy());
                    QVERIFY(form()->keptTerminalInvoice());
                    runTask(holdTrigger(false));
                    if (outcome == Outcome::leaveReturn) {
                        leave();
                        open(arg);
                        QVERIFY(form()->keptTerminalInvoice());
                    }
                    QCOMPARE(form()->amount(), due);
                    QVERIFY(form()->valid());
                    QTest::mouseClick(form()->payButton(), Qt::LeftButton);
                }
            }
            QTRY_VERIFY(!_screen || !form() || !form()->keptTerminalInvoice());
        }
        QTRY_VERIFY(!_screen || !form() || !form()->busy());
        drainLoads();
        // The card was asked once, whatever happened.
        QCOMPARE(terminal().started(), 1);
        QCOMPARE(terminal().taken(_orderId), approves(outcome) ? due : 0.0);

        payRestInCash();
        QCOMPARE(engine.order()->status, OrderStatus::paid);
        checkMoney(engine);
    }
    // A child process pays the order by card on this till's database and is
    // killed at a wait point: before the request, in the dialog (the
    // terminal then decides while the till is down), at the terminal's
    // answer, or before the approved charge is recorded. The next start asks
    // the terminal about what it left: an approval is recorded and uploaded
    // once, a decline never counts, and the card is never charged twice.
    void cardPaymentKilled_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<QStringList>("terminalSteps");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("late");
        QTest::addColumn<ServerCopy>("serverCopy");
        RowShard shard;
        const auto row = [&shard](const char *name, const QString &point, const QStringList &steps, bool ok,
                             bool late = false, ServerCopy copy = ServerCopy::none) {
            if (shard.take())
                QTest::newRow(name) << point << steps << ok << late << copy;
        };
        row("killed before the request", u"request"_s, {u"A"_s, u"S:APPROVED"_s}, false);
        row("killed while the edit lock is checked", u"lock"_s, {u"A"_s, u"S:APPROVED"_s}, false);
        row("killed at the start's answer, approved while down", u"answer 0 ms"_s, {u"A"_s, u"S:APPROVED"_s},
            true);
        row("killed at the start's answer, declined while down", u"answer 0 ms"_s, {u"A"_s, u"F:DECLINED"_s},
            false);
        row("killed 2 ms after the start's answer", u"answer 2 ms"_s, {u"A"_s, u"S:APPROVED"_s}, true);
        // The answer was lost with the program, but the server's copy of the
        // order brings the invoice of the start (echoed as paid): before the
        // cashier's word it gives the terminal's transaction to ask about;
        // after it, the charge or the decline counts once, here and there.
        row("killed at the start's answer, the server's copy brings the approved start", u"answer 0 ms"_s,
            {u"A"_s, u"S:APPROVED"_s}, true, false, ServerCopy::beforeWord);
        row("killed at the start's answer, the server's copy brings the declined start", u"answer 0 ms"_s,
            {u"A"_s, u"F:DECLINED"_s}, false, false, ServerCopy::beforeWord);
        row("killed at the start's answer, charged on the cashier's word, then the server's copy",
            u"answer 0 ms"_s, {u"A"_s, u"S:APPROVED"_s}, true, false, ServerCopy::afterWord);
        row("killed at the start's answer, not charged on the cashier's word, then the server's copy",
            u"answer 0 ms"_s, {u"A"_s, u"F:DECLINED"_s}, false, false, ServerCopy::afterWord);
        row("killed in the dialog, approved while down", u"dialog"_s, {u"S:APPROVED"_s}, true);
        row("killed in the dialog, declined while down", u"dialog"_s, {u"F:DECLINED"_s}, false);
        row("killed at the approval", u"answer"_s, {u"A"_s, u"S:APPROVED"_s}, true);
        row("killed at the decline", u"answer"_s, {u"A"_s, u"F:DECLINED"_s}, false);
        row("killed before the recording", u"record"_s, {u"A"_s, u"S:APPROVED"_s}, true);
        // Still running at the start: no new card payment before it ends.
        row("killed in the dialog, still running at start", u"dialog"_s, {u"A"_s}, false);
        // Still running: cash is refused, and the approval that comes while
        // another order is open is recorded at once.
        row("still running at start, then cash and a late approval", u"dialog"_s, {u"A"_s}, true, true);
    }
    void cardPaymentKilled()
    {
        QUELBY_SKIP_WITHOUT_ROWS();
        QFETCH(QString, point);
        QFETCH(QStringList, terminalSteps);
        QFETCH(bool, approved);
        QFETCH(bool, late);
        QFETCH(ServerCopy, serverCopy);
        start();
        OrderProvider &engine = *_t->engine;
        roundNow();
        terminal().script(terminalSteps);

        const QString docs = _t->env.documentsPath();
        DB::close();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildDocs), docs);
        environment.insert(QString::fromLatin1(kChildOrder), _orderId);
        environment.insert(QString::fromLatin1(kChildPoint), point);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(2 * kRestartWaitMs));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const bool nothingSent = point == u"request"_s || point == u"lock"_s;
        QCOMPARE(terminal().started(), nothingSent ? 0 : 1);
        if (nothingSent)
            QVERIFY(!storedCard());
        if (point.startsWith(u"answer "_s)) {
            // The guest ends the payment at the terminal while the till is down.
            for (const QString &id : terminal().payments(_orderId))
                terminal().decide(id, approved);
        }
        // Written before the request; the answer may have been lost with the
        // program: then only the cashier can tell.
        const std::optional<PosInvoice> written = storedCard();
        bool lost = written && written->status == InvoiceStatus::isNew && written->txId.isEmpty();
        QVERIFY(lost || serverCopy == ServerCopy::none);

        // The program starts again on the same database.
        const bool running = terminalSteps == QStringList {u"A"_s};
        OrderProvider restarted(_t->clock);
        restarted.setSession(_t->session);
        QCOMPARE(runTask(restarted.resolveCardAttempts()), running || lost ? 1 : 0);
        if (serverCopy == ServerCopy::beforeWord) {
            serverCopyOfTheStart();
            lost = false;
        }
        runTask(engine.getOrder(_orderId, RestaurantIntegration::menuOrder, true, u"t1"_s));
        drainLoads();
        if (lost) {
            QVERIFY(engine.unresolvedCardAttempt());
            // No other payment of the order is taken before the cashier's word.
            PaymentMethodAmounts cash;
            cash.add(PosPaymentMethod::cash, 20);
            QVERIFY_THROWS_EXCEPTION(
                std::runtime_error, runTask(engine.payOrder(cash, std::nullopt, {}, {}, 0, 0, {})));
            open({.orderId = _orderId, .tableId = u"t1"_s});
            auto *line = form()->findChild<QLabel *>(u"cardAttemptLine"_s);
            QVERIFY(line);
            const QString at
                = QDateTime::fromString(written->created, u"yyyy-MM-dd HH:mm:ss"_s).toString(u"HH:mm"_s);
            QTRY_COMPARE_WITH_TIMEOUT(line->text(),
                u"A card payment of 20.00 was started at terminal "_s + kTerminal + u" at "_s + at
                    + u" and its answer was lost. Check the terminal: was it charged?"_s,
                kRestartWaitMs);
            QVERIFY(line->isVisible());
            auto *answer = form()->findChild<SmallButton *>(
                approved ? u"cardAttemptCharged"_s : u"cardAttemptNotCharged"_s);
            QVERIFY(answer && answer->isVisible());
            answer->click();
            QTRY_VERIFY_WITH_TIMEOUT(!engine.unresolvedCardAttempt(), kRestartWaitMs);
            leave();
            drainLoads();
            if (serverCopy == ServerCopy::afterWord)
                serverCopyOfTheStart();
        }
        if (running) {
            QVERIFY(engine.unresolvedCardAttempt());
            // A new card payment of the order is refused while it runs.
            open({.orderId = _orderId, .tableId = u"t1"_s});
            payAllWith(form(), PosPaymentMethod::card);
            QTRY_COMPARE_WITH_TIMEOUT(snackText(form()),
                u"A card payment of this order is still waiting for the terminal's answer"_s, kRestartWaitMs);
            QVERIFY(!dojo());
            QCOMPARE(terminal().started(), 1);
            // A close without payment is refused as well.
            QVERIFY_THROWS_EXCEPTION(
                std::runtime_error, runTask(engine.closeOrderWithoutPayment(OrderCloseReason::guestLeft)));
            if (late) {
                // Cash for the whole amount is refused as well; the screen
                // says which payment it waits for and offers to cancel it.
                payAllWith(form(), PosPaymentMethod::cash);
                QTRY_VERIFY_WITH_TIMEOUT(form() && !form()->busy(), kRestartWaitMs);
                QCOMPARE(snackText(form()),
                    u"A card payment of this order is still waiting for the terminal's answer"_s);
                QCOMPARE(engine.totalDue(), 20.0);
                auto *line = form()->findChild<QLabel *>(u"cardAttemptLine"_s);
                QTRY_VERIFY_WITH_TIMEOUT(line && line->isVisible(), kRestartWaitMs);
                QTRY_VERIFY_WITH_TIMEOUT(line->text().startsWith(u"Waiting for the card payment of 20.00 "
                                                                 u"started at terminal "_s
                                             + kTerminal + u" at "_s),
                    kRestartWaitMs);
                QVERIFY(form()->findChild<SmallButton *>(u"cardAttemptCancel"_s)->isVisible());
                leave();
                // Another order is open when the guest's card is approved at
                // last: the till, asking all along, records it.
                const QString other = _t->addOrder(0, {OrderTerminal::unitLine(u"Menu"_s, 10, 1)});
                runTask(engine.getOrder(other, RestaurantIntegration::menuOrder, true, u"t1"_s));
                engine.keepAskingTerminal(20);
                for (const QString &id : terminal().payments(_orderId))
                    terminal().decide(id, true);
                QTRY_VERIFY_WITH_TIMEOUT(
                    storedCard()->status == InvoiceStatus::paid && storedCard()->syncDate != 1,
                    kRestartWaitMs);
                engine.keepAskingTerminal(0);
            } else {
                // The terminal ends it (cancelled); the next load asks again.
                runTask(DojoApi::dojoCancel(kCasa, engine.unresolvedCardAttempt()->txId));
                leave();
            }
            runTask(engine.getOrder(_orderId, RestaurantIntegration::menuOrder, true, u"t1"_s));
        }
        // The load's ask settles the attempt with the terminal's word and
        // writes it down: seconds on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(!engine.unresolvedCardAttempt(), kRestartWaitMs);
        drainLoads();
        QCOMPARE(terminal().taken(_orderId), approved ? 20.0 : 0.0);
        QCOMPARE(engine.totalDue(), approved ? 0.0 : 20.0);
        QCOMPARE(engine.order()->status == OrderStatus::paid, approved);
        payRestInCash();
        QCOMPARE(engine.order()->status, OrderStatus::paid);
        QCOMPARE(terminal().started(), nothingSent ? 0 : 1);
        checkMoney(engine);
    }

    // The attempt cannot be written before the start (nothing is sent to
    // the terminal) or its transaction id cannot be recorded after it (the
    // transaction is cancelled at the terminal): the cashier is told, the
    // card is never charged, and the order is paid another way.
    void cardAttemptNotWritten_data()
    {
        QTest::addColumn<QString>("refusedWhen");
        QTest::addColumn<int>("started");
        QTest::addColumn<QString>("told");
        RowShard shard;
        if (shard.take())
            QTest::newRow("attempt write fails")
                << u"NEW.payment_method = 2 AND NEW.tx_id = ''"_s << 0
                << u"An error occurred:  The card payment could not be written down; nothing was sent to the "
                   u"terminal: "_s;
        if (shard.take())
            QTest::newRow("transaction id write fails")
                << u"NEW.payment_method = 2 AND NEW.tx_id <> '' AND NEW.status = 0"_s << 1
                << u"An error occurred:  The card payment could not be recorded on this till, so it was "
                   u"cancelled at the terminal"_s;
    }
    void cardAttemptNotWritten()
    {
        QUELBY_SKIP_WITHOUT_ROWS();
        QFETCH(QString, refusedWhen);
        QFETCH(int, started);
        QFETCH(QString, told);
        start();
        OrderProvider &engine = *_t->engine;
        roundNow();
        terminal().script({u"A"_s, u"S:APPROVED"_s});
        runTask(DB::rawUpdate(u"CREATE TRIGGER refuse_card BEFORE INSERT ON pos_invoice WHEN "_s + refusedWhen
            + u" BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s));
        open({.orderId = _orderId, .tableId = u"t1"_s});
        QTRY_COMPARE(form()->amount(), 20.0);
        payAllWith(form(), PosPaymentMethod::card);
        QTRY_VERIFY(dojo());
        QTRY_COMPARE(dojo()->state(), u"pay_error"_s);
        const QStringList shown = dojo()->shownLines();
        QVERIFY2(std::any_of(shown.cbegin(), shown.cend(),
                     [&told](const QString &line) { return line.startsWith(told); }),
            qPrintable(shown.join(u'|')));
        runTask(DB::rawUpdate(u"DROP TRIGGER refuse_card"_s));
        QCOMPARE(terminal().started(), started);
        QCOMPARE(terminal().taken(_orderId), 0.0);
        QVERIFY(!engine.unresolvedCardAttempt());
        // A cancelled transaction stays cancelled when the terminal is asked.
        for (const QString &id : terminal().payments(_orderId))
            QCOMPARE(runTask(DojoApi::dojoCheck(kCasa, id)).status, u"F"_s);
        dojo()->leftButton()->click(); // Cancel
        QTRY_VERIFY(!dojo());
        leave();
        QCOMPARE(engine.totalDue(), 20.0);
        payRestInCash();
        QCOMPARE(engine.order()->status, OrderStatus::paid);
        checkMoney(engine);
    }

    // The order is paid in cash or made smaller on another till while the
    // terminal decides; the approved charge is recorded and uploaded all the
    // same, and what it took above the total shows as overpaid.
    // Refunded through the receipt history, the whole card payment goes
    // back once: the order, no longer covered, is open again with the rest
    // due and paid in cash; covered by the other payment, it stays paid.
    void cardApprovedAfterAChangeElsewhere_data()
    {
        QTest::addColumn<bool>("paidElsewhere");
        QTest::addColumn<bool>("refunded");
        RowShard shard;
        for (const bool refunded : {false, true}) {
            if (shard.take())
                QTest::addRow("paid in cash elsewhere%s", refunded ? ", overpaid card refunded" : "")
                    << true << refunded;
            if (shard.take())
                QTest::addRow("made smaller elsewhere%s", refunded ? ", overpaid card refunded" : "")
                    << false << refunded;
        }
    }
    void cardApprovedAfterAChangeElsewhere()
    {
        QUELBY_SKIP_WITHOUT_ROWS();
        QFETCH(bool, paidElsewhere);
        QFETCH(bool, refunded);
        start();
        OrderProvider &engine = *_t->engine;
        roundNow();
        terminal().script({u"A"_s, u"S:APPROVED"_s});
        startCardDialog();
        if (paidElsewhere) {
            fromElsewhere({{u"invoices"_s, QJsonArray {cashElsewhere(20)}}});
            QCOMPARE(engine.totalDue(), 0.0);
        } else {
            // What the merge writes when another till (edit locks off)
            // takes one unit off, then the reload of the round.
            runTask(
                DB::rawUpdate(u"UPDATE pos_order_item SET quantity = 1 WHERE order_id = ?"_s, {_orderId}));
            roundNow();
            QCOMPARE(engine.total(), 10.0);
        }
        QVERIFY(dojo());
        letTerminalAnswer();
        dojo()->rightButton()->click(); // Continue
        QTRY_VERIFY(!dojo());
        QTRY_VERIFY(!_screen || !form() || !form()->busy());
        drainLoads();
        QCOMPARE(terminal().taken(_orderId), 20.0);
        QCOMPARE(terminal().started(), 1);
        const std::optional<PosInvoice> card = storedCard();
        QVERIFY(card);
        QCOMPARE(card->status, InvoiceStatus::paid);
        QCOMPARE(card->amount, 20.0);
        QCOMPARE(engine.order()->status, OrderStatus::paid);
        QCOMPARE(engine.overpaid(), paidElsewhere ? 20.0 : 10.0);
        QCOMPARE(paidStored(), paidElsewhere ? 40.0 : 20.0);
        checkUploaded();
        if (!refunded)
            return;
        leave();
        // The guest's cash went to the other till.
        _cash = paidElsewhere ? 20.0 : 0.0;
        refundThroughTheHistory(*card, paidElsewhere ? 0.0 : 10.0);
        runTask(engine.getOrder(_orderId, RestaurantIntegration::menuOrder, true, u"t1"_s));
        drainLoads();
        QCOMPARE(terminal().givenBack(_orderId), 20.0);
        QCOMPARE(engine.overpaid(), 0.0);
        QCOMPARE(engine.totalDue(), paidElsewhere ? 0.0 : 10.0);
        QCOMPARE(engine.order()->status == OrderStatus::paid, paidElsewhere);
        payRestInCash();
        QCOMPARE(engine.order()->status, OrderStatus::paid);
        checkMoney(engine);
    }

    // The cashier gives up on the dialog (leaves it, or cancels it while the
    // status checks fail) and the terminal approves later: the next load of
    // the order asks the terminal, and the charge is recorded and uploaded.
    void cardApprovedAfterTheCashierGaveUp_data()
    {
        QTest::addColumn<bool>("cancelled");
        RowShard shard;
        if (shard.take())
            QTest::newRow("left the dialog") << false;
        if (shard.take())
            QTest::newRow("cancelled while the checks fail") << true;
    }
    void cardApprovedAfterTheCashierGaveUp()
    {
        QUELBY_SKIP_WITHOUT_ROWS();
        QFETCH(bool, cancelled);
        start();
        OrderProvider &engine = *_t->engine;
        terminal().script({u"S:APPROVED"_s});
        startCardDialog();
        if (cancelled) {
            // The checks fail (the server is out of reach); the cashier
            // answers that the card was not charged and ends the dialog.
            _t->hosts.makeBalancerUnreachable();
            dojo()->leftButton()->click(); // Cancel
            QTRY_COMPARE(dojo()->state(), u"pay_result_request"_s);
            dojo()->leftButton()->click(); // No
            QTRY_COMPARE(dojo()->state(), u"cancel"_s);
            QTRY_VERIFY(dojo()->leftButton()->isEnabled());
            dojo()->leftButton()->click(); // Cancel
            QTRY_VERIFY(!dojo());
            _t->hosts.pointBalancerAt(_t->hosts.balancer().baseUrl());
        }
        leave();
        QVERIFY(engine.unresolvedCardAttempt());
        QCOMPARE(engine.totalDue(), 20.0);
        // The next round's reload asks the terminal, which approved.
        roundNow();
        QTRY_VERIFY(!engine.unresolvedCardAttempt());
        QTRY_COMPARE(engine.order()->status, OrderStatus::paid);
        QCOMPARE(terminal().taken(_orderId), 20.0);
        QCOMPARE(terminal().started(), 1);
        checkMoney(engine);
    }

    // A close without payment or an unsold goods disposal after the terminal
    // approved a charge whose recording failed: the charge is recorded
    // first and the order is not closed as if nothing was paid.
    void closeAfterAnUnrecordedCharge_data()
    {
        QTest::addColumn<OrderCloseReason>("reason");
        RowShard shard;
        if (shard.take())
            QTest::newRow("close without payment") << OrderCloseReason::guestLeft;
        if (shard.take())
            QTest::newRow("unsold goods disposal") << OrderCloseReason::waste;
    }
    void closeAfterAnUnrecordedCharge()
    {
        QUELBY_SKIP_WITHOUT_ROWS();
        QFETCH(OrderCloseReason, reason);
        start();
        OrderProvider &engine = *_t->engine;
        terminal().script({u"A"_s, u"S:APPROVED"_s});
        runTask(holdTrigger(true));
        startCardDialog();
        letTerminalAnswer();
        dojo()->rightButton()->click(); // Continue: the recording fails
        QTRY_VERIFY(!dojo());
        QTRY_VERIFY(form() && !form()->busy());
        QVERIFY(form()->keptTerminalInvoice());
        runTask(holdTrigger(false));
        leave();
        QVERIFY(engine.approvedCardCharge(0));
        bool refused = false;
        try {
            runTask(engine.closeOrderWithoutPayment(reason));
        } catch (const std::runtime_error &e) {
            refused = QString::fromUtf8(e.what()) == u"card_charge_taken"_s;
        }
        QVERIFY(refused);
        QCOMPARE(engine.order()->status, OrderStatus::paid);
        QCOMPARE(storedCard()->status, InvoiceStatus::paid);
        QCOMPARE(terminal().started(), 1);
        checkMoney(engine);
    }

    // The server echoes this till's started card payment as paid: the echo
    // makes no money of it; the terminal's answer decides.
    void serverEchoesAStartedCardPayment_data()
    {
        QTest::addColumn<bool>("approved");
        RowShard shard;
        if (shard.take())
            QTest::newRow("then declined") << false;
        if (shard.take())
            QTest::newRow("then approved") << true;
    }
    void serverEchoesAStartedCardPayment()
    {
        QUELBY_SKIP_WITHOUT_ROWS();
        QFETCH(bool, approved);
        start();
        OrderProvider &engine = *_t->engine;
        roundNow();
        terminal().script({u"A"_s, approved ? u"S:APPROVED"_s : u"F:DECLINED"_s});
        startCardDialog();
        PosInvoice echo = *storedCard();
        QCOMPARE(echo.status, InvoiceStatus::isNew);
        echo.status = InvoiceStatus::paid;
        echo.paidDate = echo.created;
        QJsonObject json = echo.toJson().toJsonObject();
        json.insert(u"invoice_items"_s, QJsonArray());
        fromElsewhere({{u"invoices"_s, QJsonArray {json}}});
        QCOMPARE(storedCard()->status, InvoiceStatus::isNew);
        QCOMPARE(engine.totalDue(), 20.0);
        letTerminalAnswer();
        if (approved) {
            dojo()->rightButton()->click(); // Continue
        } else {
            QTRY_VERIFY(dojo()->leftButton()->isEnabled());
            dojo()->leftButton()->click(); // Close
        }
        QTRY_VERIFY(!dojo());
        QTRY_VERIFY(!_screen || !form() || !form()->busy());
        drainLoads();
        QCOMPARE(storedCard()->status, approved ? InvoiceStatus::paid : InvoiceStatus::removed);
        QCOMPARE(engine.totalDue(), approved ? 0.0 : 20.0);
        leave();
        payRestInCash();
        QCOMPARE(engine.order()->status, OrderStatus::paid);
        QCOMPARE(roundDouble(terminal().taken(_orderId) + _cash), paidStored());
        QCOMPARE(paidStored(), 20.0);
        checkUploaded();
        checkMoney(engine);
    }

    // The pass that asks the terminal every few seconds reads only the
    // unresolved card payments, through their own index, and touches no
    // order's engine while nothing changes: a running payment is asked
    // about, one whose start answer was lost waits for the cashier. When
    // the terminal approves, the charge is recorded with its order.
    void askingPassTouchesOnlyWhatChanged()
    {
        if (!RowShard().takeAll())
            QSKIP("runs in the first entry of the table");
        start();
        OrderProvider &engine = *_t->engine;
        QString steps;
        for (const Row &row :
            runTask(DB::rawQuery({kCasa}, u"EXPLAIN QUERY PLAN "_s + OrderProvider::unresolvedCardQuery())))
            steps += row.value(u"detail"_s).toString() + u"; "_s;
        QVERIFY2(steps.contains(u"USING INDEX pos_invoice_card_unresolved"_s), qPrintable(steps));

        // Started on a terminal and still running, and started with its
        // answer lost, each in an order not open here.
        terminal().script({u"A"_s});
        const QString running = _t->addOrder(0, {OrderTerminal::unitLine(u"Menu"_s, 10, 1)});
        const QString lost = _t->addOrder(0, {OrderTerminal::unitLine(u"Menu"_s, 10, 1)});
        const QString tx = runTask(DojoApi::dojoPay(kCasa, running, 0, 10, 0, u"EUR"_s, kTerminal)).id;
        QVERIFY(!tx.isEmpty());
        for (const auto &[order, transaction] : {std::pair {running, tx}, std::pair {lost, QString()}}) {
            PosInvoice attempt
                = PosInvoice::makeNew(kCasa, u"t1"_s, order, u"u-account"_s, 0, u"2024-05-01 13:00:00"_s);
            attempt.paymentMethod = PosPaymentMethod::card;
            attempt.amount = 10;
            attempt.txId = transaction;
            attempt.code = transaction.isEmpty() ? QString() : u"Dojo_"_s + transaction;
            attempt.syncDate = 1;
            runTask(DB::insert(u"pos_invoice"_s, attempt.toJsonDB()));
        }
        const QString checkPath = u"/auth/dojo-check/"_s + kCasa + u"/"_s + tx;
        const auto checks = [this, &checkPath] { return _t->hosts.balancer().requests(checkPath).size(); };
        engine.keepAskingTerminal(20);
        QTRY_VERIFY_WITH_TIMEOUT(checks() >= 3, 10000);
        QCOMPARE(OrderProviderTest::askingEngines(engine), std::size_t(0));
        terminal().decide(tx, true);
        QTRY_VERIFY_WITH_TIMEOUT(runTask(DB::rawQuery({running},
                                             u"SELECT id FROM pos_invoice WHERE order_id = ? AND status = 1 "
                                             u"AND sync_date = 0"_s))
                                     .size()
                == 1,
            10000);
        QCOMPARE(OrderProviderTest::askingEngines(engine), std::size_t(1));
        engine.keepAskingTerminal(0);
        QCOMPARE(terminal().taken(running), 10.0);
    }

    // Two tills with edit locks off both take the whole amount: both show
    // the overpayment, here and on the form.
    void overpaymentOfTwoTillsIsShown()
    {
        if (!RowShard().takeAll())
            QSKIP("runs in the first entry of the table");
        start();
        OrderProvider &engine = *_t->engine;
        roundNow();
        payRestInCash();
        roundNow();
        fromElsewhere({{u"invoices"_s, QJsonArray {cashElsewhere(20)}}});
        QCOMPARE(engine.totalDue(), 0.0);
        QCOMPARE(engine.overpaid(), 20.0);
        open({.orderId = _orderId, .tableId = u"t1"_s});
        QVERIFY(form());
        auto *line = form()->findChild<QLabel *>(u"overpaidLine"_s);
        QVERIFY(line);
        QTRY_VERIFY(line->isVisible());
        QVERIFY(line->text().startsWith(u"Overpaid: 20.00"_s));
    }

    // This till splits 90.50 equally and takes bill 1 (45.25); the other
    // till, which had not had the split by then, took a part payment of the
    // steak (32.50) and uploads the order as it holds it at its next round.
    // Once the rounds have run 12.75 is due, and bill 2 asks 12.75, not the
    // 29.00 that half of the unpaid dishes would make: the guests pay 90.50
    // in all, on this till and on the server. (The stand-in keeps the last
    // upload of an order whole, lines and splits, so the other till reads
    // the same records.) The other till's upload carries the split it has
    // received by then, or none: the server then drops this till's split,
    // and what this till shows and uploads next is still sound.
    void aBillNeverAsksMoreThanIsDue_data()
    {
        QTest::addColumn<bool>("splitCarried");
        QTest::newRow("the other till uploads the split") << true;
        QTest::newRow("the other till's upload drops the split") << false;
    }

    void aBillNeverAsksMoreThanIsDue()
    {
        QFETCH(bool, splitCarried);
        if (!RowShard().takeAll())
            QSKIP("runs in the first entry of the table");
        start({OrderTerminal::unitLine(u"Steak"_s, 32.5), OrderTerminal::unitLine(u"Wine"_s, 28),
            OrderTerminal::unitLine(u"Menu"_s, 10, 3)});
        OrderProvider &engine = *_t->engine;
        QCOMPARE(engine.total(), 90.5);
        // On the server first.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 0 WHERE id = ?"_s, {_orderId}));
        roundNow();
        const auto steak = [&engine]() -> PosOrderItem {
            for (const PosOrderItem &line : engine.items()) {
                if (line.name == u"Steak"_s)
                    return line;
            }
            return {};
        };
        const auto billOf = [this](qint64 person, double amount) {
            QJsonObject invoice = cashElsewhere(amount);
            invoice.insert(u"person"_s, person);
            return invoice;
        };
        QVERIFY(runTask(engine.splitOrder(2, SplitType::equal)));
        QCOMPARE(engine.parts().value(1).due, 45.25);
        PaymentMethodAmounts cash;
        cash.add(PosPaymentMethod::cash, 45.25);
        runTask(engine.payOrder(cash, std::nullopt, {}, {}, 1, 0, {}));
        roundNow();
        // The other till's part payment: the steak paid, its cash.
        QJsonArray lines;
        for (QJsonObject line : server().records(kCasa, u"order_items"_s,
                 [this](const QJsonObject &l) { return l.value(u"order_id"_s) == _orderId; })) {
            if (line.value(u"name"_s) == u"Steak"_s)
                line.insert(u"status"_s, enumCode(OrderItemStatus::paid));
            lines.append(line);
        }
        // The order as the other till uploads it, with all its lines and
        // the split it holds by then.
        QJsonArray splits;
        for (const QJsonObject &split : server().records(kCasa, u"order_splits"_s,
                 [this](const QJsonObject &l) { return l.value(u"order_id"_s) == _orderId; }))
            splits.append(split);
        QCOMPARE(splits.size(), 2);
        QJsonObject order = *server().record(kCasa, u"orders"_s, _orderId);
        if (!splitCarried) {
            splits = {};
            order.insert(u"split_person"_s, 0);
            order.insert(u"split_type"_s, 0);
        }
        fromElsewhere({{u"orders"_s, QJsonArray {order}}, {u"order_items"_s, QJsonObject {{_orderId, lines}}},
            {u"order_splits"_s, QJsonObject {{_orderId, splits}}},
            {u"invoices"_s, QJsonArray {billOf(0, 32.5)}}});
        QCOMPARE(steak().status, OrderItemStatus::paid);
        QCOMPARE(engine.totalDue(), 12.75);
        // This till keeps its split, whatever the other till uploaded: bill
        // 1 stays paid, and bill 2 asks what is due.
        QCOMPARE(engine.order()->splitPerson, 2);
        QCOMPARE(engine.parts().value(1).status, InvoiceStatus::paid);
        QCOMPARE(engine.parts().value(2).due, 12.75);
        // Its next upload carries the split again: the other till reads it.
        roundNow();
        QCOMPARE(server().record(kCasa, u"orders"_s, _orderId)->value(u"split_person"_s).toInteger(), 2);
        QCOMPARE(server()
                     .records(kCasa, u"order_splits"_s,
                         [this](const QJsonObject &l) { return l.value(u"order_id"_s) == _orderId; })
                     .size(),
            2);

        // Bill 2 paid as it asks settles the order exactly.
        PaymentMethodAmounts rest;
        rest.add(PosPaymentMethod::cash, engine.parts().value(2).due);
        runTask(engine.payOrder(rest, std::nullopt, {}, {}, 2, 0, {}));
        QCOMPARE(engine.order()->status, OrderStatus::paid);
        QCOMPARE(engine.totalDue(), 0.0);
        QCOMPARE(engine.overpaid(), 0.0);
        roundNow();
        double onServer = 0;
        for (const QJsonObject &record : server().records(kCasa, u"invoices"_s,
                 [this](const QJsonObject &r) { return r.value(u"order_id"_s) == _orderId; })) {
            if (record.value(u"status"_s).toInt() == 1)
                onServer = roundDouble(onServer + record.value(u"amount"_s).toDouble());
        }
        QCOMPARE(onServer, 90.5);
        QCOMPARE(server().record(kCasa, u"orders"_s, _orderId)->value(u"status"_s).toInteger(),
            enumCode(OrderStatus::paid));
        OrderProvider fresh(_t->clock);
        fresh.setSession(_t->session);
        runTask(fresh.getOrder(_orderId, RestaurantIntegration::menuOrder, true, u"t1"_s));
        QCOMPARE(stateOf(fresh), stateOf(engine));
    }

    // This till saves the order while away (its round fails), another till
    // adds a dessert meanwhile, and this till saves the order again while
    // the answer of the round that brings it back is in flight. The open
    // order takes the dessert, its saves keep it on the server, and the
    // guests pay for it once.
    void anotherTillsLineJoinsTheOrderOpenHere()
    {
        if (!RowShard().takeAll())
            QSKIP("runs in the first entry of the table");
        start();
        OrderProvider &engine = *_t->engine;
        const QString menuLine = engine.items().first().localId;
        const auto raiseMenu = [&engine, &menuLine]() -> QCoro::Task<> {
            for (const PosOrderItem &line : engine.items()) {
                if (line.localId == menuLine) {
                    co_await engine.clcPlus(line);
                    co_return;
                }
            }
        };
        runTask(raiseMenu());
        roundNow();
        _t->hosts.balancer().setFault(kOrdersPath, standin::Fault::answer(503, "away").once());
        runTask(raiseMenu());
        QVERIFY(!runTask(round()));

        // The other till's dessert, on the server.
        const PosOrderItem dessert = dessertFromAnotherTill();
        QVERIFY(!dessert.localId.isEmpty());

        bool saved = false;
        _sync->setBeforeMergeHook([&saved, &raiseMenu]() -> QCoro::Task<> {
            if (std::exchange(saved, true))
                co_return;
            co_await raiseMenu();
        });
        roundNow();
        _sync->setBeforeMergeHook({});
        QVERIFY(saved);
        const auto has = [](const QList<PosOrderItem> &list, const QString &localId) {
            return std::any_of(
                list.begin(), list.end(), [&localId](const PosOrderItem &l) { return l.localId == localId; });
        };
        QVERIFY(has(engine.items(), dessert.localId));
        // As the kitchen has it, so it is not offered to the kitchen again.
        for (const PosOrderItem &line : engine.items()) {
            if (line.localId == dessert.localId)
                QCOMPARE(line.statusKitchen, OrderItemStatusKitchen::isNew);
        }
        QCOMPARE(engine.total(), 54.0);
        const auto onServer
            = [this](const QString &localId) { return server().record(kCasa, u"order_items"_s, localId); };
        QVERIFY(onServer(dessert.localId));
        QCOMPARE(onServer(menuLine)->value(u"quantity"_s).toInt(), 5);

        // A save after the round keeps it too.
        runTask(raiseMenu());
        roundNow();
        QVERIFY(has(engine.items(), dessert.localId));
        QVERIFY(onServer(dessert.localId));
        QCOMPARE(onServer(menuLine)->value(u"quantity"_s).toInt(), 6);
        payRestInCash();
        QCOMPARE(_cash, 64.0);
        checkMoney(engine);
        QVERIFY(onServer(dessert.localId));
    }

    // "Pay" is tapped while a round's reload brings another till's 4.00
    // dessert to the 20.00 order the form shows (or to the first of two equal
    // bills, 10.00 then 12.00). Cash is weighed against the order as it
    // stands when the payment has its turn: nothing is recorded, the form
    // shows the new amount and the change from 100 it leaves, and the staff
    // are told; paid again, it is recorded with that change. A card the
    // terminal charged meanwhile is recorded, and the staff are told what is
    // still due.
    void payTappedWhileAReloadBringsALine_data()
    {
        QTest::addColumn<PosPaymentMethod>("method");
        QTest::addColumn<bool>("share");
        RowShard shard;
        for (const bool share : {false, true}) {
            if (shard.take())
                QTest::addRow("cash with change%s", share ? ", equal bill" : "")
                    << PosPaymentMethod::cash << share;
            if (shard.take())
                QTest::addRow("card at the terminal%s", share ? ", equal bill" : "")
                    << PosPaymentMethod::card << share;
        }
    }
    void payTappedWhileAReloadBringsALine()
    {
        QUELBY_SKIP_WITHOUT_ROWS();
        QFETCH(PosPaymentMethod, method);
        QFETCH(bool, share);
        const double shown = share ? 10 : 20;
        const double asked = share ? 12 : 24;
        start();
        OrderProvider &engine = *_t->engine;
        runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 0 WHERE id = ?"_s, {_orderId}));
        roundNow();
        terminal().script({u"A"_s, u"S:APPROVED"_s});
        PaymentScreenArg arg {.orderId = _orderId, .tableId = u"t1"_s};
        if (share) {
            QVERIFY(runTask(engine.splitOrder(2, SplitType::equal)));
            arg.part = 1;
            // The split reaches the server before the other till's change.
            roundNow();
        }
        open(arg);
        QVERIFY(form());
        QTRY_COMPARE(form()->amount(), shown);
        const PosPaymentMethod other
            = method == PosPaymentMethod::cash ? PosPaymentMethod::card : PosPaymentMethod::cash;
        form()->field(other)->setText(u"0"_s);
        form()->field(method)->setText(
            method == PosPaymentMethod::cash ? u"100"_s : QString::number(shown, 'f', 2));
        QVERIFY(form()->valid());
        QCOMPARE(form()->change(), method == PosPaymentMethod::cash ? 100 - shown : 0.0);

        // The other till's dessert is merged here; the round's reload of the
        // open order has started when "Pay" is tapped.
        QVERIFY(!dessertFromAnotherTill().localId.isEmpty());
        QVERIFY(runTask(_sync->syncOrders(false, true)));
        // The reload a round starts in the engine, begun and not awaited.
        fireAndForget(
            engine.getOrder(_orderId, RestaurantIntegration::menuOrder, false, u"t1"_s), u"round reload"_s);
        QVERIFY(engine.loading());
        QTest::mouseClick(form()->payButton(), Qt::LeftButton);

        if (method == PosPaymentMethod::cash) {
            QTRY_VERIFY(!engine.loading());
            QTRY_VERIFY(paidStored() > 0 || (form() && !form()->busy()));
            QCOMPARE(paidStored(), 0.0);
            QCOMPARE(form()->amount(), asked);
            QCOMPARE(form()->change(), 100 - asked);
            QVERIFY(SnackBar::current(_t->window->get()));
            QCOMPARE(SnackBar::current(_t->window->get())->text(),
                u"The amount due changed meanwhile: nothing was paid, check it and pay again"_s);
            QVERIFY(form()->valid());
            QTest::mouseClick(form()->payButton(), Qt::LeftButton);
            QTRY_COMPARE(paidStored(), asked);
            const QList<Row> paid = runTask(DB::query(
                u"pos_invoice"_s, {.where = u"order_id = ? AND status = 1"_s, .whereArgs = {_orderId}}));
            QCOMPARE(paid.size(), 1);
            QCOMPARE(paid.first().value(u"amount"_s).toDouble(), asked);
            QCOMPARE(paid.first().value(u"change"_s).toDouble(), 100 - asked);
            _cash = asked;
            QCOMPARE(engine.order()->status == OrderStatus::paid, !share);
        } else {
            QTRY_VERIFY(dojo());
            dojo()->setPollInterval(5);
            QTRY_COMPARE_WITH_TIMEOUT(dojo()->state(), u"pay_finish"_s, 10000);
            dojo()->rightButton()->click();
            QTRY_VERIFY(MessageDialogProbe::isShown());
            QCOMPARE(MessageDialogProbe::texts().first(),
                u"The payment is recorded: %1 is still due"_s.arg(QString::number(asked - shown, 'f', 2)));
            QCOMPARE(terminal().taken(_orderId), shown);
            QCOMPARE(storedCard()->status, InvoiceStatus::paid);
            QCOMPARE(paidStored(), shown);
            QCOMPARE(engine.totalDue(), 24 - shown);
            QCOMPARE(engine.order()->status, OrderStatus::isNew);
            QVERIFY(MessageDialogProbe::press(u"OK"_s));
            QTRY_VERIFY(!_screen);
        }
        leave();
        payRestInCash();
        QCOMPARE(roundDouble(_cash + terminal().taken(_orderId)), 24.0);
        checkMoney(engine);
    }

    // This till takes the whole bill in cash while away (its round fails),
    // another till adds a dessert meanwhile. When this till comes back the
    // order owes the dessert: it is open again with the dessert due, the cash
    // payment kept, the staff told of the dessert, and the guests pay it once.
    void anotherTillsLineReopensAnOrderPaidHere()
    {
        if (!RowShard().takeAll())
            QSKIP("runs in the first entry of the table");
        start();
        OrderProvider &engine = *_t->engine;
        // On the server first.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET sync_date = 0 WHERE id = ?"_s, {_orderId}));
        roundNow();
        _t->hosts.balancer().setFault(kOrdersPath, standin::Fault::answer(503, "away").once());
        payRestInCash();
        QCOMPARE(engine.order()->status, OrderStatus::paid);
        QVERIFY(!runTask(round()));
        // The refused upload kept nothing: the payment is counted from the
        // upload that reaches the server.
        _t->hosts.balancer().clearRequests();

        const PosOrderItem dessert = dessertFromAnotherTill();
        QVERIFY(!dessert.localId.isEmpty());

        roundNow();
        QCOMPARE(engine.order()->status, OrderStatus::isNew);
        QCOMPARE(engine.totalDue(), 4.0);
        QCOMPARE(server().record(kCasa, u"orders"_s, _orderId)->value(u"status"_s).toInteger(),
            enumCode(OrderStatus::isNew));
        QCOMPARE(
            server()
                .records(kCasa, u"order_items"_s,
                    [&dessert](const QJsonObject &l) { return l.value(u"local_id"_s) == dessert.localId; })
                .size(),
            1);
        const auto told = _sync->twoTillLines();
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().lineId, dessert.localId);
        QCOMPARE(told.first().lineName, u"Dessert"_s);

        payRestInCash();
        QCOMPARE(_cash, 24.0);
        checkMoney(engine);
    }
};

// The child of the kill rows: pays the order by card on the given database
// as the card dialog does, and is killed (SIGKILL) at the named wait point.
static int payByCardAndDie(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DB::setDocumentsDirectory(qEnvironmentVariable(kChildDocs));
    Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
        co_return QList<QHostAddress> {QHostAddress::LocalHost};
    });
    Network::setSessionTokenSource([] { return std::optional<QString>(kToken); });
    const QString orderId = qEnvironmentVariable(kChildOrder);
    const QString point = qEnvironmentVariable(kChildPoint);
    const auto die = [] { ::kill(::getpid(), SIGKILL); };
    PosSession session = sessionFor(kCasa, kToken);
    session.id = u"u-account"_s;
    OrderProvider engine;
    engine.setSession(session);
    runTask(engine.getOrder(orderId, RestaurantIntegration::menuOrder, true, u"t1"_s));
    if (point == u"request"_s)
        die();
    // The card start as the dialog asks the engine for it, killed at its
    // steps: while the edit lock is checked, at once or 2 ms after the
    // server's answer to the start.
    OrderProvider::setCardStepHook([point, die](const QString &step) {
        if (step == u"checking"_s && point == u"lock"_s)
            die();
        if (step == u"answered"_s && point == u"answer 0 ms"_s)
            die();
        if (step == u"answered"_s && point == u"answer 2 ms"_s)
            QTimer::singleShot(2, die);
    });
    const OrderProvider::CardStart started = runTask(engine.startCardPayment({.terminalId = kTerminal,
        .person = 0,
        .amount = engine.totalDue(),
        .tips = 0,
        .currency = u"EUR"_s}));
    if (point == u"answer 2 ms"_s) {
        for (;;)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!started.invoice)
        return 3;
    const PosInvoice invoice = *started.invoice;
    if (point == u"dialog"_s)
        die();
    QString status;
    for (int i = 0; i < 50 && status != u"S"_s && status != u"F"_s; ++i)
        status = runTask(DojoApi::dojoCheck(kCasa, invoice.txId)).status;
    if (point == u"answer"_s)
        die();
    runTask(engine.settleDojoInvoice(invoice, status == u"S"_s));
    die();
    return 4;
}

// The child of the kill test runs before any application exists.
static int runPaymentInterleavingsTest(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kChildDocs))
        return payByCardAndDie(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestPaymentInterleavings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
QUELBY_TEST_OWN_MAIN(runPaymentInterleavingsTest)
#include "tst_payment_interleavings.moc"

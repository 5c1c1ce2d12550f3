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
#include "db/db.h"
#include "models/helpers/json.h"
#include "models/helpers/round_double.h"
#include "network/network.h"
#include "order_fixture.h"
#include "order_provider_test.h"
#include "order_terminal.h"
#include "orders/order_provider.h"
#include "screens/payment/payment_dojo.h"
#include "screens/payment/payment_form.h"
#include "screens/payment/payment_screen.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/order_screen_arg.h"
#include "widget/overlay_route.h"
#include "widget/payment_screen_arg.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/text_controller.h"

#include "standin_card_terminals.h"
#include "standin_restaurants.h"
#include "standin_state.h"
#include "standin_sync.h"

#include <QCoroTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// A restaurant the stand-in knows, with a card terminal.
const QString kCasa = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kTerminal = u"tid-bar-01"_s;
const QString kOrdersPath = u"/pos/sync-pos-orders/"_s + kCasa;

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

class TestPaymentInterleavings : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    std::unique_ptr<SyncProvider> _sync;
    QString _orderId;
    double _cash = 0; // handed over by the guests
    QPointer<PaymentScreen> _screen;

    void start()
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
        _orderId = _t->addOrder(0, {OrderTerminal::unitLine(u"Menu"_s, 10, 2)});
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
        const double taken = terminal().taken(_orderId);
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
            QCOMPARE(sent.value(id), 1);
        }
        QStringList stored;
        for (const QJsonObject &record :
            _t->hosts.balancer().state().restaurants().sync().records(kCasa, u"invoices"_s,
                [this](const QJsonObject &r) { return r.value(u"order_id"_s) == _orderId; })) {
            QCOMPARE(record.value(u"status"_s).toInt(), 1);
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
    }
    void paymentWritesTakeTheMutex()
    {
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
                    QTest::addRow("%s, %s, round at %s", kindName, outcomeName, stageName)
                        << kind << outcome << stage;
                }
            }
        }
    }
    void cardPaymentUnderARound()
    {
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
};

QTEST_MAIN(TestPaymentInterleavings)
#include "tst_payment_interleavings.moc"

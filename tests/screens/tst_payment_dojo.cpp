// The card-terminal dialog against the stand-in's scripted terminal: where
// each status leads and which buttons it offers, the cashier's answers, the
// cancel question, one status request out at a time, and refunds that count
// only when the terminal confirms them.
#include "helpers/async.h"
#include "navigator_fixture.h"
#include "network/dojo_api.h"
#include "network/network.h"
#include "providers/session_provider.h"
#include "run_task.h"
#include "screens/payment/payment_dojo.h"
#include "standin_hosts.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/small_button.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// The restaurant id. It is part of the request paths, so the faults set on the server below must
// use the same value as the dialog.
const QString kCasa = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
const QString kTerminal = u"tid-bar-01"_s;

// The buttons on show: left and right label, empty when hidden.
QStringList buttons(const PaymentDojo *dojo)
{
    // isHidden() reports whether the button itself was hidden, whatever the state of its parents,
    // so the answer does not depend on the window being on screen.
    return {dojo->leftButton()->isHidden() ? QString() : dojo->leftButton()->text(),
        dojo->rightButton()->isHidden() ? QString() : dojo->rightButton()->text()};
}

} // namespace

// Runs PaymentDojo against a local server whose card terminal plays a list of statuses. open()
// sets that list, starts a payment or a refund in a blocking dialog and polls every few
// milliseconds. The polled status moves the dialog to a state, the state decides its lines and its
// two buttons, and clicks or final statuses lead to onSuccess or onFail, which the counters
// record. Tests therefore wait for a status or state first, then check the buttons, and last check
// the counters and the requests the server recorded.
class TestPaymentDojo : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinHosts> _hosts;
    std::unique_ptr<NavigatorFixture> _window;
    // Read by the host resolver at each lookup, so a test can cut the connection midway by setting
    // it to false.
    bool _online = true;
    int _successes = 0;
    int _failures = 0;
    // What onSuccess handed over. It stays empty when a success comes without an invoice, as after
    // a refund or when going on without the terminal.
    std::optional<PosInvoice> _handed;

    standin::StandinServer &server() { return _hosts->balancer(); }

    // An empty payId starts a payment of 12.5 EUR for order-1. A given payId starts a refund of
    // that payment, with order, amount and currency left empty. The pointer is good only while the
    // dialog is open.
    PaymentDojo *open(const QStringList &script, const QString &payId = {})
    {
        // Set before the dialog exists, so that its first status request already meets this
        // script. It also replaces a script left by approvedPayment().
        server().state().cardTerminals().script(script);
        PaymentDojo::Options options {.dojoTerminalID = kTerminal,
            .payId = payId,
            .orderId = payId.isEmpty() ? u"order-1"_s : QString(),
            .amount = payId.isEmpty() ? 12.5 : 0,
            .tips = 0,
            .currency = payId.isEmpty() ? u"EUR"_s : QString(),
            .person = 0,
            .onSuccess =
                [this](std::optional<PosInvoice> invoice) {
                    ++_successes;
                    _handed = std::move(invoice);
                },
            .onFail = [this](std::optional<PosInvoice>) { ++_failures; }};
        auto *dojo = new PaymentDojo(std::move(options), {.restaurantId = kCasa});
        // Milliseconds. The short interval lets tests wait for several polls without slowing down.
        dojo->setPollInterval(5);
        // Not awaited, because the dialog stays open while the test clicks through it; the
        // callbacks report the result instead.
        fireAndForget(showBlockingDialog(_window->page(), u"Dojo payment"_s, dojo), u"test dialog"_s);
        settle();
        return dojo;
    }

    // A card payment the terminal approved, to refund.
    QString approvedPayment()
    {
        // Has to run before open(), which sets a script of its own, and while online. The status
        // check after the payment is what brings it to its approved end; the payment request alone
        // gives only the id.
        server().state().cardTerminals().script({u"S"_s});
        const ApiResponse paid
            = runTask(DojoApi::dojoPay(kCasa, u"order-1"_s, 0, 12.5, 0, u"EUR"_s, kTerminal));
        runTask(DojoApi::dojoCheck(kCasa, paid.id));
        return paid.id;
    }

    int requestsTo(const QString &prefix)
    {
        // Counts by the start of the path, so an id at the end does not matter. Only the
        // balancer's requests are seen.
        int n = 0;
        for (const standin::RecordedRequest &r : server().requests())
            n += r.path.startsWith(prefix) ? 1 : 0;
        return n;
    }

private slots:
    void init()
    {
        SessionProvider::forgetCurrent();
        _hosts = std::make_unique<StandinHosts>();
        _hosts->signIn();
        // The resolver captures this test object and outlives the function, so cleanup() has to
        // replace it. An empty address list stands for being offline.
        Network::setHostResolver([this](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return _online ? QList<QHostAddress> {QHostAddress::LocalHost} : QList<QHostAddress> {};
        });
        _window = std::make_unique<NavigatorFixture>(QSize(1024, 768));
        _online = true;
        _successes = _failures = 0;
        _handed.reset();
    }

    void cleanup()
    {
        // The window goes first and takes an open dialog with it, so nothing is polling any more
        // when the server is taken down.
        _window.reset();
        settle();
        Network::setHostResolver({});
        _hosts.reset();
    }

    void statusesLeadTo_data()
    {
        // A script entry is a status letter, optionally followed by a colon and the terminal's
        // message: "S:APPROVED" is status S with the message APPROVED.
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("approved") << QStringList {u"A"_s, u"S:APPROVED"_s} << u"pay_finish"_s
                                  << QStringList {u"Terminal message:  Approved"_s,
                                         u"Transaction has been successful."_s}
                                  << QStringList {QString(), u"Continue"_s};
        QTest::newRow("declined") << QStringList {u"A"_s, u"F:DECLINED"_s} << u"pay_finish"_s
                                  << QStringList {u"Terminal message:  Declined"_s,
                                         u"Transaction has not been successful."_s}
                                  << QStringList {u"Close"_s, QString()};
        QTest::newRow("result by hand")
            << QStringList {u"M"_s} << u"pay_result_manual"_s
            << QStringList {u"Transaction is timed out."_s, u"Please, choose the transaction result."_s}
            << QStringList {u"Unsuccessful"_s, u"Successful"_s};
        // The state's name is spelled this way in the dialog as well, and the comparison is exact.
        QTest::newRow("signature") << QStringList {u"V"_s} << u"pay_signiture_verification"_s
                                   << QStringList {u"Please, verify signature."_s, u"Signature accepted?"_s}
                                   << QStringList {u"Decline"_s, u"Accept"_s};
        QTest::newRow("running") << QStringList {u"A:PRESENT_CARD"_s} << u"pay_check"_s
                                 << QStringList {u"Get transaction details..."_s,
                                        u"Terminal message:  Present card"_s}
                                 << QStringList {u"Cancel"_s, QString()};
        // A status the dialog does not know keeps it waiting, just as A does, instead of ending
        // the payment. A known message is put into words, PRESENT_CARD becoming "Present card",
        // while an unknown one is shown as it came.
        QTest::newRow("unknown status and message")
            << QStringList {u"R:NEW_THING"_s} << u"pay_check"_s
            << QStringList {u"Get transaction details..."_s, u"Terminal message:  NEW_THING"_s}
            << QStringList {u"Cancel"_s, QString()};
    }
    void statusesLeadTo()
    {
        QFETCH(QStringList, script);
        QFETCH(QString, state);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, offered);
        PaymentDojo *dojo = open(script);
        // The state follows from the last entry, so the test waits for its letter, for example "S"
        // from "S:APPROVED". Earlier entries are only passed through.
        QTRY_COMPARE(dojo->status(), script.last().left(1));
        QCOMPARE(dojo->state(), state);
        QCOMPARE(dojo->shownLines(), lines);
        QCOMPARE(buttons(dojo), offered);
        // A finished transaction must not be polled further.
        if (state == u"pay_finish"_s)
            QVERIFY(!dojo->pollTimer()->isActive());
    }

    void answersEndTheTransaction_data()
    {
        QTest::addColumn<QString>("asks");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("ending");
        QTest::newRow("successful by hand") << u"M"_s << true << u"Continue"_s;
        QTest::newRow("unsuccessful by hand") << u"M"_s << false << u"Close"_s;
        QTest::newRow("signature accepted") << u"V"_s << true << u"Continue"_s;
        QTest::newRow("signature declined") << u"V"_s << false << u"Close"_s;
    }
    void answersEndTheTransaction()
    {
        QFETCH(QString, asks);
        QFETCH(bool, yes);
        QFETCH(QString, ending);
        PaymentDojo *dojo = open({asks});
        QTRY_COMPARE(dojo->status(), asks);
        (yes ? dojo->rightButton() : dojo->leftButton())->click();
        QTRY_COMPARE(dojo->state(), u"pay_finish"_s);
        // The label also tells the side: "Continue" is on the right button and means success,
        // "Close" is on the left and means failure.
        const bool success = ending == u"Continue"_s;
        SmallButton *end = success ? dojo->rightButton() : dojo->leftButton();
        QCOMPARE(end->text(), ending);
        // The terminal's final status can come back before the answer to
        // the cashier's own question: the button waits for that answer.
        QTRY_VERIFY(end->isEnabled());
        // click() does nothing on a disabled button, so clicking without the wait above could
        // leave the dialog open.
        end->click();
        QTRY_VERIFY(!DialogGuard::blocking().isSet());
        // One callback runs, and once only; the other counter has to stay at zero.
        QCOMPARE(_successes, success ? 1 : 0);
        QCOMPARE(_failures, success ? 0 : 1);
        // The approved payment hands on the invoice the server made for it.
        QCOMPARE(_handed.has_value(), success);
        if (success)
            QCOMPARE(_handed->amount, 12.5);
    }

    void cancelAsksFirstAndKeepsListening()
    {
        PaymentDojo *dojo = open({u"A"_s});
        QTRY_COMPARE(dojo->status(), u"A"_s);
        // The first click cancels nothing yet. It only puts the question on show, while the
        // transaction goes on.
        dojo->leftButton()->click();
        QCOMPARE(dojo->state(), u"pay_result_request"_s);
        QCOMPARE(buttons(dojo), (QStringList {u"No"_s, u"Yes"_s}));
        // A running status leaves the question on show.
        QSignalSpy ticks(dojo->pollTimer(), &QTimer::timeout);
        // Three ticks of the timer show that polling continues behind the question.
        QTRY_VERIFY(ticks.size() >= 3);
        QCOMPARE(dojo->state(), u"pay_result_request"_s);
        // "No" does not go back to waiting. It moves on to the cancel state and sends a single
        // cancel request to the server.
        dojo->leftButton()->click();
        QCOMPARE(dojo->state(), u"cancel"_s);
        QTRY_COMPARE(requestsTo(u"/auth/dojo-cancel/"_s), 1);
        QVERIFY(dojo->shownLines().contains(u"Proceed with the order payment without terminal?"_s));
        QCOMPARE(buttons(dojo), (QStringList {u"Cancel"_s, u"Continue"_s}));
        // Going on without the terminal counts as a success, but no invoice came from the server,
        // so onSuccess gets none.
        dojo->rightButton()->click();
        QTRY_VERIFY(!DialogGuard::blocking().isSet());
        QCOMPARE(_successes, 1);
        QVERIFY(!_handed);
    }

    void oneStatusRequestAtATime()
    {
        // A transaction whose status never comes back.
        server().setFault(u"/auth/dojo-pay/"_s + kCasa,
            standin::Fault::answer(200,
                R"({"status":"ok","id":"tx-1","invoice":{"id":"inv-1","table_id":"","order_id":"order-1",)"
                R"("user_id":"u-1","person":0,"code":"","amount":12.5,"payment_method":2,"status":1,)"
                R"("created":"","updated":"","paid_date":""}})",
                "application/json"));
        // The fixed payment answer above gives the id tx-1, which makes the path of the status
        // request known in advance. Only the first check is held back; later ones are answered
        // normally.
        server().setFault(u"/auth/dojo-check/"_s + kCasa + u"/tx-1"_s, standin::Fault::delay(1500).once());
        PaymentDojo *dojo = open({u"A"_s});
        QTRY_COMPARE(dojo->state(), u"pay_check"_s);
        QSignalSpy ticks(dojo->pollTimer(), &QTimer::timeout);
        // Twenty ticks at 5 ms take about 100 ms, well within the 1500 ms for which the first
        // answer is held. A dialog that sent a request on every tick would have sent about twenty
        // by then, not one.
        QTRY_VERIFY(ticks.size() >= 20);
        QCOMPARE(requestsTo(u"/auth/dojo-check/"_s), 1);
        // The late answer still arrives (an answer cut off by the server's
        // stop would move later calls to the other host).
        QTRY_COMPARE(dojo->error(), QString());
        // Once the late answer is in, polling must start again. A request still marked as being
        // out would block it for good.
        QTRY_VERIFY(requestsTo(u"/auth/dojo-check/"_s) > 1);
    }

    void refundCountsOnlyTheTerminal_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("offered");
        // Refused as the terminal's credentials.
        QTest::newRow("refused") << u"refused"_s << QStringList {u"Close"_s, QString()};
        QTest::newRow("offline") << u"offline"_s << QStringList {u"Close"_s, QString()};
        QTest::newRow("cancelled") << u"cancelled"_s << QStringList {u"Close"_s, QString()};
    }
    void refundCountsOnlyTheTerminal()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, offered);
        const QString payId = approvedPayment();
        // Switched off only now, since the payment to be refunded had to go through online first.
        _online = how != u"offline"_s;
        if (how == u"refused"_s)
            server().setFault(u"/auth/dojo-refund/"_s + kCasa,
                standin::Fault::answer(
                    200, R"({"status":"error","errors":["wrong:credential"]})", "application/json"));
        // Passing a payId makes this a refund. In the refused and offline rows the dialog never
        // gets as far as the scripted status.
        PaymentDojo *dojo = open({u"A"_s}, payId);
        if (how == u"cancelled"_s) {
            QTRY_COMPARE(dojo->status(), u"A"_s);
            dojo->leftButton()->click();
            // Only "No": the cashier's word never records a refund.
            QCOMPARE(buttons(dojo), (QStringList {u"No"_s, QString()}));
            dojo->leftButton()->click();
            QCOMPARE(dojo->state(), u"cancel"_s);
        } else {
            // Either of the two error states ends the wait; the buttons and counters that follow
            // are the same for both.
            QTRY_VERIFY2(dojo->state() == u"pay_creds_error"_s || dojo->state() == u"offline"_s,
                qPrintable(dojo->state()));
        }
        QCOMPARE(buttons(dojo), offered);
        // A payment can be completed without the terminal, but a refund must not offer that way
        // out.
        QVERIFY(!dojo->shownLines().contains(u"Proceed with the order payment without terminal?"_s));
        dojo->leftButton()->click();
        QTRY_VERIFY(!DialogGuard::blocking().isSet());
        QCOMPARE(_successes, 0);
        QCOMPARE(_failures, 1);
        // Holds for the cancelled row too: giving up on a refund sends no cancel request, unlike
        // giving up on a payment.
        QCOMPARE(requestsTo(u"/auth/dojo-cancel/"_s), 0);
    }

    void refundConfirmedByTheTerminal()
    {
        const QString payId = approvedPayment();
        // The refund is first seen running and then confirmed, so the success comes from the
        // terminal's own status and not from the request being accepted.
        PaymentDojo *dojo = open({u"A"_s, u"S"_s}, payId);
        QTRY_COMPARE(dojo->state(), u"pay_finish"_s);
        QCOMPARE(buttons(dojo), (QStringList {QString(), u"Continue"_s}));
        dojo->rightButton()->click();
        QTRY_COMPARE(_successes, 1);
        // A confirmed refund hands on no invoice, whereas an approved payment does.
        QVERIFY(!_handed);
    }
};

QTEST_MAIN(TestPaymentDojo)
#include "tst_payment_dojo.moc"

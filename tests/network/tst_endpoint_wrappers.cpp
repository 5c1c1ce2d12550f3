// The endpoint wrappers against the stand-in server on 127.0.0.1: the
// request each one sends (method, path, token, body), the record it reads
// from the server's answer, which calls are repeated on the direct host after
// a failure of the load-balanced one, and the errors they pass on.
#include "console_capture.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "models/helpers/model_error.h"
#include "network/app_config_api.h"
#include "network/dojo_api.h"
#include "network/menu_api.h"
#include "network/network.h"
#include "network/order_api.h"
#include "network/queue_api.h"
#include "network/restaurant_api.h"
#include "network/server_url.h"
#include "network/settings_api.h"
#include "network/sync_api.h"
#include "network/table_api.h"
#include "network/user_api.h"
#include "network_checks.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using namespace quelby;
using quelby::standin::Fault;
using quelby::standin::RecordedRequest;
using quelby::test::captureConsole;
using quelby::test::failure;
using quelby::test::gunzip;
using quelby::test::runTask;

namespace {

// What the fixtures hold.
const QString kCasa = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
// The contrast to kCasa: it has no card terminals and no TicketBAI, and the courier account may
// not read it. Tests also use its id as the "other restaurant" in records that must be refused.
const QString kTrattoria = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02"_s;
// Holds the open orders 1 and 2, which is why confirming order 1 gathers order 2. kTableT2 holds
// order 3.
const QString kTableT1 = u"7a000000-0000-4000-8000-001000000001"_s;
const QString kTableT2 = u"7a000000-0000-4000-8000-001000000002"_s;
const QString kCroquettes = u"7e000000-0000-4000-8000-001000000002"_s;
const QString kOwner = u"owner@quelby.test"_s;
const QString kOwnerPassword = u"owner-secret"_s;
const QString kCourier = u"courier@quelby.test"_s;
const QString kTerminal = u"tid-bar-01"_s;

// Pads the number with zeros to the 12 digits of a UUID's last group: orderId(7) gives
// 7d000000-0000-4000-8000-000000000007.
QString orderId(int n)
{
    return u"7d000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0'));
}

// A call whose result the test does not look at.
using Call = std::function<QCoro::Task<>()>;

// Turns a task with a result into one without, so calls with different result types fit the one
// Call type and one test column. The task is taken by value and moved into the await, so it lives
// in this coroutine until it ends. An exception of the inner task comes out through co_await
// unchanged.
template <class T> QCoro::Task<> drop(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// Gives the expected body in the form of the program's own serializer. sendsItsRequest compares it
// with the sent body byte by byte, so a difference in a number's form or in the sequence of keys
// fails as well as a wrong value.
QByteArray bodyOf(const JsonObject &object)
{
    return json::serialize(object);
}

// Inserts the pairs in the sequence they are written, so a row lists the fields in the order in
// which the wrapper sends them.
JsonObject requestObject(std::initializer_list<std::pair<QString, JsonValue>> pairs)
{
    JsonObject out;
    for (const auto &[key, value] : pairs)
        out.insert(key, value);
    return out;
}

// Device and user are fixed; the device id dev-1 is what lockEventsAreAnswered later finds in the
// answer. The event is what varies: "open" and "edit" claim the order, "close" releases it and an
// empty text asks who holds it.
OrderLock lockOf(const QString &order, const QString &event)
{
    OrderLock lock;
    lock.deviceId = u"dev-1"_s;
    lock.userId = u"u-1"_s;
    lock.orderId = order;
    lock.event = event;
    return lock;
}

CheckDeliveryRequest addressCheck(const QString &address)
{
    CheckDeliveryRequest request;
    request.restaurantId = kCasa;
    request.address = address;
    return request;
}

// Leaves the fiscal data unset, the plain case. The test about the guest's identity adds it to
// this request.
OrderTbaiRequest receiptOf(const QString &order)
{
    OrderTbaiRequest request;
    request.orderId = order;
    return request;
}

// Called once to send the request and once more to build the expected body in calls(), so it has
// to give equal values both times. That is why the order has a fixed id and not a generated one.
OrderToExternalRequest handOver()
{
    OrderToExternalRequest request;
    request.restaurantId = kCasa;
    request.order = PosOrder(u"3f1e6a10-0000-11ef-8000-000000000001"_s);
    // Both lists are set to empty ones, so the request states that there are no lines and no
    // invoices.
    request.orderItems = QList<PosOrderItem>();
    request.invoices = QList<PosInvoice>();
    return request;
}

// Like handOver(), it is used for the sent request and again for the expected body, so nothing in
// it may depend on the time or on chance.
UsersQueue newGuest()
{
    UsersQueue entry;
    entry.restaurantId = kCasa;
    entry.guestCount = 3;
    entry.name = u"Miren"_s;
    entry.phone = u"+34600000009"_s;
    return entry;
}

// Polls a card-terminal transaction until it leaves "A" (or gives up).
QCoro::Task<ApiResponse> settleAttempt(QString id)
{
    ApiResponse state;
    // Polls without a pause, at most ten times, so a transaction that stays at "A" cannot hang the
    // test.
    for (int i = 0; i < 10; ++i) {
        // The id was taken by value because the coroutine can be suspended here, and a reference
        // might then outlive the caller's string.
        state = co_await DojoApi::dojoCheck(kCasa, id);
        if (state.status != u"A")
            break;
    }
    // Also reached after ten answers of "A". The last state is returned as it is, and the caller's
    // comparison then fails and shows it.
    co_return state;
}

} // namespace

Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(quelby::UsersQueueStatus)
Q_DECLARE_METATYPE(quelby::CourierType)

class TestEndpointWrappers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The environment comes first because the log path is built from its root. Both stay for
        // the whole run, while the hosts are made anew for each row.
        _env = std::make_unique<test::TestEnv>();
        _logFile = _env->root() + u"/quelby_logs.txt"_s;
    }
    void cleanupTestCase()
    {
        // The log is flushed while the test environment still exists, so no pending text is left
        // to be written after it is gone.
        LogHelper::instance().flush();
        _env.reset();
    }
    void init()
    {
        // QTest calls init before each test function and, for tests with data, before each row.
        // New hosts mean that a payment, a changed menu or a counted sign-in attempt does not
        // reach the next row.
        _hosts = std::make_unique<test::StandinHosts>();
        QFile log(_logFile);
        // WriteOnly empties the file, so it holds exactly the line written next.
        // logUploadIsAGzipFileInFieldFile compares the unpacked upload with that line.
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("2024-06-01 10:00:00 Starting app\n");
    }
    void cleanup() { _hosts.reset(); }

    // ---- the request each wrapper sends

    void sendsItsRequest_data() { calls(); }
    // Runs a wrapper against the load-balanced host and then looks at what the host recorded. The
    // result of the call is ignored on purpose: some rows use ids the server does not know, such
    // as the payment p-1, and their request is still the thing to check.
    void sendsItsRequest()
    {
        QFETCH(Call, call);
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(bool, auth);
        QFETCH(QByteArray, body);
        // The token differs from the default one used elsewhere, so the header check shows that
        // the wrapper took it from the session.
        _hosts->signIn(u"tok-7"_s);
        try {
            runTask(call());
        } catch (const std::exception &) {
            // Only the request matters here; the answers are checked below.
        }
        const QList<RecordedRequest> seen = _hosts->balancer().requests();
        // Exactly one request: a wrapper that asked twice or made an extra call first would fail
        // here before its content is compared.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().method, method);
        QCOMPARE(seen.first().target, target);
        // A session is stored in either case. For the calls marked as not needing it, the header
        // must be missing, so the token is not sent where it has no use.
        QCOMPARE(seen.first().header("Authorization"), auth ? QByteArray("Bearer tok-7") : QByteArray());
        QCOMPARE(seen.first().body, body);
    }

    // Without a stored session a call that needs the token fails before
    // anything is sent; the sign-in calls go out.
    void withoutSessionOnlySignInCallsGoOut_data() { calls(); }
    // Uses the same rows as sendsItsRequest but leaves out signIn, so the auth column decides
    // which of the two outcomes is expected.
    void withoutSessionOnlySignInCallsGoOut()
    {
        QFETCH(Call, call);
        QFETCH(bool, auth);
        if (auth) {
            const auto error = failure(call());
            QVERIFY(error);
            // The code is the one a server would give, but here it is raised locally: the details
            // name the missing session and the host has recorded nothing.
            QCOMPARE(error->code, 401);
            QCOMPARE(error->details, u"No session available"_s);
            QCOMPARE(error->message, u"unauthorized"_s);
            QVERIFY(_hosts->balancer().requests().isEmpty());
        } else {
            try {
                runTask(call());
            } catch (const std::exception &) { }
            // The answer may be a refusal; what counts is that the request was sent although no
            // session is stored.
            QCOMPARE(_hosts->balancer().requests().size(), 1);
        }
    }

    // After the load-balanced host dropped the connection with the request
    // possibly on the server, only reads and upserts are sent again, to the
    // direct host; the others fail with 500 and stay unsent there.
    void onlyRepeatableCallsAreResentOnTheDirectHost_data() { calls(); }
    // Makes the load-balanced host drop the connection and looks at both hosts afterwards. The
    // repeatable column tells whether the direct host must have received the same request or none.
    void onlyRepeatableCallsAreResentOnTheDirectHost()
    {
        QFETCH(Call, call);
        QFETCH(QString, target);
        QFETCH(bool, repeatable);
        _hosts->signIn();
        // A fault is set for a plain path, while target is the request as sent. The query is cut
        // off first and the rest is decoded, so "/pos/sync-pos-settings/…/dev-1?reset=true"
        // becomes the path up to dev-1. Cutting before decoding matters, because a decoded %3F
        // would look like the start of a query.
        const QString path
            = QString::fromUtf8(QByteArray::fromPercentEncoding(target.section(u'?', 0, 0).toUtf8()));
        _hosts->balancer().setFault(path, Fault::drop());
        std::optional<NetworkException> error;
        try {
            runTask(call());
        } catch (const NetworkException &e) {
            // The network error is kept for the rows that must fail. Other exceptions are passed
            // over, since a repeated call may still get an answer that the wrapper does not
            // accept.
            error = e;
        } catch (const std::exception &) { }
        // The switch to the direct host happens for both kinds of call. A call that is not
        // repeated still fails itself, but the ones after it go to the other host.
        QVERIFY(!ServerUrl::useBalancer());
        if (repeatable) {
            // The transport itself may have tried the first host twice.
            QVERIFY(!_hosts->balancer().requests().isEmpty());
            // The target is the same text on the second host, including the query, so nothing is
            // lost or encoded twice on the repeat.
            QCOMPARE(_hosts->direct().requests().size(), 1);
            QCOMPARE(_hosts->direct().requests().first().target, target);
        } else {
            // Exactly one here, in contrast to the rows above: a request that may change something
            // must not be tried again by the transport either.
            QCOMPARE(_hosts->balancer().requests().size(), 1);
            QVERIFY(_hosts->direct().requests().isEmpty());
            QVERIFY(error);
            QCOMPARE(error->code, 500);
            QVERIFY(error->details.startsWith(u"SocketException while sending network request "_s));
        }
    }

    // A payment whose answer never comes is not started a second time.
    void timedOutPaymentIsNotSentAgain()
    {
        _hosts->signIn();
        _hosts->balancer().setFault(u"/auth/dojo-pay/"_s + kCasa, Fault::timeout());
        // A second of 20 ms: the payment's full default time-out is seen
        // without waiting 15 real seconds for it.
        constexpr int kSecondMs = 20;
        // Shrinks what the network code counts as a second, so the usual time-out runs its full
        // number of seconds in a fraction of the time.
        Network::setTimeoutSecond(std::chrono::milliseconds(kSecondMs));
        // QVERIFY and QCOMPARE leave the function when they fail, so the restore sits in a scope
        // guard. Without it a failure here would leave the short second in force for the tests
        // that follow.
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        QElapsedTimer elapsed;
        elapsed.start();
        const auto error = failure(DojoApi::dojoPay(kCasa, orderId(1), 1, 10, 0, u"EUR"_s, kTerminal));
        QVERIFY(error);
        QCOMPARE(error->code, 500);
        QVERIFY(error->details.startsWith(u"TimeoutException while sending network request post "_s));
        // With the 15 seconds named above this is (15 - 1) × 20 ms = 280 ms, one short second less
        // than the full 300 ms to allow for timer rounding. A much shorter time-out would be
        // caught.
        QVERIFY(elapsed.elapsed() >= (RequestOptions::kDefaultTimeoutSecs - 1) * kSecondMs);
        QVERIFY(_hosts->direct().requests().isEmpty());
        // The fault came before the payment was handled, so no transaction exists. A second
        // attempt on the direct host would be the one that charges the card, and the check above
        // rules it out.
        QCOMPARE(_hosts->balancer().state().cardTerminals().started(), 0);
        QVERIFY(!ServerUrl::useBalancer());
    }

    // The lock query's own short time-out; the lock is an upsert, so it is
    // asked again on the direct host.
    void timedOutLockQueryIsAskedAgainOnTheDirectHost()
    {
        // First claims the order on the load-balanced host, then lets the query for it time out
        // there. The direct host's answer names the lock too, so the two hosts work on the same
        // state.
        _hosts->signIn();
        // The order is held: the query's answer names its lock.
        QVERIFY(
            runTask(SyncApi::syncPosLock(kCasa, lockOf(orderId(1), u"open"_s))).items.contains(orderId(1)));
        _hosts->balancer().clearRequests();
        _hosts->balancer().setFault(u"/pos/sync-pos-lock/"_s + kCasa, Fault::timeout());
        QElapsedTimer elapsed;
        elapsed.start();
        // The last argument is the time-out in seconds. The second has its real length in this
        // test, so a limit of one second together with the repeat stays well below the 10 seconds
        // checked next.
        const SyncLock lock = runTask(SyncApi::syncPosLock(kCasa, lockOf(orderId(1), u""_s), 1));
        QVERIFY(elapsed.elapsed() < 10000);
        QCOMPARE(_hosts->direct().requests().size(), 1);
        QVERIFY(lock.items.contains(orderId(1)));
    }

    // ---- values in paths

    void pathValuesAreOneEncodedSegment_data()
    {
        // One row per wrapper that puts a caller's value into its path. The expected target is
        // written out, because comparing with the result of an encoding function would repeat a
        // mistake made there.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("target");
        // Holds the characters that would change the meaning of a URL if sent as they are: the
        // slash would add a segment, the question mark would start a query and the hash a
        // fragment. The percent sign must become %25, or the server would decode it as the start
        // of an escape.
        const QString odd = u"a/b?c#d %e"_s;
        const QString encoded = u"a%2Fb%3Fc%23d%20%25e"_s;
        QTest::newRow("order") << Call([odd] { return drop(OrderApi::getOrder(odd)); })
                               << u"/api/order/"_s + encoded;
        QTest::newRow("settings") << Call([odd] { return drop(SettingsApi::getSettings(odd)); })
                                  << u"/api/settings/"_s + encoded;
        // The lambdas copy odd instead of referring to it, because a row's call runs after this
        // data function has returned.
        QTest::newRow("device id") << Call([odd] {
            return drop(SyncApi::syncPosSettings(kCasa, odd, false));
        }) << u"/pos/sync-pos-settings/"_s + kCasa + u'/' + encoded;
        QTest::newRow("restaurant and order")
            << Call([odd] { return drop(OrderApi::getOrderExternalActions(odd, odd)); })
            << u"/auth/vizeri-order-actions/"_s + encoded + u'/' + encoded;
        QTest::newRow("tax id") << Call([odd] { return drop(OrderApi::getFiscalRegimes(odd)); })
                                << u"/auth/facturama/fiscal_regime/"_s + encoded;
        QTest::newRow("payment id") << Call([odd] { return drop(DojoApi::dojoCheck(kCasa, odd)); })
                                    << u"/auth/dojo-check/"_s + kCasa + u'/' + encoded;
        QTest::newRow("lock") << Call([odd] {
            return drop(SyncApi::syncPosLock(odd, lockOf(odd, u"open"_s)));
        }) << u"/pos/sync-pos-lock/"_s + encoded;
    }
    // The request has to arrive once and with the encoded target. Looking at the recorded target,
    // and not at a decoded path, is what shows the encoding.
    void pathValuesAreOneEncodedSegment()
    {
        QFETCH(Call, call);
        QFETCH(QString, target);
        _hosts->signIn();
        try {
            runTask(call());
        } catch (const NetworkException &) {
            // Mostly an unknown name; only the request matters here.
        }
        const QList<RecordedRequest> seen = _hosts->balancer().requests();
        QCOMPARE(seen.size(), 1);
        // The slash stays %2F inside the value, so the value remains one segment: a/b is sent as
        // a%2Fb and the server does not see a deeper path.
        QCOMPARE(seen.first().target, target);
    }

    // A value that a URL would read as a step up the path is refused before
    // anything is sent.
    void dotValuesAreRefusedBeforeSending_data()
    {
        // Percent-encoding does not help with "." and "..", since they contain no character that
        // needs it, and URL handling may resolve them as steps in the path. They therefore need a
        // refusal of their own.
        QTest::addColumn<Call>("call");
        QTest::newRow("terminals") << Call([] { return drop(DojoApi::listDojoTerminals(u".."_s)); });
        QTest::newRow("tax id") << Call([] { return drop(OrderApi::getFiscalRegimes(u"."_s)); });
        QTest::newRow("log device") << Call(
            [this] { return drop(SyncApi::sendLogFile(kCasa, u".."_s, _logFile)); });
    }
    // A session is stored, so the refusal can't come from a missing token. The empty request list
    // shows that the check runs before anything is sent.
    void dotValuesAreRefusedBeforeSending()
    {
        QFETCH(Call, call);
        _hosts->signIn();
        QVERIFY_THROWS_EXCEPTION(NetworkException, runTask(call()));
        QVERIFY(_hosts->balancer().requests().isEmpty());
    }

    // ---- sign-in and session

    void signInGivesAWorkingSession()
    {
        // The address has a leading space and capitals, and the session carries the plain
        // lower-case form. Signing in therefore works for an address typed this way.
        const PosSession session = runTask(UserApi::login(u" Owner@Quelby.test"_s, kOwnerPassword));
        QCOMPARE(session.email, kOwner);
        QCOMPARE(session.roleId, Role::owner);
        QCOMPARE(session.language, u"es"_s);
        QVERIFY(!session.token.isEmpty());
        QVERIFY(!session.sid.isEmpty());
        QVERIFY(!session.isExpired(QDateTime::currentDateTime()));
        // Signing in does not choose a restaurant, so the field is still empty.
        QVERIFY(session.restaurantId.isEmpty());

        // The wrappers take the token from the stored session, not from the returned record, so it
        // has to be stored before the next call. The list that follows shows that the server
        // accepts it.
        _hosts->useToken(session.token);
        const QList<PosRestaurant> restaurants = runTask(RestaurantApi::listRestaurants());
        QCOMPARE(restaurants.size(), 2);
        QCOMPARE(restaurants.at(0).id, kCasa);
        QCOMPARE(restaurants.at(0).name, u"Casa Quelby"_s);
        QCOMPARE(restaurants.at(1).languageApp, u"it"_s);
    }

    // The attempts column repeats the same sign-in. Four rows are refused at the first try; the
    // last needs five before the answer changes from a wrong password to a waiting time.
    void signInRefusals_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << kOwner << u"guess"_s << 1 << 4002 << u"wrong_auth"_s;
        QTest::newRow("unknown account") << u"who@quelby.test"_s << u"x"_s << 1 << 4002 << u"wrong_auth"_s;
        QTest::newRow("blocked") << u"blocked@quelby.test"_s << u"blocked-secret"_s << 1 << 4004
                                 << u"user_blocked"_s;
        QTest::newRow("captcha") << u"robot@quelby.test"_s << u"robot-secret"_s << 1 << 4001
                                 << u"need_captcha"_s;
        QTest::newRow("too many tries") << kOwner << u"guess"_s << 5 << 4003 << u"wait_two_minutes"_s;
    }
    void signInRefusals()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, attempts);
        QFETCH(int, code);
        QFETCH(QString, message);
        std::optional<NetworkException> error;
        // Each try replaces the error of the one before, so the answer checked below is that of
        // the last try. The hosts are new for each row, so the count of tries starts at zero.
        for (int i = 0; i < attempts; ++i)
            error = failure(UserApi::login(email, password));
        QVERIFY(error);
        QCOMPARE(error->code, code);
        QCOMPARE(error->message, message);
        // Shows that the waiting time holds for the account and not for the wrong password: the
        // server refuses the right one with the same code.
        if (code == 4003) {
            // Even the right password must wait now.
            QCOMPARE(failure(UserApi::login(email, kOwnerPassword))->code, 4003);
        }
    }

    // The sequence matters: the first token has to be stored for refreshToken to be accepted, and
    // it must still be stored when the list is asked for, so that the 401 proves the old token is
    // dead. Only then is the second token put in its place.
    void refreshReplacesTheToken()
    {
        const PosSession first = runTask(UserApi::login(kOwner, kOwnerPassword));
        _hosts->useToken(first.token);
        const PosSession second = runTask(UserApi::refreshToken());
        QVERIFY(second.token != first.token);
        QCOMPARE(second.id, first.id);
        // The old token is gone; the new one works.
        QCOMPARE(failure(RestaurantApi::listRestaurants())->code, 401);
        _hosts->useToken(second.token);
        QCOMPARE(runTask(RestaurantApi::listRestaurants()).size(), 2);
    }

    // Runs without signIn, as restore needs no token. A well-formed address gets "ok", and a text
    // that is no address is refused with 400.
    void restoreAnswersWithoutSession()
    {
        QCOMPARE(runTask(UserApi::restore(u"someone@quelby.test"_s)).status, u"ok"_s);
        QCOMPARE(failure(UserApi::restore(u"not an address"_s))->code, 400);
    }

    // A fiscal receipt request carries a guest's identity (tax number, name,
    // document number, address); an error answer that echoes it, whole or
    // cut short, leaves none of it in the log or on the console, while the
    // error itself is logged.
    void aGuestsFiscalIdentityStaysOutOfTheLog_data()
    {
        // The four rows differ in status and in how much of the echo is left. In the two cut rows
        // the body is no longer valid JSON, so the personal values have to be removed without
        // relying on a successful parse.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The name appears twice, as name inside fiscal_data and as clientName inside the order,
        // so hiding it under one key or in one part of the body is not enough.
        const QByteArray echo = "{\"status\":\"error\",\"message\":\"invalid fiscal data\","
                                "\"request\":{\"order_id\":\"o-3\",\"fiscal_data\":{\"nif\":\"B12345678\","
                                "\"name\":\"Ana Lopez\",\"doc_type\":\"02\",\"doc_number\":\"12345678Z\","
                                "\"address\":\"Calle Mayor 5\",\"zip\":\"48001\"}},"
                                "\"order\":{\"id\":\"o-3\",\"clientName\":\"Ana Lopez\",\"total\":12.5}}";
        QTest::newRow("refusal echoing the request") << 422 << echo;
        QTest::newRow("server error echoing the request") << 500 << echo;
        // The cut falls 20 characters after the start of clientName: 13 for the key, its closing
        // quote, the colon and the opening quote, then 7 for "Ana Lop". The text ends inside an
        // open string.
        QTest::newRow("echo cut short") << 400 << echo.left(echo.indexOf("clientName") + 20);
        // Ends after the first five characters of the document number, so the value has no closing
        // quote and the surrounding objects are not closed.
        QTest::newRow("echo cut inside the fiscal data") << 400 << echo.left(echo.indexOf("12345678Z") + 5);
    }
    void aGuestsFiscalIdentityStaysOutOfTheLog()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Empties the log first, so what is read back below comes from this row alone.
        LogHelper::instance().cleanFile();
        _hosts->signIn();
        _hosts->balancer().setFault(
            u"/pos/ticketbai/"_s + kCasa, Fault::answer(status, body, "application/json"));
        // The request carries the same values as the echoed body, so the search below covers both
        // what was sent and what came back.
        OrderTbaiRequest request = receiptOf(orderId(3));
        FiscalData fiscal;
        fiscal.nif = u"B12345678"_s;
        fiscal.name = u"Ana Lopez"_s;
        fiscal.docType = u"02"_s;
        fiscal.docNumber = u"12345678Z"_s;
        fiscal.address = u"Calle Mayor 5"_s;
        fiscal.zip = u"48001"_s;
        request.fiscalData = fiscal;
        std::optional<NetworkException> error;
        const QString console
            = captureConsole([&] { error = failure(OrderApi::getOrderTbai(kCasa, request)); });
        QVERIFY(error);
        // Has to come before the file is read, so that entries still waiting are part of the text
        // that is searched.
        LogHelper::instance().flush();
        QFile file(LogHelper::getFilePath());
        // If the file can't be opened the text is empty, and the next check fails. An unreadable
        // log is thus not taken for one without personal data.
        const QString logged = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        // Proves that the error was logged. Without this check the search for personal values
        // would also pass when nothing at all had been written.
        QVERIFY2(logged.contains(u"Network response error status %1"_s.arg(status)), qPrintable(logged));
        // The error's details are searched as well, because the caller may show or log them.
        for (const QString &text : {console, logged, error->details}) {
            for (const QString &personal : {u"B12345678"_s, u"12345678Z"_s, u"Ana Lopez"_s, u"Calle Mayor"_s})
                QVERIFY2(!text.contains(personal), qPrintable(personal + u" in "_s + text));
        }
    }

    // The answers that carry a token, the password and a tax id never reach
    // the log.
    void secretsStayOutOfLogs()
    {
        LogHelper::instance().cleanFile();
        QString token;
        // The token is handed out of the captured part through a reference, because captureConsole
        // returns the console text and not a result. A wrong password is tried as well, so the
        // refused sign-in is covered too.
        const QString console = captureConsole([&token] {
            token = runTask(UserApi::login(kOwner, kOwnerPassword)).token;
            failure(UserApi::login(kOwner, u"typo-secret"_s));
        });
        // The two calls that follow need a session; their tax id and address are further values
        // that must not be logged.
        _hosts->useToken(token);
        const QString more = captureConsole([] {
            runTask(OrderApi::getFiscalRegimes(u"GODE561231GR8"_s));
            runTask(OrderApi::getDeliveryZone(addressCheck(u"Calle Mayor 5, 48001 Bilbao"_s)));
        });
        LogHelper::instance().flush();
        QFile file(LogHelper::getFilePath());
        const QString logged = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        for (const QString &text : {console + more, logged}) {
            // The token must not be empty, or searching for it would say nothing.
            QVERIFY(!token.isEmpty() && !text.contains(token));
            QVERIFY(!text.contains(kOwnerPassword));
            QVERIFY(!text.contains(u"typo-secret"_s));
            QVERIFY(!text.contains(u"GODE561231GR8"_s));
            QVERIFY(!text.contains(u"Calle Mayor"_s));
        }
#ifdef QUELBY_DEV_BUILD
        // These lines are expected in a development build. There they show that the capture worked
        // and that the wrappers did log at the points where a token or a tax id is at hand.
        QVERIFY(console.contains(u"AuthApi: login result done, before Session.fromJson"_s));
        QVERIFY(more.contains(u"OrderApi getFiscalRegimes result done: "_s));
#endif
    }

    // ---- restaurant, settings and application configuration

    void settingsSwitchRoundTrip()
    {
        // Reads the settings, changes one switch, sends the whole record back and reads it again.
        // The check that the switch is on at the start is needed, because otherwise finding it off
        // at the end would prove nothing.
        _hosts->signIn();
        Settings settings = runTask(SettingsApi::getSettings(kCasa));
        QCOMPARE(settings.id, kCasa);
        QVERIFY(settings.enableCardPayment);
        settings.enableCardPayment = false;
        QCOMPARE(runTask(SettingsApi::updateSettings(settings.toJson())), u"ok"_s);
        QVERIFY(!runTask(SettingsApi::getSettings(kCasa)).enableCardPayment);
        // The switch reaches the restaurant record of the next download too.
        QVERIFY(!runTask(SyncApi::syncPosSettings(kCasa, u"dev-1"_s, false)).restaurant.enableCardPayment);
    }

    // The courier account sees one of the two restaurants that the owner sees. The two refusals
    // differ: 403 for a restaurant that exists but is not the account's, 404 for an id the server
    // does not know.
    void restaurantsOfTheAccountOnly()
    {
        _hosts->signIn(u"courier-token"_s, kCourier);
        const QList<PosRestaurant> restaurants = runTask(RestaurantApi::listRestaurants());
        QCOMPARE(restaurants.size(), 1);
        QCOMPARE(restaurants.first().id, kCasa);
        QCOMPARE(failure(SettingsApi::getSettings(kTrattoria))->code, 403);
        QCOMPARE(failure(SettingsApi::getSettings(u"no-such-restaurant"_s))->code, 404);
    }

    // No signIn here, so the configuration can be loaded before a user signs in, as its auth mark
    // of false in calls() also says.
    void appConfigNeedsNoSession()
    {
        const AppConfig config = runTask(AppConfigApi::loadAppConfig());
        QCOMPARE(config.minVersion, u"1.0.0"_s);
        QCOMPARE(config.networkTimeout, 15);
        QVERIFY(!config.underConstruction);
    }

    // ---- synchronisation

    void settingsDownloadReadsWhole()
    {
        _hosts->signIn();
        // Taken before the download, so the server's mark, which is in milliseconds too, can't be
        // smaller. Test and server share one clock.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const SyncSettings casa = runTask(SyncApi::syncPosSettings(kCasa, u"dev-1"_s, true));
        // With reset the wrapper adds the query. Without it the target ends after the device id,
        // as the two rows in calls() show.
        QCOMPARE(_hosts->balancer().requests().first().query, u"reset=true"_s);
        QCOMPARE(casa.status, u"ok"_s);
        QVERIFY(casa.syncDate.toLongLong() >= before);
        QCOMPARE(casa.restaurant.id, kCasa);
        QCOMPARE(casa.orderSeries, u"A"_s);
        QVERIFY(casa.dojoEnabled);
        QCOMPARE(casa.areas.size(), 2);
        QCOMPARE(casa.tables.size(), 4);
        QCOMPARE(casa.users.size(), 5);
        QCOMPARE(casa.menu.size(), 10);
        QCOMPARE(casa.paymentTypes.size(), 2);
        QVERIFY(casa.posConfig.has_value());
        // The server does not send street areas here, and the optional stays empty instead of
        // turning into an empty list.
        QVERIFY(!casa.deliveryStreetArea.has_value());

        // A second restaurant is read because it has values that the first leaves at their
        // defaults, such as a running invoice number and a user's stations, which are kept under
        // the restaurant id.
        const SyncSettings trattoria = runTask(SyncApi::syncPosSettings(kTrattoria, u"dev-1"_s, false));
        QCOMPARE(trattoria.invoiceNumber, 120);
        QCOMPARE(trattoria.users.at(1).stations.value(kTrattoria), QList<qint64> {3});
    }

    // An upload without changes is still answered with a status and a new mark. The flags and the
    // delay come out at their default values of false and 100.
    void ordersUploadIsAcknowledged()
    {
        _hosts->signIn();
        SyncOrders upload;
        upload.restaurantId = kCasa;
        upload.deviceId = u"dev-1"_s;
        const SyncOrders answer = runTask(SyncApi::syncPosOrders(kCasa, upload));
        QCOMPARE(answer.status, std::optional<QString>(u"ok"_s));
        QVERIFY(answer.syncDate && answer.syncDate->toLongLong() > 0);
        QVERIFY(answer.orders.isEmpty());
        QVERIFY(!answer.forcedSync && !answer.forcedLog);
        QCOMPARE(answer.printerDisconnectDelay, 100);
    }

    // Each row starts with an order that nobody holds, as the hosts are new. "close" and a plain
    // query therefore leave it out of the answer, while "open" and "edit" put it in.
    void lockEventsAreAnswered_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("held");
        QTest::newRow("open") << u"open"_s << true;
        QTest::newRow("edit") << u"edit"_s << true;
        // A plain query tells who holds the order; it claims nothing.
        QTest::newRow("query") << u""_s << false;
        QTest::newRow("close") << u"close"_s << false;
    }
    void lockEventsAreAnswered()
    {
        QFETCH(QString, event);
        QFETCH(bool, held);
        _hosts->signIn();
        const SyncLock answer = runTask(SyncApi::syncPosLock(kCasa, lockOf(orderId(1), event)));
        QCOMPARE(answer.status, std::optional<QString>(u"ok"_s));
        QCOMPARE(answer.items.contains(orderId(1)), held);
        // An order that is not held has no lock to look at, so the details are checked for the
        // claiming events alone.
        if (held) {
            const OrderLock lock = answer.items.value(orderId(1));
            QCOMPARE(lock.deviceId, u"dev-1"_s);
            // The time must be readable as ISO text and marked as UTC, because terminals in other
            // time zones compare it with their own clock.
            const QDateTime until = QDateTime::fromString(lock.time, Qt::ISODateWithMs);
            QVERIFY(until.isValid());
            QCOMPARE(until.timeSpec(), Qt::UTC);
            // The restaurant's lock time is 5 minutes.
            QVERIFY(qAbs(QDateTime::currentDateTimeUtc().secsTo(until) - 300) < 10);
        }
    }

    // The upload has to be a multipart form with one gzip part, so the test looks at the parsed
    // part and unpacks it. The device name holds a space to show that it is encoded in the path
    // here as well.
    void logUploadIsAGzipFileInFieldFile()
    {
        _hosts->signIn();
        const BaseResponse answer = runTask(SyncApi::sendLogFile(kCasa, u"dev 1"_s, _logFile));
        QCOMPARE(answer.status, u"ok"_s);
        const RecordedRequest seen = _hosts->balancer().requests().first();
        QCOMPARE(seen.target, u"/pos/logs/"_s + kCasa + u"/dev%201"_s);
        QCOMPARE(seen.header("Authorization"), QByteArray("Bearer test-token"));
        // The boundary after this prefix is chosen for each request, so only the fixed start is
        // compared.
        QVERIFY(seen.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(seen.files.size(), 1);
        const RecordedRequest::File part = seen.files.first();
        QCOMPARE(part.field, u"file"_s);
        QCOMPARE(part.fileName, u"quelby_logs.txt.gz"_s);
        QCOMPARE(part.contentType, u"application/octet-stream"_s);
        // A gzip stream begins with these two bytes. The check fails when the plain text is sent
        // under the .gz name.
        QVERIFY(part.content.startsWith("\x1f\x8b"));
        QCOMPARE(gunzip(part.content), QByteArray("2024-06-01 10:00:00 Starting app\n"));
    }

    // The server keeps every upload it receives, so a dropped one is not sent
    // again by itself; the next scheduled upload carries the same file.
    void droppedLogUploadIsNotSentAgain()
    {
        // The fault is set for the load-balanced host. One request there and none on the direct
        // host mean that neither the transport nor the wrapper tried again.
        _hosts->signIn();
        _hosts->balancer().setFault(u"/pos/logs/"_s + kCasa + u"/dev-1"_s, Fault::drop());
        const auto error = failure(SyncApi::sendLogFile(kCasa, u"dev-1"_s, _logFile));
        QVERIFY(error);
        QCOMPARE(error->code, 500);
        QCOMPARE(_hosts->balancer().requests().size(), 1);
        QVERIFY(_hosts->direct().requests().isEmpty());
        // A failed upload must not remove the file, or its content would be lost to the next
        // upload.
        QVERIFY(QFile::exists(_logFile));
    }

    // ---- online waiter mode: menu, tables, wait list

    void menuAndItsStockSwitch()
    {
        // Reads the menu, switches one dish off and reads it again. The position in the list is
        // used to find the dish, so the test also relies on the server keeping its sequence.
        _hosts->signIn();
        QList<MenuItemOut> menu = runTask(MenuApi::getMenu(kCasa)).items;
        QCOMPARE(menu.size(), 9); // options are not listed
        QCOMPARE(menu.first().name, u"Starters"_s);
        QVERIFY(menu.first().isCategory);
        QCOMPARE(menu.at(1).id, kCroquettes);
        QCOMPARE(menu.at(1).price, 7.5);
        QVERIFY(menu.at(1).withOption && !menu.at(1).disabled);

        // The second argument says whether the dish is available, while the request says whether
        // it is disabled. The wrapper turns it round: false here is sent as disabled true, as the
        // next check shows.
        QCOMPARE(runTask(MenuApi::changeStatus(kCroquettes, false)), u"ok"_s);
        QCOMPARE(_hosts->balancer().requests().last().body,
            bodyOf(requestObject({{u"menu_id"_s, kCroquettes}, {u"disabled"_s, true}})));
        menu = runTask(MenuApi::getMenu(kCasa)).items;
        QVERIFY(menu.at(1).disabled);
        QCOMPARE(failure(MenuApi::changeStatus(u"no-such-dish"_s, true))->code, 404);
    }

    // The answer gives the name of the area, not its id, so a screen can show it without a second
    // request.
    void tablesWithTheirAreas()
    {
        _hosts->signIn();
        const QList<TableInfo> tables = runTask(TableApi::listTables(kCasa));
        QCOMPARE(tables.size(), 4);
        QCOMPARE(tables.first().id, kTableT1);
        QCOMPARE(tables.first().name, u"T1"_s);
        QCOMPARE(tables.first().area, u"Dining room"_s);
        QCOMPARE(tables.last().area, u"Terrace"_s);
    }

    void waitListAddition()
    {
        _hosts->signIn();
        QCOMPARE(runTask(QueueApi::add(newGuest())), u"ok"_s);
        // The wait list comes with the open orders, so the new entry is looked for there. It makes
        // three with the two from the fixtures. The optional is read directly, because this answer
        // carries the list.
        const QList<UsersQueue> waiting = *runTask(OrderApi::listOrders(kCasa)).userQueueItems;
        QCOMPARE(waiting.size(), 3);
        const UsersQueue added = waiting.last();
        QCOMPARE(added.name, u"Miren"_s);
        QCOMPARE(added.guestCount, 3);
        QCOMPARE(added.status, UsersQueueStatus::isNew);
        // The fixture entries have the ids 31 and 32, so a greater one was given by the server to
        // the new guest.
        QVERIFY(added.id > 32);
        QVERIFY(!added.isOutdated());

        // The same request without the name is refused with 400, so the check is the server's and
        // reaches the caller as an error.
        UsersQueue nameless = newGuest();
        nameless.name.clear();
        QCOMPARE(failure(QueueApi::add(nameless))->code, 400);
    }

    // The rows move the same entry, 31, in three ways. Columns that a move does not set are empty,
    // so the test also shows that seating a guest leaves no table or message behind.
    void waitListMoves_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<UsersQueueStatus>("status");
        QTest::addColumn<QString>("tableId");
        QTest::addColumn<QString>("message");
        QTest::newRow("seated") << Call([] { return drop(QueueApi::seated(kCasa, 31)); })
                                << UsersQueueStatus::seated << QString() << QString();
        QTest::newRow("invited") << Call([] { return drop(QueueApi::invite(kCasa, 31, kTableT2)); })
                                 << UsersQueueStatus::invitation << kTableT2 << QString();
        QTest::newRow("cancelled") << Call(
            [] { return drop(QueueApi::cancel(kCasa, 31, u"Kitchen closed"_s)); })
                                   << UsersQueueStatus::cancelWaiter << QString() << u"Kitchen closed"_s;
    }
    void waitListMoves()
    {
        QFETCH(Call, call);
        QFETCH(UsersQueueStatus, status);
        QFETCH(QString, tableId);
        QFETCH(QString, message);
        _hosts->signIn();
        runTask(call());
        // Reads the entry straight from the server's state, so the effect of the move is checked
        // apart from the wrappers that list it. It is then converted for the model's own reader.
        const QJsonObject entry = _hosts->balancer().state().restaurants().waitList(kCasa).first().toObject();
        const UsersQueue stored = UsersQueue::fromJson(json::fromQJson(entry));
        QCOMPARE(stored.id, 31);
        QCOMPARE(stored.status, status);
        // The status before the move is kept next to the new one. The entry was new at the start,
        // whichever move was made.
        QCOMPARE(stored.preStatus, UsersQueueStatus::isNew);
        QCOMPARE(stored.tableId, tableId);
        QCOMPARE(stored.waiterMessage, message);
        // An invited guest can still be seated; a closed entry cannot move
        // again; an unknown one is not found.
        if (status == UsersQueueStatus::invitation)
            QCOMPARE(runTask(QueueApi::seated(kCasa, 31)), u"ok"_s);
        else
            QCOMPARE(failure(QueueApi::seated(kCasa, 31))->code, 400);
        // 400 and 404 are kept apart: the first is for an entry that exists but can't be moved,
        // the second for an id that is not on the list.
        QCOMPARE(failure(QueueApi::seated(kCasa, 999))->code, 404);
    }

    // ---- server orders

    void openOrdersWithTotalsAndWaitList()
    {
        // Orders 5 and 6 are missing from the list because they are closed;
        // historyListsClosedOrders finds them. Lines are not part of this answer, so the totals
        // come from the server and are not computed from subItems.
        _hosts->signIn();
        const OrderFullList list = runTask(OrderApi::listOrders(kCasa));
        QStringList ids;
        for (const OrderOut &order : list.items)
            ids.append(order.id);
        QCOMPARE(ids, (QStringList {orderId(1), orderId(2), orderId(3), orderId(4), orderId(7)}));
        QVERIFY(list.subItems.isEmpty());
        const OrderTotal first = list.totals.value(orderId(1));
        QCOMPARE(first.sub, 21.0); // 2 × 7.50 + 2 × 1.00 + 2 × 2.00
        // Two croquettes and two waters make 4. The two options at 1.00 count towards the sum of
        // 21.00 but not towards the number of items.
        QCOMPARE(first.items, 4);
        QCOMPARE(list.items.first().itemsCount, 4);
        // The order was started 40 minutes ago: shortly after midnight that
        // was yesterday, and the server says so.
        const QDate started = QDateTime::fromString(list.items.first().created, u"dd-MM-yyyy HH:mm"_s).date();
        QVERIFY(started.isValid());
        QCOMPARE(list.items.first().today, started == QDate::currentDate());
        // At least 40 and not exactly 40, since a minute may pass between the start of the server
        // and the request.
        QVERIFY(list.items.first().timeAgo >= 40);
        QCOMPARE(list.items.first().getPosOrder().tableId, kTableT1);
        QCOMPARE(list.userQueueItems->size(), 2);
    }

    // Asked for one table, the same endpoint also sends the lines, and it leaves the wait list out
    // altogether, so the optional is empty.
    void ordersOfOneTableWithTheirLines()
    {
        _hosts->signIn();
        const OrderFullList list = runTask(OrderApi::listOrdersByTable(kCasa, kTableT1));
        QCOMPARE(list.items.size(), 2);
        QCOMPARE(list.subItems.size(), 4);
        QVERIFY(!list.userQueueItems.has_value());
        // subItems is one flat list over both orders. getPosOrderItems picks the two lines of
        // order 1, and its option comes out through getPosOrderOptions under the id of the line it
        // belongs to, 1001.
        const QList<PosOrderItem> lines = list.getPosOrderItems(orderId(1));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(list.getPosOrderOptions(orderId(1)).value(1001).size(), 1);
    }

    void courierOrders_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<QString>("order");
        QTest::newRow("to deliver") << false << orderId(4);
        QTest::newRow("delivered") << true << orderId(5);
    }
    // The call is made with the courier's own account. The flag chooses between the orders still
    // to be delivered and those already delivered, and each row expects one order.
    void courierOrders()
    {
        QFETCH(bool, history);
        QFETCH(QString, order);
        _hosts->signIn(u"courier-token"_s, kCourier);
        const OrderFullList list = runTask(OrderApi::listOrdersCourier(kCasa, history));
        QCOMPARE(list.items.size(), 1);
        QCOMPARE(list.items.first().id, order);
        QCOMPARE(list.items.first().courierType, CourierType::bicycle);
        QVERIFY(!list.items.first().addressString().isEmpty());
        QCOMPARE(list.subItems.size(), 1);
        QVERIFY(list.totals.contains(order));
    }

    // The list runs from the newer closed order to the older one, and the second entry shows that
    // the today mark is off for an order of the day before.
    void historyListsClosedOrders()
    {
        _hosts->signIn();
        const QList<OrderOut> history = runTask(OrderApi::listOrdersHistory(kCasa)).items;
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.at(0).id, orderId(5));
        QCOMPARE(history.at(1).id, orderId(6));
        QVERIFY(!history.at(1).today); // a day ago
    }

    // Each entry of a list becomes a row on a screen: a list answer is taken
    // up to its bound, its first entries in the server's order, and the
    // entries past it are left unread and counted for the screen's note.
    void listsAreTakenUpToTheirBound_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<qsizetype>("bound");
        // The bounds come from the wrappers' own constants, so changing one there moves the rows
        // along. They are copied to qsizetype to match the column type, which QFETCH requires to
        // be exact.
        const qsizetype orders = OrderApi::kMaxListedOrders;
        const qsizetype queue = OrderApi::kMaxQueueEntries;
        const qsizetype menu = MenuApi::kMaxMenuEntries;
        // Adds eight rows: four endpoints, each at its bound and one past it. These are the two
        // places where a comparison that is off by one would show.
        for (const QString &endpoint : {u"open"_s, u"table"_s, u"courier"_s, u"history"_s}) {
            QTest::addRow("%s orders at the bound", qPrintable(endpoint))
                << endpoint << u"items"_s << orders << orders;
            QTest::addRow("%s orders one past", qPrintable(endpoint))
                << endpoint << u"items"_s << orders + 1 << orders;
        }
        QTest::newRow("history orders far past") << u"history"_s << u"items"_s << 5 * orders << orders;
        QTest::newRow("wait list at the bound") << u"open"_s << u"user_queue_items"_s << queue << queue;
        QTest::newRow("wait list one past") << u"open"_s << u"user_queue_items"_s << queue + 1 << queue;
        QTest::newRow("menu at the bound") << u"menu"_s << u"items"_s << menu << menu;
        QTest::newRow("menu one past") << u"menu"_s << u"items"_s << menu + 1 << menu;
    }
    void listsAreTakenUpToTheirBound()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, key);
        QFETCH(qsizetype, count);
        QFETCH(qsizetype, bound);
        QJsonArray entries;
        for (qsizetype i = 0; i < count; ++i) {
            // Builds entries with a number in their id, so the first and the last one taken can be
            // recognised. Three shapes are needed: a dish, an order and a waiting guest.
            if (endpoint == u"menu")
                entries.append(
                    QJsonObject {{u"id"_s, u"m-%1"_s.arg(i)}, {u"name"_s, u"Dish"_s}, {u"price"_s, 1},
                        {u"is_category"_s, false}, {u"disabled"_s, false}, {u"with_option"_s, false}});
            else if (key == u"items")
                entries.append(QJsonObject {{u"id"_s, u"o-%1"_s.arg(i)}, {u"table_id"_s, kTableT1},
                    {u"code"_s, u"C-%1"_s.arg(i)}, {u"order_number"_s, i}, {u"status"_s, 1},
                    {u"payment_method"_s, 2}, {u"order_type"_s, 0}, {u"time_ago"_s, 4}, {u"items_count"_s, 1},
                    {u"start_time"_s, u"12:10"_s}, {u"created"_s, u"12-05-2024 18:40"_s}, {u"copy"_s, false},
                    {u"today"_s, true}});
            else
                entries.append(QJsonObject {{u"id"_s, i + 1}, {u"restaurant_id"_s, kCasa},
                    {u"guest_count"_s, 2}, {u"name"_s, u"Guest"_s},
                    {u"start_date"_s, u"2024-05-01 12:00:00"_s}, {u"status"_s, 0}});
        }
        const Fault answer = Fault::jsonAnswer({{u"status"_s, u"ok"_s}, {key, entries}});
        // The open orders and the orders of a table share one path; they differ in the request
        // body, which the prepared answer does not look at.
        const QString path = endpoint == u"courier" ? u"/api/list-orders-courier"_s
            : endpoint == u"history"                ? u"/api/list-orders-history"_s
            : endpoint == u"menu"                   ? u"/api/menu"_s
                                                    : u"/api/list-orders"_s;
        _hosts->balancer().setFault(path, answer);
        // Both hosts get the same answer, so the result does not depend on which of them is asked.
        _hosts->direct().setFault(path, answer);
        if (endpoint == u"courier")
            _hosts->signIn(u"courier-token"_s, kCourier);
        else
            _hosts->signIn();
        QStringList ids; // the first and the last taken
        // Starts at -1, a value that no row expects, so a branch that forgot to fill it in would
        // fail the comparison.
        qsizetype taken = -1;
        qsizetype leftOut = -1;
        // The answers have different types, so each branch brings its own into the same three
        // values: how many were taken, how many were left out, and the ids at both ends.
        if (endpoint == u"history") {
            const auto history = runTask(OrderApi::listOrdersHistory(kCasa));
            taken = history.items.size();
            leftOut = history.leftOut;
            ids = QStringList {history.items.first().id, history.items.last().id};
        } else if (endpoint == u"menu") {
            const auto menu = runTask(MenuApi::getMenu(kCasa));
            taken = menu.items.size();
            leftOut = menu.leftOut;
            ids = QStringList {menu.items.first().id, menu.items.last().id};
        } else {
            const OrderFullList list = endpoint == u"courier" ? runTask(OrderApi::listOrdersCourier(kCasa))
                : endpoint == u"table" ? runTask(OrderApi::listOrdersByTable(kCasa, kTableT1))
                                       : runTask(OrderApi::listOrders(kCasa));
            if (key == u"items") {
                taken = list.items.size();
                leftOut = list.itemsLeftOut;
                ids = QStringList {list.items.first().id, list.items.last().id};
                // The other list's counter must stay at 0, which shows that orders and guests are
                // counted separately.
                QCOMPARE(list.queueLeftOut, 0);
            } else {
                const QList<UsersQueue> guests = list.userQueueItems.value_or(QList<UsersQueue> {});
                taken = guests.size();
                leftOut = list.queueLeftOut;
                ids = QStringList {QString::number(guests.first().id), QString::number(guests.last().id)};
                QCOMPARE(list.itemsLeftOut, 0);
            }
        }
        QCOMPARE(taken, qMin(count, bound));
        // One past the bound gives bound entries taken and 1 left out; five times the bound gives
        // 4 × bound left out. At the bound itself the difference is 0.
        QCOMPARE(leftOut, qMax<qsizetype>(0, count - bound));
        const QString prefix = endpoint == u"menu" ? u"m-"_s : key == u"items" ? u"o-"_s : QString();
        // Order and menu ids are numbered from 0, guest ids from 1. With n entries taken the last
        // id is therefore n - 1 for the first two and n for guests, which shows that the front of
        // the list was kept and not its end.
        const qsizetype base = key == u"items" ? 0 : 1;
        QCOMPARE(
            ids, (QStringList {prefix + QString::number(base), prefix + QString::number(base + taken - 1)}));
    }

    // Shows the parts of a single order that may be missing: the customer is there and the address
    // is not. The amount due is what is left of the total after the payments, here 12.5 - 12.5 =
    // 0.
    void oneOrderWithCustomerAndTotals()
    {
        _hosts->signIn();
        const OrderFull order = runTask(OrderApi::getOrder(orderId(4)));
        QCOMPARE(order.item.id, orderId(4));
        QVERIFY(order.client.has_value());
        QCOMPARE(order.client->firstName, u"Iker"_s);
        QVERIFY(!order.clientAddress.has_value());
        QCOMPARE(order.totals.total, 12.5); // 9.00 and the delivery charge of 3.50
        QCOMPARE(order.totals.paid, 12.5);
        QCOMPARE(order.totals.due, 0.0);
        QCOMPARE(order.getPosOrderItems().size(), 1);
        QCOMPARE(failure(OrderApi::getOrder(u"no-such-order"_s))->code, 404);
    }

    // The single order's request names no restaurant: its callers check the
    // answer, each part of it that names one.
    void orderOfAnotherRestaurantIsRefused_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("refused");
        // Makes twelve rows: four parts of the answer, each naming this restaurant, none, or
        // another. A part that names none is accepted, since older or shorter records may lack the
        // id.
        for (const QString &part : {u"item"_s, u"totals"_s, u"client"_s, u"client_address"_s}) {
            QTest::addRow("%s of this restaurant", qPrintable(part)) << part << kCasa << false;
            QTest::addRow("%s naming none", qPrintable(part)) << part << QString() << false;
            QTest::addRow("%s of another", qPrintable(part)) << part << kTrattoria << true;
        }
    }
    void orderOfAnotherRestaurantIsRefused()
    {
        QFETCH(QString, part);
        QFETCH(QString, named);
        QFETCH(bool, refused);
        // Starts with the four parts naming the right restaurant and then changes one, so a
        // refusal can be traced to that part.
        OrderFull order;
        order.item.restaurantId = kCasa;
        order.totals.restaurantId = kCasa;
        order.client.emplace().restaurantId = kCasa;
        order.clientAddress.emplace().restaurantId = kCasa;
        if (part == u"item")
            order.item.restaurantId = named;
        else if (part == u"totals")
            order.totals.restaurantId = named;
        else if (part == u"client")
            order.client->restaurantId = named;
        else
            order.clientAddress->restaurantId = named;
        // No request is made here; the check is called directly. In the accepted case a plain call
        // is enough, because an exception would fail the test.
        if (refused)
            QVERIFY_THROWS_EXCEPTION(ModelError, OrderApi::refuseForeign(order, kCasa));
        else
            OrderApi::refuseForeign(order, kCasa);
    }

    void quantitiesChange()
    {
        _hosts->signIn();
        // Three waters, no croquettes (their option goes with them).
        QCOMPARE(
            runTask(OrderApi::updateOrder(kCasa, orderId(1), kTableT1, {{1001, 0}, {1003, 3}})), u"ok"_s);
        // The line set to 0 is gone and the other now has 3 at 2.00 each, which makes 6.0.
        const OrderFull order = runTask(OrderApi::getOrder(orderId(1)));
        QCOMPARE(order.items.size(), 1);
        QCOMPARE(order.items.first().quantity, 3);
        QCOMPARE(order.totals.sub, 6.0);
        // A line of another order changes nothing.
        QCOMPARE(
            failure(OrderApi::updateOrder(kCasa, orderId(1), kTableT1, {{1003, 1}, {1005, 1}}))->code, 400);
        QCOMPARE(runTask(OrderApi::getOrder(orderId(1))).items.first().quantity, 3);
    }

    // Confirming an order merges the other orders of its table into it. The answer names the order
    // that remains and those that went into it, so a caller can drop them from its own list.
    void confirmingGathersTheTablesOrders()
    {
        _hosts->signIn();
        const OrderItemUpdateResponse answer
            = runTask(OrderApi::updateOrderStatus(kCasa, orderId(1), kTableT1, {}, OrderStatus::processed));
        QCOMPARE(answer.status, u"ok"_s);
        QCOMPARE(answer.mergeID, orderId(1));
        QCOMPARE(answer.mergeCode, u"A-0001"_s);
        QCOMPARE(answer.mergeList, QStringList {orderId(2)});
        // The remaining order now holds the lines of both, four in all, and the merged one can no
        // longer be found.
        QCOMPARE(runTask(OrderApi::getOrder(orderId(1))).items.size(), 4);
        QCOMPARE(failure(OrderApi::getOrder(orderId(2)))->code, 404);

        // Cancelling closes the order; it then leaves the open list.
        const OrderItemUpdateResponse removed
            = runTask(OrderApi::updateOrderStatus(kCasa, orderId(3), kTableT2, {}, OrderStatus::removed));
        QVERIFY(removed.mergeID.isEmpty() && removed.mergeList.isEmpty());
        // Order 3 was the open one on this table, so the list is empty after it is cancelled.
        QCOMPARE(runTask(OrderApi::listOrdersByTable(kCasa, kTableT2)).items.size(), 0);
    }

    void courierSetsTheDeliveryStatus()
    {
        _hosts->signIn(u"courier-token"_s, kCourier);
        const OrderItemUpdateResponse answer
            = runTask(OrderApi::updateOrderStatusCourier(kCasa, orderId(4), OrderStatusKitchen::delivery));
        QCOMPARE(answer.status, u"ok"_s);
        const OrderOut header = runTask(OrderApi::getOrder(orderId(4))).item;
        // The order's header holds the kitchen status as a plain number; 3 is the value of
        // OrderStatusKitchen::delivery, as the matching row in calls() shows.
        QCOMPARE(header.statusKitchen, 3);
        // The server adds the time of the courier's step itself, as the request holds no date.
        QVERIFY(!header.courierDate.isEmpty());
        QCOMPARE(
            failure(OrderApi::updateOrderStatusCourier(kCasa, orderId(4), OrderStatusKitchen::ready))->code,
            400);
    }

    // ---- fiscal, delivery and outside channels

    void receiptRegisteredOnce()
    {
        // Registers the same order twice and expects the same answer, so asking again does not
        // create a second receipt. The identifier is also stored with the order.
        _hosts->signIn();
        const OrderTbaiResponse first = runTask(OrderApi::getOrderTbai(kCasa, receiptOf(orderId(3))));
        QCOMPARE(first.status, u"ok"_s);
        QCOMPARE(first.orderId, orderId(3));
        QVERIFY(first.tbaiId.startsWith(u"TBAI-B95000001-"_s));
        QVERIFY(first.tbaiQrUrl.endsWith(first.tbaiId));
        QCOMPARE(runTask(OrderApi::getOrderTbai(kCasa, receiptOf(orderId(3)))), first);
        QCOMPARE(runTask(OrderApi::getOrder(orderId(3))).item.tbaiId, first.tbaiId);
        // A restaurant without TicketBAI gets no identifier.
        const OrderTbaiResponse none = runTask(OrderApi::getOrderTbai(kTrattoria, receiptOf(orderId(8))));
        // The refusal comes as a normal answer with the status "error" and not as an exception, so
        // callers have to look at the status before they use the identifier.
        QCOMPARE(none.status, u"error"_s);
        QVERIFY(none.tbaiId.isEmpty());
    }

    // The first column selects the wrapper, because two endpoints answer the same question. An
    // address outside the zones is an ordinary answer with the status "error", no courier and a
    // price of 0.
    void deliveryZones_data()
    {
        QTest::addColumn<bool>("fromAddressField");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<CourierType>("courier");
        QTest::addColumn<double>("price");
        QTest::newRow("centre") << false << u"Calle Mayor 5, 48001 Bilbao"_s << u"ok"_s << u"Centro"_s
                                << CourierType::bicycle << 3.5;
        QTest::newRow("field, Deusto")
            << true << u"Lehendakari Aguirre 2, 48014"_s << u"ok"_s << u"Deusto"_s << CourierType::car << 5.0;
        QTest::newRow("out of zone") << false << u"Calle Real 1, 28001 Madrid"_s << u"error"_s << QString()
                                     << CourierType::none << 0.0;
        // 480011 contains the digits 48001, which is a postcode with a zone. The row fails if the
        // server searches for the digits without checking where the number ends.
        QTest::newRow("postcode inside a longer number")
            << true << u"Poligono 480011"_s << u"error"_s << QString() << CourierType::none << 0.0;
    }
    void deliveryZones()
    {
        QFETCH(bool, fromAddressField);
        QFETCH(QString, address);
        QFETCH(QString, status);
        QFETCH(QString, zone);
        QFETCH(CourierType, courier);
        QFETCH(double, price);
        _hosts->signIn();
        const CheckDeliveryResponse answer
            = runTask(fromAddressField ? OrderApi::checkDeliveryAddress(addressCheck(address))
                                       : OrderApi::getDeliveryZone(addressCheck(address)));
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.zoneName, zone);
        QCOMPARE(answer.courierType, courier);
        QCOMPARE(answer.price, price);
    }

    void handOverToOutsideDelivery()
    {
        _hosts->signIn();
        // Kept in a variable, since the id of its order is compared with the server's record of
        // what was handed over.
        const OrderToExternalRequest request = handOver();
        QCOMPARE(runTask(OrderApi::orderToExternal(request)), u"ok"_s);
        QCOMPARE(_hosts->balancer().state().restaurants().handedOver(), QStringList {request.order->id});
        OrderToExternalRequest withoutOrder = handOver();
        // The order is optional in the request type, so it can be left out in code; the server
        // then answers with 400.
        withoutOrder.order.reset();
        QCOMPARE(failure(OrderApi::orderToExternal(withoutOrder))->code, 400);
    }

    // The offers belong to a step of the order. Taking one leads to the next step with its own
    // list, so the state is replaced by each answer and an old offer is refused.
    void outsideChannelActions()
    {
        _hosts->signIn();
        OrderExternalActions state = runTask(OrderApi::getOrderExternalActions(kCasa, orderId(7)));
        QVERIFY(state.orderPaid);
        QVERIFY(!state.extDelivery);
        QCOMPARE(state.actions.size(), 3);
        QCOMPARE(state.actions.at(0).actionType, u"ACCEPT"_s);
        QCOMPARE(state.actions.at(1).delayMinutes, 30.0);
        QCOMPARE(state.actions.at(2).actionType, u"CANCEL"_s);

        // Accepts the order with the second offer, the one with a delay of 30 minutes. The offer
        // from the answer is passed on unchanged, because it carries the token that the server
        // expects back.
        state = runTask(
            OrderApi::orderExternalAction(OrderActionRequest::of(kCasa, orderId(7), state.actions.at(1))));
        QCOMPARE(state.actions.size(), 2);
        QCOMPARE(state.actions.first().actionType, u"IN_PREPARATION"_s);
        QCOMPARE(runTask(OrderApi::getOrder(orderId(7))).item.status, 1);
        // An offer of an earlier step is no longer valid.
        OrderAction stale;
        stale.token = u"old"_s;
        stale.actionType = u"ACCEPT"_s;
        QCOMPARE(
            failure(OrderApi::orderExternalAction(OrderActionRequest::of(kCasa, orderId(7), stale)))->code,
            400);
        // Order 1 did not come through an outside channel, so there are no actions to ask for.
        QCOMPARE(failure(OrderApi::getOrderExternalActions(kCasa, orderId(1)))->code, 404);
    }

    void fiscalRegimes_data()
    {
        QTest::addColumn<QString>("rfc");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("values");
        // A Mexican tax id has 13 characters for a person and 12 for a company, and the two get
        // different regimes. The values are compared as a list, so their sequence counts.
        QTest::newRow("person") << u"GODE561231GR8"_s << u"ok"_s
                                << QStringList {u"605"_s, u"606"_s, u"612"_s, u"626"_s, u"616"_s};
        QTest::newRow("company") << u"ABC010203AB1"_s << u"ok"_s
                                 << QStringList {u"601"_s, u"603"_s, u"616"_s};
        QTest::newRow("not a tax id") << u"12"_s << u"error"_s << QStringList();
    }
    void fiscalRegimes()
    {
        QFETCH(QString, rfc);
        QFETCH(QString, status);
        QFETCH(QStringList, values);
        _hosts->signIn();
        const FiscalRegimeResponse answer = runTask(OrderApi::getFiscalRegimes(rfc));
        QCOMPARE(answer.status, status);
        // The comparison is made on the values alone; the other fields of a regime are not looked
        // at.
        QStringList got;
        for (const FiscalRegime &regime : answer.items)
            got.append(regime.value);
        QCOMPARE(got, values);
    }

    void emptyTaxIdAsksNothing()
    {
        // No host can be reached and no session is stored, so a request would show itself in two
        // ways: as an exception, or by the switch to the direct host that a failed connection
        // brings. Both are ruled out below.
        _hosts->makeBalancerUnreachable();
        const FiscalRegimeResponse answer = runTask(OrderApi::getFiscalRegimes(QString()));
        QCOMPARE(answer, FiscalRegimeResponse());
        QVERIFY(ServerUrl::useBalancer());
        QVERIFY(_hosts->direct().requests().isEmpty());
    }

    // ---- card terminals

    void terminalsOfTheRestaurant()
    {
        // The owner's two restaurants are compared: the first has two terminals, the second has
        // none and gives an empty list instead of an error.
        _hosts->signIn();
        const QList<DojoTerminal> terminals = runTask(DojoApi::listDojoTerminals(kCasa));
        QCOMPARE(terminals.size(), 2);
        QCOMPARE(terminals.first().tid, kTerminal);
        QCOMPARE(terminals.first().location, u"Bar"_s);
        // Without card terminals the answer carries no list at all.
        QVERIFY(runTask(DojoApi::listDojoTerminals(kTrattoria)).isEmpty());
    }

    // The test server decides the outcome by the amount: 10.13 is declined, 10.21 stops for a
    // manual decision and 10.31 for a signature. Other amounts should be chosen with care, since
    // these have a meaning there.
    void cardPaymentOutcomes_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("asks"); // what the terminal stops at; empty when it ends alone
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("msg");
        QTest::newRow("approved") << 24.5 << QString() << false << u"S"_s << u"APPROVED"_s;
        QTest::newRow("declined") << 10.13 << QString() << false << u"F"_s << u"DECLINED"_s;
        QTest::newRow("manual yes") << 10.21 << u"M"_s << true << u"S"_s << u"APPROVED"_s;
        QTest::newRow("manual no") << 10.21 << u"M"_s << false << u"F"_s << u"UNSUCCESSFUL"_s;
        QTest::newRow("signature accepted")
            << 10.31 << u"V"_s << true << u"S"_s << u"SIGNATURE_VERIFICATION_PROCESS_COMPLETED"_s;
        QTest::newRow("signature declined") << 10.31 << u"V"_s << false << u"F"_s
                                            << u"SIGNATURE_VERIFICATION_PROCESS_COULD_NOT_BE_COMPLETED"_s;
    }
    // Follows a payment from its start to its end. Starting it returns at once with an id and an
    // invoice, the state is then polled, and a payment that stops at a question is answered and
    // polled again.
    void cardPaymentOutcomes()
    {
        QFETCH(double, amount);
        QFETCH(QString, asks);
        QFETCH(bool, answer);
        QFETCH(QString, outcome);
        QFETCH(QString, msg);
        _hosts->signIn();
        const ApiResponse started
            = runTask(DojoApi::dojoPay(kCasa, orderId(3), 2, amount, 1.5, u"EUR"_s, kTerminal));
        QCOMPARE(started.status, u"ok"_s);
        QVERIFY(!started.id.isEmpty());
        QVERIFY(started.invoice.has_value());
        QCOMPARE(started.invoice->orderId, orderId(3));
        QCOMPARE(started.invoice->person, 2);
        QCOMPARE(started.invoice->amount, amount);
        QCOMPARE(started.invoice->tips, 1.5);
        QCOMPARE(started.invoice->paymentMethod, PosPaymentMethod::card);
        // The invoice carries the id of the transaction, which ties the record on the order to the
        // payment on the terminal.
        QCOMPARE(started.invoice->txId, started.id);

        // Returns when the state leaves "A", which may be the end or a question. The asks column
        // tells which of them to expect.
        ApiResponse state = runTask(settleAttempt(started.id));
        if (!asks.isEmpty()) {
            QCOMPARE(state.status, asks);
            QCOMPARE(runTask(settleAttempt(started.id)).status, asks); // it waits for the answer
            // The two questions have wrappers of their own, and "M" and "V" select between them.
            // The returned "ok" confirms that the answer was taken, not that the payment
            // succeeded, so the state is polled once more.
            const ApiResponse given
                = runTask(asks == u"M" ? DojoApi::dojoManual(kCasa, started.id, answer)
                                       : DojoApi::dojoVerification(kCasa, started.id, answer));
            QCOMPARE(given.status, u"ok"_s);
            state = runTask(settleAttempt(started.id));
        }
        QCOMPARE(state.status, outcome);
        QCOMPARE(state.msg, std::optional<QString>(msg));
        // A finished transaction stays as it ended.
        QCOMPARE(runTask(DojoApi::dojoCheck(kCasa, started.id)).status, outcome);
    }

    // These refusals come as an answer with the status "error" and a list of errors, so the call
    // does not throw. No invoice is made for a payment that did not start.
    void cardPaymentRefusals_data()
    {
        QTest::addColumn<QString>("restaurant");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("error");
        QTest::newRow("no card terminals") << kTrattoria << u"EUR"_s << kTerminal << u"wrong:credential"_s;
        QTest::newRow("unknown terminal") << kCasa << u"EUR"_s << u"tid-none"_s << u"terminal:not_found"_s;
        QTest::newRow("other currency") << kCasa << u"GBP"_s << kTerminal << u"wrong:currency"_s;
    }
    void cardPaymentRefusals()
    {
        QFETCH(QString, restaurant);
        QFETCH(QString, currency);
        QFETCH(QString, terminal);
        QFETCH(QString, error);
        _hosts->signIn();
        const ApiResponse answer
            = runTask(DojoApi::dojoPay(restaurant, orderId(8), 1, 5, 0, currency, terminal));
        QCOMPARE(answer.status, u"error"_s);
        QCOMPARE(answer.errors, std::optional<QStringList>(QStringList {error}));
        QVERIFY(!answer.invoice.has_value());
    }

    // The first check has to find the payment still running, or the cancel would have nothing to
    // end. A cancelled payment counts as failed and takes no later decision.
    void cancelEndsARunningPayment()
    {
        _hosts->signIn();
        const ApiResponse started
            = runTask(DojoApi::dojoPay(kCasa, orderId(3), 1, 20, 0, u"EUR"_s, kTerminal));
        QCOMPARE(runTask(DojoApi::dojoCheck(kCasa, started.id)).status, u"A"_s);
        QCOMPARE(runTask(DojoApi::dojoCancel(kCasa, started.id)).status, u"ok"_s);
        const ApiResponse state = runTask(settleAttempt(started.id));
        QCOMPARE(state.status, u"F"_s);
        QCOMPARE(state.msg, std::optional<QString>(u"CANCELLED"_s));
        QCOMPARE(failure(DojoApi::dojoManual(kCasa, started.id, true))->code, 400);
    }

    // Walks through the life of a refund: refused while the payment is open, accepted after its
    // approval, refused the second time. The refund is a transaction with its own id and has to be
    // polled like a payment.
    void refundOfAnApprovedPaymentOnce()
    {
        _hosts->signIn();
        const ApiResponse paid = runTask(DojoApi::dojoPay(kCasa, orderId(3), 1, 20, 0, u"EUR"_s, kTerminal));
        // Not approved yet: nothing to refund.
        QCOMPARE(failure(DojoApi::dojoRefund(kCasa, paid.id, kTerminal))->code, 400);
        QCOMPARE(runTask(settleAttempt(paid.id)).status, u"S"_s);
        const ApiResponse refund = runTask(DojoApi::dojoRefund(kCasa, paid.id, kTerminal));
        QCOMPARE(refund.status, u"ok"_s);
        QVERIFY(!refund.id.isEmpty() && refund.id != paid.id);
        QVERIFY(!refund.invoice.has_value());
        QCOMPARE(runTask(settleAttempt(refund.id)).status, u"S"_s);
        QCOMPARE(failure(DojoApi::dojoRefund(kCasa, paid.id, kTerminal))->code, 400);
        // The payment exists but belongs to the other restaurant, and the server answers as if it
        // were unknown.
        QCOMPARE(failure(DojoApi::dojoCheck(kTrattoria, paid.id))->code, 404);
    }

    // ---- answers that do not read

    void unreadableAnswersFail_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        // The rows give valid JSON with the status 200, so the failure comes from reading the
        // record and not from the transport.
        QTest::newRow("sign-in without user") << Call([] { return drop(UserApi::login(kOwner, u"x"_s)); })
                                              << u"/auth/authenticate"_s << QByteArray("{\"status\":\"ok\"}");
        QTest::newRow("settings without item") << Call([] { return drop(SettingsApi::getSettings(kCasa)); })
                                               << u"/api/settings/"_s + kCasa << QByteArray("{}");
        QTest::newRow("configuration without data")
            << Call([] { return drop(AppConfigApi::loadAppConfig()); }) << u"/app-data"_s
            << QByteArray("{\"data\":null}");
        QTest::newRow("menu without items") << Call([] { return drop(MenuApi::getMenu(kCasa)); })
                                            << u"/api/menu"_s << QByteArray("{\"status\":\"ok\"}");
        QTest::newRow("tables without items")
            << Call([] { return drop(TableApi::listTables(kCasa)); }) << u"/api/tables"_s << QByteArray("{}");
        QTest::newRow("history without items")
            << Call([] { return drop(OrderApi::listOrdersHistory(kCasa)); }) << u"/api/list-orders-history"_s
            << QByteArray("{}");
        QTest::newRow("menu element not an object") << Call([] { return drop(MenuApi::getMenu(kCasa)); })
                                                    << u"/api/menu"_s << QByteArray("{\"items\":[1]}");
        QTest::newRow("status not text") << Call([] { return drop(QueueApi::seated(kCasa, 31)); })
                                         << u"/api/user-queue/seat"_s << QByteArray("{\"status\":1}");
        QTest::newRow("status missing") << Call([] { return drop(MenuApi::changeStatus(kCroquettes, true)); })
                                        << u"/api/menu-status"_s << QByteArray("{}");
        QTest::newRow("log answer without status")
            << Call([this] { return drop(SyncApi::sendLogFile(kCasa, u"d"_s, _logFile)); })
            << u"/pos/logs/"_s + kCasa + u"/d"_s << QByteArray("{}");
        // A list holding a record of another restaurant is refused whole, as
        // an unreadable one is.
        const QJsonObject foreign {{u"id"_s, u"o9"_s}, {u"restaurant_id"_s, kTrattoria}};
        // Builds a list answer that is complete apart from what the row puts in. The keys in more
        // are added last, which is how the wait list gets into the row that needs it.
        const auto list
            = [](const QJsonArray &items, const QJsonObject &totals, const QJsonObject &more = {}) {
                  QJsonObject answer {{u"status"_s, u"ok"_s}, {u"items"_s, items},
                      {u"sub_items"_s, QJsonArray {}}, {u"totals"_s, totals}};
                  for (auto it = more.begin(); it != more.end(); ++it)
                      answer.insert(it.key(), it.value());
                  return QJsonDocument(answer).toJson(QJsonDocument::Compact);
              };
        QTest::newRow("open orders with another restaurant's order")
            << Call([] { return drop(OrderApi::listOrders(kCasa)); }) << u"/api/list-orders"_s
            << list({foreign}, {});
        QTest::newRow("open orders with another restaurant's guest")
            << Call([] { return drop(OrderApi::listOrders(kCasa)); }) << u"/api/list-orders"_s
            << list({}, {},
                   {{u"user_queue_items"_s,
                       QJsonArray {QJsonObject {{u"id"_s, 1}, {u"restaurant_id"_s, kTrattoria}}}}});
        // The order itself names no restaurant and would be accepted; the foreign id is in its
        // totals alone. The row fails if the check looks only at the orders.
        QTest::newRow("table orders with another restaurant's totals")
            << Call([] { return drop(OrderApi::listOrdersByTable(kCasa, kTableT1)); })
            << u"/api/list-orders"_s << list({QJsonObject {{u"id"_s, u"o9"_s}}}, {{u"o9"_s, foreign}});
        QTest::newRow("courier orders with another restaurant's order")
            << Call([] { return drop(OrderApi::listOrdersCourier(kCasa, true)); })
            << u"/api/list-orders-courier"_s << list({foreign}, {});
        QTest::newRow("history with another restaurant's order")
            << Call([] { return drop(OrderApi::listOrdersHistory(kCasa)); }) << u"/api/list-orders-history"_s
            << list({foreign}, {});
    }
    void unreadableAnswersFail()
    {
        QFETCH(Call, call);
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        _hosts->signIn();
        _hosts->balancer().setFault(path, Fault::answer(200, answer, "application/json"));
        // The type matters: a ModelError tells an unreadable answer from a NetworkException, which
        // stands for a failed request.
        QVERIFY_THROWS_EXCEPTION(ModelError, runTask(call()));
    }

    // The counterpart to the test above: for these two endpoints a missing list means "none". The
    // three rows leave it out at different depths.
    void absentListsReadAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("no data") << QByteArray("{\"status\":\"ok\"}");
        QTest::newRow("data null") << QByteArray("{\"data\":null}");
        QTest::newRow("no terminals") << QByteArray("{\"data\":{}}");
    }
    void absentListsReadAsEmpty()
    {
        QFETCH(QByteArray, answer);
        _hosts->signIn();
        _hosts->balancer().setFault(
            u"/auth/dojo-terminals/"_s + kCasa, Fault::answer(200, answer, "application/json"));
        // The same answer is prepared for both endpoints, as their wrappers have to treat it
        // alike.
        _hosts->balancer().setFault(u"/api/restaurants"_s, Fault::answer(200, answer, "application/json"));
        QVERIFY(runTask(DojoApi::listDojoTerminals(kCasa)).isEmpty());
        QVERIFY(runTask(RestaurantApi::listRestaurants()).isEmpty());
    }

    // Server refusals reach the caller as they are.
    void serverRefusalsPassThrough()
    {
        // Checks two refusals, each with its own code. In the second the session is still stored
        // locally but its token is removed from the server, so the 401 comes from the server and
        // not from the local check for a session.
        _hosts->signIn();
        _hosts->balancer().setFault(u"/api/list-orders"_s, Fault::answer(503, "busy"));
        const auto busy = failure(OrderApi::listOrders(kCasa));
        QVERIFY(busy);
        QCOMPARE(busy->code, 503);
        _hosts->balancer().state().removeToken(u"test-token"_s);
        QCOMPARE(failure(OrderApi::getOrder(orderId(1)))->code, 401);
    }

private:
    // Every wrapper with the request it must send: method, target as sent,
    // whether the token goes with it, the body, and whether it may be sent
    // again on the direct host.
    void calls()
    {
        // Fills the rows for three tests, which fetch the columns they need. A new wrapper added
        // here is thus checked for its request, for its behaviour without a session and for its
        // repeat on the direct host.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("repeatable");
        // Adds one row and keeps the column sequence in a single place; the stream must follow the
        // order of the addColumn calls above.
        const auto row = [](const char *name, Call call, const char *method, const QString &target, bool auth,
                             const QByteArray &body, bool repeatable) {
            QTest::newRow(name) << call << QString::fromLatin1(method) << target << auth << body
                                << repeatable;
        };
        const QString casa = kCasa;
        // Captures by reference, which works because the bodies are built while this function
        // runs. The calls themselves run later, so they copy the locals they need.
        const auto restaurantBody = [&casa] { return requestObject({{u"restaurant_id"_s, casa}}); };

        // synchronisation
        row(
            "syncPosLock", [] { return drop(SyncApi::syncPosLock(kCasa, lockOf(orderId(1), u"open"_s))); },
            "POST", u"/pos/sync-pos-lock/"_s + casa, true, bodyOf(lockOf(orderId(1), u"open"_s).toJson()),
            true);
        row(
            "syncPosSettings", [] { return drop(SyncApi::syncPosSettings(kCasa, u"dev-1"_s, false)); }, "GET",
            u"/pos/sync-pos-settings/"_s + casa + u"/dev-1"_s, true, {}, true);
        // Differs from the row before in the last argument alone, which adds the query to the
        // target.
        row(
            "syncPosSettings reset", [] { return drop(SyncApi::syncPosSettings(kCasa, u"dev-1"_s, true)); },
            "GET", u"/pos/sync-pos-settings/"_s + casa + u"/dev-1?reset=true"_s, true, {}, true);
        SyncOrders upload;
        upload.restaurantId = kCasa;
        // Marked as repeatable although it writes: sending the same records again leaves the
        // server with the same content.
        row(
            "syncPosOrders", [upload] { return drop(SyncApi::syncPosOrders(kCasa, upload)); }, "POST",
            u"/pos/sync-pos-orders/"_s + casa, true, bodyOf(upload.toJson()), true);
        // sign-in
        row(
            "login", [] { return drop(UserApi::login(kOwner, kOwnerPassword)); }, "POST",
            u"/auth/authenticate"_s, false,
            bodyOf(requestObject({{u"email"_s, kOwner}, {u"password"_s, kOwnerPassword}})), false);
        // Needs the token but is not repeatable. The server replaces the token on refresh, so a
        // second request would come with one that may no longer be valid. The body is an empty
        // object, not an empty text.
        row(
            "refreshToken", [] { return drop(UserApi::refreshToken()); }, "POST", u"/auth/refresh-token"_s,
            true, "{}", false);
        row(
            "restore", [] { return drop(UserApi::restore(kOwner)); }, "POST", u"/auth/restore"_s, false,
            bodyOf(requestObject({{u"email"_s, kOwner}})), false);
        // restaurants, settings, configuration
        row(
            "listRestaurants", [] { return drop(RestaurantApi::listRestaurants()); }, "GET",
            u"/api/restaurants"_s, true, {}, true);
        row(
            "getSettings", [] { return drop(SettingsApi::getSettings(kCasa)); }, "GET",
            u"/api/settings/"_s + casa, true, {}, true);
        const JsonObject values = requestObject({{u"id"_s, casa}, {u"enable_card_payment"_s, false}});
        row(
            "updateSettings", [values] { return drop(SettingsApi::updateSettings(values)); }, "POST",
            u"/api/settings"_s, true, bodyOf(values), false);
        row(
            "loadAppConfig", [] { return drop(AppConfigApi::loadAppConfig()); }, "GET", u"/app-data"_s, false,
            {}, true);
        // menu, tables, wait list
        row(
            "getMenu", [] { return drop(MenuApi::getMenu(kCasa)); }, "POST", u"/api/menu"_s, true,
            bodyOf(restaurantBody()), true);
        // The argument true, for available, has to arrive as disabled false.
        row(
            "changeStatus", [] { return drop(MenuApi::changeStatus(kCroquettes, true)); }, "POST",
            u"/api/menu-status"_s, true,
            bodyOf(requestObject({{u"menu_id"_s, kCroquettes}, {u"disabled"_s, false}})), false);
        row(
            "listTables", [] { return drop(TableApi::listTables(kCasa)); }, "POST", u"/api/tables"_s, true,
            bodyOf(restaurantBody()), true);
        // Not repeatable, since a second addition would put the same guest on the list twice.
        row(
            "queue add", [] { return drop(QueueApi::add(newGuest())); }, "POST", u"/api/user-queue/add"_s,
            true, bodyOf(newGuest().toJson()), false);
        row(
            "queue seated", [] { return drop(QueueApi::seated(kCasa, 31)); }, "POST",
            u"/api/user-queue/seat"_s, true,
            bodyOf(requestObject({{u"restaurant_id"_s, casa}, {u"user_queue_id"_s, 31}})), false);
        row(
            "queue invite", [] { return drop(QueueApi::invite(kCasa, 31, kTableT1)); }, "POST",
            u"/api/user-queue/invite"_s, true,
            bodyOf(requestObject(
                {{u"restaurant_id"_s, casa}, {u"user_queue_id"_s, 31}, {u"table_id"_s, kTableT1}})),
            false);
        row(
            "queue cancel", [] { return drop(QueueApi::cancel(kCasa, 32, u"Sorry"_s)); }, "POST",
            u"/api/user-queue/cancel"_s, true,
            bodyOf(requestObject(
                {{u"restaurant_id"_s, casa}, {u"user_queue_id"_s, 32}, {u"message"_s, u"Sorry"_s}})),
            false);
        // server orders
        row(
            "listOrders", [] { return drop(OrderApi::listOrders(kCasa)); }, "POST", u"/api/list-orders"_s,
            true, bodyOf(restaurantBody()), true);
        // Uses the same path as listOrders. The table id and the request for lines in the body
        // make the difference.
        row(
            "listOrdersByTable", [] { return drop(OrderApi::listOrdersByTable(kCasa, kTableT1)); }, "POST",
            u"/api/list-orders"_s, true,
            bodyOf(requestObject(
                {{u"restaurant_id"_s, casa}, {u"table_id"_s, kTableT1}, {u"with_items"_s, true}})),
            true);
        // Leaves out the second argument, so the row also fixes its default: the orders still to
        // be delivered.
        row(
            "listOrdersCourier", [] { return drop(OrderApi::listOrdersCourier(kCasa)); }, "POST",
            u"/api/list-orders-courier"_s, true,
            bodyOf(requestObject({{u"restaurant_id"_s, casa}, {u"history"_s, false}})), true);
        row(
            "listOrdersHistory", [] { return drop(OrderApi::listOrdersHistory(kCasa)); }, "POST",
            u"/api/list-orders-history"_s, true, bodyOf(restaurantBody()), true);
        row(
            "getOrder", [] { return drop(OrderApi::getOrder(orderId(4))); }, "GET",
            u"/api/order/"_s + orderId(4), true, {}, true);
        // The three update wrappers send the same set of fields. Those that a call does not use
        // are still present, as 0, an empty text or an empty object.
        const auto update = [&casa](const QString &order, const QString &table, const JsonObject &data,
                                qint64 status, qint64 kitchen) {
            return bodyOf(
                requestObject({{u"restaurant_id"_s, casa}, {u"order_id"_s, order}, {u"table_id"_s, table},
                    {u"data"_s, data}, {u"status"_s, status}, {u"status_kitchen"_s, kitchen}}));
        };
        // The line ids are numbers in the call and keys in the JSON object, so 1003 arrives as the
        // text "1003".
        row(
            "updateOrder",
            [] {
                return drop(OrderApi::updateOrder(kCasa, orderId(1), kTableT1, {{1003, 3}}));
            },
            "POST", u"/api/order-update"_s, true,
            update(orderId(1), kTableT1, requestObject({{u"1003"_s, 3}}), 0, 0), false);
        row(
            "updateOrderStatus",
            [] {
                return drop(
                    OrderApi::updateOrderStatus(kCasa, orderId(3), kTableT2, {}, OrderStatus::ready2pay));
            },
            "POST", u"/api/order-update-status"_s, true, update(orderId(3), kTableT2, {}, 2, 0), false);
        // The table is empty and the order status 0, because a courier changes the kitchen status
        // alone.
        row(
            "updateOrderStatusCourier",
            [] {
                return drop(
                    OrderApi::updateOrderStatusCourier(kCasa, orderId(4), OrderStatusKitchen::delivery));
            },
            "POST", u"/api/order-update-status-courier"_s, true, update(orderId(4), QString(), {}, 0, 3),
            false);
        // fiscal, delivery, outside channels
        row(
            "getOrderTbai", [] { return drop(OrderApi::getOrderTbai(kCasa, receiptOf(orderId(3)))); }, "POST",
            u"/pos/ticketbai/"_s + casa, true, bodyOf(receiptOf(orderId(3)).toJson()), false);
        // Shared by the next two rows, which send the same body to different paths.
        const CheckDeliveryRequest where = addressCheck(u"Calle Mayor 5, 48001"_s);
        row(
            "getDeliveryZone", [where] { return drop(OrderApi::getDeliveryZone(where)); }, "POST",
            u"/pos/delivery-zone"_s, true, bodyOf(where.toJson()), true);
        row(
            "checkDeliveryAddress", [where] { return drop(OrderApi::checkDeliveryAddress(where)); }, "POST",
            u"/client/check-delivery"_s, true, bodyOf(where.toJson()), true);
        row(
            "orderToExternal", [] { return drop(OrderApi::orderToExternal(handOver())); }, "POST",
            u"/pos/external/delivery"_s, true, bodyOf(handOver().toJson()), false);
        row(
            "getOrderExternalActions",
            [] { return drop(OrderApi::getOrderExternalActions(kCasa, orderId(7))); }, "GET",
            u"/auth/vizeri-order-actions/"_s + casa + u'/' + orderId(7), true, {}, true);
        OrderAction accept;
        accept.token = u"t-1"_s;
        accept.actionType = u"ACCEPT"_s;
        const OrderActionRequest action = OrderActionRequest::of(kCasa, orderId(7), accept);
        // Not repeatable: the offer's token belongs to one step, and after the first request that
        // step may be over.
        row(
            "orderExternalAction", [action] { return drop(OrderApi::orderExternalAction(action)); }, "POST",
            u"/auth/vizeri-order-action"_s, true, bodyOf(action.toJson()), false);
        row(
            "getFiscalRegimes", [] { return drop(OrderApi::getFiscalRegimes(u"GODE561231GR8"_s)); }, "GET",
            u"/auth/facturama/fiscal_regime/GODE561231GR8"_s, true, {}, true);
        // card terminals
        row(
            "dojoPay",
            [] { return drop(DojoApi::dojoPay(kCasa, orderId(1), 1, 10.5, 1.0, u"EUR"_s, kTerminal)); },
            "POST", u"/auth/dojo-pay/"_s + casa, true,
            bodyOf(requestObject({{u"order_id"_s, orderId(1)}, {u"person"_s, 1}, {u"amount"_s, 10.5},
                {u"tips"_s, 1.0}, {u"currency"_s, u"EUR"_s}, {u"terminal_id"_s, kTerminal}})),
            false);
        // Checking a payment only reads its state, so it may be asked again on the other host. It
        // is the one call about a single payment here that is marked so.
        row(
            "dojoCheck", [] { return drop(DojoApi::dojoCheck(kCasa, u"p-1"_s)); }, "GET",
            u"/auth/dojo-check/"_s + casa + u"/p-1"_s, true, {}, true);
        row(
            "dojoCancel", [] { return drop(DojoApi::dojoCancel(kCasa, u"p-1"_s)); }, "POST",
            u"/auth/dojo-cancel/"_s + casa, true, bodyOf(requestObject({{u"id"_s, u"p-1"_s}})), false);
        row(
            "dojoManual", [] { return drop(DojoApi::dojoManual(kCasa, u"p-1"_s, true)); }, "POST",
            u"/auth/dojo-manual/"_s + casa, true,
            bodyOf(requestObject({{u"id"_s, u"p-1"_s}, {u"success"_s, true}})), false);
        // The field is called accepted here, while the manual decision above uses success; the two
        // can't share a body.
        row(
            "dojoVerification", [] { return drop(DojoApi::dojoVerification(kCasa, u"p-1"_s, false)); },
            "POST", u"/auth/dojo-verification/"_s + casa, true,
            bodyOf(requestObject({{u"id"_s, u"p-1"_s}, {u"accepted"_s, false}})), false);
        // The payment is named by pay_id and not by id, and the terminal is part of the body
        // because the refund runs on a terminal too.
        row(
            "dojoRefund", [] { return drop(DojoApi::dojoRefund(kCasa, u"p-1"_s, kTerminal)); }, "POST",
            u"/auth/dojo-refund/"_s + casa, true,
            bodyOf(requestObject({{u"pay_id"_s, u"p-1"_s}, {u"terminal_id"_s, kTerminal}})), false);
        row(
            "listDojoTerminals", [] { return drop(DojoApi::listDojoTerminals(kCasa)); }, "GET",
            u"/auth/dojo-terminals/"_s + casa, true, {}, true);
    }

    std::unique_ptr<test::TestEnv> _env;
    // Made anew by init() and released by cleanup(), so it is set while a test function runs but
    // not in the data functions. The rows therefore must not use it when they are built.
    std::unique_ptr<test::StandinHosts> _hosts;
    // Set once in initTestCase, which runs before the data functions, so rows may rely on the
    // path. The file behind it is written again before each row.
    QString _logFile;
};

QTEST_GUILESS_MAIN(TestEndpointWrappers)
#include "tst_endpoint_wrappers.moc"

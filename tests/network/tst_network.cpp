#include "answer_relay.h"
#include "console_capture.h"
#include "fake_clock.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "models/helpers/model_error.h"
#include "network/network.h"
#include "network/network_exception_msg.h"
#include "network/server_url.h"
#include "network_checks.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace quelby;
using quelby::standin::Fault;
using quelby::standin::RecordedRequest;
using quelby::test::captureConsole;
using quelby::test::failure;
using quelby::test::gunzip;
using quelby::test::runTask;

// Test data columns carry their values by meta-type. The macro specialises a template in the
// global namespace, so it has to stand outside the anonymous namespace below.
Q_DECLARE_METATYPE(quelby::HttpMethod)
Q_DECLARE_METATYPE(quelby::Idempotency)

namespace {

// How the load-balanced host fails. With timeout and drop the request has gone out and the server
// may have acted on it; with refused no connection comes about, so nothing was sent. The repeat
// rules tested below rest on that difference.
enum class Trouble { timeout, drop, refused };

// A found name whose only addresses are empty does not count.
QCoro::Task<QList<QHostAddress>> fakeLookup(bool found)
{
    // A found name starts with a null address and has the usable one second, so a probe that
    // looked at the first entry alone would miss it. A name that is not found still gives a list
    // of one null address, so testing the list for emptiness is not enough either. The usable
    // address is from the range reserved for documentation.
    co_return found ? QList<QHostAddress> {QHostAddress(), QHostAddress(QStringLiteral("192.0.2.7"))}
                    : QList<QHostAddress> {QHostAddress()};
}

// Names are lower-cased because HTTP header names have no case, which lets the caller compare them
// with one plain list. A header sent twice appears twice.
QList<QByteArray> headerNames(const RecordedRequest &request)
{
    QList<QByteArray> names;
    for (const auto &header : request.headers)
        names.append(header.first.toLower());
    std::sort(names.begin(), names.end());
    return names;
}

// Compared letter for letter with the message in the exception, so a change of wording in the
// network code has to be made here as well. The tables below expect it for 500, 502, 503 and 504.
const QString kServerTrouble
    = u"Sorry, we have a technical problems right now. Please come back a bit later."_s;

} // namespace

// Trouble has to be defined before this line, yet the macro cannot stand inside the namespace that
// defines it, so these declarations come after the namespace closes.
Q_DECLARE_METATYPE(Trouble)
Q_DECLARE_METATYPE(quelby::standin::Fault)
Q_DECLARE_METATYPE(std::optional<quelby::standin::Fault>)

class TestNetwork : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds its functions among the private slots by name: this one runs once before the
    // first test, and a slot named x_data supplies the rows for the slot named x. Renaming one of
    // such a pair without the other leaves the test without its rows, and QFETCH then fails.
    void initTestCase() { _env = std::make_unique<test::TestEnv>(); }
    void cleanupTestCase()
    {
        // Flushed first, so log lines still waiting are written while the environment exists.
        LogHelper::instance().flush();
        _env.reset();
    }
    // Runs before each data row, not just once for each test function. The tests rely on this:
    // they expect empty request records and the load-balanced host in use when they begin, and
    // many compare request counts with exact numbers.
    void init() { _hosts = std::make_unique<test::StandinHosts>(); }
    // Also runs after a row that failed, so a check that returned early does not leave its faults
    // to the next row.
    void cleanup() { _hosts.reset(); }

    // ---- the request as the server sees it

    void sendsTheHeaderSetAndTheTokenOnlyWhenAsked_data()
    {
        // The rows vary method, token and body separately, so a header that depended on the method
        // or on the presence of a body would show up.
        QTest::addColumn<HttpMethod>("method");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("get with token") << HttpMethod::get << true << QByteArray();
        QTest::newRow("post without token")
            << HttpMethod::post << false << QByteArray("{\"email\":\"a@b.c\"}");
        // The last row has a letter outside ASCII, and the body is compared as bytes, so a body
        // that was encoded a second time on its way out would fail.
        QTest::newRow("post with token") << HttpMethod::post << true << QByteArray("{\"a\":\"é\"}");
    }
    void sendsTheHeaderSetAndTheTokenOnlyWhenAsked()
    {
        QFETCH(HttpMethod, method);
        QFETCH(bool, auth);
        QFETCH(QByteArray, body);
        // Signed in for all rows, including the one that asks for no token. A missing
        // Authorization header there is then the request's own choice and not the lack of a
        // session.
        _hosts->signIn(u"tok-1"_s);
        // A public path, so the server answers with or without the token.
        _hosts->balancer().setFault(u"/auth/restore"_s, Fault::jsonAnswer({{u"status"_s, u"ok"_s}}));

        const JsonObject answer = runTask(
            Network::sendRequest(method, u"/auth/restore"_s, auth, RequestOptions().withBody(body)));
        QCOMPARE(answer.value(u"status"_s).toString(), u"ok"_s);

        const QList<RecordedRequest> seen = _hosts->balancer().requests();
        // Exactly one request: no trial request goes ahead of it and nothing is repeated after a
        // good answer.
        QCOMPARE(seen.size(), 1);
        const RecordedRequest &request = seen.first();
        QCOMPARE(request.method, method == HttpMethod::get ? u"GET"_s : u"POST"_s);
        // Expected for the get with its empty body too; the header set does not depend on there
        // being a body.
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
        // The locale name is sent as Qt spells it, with an underscore as in en_US.
        QCOMPARE(request.header("Accept-Language"), QLocale::system().name().toUtf8());
        QCOMPARE(request.header("Accept-Encoding"), QByteArray("gzip"));
        QCOMPARE(request.hasHeader("Authorization"), auth);
        if (auth)
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(request.body, body);
        // Nothing beyond the set and what HTTP itself needs (no cookies).
        QList<QByteArray> allowed {"accept-encoding", "accept-language", "connection", "content-length",
            "content-type", "host", "user-agent", "authorization"};
        // This looks for extras and does not demand that the whole list is present. Authorization
        // may stand in the list for all rows because its presence was compared with auth above.
        // The offending name becomes the failure message.
        for (const QByteArray &name : headerNames(request))
            QVERIFY2(allowed.contains(name), name.constData());
    }

    void withoutStoredSessionFailsBeforeSending_data()
    {
        // Both ways of sending with a token, the plain request and the file upload, have to make
        // the same check.
        QTest::addColumn<bool>("upload");
        QTest::newRow("request") << false;
        QTest::newRow("file upload") << true;
    }
    // No signIn() here, so there is no token to send. The 401 is made on the client: the details
    // carry the client's own text and neither host records a request.
    void withoutStoredSessionFailsBeforeSending()
    {
        QFETCH(bool, upload);
        // The file really exists, so the upload can fail for no reason but the missing session; a
        // missing file gives code 500, as uploadOfMissingFileFails shows.
        const QString file = _env->root() + u"/log.txt"_s;
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("line\n");
        // Closing writes out what QFile still buffers, so the upload would find the whole content.
        out.close();

        // The conditional creates just one of the two coroutines, so each row tests one way of
        // sending.
        const auto error = upload ? failure(Network::sendFile(u"/pos/logs/r1/d1"_s, file, u"log"_s, true))
                                  : failure(Network::sendRequest(HttpMethod::post,
                                      u"/pos/sync-pos-orders/r1"_s, true, RequestOptions().withBody("{}")));
        QVERIFY(error);
        QCOMPARE(error->code, 401);
        QCOMPARE(error->details, u"No session available"_s);
        QCOMPARE(error->message, u"unauthorized"_s);
        QVERIFY(_hosts->balancer().requests().isEmpty());
        QVERIFY(_hosts->direct().requests().isEmpty());
        // A failure that never touched the network says nothing about the host, so it must not
        // cause a switch to the direct one.
        QVERIFY(ServerUrl::useBalancer());
    }

    void valuesInPathsStayOneSegment()
    {
        // The value holds the characters that would change a URL's structure: a slash would add a
        // segment, a question mark would start the query, and a hash would start a fragment, which
        // is not sent to a server at all.
        _hosts->signIn();
        const QString path = u"/api/order/"_s + Network::pathSegment(u"a/b?c#d %e"_s);
        _hosts->balancer().setFault(u"/api/order/a/b?c#d %e"_s, Fault::jsonAnswer({}));
        runTask(Network::sendRequest(HttpMethod::get, path, true));
        const QList<RecordedRequest> seen = _hosts->balancer().requests();
        QCOMPARE(seen.size(), 1);
        // The target is the text as sent, the path its decoded form. Slash becomes %2F, question
        // mark %3F, hash %23, space %20, and the percent sign itself %25, so the value's own "%e"
        // travels as "%25e" and comes back unchanged.
        QCOMPARE(seen.first().target, u"/api/order/a%2Fb%3Fc%23d%20%25e"_s);
        QCOMPARE(seen.first().path, u"/api/order/a/b?c#d %e"_s);
    }

    void pathSegmentEncoding_data()
    {
        // Letters, digits, hyphen, underscore, dot and tilde stay as they are; the slash and the
        // letter outside ASCII are escaped.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("segment");
        QTest::newRow("plain id") << u"5f0c-11ee_x.y~"_s << u"5f0c-11ee_x.y~"_s;
        QTest::newRow("slash") << u"B12/34"_s << u"B12%2F34"_s;
        // The letter is encoded as UTF-8 first and then byte by byte: U+00F1 gives the two bytes
        // C3 and B1, hence two escapes.
        QTest::newRow("non-ASCII") << u"ñ"_s << u"%C3%B1"_s;
        // Dots are special only when the whole segment is one or two of them, so these two rows
        // must pass through unchanged, unlike the values in dotSegmentsAreRefused.
        QTest::newRow("dots inside") << u"a..b"_s << u"a..b"_s;
        QTest::newRow("three dots") << u"..."_s << u"..."_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void pathSegmentEncoding()
    {
        QFETCH(QString, value);
        QFETCH(QString, segment);
        QCOMPARE(Network::pathSegment(value), segment);
    }

    // A URL reads "%2E" as ".", so no encoding keeps these from climbing the path.
    void dotSegmentsAreRefused()
    {
        // The exception comes out of pathSegment itself, while the caller is still building the
        // path, so no request exists yet and no task has to be awaited.
        QVERIFY_THROWS_EXCEPTION(NetworkException, Network::pathSegment(u"."_s));
        QVERIFY_THROWS_EXCEPTION(NetworkException, Network::pathSegment(u".."_s));
    }

    // ---- the answer rules

    void failedAnswersBecomeNetworkExceptions_data()
    {
        // The status and body go in, the code and message come out. For a 400 the body may replace
        // the code with one from 4001 to 4004; the other statuses in the table keep their own
        // number as the code.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("need captcha") << 400 << QByteArray("need:captcha") << 4001 << u"need_captcha"_s;
        QTest::newRow("wrong auth") << 400 << QByteArray("wrong:auth") << 4002 << u"wrong_auth"_s;
        QTest::newRow("auth timeout") << 400 << QByteArray("auth:timeout") << 4003 << u"wait_two_minutes"_s;
        QTest::newRow("user blocked") << 400 << QByteArray("user:blocked") << 4004 << u"user_blocked"_s;
        // The captcha line comes first in the body, yet 4002 wins: the fixed order of the rules
        // decides, not the order of the lines.
        QTest::newRow("two lines, order decides")
            << 400 << QByteArray("need:captcha\nwrong:auth") << 4002 << u"wrong_auth"_s;
        QTest::newRow("blocked wins")
            << 400 << QByteArray("need:captcha\nuser:blocked\nauth:timeout") << 4004 << u"user_blocked"_s;
        // Trimming the whole body takes away the leading blanks and line break and the trailing
        // ones, which leaves exactly "user:blocked". Without it the surrounding spaces would keep
        // the line from matching.
        QTest::newRow("trimmed first")
            << 400 << QByteArray("  \n user:blocked \n ") << 4004 << u"user_blocked"_s;
        // The marker is inside the line but is not the whole line, so the answer stays an ordinary
        // 400. Free text that happens to mention a marker must not turn into a login state.
        QTest::newRow("only whole lines")
            << 400 << QByteArray("error: wrong:auth") << 400 << u"bad_request"_s;
        QTest::newRow("plain 400") << 400 << QByteArray("{\"detail\":\"bad\"}") << 400 << u"bad_request"_s;
        QTest::newRow("401") << 401 << QByteArray("{}") << 401 << u"unauthorized"_s;
        QTest::newRow("404") << 404 << QByteArray("no") << 404 << u"common_error"_s;
        QTest::newRow("418") << 418 << QByteArray() << 418 << u"common_error"_s;
        // No proxy stands between: its status is the server's answer.
        QTest::newRow("407") << 407 << QByteArray("{\"error\":\"proxy\"}") << 407 << u"common_error"_s;
        // The four server errors differ in code but share one sentence for the user; the body
        // shows up in the details, not in the message.
        QTest::newRow("500") << 500 << QByteArray("boom") << 500 << kServerTrouble;
        QTest::newRow("502") << 502 << QByteArray() << 502 << kServerTrouble;
        QTest::newRow("503") << 503 << QByteArray() << 503 << kServerTrouble;
        QTest::newRow("504") << 504 << QByteArray() << 504 << kServerTrouble;
    }
    void failedAnswersBecomeNetworkExceptions()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(QString, message);
        _hosts->balancer().setFault(u"/auth/authenticate"_s, Fault::answer(status, body));
        const auto error = failure(Network::sendRequest(
            HttpMethod::post, u"/auth/authenticate"_s, false, RequestOptions().withBody("{}")));
        QVERIFY(error);
        QCOMPARE(error->code, code);
        QCOMPARE(error->message, message);
        // The expected text is made with the same helper the details are meant to go through. This
        // pins that the helper is applied to the decoded body, for JSON and for plain text, but
        // not how it lays the text out.
        QCOMPARE(error->details, toPrettyJson(QString::fromUtf8(body)));
        // An answer is an answer: the host stays, nothing is repeated.
        QVERIFY(ServerUrl::useBalancer());
        QCOMPARE(_hosts->balancer().requests().size(), 1);
    }

    // ---- hostile answers

    // A redirect is a failure: the token never reaches the other host, and a
    // post is never answered by another address's get.
    void redirectsAreNeverFollowed_data()
    {
        // The statuses differ in what a following client would do: after 302 many clients turn a
        // post into a get, while 307 asks for the same method and body again. All four rows must
        // end the same way, in a failure at the first host.
        QTest::addColumn<HttpMethod>("method");
        QTest::addColumn<int>("status");
        QTest::newRow("get, 302") << HttpMethod::get << 302;
        QTest::newRow("post, 302") << HttpMethod::post << 302;
        QTest::newRow("post, 307") << HttpMethod::post << 307;
        QTest::newRow("get, 301") << HttpMethod::get << 301;
    }
    void redirectsAreNeverFollowed()
    {
        QFETCH(HttpMethod, method);
        QFETCH(int, status);
        _hosts->signIn(u"bearer-secret"_s);
        // The other port stands for another host: it has the same answers.
        const QByteArray elsewhere = (_hosts->direct().baseUrl() + u"/api/restaurants"_s).toUtf8();
        _hosts->balancer().setFault(u"/api/restaurants"_s, Fault::redirect(status, elsewhere));
        const auto error = failure(
            Network::sendRequest(method, u"/api/restaurants"_s, true, RequestOptions().withBody("{}")));
        QVERIFY(error);
        // The redirect status itself becomes the code, with the general message; the details are
        // what names the redirect.
        QCOMPARE(error->code, status);
        QCOMPARE(error->message, u"common_error"_s);
        QVERIFY(error->details.contains(u"redirect"_s));
        // This is the real proof that the token stayed where it was: the target saw no request at
        // all, not merely one without the header.
        QVERIFY(_hosts->direct().requests().isEmpty());
        QCOMPARE(_hosts->balancer().requests().size(), 1);
    }

    void oversizedAnswersFailCleanly_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("details");
        // One byte above the limit, the smallest size that has to be refused. The bytes are
        // blanks, so they also compress extremely well, which the last row needs.
        const QByteArray huge(Network::kMaxAnswerBytes + 1, ' ');
        QTest::newRow("announced length")
            << Fault::answer(200, huge, "application/json") << u"Answer too large"_s;
        // The same bytes spread over time, so the refusal cannot depend on the body coming in all
        // at once.
        Fault trickled = Fault::answer(200, huge, "application/json");
        trickled.trickleMs = 10;
        QTest::newRow("arriving in pieces") << trickled << u"Answer too large"_s;
        // 32 MiB and a byte of blanks inflate from a few dozen kilobytes.
        Fault bomb = Fault::answer(200, huge, "application/json");
        // The bytes on the wire stay far below the limit here, so the size has to be watched while
        // inflating. The different details text shows that this second check was the one that
        // refused.
        bomb.gzip = true;
        QTest::newRow("gzip bomb") << bomb << u"once inflated"_s;
    }
    void oversizedAnswersFailCleanly()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, details);
        _hosts->balancer().setFault(u"/app-data"_s, fault);
        const auto error = failure(Network::sendRequest(HttpMethod::get, u"/app-data"_s, false));
        QVERIFY(error);
        // This code comes from the client's own table, where it is -4, and is no HTTP status; the
        // server had answered 200.
        QCOMPARE(error->code, NetworkExceptionMsg::answerTooLarge.code);
        QCOMPARE(error->message, u"answer_too_large"_s);
        // Tested with contains, since the details may say more than the part that is expected; the
        // full text is printed when the check fails.
        QVERIFY2(error->details.contains(details), qPrintable(error->details));
        // An answer that arrived is no reason to change hosts or repeat.
        QVERIFY(ServerUrl::useBalancer());
        QCOMPARE(_hosts->balancer().requests().size(), 1);
    }

    // Large answers within the limit still arrive whole, inflated and parsed
    // off the window's thread.
    void largeAnswersWithinTheLimitArrive()
    {
        // Built to be large: 40000 objects with ids from 0 to 39999 come to 1,068,901 bytes. That
        // is well above the off-thread threshold and well below the 32 MiB limit.
        QByteArray body = "{\"items\":[";
        for (int i = 0; i < 40000; ++i)
            body += (i ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(i) + ",\"name\":\"dish\"}";
        body += "]}";
        // Guards the test itself. If the threshold were raised above this size, the test would go
        // on passing without reaching the off-thread path, so it stops here instead.
        QVERIFY(body.size() > Network::kOffThreadBytes);
        Fault zipped = Fault::answer(200, body, "application/json");
        zipped.gzip = true;
        _hosts->balancer().setFault(u"/app-data"_s, zipped);
        const JsonObject answer = runTask(Network::sendRequest(HttpMethod::get, u"/app-data"_s, false));
        QCOMPARE(answer.value(u"items"_s).toArray().size(), 40000);

        // A short answer that breaks off in the middle, then the big body without its closing
        // brace. Both must reach the caller as the same ModelError, which for the big one means
        // that an exception raised off the thread is carried back through the awaited task.
        _hosts->balancer().setFault(u"/app-data"_s, Fault::answer(200, "{\"a\":[1,", "application/json"));
        QVERIFY_THROWS_EXCEPTION(
            ModelError, runTask(Network::sendRequest(HttpMethod::get, u"/app-data"_s, false)));
        _hosts->balancer().setFault(u"/app-data"_s, Fault::answer(200, body.chopped(1), "application/json"));
        QVERIFY_THROWS_EXCEPTION(
            ModelError, runTask(Network::sendRequest(HttpMethod::get, u"/app-data"_s, false)));
    }

    // A huge error body is cut to its start in details and in the log.
    void largeErrorBodyStaysOutOfTheLog()
    {
        // The cleaning is flushed before the size is taken, so the later difference counts just
        // what this request adds.
        LogHelper::instance().cleanFile();
        LogHelper::instance().flush();
        const qint64 before = QFileInfo(LogHelper::getFilePath()).size();
        // The body is 20 MiB and one short line, below the 32 MiB answer limit. It is therefore
        // treated as a server error with code 500 and not as an answer that is too large.
        QByteArray body = "first line of the error\n";
        body += QByteArray(20 * 1024 * 1024, 'e');
        _hosts->balancer().setFault(u"/app-data"_s, Fault::answer(500, body));
        const auto error = failure(Network::sendRequest(HttpMethod::get, u"/app-data"_s, false));
        QVERIFY(error);
        QCOMPARE(error->code, 500);
        // The text is shown as a JSON string, so it begins with a quotation mark and its line
        // break appears as a backslash and an n.
        QVERIFY(error->details.startsWith(u"\"first line of the error\\n"_s));
        // Below 3072 characters in place of some 20 million, with a note of how much was left out.
        QVERIFY(error->details.size() < 3 * 1024);
        QVERIFY(error->details.contains(u"more characters"_s));
        LogHelper::instance().flush();
        // A new QFileInfo is made for the second size because an existing one may return the size
        // it has cached. Growth under 8192 bytes leaves room for the excerpt and the text around
        // it.
        QVERIFY(QFileInfo(LogHelper::getFilePath()).size() - before < 8 * 1024);
    }

    void serverRefusesUnknownToken()
    {
        // The client still holds the token but the server has dropped it, so the request does go
        // out and the 401 is the server's answer, unlike the one in
        // withoutStoredSessionFailsBeforeSending.
        _hosts->signIn(u"known"_s);
        _hosts->balancer().state().removeToken(u"known"_s);
        const auto error = failure(Network::sendRequest(HttpMethod::get, u"/api/restaurants"_s, true));
        QVERIFY(error);
        QCOMPARE(error->code, 401);
        QCOMPARE(error->message, u"unauthorized"_s);
    }

    void answersAreDecoded_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("gzip");
        QTest::addColumn<QString>("name");
        // One text in two encodings: the first accented letter is the bytes C3 A9 in UTF-8 and the
        // single byte E9 in Latin-1. Decoding with the wrong charset would give another name, so
        // the comparison shows which one was used. The escapes keep the text independent of how
        // the source is read.
        const QByteArray utf8 = QStringLiteral("{\"name\":\"Caf\u00e9 \u00d1and\u00fa\"}").toUtf8();
        const QByteArray latin1 = QStringLiteral("{\"name\":\"Caf\u00e9 \u00d1and\u00fa\"}").toLatin1();
        const QString name = QStringLiteral("Caf\u00e9 \u00d1and\u00fa");
        QTest::newRow("UTF-8 named") << utf8 << QByteArray("application/json; charset=UTF-8") << false
                                     << name;
        QTest::newRow("no charset is UTF-8") << utf8 << QByteArray("application/json") << false << name;
        // The charset value may come in quotation marks and in lower case; both must lead to the
        // same decoder.
        QTest::newRow("quoted charset")
            << utf8 << QByteArray("application/json; charset=\"utf-8\"") << false << name;
        QTest::newRow("Latin-1 named")
            << latin1 << QByteArray("application/json; charset=ISO-8859-1") << false << name;
        QTest::newRow("gzip") << utf8 << QByteArray("application/json; charset=UTF-8") << true << name;
        // Two steps in a fixed order: the body is inflated first and its bytes are then read as
        // Latin-1. This row also uses the shorter name for that charset.
        QTest::newRow("gzip, Latin-1")
            << latin1 << QByteArray("application/json; charset=latin1") << true << name;
    }
    void answersAreDecoded()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, gzip);
        QFETCH(QString, name);
        Fault fault = Fault::answer(200, body, contentType);
        fault.gzip = gzip;
        _hosts->balancer().setFault(u"/app-data"_s, fault);
        const JsonObject answer = runTask(Network::sendRequest(HttpMethod::get, u"/app-data"_s, false));
        QCOMPARE(answer.value(u"name"_s).toString(), name);
    }

    void gzipErrorAnswerIsDecodedBeforeTheRules()
    {
        // The rules for a 400 compare text, so they can match only after inflating. If the order
        // were reversed, the marker would not be recognised and the code would be 400 instead of
        // 4002.
        Fault fault = Fault::answer(400, "wrong:auth");
        fault.gzip = true;
        _hosts->balancer().setFault(u"/auth/authenticate"_s, fault);
        const auto error = failure(Network::sendRequest(
            HttpMethod::post, u"/auth/authenticate"_s, false, RequestOptions().withBody("{}")));
        QVERIFY(error);
        QCOMPARE(error->code, 4002);
    }

    void keepsIntegerRealAndKeyOrder()
    {
        _hosts->balancer().setFault(
            u"/app-data"_s, Fault::answer(200, "{\"b\":1,\"a\":1.0,\"c\":{\"z\":true}}", "application/json"));
        const JsonObject answer = runTask(Network::sendRequest(HttpMethod::get, u"/app-data"_s, false));
        // Key b comes first in the text although a sorts before it. QJsonObject returns its keys
        // sorted, so an answer that had passed through it would fail here.
        QCOMPARE(answer.keys().first().toString(), u"b"_s);
        // The number 1 stays an integer and 1.0 stays a real, although they are equal in value.
        QVERIFY(answer.value(u"b"_s).isInteger());
        QVERIFY(answer.value(u"a"_s).isDouble());
        QVERIFY(answer.value(u"c"_s).toMap().value(u"z"_s).isTrue());
    }

    void answerThatIsNoJsonObjectIsAPlainError_data()
    {
        // All of these arrive, two of them with a 2xx status, but none yields a JSON object: a
        // list is valid JSON of the wrong kind, and a 204 has nothing to parse.
        QTest::addColumn<Fault>("fault");
        QTest::newRow("broken JSON") << Fault::broken();
        QTest::newRow("a list") << Fault::answer(200, "[]", "application/json");
        QTest::newRow("empty body") << Fault::answer(204, "", "application/json");
    }
    void answerThatIsNoJsonObjectIsAPlainError()
    {
        QFETCH(Fault, fault);
        _hosts->balancer().setFault(u"/app-data"_s, fault);
        // Set in one place only, the ModelError handler, so a request that wrongly succeeds also
        // fails the check below.
        bool plain = false;
        try {
            runTask(Network::sendRequest(HttpMethod::get, u"/app-data"_s, false));
        } catch (const NetworkException &) {
            QFAIL("a NetworkException");
        } catch (const ModelError &) {
            plain = true;
        }
        QVERIFY(plain);
        // The host did answer, however badly, so it stays in use.
        QVERIFY(ServerUrl::useBalancer());
    }

    // ---- host switch and time-outs

    void unreachableBalancerMovesToDirectHost_data()
    {
        // The column repeated is the rule under test. After a time-out or a drop the request is
        // repeated if it is marked idempotent, or if it is a get left to byMethod; a post left to
        // byMethod counts as not repeatable, and a get marked notIdempotent is not repeated
        // either. After a refusal nothing was sent, so even a payment may go to the other host.
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<HttpMethod>("method");
        QTest::addColumn<Idempotency>("idempotency");
        QTest::addColumn<bool>("repeated");
        QTest::addColumn<QString>("kind");
        QTest::newRow("time-out, read")
            << Trouble::timeout << HttpMethod::get << Idempotency::byMethod << true << u"TimeoutException"_s;
        QTest::newRow("time-out, upsert") << Trouble::timeout << HttpMethod::post << Idempotency::idempotent
                                          << true << u"TimeoutException"_s;
        QTest::newRow("time-out, payment") << Trouble::timeout << HttpMethod::post << Idempotency::byMethod
                                           << false << u"TimeoutException"_s;
        QTest::newRow("time-out, read marked unsafe")
            << Trouble::timeout << HttpMethod::get << Idempotency::notIdempotent << false
            << u"TimeoutException"_s;
        QTest::newRow("dropped, upsert")
            << Trouble::drop << HttpMethod::post << Idempotency::idempotent << true << u"SocketException"_s;
        QTest::newRow("dropped, payment") << Trouble::drop << HttpMethod::post << Idempotency::notIdempotent
                                          << false << u"SocketException"_s;
        // The strictest marking still gives a repeat here, because the balancer never took the
        // connection.
        QTest::newRow("refused, payment") << Trouble::refused << HttpMethod::post
                                          << Idempotency::notIdempotent << true << u"SocketException"_s;
        QTest::newRow("refused, read")
            << Trouble::refused << HttpMethod::get << Idempotency::byMethod << true << u"SocketException"_s;
    }
    void unreachableBalancerMovesToDirectHost()
    {
        QFETCH(Trouble, trouble);
        QFETCH(HttpMethod, method);
        QFETCH(Idempotency, idempotency);
        QFETCH(bool, repeated);
        QFETCH(QString, kind);
        _hosts->signIn();
        const QString path = u"/pos/sync-pos-lock/r1"_s;
        if (trouble == Trouble::timeout)
            _hosts->balancer().setFault(path, Fault::timeout());
        else if (trouble == Trouble::drop)
            _hosts->balancer().setFault(path, Fault::drop());
        else
            _hosts->makeBalancerUnreachable();
        // The direct host has a good answer ready in all rows, so when it sees no request, that is
        // because the client decided not to repeat.
        _hosts->direct().setFault(path, Fault::jsonAnswer({{u"locked"_s, true}}));
        const QString balancerAddress = ServerUrl::balancerUrl() + path;

        const QByteArray body
            = method == HttpMethod::post ? QByteArray("{\"event\":\"open\"}") : QByteArray();
        // Both outcomes are kept in optionals so that the checks they share can run first and each
        // branch can then demand its own.
        std::optional<JsonObject> answer;
        std::optional<NetworkException> error;
        try {
            answer = runTask(Network::sendRequest(method, path, true,
                RequestOptions().withBody(body).withTimeout(1).withIdempotency(idempotency)));
        } catch (const NetworkException &e) {
            error = e;
        }

        // The switch happens even for a request that is not repeated: this one fails, but later
        // ones go straight to the direct host.
        QVERIFY(!ServerUrl::useBalancer());
        QVERIFY(ServerUrl::switchedAt().isValid());
        if (repeated) {
            QVERIFY(answer);
            QVERIFY(answer->value(u"locked"_s).isTrue());
            QCOMPARE(_hosts->direct().requests().size(), 1);
            // The repeat has to carry the same body and the same token; a body used up by the
            // first attempt would arrive empty.
            QCOMPARE(_hosts->direct().requests().first().body, body);
            QCOMPARE(
                _hosts->direct().requests().first().header("Authorization"), QByteArray("Bearer test-token"));
        } else {
            QVERIFY(error);
            // This 500 is the client's own code, as no server answered. The details name the kind
            // of failure, the method and the address that failed, here the balancer's.
            QCOMPARE(error->code, 500);
            QCOMPARE(error->message, kServerTrouble);
            QCOMPARE(error->details,
                kind + u" while sending network request "_s + httpMethodName(method) + u' '
                    + balancerAddress);
            QVERIFY(_hosts->direct().requests().isEmpty());
        }
        // A request that must not act twice went out once, and only there.
        if (trouble != Trouble::refused && !repeated)
            QCOMPARE(_hosts->balancer().requests(path).size(), 1);
    }

    // A failure says whether the server may have had the request: the
    // caller of a change tells "failed" only when nothing can have happened.
    void aFailureSaysWhetherTheServerMayHaveHadIt_data()
    {
        // The rows follow one request through both hosts, and the flag reflects the whole way and
        // not just the last step.
        QTest::addColumn<Trouble>("balancer"); // refused: unreachable
        QTest::addColumn<std::optional<Fault>>("direct"); // none: not reached
        QTest::addColumn<bool>("mayHaveArrived");
        QTest::newRow("no answer") << Trouble::timeout << std::optional<Fault>() << true;
        QTest::newRow("dropped after the request") << Trouble::drop << std::optional<Fault>() << true;
        QTest::newRow("refused, then no answer on the direct host")
            << Trouble::refused << std::optional<Fault>(Fault::timeout()) << true;
        // The first host got nothing, and the second gave a readable answer saying it failed, so
        // the outcome is known and the flag is false. In the row before, the second host stayed
        // silent, so it may have acted.
        QTest::newRow("refused, then an error answer on the direct host")
            << Trouble::refused << std::optional<Fault>(Fault::answer(500, "down")) << false;
    }
    void aFailureSaysWhetherTheServerMayHaveHadIt()
    {
        QFETCH(Trouble, balancer);
        QFETCH(std::optional<Fault>, direct);
        QFETCH(bool, mayHaveArrived);
        _hosts->signIn();
        const QString path = u"/auth/vizeri-order-action"_s;
        if (balancer == Trouble::timeout)
            _hosts->balancer().setFault(path, Fault::timeout());
        else if (balancer == Trouble::drop)
            _hosts->balancer().setFault(path, Fault::drop());
        else
            _hosts->makeBalancerUnreachable();
        // Left alone when the row gives no fault. In those rows the request is marked
        // notIdempotent and fails after it was sent, so it does not reach the direct host.
        if (direct)
            _hosts->direct().setFault(path, *direct);
        const auto error = failure(Network::sendRequest(HttpMethod::post, path, true,
            RequestOptions().withBody("{}").withTimeout(1).withIdempotency(Idempotency::notIdempotent)));
        QVERIFY(error);
        QCOMPARE(error->mayHaveArrived, mayHaveArrived);
    }

    // The server acted on a change, and what came back is not its readable
    // word: the caller learns that it may have happened, with the server
    // trouble sentence, never a parser's message. A refusal read out is
    // still a refusal, and a read keeps the plain error of its answer.
    void anAnswerThatIsNotTheServersWordMayHaveArrived_data()
    {
        using Relay = test::AnswerRelay;
        // The relay stands between the client and the server and spoils the exchange. The column
        // acted says how many requests it passed on: one in the rows where only the answer is
        // spoiled, none where the relay itself refuses with a 400.
        QTest::addColumn<Relay::Misbehaviour>("how");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("mayHaveArrived");
        QTest::addColumn<int>("acted");
        QTest::newRow("dropped") << Relay::Misbehaviour::drop << 500 << true << 1;
        QTest::newRow("held past the time-out") << Relay::Misbehaviour::hold << 500 << true << 1;
        QTest::newRow("502") << Relay::Misbehaviour::badGateway << 502 << true << 1;
        QTest::newRow("504") << Relay::Misbehaviour::gatewayTimeout << 504 << true << 1;
        QTest::newRow("unreadable body") << Relay::Misbehaviour::unreadable << 500 << true << 1;
        QTest::newRow("cut body") << Relay::Misbehaviour::cut << 500 << true << 1;
        QTest::newRow("refused") << Relay::Misbehaviour::refused << 400 << false << 0;
    }
    void anAnswerThatIsNotTheServersWordMayHaveArrived()
    {
        QFETCH(test::AnswerRelay::Misbehaviour, how);
        QFETCH(int, code);
        QFETCH(bool, mayHaveArrived);
        QFETCH(int, acted);
        _hosts->signIn();
        test::AnswerRelay relay(_hosts->balancer().baseUrl());
        _hosts->pointBalancerAt(relay.baseUrl());
        const QString path = u"/api/user-queue/add"_s;
        relay.misbehave(path, how);
        // A short time-out keeps the held answer from slowing the test. The setter takes a
        // duration with its unit, so milliseconds work here despite the name.
        Network::setTimeoutSecond(std::chrono::milliseconds(200));
        // The time-out is shared by the whole process, and a failing check returns from the
        // function early; the guard puts one second back on that way out too.
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        const QByteArray body
            = R"({"restaurant_id":"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01","name":"Ana","guest_count":2})";
        const auto error = failure(Network::sendRequest(HttpMethod::post, path, true,
            RequestOptions().withBody(body).withIdempotency(Idempotency::notIdempotent)));
        QVERIFY(error);
        QCOMPARE(error->code, code);
        QCOMPARE(error->mayHaveArrived, mayHaveArrived);
        // The refusal is left out because a 400 has a message of its own.
        if (code != 400)
            QCOMPARE(error->message, kServerTrouble);
        QCOMPARE(relay.passedOn(path), acted);
        // Both hosts are counted together, because a forbidden repeat would go to the direct host,
        // where the relay's own count would not see it.
        QCOMPARE(_hosts->balancer().requests(path).size() + _hosts->direct().requests(path).size(), acted);

        // The same answer to a read is no arrival of anything.
        if (how == test::AnswerRelay::Misbehaviour::unreadable) {
            // The same spoiled answer, now to a get: the caller gets the ModelError and no
            // statement about arrival.
            relay.misbehave(u"/app-data"_s, how);
            bool plain = false;
            try {
                runTask(Network::sendRequest(HttpMethod::get, u"/app-data"_s, false));
            } catch (const ModelError &) {
                plain = true;
            }
            QVERIFY(plain);
        }
    }

    void aRequestNeverSentIsNoArrival()
    {
        // A token is asked for without a session, so the client fails before sending and can say
        // with certainty that nothing arrived.
        const auto error
            = failure(Network::sendRequest(HttpMethod::post, u"/app-data"_s, true, RequestOptions()));
        QVERIFY(error);
        QCOMPARE(error->code, 401);
        QVERIFY(!error->mayHaveArrived);
    }

    // A request still out when the address setting changes (a late answer of
    // a server that has gone) must not move later requests off the new host.
    void aFailureOfAFormerAddressKeepsTheBalancer()
    {
        // The former host takes the connection and fails it only once the
        // setting has changed: a refusal could come back before the change,
        // and then the switch would be right.
        QTcpServer former;
        QVERIFY(former.listen(QHostAddress::LocalHost));
        _hosts->pointBalancerAt(u"http://127.0.0.1:%1"_s.arg(former.serverPort()));
        // The spy is in place before the request starts, so the new connection cannot pass
        // unnoticed.
        QSignalSpy taken(&former, &QTcpServer::newConnection);
        // The task runs up to its first suspension at once and is kept here unawaited; this is
        // what leaves room to change the address while the request is out.
        auto sending = Network::sendRequest(HttpMethod::get, u"/app-data"_s, false, RequestOptions());
        QVERIFY(taken.wait());
        // The socket is a child of the server object, so it is not deleted here.
        QTcpSocket *connection = former.nextPendingConnection();
        QVERIFY(connection);
        // From here on the running request belongs to an address that is no longer the setting.
        _hosts->pointBalancerAt(_hosts->balancer().baseUrl());
        // Breaks the connection without an answer. With an unchanged setting this would be a
        // reason to switch hosts and repeat the get.
        connection->abort();
        QVERIFY(failure(std::move(sending)));
        // The request still fails for its caller, but the failure must not be held against the new
        // address: no switch, and no repeat on the direct host.
        QVERIFY(ServerUrl::useBalancer());
        QVERIFY(_hosts->direct().requests().isEmpty());
    }

    // Requests that fail together on the load-balanced host each move to
    // the direct host and are answered there, whichever failed first.
    void requestsFailingTogetherEachRepeatOnTheDirectHost()
    {
        _hosts->makeBalancerUnreachable();
        const QString path = u"/app-data"_s;
        // Both are started before either is awaited, so both aim at the balancer. Whichever fails
        // second finds the switch already made, and it must still repeat instead of taking itself
        // for a request that failed on the direct host.
        auto first = Network::sendRequest(HttpMethod::get, path, false, RequestOptions());
        auto second = Network::sendRequest(HttpMethod::get, path, false, RequestOptions());
        QVERIFY(!failure(std::move(first)));
        QVERIFY(!failure(std::move(second)));
        QVERIFY(!ServerUrl::useBalancer());
        // One request for each caller: neither was lost, and neither was sent twice.
        QCOMPARE(_hosts->direct().requests(path).size(), 2);
    }

    void untrustedCertificateIsNeverAccepted()
    {
        // A self-signed certificate: the handshake fails, so nothing of the
        // request reached that host and even a payment goes to the direct host.
        QTemporaryDir dir;
        // The files sit in a temporary directory declared before the server, so they outlast it
        // and are removed afterwards.
        const QString certificate = dir.filePath(u"cert.pem"_s);
        const QString key = dir.filePath(u"key.pem"_s);
        QProcess openssl;
        // The certificate names the very address the client connects to, so the name check would
        // pass and the missing trust is what makes the handshake fail.
        openssl.start(u"openssl"_s,
            {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"1"_s, u"-subj"_s,
                u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s, u"-keyout"_s, key,
                u"-out"_s, certificate});
        // A machine without a working openssl skips the test instead of failing it.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            QSKIP("openssl cannot make a test certificate here");
        // It shares the balancer's state, so it knows the same tokens and would answer normally if
        // the client accepted the certificate.
        standin::StandinServer tls(_hosts->balancer().sharedState(), standin::TlsIdentity {certificate, key});
        QVERIFY(tls.start());
        QVERIFY(tls.baseUrl().startsWith(u"https://127.0.0.1:"_s));
        _hosts->pointBalancerAt(tls.baseUrl());
        _hosts->signIn();
        _hosts->direct().setFault(u"/auth/dojo-pay/r1"_s, Fault::jsonAnswer({{u"status"_s, u"ok"_s}}));

        // A post marked notIdempotent still succeeds through the other host, as it does after a
        // refused connection.
        const JsonObject answer = runTask(Network::sendRequest(HttpMethod::post, u"/auth/dojo-pay/r1"_s, true,
            RequestOptions().withBody("{}").withIdempotency(Idempotency::notIdempotent)));
        QCOMPARE(answer.value(u"status"_s).toString(), u"ok"_s);
        QVERIFY(tls.requests().isEmpty());
        QCOMPARE(_hosts->direct().requests().size(), 1);
        QVERIFY(!ServerUrl::useBalancer());
    }

    void secondFailureOnDirectHostGives500()
    {
        // A get may be repeated, so both hosts are tried; the two counts below show that there is
        // no third attempt.
        _hosts->balancer().setFault(u"/app-data"_s, Fault::timeout());
        _hosts->direct().setFault(u"/app-data"_s, Fault::timeout());
        const auto error = failure(
            Network::sendRequest(HttpMethod::get, u"/app-data"_s, false, RequestOptions().withTimeout(1)));
        QVERIFY(error);
        QCOMPARE(error->code, 500);
        // The details name the direct host, the one that failed last, and not the balancer where
        // the trouble began.
        QCOMPARE(error->details,
            u"TimeoutException while sending network request get "_s + _hosts->direct().baseUrl()
                + u"/app-data"_s);
        QCOMPARE(_hosts->balancer().requests().size(), 1);
        QCOMPARE(_hosts->direct().requests().size(), 1);
    }

    void failureOnDirectHostIsNotRepeated()
    {
        // Puts the direct host in use beforehand, so this failure has no other host to turn to and
        // the balancer is not tried again.
        ServerUrl::switchBalancer();
        _hosts->direct().setFault(u"/app-data"_s, Fault::drop());
        const auto error = failure(
            Network::sendRequest(HttpMethod::post, u"/app-data"_s, false, RequestOptions().withTimeout(1)));
        QVERIFY(error);
        QCOMPARE(error->code, 500);
        QVERIFY(error->details.startsWith(u"SocketException while sending network request post "_s));
        QVERIFY(_hosts->balancer().requests().isEmpty());
        QCOMPARE(_hosts->direct().requests().size(), 1);
    }

    void timeOutCoversTheWholeExchange()
    {
        // Bytes keep coming every few hundred milliseconds, but the answer as a
        // whole takes longer than the time-out.
        ServerUrl::switchBalancer();
        // The whole answer takes about 4 seconds against a time-out of 1. Starting on the direct
        // host keeps this to one attempt; on the balancer a repeat would blur the measured time.
        _hosts->direct().setFault(u"/app-data"_s, Fault::trickle(4000));
        QElapsedTimer elapsed;
        elapsed.start();
        const auto error = failure(
            Network::sendRequest(HttpMethod::get, u"/app-data"_s, false, RequestOptions().withTimeout(1)));
        QVERIFY(error);
        QCOMPARE(error->code, 500);
        QVERIFY(error->details.startsWith(u"TimeoutException"_s));
        // The bound lies between the two: a time-out that started afresh with each piece would
        // last past 3 seconds, while 1 second leaves ample room for a slow machine.
        QVERIFY2(elapsed.elapsed() < 3000, QByteArray::number(elapsed.elapsed()).constData());
    }

    void slowAnswerWithinTheTimeOutArrives()
    {
        // 300 milliseconds of silence against a time-out of 2 seconds, the opposite case to the
        // test above: slowness alone is no failure and moves no host.
        _hosts->balancer().setFault(u"/app-data"_s, Fault::delay(300));
        const JsonObject answer = runTask(
            Network::sendRequest(HttpMethod::get, u"/app-data"_s, false, RequestOptions().withTimeout(2)));
        QVERIFY(answer.value(u"data"_s).isMap());
        QVERIFY(ServerUrl::useBalancer());
    }

    void returnsToBalancerAfterEightHours()
    {
        // Time moves here only when the test advances it, so the moment of the switch can be
        // compared exactly and no waiting is needed.
        test::FakeClock clock;
        ServerUrl::setClock(&clock);
        // The fault holds for one request, so the balancer is healthy again at once. What keeps
        // later requests away from it is the waiting time alone.
        _hosts->balancer().setFault(u"/app-data"_s, Fault::timeout().once());
        runTask(
            Network::sendRequest(HttpMethod::get, u"/app-data"_s, false, RequestOptions().withTimeout(1)));
        QVERIFY(!ServerUrl::useBalancer());
        QCOMPARE(ServerUrl::switchedAt(), clock.now());
        // The balancer's count is remembered so the later checks can show exactly when it is asked
        // again.
        const int balancerSeen = _hosts->balancer().requests().size();

        // Exactly at the limit the direct host is still used: its count goes from 1, the repeat of
        // the first request, to 2.
        clock.advanceMSecs(ServerUrl::kBackToBalancerMs);
        runTask(Network::sendRequest(HttpMethod::get, u"/app-data"_s, false));
        QCOMPARE(_hosts->balancer().requests().size(), balancerSeen);
        QCOMPARE(_hosts->direct().requests().size(), 2);

        // One millisecond past the limit the next request returns to the balancer, and the
        // recorded time of the switch is cleared.
        clock.advanceMSecs(1);
        runTask(Network::sendRequest(HttpMethod::get, u"/app-data"_s, false));
        QVERIFY(ServerUrl::useBalancer());
        QVERIFY(!ServerUrl::switchedAt().isValid());
        QCOMPARE(_hosts->balancer().requests().size(), balancerSeen + 1);
        QCOMPARE(_hosts->direct().requests().size(), 2);
    }

    // ---- raw downloads and the log upload

    void rawRequestReturnsAnyStatusWithoutToken()
    {
        // Signed in on purpose, so the missing Authorization header further down is a choice of
        // rawRequest.
        _hosts->signIn();
        // The first byte is not valid UTF-8, so the comparison would fail if the body were treated
        // as text on the way. It is sent compressed and has to come back inflated.
        Fault image = Fault::answer(200, QByteArray("\x89PNG\r\n\x1a\n", 8), "image/png");
        image.gzip = true;
        _hosts->balancer().setFault(u"/auth/menu/m1/i/360_360_a.png"_s, image);

        const HttpResponse found = runTask(Network::rawRequest(u"/auth/menu/m1/i/360_360_a.png"_s));
        QCOMPARE(found.statusCode, 200);
        QCOMPARE(found.body, QByteArray("\x89PNG\r\n\x1a\n", 8));
        QCOMPARE(found.header("content-type"), QByteArray("image/png"));

        // No fault is set for this path, so the server answers 404 by itself. Unlike sendRequest,
        // rawRequest hands the status back and does not throw.
        const HttpResponse missing = runTask(Network::rawRequest(u"/auth/restaurant/r1/i/none.png"_s));
        QCOMPARE(missing.statusCode, 404);

        for (const RecordedRequest &request : _hosts->balancer().requests()) {
            QVERIFY(!request.hasHeader("Authorization"));
            QCOMPARE(request.header("Accept-Encoding"), QByteArray("gzip"));
        }
    }

    void uploadsFileAsGzipMultipart()
    {
        _hosts->signIn(u"tok-up"_s);
        const QString file = _env->root() + u"/quelby_logs.txt"_s;
        // 2000 entries of 33 bytes plus the digits of the number, 72,890 bytes in all. The
        // repetition makes the compressed file clearly smaller, and the accented letter shows that
        // the bytes are kept.
        QByteArray content;
        for (int i = 0; i < 2000; ++i)
            content += "2024-05-01 13:04:05.000\nline " + QByteArray::number(i) + " \xc3\xa9\n";
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        _hosts->balancer().setFault(u"/pos/logs/r1/d1"_s, Fault::jsonAnswer({{u"status"_s, u"ok"_s}}));

        const JsonObject answer
            = runTask(Network::sendFile(u"/pos/logs/r1/d1"_s, file, u"quelby_logs.txt"_s, true));
        QCOMPARE(answer.value(u"status"_s).toString(), u"ok"_s);

        const QList<RecordedRequest> seen = _hosts->balancer().requests();
        QCOMPARE(seen.size(), 1);
        const RecordedRequest &request = seen.first();
        QCOMPARE(request.method, u"POST"_s);
        // Just the beginning is compared, since the boundary that follows is up to the sender.
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-up"));
        QCOMPARE(request.header("Accept-Encoding"), QByteArray("gzip"));
        QCOMPARE(request.header("Accept-Language"), QLocale::system().name().toUtf8());
        QCOMPARE(request.files.size(), 1);
        const RecordedRequest::File &part = request.files.first();
        QCOMPARE(part.field, u"file"_s);
        // The name passed in gets .gz appended, because the part holds the compressed file.
        QCOMPARE(part.fileName, u"quelby_logs.txt.gz"_s);
        QCOMPARE(part.contentType, u"application/octet-stream"_s);
        // These two bytes open a gzip stream. Together with the size check and the full round trip
        // below they show that the content is really compressed and still whole.
        QVERIFY(part.content.startsWith("\x1f\x8b"));
        QVERIFY(part.content.size() < content.size());
        QCOMPARE(gunzip(part.content), content);
    }

    void uploadOfMissingFileFails()
    {
        // A session is present, so the failure comes from the file. The 500 is made on the client,
        // and no request goes out.
        _hosts->signIn();
        const auto error = failure(
            Network::sendFile(u"/pos/logs/r1/d1"_s, _env->root() + u"/none.txt"_s, u"none.txt"_s, true));
        QVERIFY(error);
        QCOMPARE(error->code, 500);
        QVERIFY(_hosts->balancer().requests().isEmpty());
    }

    void uploadRepeatsOnDirectHostWhenMarkedIdempotent()
    {
        _hosts->signIn();
        const QString file = _env->root() + u"/log.txt"_s;
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("abc");
        out.close();
        // The balancer drops the upload after receiving it, and the repeat is allowed by the
        // idempotent mark alone. The repeat has to send the complete file again, which the
        // unpacked content on the direct host confirms.
        _hosts->balancer().setFault(u"/pos/logs/r1/d1"_s, Fault::drop());
        _hosts->direct().setFault(u"/pos/logs/r1/d1"_s, Fault::jsonAnswer({{u"status"_s, u"ok"_s}}));
        runTask(Network::sendFile(u"/pos/logs/r1/d1"_s, file, u"log.txt"_s, true, Idempotency::idempotent));
        QCOMPARE(_hosts->direct().requests().size(), 1);
        // Taking the part with value(0) gives an empty part when there is none, so the comparison
        // fails cleanly instead of reading past the list.
        QCOMPARE(gunzip(_hosts->direct().requests().first().files.value(0).content), QByteArray("abc"));

        // A second upload that cannot reach the direct host names no method.
        _hosts->direct().setFault(u"/pos/logs/r1/d1"_s, Fault::drop());
        // The direct host is in use since the first upload, so this drop is final. The expected
        // details lack the method word that sendRequest puts before the address.
        const auto error = failure(Network::sendFile(u"/pos/logs/r1/d1"_s, file, u"log.txt"_s, true));
        QVERIFY(error);
        QCOMPARE(error->details,
            u"SocketException while sending network request "_s + _hosts->direct().baseUrl()
                + u"/pos/logs/r1/d1"_s);
    }

    // ---- what logs show

    void logsNeverShowTokens()
    {
        // Starts from an empty log, so what is found below comes from this test.
        LogHelper::instance().cleanFile();
        _hosts->signIn(u"bearer-secret-1"_s);
        // Two different values are used, one for the token the client sends and one for the token
        // in the answer, so a failing check tells which way it leaked.
        const QJsonObject session {
            {u"user"_s, QJsonObject {{u"id"_s, u"u1"_s}, {u"token"_s, u"answer-secret-2"_s}}}};
        // Both paths give the same answer, but just the first request is marked as having a token
        // in its answer. The second shows that an unmarked answer does not have its content
        // printed either.
        _hosts->balancer().setFault(u"/auth/refresh-token"_s, Fault::jsonAnswer(session));
        _hosts->balancer().setFault(u"/api/settings/s1"_s, Fault::jsonAnswer(session));

        // The console and the log file are separate outputs, so each is collected and checked.
        const QString console = captureConsole([] {
            runTask(Network::sendRequest(HttpMethod::post, u"/auth/refresh-token"_s, true,
                RequestOptions().withBody("{}").withAnswerCarryingToken()));
            runTask(Network::sendRequest(HttpMethod::get, u"/api/settings/s1"_s, true));
            // An unknown path: an error line, still without the token.
            failure(Network::sendRequest(HttpMethod::get, u"/api/settings/s2"_s, true));
        });
        LogHelper::instance().flush();
        QFile logFile(LogHelper::getFilePath());
        QVERIFY(logFile.exists());
        const QString file
            = logFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(logFile.readAll()) : QString();

        // The 404 line has to be there first: in an empty or unreadable log the tokens would be
        // missing too, and the checks below would prove nothing.
        QVERIFY(file.contains(u"Network response error status 404"_s));
        for (const QString &text : {console, file}) {
            QVERIFY(!text.contains(u"bearer-secret-1"_s));
            QVERIFY(!text.contains(u"answer-secret-2"_s));
        }
#ifdef QUELBY_DEV_BUILD
        // What arrived is shown for the second answer, not its content; the
        // first not at all.
        QCOMPARE(console.count(u"Network: Response: "_s), 1);
        // The session object has one top-level key, user, so the summary counts 1 and shows
        // neither the id nor the token inside.
        QVERIFY(console.contains(u"Network: Response: 1 keys, "_s));
        QVERIFY(!console.contains(u"\"u1\""_s));
#endif
    }

    // A server that echoes the request in its error answer, whole or cut,
    // as JSON or as a form: the typed password reaches neither the error's
    // details nor the log.
    void errorAnswersAreRedacted_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("JSON") << QByteArray(
            "{\"message\":\"invalid\",\"email\":\"a@b.c\",\"password\":\"typed-"
            "secret-3\"}") << QByteArray("application/json");
        // The 3000 filler characters push the password behind the point where a long body is cut,
        // so what is kept is no longer complete JSON.
        QTest::newRow("JSON past the excerpt") << QByteArray("{\"message\":\"invalid\",\"pad\":\""
            + QByteArray(3000, 'x') + "\",\"password\":\"typed-secret-3\"}")
                                               << QByteArray("application/json");
        QTest::newRow("form") << QByteArray("invalid: email=a@b.c&password=typed-secret-3")
                              << QByteArray("text/plain; charset=UTF-8");
        // A fragment and not a JSON document, with a byte that is not valid UTF-8. The password
        // has to be found in plain text after decoding with the named charset.
        QTest::newRow("Latin-1 text") << QByteArray("invalid \xe9 \"password\": \"typed-secret-3\"")
                                      << QByteArray("text/plain; charset=ISO-8859-1");
    }
    void errorAnswersAreRedacted()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        LogHelper::instance().cleanFile();
        _hosts->balancer().setFault(u"/auth/authenticate"_s, Fault::answer(422, body, contentType));
        // The password is in the request body too, so the checks also cover a log line that might
        // show what was sent.
        const auto error = failure(Network::sendRequest(HttpMethod::post, u"/auth/authenticate"_s, false,
            RequestOptions().withBody("{\"password\":\"typed-secret-3\"}")));
        QVERIFY(error);
        QCOMPARE(error->code, 422);
        LogHelper::instance().flush();
        QFile logFile(LogHelper::getFilePath());
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QString file = QString::fromUtf8(logFile.readAll());
        QVERIFY(file.contains(u"Network response error status 422"_s));
        // The harmless word must survive: dropping the whole body would hide the password as well,
        // but would leave the log useless.
        QVERIFY2(file.contains(u"invalid"_s), qPrintable(file.right(400)));
        // The typed password and the e-mail address are looked for in the log, in the details and
        // in the exception's full text, since callers may show or log either of the last two.
        for (const QString &text : {file, error->details, error->toString()}) {
            QVERIFY2(!text.contains(u"typed-secret-3"_s), qPrintable(text.right(400)));
            QVERIFY2(!text.contains(u"a@b.c"_s), qPrintable(text.right(400)));
        }
    }

    void personalDataInPathStaysOutOfLogs()
    {
        LogHelper::instance().cleanFile();
        _hosts->signIn();
        // Starting on the direct host makes the dropped connection final, so the address in the
        // error is known in advance.
        ServerUrl::switchBalancer();
        // The value is all letters and digits, so encoding leaves it unchanged and the search in
        // the log below looks for the very text that was in the path.
        const QString path = u"/auth/facturama/fiscal_regime/"_s + Network::pathSegment(u"XAXX010101000"_s);
        _hosts->direct().setFault(u"/auth/facturama/fiscal_regime/XAXX010101000"_s, Fault::drop());
        const auto error = failure(
            Network::sendRequest(HttpMethod::get, path, true, RequestOptions().withPersonalDataInPath()));
        QVERIFY(error);
        // The last segment is replaced by three asterisks, while the rest of the address stays
        // readable for whoever looks into the failure.
        QCOMPARE(error->details,
            u"SocketException while sending network request get "_s + _hosts->direct().baseUrl()
                + u"/auth/facturama/fiscal_regime/***"_s);
        LogHelper::instance().flush();
        QFile logFile(LogHelper::getFilePath());
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QByteArray log = logFile.readAll();
        QVERIFY(log.contains("SocketException while sending network request get "));
        QVERIFY(!log.contains("XAXX010101000"));
    }

    // ---- messages and the reachability probe

    void messageByCode_data()
    {
        // The negative codes are the client's own and cannot clash with an HTTP status. A code
        // without an entry, zero included, falls back to commonError.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("-4") << -4 << u"answerTooLarge"_s << u"answer_too_large"_s;
        QTest::newRow("-3") << -3 << u"invalidHttpMethod"_s << u"invalid_http_method"_s;
        QTest::newRow("-1") << -1 << u"noInternetException"_s << u"no_internet_exception"_s;
        QTest::newRow("4003") << 4003 << u"authTimeout"_s << u"wait_two_minutes"_s;
        QTest::newRow("401") << 401 << u"unauthorized"_s << u"unauthorized"_s;
        QTest::newRow("500") << 500 << u"internalServerError"_s << kServerTrouble;
        QTest::newRow("504") << 504 << u"gatewayTimeout"_s << kServerTrouble;
        QTest::newRow("unknown") << 12345 << u"commonError"_s << u"common_error"_s;
        QTest::newRow("zero") << 0 << u"commonError"_s << u"common_error"_s;
    }
    void messageByCode()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        const NetworkExceptionMsg &entry = NetworkExceptionMsg::getMsg(code);
        QCOMPARE(entry.name, name);
        QCOMPARE(entry.message, message);
    }

    void messageTexts()
    {
        // Pins the size of the table, so an entry added there has to be counted here.
        QCOMPARE(NetworkExceptionMsg::values().size(), 14);
        QCOMPARE(NetworkExceptionMsg::wrongAuth.toString(), u"StatusCode(4002, wrong_auth)"_s);
        // The details are passed with their quotation marks already in place, as they look after a
        // plain text body has been made into a JSON string; toString adds none.
        const NetworkException e(4002, u"\"wrong:auth\""_s, u"wrong_auth"_s);
        QCOMPARE(e.toString(), u"{NetworkException: HTTP 4002: \"wrong:auth\", message: wrong_auth}"_s);
    }

    void reachabilityProbe_data()
    {
        // The column resolves gives the lookup result for each probe by position, and asked says
        // how many of them go to the resolver at all.
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QList<bool>>("resolves");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("asked");
        const QByteArray names = "probe-one.test, probe-two.test";
        QTest::newRow("first resolves") << names << QList<bool> {true, false} << true << 1;
        QTest::newRow("only second resolves") << names << QList<bool> {false, true} << true << 2;
        QTest::newRow("neither") << names << QList<bool> {false, false} << false << 2;
        // An address needs no name service.
        QTest::newRow("literal address") << QByteArray("127.0.0.1") << QList<bool> {false} << true << 0;
        // The first name is asked and not found, then the literal address counts as reachable
        // without a lookup: reachable is true with one question asked.
        QTest::newRow("name, then address")
            << QByteArray("probe-one.test,::1") << QList<bool> {false} << true << 1;
    }
    void reachabilityProbe()
    {
        QFETCH(QByteArray, setting);
        QFETCH(QList<bool>, resolves);
        QFETCH(bool, reachable);
        QFETCH(int, asked);
        qputenv("QUELBY_PROBE_HOSTS", setting);
        QStringList hosts;
        const QStringList probes = Network::probeHosts();
        // The setting is split at commas and the blanks around a name are dropped.
        QCOMPARE(probes.first(), QString::fromUtf8(setting.split(',').first().trimmed()));
        // The lambda refers to local variables, so the resolver must not outlive this function. It
        // notes each name it is asked for and hands the answer to fakeLookup.
        Network::setHostResolver([&](QString host) {
            hosts.append(host);
            return fakeLookup(resolves.value(probes.indexOf(host)));
        });
        const bool result = runTask(Network::checkInternetConnection());
        // An empty function brings the system's resolver back. No check stands between setting and
        // resetting it, as a failed one would return and leave the lambda behind.
        Network::setHostResolver({});
        QCOMPARE(result, reachable);
        // Compares names and order: the probes are asked one after the other, and the first
        // success ends the search. With asked at 1, just the first name may appear.
        QCOMPARE(hosts, probes.mid(0, asked));
    }

    // The system's name service, asked for a name of the hosts file only (no
    // name server is asked). Each answer is awaited while the name it was
    // asked for is shared with the probe's list: a lookup that dropped one
    // reference too many freed it under the list, and the next allocations
    // of its size then found the heap broken ("unaligned tcache chunk") and
    // the program aborted. Rounds and names of that size make it show here.
    void systemNameServiceKeepsTheName()
    {
        qputenv("QUELBY_PROBE_HOSTS", "localhost");
        // Makes sure the system's lookup is used and not a resolver set by another test.
        Network::setHostResolver({});
        for (int round = 0; round < 50; ++round) {
            QVERIFY(runTask(Network::checkInternetConnection()));
            QStringList names;
            // The strings are made at run time on purpose: each one takes memory from the heap,
            // which a string literal would not do.
            for (int i = 0; i < 8; ++i)
                names.append(QString::fromLatin1("localhost").repeated(1));
            QCOMPARE(names.size(), 8);
        }
        const QString name = Network::probeHosts().first();
        QCOMPARE(name, u"localhost"_s);
    }

    // Without a setting the probe asks the compiled public names.
    void probeHostsDefaultToPublicNames()
    {
        // The other probe tests leave the variable set for the whole process, so it has to be
        // removed before the defaults can show.
        qunsetenv("QUELBY_PROBE_HOSTS");
        const QStringList probes = Network::probeHosts();
        QCOMPARE(probes.size(), 2);
        // A null result means the text is no literal address, so the default probes really do need
        // the name service.
        for (const QString &host : probes)
            QVERIFY(QHostAddress(host).isNull());
    }

private:
    // Declared before the hosts and therefore destroyed after them, should both still exist when
    // the object goes.
    std::unique_ptr<test::TestEnv> _env;
    // Replaced for each row by init() and empty between rows, so it may be used only inside a test
    // function.
    std::unique_ptr<test::StandinHosts> _hosts;
};

// Gives the program a QCoreApplication, which has the event loop that sockets and timers need but
// asks for no display. The moc output is included below because the class with Q_OBJECT is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"

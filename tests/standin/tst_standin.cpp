#include "standin_server.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using quelby::standin::Fault;
using quelby::standin::StandinAccounts;
using quelby::standin::StandinServer;

namespace {

// A copy of what the tests compare, so that the reply can be deleted. A status of 0 means that no
// HTTP answer arrived.
struct Result
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray contentEncoding;
    QByteArray body;
};

// One exchange with the stand-in; the gzip wish is ours, so the body comes
// back as sent.
Result fetch(QNetworkAccessManager &manager, const QString &url, const QByteArray &token = {},
    const QByteArray &postBody = {}, bool post = false)
{
    QNetworkRequest request {QUrl(url)};
    // Qt unpacks a compressed body by itself only when it has added this header itself. Setting it
    // by hand leaves body and Content-Encoding as they came over the wire.
    request.setRawHeader("Accept-Encoding", "gzip");
    // Without a token the header is left out altogether, which is a different case from sending an
    // unknown token.
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply = post ? manager.post(request, postBody) : manager.get(request);
    QSignalSpy done(reply, &QNetworkReply::finished);
    // wait() counts only signals that come after it starts, so a reply that is already finished
    // would cost the whole ten seconds.
    if (!reply->isFinished())
        done.wait(10000);
    Result result;
    result.error = reply->error();
    // The attribute is missing when no answer came, and toInt() then gives 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentEncoding = reply->rawHeader("Content-Encoding");
    result.body = reply->readAll();
    reply->deleteLater();
    return result;
}

} // namespace

class TestStandin : public QObject
{
    Q_OBJECT
private slots:
    void answersAppDataOnLoopback()
    {
        StandinServer server;
        QVERIFY(server.start());
        QVERIFY(server.baseUrl().startsWith(u"http://127.0.0.1:"_s));

        QNetworkAccessManager manager;
        const Result result = fetch(manager, server.baseUrl() + u"/app-data"_s);
        QCOMPARE(result.error, QNetworkReply::NoError);
        const QJsonObject data = QJsonDocument::fromJson(result.body).object().value(u"data"_s).toObject();
        QCOMPARE(data.value(u"minVersion"_s).toString(), u"1.0.0"_s);
        // The fixture's number of keys; adding or removing one there means changing it here.
        QCOMPARE(data.size(), 11);
        // Plain unless told otherwise, even to a client that accepts gzip.
        QVERIFY(result.contentEncoding.isEmpty());
    }

    // The status tells how far a request got: 401 means stopped at the token check, 404 means past
    // it with nothing found.
    void checksTheTokenWhereTheServerDoes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("status");
        QTest::newRow("public, no token") << u"/app-data"_s << QByteArray() << 200;
        // The picture does not exist, yet the answer is 404 and not 401: picture paths are open to
        // callers without a token.
        QTest::newRow("picture, no token") << u"/auth/menu/m1/i/360_360_a.png"_s << QByteArray() << 404;
        QTest::newRow("private, no token") << u"/api/restaurants"_s << QByteArray() << 401;
        QTest::newRow("private, unknown token") << u"/api/restaurants"_s << QByteArray("other") << 401;
        QTest::newRow("private, known token") << u"/api/restaurants"_s << QByteArray("known") << 200;
        // With a valid token an unknown path gets as far as the lookup and is reported as not
        // found.
        QTest::newRow("unknown path, known token") << u"/api/nothing"_s << QByteArray("known") << 404;
        QTest::newRow("not a picture path") << u"/auth/menu/m1/x/a.png"_s << QByteArray() << 401;
    }
    void checksTheTokenWhereTheServerDoes()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, token);
        QFETCH(int, status);
        StandinServer server;
        QVERIFY(server.start());
        // Tokens belong to the server's state and can be added while it is running.
        server.state().addToken(u"known"_s);
        QNetworkAccessManager manager;
        QCOMPARE(fetch(manager, server.baseUrl() + path, token).status, status);
    }

    // ---- holding under load

    void refusesBodiesAboveTheLimit()
    {
        StandinServer server;
        // The limit is 65536 bytes. The first body has 65537 and is refused; the second has
        // exactly 65536 and is read.
        server.setMaxBodyBytes(64 * 1024);
        QVERIFY(server.start());
        server.state().addToken(u"t"_s);
        QNetworkAccessManager manager;
        const QByteArray large(64 * 1024 + 1, 'x');
        QCOMPARE(fetch(manager, server.baseUrl() + u"/api/menu"_s, "t", large, true).status, 413);
        // The oversized request leaves no entry in the history at all, unlike one refused for its
        // token.
        QVERIFY(server.requests().isEmpty());
        // Just within the limit it is read (and refused for what it says).
        QCOMPARE(
            fetch(manager, server.baseUrl() + u"/api/menu"_s, "t", QByteArray(64 * 1024, ' '), true).status,
            400);
    }

    // A caller without a valid token leaves a trace of its call, never its body.
    void keepsNoBodyOfRefusedCallers()
    {
        StandinServer server;
        QVERIFY(server.start());
        server.state().addToken(u"t"_s);
        QNetworkAccessManager manager;
        // The forged token is refused with 401; the valid one gets past the check and fails with
        // 400 on what the body says.
        QCOMPARE(
            fetch(manager, server.baseUrl() + u"/api/menu"_s, "forged", "{\"secret\":1}", true).status, 401);
        QCOMPARE(fetch(manager, server.baseUrl() + u"/api/menu"_s, "t", "{\"a\":1}", true).status, 400);
        // The history runs from oldest to newest, so the forged call is entry 0 and the accepted
        // token's call is entry 1.
        const auto recorded = server.requests(u"/api/menu"_s);
        QCOMPARE(recorded.size(), 2);
        QVERIFY(recorded.at(0).body.isEmpty());
        QCOMPARE(recorded.at(1).body, QByteArray("{\"a\":1}"));
    }

    void historyIsBounded()
    {
        StandinServer server;
        // At most three requests and at most 1000 bytes of bodies are kept.
        server.setHistoryLimits(3, 1000);
        QVERIFY(server.start());
        server.state().addToken(u"t"_s);
        QNetworkAccessManager manager;
        // Five calls, n=0 to n=4, leave room for the last three, so the oldest one kept is n=2.
        for (int i = 0; i < 5; ++i)
            fetch(manager, server.baseUrl() + u"/app-data?n=%1"_s.arg(i));
        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(server.requests().first().query, u"n=2"_s);
        // Bodies beyond the byte bound push the oldest out.
        const QByteArray body(400, ' ');
        // Three bodies of 400 bytes make 1200, over the bound of 1000. Dropping b=0 brings the sum
        // to 800, so two requests remain although the count would allow three.
        for (int i = 0; i < 3; ++i)
            fetch(manager, server.baseUrl() + u"/api/menu?b=%1"_s.arg(i), "t", body, true);
        const auto kept = server.requests();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.first().query, u"b=1"_s);
        QCOMPARE(kept.last().query, u"b=2"_s);
    }

    // The accepted rows show the two forms of the mark in use, a number written as text and null.
    // Every other row breaks one rule of the format and must get 400.
    void refusesMalformedOrderUploads_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // An order needs no more than its id to be accepted.
        QTest::newRow("well-formed") << QByteArray("{\"sync_date\":\"0\",\"orders\":[{\"id\":\"o1\"}]}")
                                     << 200;
        QTest::newRow("no mark yet") << QByteArray("{\"sync_date\":null,\"orders\":[]}") << 200;
        QTest::newRow("mark is no number") << QByteArray("{\"sync_date\":\"x\"}") << 400;
        QTest::newRow("mark of another type") << QByteArray("{\"sync_date\":true}") << 400;
        QTest::newRow("order without id") << QByteArray("{\"orders\":[{\"status\":1}]}") << 400;
        QTest::newRow("orders no list") << QByteArray("{\"orders\":{}}") << 400;
        QTest::newRow("order no record") << QByteArray("{\"orders\":[1]}") << 400;
        // The lines are grouped under their order's id, as they should be, but this line has only
        // a name and nothing to identify it by.
        QTest::newRow("line without key")
            << QByteArray("{\"order_items\":{\"o1\":[{\"name\":\"x\"}]}}") << 400;
        // Lines have to come as an object keyed by order id; a plain list does not say which order
        // they belong to.
        QTest::newRow("lines not grouped") << QByteArray("{\"order_items\":[]}") << 400;
    }
    void refusesMalformedOrderUploads()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        StandinServer server;
        QVERIFY(server.start());
        server.state().addToken(u"t"_s);
        QNetworkAccessManager manager;
        const QString url = server.baseUrl() + u"/pos/sync-pos-orders/5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
        const Result result = fetch(manager, url, "t", body, true);
        QCOMPARE(result.status, status);
        if (status == 400) {
            // Nothing of a refused upload is stored or sent back.
            const Result clean = fetch(manager, url, "t", "{}", true);
            QCOMPARE(QJsonDocument::fromJson(clean.body).object().value(u"orders"_s).toArray().size(), 0);
        }
    }

    // The column counts seconds since expiry, so a negative number is a token that is still valid:
    // -60 expires a minute from now.
    void renewsRecentlyExpiredTokens_data()
    {
        QTest::addColumn<qint64>("expiredSecsAgo");
        QTest::addColumn<int>("status");
        QTest::newRow("live") << qint64(-60) << 200;
        QTest::newRow("expired an hour ago") << qint64(3600) << 200;
        // The two rows around the margin keep 60 seconds of distance on either side, so the time
        // the test itself takes does not tip the result.
        QTest::newRow("just within the margin") << StandinAccounts::kRenewableSecs - 60 << 200;
        QTest::newRow("beyond the margin") << StandinAccounts::kRenewableSecs + 60 << 401;
    }
    void renewsRecentlyExpiredTokens()
    {
        QFETCH(qint64, expiredSecsAgo);
        QFETCH(int, status);
        StandinServer server;
        QVERIFY(server.start());
        // The expiry is a point in time in seconds since 1970. An hour ago, for instance, is the
        // current time minus 3600.
        server.state().addToken(u"old"_s, {}, QDateTime::currentSecsSinceEpoch() - expiredSecsAgo);
        QNetworkAccessManager manager;
        const Result renewed = fetch(manager, server.baseUrl() + u"/auth/refresh-token"_s, "old", "{}", true);
        QCOMPARE(renewed.status, status);
        // The old token opens nothing now: exchanged, or expired.
        QCOMPARE(fetch(manager, server.baseUrl() + u"/api/restaurants"_s, "old").status, 401);
        // The answer carries the new token inside "user". It has to open the same path that the
        // old token no longer opens.
        if (status == 200) {
            const QString token = QJsonDocument::fromJson(renewed.body)
                                      .object()
                                      .value(u"user"_s)
                                      .toObject()
                                      .value(u"token"_s)
                                      .toString();
            QCOMPARE(fetch(manager, server.baseUrl() + u"/api/restaurants"_s, token.toUtf8()).status, 200);
        }
    }

    // Pictures are fetched without a token. 200 means found, 404 a proper picture path with no
    // such picture, and 401 a path that does not count as a picture path and so needs a token.
    void servesTheDemoPictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("logo")
            << u"/auth/restaurant/5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a03/i/quelby_demo_logo.png"_s << 200;
        QTest::newRow("menu picture")
            << u"/auth/menu/7e000000-0000-4000-8000-003000000002/i/360_360_croquettes.png"_s << 200;
        QTest::newRow("unknown picture") << u"/auth/menu/m1/i/360_360_none.png"_s << 404;
        // Decoded, the name climbs out of the pictures: no picture path at all.
        QTest::newRow("a fixture that is no picture")
            << u"/auth/menu/m1/i/360_360_..%2Fsettings.json"_s << 401;
    }
    void servesTheDemoPictures()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        StandinServer server;
        QVERIFY(server.start());
        QNetworkAccessManager manager;
        const Result result = fetch(manager, server.baseUrl() + path);
        QCOMPARE(result.status, status);
        // The eight bytes that start every PNG file show that a real picture was sent and not a
        // text with status 200.
        if (status == 200)
            QVERIFY(result.body.startsWith("\x89PNG\r\n\x1a\n"));
    }

    void programPrintsItsUsage()
    {
        // The path of the program comes from outside; without it the test is skipped, not failed.
        const QString program = qEnvironmentVariable("QUELBY_STANDIN");
        if (program.isEmpty())
            QSKIP("QUELBY_STANDIN names no stand-in program");
        QProcess process;
        process.start(program, {u"--help"_s});
        // This also fails when the program could not be started, so a wrong path is noticed here.
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(process.readAllStandardOutput().startsWith("usage: quelby-standin"));
        // A port that is no number is refused, not taken as port 0.
        process.start(program, {u"eighty"_s});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);
    }

    // The stand-in printer explains itself, says why it cannot start when
    // its ports are taken (scripts/run holds the default ones), and starts
    // on the free ports it is given, misbehaving as asked.
    void printerProgramPrintsItsUsage()
    {
        const QString program = qEnvironmentVariable("QUELBY_STANDIN_PRINTER");
        if (program.isEmpty())
            QSKIP("QUELBY_STANDIN_PRINTER names no stand-in printer program");
        QProcess process;
        process.start(program, {u"--help"_s});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray usage = process.readAllStandardOutput();
        QVERIFY(usage.startsWith("usage: quelby-standin-printer [switches] [port [print-service-port"));
        // Each switch is looked for by itself, and a failure prints the one that the usage text
        // leaves out.
        for (const char *option : {"--slow", "--never-read", "--reset-after=", "--answer-delay="})
            QVERIFY2(usage.contains(option), option);
        // An unknown switch has to be refused like a port that is no number, not ignored.
        process.start(program, {u"--paper-out"_s});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);
        process.start(program, {u"nineteen-hundred"_s});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);

        // This server listens on a free port chosen by the system and keeps it while the program
        // is told to use the same one.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        process.start(program, {QString::number(taken.serverPort()), u"0"_s, QDir::tempPath()});
        QVERIFY(process.waitForFinished(10000));
        // Code 1 is a start that failed with valid arguments, to be told apart from code 2 for
        // wrong ones.
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(process.readAllStandardError().contains("cannot listen on 127.0.0.1:"));

        // Free ports: it runs until it is ended.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Used only to find a free port number. It has to be closed before the program starts, or
        // the port would still be taken.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        // The second port is 0, which the program reports as having no print service.
        process.start(program, {u"--slow"_s, QString::number(port), u"0"_s, folder.path()});
        // The program keeps running, so its first output is waited for and not its end.
        QVERIFY(process.waitForReadyRead(10000));
        QVERIFY(process.readAllStandardOutput().contains(
            "printer on 127.0.0.1:" + QByteArray::number(port) + ", no print service"));
        // The program does not end by itself. It is killed and waited for, so that it is gone
        // before the process object and the folder are destroyed.
        process.kill();
        QVERIFY(process.waitForFinished(10000));
    }

    void anEditLockBelongsToOneDeviceUntilClosed()
    {
        StandinServer server;
        QVERIFY(server.start());
        server.state().addToken(u"t"_s);
        QNetworkAccessManager manager;
        const QString url = server.baseUrl() + u"/pos/sync-pos-lock/5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
        // Sends one lock event and returns the "items" object, which maps an order id to the lock
        // held on it. An empty event only asks. With no lock the object is empty.
        const auto send = [&](const char *device, const char *event) {
            const QByteArray request = QByteArray("{\"device_id\":\"") + device
                + "\",\"user_id\":\"u\",\"order_id\":\"o1\",\"event\":\"" + event + "\"}";
            const Result result = fetch(manager, url, "t", request, true);
            return QJsonDocument::fromJson(result.body).object().value(u"items"_s).toObject();
        };
        QCOMPARE(
            send("dev-a", "open").value(u"o1"_s).toObject().value(u"device_id"_s).toString(), u"dev-a"_s);
        // Another device sees the lock and does not take it.
        QCOMPARE(
            send("dev-b", "edit").value(u"o1"_s).toObject().value(u"device_id"_s).toString(), u"dev-a"_s);
        // Only the holder can release the lock: closing from dev-b leaves it with dev-a.
        QCOMPARE(
            send("dev-b", "close").value(u"o1"_s).toObject().value(u"device_id"_s).toString(), u"dev-a"_s);
        // A plain query tells who holds the order, and claims nothing.
        QCOMPARE(send("dev-b", "").value(u"o1"_s).toObject().value(u"device_id"_s).toString(), u"dev-a"_s);
        // The holder's own close removes the entry, and the two queries after it find none for
        // either device.
        QVERIFY(send("dev-a", "close").isEmpty());
        QVERIFY(send("dev-a", "").isEmpty());
        QVERIFY(send("dev-b", "").isEmpty());
        // An answer that could not be read would also look empty, so the server's state is asked
        // directly as well.
        QVERIFY(!server.state().restaurants().editLock(u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s, u"o1"_s));
        // Once released, the order is free for the device that was turned away before.
        QCOMPARE(
            send("dev-b", "open").value(u"o1"_s).toObject().value(u"device_id"_s).toString(), u"dev-b"_s);
        // The lock lasts the restaurant's wait time on the server's clock.
        QVERIFY(server.state().restaurants().editLock(u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s, u"o1"_s));
        // Moves the lock clock on by a day, 86400 seconds, so the lock runs out without the test
        // having to wait.
        server.state().restaurants().moveLockClock(24 * 3600);
        QVERIFY(!server.state().restaurants().editLock(u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s, u"o1"_s));
        // An expired lock no longer stands in the way, and an "edit" event claims the order just
        // as "open" does.
        QCOMPARE(
            send("dev-a", "edit").value(u"o1"_s).toObject().value(u"device_id"_s).toString(), u"dev-a"_s);
    }

    // The server keeps one store of orders: a delivery order a till uploads
    // is in the list of the courier it names, and the courier's status
    // reaches the terminals with their next upload.
    void uploadedDeliveryOrdersReachTheirCourier()
    {
        StandinServer server;
        QVERIFY(server.start());
        // Each token is tied to an account. The courier's list depends on who asks, so the rider's
        // account and the id in courier_id have to belong to the same demo user.
        server.state().addToken(u"till"_s, u"cashier@quelby.test"_s);
        server.state().addToken(u"rider"_s, u"rider@quelby.test"_s);
        const QString demo = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a03"_s;
        const QString rider = u"a1000000-0000-4000-8000-000000000105"_s;
        QNetworkAccessManager manager;
        const QString sync = server.baseUrl() + u"/pos/sync-pos-orders/"_s + demo;
        // Builds a delivery order with kitchen status 3; the id serves as the code too. The
        // courier is the difference that decides whose list it enters.
        const auto order = [&](const QString &id, const QString &courier) {
            return QJsonObject {{u"id"_s, id}, {u"restaurant_id"_s, demo}, {u"order_type"_s, 2},
                {u"status"_s, 0}, {u"status_kitchen"_s, 3}, {u"courier_id"_s, courier}, {u"code"_s, id},
                {u"created"_s, u"2024-05-03 14:25:00"_s}};
        };
        // Mine goes out at a planned time to a stored address.
        QJsonObject mine = order(u"o-mine"_s, rider);
        mine.insert(u"delivery_date"_s, u"2024-05-03 15:10:00"_s);
        mine.insert(u"client_address_sid"_s, u"addr-1"_s);
        // The order finds its address through "addr-1", which is client_address_sid in the order
        // and sync_id in the address.
        const QJsonObject address {{u"sync_id"_s, u"addr-1"_s}, {u"restaurant_id"_s, demo},
            {u"address1"_s, u"Calle Mayor 5"_s}, {u"city"_s, u"Bilbao"_s}, {u"latitude"_s, 43.26},
            {u"longitude"_s, -2.93}, {u"comment"_s, u"Second floor"_s}};
        // Both orders go up together. The one for another courier is there to show that the list
        // is filtered and does not simply return everything.
        const QJsonObject upload {{u"sync_date"_s, u"0"_s},
            {u"orders"_s, QJsonArray {mine, order(u"o-theirs"_s, u"someone-else"_s)}},
            {u"client_address"_s, QJsonArray {address}},
            {u"order_items"_s,
                QJsonObject {{u"o-mine"_s,
                    QJsonArray {QJsonObject {{u"local_id"_s, u"l1"_s}, {u"name"_s, u"Hake"_s},
                        {u"quantity"_s, 1}, {u"price"_s, 16}, {u"item_parent_id"_s, 0}}}}}}};
        const Result uploaded = fetch(manager, sync, "till", QJsonDocument(upload).toJson(), true);
        QCOMPARE(uploaded.status, 200);
        // The mark says how far this till is up to date. It is kept for the later upload, which
        // should bring only what changed after it.
        const QString mark = QJsonDocument::fromJson(uploaded.body).object().value(u"sync_date"_s).toString();

        // Returns the ids in the order the server lists them; the history flag chooses between
        // open and finished deliveries.
        const auto courierList = [&](bool history) {
            const QJsonObject request {{u"restaurant_id"_s, demo}, {u"history"_s, history}};
            const Result r = fetch(manager, server.baseUrl() + u"/api/list-orders-courier"_s, "rider",
                QJsonDocument(request).toJson(), true);
            QStringList ids;
            for (const QJsonValue &item :
                QJsonDocument::fromJson(r.body).object().value(u"items"_s).toArray())
                ids << item[u"id"_s].toString();
            return ids;
        };
        QCOMPARE(courierList(false), QStringList {u"o-mine"_s});
        // The card's time and address come with the list.
        const QJsonObject listed
            = QJsonDocument::fromJson(fetch(manager, server.baseUrl() + u"/api/list-orders-courier"_s, "rider",
                                          QJsonDocument(QJsonObject {{u"restaurant_id"_s, demo}}).toJson(), true)
                                          .body)
                  .object()
                  .value(u"items"_s)
                  .toArray()
                  .first()
                  .toObject();
        // Uploaded as "2024-05-03 15:10:00", the time comes back with the day first and without
        // seconds.
        QCOMPARE(listed.value(u"delivery_date"_s).toString(), u"03-05-2024 15:10"_s);
        QCOMPARE(listed.value(u"address1"_s).toString(), u"Calle Mayor 5"_s);
        QCOMPARE(listed.value(u"city"_s).toString(), u"Bilbao"_s);
        // The address's "comment" is renamed in the list, where it stands beside the order's own
        // fields.
        QCOMPARE(listed.value(u"address_comment"_s).toString(), u"Second floor"_s);
        QCOMPARE(listed.value(u"latitude"_s).toDouble(), 43.26);
        // The list is only a summary; the single order line uploaded with o-mine is read from the
        // order's own path.
        const Result detail = fetch(manager, server.baseUrl() + u"/api/order/o-mine"_s, "rider");
        QCOMPARE(detail.status, 200);
        QCOMPARE(QJsonDocument::fromJson(detail.body).object().value(u"items"_s).toArray().size(), 1);

        // Only the kitchen status moves, from 3 to 4, while status stays at 0. That alone takes
        // the order out of the open list and into the history.
        const QJsonObject delivered {{u"restaurant_id"_s, demo}, {u"order_id"_s, u"o-mine"_s},
            {u"table_id"_s, QString()}, {u"data"_s, QJsonObject()}, {u"status"_s, 0},
            {u"status_kitchen"_s, 4}};
        QCOMPARE(fetch(manager, server.baseUrl() + u"/api/order-update-status-courier"_s, "rider",
                     QJsonDocument(delivered).toJson(), true)
                     .status,
            200);
        QCOMPARE(courierList(false), QStringList());
        QCOMPARE(courierList(true), QStringList {u"o-mine"_s});
        // The till's next upload brings the change back, and only that.
        const QJsonObject next {{u"sync_date"_s, mark}};
        const QJsonArray changed
            = QJsonDocument::fromJson(fetch(manager, sync, "till", QJsonDocument(next).toJson(), true).body)
                  .object()
                  .value(u"orders"_s)
                  .toArray();
        // o-theirs has not changed since the mark, so just the order the courier updated comes
        // back.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first()[u"id"_s].toString(), u"o-mine"_s);
        QCOMPARE(changed.first()[u"status_kitchen"_s].toInt(), 4);
    }

    void twoFrontsShareStateButNotFaults()
    {
        StandinServer balancer;
        // The second server is built on the state of the first, so tokens and data are common to
        // both. Faults and recorded requests stay with each server.
        StandinServer direct(balancer.sharedState());
        QVERIFY(balancer.start());
        QVERIFY(direct.start());
        QVERIFY(balancer.port() != direct.port());
        // Added through one front, the token is valid at both.
        direct.state().addToken(u"t"_s);
        balancer.setFault(u"/api/menu"_s, Fault::answer(503, "busy"));

        QNetworkAccessManager manager;
        QCOMPARE(fetch(manager, balancer.baseUrl() + u"/api/menu"_s, "t", "{}", true).status, 503);
        // The direct front answers itself: the body names no restaurant.
        QCOMPARE(fetch(manager, direct.baseUrl() + u"/api/menu"_s, "t", "{}", true).status, 400);
        // Each front records its own call, and a call answered by a fault is recorded too.
        QCOMPARE(balancer.requests().size(), 1);
        QCOMPARE(direct.requests().size(), 1);
        QCOMPARE(direct.requests().first().body, QByteArray("{}"));
    }

    void faultsApplyAsOftenAsTold()
    {
        StandinServer server;
        QVERIFY(server.start());
        // once() limits the fault to a single request; the second call gets the normal answer. The
        // path matches without its query, so "/app-data?x=1" uses the fault up.
        server.setFault(u"/app-data"_s, Fault::answer(400, "wrong:auth").once());
        QNetworkAccessManager manager;
        const Result first = fetch(manager, server.baseUrl() + u"/app-data?x=1"_s);
        QCOMPARE(first.status, 400);
        QCOMPARE(first.body, QByteArray("wrong:auth"));
        QCOMPARE(fetch(manager, server.baseUrl() + u"/app-data"_s).status, 200);
        QCOMPARE(server.requests(u"/app-data"_s).first().query, u"x=1"_s);
    }

    void answersGzipOrBrokenJsonWhenTold()
    {
        StandinServer server;
        QVERIFY(server.start());
        QNetworkAccessManager manager;

        server.setFault(u"/app-data"_s, Fault::gzipped().once());
        const Result zipped = fetch(manager, server.baseUrl() + u"/app-data"_s);
        QCOMPARE(zipped.contentEncoding, QByteArray("gzip"));
        // 1f 8b are the two bytes every gzip stream begins with. They are visible only because
        // fetch() keeps Qt from unpacking the body.
        QVERIFY(zipped.body.startsWith("\x1f\x8b"));

        server.setFault(u"/app-data"_s, Fault::broken().once());
        const Result broken = fetch(manager, server.baseUrl() + u"/app-data"_s);
        // The status looks like success, so a client notices the damage only when it parses the
        // body.
        QCOMPARE(broken.status, 200);
        QJsonParseError error {};
        QJsonDocument::fromJson(broken.body, &error);
        QVERIFY(error.error != QJsonParseError::NoError);
    }

    void dropsTheConnectionWhenTold()
    {
        StandinServer server;
        QVERIFY(server.start());
        server.setFault(u"/auth/authenticate"_s, Fault::drop());
        QNetworkAccessManager manager;
        const Result result = fetch(manager, server.baseUrl() + u"/auth/authenticate"_s, {}, "{}", true);
        // The server closes the connection without a word: the client sees a network error, and
        // the status stays 0 as there was no answer.
        QCOMPARE(result.error, QNetworkReply::RemoteHostClosedError);
        QCOMPARE(result.status, 0);
    }

    // A server with a request that is never answered must still stop quickly, and the waiting
    // client must learn of it. fetch() is not used, because it would block until its own timeout.
    void stopReleasesRequestsThatWaitForever()
    {
        auto server = std::make_unique<StandinServer>();
        QVERIFY(server->start());
        server->setFault(u"/app-data"_s, Fault::timeout());
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(server->baseUrl() + u"/app-data"_s)));
        // The request has to be in the server's hands before the server goes, or there would be
        // nothing waiting to release.
        QTRY_COMPARE(server->requests().size(), 1);
        QElapsedTimer elapsed;
        elapsed.start();
        // Destroying the server is the stop being timed; it may take less than two seconds.
        server.reset();
        QVERIFY(elapsed.elapsed() < 2000);
        // The client hears of the closed connection through the event loop, so its end is polled
        // for.
        QTRY_VERIFY(reply->isFinished());
        QVERIFY(reply->error() != QNetworkReply::NoError);
        delete reply;
    }

    // ---- card terminals

    // A payment on the card terminal is recorded under "Dojo_" and the
    // terminal payment's id, the id its refund is later asked for with.
    void aTerminalPaymentIsRecordedUnderItsRefundId()
    {
        const QString demo = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a03"_s;
        StandinServer server;
        QVERIFY(server.start());
        server.state().addToken(u"known"_s, u"manager@quelby.test"_s);
        QNetworkAccessManager manager;
        // Appends the restaurant's id to the path, so each path given here has to end with a
        // slash.
        const auto post = [&](const QString &path, const QJsonObject &body) {
            const Result result = fetch(manager, server.baseUrl() + path + demo, "known",
                QJsonDocument(body).toJson(QJsonDocument::Compact), true);
            return QJsonDocument::fromJson(result.body).object();
        };
        const QJsonObject paid = post(u"/auth/dojo-pay/"_s,
            {{u"order_id"_s, u"o1"_s}, {u"person"_s, 0}, {u"amount"_s, 3.0}, {u"tips"_s, 0.0},
                {u"currency"_s, u"EUR"_s}, {u"terminal_id"_s, u"tid-demo-till-01"_s}});
        QCOMPARE(paid.value(u"status"_s).toString(), u"ok"_s);
        // The invoice's code and the payment's id come in the same answer, and the code must be
        // the prefix followed by that id.
        const QString code = paid.value(u"invoice"_s).toObject().value(u"code"_s).toString();
        QCOMPARE(code, u"Dojo_"_s + paid.value(u"id"_s).toString());

        // The terminal approves it after a few status checks.
        const QString check
            = server.baseUrl() + u"/auth/dojo-check/"_s + demo + u'/' + paid.value(u"id"_s).toString();
        // Starts empty, so the loop asks at least once. It stops at "S" or after ten checks, and
        // the comparison after it fails if approval never came.
        QString status;
        for (int i = 0; i < 10 && status != u"S"_s; ++i)
            status = QJsonDocument::fromJson(fetch(manager, check, "known").body)
                         .object()
                         .value(u"status"_s)
                         .toString();
        QCOMPARE(status, u"S"_s);
        // mid(5) cuts off the five characters of the prefix and leaves the payment's id, which is
        // what the refund is asked for with.
        const QJsonObject refund = post(
            u"/auth/dojo-refund/"_s, {{u"pay_id"_s, code.mid(5)}, {u"terminal_id"_s, u"tid-demo-till-01"_s}});
        QCOMPARE(refund.value(u"status"_s).toString(), u"ok"_s);
    }
};

// Network and processes need an event loop but no windows, so a core application is enough.
QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"

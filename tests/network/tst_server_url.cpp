/*
 * Checks which origin the application sends its requests to: the two built-in ones, their
 * replacement through environment variables, and the move from the balancer to the direct host
 * with its timed return. ServerUrl is used here through static calls, so its state outlives a
 * single test; init() and cleanup() therefore clear the variables, the clock and the switch around
 * each one. The timed test drives a fake clock by hand and then reads the log file back to check
 * both switch messages.
 */
#include "fake_clock.h"
#include "helpers/log_helper.h"
#include "network/network.h"
#include "network/server_url.h"
#include "test_env.h"

#include <QFile>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;

class TestServerUrl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { _env = std::make_unique<test::TestEnv>(); }
    void cleanupTestCase()
    {
        LogHelper::instance().flush();
        _env.reset();
    }
    void init()
    {
        // qputenv() changes the whole process, so values set by environmentOverridesDefaults(), or
        // exported in the shell that runs the tests, would otherwise replace the compiled origins
        // in later tests.
        qunsetenv("QUELBY_SERVER_URL");
        qunsetenv("QUELBY_DIRECT_SERVER_URL");
        ServerUrl::reset();
    }
    void cleanup()
    {
        // The fake clock is a local variable of its test and is already destroyed here, so the
        // pointer to it is dropped before ServerUrl is used again.
        ServerUrl::setClock(nullptr);
        ServerUrl::reset();
    }

    void compiledDefaultsAreHttpsOrigins()
    {
        for (const QString &url : {ServerUrl::balancerUrl(), ServerUrl::directUrl()}) {
            QVERIFY(url.startsWith(u"https://"_s));
            QVERIFY(!url.endsWith(u'/'));
        }
        QVERIFY(ServerUrl::balancerUrl() != ServerUrl::directUrl());
        QCOMPARE(ServerUrl::getServerUrl(), ServerUrl::balancerUrl());
    }

    void environmentOverridesDefaults_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << QByteArray("http://127.0.0.1:18080") << u"http://127.0.0.1:18080"_s;
        QTest::newRow("trailing slash")
            << QByteArray("http://127.0.0.1:18080/") << u"http://127.0.0.1:18080"_s;
        QTest::newRow("blanks") << QByteArray(" http://127.0.0.1:1 ") << u"http://127.0.0.1:1"_s;
    }
    void environmentOverridesDefaults()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, url);
        qputenv("QUELBY_SERVER_URL", value);
        qputenv("QUELBY_DIRECT_SERVER_URL", "http://127.0.0.1:2");
        QCOMPARE(ServerUrl::getServerUrl(), url);
        QCOMPARE(Network::getFullUrl(u"/api/menu"_s), url + u"/api/menu"_s);
        ServerUrl::switchBalancer();
        QCOMPARE(ServerUrl::getServerUrl(), u"http://127.0.0.1:2"_s);
    }

    void directHostForEightHoursThenBack()
    {
        LogHelper::instance().cleanFile();
        test::FakeClock clock(QDateTime(QDate(2024, 5, 1), QTime(13, 4, 5, 120)));
        ServerUrl::setClock(&clock);
        ServerUrl::switchBalancer();
        QVERIFY(!ServerUrl::useBalancer());
        QCOMPARE(ServerUrl::switchedAt(), clock.now());

        // The limit itself still belongs to the direct host. From 13:04:05.120, eight hours lead
        // to 21:04:05.120 with no change; one millisecond more brings the balancer back, hence the
        // 21:04:05.121 in the second log line.
        clock.advanceMSecs(ServerUrl::kBackToBalancerMs);
        QCOMPARE(ServerUrl::getServerUrl(), ServerUrl::directUrl());
        QVERIFY(!ServerUrl::useBalancer());

        clock.advanceMSecs(1);
        QCOMPARE(ServerUrl::getServerUrl(), ServerUrl::balancerUrl());
        QVERIFY(ServerUrl::useBalancer());
        QVERIFY(!ServerUrl::switchedAt().isValid());

        LogHelper::instance().flush();
        QFile file(LogHelper::getFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(file.readAll());
        QVERIFY(log.contains(u"ServerUrl: Switch from balancer 2024-05-01 13:04:05.120"_s));
        QVERIFY(log.contains(u"ServerUrl: Switch to balancer 2024-05-01 21:04:05.121"_s));
    }

    void resetStartsOnBalancer()
    {
        ServerUrl::switchBalancer();
        ServerUrl::reset();
        QVERIFY(ServerUrl::useBalancer());
        QVERIFY(!ServerUrl::switchedAt().isValid());
    }

private:
    std::unique_ptr<test::TestEnv> _env;
};

QTEST_GUILESS_MAIN(TestServerUrl)
#include "tst_server_url.moc"

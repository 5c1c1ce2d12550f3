/*
 * Checks the services that tie the program to its platform: directories, the choice of a local
 * address, package information, the wake lock, and the context that hands services out. Most tests
 * build their own objects and compare plain values, and address selection is tested on made-up
 * interface lists so that the result does not depend on the machine. The application's names are
 * set once in initTestCase() and used by later tests. The context is tried both empty and filled
 * by a fake platform, whose fakes record the calls that reach them.
 */
#include "fake_clock.h"
#include "fake_platform.h"
#include "services/app_context.h"
#include "services/application_package_info.h"
#include "services/logging_wake_lock.h"
#include "services/standard_app_directories.h"
#include "services/system_network_info.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace quelby;

using Candidates = QList<SystemNetworkInfo::Candidate>;
Q_DECLARE_METATYPE(Candidates)

namespace {

// An interface counts as usable with both flags; the row "wifi down" passes IsUp alone and is
// passed over.
const QNetworkInterface::InterfaceFlags kActive = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;

SystemNetworkInfo::Candidate candidate(QNetworkInterface::InterfaceType type, const char *address,
    QNetworkInterface::InterfaceFlags flags = kActive)
{
    return {type, flags, QHostAddress(QString::fromLatin1(address))};
}

// The slash added to the root keeps a sibling out: "/tmp/ab" is not inside "/tmp/a". The root
// itself does not count as inside either.
bool isInside(const QString &path, const QString &root)
{
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(root) + u'/');
}

} // namespace

class TestPlatformServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before any test runs; packageInfoComesFromTheApplication() expects this application
        // name back.
        QCoreApplication::setOrganizationName(u"Quelby"_s);
        QCoreApplication::setApplicationName(u"QuelbyPOS"_s);
    }

    void standardDirectoriesStayInTheTestHome()
    {
        // The environment has to exist before the directories are asked for, as both paths must
        // lie under its root.
        test::TestEnv env;
        const StandardAppDirectories directories;
        const QString documents = directories.documentsPath();
        const QString support = directories.supportPath();
        QVERIFY2(isInside(documents, env.root()), qPrintable(documents));
        QVERIFY2(isInside(support, env.root()), qPrintable(support));
        QVERIFY(QFileInfo(documents).isDir());
        QVERIFY(QFileInfo(support).isDir());
        QVERIFY(documents != support);
    }

    void givenDirectoriesAreUsedAndCreated()
    {
        test::TestEnv env;
        // Nothing here creates "a" or "b", so the missing parents have to be made along with the
        // directories.
        const QString documents = QDir(env.root()).filePath(u"a/docs"_s);
        const QString support = QDir(env.root()).filePath(u"b/pictures"_s);
        const StandardAppDirectories directories(documents, support);
        QCOMPARE(directories.documentsPath(), documents);
        QCOMPARE(directories.supportPath(), support);
        QVERIFY(QFileInfo(documents).isDir());
        QVERIFY(QFileInfo(support).isDir());
    }

    // Together the rows fix the order of choice: unusable, loopback, IPv6 and link-local
    // candidates drop out, then Wi-Fi comes before wired and wired before nothing. The expected
    // text is empty where no candidate is left.
    void localAddressChoice_data()
    {
        QTest::addColumn<Candidates>("candidates");
        QTest::addColumn<QString>("chosen");
        using T = QNetworkInterface;
        QTest::newRow("nothing") << Candidates {} << QString();
        // The wired address is listed first and still loses, so the kind of interface counts for
        // more than the position.
        QTest::newRow("wifi before wired")
            << Candidates {candidate(T::Ethernet, "10.0.0.5"), candidate(T::Wifi, "192.168.1.20")}
            << u"192.168.1.20"_s;
        QTest::newRow("wired without wifi")
            << Candidates {candidate(T::Loopback, "127.0.0.1", kActive | T::IsLoopBack),
                   candidate(T::Ethernet, "10.0.0.5")}
            << u"10.0.0.5"_s;
        QTest::newRow("only loopback")
            << Candidates {candidate(T::Loopback, "127.0.0.1", kActive | T::IsLoopBack)} << QString();
        QTest::newRow("wifi down") << Candidates {candidate(T::Wifi, "192.168.1.20", T::IsUp),
            candidate(T::Ethernet, "10.0.0.5")}
                                   << u"10.0.0.5"_s;
        // One address is link-local and the other global; neither is taken, since only IPv4 is
        // wanted.
        QTest::newRow("IPv6 only") << Candidates {candidate(T::Wifi, "fe80::1"),
            candidate(T::Wifi, "2001:db8::5")}
                                   << QString();
        QTest::newRow("link-local skipped")
            << Candidates {candidate(T::Wifi, "169.254.3.4"), candidate(T::Ethernet, "10.0.0.5")}
            << u"10.0.0.5"_s;
        // Within one kind the position in the list decides.
        QTest::newRow("first among equals")
            << Candidates {candidate(T::Wifi, "192.168.1.20"), candidate(T::Wifi, "192.168.2.30")}
            << u"192.168.1.20"_s;
        QTest::newRow("other kind as last resort")
            << Candidates {candidate(T::Virtual, "172.17.0.1")} << u"172.17.0.1"_s;
    }
    void localAddressChoice()
    {
        QFETCH(Candidates, candidates);
        QFETCH(QString, chosen);
        QCOMPARE(SystemNetworkInfo::chooseAddress(candidates), chosen);
    }

    void machineAddressIsIPv4OrNothing()
    {
        const QString address = SystemNetworkInfo().wifiAddress();
        // A machine without a network is a valid case, so an empty answer ends the test as passed.
        if (address.isEmpty())
            return;
        const QHostAddress parsed(address);
        QCOMPARE(parsed.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(!parsed.isLoopback());
    }

    void packageInfoComesFromTheApplication()
    {
        // Name and version are taken from the application object, while the build number is the
        // one given to the constructor.
        QCoreApplication::setApplicationVersion(u"2.3.4"_s);
        const ApplicationPackageInfo info(u"17"_s);
        QCOMPARE(info.appName(), u"QuelbyPOS"_s);
        QCOMPARE(info.version(), u"2.3.4"_s);
        QCOMPARE(info.buildNumber(), u"17"_s);
    }

    void contextNamesWhatIsMissing()
    {
        AppContext context;
        QCOMPARE(context.missing().size(), 7);
        // Caught by hand because the message has to name the missing service; the macro used for
        // the wake lock checks only the type. QFAIL leaves the function if nothing is thrown.
        try {
            context.soundPlayer();
            QFAIL("no error");
        } catch (const std::logic_error &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(u"sound player"_s));
        }
        QVERIFY_THROWS_EXCEPTION(std::logic_error, context.wakeLock());

        test::FakePlatform platform(u"/docs"_s, u"/support"_s);
        QVERIFY(platform.context.missing().isEmpty());
    }

    // Calls go in through the context and are read back from the fakes that the platform still
    // points to.
    void contextHandsOutTheRegisteredServices()
    {
        test::FakePlatform platform(u"/docs"_s, u"/support"_s);
        AppContext &context = platform.context;
        context.soundPlayer().play(SoundPlayer::alert());
        QCOMPARE(platform.sound->played, QStringList {u"alert.wav"_s});
        QCOMPARE(context.networkInfo().wifiAddress(), u"127.0.0.1"_s);
        QCOMPARE(context.packageInfo().version(), u"1.0.0"_s);
        QCOMPARE(context.directories().documentsPath(), u"/docs"_s);
        QVERIFY(context.urlLauncher().openUrl(QUrl(u"tel:+34600000000"_s)));
        QCOMPARE(platform.urls->opened.size(), 1);
        context.wakeLock().enable();
        QCOMPARE(platform.wakeLock->enableCalls, 1);

        // A later registration replaces the earlier service.
        auto other = std::make_unique<test::FakeNetworkInfo>();
        // The address is set before the move, as the local pointer is empty afterwards.
        other->address = u"10.1.2.3"_s;
        context.registerNetworkInfo(std::move(other));
        QCOMPARE(context.networkInfo().wifiAddress(), u"10.1.2.3"_s);

        // Compared by address: until setClock() is called, the context hands out the one system
        // clock.
        QCOMPARE(&context.clock(), &Clock::system());
        test::FakeClock clock;
        context.setClock(clock);
        QCOMPARE(context.clock().now(), clock.now());
    }

    void wakeLockWithoutPlatformSupportKeepsItsState()
    {
        test::TestEnv env;
        LoggingWakeLock lock;
        QVERIFY(!lock.isEnabled());
        lock.enable();
        // Enabling is not counted: after two calls a single disable() switches the lock off.
        lock.enable();
        QVERIFY(lock.isEnabled());
        lock.disable();
        QVERIFY(!lock.isEnabled());
    }
};

// No windows are needed, so a core application is enough.
QTEST_GUILESS_MAIN(TestPlatformServices)
#include "tst_platform_services.moc"

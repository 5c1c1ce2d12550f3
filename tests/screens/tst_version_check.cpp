#include "fake_platform.h"
#include "l10n/app_localizations.h"
#include "navigator_fixture.h"
#include "network/network.h"
#include "providers/provider_tree.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/login/version_check.h"
#include "standin_hosts.h"
#include "sync/sync_provider.h"
#include "test_db_env.h"
#include "widget/big_button.h"
#include "widget/loader.h"

#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;

namespace {

const QString kAppData = u"/app-data"_s;
const QString kVersionRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;

// The result of shown(); none stands for a step on which no message is visible.
enum class Message { none, internet, technical, update };

// The configuration the stand-in serves, with the three keys the check reads.
QJsonObject appData(const QString &minVersion, const QString &minCritical, bool underConstruction)
{
    QJsonObject data = standin::StandinServer::fixture(u"app_data.json"_s);
    data[u"minVersion"_s] = minVersion;
    data[u"minCriticalVersion"_s] = minCritical;
    data[u"underConstruction"_s] = underConstruction;
    return data;
}

} // namespace

// A test data column and QFETCH need the type known to Qt's meta type system. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Message)

class TestVersionCheck : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestDbEnv> _env;
    // Members are destroyed in reverse order of declaration, the same direction cleanup() follows,
    // so what was built last goes first.
    std::unique_ptr<test::StandinHosts> _hosts;
    std::unique_ptr<test::FakePlatform> _platform;
    std::unique_ptr<ProviderTree> _tree;
    std::unique_ptr<test::NavigatorFixture> _window;
    QList<bool> _calls; // the ok callback's values
    // Read by the host resolver at every lookup, not copied, so a test can change it while the
    // step is open.
    bool _online = true;

    // Puts a new step on a page of its own and pushes the page. The layout makes the page the
    // parent of the check, so the returned pointer is only good while the page lives.
    VersionCheck *showCheck()
    {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        // The callback writes to this test object; a step that passes or is left offline shows up
        // as one more entry in _calls.
        auto *check
            = new VersionCheck(_platform->context, *_tree, [this](bool offline) { _calls.append(offline); });
        check->setFixedWidth(280);
        layout->addWidget(check, 0, Qt::AlignHCenter);
        layout->addStretch();
        _window->get()->pushPage(page);
        return check;
    }

    // Shows the step and waits for its first check to end.
    VersionCheck *checked()
    {
        VersionCheck *check = showCheck();
        // The spy is attached after the page is pushed, so this relies on the check ending later,
        // from the event loop. A signal sent during the push would be missed.
        QSignalSpy finished(check, &VersionCheck::checkFinished);
        // A timeout only warns. The check is still returned, and the caller's own comparisons
        // report what is wrong.
        if (!finished.wait(10000))
            qWarning("the version check did not finish");
        return check;
    }

    // Reads the visible message back as one value. With several visible it warns and returns the
    // first in the order internet, technical, update; with none the list is empty and value()
    // falls back to none.
    static Message shown(const VersionCheck *check)
    {
        QList<Message> messages;
        if (check->internetMessage()->isVisible())
            messages << Message::internet;
        if (check->technicalMessage()->isVisible())
            messages << Message::technical;
        if (check->updateMessage()->isVisible())
            messages << Message::update;
        if (messages.size() > 1)
            qWarning("more than one message shows");
        return messages.value(0, Message::none);
    }

    // An empty string means that the button is hidden, which is how the retry column of
    // outcomes_data() puts it.
    static QString retryShown(const VersionCheck *check)
    {
        return check->retryButton()->isVisible() ? check->retryButton()->text() : QString();
    }

    // Saves through the session provider and reads back through the sync provider, so the
    // restaurant is known to have reached both before the check starts.
    void storeRestaurantSession()
    {
        test::runTask(_tree->session().saveSession(test::sessionFor(kVersionRestaurant)));
        QCOMPARE(_tree->sync().session()->restaurantId, kVersionRestaurant);
    }

private slots:
    void init()
    {
        _env = std::make_unique<test::TestDbEnv>();
        _hosts = std::make_unique<test::StandinHosts>();
        _online = true;
        // Being online means that every host name resolves to this machine; being offline means
        // that the lookup finds no address.
        Network::setHostResolver([this](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return _online ? QList<QHostAddress> {QHostAddress::LocalHost} : QList<QHostAddress> {};
        });
        _platform = std::make_unique<test::FakePlatform>(_env->documentsPath(), _env->supportPath());
        // No session is loaded here; a row that wants one stores it through
        // storeRestaurantSession().
        _tree = std::make_unique<ProviderTree>(ProviderTree::Options {.loadSession = false});
        _window = std::make_unique<test::NavigatorFixture>();
        _calls.clear();
    }

    void cleanup()
    {
        // The step holds references to the tree and the platform's context, so the window has to
        // go before either of them. settle() runs in between, while both still exist.
        _window.reset();
        test::settle();
        _tree.reset();
        SessionProvider::forgetCurrent();
        // The resolver captured this object and is held outside it, so it is replaced by an empty
        // one.
        Network::setHostResolver({});
        _platform.reset();
        _hosts.reset();
        _env.reset();
    }

    // Each row gives four inputs (connection, session, installed version, configuration) and then
    // the four things expected on screen and in the callback.
    void outcomes_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("restaurantSession");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QJsonObject>("config"); // empty: the server fails
        QTest::addColumn<Message>("message");
        QTest::addColumn<QString>("retry"); // empty: no retry button
        QTest::addColumn<bool>("continueOffline");
        QTest::addColumn<QList<bool>>("calls");

        const QJsonObject plain = appData(u"1.2.0"_s, u"1.0.0"_s, false);
        // This label leads on to the offline button and is expected where that button shows too; a
        // retry button standing alone says "retry".
        const QString tryAgain = u"Try again or"_s;
        QTest::newRow("no connection, a restaurant session")
            << false << true << u"1.2.0"_s << plain << Message::internet << tryAgain << true
            << QList<bool> {};
        QTest::newRow("no connection, no restaurant session")
            << false << false << u"1.2.0"_s << plain << Message::internet << u"retry"_s << false
            << QList<bool> {};
        // 0.9.9 is under the critical minimum 1.0.0, so the update is demanded with no way round
        // it.
        QTest::newRow("below the critical minimum")
            << true << true << u"0.9.9"_s << plain << Message::update << QString() << false << QList<bool> {};
        QTest::newRow("maintenance") << true << true << u"1.2.0"_s << appData(u"1.2.0"_s, u"1.0.0"_s, true)
                                     << Message::technical << QString() << false << QList<bool> {};
        // 1.1.9 lies between the critical 1.0.0 and the plain 1.2.0: the update is asked for, but
        // working offline stays possible.
        QTest::newRow("below the plain minimum")
            << true << true << u"1.1.9"_s << plain << Message::update << QString() << true << QList<bool> {};
        // Working offline is offered here without a restaurant session, unlike in the row without
        // a connection.
        QTest::newRow("configuration request fails")
            << true << false << u"1.2.0"_s << QJsonObject() << Message::technical << tryAgain << true
            << QList<bool> {};
        QTest::newRow("everything in order") << true << false << u"1.2.0"_s << plain << Message::none
                                             << QString() << false << QList<bool> {false};

        QTest::newRow("equal to both minimums passes")
            << true << true << u"1.0.0"_s << appData(u"1.0.0"_s, u"1.0.0"_s, false) << Message::none
            << QString() << false << QList<bool> {false};
        // The parts compare as numbers: 10 is above 9, although as text "1.10.0" would sort before
        // "1.9.0".
        QTest::newRow("newer than the minimum passes")
            << true << true << u"1.10.0"_s << appData(u"1.9.0"_s, u"1.0.0"_s, false) << Message::none
            << QString() << false << QList<bool> {false};
        // The pre-release is below 1.2.0 but still above the critical 1.0.0, so the offline button
        // stays.
        QTest::newRow("a pre-release is below its release")
            << true << true << u"1.2.0-beta.1"_s << plain << Message::update << QString() << true
            << QList<bool> {};
        // 1.1.0 is below the plain minimum 1.2.0 and maintenance is on; the technical message is
        // the one to show.
        QTest::newRow("maintenance wins over the plain minimum")
            << true << true << u"1.1.0"_s << appData(u"1.2.0"_s, u"1.0.0"_s, true) << Message::technical
            << QString() << false << QList<bool> {};
        // 0.9.0 is below the critical 1.0.0, and this is decided before maintenance is looked at.
        QTest::newRow("the critical minimum wins over maintenance")
            << true << true << u"0.9.0"_s << appData(u"1.2.0"_s, u"1.0.0"_s, true) << Message::update
            << QString() << false << QList<bool> {};
        // Two parts do not make a version. The check reports a technical problem instead of
        // guessing whether 1.2 is old.
        QTest::newRow("unparsable installed version")
            << true << true << u"1.2"_s << plain << Message::technical << tryAgain << true << QList<bool> {};
        QTest::newRow("unparsable minimum")
            << true << true << u"1.2.0"_s << appData(u"latest"_s, u"1.0.0"_s, false) << Message::technical
            << tryAgain << true << QList<bool> {};
    }

    void outcomes()
    {
        QFETCH(bool, online);
        QFETCH(bool, restaurantSession);
        QFETCH(QString, installed);
        QFETCH(QJsonObject, config);
        QFETCH(Message, message);
        QFETCH(QString, retry);
        QFETCH(bool, continueOffline);
        QFETCH(QList<bool>, calls);

        _online = online;
        if (restaurantSession)
            storeRestaurantSession();
        _platform->package->versionText = installed;
        // The configuration travels under the key "data", as in the server's own answer. An empty
        // object selects the failing answer instead.
        _hosts->balancer().setFault(kAppData,
            config.isEmpty() ? standin::Fault::answer(500, "down")
                             : standin::Fault::jsonAnswer(QJsonObject {{u"data"_s, config}}));

        VersionCheck *check = checked();
        QVERIFY(!check->state().loading);
        QVERIFY(!check->loader()->isVisible());
        QCOMPARE(shown(check), message);
        QCOMPARE(retryShown(check), retry);
        QCOMPARE(check->offlineButton()->isVisible(), continueOffline);
        // An empty list means that the step neither passed nor was left offline.
        QCOMPARE(_calls, calls);
        // Without a connection the server is not asked.
        QCOMPARE(_hosts->balancer().requests(kAppData).size(), online ? 1 : 0);
    }

    void aConfigurationWithoutAKeyIsAFailure()
    {
        // Both minimums equal the fake platform's default version 1.0.0 and maintenance is off, so
        // only the missing key can stop the step.
        QJsonObject data = appData(u"1.0.0"_s, u"1.0.0"_s, false);
        data.remove(u"goingLiveAt"_s);
        _hosts->balancer().setFault(kAppData, standin::Fault::jsonAnswer(QJsonObject {{u"data"_s, data}}));
        VersionCheck *check = checked();
        QVERIFY(check->state().error);
        QCOMPARE(shown(check), Message::technical);
        QVERIFY(_calls.isEmpty());
    }

    void continueOfflineCallsBackWithTrue()
    {
        _platform->package->versionText = u"0.9.5"_s; // below the fixture's plain minimum 1.0.0
        VersionCheck *check = checked();
        QVERIFY(check->state().update);
        QTest::mouseClick(check->offlineButton(), Qt::LeftButton);
        // Exactly one entry: the check itself must not have called back before the click.
        QCOMPARE(_calls, QList<bool> {true});
    }

    void retryStartsOverAndCanPass()
    {
        _online = false;
        VersionCheck *check = checked();
        QCOMPARE(retryShown(check), u"retry"_s);

        _online = true;
        // The spy has to exist before the click, and the connection be back before it too, as the
        // click starts the new check.
        QSignalSpy finished(check, &VersionCheck::checkFinished);
        // mouseClick() delivers the click before it returns, while the answer needs the event
        // loop. The lines up to finished.wait() therefore see the step in its busy state.
        QTest::mouseClick(check->retryButton(), Qt::LeftButton);
        // The reset shows the busy indicator and nothing else at once.
        QVERIFY(check->state().loading);
        QVERIFY(check->loader()->isVisible());
        QCOMPARE(shown(check), Message::none);
        QVERIFY(!check->retryButton()->isVisible());
        QVERIFY(finished.wait(10000));
        // The failed first check added nothing; the single false comes from the second one.
        QCOMPARE(_calls, QList<bool> {false});
        QVERIFY(check->state().online);
    }

    void textsFollowTheLanguage()
    {
        _online = false;
        VersionCheck *check = checked();
        QCOMPARE(check->internetMessage()->text(), u"Problem with internet connection..."_s);
        AppLocalizations::setCurrent(QLocale(u"es"_s));
        // The new text may arrive through the event loop, so it is polled for. Once it is there,
        // the button's text must have changed as well.
        QTRY_COMPARE(
            check->internetMessage()->text(), u"Parece que hay un problema con la conexión a internet..."_s);
        QCOMPARE(check->retryButton()->text(), u"Intentar de nuevo"_s);
        // The language is set for the whole program and cleanup() does not touch it, so English is
        // put back for the tests that compare English texts.
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        QTRY_COMPARE(check->retryButton()->text(), u"retry"_s);
    }
};

// Widgets need a full application object, which this macro creates. The moc file is included
// because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestVersionCheck)
#include "tst_version_check.moc"

#include "db/db.h"
#include "fake_platform.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "navigator_fixture.h"
#include "network/network.h"
#include "providers/provider_tree.h"
#include "providers/session_provider.h"
#include "run_task.h"
#include "screens/app_root.h"
#include "screens/app_routes.h"
#include "screens/error/error_screen.h"
#include "screens/login/login_screen.h"
#include "screens/start/start_screen.h"
#include "standin_hosts.h"
#include "sync/sync_provider.h"
#include "test_db_env.h"
#include "widget/big_button.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/route_names.h"
#include "widget_host.h"

#include <QHostAddress>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;
using test::backupsIn;
using test::fileHash;

namespace {

enum class Broken { recoverable, unreadable };

const QString kMessageEn = u"We need to resync the data to update the app, please wait a few minutes."_s;

// Runs statements on the file outside the application's own connection.
bool runOnFile(const QString &path, const QStringList &statements)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fixture"_s);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString &statement : statements)
            ok = ok && query.exec(statement);
    }
    QSqlDatabase::removeDatabase(u"fixture"_s);
    return ok;
}

// What the root showed at one of its screenShown signals.
struct Shown
{
    bool reinitialising = false;
    bool application = false; // the navigator, else the error screen
    bool button = false; // the error screen's "Continue" is on show
    bool loader = false; // its busy indicator is on show
    bool operator==(const Shown &) const = default;
};

char *toString(const Shown &shown)
{
    return QTest::toString(QString::asprintf("reinitialising %d application %d button %d loader %d",
        shown.reinitialising, shown.application, shown.button, shown.loader));
}

// Every tree the root shows from now on. The record is taken at the signal,
// since a re-initialisation may finish before the click that started it
// returns.
std::shared_ptr<QList<Shown>> recordShown(AppRoot *root)
{
    auto shows = std::make_shared<QList<Shown>>();
    QObject::connect(root, &AppRoot::screenShown, root, [root, shows] {
        Shown shown {.reinitialising = root->isReinitialising(), .application = root->navigator() != nullptr};
        if (ErrorScreen *screen = root->errorScreen()) {
            shown.button = !screen->continueButton()->isHidden();
            shown.loader = !screen->loader()->isHidden();
        }
        shows->append(shown);
    });
    return shows;
}

} // namespace

Q_DECLARE_METATYPE(Broken)

class TestAppRoot : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestDbEnv> _env;
    std::unique_ptr<test::StandinHosts> _hosts;
    std::unique_ptr<test::FakePlatform> _platform;
    std::unique_ptr<QWidget> _window;

    // The root in a shown window, started as the program starts it; `watch`
    // sees it before it starts.
    AppRoot *startRoot(const std::function<void(AppRoot *)> &watch = {})
    {
        _window = std::make_unique<QWidget>();
        _window->resize(1280, 800);
        auto *layout = new QVBoxLayout(_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *root = new AppRoot(_platform->context);
        layout->addWidget(root);
        _window->show();
        if (watch)
            watch(root);
        fireAndForget(root->start(), u"test start"_s);
        return root;
    }

    // A database file that opening refuses: a layout one version behind, so
    // the last upgrade step runs and finds its column already there; it holds
    // one stored session. Or a file that is no database at all.
    void writeBroken(Broken kind)
    {
        const QString path = _env->databasePath();
        if (kind == Broken::unreadable) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
            return;
        }
        test::runTask(DB::init());
        QVERIFY(!DB::openFailed());
        test::runTask(
            DB::rawUpdate(u"INSERT INTO pos_session (id, token) VALUES (?, ?)"_s, {u"u1"_s, u"t"_s}));
        DB::close();
        QVERIFY(runOnFile(path, {u"PRAGMA user_version = 82"_s}));
    }

private slots:
    void initTestCase() { test::NavigatorFixture themed; }

    void init()
    {
        _env = std::make_unique<test::TestDbEnv>();
        // Whatever the application asks of the server stays on this machine.
        _hosts = std::make_unique<test::StandinHosts>();
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
        SessionProvider::forgetCurrent();
        _platform = std::make_unique<test::FakePlatform>(_env->documentsPath(), _env->supportPath());
    }

    void cleanup()
    {
        _window.reset();
        test::settle();
        _platform.reset();
        SessionProvider::forgetCurrent();
        Network::setHostResolver({});
        _hosts.reset();
        _env.reset();
        AppLocalizations::setCurrent(QLocale(QLocale::English));
    }

    void refusesAContextWithoutServices()
    {
        AppContext empty;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, AppRoot::create(empty));
    }

    void createdRootStartsFromTheEventLoop()
    {
        QWidget window;
        AppRoot *root = AppRoot::create(_platform->context, &window);
        // The host connects after the call and still sees the first screen.
        QSignalSpy shown(root, &AppRoot::screenShown);
        QTRY_COMPARE(shown.size(), 1);
        QVERIFY(root->navigator());
    }

    void opensTheDatabaseBeforeShowingTheApplication()
    {
        // What stood when the first screen was shown.
        int shown = 0;
        bool databaseThere = false;
        QString logDirectory;
        AppRoot *root = startRoot([&](AppRoot *r) {
            QVERIFY(!r->navigator() && !r->errorScreen());
            connect(r, &AppRoot::screenShown, r, [&] {
                if (++shown == 1) {
                    databaseThere = QFile::exists(_env->databasePath()) && !DB::openFailed();
                    logDirectory = LogHelper::logDirectory();
                }
            });
        });
        QTRY_COMPARE(shown, 1);
        QVERIFY(databaseThere);
        QCOMPARE(logDirectory, _env->documentsPath());
        QCOMPARE(DB::documentsPath(), _env->documentsPath());
        QVERIFY(!root->errorScreen());
        Navigator *navigator = root->navigator();
        QVERIFY(navigator);
        QCOMPARE(navigator->pageCount(), 1);
        QCOMPARE(Navigator::routeName(navigator->currentPage()), u"/"_s);
        QVERIFY(qobject_cast<StartScreen *>(navigator->currentPage()));
        QVERIFY(navigator->isVisible());
        QVERIFY(_platform->wakeLock->enabled);
        // The providers came with the application, fed by the context.
        ProviderTree *providers = root->providers();
        QVERIFY(providers);
        QCOMPARE(&providers->clock(), &_platform->context.clock());
    }

    void routeTable()
    {
        AppRoot *root = startRoot();
        QTRY_VERIFY(root->navigator());
        Navigator *navigator = root->navigator();
        const QStringList all = routes::all();
        QCOMPARE(all.size(), 36);
        for (const QString &route : all)
            QVERIFY2(navigator->hasRoute(route), qPrintable(route));
    }

    void signInRouteTakesItsArgumentOrTheDefaults()
    {
        AppRoot *root = startRoot();
        QTRY_VERIFY(root->navigator());
        Navigator *navigator = root->navigator();
        std::unique_ptr<QWidget> plain(navigator->build(routes::login));
        auto *defaults = qobject_cast<LoginScreen *>(plain.get());
        QVERIFY(defaults);
        QCOMPARE(defaults->argument(), LoginScreenArg {});
        QVERIFY(defaults->argument().offline);

        LoginScreenArg arg;
        arg.offline = false;
        arg.queue = true;
        arg.skipPin = true;
        arg.userId = u"w2"_s;
        std::unique_ptr<QWidget> given(navigator->build(routes::login, arg));
        QCOMPARE(qobject_cast<LoginScreen *>(given.get())->argument(), arg);
        QCOMPARE(qobject_cast<LoginScreen *>(given.get())->step(), LoginScreen::kVersion);
    }

    void languageChangeFromInsideTheApplication()
    {
        AppRoot *root = startRoot();
        QTRY_VERIFY(root->navigator());
        auto *start = qobject_cast<StartScreen *>(root->navigator()->currentPage());
        QVERIFY(start);
        QTRY_VERIFY(!start->busy());
        AppRoot::setLocale(start, QLocale(u"it"_s));
        QCOMPARE(AppLocalizations::current().localeName(), u"it"_s);
        QTRY_COMPARE(start->openButton()->text(), u"Tempo all'apertura"_s);
    }

    void unopenableDatabaseShowsOnlyTheErrorScreen_data()
    {
        QTest::addColumn<Broken>("kind");
        QTest::newRow("behind by a broken step") << Broken::recoverable;
        QTest::newRow("not a database") << Broken::unreadable;
    }
    void unopenableDatabaseShowsOnlyTheErrorScreen()
    {
        QFETCH(Broken, kind);
        writeBroken(kind);
        AppRoot *root = startRoot();
        QTRY_VERIFY(root->errorScreen());
        ErrorScreen *screen = root->errorScreen();
        QVERIFY(!root->navigator());
        QVERIFY(!root->findChild<Navigator *>());
        QVERIFY(!root->providers());
        QVERIFY(screen->isVisible());
        QCOMPARE(screen->message()->text(), kMessageEn);
        QCOMPARE(screen->continueButton()->text(), u"Continue"_s);
        QVERIFY(screen->continueButton()->isVisible());
        QVERIFY(!screen->loader()->isVisible());
        QVERIFY(_platform->wakeLock->enabled);
    }

    void continueReinitialisesTheDatabase()
    {
        writeBroken(Broken::recoverable);
        const QByteArray before = fileHash(_env->databasePath());
        AppRoot *root = startRoot();
        QTRY_VERIFY(root->errorScreen());
        const auto shows = recordShown(root);
        QVERIFY(!root->providers());

        QTest::mouseClick(root->errorScreen()->continueButton(), Qt::LeftButton);
        QTRY_VERIFY(root->navigator());
        // A fresh provider tree, which found the session kept across the
        // re-creation.
        QVERIFY(root->providers());
        QVERIFY(qobject_cast<StartScreen *>(root->navigator()->currentPage()));
        QTRY_VERIFY(SessionProvider::session());
        QCOMPARE(SessionProvider::session()->id, u"u1"_s);
        // First the busy indicator in place of the button, then the
        // application at its first route.
        QCOMPARE(shows->size(), 2);
        QCOMPARE(shows->at(0), (Shown {.reinitialising = true, .button = false, .loader = true}));
        QCOMPARE(shows->at(1), (Shown {.application = true}));
        QVERIFY(!root->isReinitialising());
        QVERIFY(!root->errorScreen());
        QCOMPARE(Navigator::routeName(root->navigator()->currentPage()), u"/"_s);

        // The old file is kept aside untouched; the new one carries the
        // stored session.
        const QStringList backups = backupsIn(_env->documentsPath());
        QCOMPARE(backups.size(), 1);
        QCOMPARE(fileHash(QDir(_env->documentsPath()).filePath(backups.first())), before);
        const auto sessions = test::runTask(DB::rawQuery({}, u"SELECT id FROM pos_session"_s));
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions.first().value(u"id"_s).toString(), u"u1"_s);
    }

    // A file that is no database is replaced on "Continue"; while the new
    // file cannot be built the screen offers "Continue" again, and the next
    // press that can build it shows the application.
    void continueThatFailsOffersContinueUntilItWorks()
    {
        writeBroken(Broken::unreadable);
        const QByteArray before = fileHash(_env->databasePath());
        // Something stands where the new file is built.
        const QString blocker = _env->databasePath() + u".new"_s;
        QVERIFY(QDir().mkpath(blocker + u"/in-the-way"_s));
        AppRoot *root = startRoot();
        QTRY_VERIFY(root->errorScreen());
        ErrorScreen *screen = root->errorScreen();
        const auto shows = recordShown(root);

        const Shown busy {.reinitialising = true, .button = false, .loader = true};
        const Shown again {.button = true, .loader = false};
        QTest::mouseClick(screen->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(shows->size(), 2);
        QCOMPARE(shows->at(0), busy);
        QCOMPARE(shows->at(1), again);
        QCOMPARE(root->errorScreen(), screen);
        QVERIFY(!root->navigator());
        QCOMPARE(fileHash(_env->databasePath()), before);
        QVERIFY(backupsIn(_env->documentsPath()).isEmpty());

        // It may be pressed again, and once the way is clear it ends in the
        // application on a new database; the old file is kept aside.
        QTest::mouseClick(screen->continueButton(), Qt::LeftButton);
        QTRY_COMPARE(shows->size(), 4);
        QCOMPARE(shows->at(2), busy);
        QCOMPARE(shows->at(3), again);
        QVERIFY(QDir(blocker).removeRecursively());
        QTest::mouseClick(screen->continueButton(), Qt::LeftButton);
        // Nothing of a file that is no database could be carried over: the
        // screen says so, and "Continue" goes on to the application.
        QTRY_COMPARE(shows->size(), 6);
        QCOMPARE(shows->at(4), busy);
        QCOMPARE(shows->at(5), again);
        QVERIFY(!root->navigator());
        QVERIFY(!DB::openFailed());
        QCOMPARE(screen->notCarried()->text(), u"The whole file"_s);
        QTest::mouseClick(screen->continueButton(), Qt::LeftButton);
        QTRY_VERIFY(root->navigator());
        QCOMPARE(shows->size(), 7);
        QCOMPARE(shows->at(6), (Shown {.application = true}));
        QVERIFY(!DB::openFailed());
        const QStringList backups = backupsIn(_env->documentsPath());
        QCOMPARE(backups.size(), 1);
        QCOMPARE(fileHash(QDir(_env->documentsPath()).filePath(backups.first())), before);
    }

    // Damage deep in a table escapes the check at opening: the application
    // starts, and the first statement that meets the damage takes the
    // terminal to the error screen, whose "Continue" brings the application
    // back on a new file.
    void damageFoundInUseShowsTheErrorScreen()
    {
        test::runTask(DB::init());
        QList<Row> orders;
        for (int i = 0; i < 3000; ++i)
            orders.append(
                {{u"id"_s, u"bulk-%1"_s.arg(i)}, {u"comment"_s, QString(300, u'x')}, {u"sync_date"_s, 1}});
        test::runTask(DB::insertRows(u"pos_order"_s, orders));
        test::runTask(
            DB::rawUpdate(u"INSERT INTO pos_session (id, token) VALUES (?, ?)"_s, {u"u1"_s, u"t"_s}));
        DB::close();
        QVERIFY(test::damageMiddlePage(_env->databasePath(), u"pos_order"_s));

        AppRoot *root = startRoot();
        QTRY_VERIFY(root->navigator());
        const ProviderTree *before = root->providers();
        QVERIFY(before);
        QVERIFY_THROWS_EXCEPTION(DatabaseException, test::runTask(DB::query(u"pos_order"_s)));
        QTRY_VERIFY(root->errorScreen());
        QVERIFY(DB::openFailed());
        QVERIFY(!root->errorScreen()->continueButton()->isHidden());
        QVERIFY(!root->providers());

        // The application starts again: at "/", under new providers.
        QStringList routesShown;
        connect(root, &AppRoot::screenShown, root, [root, &routesShown] {
            if (Navigator *navigator = root->navigator())
                routesShown.append(Navigator::routeName(navigator->currentPage()));
        });
        QTest::mouseClick(root->errorScreen()->continueButton(), Qt::LeftButton);
        // First, what could not be carried over is named, by table and rows.
        QTRY_VERIFY(root->errorScreen() && !root->errorScreen()->busy()
            && root->errorScreen()->notCarried()->isVisible());
        QVERIFY(!root->navigator());
        QCOMPARE(root->errorScreen()->message()->text(),
            u"These records could not be read from the damaged file and were not carried over:"_s);
        const QString named = root->errorScreen()->notCarried()->text();
        QVERIFY2(named.startsWith(u"pos_order: rows "_s), qPrintable(named));
        QVERIFY2(!named.contains(u"bulk-"_s) && !named.contains(u"xxx"_s), qPrintable(named));
        QTest::mouseClick(root->errorScreen()->continueButton(), Qt::LeftButton);
        QTRY_VERIFY(root->navigator());
        QCOMPARE(routesShown, QStringList {routes::start});
        QVERIFY(root->providers() && root->providers() != before);
        QCOMPARE(root->navigator()->pageCount(), 1);
        QVERIFY(!DB::openFailed());
        QCOMPARE(test::runTask(DB::query(u"pos_order"_s)).size(), 0);
        const auto sessions = test::runTask(DB::rawQuery({}, u"SELECT id FROM pos_session"_s));
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(backupsIn(_env->documentsPath()).size(), 1);
    }

    void errorScreenFollowsTheRootsLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("button");
        QTest::newRow("es") << u"es_ES"_s << u"es"_s
                            << u"Necesitamos sincronizar la base de datos, por favor espere unos minutos."_s
                            << u"Continuar"_s;
        QTest::newRow("it")
            << u"it"_s << u"it"_s
            << u"È necessario risincronizzare i dati per aggiornare l'app, attendi qualche minuto."_s
            << u"Continua"_s;
        QTest::newRow("unsupported falls back to English")
            << u"fr_FR"_s << u"en"_s << kMessageEn << u"Continue"_s;
    }
    void errorScreenFollowsTheRootsLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, message);
        QFETCH(QString, button);
        writeBroken(Broken::unreadable);
        AppRoot *root = startRoot();
        QTRY_VERIFY(root->errorScreen());
        ErrorScreen *screen = root->errorScreen();

        // Asked from any widget under the root.
        AppRoot::setLocale(screen->continueButton(), QLocale(locale));
        QVERIFY(root->chosenLocale().has_value());
        QCOMPARE(AppLocalizations::current().localeName(), language);
        // The language change reaches the widgets as a posted event.
        QTRY_COMPARE(screen->message()->text(), message);
        QCOMPARE(screen->continueButton()->text(), button);
    }

    void errorScreenFrame_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("column");
        QTest::newRow("wide") << 1000 << false << 280;
        QTest::newRow("narrow") << 600 << false << 325;
        QTest::newRow("wide, busy") << 1000 << true << 280;
    }
    void errorScreenFrame()
    {
        QFETCH(int, width);
        QFETCH(bool, busy);
        QFETCH(int, column);
        int continued = 0;
        auto *screen = new ErrorScreen(busy, [&continued] { ++continued; });
        test::WidgetHost host(screen, width);
        QCOMPARE(screen->columnWidget()->width(), column);
        QCOMPARE(screen->continueButton()->isVisible(), !busy);
        QCOMPARE(screen->loader()->isVisible(), busy);
        // The whole message shows, however it wraps.
        QVERIFY(screen->message()->height() >= screen->message()->heightForWidth(column));
        if (!busy) {
            QTest::mouseClick(screen->continueButton(), Qt::LeftButton);
            QCOMPARE(continued, 1);
        }
    }

    void setLocaleOutsideARootDoesNothing()
    {
        QWidget loose;
        AppRoot::setLocale(&loose, QLocale(u"es"_s));
        QCOMPARE(AppLocalizations::current().localeName(), u"en"_s);
    }
};

QTEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"

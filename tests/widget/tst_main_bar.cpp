// The page frame and the main bar: which tabs each role sees and where they
// lead, the synchronisation light and its one sign-out, the shift guard, the
// user switch, the functions button, the language listener and the lock
// indicator. The providers run on a private database; the synchronisation
// engine is given no session, so nothing here synchronises.
#include "db/db.h"
#include "fake_platform.h"
#include "l10n/app_localizations.h"
#include "models/helpers/print_task.h"
#include "models/helpers/print_task_online.h"
#include "navigator_fixture.h"
#include "printer/print_queue.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "standin_printer.h"
#include "sync/order_polling.h"
#include "sync/print_task_queue.h"
#include "sync/sync_provider.h"
#include "test_db_env.h"
#include "widget/bar_button.h"
#include "widget/bar_menu.h"
#include "widget/base_widget.h"
#include "widget/count_badge.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/functions_button.h"
#include "widget/lock_status.h"
#include "widget/login_screen_arg.h"
#include "widget/main_bar.h"
#include "widget/order_screen_arg.h"
#include "widget/overlay_route.h"
#include "widget/popup_frame.h"
#include "widget/route_names.h"
#include "widget/shift_status.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/sync_status_box.h"
#include "widget/theme.h"
#include "widget/user_box.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

// Drives the bar and its parts as a user would and checks what the application does next. All
// tests but the lock one build a Terminal, which joins a temporary database, the providers and a
// navigator. Its signIn fills the rows and waits for the caches, then showBar puts a bar on a
// page. A test then clicks, or sets a state through the ForTest setters, and reads the outcome
// from the widgets, the page stack and the recorded sign-ins. The current session, waiter, dialogs
// and language are process-wide, so they have to be put back between tests. The metatype lets Role
// be a test table column.
Q_DECLARE_METATYPE(quelby::Role)

namespace {

// The restaurant that signIn stores and the default for user(). An account made with another id,
// such as r2 in userBoxMenuLists, is stored in the same table but is expected to stay out of the
// user menu.
const QString kBarRestaurant = u"r1"_s;
// One hour in milliseconds, handed over as the synchronisation interval. It is far longer than a
// test runs, so no periodic round falls due while one is checking its results.
constexpr int kNoTimerMs = 3'600'000;
// At this width tabs are expected without pictures and with the wait list. The 800 pixel window of
// wideTabsStayWholeBesideALongName still gets the wait list, while the 600 pixel one below does
// not, so the switch lies between those two.
const QSize kWide(1280, 800);
const QSize kNarrow(600, 900);

// The restaurant settings a test can turn on. The defaults are everything off and English, so a
// test names just what it needs, as in {.floorPlan = true}. The fields must be named in this
// order, because designated initialisers follow the order of declaration.
struct Place
{
    bool floorPlan = false;
    bool quickWaiterChange = false;
    // Stored with the restaurant's experimental switches, not in pos_config like the two flags
    // above. When it is false signIn leaves the switches unset altogether, which also covers a
    // restaurant without them.
    bool queue = false;
    QString language = u"en"_s;
};

// Builds a staff account that belongs to exactly one restaurant. A test that needs more, such as a
// blocked user, changes the returned copy before passing it to signIn.
PosUser user(const QString &id, const QString &name, Role role, const QString &restaurant = kBarRestaurant)
{
    PosUser made(id, name, role, 1);
    made.restaurantIds = {restaurant};
    return made;
}

// One signed-in terminal: the database, the providers and a navigator
// whose routes record where the bars lead.
class Terminal
{
public:
    // The body runs after env and platform exist, since platform takes its paths from env. It
    // leaves the terminal signed out: a test may show a bar first and call signIn afterwards to
    // see the bar catch up.
    explicit Terminal(QSize size = kWide)
        : platform(env.documentsPath(), env.supportPath())
    {
        // The current session is static and would carry over from an earlier test in the same
        // process, so it is dropped before the providers are built.
        SessionProvider::forgetCurrent();
        ProviderTree::Options options;
        options.syncIntervalMs = kNoTimerMs;
        // The tree starts without looking for a stored session. signIn supplies one later, once
        // the rows it refers to are in the database.
        options.loadSession = false;
        tree = std::make_unique<ProviderTree>(options);
        // Cuts the link by which a changed session would update the synchronisation. It has to be
        // cut before signIn saves a session. The tests then set the engine's state by hand, with
        // nothing running that could overwrite it.
        QObject::disconnect(
            &tree->session(), &SessionProvider::changed, tree.get(), &ProviderTree::updateSync);
        window = std::make_unique<NavigatorFixture>(size);
        Navigator *nav = window->get();
        // Building the sign-in page records its argument, so logins tells both how often the page
        // was opened and with what. The lambda keeps a pointer to this Terminal, which is why the
        // navigator must not outlive it.
        nav->addRoute<LoginScreenArg>(routes::login, [this](const LoginScreenArg &argument) {
            logins.append(argument);
            return new QLabel(u"login"_s);
        });
        // The label's text is the route itself, which currentRoute reads back. The route is
        // captured by value because the loop variable refers into a temporary list that is gone
        // when the page is built.
        for (const QString &route : {routes::orders, routes::tables, routes::reservations, routes::functions})
            nav->addRoute(route, [route] { return new QLabel(route); });
    }

    // Takes things down from the outside in: widgets first, then the events they left behind, then
    // the static session. The providers and the database go last, with the members.
    ~Terminal()
    {
        // The pages hold references to the provider tree, so they must be destroyed while it still
        // exists. Leaving this to the members would do the same, but settle has to run between the
        // two.
        window.reset();
        settle();
        SessionProvider::forgetCurrent();
    }

    // Stores the restaurant's rows and signs the account in; the restaurant
    // cache has loaded what the bars read when this returns.
    void signIn(Role role, const Place &place = {}, const QList<PosUser> &staff = {})
    {
        // The rows go straight into the tables, and the providers learn of them from the loads
        // further down. Everything must therefore be inserted before the session is set.
        PosRestaurant restaurant;
        restaurant.id = kBarRestaurant;
        restaurant.name = u"Uno"_s;
        restaurant.languageApp = place.language;
        if (place.queue) {
            PosExperimental switches;
            switches.queue = true;
            restaurant.experimental = switches;
        }
        insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()});
        insertRows(u"pos_config"_s,
            {{{u"id"_s, u"c1"_s}, {u"restaurant_id"_s, kBarRestaurant},
                {u"show_floor_plan"_s, place.floorPlan ? 1 : 0},
                {u"quick_waiter_change"_s, place.quickWaiterChange ? 1 : 0}}});
        // The staff come first and the signed-in account is added as a user of its own. This is
        // why a user menu lists "Account" beside the waiters a test passed in.
        QList<Row> users;
        for (const PosUser &each : staff)
            users.append(each.toJsonDB());
        users.append(user(u"u-account"_s, u"Account"_s, role).toJsonDB());
        insertRows(u"pos_user"_s, users);

        // The fixture's session is given the id and role of the account row above. The two have to
        // agree, because the account is looked up by that id.
        PosSession session = sessionFor(kBarRestaurant);
        session.id = u"u-account"_s;
        session.roleId = role;
        // Waits until the session is stored before the restaurant provider is given it.
        // unauthorizedSignsOutOnce later reads this row back from pos_session.
        runTask(tree->session().saveSession(session));
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(syncMark(1));
        drainLoads();
        // The results are dropped on purpose: asking for the configuration and the waiters makes
        // the cache load them, and the second drain waits for those loads. Without the two calls a
        // bar shown next could start out with neither.
        tree->restaurant().posConfig();
        tree->restaurant().waiters();
        drainLoads();
    }

    // A page holding the widget, pushed onto the navigator.
    template <class W> W *show(W *widget)
    {
        // The page has no parent and is handed to the navigator, and the layout makes the widget a
        // child of the page. The returned pointer is therefore good only as long as the page is.
        // Without margins the widget gets the full window width, which the width tests rely on,
        // and the stretch keeps it at the top.
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(widget);
        column->addStretch();
        window->get()->pushPage(page);
        settle();
        return widget;
    }

    // The tab is given by its key, such as "tables", not by its label. A key without a tab in the
    // bar, such as "history", gives a bar in which no shown tab is the active one.
    MainBar *showBar(const QString &tab = u"orders"_s)
    {
        return show(new MainBar(platform.context, *tree, tab));
    }

    // Works because the routes registered here build labels. A page made by show is a plain
    // QWidget, so the cast fails and the result is empty, which tells it apart from a page reached
    // by a route. The sign-in page gives the fixed text "login" and not its route.
    QString currentRoute() const
    {
        auto *label = qobject_cast<QLabel *>(window->get()->currentPage());
        return label ? label->text() : QString();
    }

    // The order of these members matters. platform is built from env's paths, and destruction runs
    // backwards, so the providers are gone before the database environment they use.
    TestDbEnv env;
    FakePlatform platform;
    std::unique_ptr<ProviderTree> tree;
    std::unique_ptr<NavigatorFixture> window;
    QList<LoginScreenArg> logins;
};

// Keeps the order of the buttons, so comparing the result with a list checks the order of the tabs
// as well as which ones are there.
QStringList texts(const QList<BarButton *> &buttons)
{
    QStringList shown;
    for (const BarButton *button : buttons)
        shown.append(button->text());
    return shown;
}

// Looks among the shown tabs only and returns null when none has this text. The text is the label
// in the current language, so callers that pass English names need English to be set.
BarButton *tabNamed(BarMenu *menu, const QString &text)
{
    for (BarButton *button : menu->shownTabs()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Returns the first button with exactly this text at any depth of the menu, or null when there is
// none. A name has to be unique among the test's users for the right one to be clicked.
QPushButton *entryNamed(PopupFrame *menu, const QString &text)
{
    for (QPushButton *entry : menu->findChildren<QPushButton *>()) {
        if (entry->text() == text)
            return entry;
    }
    return nullptr;
}

// Gathers the label texts first and the button texts after them, so the order is not the one on
// screen. Use it to ask whether a text is present, not where it stands.
QStringList labelTexts(QWidget *parent)
{
    QStringList found;
    for (const QLabel *label : parent->findChildren<QLabel *>())
        found.append(label->text());
    for (const QPushButton *button : parent->findChildren<QPushButton *>())
        found.append(button->text());
    return found;
}

// The fields not named here, such as sessionEnded, keep their defaults. A comparison with the
// result therefore expects an ordinary sign-in, not one that tells of an ended session.
LoginScreenArg loginArg(bool offline, bool queue, bool skipPin, const QString &userId = {})
{
    return LoginScreenArg {.offline = offline, .queue = queue, .skipPin = skipPin, .userId = userId};
}

} // namespace

// Qt Test pairs a slot with the slot of the same name ending in _data and runs it once for each
// row of that table. init and cleanup surround each row, not just each function, so a row must not
// count on what the previous one left.
class TestMainBar : public QObject
{
    Q_OBJECT
    StandinHosts _hosts; // anything that reaches for the server stays on 127.0.0.1

private slots:
    // Test mode sends standard paths to a test location, away from the user's own files. The theme
    // is applied to the application because the tests compare its colours and measure widgets
    // styled by it.
    void init()
    {
        QStandardPaths::setTestModeEnabled(true);
        Theme::apply(*qApp);
    }

    // By now the test's Terminal has gone out of scope. Events still waiting are worked off here,
    // so that they do not run in the middle of the next row.
    void cleanup() { settle(); }

    // --- tabs -------------------------------------------------------------

    void tabsByRole_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("floorPlan");
        QTest::addColumn<bool>("queue");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("tabs");

        // The full set in the order of the bar. The other rows are parts of it in the same order,
        // except for the reservation role, which has a first tab of its own.
        const QStringList all {u"Orders"_s, u"Tables"_s, u"Online mode"_s, u"Wait list"_s};
        QTest::newRow("manager, everything on") << Role::manager << true << true << kWide << all;
        QTest::newRow("owner, no floor plan, no wait list")
            << Role::owner << false << false << kWide << QStringList {u"Orders"_s, u"Online mode"_s};
        // The wait list is switched on here and still missing, so the width alone takes it away.
        // The other narrow effects are checked in tabImagesFollowTheWidth.
        QTest::newRow("waiter, narrow: no wait list")
            << Role::waiter << true << true << kNarrow
            << QStringList {u"Orders"_s, u"Tables"_s, u"Online mode"_s};
        QTest::newRow("courier") << Role::courier << false << true << kWide
                                 << QStringList {u"Orders"_s, u"Online mode"_s, u"Wait list"_s};
        QTest::newRow("kitchen") << Role::kitchen << true << false << kWide
                                 << QStringList {u"Orders"_s, u"Tables"_s, u"Online mode"_s};
        // The wait list is on in both reservation rows, yet neither it nor the online mode is
        // expected. For this role just the Tables tab depends on a setting.
        QTest::newRow("reservation with floor plan")
            << Role::reservation << true << true << kWide << QStringList {u"Reservation"_s, u"Tables"_s};
        QTest::newRow("reservation without floor plan")
            << Role::reservation << false << true << kWide << QStringList {u"Reservation"_s};
    }

    void tabsByRole()
    {
        QFETCH(Role, role);
        QFETCH(bool, floorPlan);
        QFETCH(bool, queue);
        QFETCH(QSize, size);
        QFETCH(QStringList, tabs);

        // A new Terminal for the row means a new database, so the flags stored by the row before
        // cannot decide which tabs appear.
        Terminal terminal(size);
        MainBar *bar = terminal.showBar();
        terminal.signIn(role, {.floorPlan = floorPlan, .queue = queue});
        // The bar was built before the restaurant loaded: it refreshed in place.
        QCOMPARE(texts(bar->barMenu()->shownTabs()), tabs);
    }

    void tabImagesFollowTheWidth()
    {
        Terminal terminal(kNarrow);
        terminal.signIn(Role::manager, {.floorPlan = true});
        MainBar *bar = terminal.showBar(u"tables"_s);
        BarMenu *menu = bar->barMenu();
        // In a narrow window the active tab carries the light picture and the others the dark one.
        // With "tables" active that gives tables_light beside orders_dark and online_dark.
        QCOMPARE(tabNamed(menu, u"Orders"_s)->image(), u"orders_dark"_s);
        QCOMPARE(tabNamed(menu, u"Tables"_s)->image(), u"tables_light"_s);
        QCOMPARE(tabNamed(menu, u"Online mode"_s)->image(), u"online_dark"_s);
        QVERIFY(tabNamed(menu, u"Tables"_s)->isActive());
        QVERIFY(!tabNamed(menu, u"Orders"_s)->isActive());

        // Resizes the window with the bar already in it, so the bar has to react to the change and
        // not just to its first size. The new layout arrives through the event loop, hence the
        // retry, after which an empty image name means no picture.
        terminal.window->get()->resize(kWide);
        QTRY_COMPARE(tabNamed(menu, u"Tables"_s)->image(), QString());
        QCOMPARE(tabNamed(menu, u"Orders"_s)->image(), QString());
    }

    // In a narrow window each tab stands as its picture over its whole
    // label, in every language, beside the bar's buttons.
    void narrowTabsKeepTheirWholeLabels_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("en") << u"en"_s << QStringList {u"Orders"_s, u"Tables"_s, u"Online mode"_s};
        QTest::newRow("es") << u"es"_s << QStringList {u"Pedidos"_s, u"Mesas"_s, u"En línea"_s};
        QTest::newRow("it") << u"it"_s << QStringList {u"Ordini"_s, u"Tavoli"_s, u"Modalità online"_s};
    }
    void narrowTabsKeepTheirWholeLabels()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, tabs);
        Terminal terminal(kNarrow);
        // The floor plan adds the Tables tab and so makes the row of tabs as long as it gets at
        // this width, three tabs.
        terminal.signIn(Role::manager, {.floorPlan = true, .quickWaiterChange = true});
        MainBar *bar = terminal.showBar();
        // The language changes after the bar is on show, so its labels must be replaced in place.
        // Sending the posted language events at once, for all receivers, makes the new texts
        // readable on the next lines.
        AppLocalizations::setCurrent(QLocale(language));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCoreApplication::processEvents();
        const QList<BarButton *> shown = bar->barMenu()->shownTabs();
        QCOMPARE(texts(shown), tabs);
        // The new labels need a new layout. Until it has run the geometry is not worth measuring,
        // so the test waits for the last tab to have a place.
        QTRY_VERIFY(shown.last()->geometry().right() > 0);
        for (const BarButton *tab : shown) {
            // shownLabel is what is really drawn and text is the full label, so the two being
            // equal means nothing was cut. The width check adds that the tab also got the room it
            // asked for.
            QVERIFY(tab->look().pictureAbove);
            QCOMPARE(tab->shownLabel(), tab->text());
            QVERIFY(tab->width() >= tab->sizeHint().width());
        }
        // The tabs end before the bar's buttons begin, and everything fits.
        const int tabsEnd = shown.last()->mapTo(bar, QPoint(shown.last()->width(), 0)).x();
        // Starts at the bar's right edge and moves left to the first visible part that is not the
        // tab menu. Parts of zero width are skipped, since they take no room and their position
        // says nothing.
        int buttonsStart = bar->width();
        for (const QWidget *part : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (part != bar->barMenu() && part->isVisible() && part->width() > 0) {
                buttonsStart = qMin(buttonsStart, part->x());
                // QRect::right() is the last pixel inside, so a part that just fits is one less
                // than the width. At x 560 and 40 wide it ends at 599 in a 600 pixel bar, which
                // passes.
                QVERIFY(part->geometry().right() < bar->width());
            }
        }
        QVERIFY2(tabsEnd <= buttonsStart, qPrintable(u"%1 > %2"_s.arg(tabsEnd).arg(buttonsStart)));
        // The language belongs to the whole process, so English is put back for the tests that
        // look for English labels.
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }

    // In a small wide window the tabs keep their whole labels beside a
    // waiter's long name, the wait list's tab and every button of the bar:
    // a label that just fits its tab is drawn a size smaller, never cut
    // ("Ord…"); a name too long is cut, whole in its tooltip.
    void wideTabsStayWholeBesideALongName_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("queue");
        // Three languages, two names and two queue settings make twelve rows. Each gets a name
        // such as "es, Chris Chain, wait list", which tells the failing combination at once.
        for (const QString &language : {u"en"_s, u"es"_s, u"it"_s}) {
            for (const QString &name : {u"Chris Chain"_s, u"Maria Guadalupe Fernández de la Concepción"_s}) {
                for (const bool queue : {false, true})
                    QTest::addRow(
                        "%s, %s%s", qPrintable(language), qPrintable(name), queue ? ", wait list" : "")
                        << language << name << queue;
            }
        }
    }
    void wideTabsStayWholeBesideALongName()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(bool, queue);
        Terminal terminal(QSize(800, 600));
        terminal.signIn(
            Role::manager, {.floorPlan = true, .queue = queue}, {user(u"w1"_s, name, Role::waiter)});
        // Entering the PIN makes w1 the current waiter, and the user box then shows that name in
        // place of the account's. Without this step the long name would never reach the bar.
        QVERIFY(runTask(terminal.tree->session().addWaiter(u"w1"_s)));
        AppLocalizations::setCurrent(QLocale(language));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        // A failed check returns from the test at once. The guard puts English back in that case
        // too, so that one failing row does not spoil the rows after it.
        const auto english = qScopeGuard([] {
            AppLocalizations::setCurrent(QLocale(u"en"_s));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        });
        MainBar *bar = terminal.showBar(u"tables"_s);
        // Waits until the bar has its final width, because a tab measured before that would have
        // been given a different share of the room.
        QTRY_COMPARE(bar->width(), 800);
        settle();
        const QList<BarButton *> shown = bar->barMenu()->shownTabs();
        // Orders, Tables and Online mode make three, and the wait list is the fourth. The count
        // comes first so that a missing tab is not mistaken for tabs that fit well.
        QCOMPARE(shown.size(), queue ? 4 : 3);
        // Collects what the layout asked for and what it gave: minimum, hint and actual width of
        // the parts, then the font size and spacing of the tabs. It has no effect on the checks
        // and is printed when a label turns out to be cut, since the cause often lies in a
        // neighbouring part.
        QString parts;
        for (const QWidget *part : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (part->isVisible())
                parts += u"%1 min %2 hint %3 at %4; "_s
                             .arg(QString::fromLatin1(part->metaObject()->className()))
                             .arg(part->minimumSizeHint().width())
                             .arg(part->sizeHint().width())
                             .arg(part->width());
        }
        for (const BarButton *tab : shown) {
            const BoxButton::Look l = tab->look();
            parts += tab->text() + u" min "_s + QString::number(tab->minimumSizeHint().width()) + u" at "_s
                + QString::number(tab->width()) + u" px "_s + QString::number(l.font.pixelSize())
                + u" side "_s + QString::number(l.sideSpace) + u" m "_s + QString::number(l.boxMargins.left())
                + u" pic "_s + QString::number(l.picture.isNull()) + u" shown "_s + tab->shownLabel()
                + u"; "_s;
        }
        for (const BarButton *tab : shown) {
            QVERIFY2(tab->width() > 0, qPrintable(tab->text()));
            QVERIFY2(tab->shownLabel() == tab->text(), qPrintable(parts));
        }
        // The name's tooltip keeps it whole.
        UserBox *box = bar->userBox();
        QVERIFY(box->isVisible());
        // The box's text is the drawn form, which may be shortened, so it must not be empty and
        // must fit the box in its own font. The full name is looked for in the tooltip, which is
        // rich text made from the plain name so that it can wrap.
        QVERIFY(!box->text().isEmpty());
        QCOMPARE(box->toolTip(), Qt::convertFromPlainText(name, Qt::WhiteSpaceNormal));
        QVERIFY(box->fontMetrics().horizontalAdvance(box->text()) <= box->width());
        for (const QWidget *part : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (part->isVisible())
                QVERIFY2(part->geometry().right() < bar->width(), part->metaObject()->className());
        }
    }

    void tabTaps_data()
    {
        QTest::addColumn<QString>("activeTab");
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<QString>("route"); // the page on show afterwards; empty: unchanged

        QTest::newRow("another tab replaces the page") << u"orders"_s << u"Tables"_s << routes::tables;
        // No shown tab is active on the history page, so Orders must lead somewhere although it is
        // the first tab.
        QTest::newRow("orders from the history") << u"history"_s << u"Orders"_s << routes::orders;
        QTest::newRow("the active tab does nothing") << u"tables"_s << u"Tables"_s << QString();
    }

    void tabTaps()
    {
        QFETCH(QString, activeTab);
        QFETCH(QString, tapped);
        QFETCH(QString, route);

        Terminal terminal;
        terminal.signIn(Role::manager, {.floorPlan = true});
        MainBar *bar = terminal.showBar(activeTab);
        // The page and the number of pages are noted before the tap. An equal count afterwards
        // means the new page replaced the old one instead of being stacked on it. For the active
        // tab even the page object must be the same, so a rebuilt page would fail.
        QWidget *page = terminal.window->get()->currentPage();
        const int pages = terminal.window->get()->pageCount();
        tabNamed(bar->barMenu(), tapped)->click();
        settle();
        QCOMPARE(terminal.window->get()->pageCount(), pages);
        if (route.isEmpty())
            QCOMPARE(terminal.window->get()->currentPage(), page);
        else
            QCOMPARE(terminal.currentRoute(), route);
    }

    // The counts of online orders and of new wait-list entries sit on their
    // tabs, following each poll; none shows for 0, nor on a hidden tab.
    void tabBadgesFollowTheCounts_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("online");
        QTest::addColumn<int>("queue");
        QTest::addColumn<QString>("onlineBadge"); // empty: none shown
        QTest::addColumn<QString>("queueBadge");

        QTest::newRow("twelve online, none waiting") << kWide << 12 << 0 << u"12"_s << QString();
        QTest::newRow("both") << kWide << 3 << 7 << u"3"_s << u"7"_s;
        // Five are waiting but the tab is not there in a narrow window, so an empty text stands
        // for no badge. The online badge still shows its 2.
        QTest::newRow("narrow: no wait list, so no badge for it") << kNarrow << 2 << 5 << u"2"_s << QString();
    }

    void tabBadgesFollowTheCounts()
    {
        QFETCH(QSize, size);
        QFETCH(int, online);
        QFETCH(int, queue);
        QFETCH(QString, onlineBadge);
        QFETCH(QString, queueBadge);

        Terminal terminal(size);
        terminal.signIn(Role::manager, {.queue = true});
        BarMenu *menu = terminal.showBar()->barMenu();
        // Badge 0 belongs to the online orders and badge 1 to the wait list. Both exist before the
        // first poll but stay hidden, so the test can ask for them at any time.
        QVERIFY(!menu->badge(0)->isVisible());
        QVERIFY(!menu->badge(1)->isVisible());

        OrderPolling *polling = terminal.tree->sync().polling();
        // Stands in for the result of a poll, with the online count first. The badges are read
        // straight afterwards without waiting, so they have to follow within this call.
        polling->setCountsForTest(online, queue);
        QCOMPARE(menu->badge(0)->isVisible(), !onlineBadge.isEmpty());
        QCOMPARE(menu->badge(1)->isVisible(), !queueBadge.isEmpty());
        if (!onlineBadge.isEmpty())
            QCOMPARE(menu->badge(0)->text(), onlineBadge);
        if (!queueBadge.isEmpty())
            QCOMPARE(menu->badge(1)->text(), queueBadge);

        // The next poll finds none: the badges go.
        polling->setCountsForTest(0, 0);
        QVERIFY(!menu->badge(0)->isVisible());
        QVERIFY(!menu->badge(1)->isVisible());
    }

    void onlineModeAndWaitListOpenTheSignIn_data()
    {
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<bool>("queue");
        QTest::newRow("online mode") << u"Online mode"_s << false;
        QTest::newRow("wait list") << u"Wait list"_s << true;
    }

    void onlineModeAndWaitListOpenTheSignIn()
    {
        QFETCH(QString, tapped);
        QFETCH(bool, queue);

        Terminal terminal;
        terminal.signIn(Role::manager, {.queue = true});
        MainBar *bar = terminal.showBar();
        tabNamed(bar->barMenu(), tapped)->click();
        // The click leads to the sign-in through the event loop, so the test waits for the page to
        // be built. The bar's page is gone after that, and bar must not be used any more.
        QTRY_COMPARE(terminal.logins.size(), 1);
        // Both tabs ask for an online sign-in without the PIN. They differ in the queue flag
        // alone: false for the online mode and true for the wait list.
        QVERIFY(terminal.logins.first() == loginArg(false, queue, true));
        // One page left means the sign-in took the place of the bar's page, so there is no way
        // back to it from there.
        QCOMPARE(terminal.window->get()->pageCount(), 1);
    }

    // --- synchronisation light ---------------------------------------------

    void syncStatus_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("syncError");
        QTest::addColumn<QString>("serverError");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");

        // This text is looked for in some rows and must be missing in others. Read together, the
        // rows say that an error makes the light red whether online or not, and that the settings
        // button depends on being online alone.
        const QString offline
            = u"Offline mode. Sales will be synced when your're connected to the Internet again"_s;
        QTest::newRow("online and synced")
            << true << QString() << QString() << Theme::main
            << QStringList {u"Sync status"_s, u"Your data has been synced"_s, u"Sync settings"_s}
            << QStringList {offline};
        QTest::newRow("offline") << false << QString() << QString() << Theme::lightGreen
                                 << QStringList {offline}
                                 << QStringList {u"Your data has been synced"_s, u"Sync settings"_s};
        // This code has a message of its own. The next row has an unknown code, which must end in
        // the general message, with the raw code kept off the screen.
        QTest::newRow("database failure")
            << true << u"database_error"_s << QString() << Theme::red
            << QStringList {u"An error occured while recieving data"_s, u"Sync settings"_s}
            << QStringList {u"Your data has been synced"_s};
        QTest::newRow("other failure")
            << false << u"boom"_s << QString() << Theme::red
            << QStringList {u"Sorry, we have a technical problems right now. Please come back a bit later."_s,
                   offline}
            << QStringList {u"boom"_s, u"Sync settings"_s};
        // Here the synchronisation itself reports no error and the server's refusal is enough to
        // turn the light red. It also takes away the line saying that the data has been synced.
        QTest::newRow("server refused a request")
            << true << QString() << u"wrong_auth"_s << Theme::red
            << QStringList {u"Wrong e-mail or password"_s, u"Sync settings"_s}
            << QStringList {u"Your data has been synced"_s, offline};
    }

    void syncStatus()
    {
        QFETCH(bool, online);
        QFETCH(QString, syncError);
        QFETCH(QString, serverError);
        QFETCH(QColor, color);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);

        Terminal terminal;
        terminal.signIn(Role::manager);
        SyncStatusBox *light = terminal.showBar()->syncStatusBox();
        // Sets the three values the light is derived from in one call. The colour is checked right
        // after it, so the light has to follow without the event loop.
        terminal.tree->sync().setStatusForTest(online, syncError, serverError);
        QCOMPARE(light->color(), color);
        QVERIFY(!light->isStrip());

        light->click();
        QVERIFY(light->menu());
        // The menu is built by the click, after the status was set, so its texts belong to that
        // status. Checking the absent texts as well catches a menu that shows two contradicting
        // states.
        const QStringList texts = labelTexts(light->menu());
        for (const QString &text : shown)
            QVERIFY2(texts.contains(text), qPrintable(text));
        for (const QString &text : absent)
            QVERIFY2(!texts.contains(text), qPrintable(text));
        // Its one action is tapped on a touch screen.
        for (const QPushButton *button : light->menu()->findChildren<QPushButton *>())
            QVERIFY2(button->minimumSizeHint().height() >= 44 || button->minimumHeight() >= 44,
                qPrintable(button->text()));
        // A second toggle closes the menu. The pointer clears a little later, through the event
        // loop, so this is retried.
        light->toggleMenu();
        QTRY_VERIFY(!light->menu());
    }

    // Lines kept twice after two tills changed them are named, the light
    // stays red until the staff say they have seen them, and then they are
    // gone for good.
    void syncStatusTellsOfLinesKeptTwiceUntilSeen()
    {
        Terminal terminal;
        terminal.signIn(Role::manager);
        SyncStatusBox *light = terminal.showBar()->syncStatusBox();
        // Online and free of errors, the light would be in its normal colour. The red further down
        // can then come from nothing but the notices.
        terminal.tree->sync().setStatusForTest(true, QString(), QString());
        QList<OrdersMerge::TwoTillLine> notices;
        // Six notices are one more than the menu names. It lists Soup 1 to Soup 5 and sums up the
        // rest as "and 1 more", so Soup 6 must not appear.
        for (int i = 1; i <= 6; ++i)
            notices.append({.orderId = u"o%1"_s.arg(i),
                .orderCode = u"A-%1"_s.arg(i),
                .lineId = u"l%1"_s.arg(i),
                .lineName = u"Soup %1"_s.arg(i)});
        terminal.tree->sync().setTwoTillLinesForTest(notices);
        QCOMPARE(light->color(), Theme::red);
        light->click();
        QVERIFY(light->menu());
        const QStringList texts = labelTexts(light->menu());
        for (const QString &text : {u"Changed on two tills, both kept:"_s, u"Order A-1: Soup 1"_s,
                 u"Order A-5: Soup 5"_s, u"and 1 more"_s, u"Your data has been synced"_s})
            QVERIFY2(texts.contains(text), qPrintable(text));
        QVERIFY(!texts.contains(u"Order A-6: Soup 6"_s));
        // Found by its object name, which does not change with the language. Its label is checked
        // separately.
        auto *seen = light->menu()->findChild<QPushButton *>(u"twoTillSeen"_s);
        QVERIFY(seen);
        QCOMPARE(seen->text(), u"Seen"_s);
        seen->click();
        QTRY_VERIFY(terminal.tree->sync().twoTillLines().isEmpty());
        QCOMPARE(light->color(), Theme::main);
        // Loads the notices afresh. Had the button emptied the list in memory alone, they would
        // come back here and turn the light red again.
        runTask(terminal.tree->sync().loadTwoTillLines());
        QVERIFY(terminal.tree->sync().twoTillLines().isEmpty());
    }

    // The Italian label of the menu's one action is its longest.
    void syncMenuShowsItsActionWholeInItalian()
    {
        Terminal terminal;
        terminal.signIn(Role::manager);
        SyncStatusBox *light = terminal.showBar()->syncStatusBox();
        terminal.tree->sync().setStatusForTest(true, QString(), QString());
        // Set before the click, so the menu is built with Italian texts from the start.
        AppLocalizations::setCurrent(QLocale(u"it"_s));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        light->click();
        QVERIFY(light->menu());
        const auto buttons = light->menu()->findChildren<QPushButton *>();
        // Online and without notices the settings button is the sole button. The count makes sure
        // that the first one found is the one meant.
        QCOMPARE(buttons.size(), 1);
        QPushButton *settings = buttons.first();
        QCOMPARE(settings->text(), u"Impostazioni di sincronizzazione"_s);
        QTRY_VERIFY(settings->width() > 0);
        // The bare width of the text in the button's font, without any padding. It is the least
        // the button needs, so anything narrower would cut the label.
        const int needed = settings->fontMetrics().horizontalAdvance(settings->text());
        QVERIFY2(settings->width() >= needed, qPrintable(u"%1 < %2"_s.arg(settings->width()).arg(needed)));
        light->toggleMenu();
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }

    void syncStatusNarrowIsAStripWithoutMenu()
    {
        Terminal terminal(kNarrow);
        terminal.signIn(Role::manager);
        SyncStatusBox *light = terminal.showBar()->syncStatusBox();
        terminal.tree->sync().setStatusForTest(false, QString(), QString());
        // Offline, a wide bar would open a menu with an explanation. The strip still shows the
        // colour for that state but has no menu to open.
        QVERIFY(light->isStrip());
        QCOMPARE(light->color(), Theme::lightGreen);
        light->click();
        QVERIFY(!light->menu());
        // Lines kept twice are told until seen, in a narrow window too.
        terminal.tree->sync().setTwoTillLinesForTest(
            {{.orderId = u"o1"_s, .orderCode = u"A-1"_s, .lineId = u"l1"_s, .lineName = u"Soup"_s}});
        // The notices override the offline colour and make the strip open a menu after all,
        // because the button that confirms them is in there.
        QCOMPARE(light->color(), Theme::red);
        light->click();
        QVERIFY(light->menu());
        QVERIFY(light->menu()->findChild<QPushButton *>(u"twoTillSeen"_s));
    }

    void unauthorizedSignsOutOnce()
    {
        Terminal terminal;
        terminal.signIn(Role::manager);
        // Two pages with a bar each, both listening.
        terminal.showBar();
        terminal.showBar(u"tables"_s);
        // Created after signIn, so the change made by signing in is not counted. What it counts
        // from here on is the sign-out.
        QSignalSpy sessionChanges(&terminal.tree->session(), &SessionProvider::changed);
        // Three reports reach two listening bars, so there are several chances to sign out. One
        // sign-in page must be the result.
        for (int i = 0; i < 3; ++i)
            terminal.tree->sync().setStatusForTest(true, QString(), u"unauthorized"_s);
        QTRY_COMPARE(terminal.logins.size(), 1);
        // The sign-in is told why it is asked again.
        QVERIFY(terminal.logins.first() == LoginScreenArg {.sessionEnded = true});
        // Both pages with a bar are gone, so neither can ask for another sign-out.
        QCOMPARE(terminal.window->get()->pageCount(), 1);
        QVERIFY(!SessionProvider::session());

        // The key stays; what was still queued runs out without a second sign-out.
        terminal.tree->sync().setStatusForTest(true, QString(), u"unauthorized"_s);
        drainLoads();
        settle();
        QCOMPARE(terminal.logins.size(), 1);
        QCOMPARE(sessionChanges.count(), 1);
        // The session row is still there after the sign-out, with its expiry set to 0. The
        // terminal counts as signed out while the stored record is kept.
        const QList<Row> stored = runTask(DB::query(u"pos_session"_s, {}));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(u"expires"_s).toLongLong(), 0);
    }

    // The error is gone before the sign-out it called for runs (a round went
    // through, or a new sign-in replaced the refused session): nobody is
    // signed out.
    void unauthorizedClearedBeforeTheSignOutRunsKeepsTheSession()
    {
        Terminal terminal;
        terminal.signIn(Role::manager);
        terminal.showBar();
        QSignalSpy sessionChanges(&terminal.tree->session(), &SessionProvider::changed);
        // The two calls follow each other without the event loop in between. The sign-out asked
        // for by the first therefore runs after the second has cleared the error, and has to look
        // at the error again before it acts.
        terminal.tree->sync().setStatusForTest(true, QString(), u"unauthorized"_s);
        terminal.tree->sync().setStatusForTest(true, QString(), QString());
        // The test expects that nothing happens, so there is nothing to wait for. Pending work has
        // to be run to its end first, or the zero counts would prove little.
        drainLoads();
        settle();
        QCOMPARE(terminal.logins.size(), 0);
        QCOMPARE(sessionChanges.count(), 0);
        QVERIFY(SessionProvider::session());
    }

    // --- shift guard ----------------------------------------------------------

    void shiftGuard_data()
    {
        QTest::addColumn<Role>("account");
        QTest::addColumn<bool>("withWaiter"); // a waiter entered the PIN
        QTest::addColumn<bool>("cashOpen");
        QTest::addColumn<bool>("userShiftOpen");
        QTest::addColumn<bool>("toLogin");
        QTest::addColumn<QStringList>("signedInAfter");

        // Both waiters have entered their PIN and w1 is the current one. signedInAfter tells whose
        // PIN is still remembered: a closed cash shift clears both, while w1's own closed shift
        // leaves w2.
        const QStringList both {u"w1"_s, u"w2"_s};
        QTest::newRow("both shifts open") << Role::manager << true << true << true << false << both;
        QTest::newRow("cash shift closed: every waiter forgotten")
            << Role::manager << true << false << true << true << QStringList();
        QTest::newRow("waiter's shift closed: that waiter forgotten")
            << Role::manager << true << true << false << true << QStringList {u"w2"_s};
        // The cash shift is closed and the account's own shift is open, which is enough for a
        // courier. The row after it turns the two around and ends at the sign-in.
        QTest::newRow("courier needs no cash shift")
            << Role::courier << false << false << true << false << QStringList();
        QTest::newRow("courier without a shift")
            << Role::courier << false << true << false << true << QStringList();
        QTest::newRow("reservation needs no cash shift")
            << Role::reservation << false << false << true << false << QStringList();
    }

    void shiftGuard()
    {
        QFETCH(Role, account);
        QFETCH(bool, withWaiter);
        QFETCH(bool, cashOpen);
        QFETCH(bool, userShiftOpen);
        QFETCH(bool, toLogin);
        QFETCH(QStringList, signedInAfter);

        Terminal terminal;
        terminal.signIn(
            account, {}, {user(u"w1"_s, u"Wanda"_s, Role::waiter), user(u"w2"_s, u"Walter"_s, Role::waiter)});
        // The guard looks at the shift of the person working: the waiter who entered a PIN, or
        // otherwise the account itself. The shift row has to belong to that person.
        const QString userId = withWaiter ? u"w1"_s : u"u-account"_s;
        if (withWaiter) {
            QVERIFY(runTask(terminal.tree->session().addWaiter(u"w2"_s)));
            // The order matters, since the waiter added last is the current one. w2 comes first
            // and stays merely signed in.
            QVERIFY(runTask(terminal.tree->session().addWaiter(u"w1"_s)));
        }
        insertRows(u"pos_cash_shift"_s,
            {{{u"lid"_s, u"cs1"_s}, {u"restaurant_id"_s, kBarRestaurant}, {u"is_open"_s, cashOpen ? 1 : 0},
                {u"start_date"_s, u"2024-05-01 08:00:00"_s}, {u"end_date"_s, QString()}}});
        // A user's shift is open as long as its end date is empty, whereas the cash shift above
        // carries a flag of its own. Either kind can thus be closed without touching the other.
        insertRows(u"pos_user_shift"_s,
            {{{u"lid"_s, u"us1"_s}, {u"restaurant_id"_s, kBarRestaurant}, {u"user_id"_s, userId},
                {u"start_date"_s, u"2024-05-01 08:00:00"_s},
                {u"end_date"_s, userShiftOpen ? QString() : u"2024-05-01 12:00:00"_s}}});
        terminal.showBar();

        // Takes the place of the signal that shifts have changed. The bar must already be on show,
        // because it is the one listening.
        emit terminal.tree->sync().shiftUpdated(1);
        if (toLogin) {
            QTRY_COMPARE(terminal.logins.size(), 1);
            // The guard leads to an offline sign-in that asks for the PIN, and the current waiter
            // is cleared along with it.
            QVERIFY(terminal.logins.first() == loginArg(true, false, false));
            QVERIFY(!SessionProvider::waiter());
        } else {
            drainLoads();
            settle();
            QVERIFY(terminal.logins.isEmpty());
            QCOMPARE(SessionProvider::waiter().has_value(), withWaiter);
        }
        // Sorted so that the comparison does not depend on the order in which the ids are held.
        QStringList signedIn = terminal.tree->session().waiterIds().values();
        signedIn.sort();
        QCOMPARE(signedIn, signedInAfter);
    }

    // --- user ---------------------------------------------------------------

    void userBoxPlainButton_data()
    {
        QTest::addColumn<Role>("account");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("keepsId");

        QTest::newRow("quick change off") << Role::manager << false << true << false;
        // Quick change is on, yet a waiter account still gets the plain button and not the menu.
        // The difference shows in keepsId: the PIN stays remembered here and is forgotten in the
        // other two rows.
        QTest::newRow("waiter account, quick change on") << Role::waiter << true << true << true;
        // The courier is the one account here that is sent to the online sign-in, so offline is
        // false.
        QTest::newRow("courier account") << Role::courier << false << false << false;
    }

    void userBoxPlainButton()
    {
        QFETCH(Role, account);
        QFETCH(bool, quick);
        QFETCH(bool, offline);
        QFETCH(bool, keepsId);

        Terminal terminal;
        terminal.signIn(account, {.quickWaiterChange = quick}, {user(u"w1"_s, u"Wanda"_s, Role::waiter)});
        QVERIFY(runTask(terminal.tree->session().addWaiter(u"w1"_s)));
        UserBox *box = terminal.showBar()->userBox();
        QVERIFY(!box->isMenuForm());
        QCOMPARE(box->text(), u"Wanda"_s);

        box->click();
        QTRY_COMPARE(terminal.logins.size(), 1);
        QVERIFY(terminal.logins.first() == loginArg(offline, false, false));
        // The current waiter is cleared in all three rows. Whether the id stays among those who
        // entered their PIN is a separate matter, checked on the next line.
        QVERIFY(!SessionProvider::waiter());
        QCOMPARE(terminal.tree->session().waiterIds().contains(u"w1"_s), keepsId);
    }

    void userBoxMenuLists_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("route"); // the page opened
        QTest::addColumn<QString>("pinFor"); // the login's user id
        QTest::addColumn<QString>("waiterAfter"); // the current waiter; empty: none
        QTest::addColumn<bool>("w1SignedIn");

        // Walter has entered his PIN, so he becomes the current waiter at once and the orders open
        // without a sign-in. Wilma has not, and the sign-in is opened with her id.
        QTest::newRow("a waiter who entered the PIN")
            << u"Walter"_s << routes::orders << QString() << u"w2"_s << true;
        QTest::newRow("a waiter without the PIN")
            << u"Wilma"_s << routes::login << u"w3"_s << QString() << true;
        // Mara's id is among those signed in below, and the sign-in is expected all the same: a
        // remembered PIN is not enough for a manager.
        QTest::newRow("a manager, PIN entered or not")
            << u"Mara"_s << routes::login << u"m1"_s << QString() << true;
        QTest::newRow("exit keeps the waiter signed in")
            << u"Exit"_s << routes::login << QString() << QString() << true;
    }

    void userBoxMenuLists()
    {
        QFETCH(QString, choice);
        QFETCH(QString, route);
        QFETCH(QString, pinFor);
        QFETCH(QString, waiterAfter);
        QFETCH(bool, w1SignedIn);

        Terminal terminal;
        PosUser blocked = user(u"b1"_s, u"Blocked"_s, Role::waiter);
        blocked.blockUser = true;
        // Three of these users must not be offered: the courier, the blocked waiter and the one
        // who belongs to r2. The rest appear next to the account itself.
        terminal.signIn(Role::manager, {.quickWaiterChange = true},
            {user(u"w1"_s, u"Wanda"_s, Role::waiter), user(u"w2"_s, u"Walter"_s, Role::waiter),
                user(u"w3"_s, u"Wilma"_s, Role::waiter), user(u"m1"_s, u"Mara"_s, Role::manager),
                user(u"c1"_s, u"Carlos"_s, Role::courier), blocked,
                user(u"x1"_s, u"Elsewhere"_s, Role::waiter, u"r2"_s)});
        SessionProvider &session = terminal.tree->session();
        // Wanda is added last and so becomes the current waiter, whose name the box shows. The ids
        // of Walter and Mara stay remembered.
        for (const QString &id : {u"m1"_s, u"w2"_s, u"w1"_s})
            QVERIFY(runTask(session.addWaiter(id)));
        UserBox *box = terminal.showBar()->userBox();
        QVERIFY(box->isMenuForm());
        QCOMPARE(box->text(), u"Wanda"_s);

        box->click();
        QVERIFY(box->menu());
        QStringList entries;
        for (const QPushButton *entry : box->menu()->findChildren<QPushButton *>())
            entries.append(entry->text());
        QCOMPARE(
            entries, (QStringList {u"Wanda"_s, u"Walter"_s, u"Wilma"_s, u"Mara"_s, u"Account"_s, u"Exit"_s}));

        // The choice leads to a new page that replaces the old one, so box and its menu must not
        // be used after this click.
        entryNamed(box->menu(), choice)->click();
        QTRY_COMPARE(terminal.window->get()->pageCount(), 1);
        // The sign-in page built by Terminal shows "login" and not its route, so the expected text
        // is translated for that case.
        QTRY_COMPARE(terminal.currentRoute(), route == routes::login ? u"login"_s : route);
        if (route == routes::login) {
            QCOMPARE(terminal.logins.size(), 1);
            QVERIFY(terminal.logins.first() == loginArg(true, false, false, pinFor));
        }
        const std::optional<PosUser> &waiter = SessionProvider::waiter();
        QCOMPARE(waiter ? waiter->id : QString(), waiterAfter);
        // True in all four rows: passing the terminal on does not make Wanda enter her PIN again.
        QCOMPARE(session.waiterIds().contains(u"w1"_s), w1SignedIn);
    }

    // --- functions ----------------------------------------------------------

    void functionsButton_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("wide: a form dialog") << kWide << true;
        QTest::newRow("narrow: the functions page") << kNarrow << false;
    }

    void functionsButton()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dialog);

        Terminal terminal(size);
        terminal.signIn(Role::manager);
        MainBar *bar = terminal.showBar();
        const int pages = terminal.window->get()->pageCount();
        bar->functionsButton()->click();
        settle();
        // A wide window opens the functions as an overlay and the page count stays as it was. A
        // narrow one pushes a page on top, which makes it one more, so the way back to the bar
        // remains.
        if (dialog) {
            QTRY_VERIFY(DialogGuard::form().isSet());
            QCOMPARE(terminal.window->get()->overlays().size(), 1);
            QCOMPARE(terminal.window->get()->pageCount(), pages);
            // The guard for form dialogs is shared by the whole process. The dialog is closed and
            // the guard awaited, or a later test would find it still set.
            dismissFormDialog(bar);
            QTRY_VERIFY(!DialogGuard::form().isSet());
        } else {
            QCOMPARE(terminal.window->get()->pageCount(), pages + 1);
            QCOMPARE(terminal.currentRoute(), routes::functions);
        }
    }

    // --- frame and language -------------------------------------------------

    void languageFollowsTheRestaurant_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("switched");
        QTest::newRow("spanish") << u"es"_s << QStringList {u"es"_s};
        QTest::newRow("empty code: unchanged") << QString() << QStringList();
    }

    void languageFollowsTheRestaurant()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, switched);

        Terminal terminal;
        QStringList codes;
        // A label stands in for the pages, so the test can see that the frame gives them its full
        // area.
        auto *pages = new QLabel(u"pages"_s);
        // Declared after terminal and codes, and so destroyed before them. It refers to the
        // providers and the navigator, and its callback writes into codes.
        BaseWidget frame(pages, terminal.window->get(), *terminal.tree, terminal.platform.context,
            [&codes](const QString &code) { codes.append(code); });
        frame.resize(800, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTRY_COMPARE(pages->geometry(), QRect(0, 0, 800, 600));
        QVERIFY(frame.printQueue() && frame.notificationToast() && frame.appLanguage());
        // The print queue lies over the pages. If it took the mouse, it would swallow the taps
        // meant for the page below.
        QVERIFY(frame.printQueue()->testAttribute(Qt::WA_TransparentForMouseEvents));

        // The frame is already listening when the restaurant loads, so the language has to arrive
        // by the change and not by the frame's start.
        terminal.signIn(Role::manager, {.language = language});
        QCOMPARE(terminal.tree->restaurant().restaurant()->languageApp, language);
        // Each load of the record switches again, always to its language.
        codes.removeDuplicates();
        // The duplicates are dropped because the number of loads is not the point here. An empty
        // code must not reach the callback at all, so that row expects an empty list.
        QCOMPARE(codes, switched);
    }

    // The frame's print queue takes the tasks the synchronisation engine hands
    // out and speaks over the pages.
    void theFramesPrintQueueShowsATasksMessage()
    {
        Terminal terminal;
        BaseWidget frame(new QLabel(u"pages"_s), terminal.window->get(), *terminal.tree,
            terminal.platform.context, [](const QString &) {});
        auto task = std::make_shared<PrintTask>(u"o1"_s, PrintTaskType::receipt);
        PosOrder order(u"o1"_s);
        order.code = u"B-2"_s;
        task->order = order;
        // The task arrives already failed. No printer is needed for the frame to have something to
        // say, and the code comes out as "Unable to print" after the order's own code.
        task->error = u"print_failed"_s;
        terminal.tree->sync().addOrderToPrint(task);

        QTRY_VERIFY(SnackBar::current(terminal.window->get()));
        QCOMPARE(SnackBar::current(terminal.window->get())->text(), u"Order # B-2: Unable to print"_s);
        // Once its message is shown the task is off the queue, so the message does not come up
        // again.
        QVERIFY(terminal.tree->sync().printQueue()->queue().isEmpty());
        // The queue's printer load ends before the database goes.
        drainLoads();
    }

    // After a restart the staff hear of the kitchen tickets the last run
    // lost. The word waits through a sign-in at a person's speed and shows
    // on the first page a person works on, one order at a time, until it is
    // answered; "Send again" opens the order, whose kitchen form offers the
    // lines again.
    void aLostTicketIsToldOnTheFirstPageAfterTheSignIn()
    {
        Terminal terminal;
        Navigator *nav = terminal.window->get();
        QList<OrderScreenArg> opened;
        // Terminal has no route for a single order, so the test adds one. It records the argument,
        // to show which order and table "Send again" leads to.
        nav->addRoute<OrderScreenArg>(routes::order, [&opened](const OrderScreenArg &arg) {
            opened.append(arg);
            return new QLabel(u"order"_s);
        });
        // The frame has to find the sign-in page on top when the tickets are reported, because the
        // waiting is what is being tested.
        nav->push(routes::login);
        BaseWidget frame(
            new QLabel(u"pages"_s), nav, *terminal.tree, terminal.platform.context, [](const QString &) {});
        // The two orders differ in having a table or not and in the number of lines. They must be
        // told in this order.
        const QList<LostTicket> lost {{.orderId = u"o1"_s, .code = u"T-7"_s, .tableId = u"t1"_s, .lines = 2},
            {.orderId = u"o2"_s, .code = u"T-8"_s, .tableId = {}, .lines = 1}};
        emit terminal.tree->sync().printQueue()->lostTicketsReleased(lost);

        // Gives an empty list when no dialog is open, so it can be polled while one dialog closes
        // and the next one opens.
        const auto dialogTexts = [] {
            QStringList found;
            if (OverlayRoute *route = DialogGuard::confirm().route()) {
                for (const QLabel *label : route->findChildren<QLabel *>())
                    found.append(label->text());
            }
            return found;
        };
        // The checks in here end just this lambda when they fail, not the test around it. The
        // failure is still recorded, and the checks that follow a press then report what did not
        // happen.
        const auto press = [](const QString &label) {
            OverlayRoute *route = DialogGuard::confirm().route();
            QVERIFY(route);
            for (SmallButton *button : route->findChildren<SmallButton *>()) {
                if (button->text() == label) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            }
            QFAIL(qPrintable(u"no button "_s + label));
        };

        // The PIN takes a person five seconds: nothing is shown on the
        // sign-in page meanwhile, and nothing passes unseen.
        QTest::qWait(5000);
        QVERIFY(!DialogGuard::confirm().isSet());
        QVERIFY(!SnackBar::current(nav));
        terminal.signIn(Role::waiter);
        // The stack is cleared so that the sign-in page is gone and the orders are the page on
        // top. The dialog may appear from now on.
        runTask(nav->clearStackAndGo(routes::orders));
        QTRY_VERIFY(DialogGuard::confirm().isSet());
        // The message is made for one ticket, so a dialog that told both orders at once would fail
        // here.
        QCOMPARE(dialogTexts(), QStringList {PrintQueue::lostTicketsMessage({lost.at(0)})});
        press(u"Send again"_s);
        QTRY_COMPARE(opened, (QList<OrderScreenArg> {{.id = u"o1"_s, .tableId = u"t1"_s, .tab = {}}}));

        // The next order's note follows, on the order's page.
        QTRY_COMPARE(dialogTexts(), QStringList {PrintQueue::lostTicketsMessage({lost.at(1)})});
        press(u"OK"_s);
        QTRY_VERIFY(!DialogGuard::confirm().isSet());
        // OK closes the note without opening anything, so the count is still the one from "Send
        // again".
        QCOMPARE(opened.size(), 1);
        drainLoads();
    }

    // An online task shows "Printing" over the pages; its cancel button ends
    // the task at once, with the cancel message.
    void anOnlineTaskShowsProgressThatCancels()
    {
        Terminal terminal;
        BaseWidget frame(new QLabel(u"pages"_s), terminal.window->get(), *terminal.tree,
            terminal.platform.context, [](const QString &) {});
        standin::StandinPrintService service;
        // Set before the start, so the print request is left hanging and the task is still under
        // way when cancel is pressed.
        service.setHang(true);
        QVERIFY(service.start());
        PrinterSettings printer;
        // The same number as printerNum in the task below, which is how the task finds this
        // printer. The port has to be read after the service has started.
        printer.id = 7;
        printer.printer = true;
        printer.printerType = PrinterType::utility;
        printer.printerWifiPort = service.port();
        QVERIFY(runTask(terminal.tree->restaurant().savePrinterConfig(printer)));
        // The printer settings are loaded before the task is handed over, so that the task finds
        // the printer just saved.
        runTask(terminal.tree->restaurant().getPrinterConfig(true));

        // Cancelling ends the task, and its callback must run exactly once for that. A missing
        // call would leave the caller waiting, and a second would report the same task twice.
        int calls = 0;
        auto task = std::make_shared<PrintTaskOnline>(
            PrintTaskOptions {.callback = [&calls] { ++calls; }, .printerNum = 7});
        OrderOut header;
        header.code = u"W-3"_s;
        task->order = header;
        terminal.tree->sync().addOrderToPrint(task);
        QTRY_VERIFY(DialogGuard::loading().isSet());
        // Waits until the request has reached the service. The cancel then hits a print that has
        // really begun, not one still being prepared.
        QTRY_COMPARE(service.bodies().size(), 1);
        OverlayRoute *route = DialogGuard::loading().route();
        const auto labels = route->findChildren<QLabel *>();
        QVERIFY(std::any_of(
            labels.cbegin(), labels.cend(), [](QLabel *l) { return l->text() == u"Printing"_s; }));

        auto *cancel = terminal.window->findIn<QPushButton>(route, u"Cancel"_s);
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        // Checked without waiting: the dialog, the callback and the queue must all be done when
        // the click returns, although the service has not answered.
        QVERIFY(!DialogGuard::loading().isSet());
        QCOMPARE(calls, 1);
        QVERIFY(!terminal.tree->sync().printQueue()->isPrinting());
        QCOMPARE(SnackBar::current(terminal.window->get())->text(), u"Order # W-3: Printing canceled"_s);
        service.stop();
    }

    // --- lock -----------------------------------------------------------------

    void lockStatus_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("icon");
        // A foreign lock wins over one that is held: the icon is the closed lock although held is
        // true. The edit icon needs a held lock that is not marked as locked.
        QTest::newRow("locked elsewhere") << true << true << u"lock"_s;
        QTest::newRow("no lock held") << false << false << u"lock_open"_s;
        QTest::newRow("this terminal holds the lock") << false << true << u"edit"_s;
    }

    void lockStatus()
    {
        QFETCH(bool, locked);
        QFETCH(bool, held);
        QFETCH(QString, icon);

        LockStatus::LockValues values;
        values.isLocked = locked;
        if (held) {
            OrderLock lock;
            lock.time = u"2024-05-01T10:00:00Z"_s;
            values.orderLock = lock;
        }
        QStringList countdowns;
        // The status reads its values through the first function, which refers to the local
        // variable, so a change to values is picked up at the next refresh. The second function
        // builds a countdown and notes the time it was given. The first icon is there without a
        // refresh.
        LockStatus status([&values] { return values; },
            [&countdowns](const QString &time, bool) {
                countdowns.append(time);
                return new QWidget;
            });
        QCOMPARE(status.icon(), icon);
        QCOMPARE(status.countdown() != nullptr, held);

        // Refreshing with the same lock keeps the countdown; a renewed lock
        // starts a new one.
        status.refresh();
        // The lock's time tells a renewed lock from the same one. The refresh above saw the same
        // time, so the one countdown from the start is still the only one, and without a lock
        // there is none.
        QCOMPARE(countdowns.size(), held ? 1 : 0);
        if (held) {
            values.orderLock->time = u"2024-05-01T10:05:00Z"_s;
            status.refresh();
            QCOMPARE(countdowns, (QStringList {u"2024-05-01T10:00:00Z"_s, u"2024-05-01T10:05:00Z"_s}));
            // Without the lock the countdown goes and the icon is chosen anew: "edit" becomes
            // "lock_open", while a row that is locked elsewhere keeps "lock".
            values.orderLock.reset();
            status.refresh();
            QVERIFY(!status.countdown());
            QCOMPARE(status.icon(), locked ? u"lock"_s : u"lock_open"_s);
        }
    }
};

// Creates the QApplication that the widgets need and runs the slots. The class is defined in a
// source file, so the output of moc has to be included after it.
QTEST_MAIN(TestMainBar)
#include "tst_main_bar.moc"

// The order screen against fixture orders on a private database: the tabs
// each order type gets in a wide and a narrow window, the warnings matrix and
// what its dialog's buttons do, the lock countdown's ticks, the cart's price
// and subtotal columns, guests, the main button's "Pay"/"Close" matrix, and
// the keyboard-wedge scanner.
#include "foreign_lock.h"
#include "l10n/app_localizations.h"
#include "models/pos_area.h"
#include "models/pos_order_split.h"
#include "models/pos_table.h"
#include "network/network.h"
#include "order_terminal.h"
#include "providers/orders_provider.h"
#include "screens/customers/customer_form.h"
#include "screens/customers/customer_list.h"
#include "screens/menu/menu_add_form.h"
#include "screens/menu/menu_price_form.h"
#include "screens/menu/menu_weight_form.h"
#include "screens/order/barcode_scanner.h"
#include "screens/order/cart_footer.h"
#include "screens/order/engine_order_calls.h"
#include "screens/order/order_bar.h"
#include "screens/order/order_item_form.h"
#include "screens/order/order_screen.h"
#include "screens/order/split_item.h"
#include "screens/order/tab_customer.h"
#include "screens/order/tab_receipt.h"
#include "screens/pin/pass_form.h"
#include "screens/pin/pin_form.h"
#include "sign_in_controls.h"
#include "sign_in_fixture.h"
#include "widget/bar_back_button.h"
#include "widget/bar_tab_button.h"
#include "widget/dropdown_box.h"
#include "widget/form_dialog_route.h"
#include "widget/form_input.h"
#include "widget/icon_small_button.h"
#include "widget/lock_status.h"
#include "widget/lock_time.h"
#include "widget/overlay_route.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "window_shows.h"

#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

// Drives a real OrderScreen in an OrderTerminal window over a database of fixture rows, and checks
// what the widgets, the engine and the stored rows then say. A typical test calls start() to build
// the terminal and sign in, writes an order with addOrder(), shows it with open(), and then
// clicks, types or reloads. Changes from outside are played by writing rows straight to the
// database and asking a provider to read again. The terminal and the list of bound clients are the
// shared state; init() and cleanup() reset them around each run, and cleanup() empties the page
// stack before the terminal is destroyed. The two countdown tests work on a bare LockTime with a
// fake clock and need no terminal.
Q_DECLARE_METATYPE(quelby::Role)

namespace {

// Collects the accessible names, not the button texts: in a narrow window a tab's text is empty,
// while its accessible name still says which tab it is. The order is the one the bar reports, so a
// comparison also checks the tabs' order.
QStringList tabNames(OrderBar *bar)
{
    QStringList names;
    for (BarTabButton *b : bar->tabButtons())
        names.append(b->accessibleName());
    return names;
}

// Searches all descendants of the overlay for an exact text match and gives the first one, or
// null. The text is the translated one, so it has to match the language in force. Most callers
// click the result directly, so the button must exist on the dialog they pass.
QAbstractButton *buttonIn(OverlayRoute *route, const QString &text)
{
    for (QAbstractButton *b : route->findChildren<QAbstractButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

// Every test gets its own terminal, made through start() or, where something must be in place
// before the sign-in, by hand. Data functions sit right before the test they feed.
class TestOrderScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    // Client ids that the replaced updateOrderClientId call in open() was given, in call order.
    // The scan tests read it to tell whether a card was recognised, and that nothing was bound
    // when none should be.
    QStringList _boundClients;

    // Pushes an order screen for the given order and returns it once loading has ended. The tab
    // argument chooses the first tab, and tweak may replace single calls of the route before the
    // screen gets them. The calls are handed over at construction, so a test cannot change them
    // through tweak later on.
    OrderScreen *open(const QString &id, std::optional<OrderTab> tab = std::nullopt,
        const std::function<void(OrderCalls &)> &tweak = {})
    {
        OrderCalls calls = engineOrderCalls(*_t->tree);
        // The binding is recorded and answered with the same id without reaching the engine. Tests
        // can therefore check which client was chosen, but not expect the stored order to carry
        // it.
        calls.updateOrderClientId = [this](QString clientId) -> QCoro::Task<QString> {
            _boundClients.append(clientId);
            co_return clientId;
        };
        // Runs after the recording call has been put in, so that a test can replace that one too.
        if (tweak)
            tweak(calls);
        // Each order opened here is shown for table id "t1", whatever its type. Tests rely on it:
        // the table row written in switcherNamesTheTableWithItsArea has this id, and "Create new"
        // on a pick-up order passes it on, giving "o-new-1-t1".
        auto *screen = new OrderScreen(_t->platform.context, *_t->tree, {id, u"t1"_s, tab}, calls);
        _t->window->get()->pushPage(screen);
        settle();
        // A timeout is only logged. QVERIFY leaves its function with a bare return, which does not
        // fit one that returns a pointer, so the test's own checks have to fail instead.
        if (!QTest::qWaitFor([screen] { return !screen->loading(); }, 5000))
            qWarning("the order did not load");
        settle();
        return screen;
    }

    // Builds the terminal at the given window size and signs in. The config map holds settings by
    // their column name, for example "kitchen_warnings" set to 1, and they are in force before a
    // screen opens. Tests that must add a provider, a user or a host sign-in first make the
    // terminal themselves.
    void start(QSize size, Role role = Role::manager, const QVariantMap &config = {})
    {
        _t = std::make_unique<OrderTerminal>(size);
        _t->signIn(role, config);
    }

    // An order whose one line belongs to guest 1, opened while the
    // restaurant has guests switched off.
    TabReceipt *openAGuestsLineWithGroupingOff()
    {
        start(QSize(1024, 768));
        PosOrderItem l = OrderTerminal::line(u"Soup"_s, 4.5);
        // The line carries its guest number in the database although the setting is off. That is
        // what lets guest 1 appear later without the order itself being changed.
        l.grouping = 1;
        OrderScreen *screen = open(_t->addOrder(0, {l}));
        return screen->findChild<TabReceipt *>();
    }

private slots:
    // Qt Test calls this before each data row, so a client bound in one row cannot satisfy or
    // spoil the next.
    void init() { _boundClients.clear(); }

    // Qt Test calls this after each row, also when a check failed and the test returned early. It
    // must therefore cope with any state, including no terminal at all, as after the countdown
    // tests. The language goes back to English because the switch is global and the other tests
    // compare English texts.
    void cleanup()
    {
        // What the screen started (reloads, lock release) ends before the
        // engine goes.
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        if (_t) {
            // Replacing the stack with an empty page takes the order screen down while engine and
            // database still exist. The loads are then drained, with events handled before and
            // after, so that work queued by a finished load also runs before the terminal is
            // reset.
            runTask(_t->window->get()->clearStackAndGoToPage(new QWidget));
            settle();
            drainLoads();
            settle();
        }
        _t.reset();
    }

    // The engine still reloads the order shown before (a synchronisation's
    // reload) when the next order's screen opens: the screen shows its own
    // order once loaded, never the one before.
    void showsItsOwnOrderWhileTheEngineReloadsAnother()
    {
        start(QSize(1024, 768));
        const QString before = _t->addOrder(1, {OrderTerminal::line(u"Soup"_s, 4.5)});
        const QString next = _t->addOrder(1, {OrderTerminal::line(u"Tea"_s, 2)});
        OrderProvider *engine = _t->tree->dependent<OrderProvider>();
        // The engine holds the earlier order before the race begins, so a screen that showed
        // whatever the engine had would show Soup instead of Tea.
        runTask(engine->getOrder(before, RestaurantIntegration::menuOrder, true));
        // Declared outside the gated block because the reload is started inside it and awaited
        // after it. The task must outlive the gate.
        std::optional<QCoro::Task<>> reload;
        OrderScreen *screen = nullptr;
        {
            // While the gate is closed no database work gets through, so the reload below is
            // certain to be unfinished when the next screen is pushed. The check on loading()
            // confirms it.
            DbGate gate;
            reload.emplace(engine->getOrder(before, RestaurantIntegration::menuOrder));
            QVERIFY(engine->loading());
            // open() is not used here: it waits for loading to end, which cannot happen while the
            // gate is closed, and it would spend its whole five seconds. The screen is pushed
            // first and the gate opened right after.
            screen = new OrderScreen(
                _t->platform.context, *_t->tree, {next, {}, {}}, engineOrderCalls(*_t->tree));
            _t->window->get()->pushPage(screen);
            gate.open();
        }
        // The old order's reload is run to its end first. Its late result is the very thing that
        // could overwrite the new order, so the checks come after it.
        runTask(std::move(*reload));
        QTRY_VERIFY(!screen->loading());
        QVERIFY(engine->order());
        QCOMPARE(engine->order()->id, next);
        // One line named Tea shows that the lines were replaced along with the id: leftovers of
        // the earlier order would give a second line or the name Soup.
        QCOMPARE(engine->items().size(), 1);
        QCOMPARE(engine->items().first().name, u"Tea"_s);
    }

    // The open order is read again when the restaurant's integration
    // changes (an outside channel switched on or off mid-service), and only
    // then: another restaurant read leaves it as it is.
    void theOrderReloadsWhenTheIntegrationChanges()
    {
        start(QSize(1024, 768));
        const QString id = _t->addOrder(0, {OrderTerminal::line(u"Soup"_s, 4.5)});
        OrderScreen *screen = open(id);
        OrderProvider *engine = _t->tree->dependent<OrderProvider>();
        QCOMPARE(engine->integration(), RestaurantIntegration::menuOnly);
        QCOMPARE(engine->items().size(), 1);
        // A line written meanwhile, as a synchronisation would, unseen yet.
        PosOrderItem tea = OrderTerminal::line(u"Tea"_s, 2);
        // The row goes in past the engine, so the fields that tie it to the order and restaurant
        // are filled by hand. It serves as a probe: the engine's count stays at 1 until the order
        // is read again and becomes 2 when it is.
        tea.orderId = id;
        tea.restaurantId = _t->restaurantId;
        tea.localId = newTimeUuid();
        runTask(DB::insert(u"pos_order_item"_s, tea.toJsonDB()));
        RestaurantProvider &restaurant = _t->tree->restaurant();
        // A restaurant read with nothing changed. The count must still be 1 afterwards, which
        // proves that the order was left alone, and events are settled first so that an unwanted
        // reload would have had time to start.
        runTask(restaurant.getRestaurant());
        settle();
        QVERIFY(!screen->loading());
        QCOMPARE(engine->items().size(), 1);

        // The new integration is written to the database and then picked up by the same provider
        // call as before, so the changed value is the sole difference between the two reads.
        runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET integration = ? WHERE id = ?"_s,
            {enumCode(RestaurantIntegration::menuOrder), _t->restaurantId}));
        runTask(restaurant.getRestaurant());
        QTRY_COMPARE(engine->integration(), RestaurantIntegration::menuOrder);
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(engine->items().size(), 2);
        QVERIFY(screen->body());
    }

    // What the staff are typing on the customer tab (a new customer's
    // details, a search) is still there after a settings download changed
    // the integration and the order was read again; the order read shows.
    void typedTextSurvivesAnIntegrationChange_data()
    {
        QTest::addColumn<bool>("newCustomer");
        QTest::newRow("new customer form") << true;
        QTest::newRow("customer search") << false;
    }
    // Opens an empty order on the customer tab, types into one of its two fields, lets the
    // integration change and checks that the same widget still holds the text. The order starts
    // without lines so that the Receipt tab's done mark can show when the new line has been read.
    void typedTextSurvivesAnIntegrationChange()
    {
        QFETCH(bool, newCustomer);
        start(QSize(1024, 768));
        const QString id = _t->addOrder(0);
        OrderScreen *screen = open(id, OrderTab::customer);
        OrderProvider *engine = _t->tree->dependent<OrderProvider>();
        QCOMPARE(engine->integration(), RestaurantIntegration::menuOnly);
        auto *tab = qobject_cast<TabCustomer *>(screen->body());
        QVERIFY(tab);
        // A guarded pointer, because the failure to be caught is the field being destroyed with a
        // rebuilt tab. It would then turn null and fail the later check instead of being read
        // after deletion.
        QPointer<QLineEdit> field;
        if (newCustomer) {
            tab->onNewMode(true);
            QVERIFY(tab->formControl());
            field = tab->formControl()->input(u"first_name"_s)->findChild<QLineEdit *>();
        } else {
            QVERIFY(tab->listControl());
            field = tab->listControl()->searchForm()->field();
        }
        QVERIFY(field);
        QTest::keyClicks(field, u"Zoe Marti"_s);
        // Looks the tab up by name on each call and keeps no button, since the bar may build its
        // buttons anew in between. A tab that is not found counts as not done.
        const auto doneOf = [screen](const QString &name) {
            for (BarTabButton *b : screen->bar()->tabButtons()) {
                if (b->accessibleName() == name)
                    return b->isDone();
            }
            return false;
        };
        // The mark is off while the order has no lines. It must be seen off first, or its being on
        // later would prove nothing about the reload.
        QVERIFY(!doneOf(u"Receipt"_s));

        // A line another till wrote meanwhile, unseen until the order is read.
        PosOrderItem tea = OrderTerminal::line(u"Tea"_s, 2);
        tea.orderId = id;
        tea.restaurantId = _t->restaurantId;
        tea.localId = newTimeUuid();
        runTask(DB::insert(u"pos_order_item"_s, tea.toJsonDB()));
        runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET integration = ? WHERE id = ?"_s,
            {enumCode(RestaurantIntegration::menuOrder), _t->restaurantId}));
        runTask(_t->tree->restaurant().getRestaurant());
        QTRY_COMPARE(engine->integration(), RestaurantIntegration::menuOrder);
        QTRY_VERIFY(!screen->loading());
        QTRY_COMPARE(engine->items().size(), 1);
        // Waits for the bar as well as the engine: the new line has to reach the screen, not just
        // memory, before the typed text is compared. Otherwise the text could be checked before
        // the redraw that might lose it.
        QTRY_VERIFY(doneOf(u"Receipt"_s));
        QVERIFY(field);
        // The body is compared as a pointer, so a new customer tab with the text copied into it
        // would not pass. The field must also still be visible, not merely alive behind another
        // widget.
        QCOMPARE(screen->body(), tab);
        QCOMPARE(field->text(), u"Zoe Marti"_s);
        QVERIFY(field->isVisible());
    }

    // Order type 0 is a table, 1 a pick-up and 2 a delivery, and the last two add a third tab of
    // their own. The narrow rows use 699 pixels, one below the 700 at which these tests expect the
    // wide layout. wideParts is the expected visibility of the parts that go away in a narrow
    // window.
    void tabsPerOrderTypeAndWidth_data()
    {
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<bool>("wideParts");

        QTest::newRow("table, wide") << qint64(0) << 1024 << QStringList {u"Receipt"_s, u"Customer"_s}
                                     << true;
        QTest::newRow("pick-up, wide")
            << qint64(1) << 1024 << QStringList {u"Receipt"_s, u"Customer"_s, u"Takeout"_s} << true;
        QTest::newRow("delivery, wide")
            << qint64(2) << 1024 << QStringList {u"Receipt"_s, u"Customer"_s, u"Delivery"_s} << true;
        QTest::newRow("delivery, narrow")
            << qint64(2) << 699 << QStringList {u"Receipt"_s, u"Customer"_s, u"Delivery"_s} << false;
        QTest::newRow("table, narrow")
            << qint64(0) << 699 << QStringList {u"Receipt"_s, u"Customer"_s} << false;
    }

    void tabsPerOrderTypeAndWidth()
    {
        QFETCH(qint64, orderType);
        QFETCH(int, width);
        QFETCH(QStringList, tabs);
        QFETCH(bool, wideParts);
        start(QSize(width, 768));
        const QString id = _t->addOrder(orderType, {OrderTerminal::line(u"Soup"_s, 4.5)});
        OrderScreen *screen = open(id);
        QVERIFY(_t->engine->order());
        OrderBar *bar = screen->bar();
        QCOMPARE(tabNames(bar), tabs);
        QCOMPARE(screen->currentTab(), OrderTab::receipt);
        QVERIFY(bar->tabButtons().first()->isActive());
        // Narrow tabs show pictures, not labels; wide ones carry the done mark.
        QCOMPARE(bar->tabButtons().first()->text().isEmpty(), !wideParts);
        // The order has a line in all rows, so its receipt counts as done in each. The narrow row
        // still expects false, as the mark belongs to the wide tabs.
        QCOMPARE(bar->tabButtons().first()->isDone(), wideParts);
        QCOMPARE(bar->dropdown()->isVisible(), wideParts);
        QCOMPARE(bar->onlineButton()->isVisible(), wideParts);
        QCOMPARE(bar->functionsButton()->isVisible(), wideParts);
        // The floor plan button is hidden in both widths because the sign-in does not switch
        // show_floor_plan on. theBarAndPayFitAtEightHundred covers the case where it shows.
        QVERIFY(!bar->floorPlanButton()->isVisible());
        QVERIFY(!bar->waiterName()->isVisible());
        QCOMPARE(screen->findChild<TabReceipt *>()->menuArea()->isVisible(), wideParts);
    }

    // The tab given in the argument wins over the receipt, which is what opens when none is given.
    // Both buttons are checked, so a bar that marked the right tab but left the first one active
    // would fail.
    void firstTabFromTheArgument()
    {
        start(QSize(1024, 768));
        const QString id = _t->addOrder(2);
        OrderScreen *screen = open(id, OrderTab::customer);
        QCOMPARE(screen->currentTab(), OrderTab::customer);
        QVERIFY(screen->findChild<TabCustomer *>());
        QVERIFY(screen->bar()->tabButtons().at(1)->isActive());
        QVERIFY(!screen->bar()->tabButtons().at(0)->isActive());
    }

    // The screen follows language switches; the bar rebuilds its tabs on
    // each one while the switch is still on its way to them.
    void theBarFollowsLanguageSwitches()
    {
        start(QSize(1024, 768));
        OrderScreen *screen = open(_t->addOrder(1, {OrderTerminal::line(u"Soup"_s, 4.5)}));
        const QList<std::pair<QString, QStringList>> expected {
            {u"es"_s, {u"Ticket"_s, u"Cliente"_s, u"Para llevar"_s}},
            {u"it"_s, {u"Scontrino"_s, u"Cliente"_s, u"Da asporto"_s}},
            {u"en"_s, {u"Receipt"_s, u"Customer"_s, u"Takeout"_s}}};
        for (const auto &[language, tabs] : expected) {
            AppLocalizations::setCurrent(QLocale(language));
            // Delivers the queued language events at once and no other kind. The comparison that
            // follows does not wait, so the tabs must already be right when the switch has been
            // delivered, even though the bar replaces them during that very delivery.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
            QCOMPARE(tabNames(screen->bar()), tabs);
        }
    }

    // In a wide window of 800 pixels, in every language: the tabs show whole
    // labels (or their pictures when the labels cannot fit), the order
    // number shows whole, and every part of the bar stands inside it, side
    // by side, finger-sized; the pay button shows the whole amount due.
    void theBarAndPayFitAtEightHundred_data()
    {
        // Three languages by two order types give six rows. Type 0 has two tabs and type 2 has
        // three, so the tightest case is a delivery in the language with the longest labels.
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("orderType");
        for (const QString &language : {u"en"_s, u"es"_s, u"it"_s}) {
            for (qint64 type : {0, 2})
                QTest::addRow("%s %lld", qPrintable(language), type) << language << type;
        }
    }

    void theBarAndPayFitAtEightHundred()
    {
        QFETCH(QString, language);
        QFETCH(qint64, orderType);
        // The floor plan is switched on so that its button takes up room as well. The bar is then
        // at its fullest for this width.
        start(QSize(800, 600), Role::manager, {{u"show_floor_plan"_s, 1}});
        AppLocalizations::setCurrent(QLocale(language));
        OrderScreen *screen = open(_t->addOrder(orderType, {OrderTerminal::line(u"Soup"_s, 4.5)}));
        OrderBar *bar = screen->bar();
        QCOMPARE(bar->width(), 800);
        QVERIFY(bar->floorPlanButton()->isVisible());
        QVERIFY(bar->functionsButton()->isVisible());
        QVERIFY(bar->dropdown()->isVisible());
        QCOMPARE(bar->tabButtons().size(), orderType == 2 ? 3 : 2);
        for (BarTabButton *tab : bar->tabButtons()) {
            // text() is what the tab is meant to say and shownLabel() what it has room to show, so
            // equality means that nothing was cut. A tab that fell back to its picture passes too,
            // provided that both are empty.
            QCOMPARE(tab->shownLabel(), tab->text());
            QVERIFY2(tab->width() >= 44, qPrintable(tab->accessibleName()));
        }
        DropdownBox *number = bar->dropdown()->box();
        QVERIFY(!number->shownText().isEmpty());
        QCOMPARE(number->shownLabel(), number->shownText());
        QList<QWidget *> parts;
        // Direct children alone are taken, because x() is relative to the parent and positions of
        // nested widgets could not be compared with these. Hidden ones are left out, as they take
        // no room.
        for (QWidget *w : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible())
                parts << w;
        }
        std::sort(parts.begin(), parts.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
        int end = 0;
        for (QWidget *w : std::as_const(parts)) {
            const QString name = w->objectName() + u' ' + QString::fromLatin1(w->metaObject()->className());
            // Walks the parts from left to right with the end of the last one in hand. A part at 0
            // that is 60 wide sets the end to 60, so the next must start at 60 or later; a start
            // at 59 would be an overlap. Starting from 0 also catches a part that sticks out on
            // the left.
            QVERIFY2(w->x() >= end, qPrintable(name));
            end = w->x() + w->width();
        }
        QVERIFY2(end <= bar->width(), qPrintable(QString::number(end)));

        SmallButton *pay = screen->findChild<CartFooter *>()->mainButton();
        QVERIFY(pay->text().endsWith(u" EUR"_s));
        QCOMPARE(pay->shownLabel(), pay->text());
        // The label could also be made to fit by shrinking its font, so a lower bound of 16 pixels
        // is checked along with the whole text.
        QVERIFY(pay->labelFont().pixelSize() >= 16);
    }

    // The same order opened twice, once with no lock and once locked on
    // another device (its countdown beside the lock): every part of the bar
    // stands where it stood, so that a tap learnt on one opening lands on
    // the same button on the next.
    void theBarKeepsItsPlacesWhenTheCountdownComes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString &language : {u"en"_s, u"es"_s, u"it"_s}) {
            for (const QSize size : {QSize(800, 600), QSize(1280, 800)})
                QTest::addRow("%s %dx%d", qPrintable(language), size.width(), size.height())
                    << language << size;
        }
    }
    // Records where each part of the bar stands without a lock, closes that screen, lets another
    // device take the lock and compares the places on a second opening. Any part that moved or
    // changed its width shows up as a differing string.
    void theBarKeepsItsPlacesWhenTheCountdownComes()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        // start() is not used because the restaurant id has to be replaced and the hosts signed in
        // before the terminal's own sign-in runs.
        _t = std::make_unique<OrderTerminal>(size);
        _t->restaurantId = SignInFixture::kRestaurant;
        _t->hosts.signIn();
        // Host names resolve to the local machine for this test. The resolver is global, so the
        // guard below takes it out again even when a check returns early; otherwise it would stay
        // in force for the tests that follow.
        Network::setHostResolver(
            [](QString) -> QCoro::Task<QList<QHostAddress>> { co_return {QHostAddress::LocalHost}; });
        const auto resolver = qScopeGuard([] { Network::setHostResolver({}); });
        _t->signIn(Role::manager, {{u"show_floor_plan"_s, 1}});
        AppLocalizations::setCurrent(QLocale(language));
        const QString id = _t->addOrder(0, {OrderTerminal::line(u"Soup"_s, 4.5)});
        // Describes each visible part as its class, name, x and width, so that two openings can be
        // compared although their widgets are different objects. Heights and y are left out. The
        // list is sorted, which makes the order of creation irrelevant.
        const auto places = [](OrderBar *bar) {
            QStringList out;
            QList<QWidget *> parts;
            for (QWidget *w : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (w->isVisible())
                    parts << w;
            }
            // The tab buttons are added by hand because the loop above sees direct children only.
            // Mapping to the bar puts their positions into the same coordinates as the rest.
            for (BarTabButton *tab : bar->tabButtons())
                parts << tab;
            for (QWidget *w : std::as_const(parts)) {
                const QRect r(w->mapTo(bar, QPoint()), w->size());
                out << u"%1 %2 at %3 width %4"_s.arg(QString::fromLatin1(w->metaObject()->className()),
                    w->objectName(), QString::number(r.x()), QString::number(r.width()));
            }
            out.sort();
            return out;
        };

        OrderScreen *plain = open(id);
        QVERIFY(!plain->bar()->lockStatus()->countdown());
        const QStringList before = places(plain->bar());
        // The first screen is taken down before the foreign lock is written, so that its own work
        // on the order is over and the second opening starts afresh.
        runTask(_t->window->get()->clearStackAndGoToPage(new QWidget));
        settle();

        holdForeignLock(_t->hosts, *_t->engine, _t->restaurantId, id, _t->clock.now());
        // The countdown is built before the lock places it: no window of
        // its own shows meanwhile.
        WindowShows shows;
        // The filter is installed on the application before the screen is built, since a countdown
        // without a parent would show as a window of its own during construction. Installed after
        // open(), it would miss that moment.
        qApp->installEventFilter(&shows);
        OrderScreen *locked = open(id);
        QTRY_VERIFY(_t->engine->locked());
        // Gives the countdown once it exists, is visible and has a text, and null until then. All
        // three are needed, as a countdown that is still empty has no meaningful width to compare.
        const auto shownCountdown = [locked] {
            auto *countdown = qobject_cast<LockTime *>(locked->bar()->lockStatus()->countdown());
            return countdown && countdown->isVisible() && !countdown->shownText().isEmpty() ? countdown
                                                                                            : nullptr;
        };
        QTRY_VERIFY(shownCountdown());
        settle();
        qApp->removeEventFilter(&shows);
        QCOMPARE(shows.others(nullptr), QStringList {});
        // The countdown is read whole beside the lock.
        LockTime *countdown = shownCountdown();
        QVERIFY(countdown);
        // The width must equal the size hint, so the text is neither squeezed nor given spare
        // room. The rectangle check then makes sure that the lock status does not clip it.
        QCOMPARE(countdown->width(), countdown->sizeHint().width());
        QVERIFY(locked->bar()->lockStatus()->rect().contains(
            QRect(countdown->mapTo(locked->bar()->lockStatus(), QPoint()), countdown->size())));
        QCOMPARE(places(locked->bar()), before);
    }

    void switcherEntriesPerOrderType_data()
    {
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<bool>("createNew");
        QTest::newRow("table") << qint64(0) << false;
        QTest::newRow("pick-up") << qint64(1) << true;
    }

    // The entries in the open list and the text on the closed box differ by a blank, "Order # A-1"
    // against "Order #A-1", and both are compared as they are. "Create new" must be the last entry
    // for a pick-up and absent from that place for a table.
    void switcherEntriesPerOrderType()
    {
        QFETCH(qint64, orderType);
        QFETCH(bool, createNew);
        start(QSize(1024, 768));
        const QString id = _t->addOrder(orderType);
        OrderScreen *screen = open(id);
        // The entries are waited for, since they may arrive after the order itself has loaded.
        QTRY_VERIFY(!screen->bar()->dropdown()->box()->entries().isEmpty());
        const auto entries = screen->bar()->dropdown()->box()->entries();
        QCOMPARE(entries.first().text, u"Order # A-1"_s);
        QCOMPARE(entries.last().text == u"Create new"_s, createNew);
        QCOMPARE(screen->bar()->dropdown()->box()->shownText(), u"Order #A-1"_s);
    }

    // Below the closed switcher, with the floor plan on: the table as staff
    // name it, its area first when it has one.
    void switcherNamesTheTableWithItsArea_data()
    {
        QTest::addColumn<QString>("areaId");
        QTest::addColumn<QString>("shown");
        QTest::newRow("table in an area") << u"a1"_s << u"Terrace - T1"_s;
        QTest::newRow("table without an area") << QString() << u"T1"_s;
    }

    void switcherNamesTheTableWithItsArea()
    {
        QFETCH(QString, areaId);
        QFETCH(QString, shown);
        start(QSize(1024, 768), Role::manager, {{u"show_floor_plan"_s, 1}});
        PosArea area;
        area.id = u"a1"_s;
        area.restaurantId = OrderTerminal::kRestaurant;
        area.name = u"Terrace"_s;
        // The area is stored in both rows of the data. The second row therefore shows that an area
        // is named because the table points to it, and not because one exists.
        insertRows(u"pos_area"_s, {area.toJsonDB()});
        PosTable table;
        table.id = u"t1"_s;
        table.restaurantId = OrderTerminal::kRestaurant;
        table.areaId = areaId;
        table.name = u"T1"_s;
        insertRows(u"pos_table"_s, {table.toJsonDB()});
        // The tables were written after the sign-in, so they have to be read explicitly before the
        // screen opens. The order is then shown for table "t1", which is this row.
        runTask(_t->tree->restaurant().getTables());
        OrderScreen *screen = open(_t->addOrder(0));
        QLabel *label = screen->bar()->dropdown()->tableLabel();
        QTRY_COMPARE(label->text(), shown);
        QVERIFY(label->isVisible());
    }

    // The column "all" is what checkWarnings(false) must give and "receiptOnly" what
    // checkWarnings(true) gives on the receipt tab. A table order follows the kitchen setting
    // alone. A delivery follows the delivery setting alone, for its kitchen warning too: with
    // delivery off and kitchen on it has none, with delivery on and kitchen off it has both.
    void warningsMatrix_data()
    {
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<bool>("deliveryWarnings");
        QTest::addColumn<bool>("kitchenWarnings");
        QTest::addColumn<bool>("unsentLine");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<QStringList>("receiptOnly");

        const QString client = u"Client is not selected"_s;
        const QString kitchen = u"Order has not been sent to the kitchen yet"_s;
        QTest::newRow("both off") << qint64(2) << false << false << true << QString() << QStringList()
                                  << QStringList();
        QTest::newRow("table, kitchen off")
            << qint64(0) << false << false << true << QString() << QStringList() << QStringList();
        QTest::newRow("table, kitchen on, unsent") << qint64(0) << false << true << true << QString()
                                                   << QStringList {kitchen} << QStringList {kitchen};
        QTest::newRow("table, kitchen on, all sent")
            << qint64(0) << false << true << false << QString() << QStringList() << QStringList();
        QTest::newRow("table, only delivery on")
            << qint64(0) << true << false << true << QString() << QStringList() << QStringList();
        QTest::newRow("delivery, delivery off, kitchen on")
            << qint64(2) << false << true << true << QString() << QStringList() << QStringList();
        QTest::newRow("delivery without client: both warnings, kitchen setting aside")
            << qint64(2) << true << false << true << QString() << QStringList {client, kitchen}
            << QStringList {kitchen};
        QTest::newRow("delivery with client") << qint64(2) << true << false << true << u"cl-1"_s
                                              << QStringList {kitchen} << QStringList {kitchen};
    }

    void warningsMatrix()
    {
        QFETCH(qint64, orderType);
        QFETCH(bool, deliveryWarnings);
        QFETCH(bool, kitchenWarnings);
        QFETCH(bool, unsentLine);
        QFETCH(QString, client);
        QFETCH(QStringList, all);
        QFETCH(QStringList, receiptOnly);
        start(QSize(1024, 768), Role::manager,
            {{u"delivery_warnings"_s, deliveryWarnings ? 1 : 0},
                {u"kitchen_warnings"_s, kitchenWarnings ? 1 : 0}});
        // One Soup whose kitchen status decides the matter: "none" counts as unsent and "isNew" as
        // already sent. An empty client leaves the delivery without a customer.
        const QString id = _t->addOrder(orderType,
            {OrderTerminal::line(u"Soup"_s, 4.5, 1,
                unsentLine ? OrderItemStatusKitchen::none : OrderItemStatusKitchen::isNew)},
            client);
        OrderScreen *screen = open(id);
        QCOMPARE(screen->checkWarnings(false), all);
        // On the receipt tab only its own warning counts.
        QCOMPARE(screen->checkWarnings(true), receiptOnly);
    }

    // Leaving with a warning asks; "Continue" stays, "Cancel" leaves. Moving
    // from the receipt to the customer tab asks only about the kitchen.
    void warningDialogButtons()
    {
        start(QSize(1024, 768), Role::manager, {{u"delivery_warnings"_s, 1}});
        const QString id = _t->addOrder(2, {OrderTerminal::line(u"Soup"_s, 4.5)});
        // Leaving the order needs a page to go to, so the orders route is registered before the
        // dialog can lead there.
        _t->window->get()->addRoute(routes::orders, [] { return new QLabel(u"orders"_s); });
        OrderScreen *screen = open(id);
        Navigator *navigator = _t->window->get();

        screen->bar()->backButton()->click();
        settle();
        QCOMPARE(navigator->overlays().size(), 1);
        OverlayRoute *dialog = navigator->overlays().first();
        QVERIFY(dialog->findChild<QLabel *>());
        const auto labels = dialog->findChildren<QLabel *>();
        // Both warnings arrive in one label, joined by a full stop and a blank, with the client
        // first.
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](QLabel *l) {
            return l->text() == u"Client is not selected. Order has not been sent to the kitchen yet"_s;
        }));
        buttonIn(dialog, u"Continue"_s)->click();
        settle();
        QTRY_VERIFY(navigator->overlays().isEmpty());
        QCOMPARE(navigator->currentPage(), screen);

        screen->tabSelected(OrderTab::customer);
        settle();
        QCOMPARE(navigator->overlays().size(), 1);
        // "Cancel" refers to the work on the order and not to the move: it lets the move go ahead,
        // so the customer tab opens. "Continue" above kept the screen where it was.
        buttonIn(navigator->overlays().first(), u"Cancel"_s)->click();
        settle();
        QTRY_COMPARE(screen->currentTab(), OrderTab::customer);

        // From the customer tab its own warning comes up.
        QCOMPARE(screen->checkWarnings(true), QStringList {u"Client is not selected"_s});
        screen->bar()->backButton()->click();
        settle();
        // By now the screen is on the customer tab, where the missing client is still a warning,
        // so going back asks again.
        QTRY_COMPARE(navigator->overlays().size(), 1);
        buttonIn(navigator->overlays().first(), u"Cancel"_s)->click();
        settle();
        QTRY_VERIFY(navigator->currentPage() != screen);
    }

    // Leaving the order refreshes what the orders screen counts, the counts
    // per order type among them.
    void leavingRefreshesTheCountsByType()
    {
        // The terminal is made by hand because the orders provider has to be in the tree before
        // the sign-in, and it gets its session after it.
        _t = std::make_unique<OrderTerminal>(QSize(1024, 768));
        auto *orders = &OrdersProvider::addTo(*_t->tree, _t->clock);
        _t->signIn(Role::manager);
        orders->setSession(_t->session);
        // The line is already sent to the kitchen, so no warning dialog stands between the back
        // button and leaving.
        OrderScreen *screen
            = open(_t->addOrder(0, {OrderTerminal::line(u"Soup"_s, 4.5, 1, OrderItemStatusKitchen::isNew)}));
        // The value of this first call is ignored: the loads are drained and the counts read
        // again, so that "before" is a settled state. Without this, a first load that finished
        // late could pass for the refresh.
        orders->countsType();
        drainLoads();
        const QMap<qint64, int> before = orders->countsType();
        // Two pick-up orders are written without telling the provider. Its counts can differ only
        // if leaving the screen makes it read them again, which the test waits for below.
        _t->addOrder(1);
        _t->addOrder(1);
        screen->bar()->backButton()->click();
        QTRY_VERIFY(orders->countsType() != before);
    }

    // 2:30 left shows 3 minutes on a 60 s tick; the tick at 1:30 switches to
    // seconds still showing 2 minutes; below a minute "59  sec(s)"; below zero
    // the countdown hides and the lock is checked once.
    void lockCountdownTicks()
    {
        FakeClock clock;
        int checks = 0;
        // 150 seconds is two and a half minutes. Whole minutes plus one are shown: 150 / 60 gives
        // 2, shown as 3, and after a further minute 90 / 60 gives 1, shown as 2.
        const QString end = clock.now().toUTC().addSecs(150).toString(Qt::ISODateWithMs);
        auto *countdown = new LockTime(end, false, clock, [&checks] { ++checks; });
        QWidget window;
        window.resize(1024, 100);
        auto *column = new QVBoxLayout(&window);
        column->addWidget(countdown);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        countdown->calcLockTime();
        QCOMPARE(countdown->shownText(), u"3 min(s)"_s);
        QCOMPARE(countdown->tick(), LockTime::Tick::minute);

        clock.advanceSecs(60);
        countdown->calcLockTime();
        QCOMPARE(countdown->tick(), LockTime::Tick::second);
        QCOMPARE(countdown->shownText(), u"2 min(s)"_s);

        clock.advanceSecs(30);
        countdown->calcLockTime();
        // Exactly 60 seconds are left here. That is still in the minute range, 60 / 60 plus one
        // giving 2, and the text changes to seconds with the next second, at 59. The two blanks in
        // that text are part of what is compared.
        QCOMPARE(countdown->shownText(), u"2 min(s)"_s);
        clock.advanceSecs(1);
        countdown->calcLockTime();
        QCOMPARE(countdown->shownText(), u"59  sec(s)"_s);
        QVERIFY(countdown->isVisible());

        // From 59 seconds left to one second past the end.
        clock.advanceSecs(60);
        countdown->calcLockTime();
        QVERIFY(countdown->isHidden());
        QCOMPARE(countdown->tick(), LockTime::Tick::none);
        // A second calculation past the end must not ask again. The callback leads to a check of
        // the lock, and repeating it on each tick would repeat that check for as long as the
        // widget lives.
        countdown->calcLockTime();
        QCOMPARE(checks, 1);
    }

    // An end time that does not parse shows no countdown at all, not even
    // for a tick, and the lock is checked at once, with no time passing.
    void unreadableLockTimeChecksAtOnce()
    {
        FakeClock clock;
        int checks = 0;
        QWidget window;
        window.resize(1024, 100);
        auto *column = new QVBoxLayout(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The parent window is already on show when the countdown is built, so a countdown that
        // appeared at first and hid later would really have been seen. The checks follow without
        // any wait in between.
        auto *countdown = new LockTime(
            u"soon"_s, true, clock, [&checks] { ++checks; }, &window);
        column->addWidget(countdown);
        QCOMPARE(checks, 1);
        QCOMPARE(countdown->tick(), LockTime::Tick::none);
        QVERIFY(countdown->shownText().isEmpty());
        QVERIFY(countdown->isHidden());
        // The constructor has already reported the unreadable time, so calculating once more must
        // leave the count at 1.
        countdown->calcLockTime();
        QCOMPARE(checks, 1);
    }

    // A long order shows its first rows at once and the rest right after:
    // every line arrives once and in order, also when the list is built again
    // (the window turning narrow and wide) before the rest have arrived.
    void longCartListsEveryLineOnceInOrder()
    {
        start(QSize(1024, 768));
        QList<PosOrderItem> lines;
        // The names carry their index, so a missing, doubled or misplaced row shows up as a
        // difference in the list and not just in its length.
        for (int i = 0; i < 60; ++i)
            lines.append(OrderTerminal::line(u"Dish %1"_s.arg(i), 2, 1));
        OrderScreen *screen = open(_t->addOrder(0, lines));
        auto *tab = screen->findChild<TabReceipt *>();
        QVERIFY(tab);
        // Reads the rows that exist at this moment. The list may be partly built, which is why the
        // comparison is retried until all 60 have arrived.
        const auto names = [tab] {
            QStringList shown;
            for (CartItemDismissable *row : tab->rows())
                shown.append(qobject_cast<CartLineRow *>(row->row())->texts().name);
            return shown;
        };
        QStringList expected;
        for (int i = 0; i < 60; ++i)
            expected.append(u"Dish %1"_s.arg(i));
        QTRY_COMPARE(names(), expected);

        QWidget *window = screen->window();
        window->resize(600, 768);
        // The window narrows: the bar never holds it at its wide width.
        QCOMPARE(window->width(), 600);
        window->resize(1024, 768);
        // Checks that the second build is still under way. If all rows were there at once, the
        // case of a list rebuilt before its rest has arrived would not be tested at all.
        QVERIFY(tab->rows().size() < 60);
        QTRY_COMPARE(names(), expected);
        // A leftover of an earlier build could still add its rows after the list was complete.
        // Events are therefore settled and the list compared once more, this time without
        // retrying.
        settle();
        QCOMPARE(names(), expected);
    }

    // Worked numbers: 2 at 4.50 make 9.00. A weighed line is already priced for its weight, so
    // 12.00 is not multiplied by 250. A line shared by two shows 8 / 2 = 4.00 as its price but
    // keeps the full 8.00 as subtotal. A discount applies to the whole line: 2 x 10 - 3 = 17.00,
    // which is 8.50 a unit.
    void priceAndSubtotalColumns_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("split");
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("shownQuantity");
        QTest::addColumn<QString>("shownPrice");
        QTest::addColumn<QString>("shownSubtotal");

        QTest::newRow("plain") << 4.5 << qint64(2) << qint64(1) << qint64(0) << 0.0 << u"2"_s << u"4.50"_s
                               << u"9.00"_s;
        QTest::newRow("weighed") << 12.0 << qint64(1) << qint64(1) << qint64(250) << 0.0 << u"250g"_s
                                 << u"12.00"_s << u"12.00"_s;
        QTest::newRow("half shares") << 8.0 << qint64(1) << qint64(2) << qint64(0) << 0.0 << u"1"_s
                                     << u"4.00"_s << u"8.00"_s;
        QTest::newRow("discounted") << 10.0 << qint64(2) << qint64(1) << qint64(0) << 3.0 << u"2"_s
                                    << u"8.50"_s << u"17.00"_s;
    }

    void priceAndSubtotalColumns()
    {
        QFETCH(double, price);
        QFETCH(qint64, quantity);
        QFETCH(qint64, split);
        QFETCH(qint64, weight);
        QFETCH(double, discount);
        start(QSize(1024, 768));
        PosOrderItem l = OrderTerminal::line(u"Dish"_s, price, quantity);
        l.split = split;
        l.weight = weight;
        l.discount = discount;
        OrderScreen *screen = open(_t->addOrder(0, {l}));
        auto *tab = screen->findChild<TabReceipt *>();
        QVERIFY(tab);
        QCOMPARE(tab->rows().size(), 1);
        auto *row = qobject_cast<CartLineRow *>(tab->rows().first()->row());
        QVERIFY(row);
        QTEST(row->texts().quantity, "shownQuantity");
        QTEST(row->texts().price, "shownPrice");
        QTEST(row->texts().subtotal, "shownSubtotal");
    }

    // A row shows its line as the engine holds it now: a reload that changes
    // only what a row shows (a print mark, a share, an option) redraws it.
    void aRowFollowsItsLine_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unchanged") << QString() << u"mark 0 | 4.50 | 9.00 | Bread"_s;
        QTest::newRow("printed on another till")
            << u"UPDATE pos_order_item SET printed = 1 WHERE name = 'Soup'"_s
            << u"mark 2 | 4.50 | 9.00 | Bread"_s;
        QTest::newRow("on its way to the kitchen")
            << u"UPDATE pos_order_item SET sent_to_print = 1 WHERE name = 'Soup'"_s
            << u"mark 1 | 4.50 | 9.00 | Bread"_s;
        QTest::newRow("shared in two") << u"UPDATE pos_order_item SET split = 2 WHERE name = 'Soup'"_s
                                       << u"mark 0 | 2.25 | 9.00 | Bread"_s;
        QTest::newRow("an option doubled") << u"UPDATE pos_order_item SET quantity = 4 WHERE name = 'Bread'"_s
                                           << u"mark 0 | 5.00 | 10.00 | Bread x 2"_s;
        QTest::newRow("an option discounted")
            << u"UPDATE pos_order_item SET discount = 0.5 WHERE name = 'Bread'"_s
            << u"mark 0 | 4.25 | 8.50 | Bread"_s;
    }

    void aRowFollowsItsLine()
    {
        QFETCH(QString, change);
        start(QSize(1024, 768));
        PosOrderItem soup = OrderTerminal::line(u"Soup"_s, 4, 2);
        // The option refers to its parent by local id, so the Soup needs one before the order is
        // stored. Without that link the Bread would be no option of the Soup.
        soup.localId = newTimeUuid();
        PosOrderItem bread = OrderTerminal::line(u"Bread"_s, 0.5, 2);
        bread.localParentId = soup.localId;
        const QString id = _t->addOrder(0, {soup, bread});
        OrderScreen *screen = open(id);
        auto *tab = screen->findChild<TabReceipt *>();
        QVERIFY(tab);
        // Puts everything a row shows into one string, so that a failure prints the whole row. The
        // option has no row of its own; should there be more or fewer rows than one, the string
        // says how many.
        const auto shown = [tab] {
            if (tab->rows().size() != 1)
                return u"%1 rows"_s.arg(tab->rows().size());
            const CartLineRow::Texts texts = qobject_cast<CartLineRow *>(tab->rows().first()->row())->texts();
            return u"mark %1 | %2 | %3 | %4"_s.arg(static_cast<int>(texts.mark))
                .arg(texts.price, texts.subtotal, texts.options.join(u", "_s));
        };
        // The unchanged row is waited for first. What is seen after the update must then come from
        // redrawing a row that was already there, not from building it for the first time.
        QTRY_COMPARE(shown(), u"mark 0 | 4.50 | 9.00 | Bread"_s);
        if (!change.isEmpty()) {
            runTask(DB::rawUpdate(change));
            runTask(_t->engine->getOrder(id, RestaurantIntegration::menuOrder));
        }
        QFETCH(QString, expected);
        QTRY_COMPARE(shown(), expected);
    }

    // The first guest puts every line into guest 1 and selects an empty
    // guest 2, which alone carries the delete button; deleting it leaves one.
    void guestsAddedAndRemoved()
    {
        start(QSize(1024, 768), Role::manager, {{u"enabled_grouping"_s, 1}});
        OrderScreen *screen = open(_t->addOrder(0, {OrderTerminal::line(u"Soup"_s, 4.5)}));
        auto *tab = screen->findChild<TabReceipt *>();
        QVERIFY(tab->addGuestButton()->isVisible());
        tab->addGuestButton()->click();
        QTRY_VERIFY(tab->findChild<QWidget *>(u"guest_2"_s));
        QVERIFY(tab->findChild<QWidget *>(u"guest_1"_s));
        QCOMPARE(_t->engine->groupNum(), 2);
        // Guest 1 holds the line, so it must not offer removal. Finding the button in guest 2
        // alone also makes sure that the click below removes the empty guest.
        QVERIFY(!tab->findChild<QWidget *>(u"guest_1"_s)->findChild<QToolButton *>(u"removeGuest"_s));
        auto *remove = tab->findChild<QWidget *>(u"guest_2"_s)->findChild<QToolButton *>(u"removeGuest"_s);
        QVERIFY(remove);
        remove->click();
        QTRY_VERIFY(!tab->findChild<QWidget *>(u"guest_2"_s));
        // Removing the guest leaves group 1 in the engine, not an order without groups, and the
        // Soup is still listed.
        QCOMPARE(_t->engine->groups(), QList<qint64> {1});
        QCOMPARE(tab->rows().size(), 1);
    }

    // With guests, each guest's header is followed by that guest's lines in
    // the order's order, however the lines of the guests interleave.
    void guestsListTheirLinesInOrder()
    {
        start(QSize(1024, 768), Role::manager, {{u"enabled_grouping"_s, 1}});
        QList<PosOrderItem> lines;
        // The guest numbers are 2, 1, 2, 1, 3. Sorted by guest with the order kept inside each,
        // they give Soup and Bread, then Wine and Cake, then Tea. Sorting by name would put Bread
        // and Cake first and fail.
        const QList<std::pair<QString, qint64>> named {
            {u"Wine"_s, 2}, {u"Soup"_s, 1}, {u"Cake"_s, 2}, {u"Bread"_s, 1}, {u"Tea"_s, 3}};
        for (const auto &[name, guest] : named) {
            PosOrderItem l = OrderTerminal::line(name, 2);
            l.grouping = guest;
            lines.append(l);
        }
        OrderScreen *screen = open(_t->addOrder(0, lines));
        _t->engine->setSplitMode(false);
        auto *tab = screen->findChild<TabReceipt *>();
        // Reads headers and rows as siblings, in the order of the list widget's children. That
        // puts both into one sequence, so a row listed under the wrong header is noticed, which
        // tab->rows() alone would not show.
        const auto listed = [tab] {
            QStringList out;
            QWidget *list = tab->findChild<QWidget *>(u"cartList"_s);
            if (!list)
                return out;
            for (QObject *child : list->children()) {
                if (child->objectName().startsWith(u"guest_"_s))
                    out.append(child->objectName());
                else if (auto *row = qobject_cast<CartItemDismissable *>(child))
                    out.append(qobject_cast<CartLineRow *>(row->row())->texts().name);
            }
            return out;
        };
        QTRY_COMPARE(listed(),
            (QStringList {u"guest_1"_s, u"Soup"_s, u"Bread"_s, u"guest_2"_s, u"Wine"_s, u"Cake"_s,
                u"guest_3"_s, u"Tea"_s}));
    }

    // Tapping another line while the editor is open shows that line.
    void theEditorFollowsTheChosenLine()
    {
        start(QSize(1024, 768));
        OrderScreen *screen
            = open(_t->addOrder(0, {OrderTerminal::line(u"Soup"_s, 4.5), OrderTerminal::line(u"Dish"_s, 7)}));
        auto *tab = screen->findChild<TabReceipt *>();
        QVERIFY(tab);
        QCOMPARE(_t->engine->items().size(), 2);
        // The two lines are copied out of the engine, so they stay valid for the comparisons even
        // if its list changes while the editor is open.
        const PosOrderItem first = _t->engine->items().at(0);
        const PosOrderItem second = _t->engine->items().at(1);
        tab->edit(first);
        auto *form = tab->findChild<OrderItemForm *>();
        QVERIFY(form);
        QCOMPARE(form->item().name, first.name);
        tab->edit(second);
        // The count is retried because the earlier form may be deleted a little later than the new
        // one appears. With a single form left, the lookup below cannot pick up the old one.
        QTRY_COMPARE(tab->findChildren<OrderItemForm *>().size(), 1);
        QCOMPARE(tab->findChild<OrderItemForm *>()->item().name, second.name);
    }

    // A bill lists the units it holds now: a reload that moves units between
    // bills of equal totals shows each unit under its new bill.
    void splitBillsFollowTheirUnits()
    {
        start(QSize(1024, 768));
        PosOrderItem soup = OrderTerminal::unitLine(u"Soup"_s, 5);
        soup.localId = newTimeUuid();
        PosOrderItem bread = OrderTerminal::unitLine(u"Bread"_s, 5);
        bread.localId = newTimeUuid();
        const QString id = _t->addOrder(0, {soup, bread});
        runTask(DB::rawUpdate(u"UPDATE pos_order SET split_person = 2, split_type = 0 WHERE id = ?"_s, {id}));
        qint64 person = 1;
        // Gives Soup to person 1 and Bread to person 2. A split points to its line by local id,
        // which is why both lines were given one before the order was stored.
        for (const PosOrderItem &l : {soup, bread}) {
            PosOrderSplit split;
            split.restaurantId = OrderTerminal::kRestaurant;
            split.orderId = id;
            split.person = person++;
            split.localId = newTimeUuid();
            split.localItemId = l.localId;
            runTask(DB::insert(u"pos_order_split"_s, split.toJsonDB()));
        }
        OrderScreen *screen = open(id);
        auto *tab = screen->findChild<TabReceipt *>();
        QVERIFY(tab);
        // Returns the first cell of the first unit on bill 1, or an empty string while the bill or
        // its units are not there yet. This makes it fit for retrying.
        const auto firstBill = [tab]() -> QString {
            auto *bill = tab->findChild<SplitItem *>(u"splitItem_1"_s);
            return bill && !bill->unitRows().isEmpty() ? bill->unitRows().first().first() : QString();
        };
        QTRY_COMPARE(firstBill(), u"Soup"_s);
        // Swaps the two persons in one statement: 3 - 1 = 2 and 3 - 2 = 1. Two separate updates
        // would first put both units under the same person.
        runTask(DB::rawUpdate(u"UPDATE pos_order_split SET person = 3 - person WHERE order_id = ?"_s, {id}));
        runTask(_t->engine->getOrder(id, RestaurantIntegration::menuOrder));
        QTRY_COMPARE(firstBill(), u"Bread"_s);
    }

    // Guests appear when a settings download switches them on, with the
    // order open.
    void guestsFollowTheSettings()
    {
        TabReceipt *tab = openAGuestsLineWithGroupingOff();
        QVERIFY(tab);
        QVERIFY(!tab->addGuestButton()->isVisible());
        QVERIFY(!tab->findChild<QWidget *>(u"guest_1"_s));
        runTask(DB::rawUpdate(u"UPDATE pos_config SET enabled_grouping = 1"_s));
        runTask(_t->tree->restaurant().getPosConfig());
        QTRY_VERIFY(tab->findChild<QWidget *>(u"guest_1"_s));
        QVERIFY(tab->addGuestButton()->isVisible());
    }

    // The line's guest number must not hide it: with the setting off there is no guest block, and
    // the line is still listed as a plain row.
    void noGuestsWithGroupingOff()
    {
        TabReceipt *tab = openAGuestsLineWithGroupingOff();
        QVERIFY(tab);
        QVERIFY(!tab->addGuestButton()->isVisible());
        QVERIFY(!tab->findChild<QWidget *>(u"guest_1"_s));
        QCOMPARE(tab->rows().size(), 1);
    }

    // A guest's lines are guarded as the plain list's: nothing is swiped
    // away from a split, paid or outside-channel order, nor a paid line.
    void swipeGuards_data()
    {
        QTest::addColumn<bool>("guests");
        QTest::addColumn<QString>("orderChange");
        QTest::addColumn<bool>("linePaid");
        QTest::addColumn<bool>("swipe");
        for (const bool guests : {false, true}) {
            const char *list = guests ? "guest block" : "plain list";
            QTest::addRow("%s, open order", list) << guests << QString() << false << true;
            QTest::addRow("%s, paid line", list) << guests << QString() << true << false;
            QTest::addRow("%s, split order", list) << guests << u"split_person = 2"_s << false << false;
            QTest::addRow("%s, paid order", list) << guests << u"status = 3"_s << false << false;
            QTest::addRow("%s, outside channel", list)
                << guests << u"external_system = 'marketplace'"_s << false << false;
        }
    }

    void swipeGuards()
    {
        QFETCH(bool, guests);
        QFETCH(QString, orderChange);
        QFETCH(bool, linePaid);
        start(QSize(1024, 768), Role::manager, {{u"enabled_grouping"_s, guests ? 1 : 0}});
        PosOrderItem l = OrderTerminal::line(u"Soup"_s, 4.5);
        l.grouping = guests ? 1 : 0;
        if (linePaid)
            l.status = OrderItemStatus::paid;
        const QString id = _t->addOrder(0, {l});
        if (!orderChange.isEmpty())
            runTask(DB::rawUpdate(u"UPDATE pos_order SET "_s + orderChange + u" WHERE id = ?"_s, {id}));
        OrderScreen *screen = open(id);
        // The cart, not the bills of a split order.
        _t->engine->setSplitMode(false);
        auto *tab = screen->findChild<TabReceipt *>();
        QTRY_COMPARE(tab->rows().size(), 1);
        // Makes sure that the row really runs in the list its name speaks of. Without it, the
        // guest rows could pass on the plain list and leave the guest block untested.
        QCOMPARE(tab->findChild<QWidget *>(u"guest_1"_s) != nullptr, guests);
        QTEST(tab->rows().first()->canSwipe(), "swipe");
    }

    // A swiped line: a waiter under the PIN rule is asked for an approver's
    // PIN and the line goes without a further question; anyone else gets the
    // question, where "No" keeps the line.
    void swipeDeleteAsksThePinOrTheQuestion_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<int>("passRemove");
        QTest::addColumn<QString>("answer"); // a PIN, "Yes" or "No"
        QTest::addColumn<bool>("removed");
        QTest::newRow("waiter, PIN rule") << Role::waiter << 100 << u"4444"_s << true;
        QTest::newRow("waiter, no PIN rule") << Role::waiter << 0 << u"Yes"_s << true;
        QTest::newRow("manager, PIN rule, yes") << Role::manager << 100 << u"Yes"_s << true;
        QTest::newRow("manager, no") << Role::manager << 100 << u"No"_s << false;
    }

    // The same swipe is answered in two ways, told apart by the first character of the answer: a
    // digit means a PIN to type, anything else the text of a button to click. The result is then
    // checked in the engine, in the list and in the database.
    void swipeDeleteAsksThePinOrTheQuestion()
    {
        QFETCH(Role, role);
        QFETCH(int, passRemove);
        QFETCH(QString, answer);
        QFETCH(bool, removed);
        // start() cannot pass further users, and the approver has to be known at the sign-in, so
        // the terminal is made here. The approver is a manager of the same restaurant; the PIN
        // typed in the waiter's row is this user's and not the waiter's.
        _t = std::make_unique<OrderTerminal>(QSize(1024, 768));
        PosUser approver(u"m-1"_s, u"Marta"_s, Role::manager, 1);
        approver.pin = u"4444"_s;
        approver.restaurantIds = {OrderTerminal::kRestaurant};
        approver.syncDate = 1;
        _t->signIn(role, {{u"pass_remove_product"_s, passRemove}}, {approver});
        OrderScreen *screen = open(
            _t->addOrder(0, {OrderTerminal::line(u"Soup"_s, 4.5), OrderTerminal::line(u"Tea"_s, 2.0)}));
        auto *tab = screen->findChild<TabReceipt *>();
        QCOMPARE(tab->rows().size(), 2);
        tab->rows().first()->completeSwipe();
        settle();
        Navigator *navigator = _t->window->get();
        QTRY_COMPARE(navigator->overlays().size(), 1);
        OverlayRoute *dialog = navigator->overlays().first();
        if (answer.front().isDigit()) {
            auto *form = dialog->findChild<PassForm *>();
            QVERIFY(form);
            QCOMPARE(qobject_cast<FormDialogRoute *>(dialog)->title(), u"Enter authorization PIN"_s);
            // The form may still be loading when the dialog opens, so typing waits until it is
            // ready. Keys pressed before that could be lost.
            QTRY_VERIFY(form->isVisible() && !form->loading());
            typePin(form->pad(), answer);
        } else {
            const auto labels = dialog->findChildren<QLabel *>();
            QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                [](QLabel *l) { return l->text() == u"Are you sure you wish to delete order item?"_s; }));
            buttonIn(dialog, answer)->click();
        }
        QTRY_VERIFY(navigator->overlays().isEmpty());
        // The case "No" expects two lines, which is already true when the dialog closes. That is
        // why the tab's busy state is waited for before the rows and the database are compared.
        QTRY_COMPARE(_t->engine->items().size(), removed ? 1 : 2);
        QTRY_VERIFY(!tab->busy());
        QCOMPARE(tab->rows().size(), removed ? 1 : 2);
        // Nothing else was asked on the way.
        QVERIFY(navigator->overlays().isEmpty());
        QCOMPARE(runTask(DB::query(u"pos_order_item"_s)).size(), removed ? 1 : 2);
    }

    // "Create new" on a pick-up order: two quick choices make one order,
    // and the screen is replaced by the new order's.
    void createNewInTheSwitcher()
    {
        start(QSize(1024, 768));
        const QString id = _t->addOrder(1, {OrderTerminal::line(u"Soup"_s, 4.5)});
        int created = 0;
        std::optional<OrderScreenArg> shown;
        _t->window->get()->addRoute<OrderScreenArg>(routes::order, [&shown](const OrderScreenArg &arg) {
            shown = arg;
            return new QLabel(u"next order"_s);
        });
        // Counts the creations and then runs a small query. The query is what makes the call stop
        // at the closed gate, so that the first creation is still going when the second choice is
        // made.
        OrderScreen *screen = open(id, std::nullopt, [&created](OrderCalls &calls) {
            calls.createOrder = [&created](qint64 orderType, QString tableId) -> QCoro::Task<QString> {
                ++created;
                co_await DB::rawQuery({}, u"SELECT 1"_s);
                co_return u"o-new-%1-%2"_s.arg(orderType).arg(tableId);
            };
        });
        OrderDropdown *dropdown = screen->bar()->dropdown();
        // The database holds the first creation until both choices are made.
        DbGate gate;
        // An empty value stands for the "Create new" entry. The dropdown must be busy as soon as
        // the call returns, before the creation has finished, because that is what turns the
        // second choice away.
        QCoro::Task<> first = dropdown->onChanged(QString());
        QVERIFY(dropdown->busy());
        QCoro::Task<> second = dropdown->onChanged(QString());
        // The second choice is run to its end while the gate is still closed. It can finish there
        // only by doing no database work, and the counter below confirms that it created nothing.
        runTask(std::move(second));
        gate.open();
        runTask(std::move(first));
        QCOMPARE(created, 1);
        QTRY_VERIFY(shown.has_value());
        QCOMPARE(shown->id, u"o-new-1-t1"_s);
        QCOMPARE(shown->tableId, u"t1"_s);
        QVERIFY(!shown->tab.has_value());
    }

    // The subtotal block of the whole order, closed and open.
    void subtotalBlock_data()
    {
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<double>("discount");
        QTest::addColumn<bool>("taxed");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("plain table order")
            << qint64(0) << 0.0 << false << u"Subtotal 9.00"_s << QStringList();
        QTest::newRow("delivery at no charge")
            << qint64(2) << 0.0 << false << u"Subtotal 9.00 * Delivery 0.00"_s
            << QStringList {u"Delivery|0.00 EUR"_s};
        QTest::newRow("a line's discount") << qint64(0) << 3.0 << false << u"Subtotal 9.00 * Discount 3.00"_s
                                           << QStringList {u"Discount|3.00 EUR"_s};
        QTest::newRow("a tax") << qint64(0) << 0.0 << true << u"Subtotal 9.00 * VAT 10.0%"_s
                               << QStringList {u"VAT, 10.0%|0.82 EUR"_s};
    }

    void subtotalBlock()
    {
        QFETCH(qint64, orderType);
        QFETCH(double, discount);
        QFETCH(bool, taxed);
        start(QSize(1024, 768));
        PosOrderItem l = OrderTerminal::line(u"Soup"_s, 4.5, 2);
        l.discount = discount;
        if (taxed) {
            PosTaxData vat;
            vat.id = 1;
            vat.name = u"VAT"_s;
            vat.taxType = TaxType::valueAdded;
            vat.percent = 10;
            l.taxData = {vat};
        }
        // Called after discount and tax data have been set and before the order is stored, since
        // it works from both and the stored line has to carry the result.
        l.calculateTax();
        OrderScreen *screen = open(_t->addOrder(orderType, {l}));
        auto *subtotal = screen->findChild<CartSubtotal *>();
        QVERIFY(subtotal);
        QTEST(subtotal->titleText(), "closed");
        subtotal->toggle();
        QVERIFY(subtotal->isExpanded());
        // Once open, the title gives just the amount, as the rows below now carry what the closed
        // title summed up in words.
        QCOMPARE(subtotal->titleText(), u"Subtotal: 9.00 EUR"_s);
        QTEST(subtotal->rowTexts(), "rows");
    }

    // "close" tells whether the main button closes the order instead of taking payment, "enabled"
    // whether it can be pressed and "handler" whether an action is attached. The last two differ
    // for an order without lines, which is disabled but keeps its handler. A waiter who may not
    // take payment gets neither, and the same setting leaves a manager unaffected.
    void payAndCloseMatrix_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("forbidWaiterPay");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("handler");

        QTest::newRow("unpaid with a line")
            << Role::manager << false << false << true << 1024 << false << true << true;
        QTest::newRow("no lines") << Role::manager << false << false << false << 1024 << false << false
                                  << true;
        QTest::newRow("paid") << Role::manager << false << true << true << 1024 << true << true << true;
        QTest::newRow("waiter, pay forbidden")
            << Role::waiter << true << false << true << 1024 << false << false << false;
        QTest::newRow("manager, waiters' pay forbidden")
            << Role::manager << true << false << true << 1024 << false << true << true;
        QTest::newRow("narrow unpaid")
            << Role::manager << false << false << true << 699 << false << true << true;
    }

    void payAndCloseMatrix()
    {
        QFETCH(Role, role);
        QFETCH(bool, forbidWaiterPay);
        QFETCH(bool, paid);
        QFETCH(bool, withLine);
        QFETCH(int, width);
        start(QSize(width, 768), role, {{u"forbid_waiter_pay"_s, forbidWaiterPay ? 1 : 0}});
        QList<PosOrderItem> lines;
        if (withLine)
            lines.append(OrderTerminal::line(u"Soup"_s, 4.5));
        const QString id = _t->addOrder(0, lines);
        // Status 3 is the paid state here, the same value that theRouteCallsReachTheEngine finds
        // after closeOrder(). It is written before the screen opens, so the footer is built for a
        // paid order from the start.
        if (paid)
            runTask(DB::rawUpdate(u"UPDATE pos_order SET status = 3 WHERE id = ?"_s, {id}));
        OrderScreen *screen = open(id);
        CartFooter *footer = screen->findChild<CartFooter *>();
        QVERIFY(footer);
        QTEST(footer->mainIsClose(), "close");
        QTEST(footer->mainButton()->isEnabled(), "enabled");
        QTEST(footer->mainHasHandler(), "handler");
        if (!paid && width >= 700)
            QCOMPARE(footer->mainButton()->text(), withLine ? u"Pay 4.50 EUR"_s : u"Pay 0.00 EUR"_s);
        // In a narrow window the menu is not shown beside the receipt, so the footer offers its
        // own button for adding products.
        QCOMPARE(footer->addProductButton()->isVisible(), width < 700);
    }

    // The route's calls reach the order engine: a line goes, then the order
    // is closed.
    void theRouteCallsReachTheEngine()
    {
        start(QSize(1024, 768));
        const QString id
            = _t->addOrder(0, {OrderTerminal::line(u"Soup"_s, 4.5), OrderTerminal::line(u"Tea"_s, 2.0)});
        open(id);
        QCOMPARE(_t->engine->items().size(), 2);
        const OrderCalls calls = engineOrderCalls(*_t->tree);
        QVERIFY(runTask(calls.clcDismiss(_t->engine->items().first())));
        QCOMPARE(_t->engine->items().size(), 1);
        runTask(calls.closeOrder());
        const QList<Row> order
            = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {id}}));
        QCOMPARE(order.size(), 1);
        QCOMPARE(order.first().value(u"status"_s).toInt(), 3);
        QCOMPARE(
            runTask(DB::query(u"pos_order_item"_s, {.where = u"order_id = ?"_s, .whereArgs = {id}})).size(),
            1);
    }

    // The card's number is stored as nine digits in a row. Dashes and blanks between the groups
    // are both accepted, and what follows the third group is ignored, so "123-456-789-00" still
    // finds 123456789.
    void scanningACardBindsTheCustomer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("dashes") << u"123-456-789"_s;
        QTest::newRow("blanks") << u"123 456 789"_s;
        QTest::newRow("longer text") << u"123-456-789-00"_s;
    }

    void scanningACardBindsTheCustomer()
    {
        QFETCH(QString, typed);
        start(QSize(1024, 768));
        // The setting is stored before the screen opens and the scanner is then waited for, since
        // keys typed while it is not enabled would be no scan.
        insertRows(u"pos_params"_s, {{{u"name"_s, u"scanner_enabled"_s}, {u"value"_s, u"true"_s}}});
        PosClient client;
        client.id = u"client-9"_s;
        client.restaurantId = OrderTerminal::kRestaurant;
        client.number = u"123456789"_s;
        insertRows(u"pos_client"_s, {client.toJsonDB()});
        OrderScreen *screen = open(_t->addOrder(0, {OrderTerminal::line(u"Soup"_s, 4.5)}));
        QTRY_VERIFY(screen->scanner()->enabled());
        screen->window()->activateWindow();
        screen->setFocus();
        QTest::keyClicks(screen, typed);
        QTest::keyClick(screen, Qt::Key_Return);
        // Compares the whole list, so the client must have been bound exactly once. The screen
        // then moves to the customer tab by itself.
        QTRY_COMPARE(_boundClients, QStringList {u"client-9"_s});
        QTRY_COMPARE(screen->currentTab(), OrderTab::customer);
    }

    // Product codes: seven or more letters, digits, dashes or underscores
    // up to the first other character; shorter scans, and every scan on a
    // split order, are dropped.
    void scanningAPluAddsTheProduct_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("plu");
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("added");
        QTest::newRow("seven digits") << u"1234567"_s << u"1234567"_s << false << true;
        QTest::newRow("a blank ends the code") << u"1234567 89"_s << u"1234567"_s << false << true;
        QTest::newRow("nine digits are no card") << u"123456789"_s << u"123456789"_s << false << true;
        QTest::newRow("letters and dashes") << u"AB-12_cd"_s << u"AB-12_cd"_s << false << true;
        QTest::newRow("six characters") << u"123456"_s << u"123456"_s << false << false;
        QTest::newRow("split order") << u"1234567"_s << u"1234567"_s << true << false;
    }

    void scanningAPluAddsTheProduct()
    {
        QFETCH(QString, typed);
        QFETCH(QString, plu);
        QFETCH(bool, split);
        QFETCH(bool, added);
        start(QSize(1024, 768));
        insertRows(u"pos_params"_s, {{{u"name"_s, u"scanner_enabled"_s}, {u"value"_s, u"true"_s}}});
        const QString root = QStringView(kZeroUuid).toString();
        // The product stands in a category, as in a real menu. It gets the row's plu even when the
        // scan is to be dropped, so a missing line is due to the scan being refused and not to an
        // unknown product.
        insertRows(u"pos_menu"_s,
            {{{u"id"_s, u"cat"_s}, {u"restaurant_id"_s, OrderTerminal::kRestaurant}, {u"parent_id"_s, root},
                 {u"name"_s, u"Drinks"_s}},
                {{u"id"_s, u"cola"_s}, {u"restaurant_id"_s, OrderTerminal::kRestaurant},
                    {u"parent_id"_s, u"cat"_s}, {u"name"_s, u"Cola"_s}, {u"price"_s, 2.5}, {u"plu"_s, plu}}});
        const QString id = _t->addOrder(0);
        if (split)
            runTask(DB::rawUpdate(u"UPDATE pos_order SET split_person = 2 WHERE id = ?"_s, {id}));
        OrderScreen *screen = open(id);
        QTRY_VERIFY(screen->scanner()->enabled());
        screen->setFocus();
        QTest::keyClicks(screen, typed);
        QTest::keyClick(screen, Qt::Key_Return);
        if (added) {
            QTRY_COMPARE(_t->engine->items().size(), 1);
            QCOMPARE(_t->engine->items().first().name, u"Cola"_s);
        } else {
            // Nothing can be waited for when nothing should happen. Events and loads are run until
            // they are done instead, so that a scan taken by mistake would have had time to add
            // its line.
            settle();
            drainLoads();
            settle();
            QVERIFY(_t->engine->items().isEmpty());
        }
        QTRY_VERIFY(!screen->scanner()->busy());
        // No row may bind a client, not even the one with nine digits.
        QVERIFY(_boundClients.isEmpty());
    }

    // A scanned product that needs more opens the menu's own forms: the
    // weight prompt (the line is priced by the grams entered), or the
    // modifiers, as a dialog in a wide window and as "/menu-add" in a
    // narrow one; the scan is over once they open.
    void scanningOpensTheMenuForms_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("weighed");
        QTest::newRow("weighed") << 1024 << true;
        QTest::newRow("modifiers, wide") << 1024 << false;
        QTest::newRow("modifiers, narrow") << 699 << false;
    }

    // The product asks either for a weight or for modifiers, never both here, as the two flags are
    // set opposite to each other. It has no line in the order until its form is confirmed, and the
    // three branches check which form came up and where.
    void scanningOpensTheMenuForms()
    {
        QFETCH(int, width);
        QFETCH(bool, weighed);
        start(QSize(width, 768));
        insertRows(u"pos_params"_s, {{{u"name"_s, u"scanner_enabled"_s}, {u"value"_s, u"true"_s}}});
        const QString root = QStringView(kZeroUuid).toString();
        PosMenu category;
        category.id = u"cat"_s;
        category.restaurantId = OrderTerminal::kRestaurant;
        category.parentId = root;
        category.name = u"Fish"_s;
        PosMenu product;
        product.id = u"prawns"_s;
        product.restaurantId = OrderTerminal::kRestaurant;
        product.parentId = category.id;
        product.name = u"Prawns"_s;
        product.price = 12;
        product.plu = u"1234567"_s;
        product.isWeight = weighed;
        product.withOption = !weighed;
        insertRows(u"pos_menu"_s, {category.toJsonDB(), product.toJsonDB()});
        // Filled by the route below with the argument it is opened with. It stays empty unless the
        // narrow layout navigates there, which the last branch waits for.
        std::optional<MenuAddScreenArg> pushed;
        _t->window->get()->addRoute<MenuAddScreenArg>(
            routes::menuAdd, [&pushed](const MenuAddScreenArg &arg) {
                pushed = arg;
                return new QLabel(u"menu add"_s);
            });
        OrderScreen *screen = open(_t->addOrder(0));
        QTRY_VERIFY(screen->scanner()->enabled());
        screen->setFocus();
        QTest::keyClicks(screen, u"1234567"_s);
        QTest::keyClick(screen, Qt::Key_Return);
        Navigator *navigator = _t->window->get();
        if (weighed) {
            QTRY_COMPARE(navigator->overlays().size(), 1);
            auto *form = navigator->overlays().first()->findChild<MenuWeightForm *>();
            QVERIFY(form);
            // The prompt keeps the scan going.
            QVERIFY(screen->scanner()->busy());
            for (const QString &key : {u"2"_s, u"5"_s, u"0"_s})
                form->pressKey(key);
            form->pressContinue();
            QTRY_COMPARE(_t->engine->items().size(), 1);
            QCOMPARE(_t->engine->items().first().weight, 250);
            // The menu price counts for 100 grams: 12 x 250 / 100 = 30.00. The line stores this
            // amount as its price, next to the weight of 250.
            QCOMPARE(_t->engine->items().first().price, 30.0);
        } else if (width >= 700) {
            QTRY_COMPARE(navigator->overlays().size(), 1);
            auto *form = navigator->overlays().first()->findChild<MenuAddForm *>();
            QVERIFY(form);
            QCOMPARE(qobject_cast<FormDialogRoute *>(navigator->overlays().first())->title(),
                u"Prawns - Modifiers"_s);
        } else {
            QTRY_VERIFY(pushed.has_value());
            QCOMPARE(pushed->menu.id, u"prawns"_s);
            QVERIFY(pushed->optionId.isEmpty());
        }
        QTRY_VERIFY(!screen->scanner()->busy());
    }

    // The order's body (the scanner with it) is built again under a scan's
    // prompt (another tab chosen, the order read again): what the staff
    // confirm goes on without the scanner, to the order scanned for and to
    // no other.
    void aConfirmedScanOutlivesTheScanner_data()
    {
        QTest::addColumn<bool>("weighed");
        QTest::addColumn<bool>("customPrice");
        QTest::addColumn<bool>("withOption");
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<bool>("elsewhere"); // another order opened under the prompt
        QTest::addColumn<QStringList>("typed"); // into the first prompt
        QTest::addColumn<QString>("then"); // "line", "dialog", "nothing" or a refusal's text
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<double>("price");
        const QStringList grams {u"2"_s, u"5"_s, u"0"_s};
        QTest::newRow("weight, scanner rebuilt")
            << true << false << false << true << false << grams << u"line"_s << qint64(250) << 30.0;
        QTest::newRow("price, scanner rebuilt")
            << false << true << false << true << false << QStringList {u"8"_s, u"."_s, u"7"_s, u"5"_s}
            << u"line"_s << qint64(0) << 8.75;
        QTest::newRow("weight, then the price prompt over the window")
            << true << true << false << true << false << grams << u"line"_s << qint64(250) << 50.0;
        QTest::newRow("weight, then the modifiers dialog")
            << true << false << true << true << false << grams << u"dialog"_s << qint64(250) << 0.0;
        QTest::newRow("another order opened under the prompt")
            << true << false << false << false << true << grams << u"nothing"_s << qint64(0) << 0.0;
        QTest::newRow("another order opened, scanner rebuilt")
            << true << false << false << true << true << grams << u"nothing"_s << qint64(0) << 0.0;
        // A refusal once the scanner is gone is told on the page then shown.
        QTest::newRow("a refused weight, scanner rebuilt")
            << true << false << false << true << false
            << QStringList {u"2"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}
            << u"The weight must be from 1 to 1000000 grams"_s << qint64(0) << 0.0;
    }

    void aConfirmedScanOutlivesTheScanner()
    {
        QFETCH(bool, weighed);
        QFETCH(bool, customPrice);
        QFETCH(bool, withOption);
        QFETCH(bool, rebuilt);
        QFETCH(bool, elsewhere);
        QFETCH(QStringList, typed);
        QFETCH(QString, then);
        QFETCH(qint64, weight);
        QFETCH(double, price);
        start(QSize(1024, 768));
        insertRows(u"pos_params"_s, {{{u"name"_s, u"scanner_enabled"_s}, {u"value"_s, u"true"_s}}});
        PosMenu category;
        category.id = u"cat"_s;
        category.restaurantId = OrderTerminal::kRestaurant;
        category.parentId = QStringView(kZeroUuid).toString();
        category.name = u"Fish"_s;
        // Copies the category for the restaurant id and then sets what differs. The parent has to
        // be changed as well, or the product would be a category's sibling instead of its content.
        PosMenu product = category;
        product.id = u"prawns"_s;
        product.parentId = category.id;
        product.name = u"Prawns"_s;
        product.price = customPrice ? 0 : 12;
        product.plu = u"1234567"_s;
        product.isWeight = weighed;
        product.isCustomPrice = customPrice;
        product.withOption = withOption;
        insertRows(u"pos_menu"_s, {category.toJsonDB(), product.toJsonDB()});
        runTask(_t->tree->restaurant().getMenu());
        const QString id = _t->addOrder(0);
        OrderScreen *screen = open(id);
        QTRY_VERIFY(screen->scanner()->enabled());
        // A guarded pointer, so that the test can wait for this scanner to be destroyed.
        // screen->scanner() would not do for that, as it may give a new one after the rebuild.
        QPointer<BarcodeScanner> scanner = screen->scanner();
        screen->setFocus();
        QTest::keyClicks(screen, u"1234567"_s);
        QTest::keyClick(screen, Qt::Key_Return);
        Navigator *navigator = _t->window->get();
        QTRY_COMPARE(navigator->overlays().size(), 1);
        if (rebuilt) {
            // Choosing another tab rebuilds the body while the prompt is open. The order has no
            // lines yet, so no kitchen warning comes in the way of the change.
            screen->tabSelected(OrderTab::customer);
            QTRY_VERIFY(!scanner);
            QTRY_VERIFY(!screen->loading());
        }
        QString other;
        if (elsewhere) {
            other = _t->addOrder(0);
            // The engine switches to another order while the prompt still belongs to the first.
            // The confirmed weight must then end up in neither of them.
            runTask(_t->engine->getOrder(other, RestaurantIntegration::menuOrder, true, u"t2"_s));
            QCOMPARE(_t->engine->orderId(), other);
        }
        // The prompt on show (one closed a moment ago may still be there).
        const auto shown = [navigator]() -> MenuKeypadPrompt * {
            const auto prompts = navigator->findChildren<MenuKeypadPrompt *>();
            for (MenuKeypadPrompt *prompt : prompts) {
                if (prompt->isVisible())
                    return prompt;
            }
            return nullptr;
        };
        // Works on whichever prompt is visible at the time, so the same steps serve the weight and
        // the price. A failed check in here leaves only this lambda; the test itself goes on to
        // its next check.
        const auto type = [shown](const QStringList &keys) {
            MenuKeypadPrompt *prompt = shown();
            QVERIFY(prompt);
            for (const QString &key : keys)
                prompt->pressKey(key);
            prompt->pressContinue();
        };
        if (weighed) {
            type(typed);
            if (customPrice) {
                // The price prompt follows the weight prompt, and the cast waits for the right
                // kind. Typing straight away could reach the weight prompt that is just closing.
                QTRY_VERIFY(qobject_cast<MenuPriceForm *>(shown()));
                type({u"2"_s, u"0"_s});
            }
        } else {
            type(typed);
        }
        // Reads the stored lines of one order directly. The engine holds the lines of its current
        // order alone, so a line written to the wrong order would go unnoticed without this.
        const auto storedOf = [](const QString &order) {
            return runTask(
                DB::query(u"pos_order_item"_s, {.where = u"order_id = ?"_s, .whereArgs = {order}}));
        };

        const bool refused = then != u"line" && then != u"dialog" && then != u"nothing";
        if (refused) {
            QTRY_VERIFY(SnackBar::current(navigator));
            QCOMPARE(SnackBar::current(navigator)->text(), then);
        }
        if (then == u"nothing" || refused) {
            settle();
            drainLoads();
            settle();
            QVERIFY(_t->engine->items().isEmpty());
            QVERIFY(storedOf(id).isEmpty());
            QVERIFY(storedOf(other).isEmpty());
        } else if (then == u"dialog") {
            QTRY_VERIFY(navigator->findChild<MenuAddForm *>());
            auto *form = navigator->findChild<MenuAddForm *>();
            auto *route = qobject_cast<FormDialogRoute *>(OverlayRoute::enclosing(form));
            QVERIFY(route);
            QCOMPARE(route->title(), u"Prawns - Modifiers"_s);
            // The weight typed in the first prompt must have reached the modifiers form. No line
            // is added yet, neither in memory nor in the database, since this dialog still has to
            // be confirmed.
            QCOMPARE(form->line(form->currentKey()).weight, weight);
            QVERIFY(_t->engine->items().isEmpty());
            QVERIFY(storedOf(id).isEmpty());
        } else {
            QTRY_COMPARE(_t->engine->items().size(), 1);
            const PosOrderItem line = _t->engine->items().first();
            QCOMPARE(line.menuId, u"prawns"_s);
            QCOMPARE(line.weight, weight);
            QCOMPARE(line.price, price);
            // One line of quantity 1 without discount, so the order's total equals the line's
            // price.
            QCOMPARE(_t->engine->total(), price);
            QTRY_COMPARE(storedOf(id).size(), 1);
            const Row row = storedOf(id).first();
            QCOMPARE(row.value(u"weight"_s).toLongLong(), weight);
            QCOMPARE(row.value(u"price"_s).toDouble(), price);
            QCOMPARE(row.value(u"quantity"_s).toLongLong(), 1);
        }
        // After a rebuild the screen may have no scanner, for example on the customer tab, and
        // that counts as finished too.
        QTRY_VERIFY(!screen->scanner() || !screen->scanner()->busy());
    }

    // A scanned option of a product that takes only options is added at
    // once as one line of its parent, named after both; under a parent
    // that takes no options the scan is dropped.
    void scanningAnOptionAddsItsParentsLine_data()
    {
        QTest::addColumn<bool>("withOption");
        QTest::newRow("the parent takes options") << true;
        QTest::newRow("the parent takes none") << false;
    }

    void scanningAnOptionAddsItsParentsLine()
    {
        QFETCH(bool, withOption);
        start(QSize(1024, 768));
        insertRows(u"pos_params"_s, {{{u"name"_s, u"scanner_enabled"_s}, {u"value"_s, u"true"_s}}});
        const QString root = QStringView(kZeroUuid).toString();
        PosMenu category;
        category.id = u"cat"_s;
        category.restaurantId = OrderTerminal::kRestaurant;
        category.parentId = root;
        category.name = u"Drinks"_s;
        // Each record is copied from the one before, so fields that must not be inherited are set
        // again. For the option this concerns withOption, which would otherwise come over from the
        // parent, and its plu, which the parent does not have.
        PosMenu parent = category;
        parent.id = u"juice"_s;
        parent.parentId = category.id;
        parent.name = u"Juice"_s;
        parent.price = 3;
        parent.withOption = withOption;
        PosMenu option = parent;
        option.id = u"orange"_s;
        option.parentId = parent.id;
        option.name = u"Orange"_s;
        option.price = 3.5;
        option.isOption = true;
        option.withOption = false;
        option.plu = u"7654321"_s;
        insertRows(u"pos_menu"_s, {category.toJsonDB(), parent.toJsonDB(), option.toJsonDB()});
        // The order screen's menu has been read by the time a scan comes.
        runTask(_t->tree->restaurant().getMenu());
        OrderScreen *screen = open(_t->addOrder(0));
        QTRY_VERIFY(screen->scanner()->enabled());
        screen->setFocus();
        QTest::keyClicks(screen, u"7654321"_s);
        QTest::keyClick(screen, Qt::Key_Return);
        if (withOption) {
            QTRY_COMPARE(_t->engine->items().size(), 1);
            const PosOrderItem line = _t->engine->items().first();
            QCOMPARE(line.name, u"Juice Orange"_s);
            // The line costs the option's own 3.50, not the parent's 3.00 and not the two added up
            // to 6.50. The parent's part is the name, and menuSubId remembers which option was
            // scanned.
            QCOMPARE(line.price, 3.5);
            QCOMPARE(line.menuSubId, u"orange"_s);
        } else {
            // A dropped scan leaves no sign to wait for, so pending work is run to its end before
            // the order is checked to be empty.
            settle();
            drainLoads();
            settle();
            QVERIFY(_t->engine->items().isEmpty());
        }
        QTRY_VERIFY(!screen->scanner()->busy());
    }

    // Keys typed into a text field belong to the field, card or not.
    void typingIntoAFieldIsNoScan()
    {
        start(QSize(1024, 768));
        insertRows(u"pos_params"_s, {{{u"name"_s, u"scanner_enabled"_s}, {u"value"_s, u"true"_s}}});
        PosClient client;
        client.id = u"client-9"_s;
        client.restaurantId = OrderTerminal::kRestaurant;
        client.number = u"123456789"_s;
        insertRows(u"pos_client"_s, {client.toJsonDB()});
        OrderScreen *screen = open(_t->addOrder(0, {OrderTerminal::line(u"Soup"_s, 4.5)}));
        QTRY_VERIFY(screen->scanner()->enabled());
        // The field is placed inside the screen's body, where the scanner could see its keys. A
        // field in another window would prove nothing.
        auto *field = new QLineEdit(screen->body());
        field->show();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, u"123-456-789"_s);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        drainLoads();
        settle();
        QCOMPARE(field->text(), u"123-456-789"_s);
        QVERIFY(_boundClients.isEmpty());
        QVERIFY(!screen->scanner()->busy());
    }

    // Digits become stars except for the last three, and the dashes stay, so a log entry still
    // shows the shape of the scan and its ending but not the whole card number.
    void scanMasksTheCardInTheLog() { QCOMPARE(BarcodeScanner::masked(u"123-456-789"_s), u"***-***-789"_s); }
};

QTEST_MAIN(TestOrderScreen)
#include "tst_order_screen.moc"

// The tables screen on the demo restaurant of the stand-in server: seating a
// new order on a free table, opening and moving orders, the colours of the
// table states, the plan across a resize through the wide-window width, a
// synchronisation recolouring one box in place, refusals, and the seating
// of reservations.
#include "db/db.h"
#include "helpers/async.h"
#include "l10n/app_localizations.h"
#include "message_dialog_probe.h"
#include "models/helpers/json.h"
#include "navigator_fixture.h"
#include "orders/order_provider.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/reservations/reservation_form.h"
#include "screens/tables/floor_plan.h"
#include "screens/tables/table_actions.h"
#include "screens/tables/table_item.h"
#include "screens/tables/table_item_number.h"
#include "screens/tables/table_list_item.h"
#include "screens/tables/table_look.h"
#include "screens/tables/tables_filter.h"
#include "screens/tables/tables_screen.h"
#include "sign_in_fixture.h"
#include "standin_server.h"
#include "sync/sync_provider.h"
#include "widget/back_bar.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/dropdown_box.h"
#include "widget/navigator.h"
#include "widget/order_screen_arg.h"
#include "widget/popup_frame.h"
#include "widget/reservation_screen_args.h"
#include "widget/route_names.h"
#include "widget/tab_button.h"
#include "widget/tables_screen_arg.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

// Drives the real tables screen with synthetic mouse taps and checks three things after each: what
// the boxes and rows show, what the navigator received and what the local database holds. Screen
// tests run in a fixed order: signIn() builds the signed-in terminal, rows are stored,
// showScreen() opens the screen, and cleanup() takes it all down. The geometry, look, label and
// menu-placement tests need neither server nor sign-in. Tests with a partner ending in _data run
// once per row of it, and the declarations here let the table types travel through those rows as
// columns.
Q_DECLARE_METATYPE(quelby::TableState)
Q_DECLARE_METATYPE(quelby::TableLive)
Q_DECLARE_METATYPE(quelby::TablesContext)

namespace {

// Constants of one source file are initialised from top to bottom. The lock path further down is
// built from this id, so it has to stay below it.
const QString kRestaurant = SignInFixture::kRestaurant;
const QString kDining = u"7b000000-0000-4000-8000-001000000001"_s;
const QString kTerrace = u"7b000000-0000-4000-8000-001000000002"_s;
// The first three tables belong to the dining room and the fourth to the terrace. The plan holds
// the boxes of one area at a time, so the fourth can be looked up there only after a switch of
// area.
const QString kT1 = u"7a000000-0000-4000-8000-001000000001"_s;
const QString kT2 = u"7a000000-0000-4000-8000-001000000002"_s;
const QString kT3 = u"7a000000-0000-4000-8000-001000000003"_s;
const QString kTerrace10 = u"7a000000-0000-4000-8000-001000000004"_s;
const QString kOwner = u"u-owner"_s;
// The address the terminal asks for edit locks, ending in the restaurant's id. The refusal test
// hangs a prepared answer on exactly this path.
const QString kLockPath = u"/pos/sync-pos-lock/"_s + kRestaurant;

// A table for the tests that need no database. Its name is its id, so a label made without an area
// reads just "t" for table(u"t"_s, ...).
PosTable table(const QString &id, qint64 x, qint64 y, qint64 w, qint64 h)
{
    PosTable t;
    t.id = id;
    t.name = id;
    t.x = x;
    t.y = y;
    t.width = w;
    t.height = h;
    return t;
}

} // namespace

// The fields hold one test's world. The tests that touch no server leave _f and _nav null, which
// is why cleanup() asks before using either.
class TestTablesScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> _f;
    // Replaced by each showScreen(), so a test that shows a second screen must look up its boxes
    // and rows again from the screen returned last.
    std::unique_ptr<NavigatorFixture> _nav;
    // Not owned here. signIn() sets it from the provider tree of _f, so it is usable only after
    // signIn() and while that fixture lives.
    OrdersProvider *_store = nullptr;
    // Route name and argument of each order or reservation page opened, in the order of opening.
    // An empty list proves that a tap led to no other page.
    QList<std::pair<QString, std::any>> _pushed;

    // Time text in the form the order rows use, counted back from the fixture's clock: stamp(600)
    // is ten minutes ago. Needs signIn() first, as the clock belongs to the fixture.
    QString stamp(qint64 secsAgo) const
    {
        return _f->clock.now().addSecs(-secsAgo).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }

    // Writes straight to the database and tells no provider. Call it before showScreen(), which
    // reloads the open orders first. The code is "C-" plus the id, so order "o-s" must appear as
    // "C-o-s" on its table.
    PosOrder storeOrder(const QString &id, const QString &tableId, const QString &userId = kOwner,
        const QString &printed = {})
    {
        PosOrder o(id);
        o.restaurantId = kRestaurant;
        o.tableId = tableId;
        o.userId = userId;
        o.code = u"C-"_s + id;
        o.printed = printed;
        o.created = stamp(600);
        o.updated = o.created;
        // A value other than 0, so that the moving test can see the move set it back to 0.
        o.syncDate = 1;
        runTask(DB::insert(u"pos_order"_s, o.toJsonDB()));
        return o;
    }

    // Inserts a reservation that is running now: it began 600 seconds ago and ends in 3000,
    // together the 3600 seconds of its 60 minutes. An empty tableId makes one that has no table
    // yet. The store learns of it only when getTablesReserved() runs afterwards.
    PosReservation storeReservation(const QString &localId, const QString &tableId, const QString &name)
    {
        PosReservation r;
        r.localId = localId;
        r.restaurantId = kRestaurant;
        r.tableId = tableId;
        r.name = name;
        r.status = ReservationStatus::isNew;
        r.eventDate = _f->clock.now().addSecs(-600).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        r.endDate = _f->clock.now().addSecs(3000).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        r.duration = 60;
        r.guestCount = 2;
        runTask(DB::insert(u"pos_reservation"_s, r.toJsonDB()));
        return r;
    }

    // Switches the question for the number of guests on or off. An UPDATE changes nothing where no
    // row exists, so the configuration must have arrived through signIn() first.
    void setGuestCount(bool on)
    {
        runTask(DB::rawUpdate(u"UPDATE pos_config SET show_guest_count = ? WHERE restaurant_id = ?"_s,
            {on ? 1 : 0, kRestaurant}));
        // The provider keeps what it read earlier; without this second read the screen would go by
        // the old setting.
        runTask(_f->tree->restaurant().getPosConfig());
    }

    // A signed-in user of the demo restaurant, whose settings came from the
    // stand-in.
    void signIn(Role role = Role::manager)
    {
        // A fresh fixture for each call, so no test sees the orders or settings of the one before.
        _f = std::make_unique<SignInFixture>();
        // The clock stays at the real time, as the stand-in's edit locks do.
        _store = &OrdersProvider::addTo(*_f->tree, _f->clock);
        OrderProvider::addTo(*_f->tree, _f->clock);
        // The session's user is kOwner whatever the role. Orders stored for kOwner therefore count
        // as the user's own, and those of "u-2" as another's.
        _f->signIn(_f->session(kOwner, role));
        _f->tree->updateSync();
        QVERIFY(runTask(_f->tree->sync().syncSettings()));
        // The settings call returning is not the end of the work. The wait lasts until nothing is
        // synchronising and the last run recorded is the one for orders, so that the rows a test
        // stores next do not meet a synchronisation still under way. lastSync() may be empty
        // before the first run, hence the check ahead of the arrow.
        QTRY_VERIFY(!_f->tree->sync().isSyncing() && _f->tree->sync().lastSync()
            && _f->tree->sync().lastSync()->syncType == PosSync::kOrders);
        // These loads come after the synchronisation because they are to pick up what it stored;
        // run earlier, they would find the database without it.
        runTask(_f->tree->restaurant().getRestaurant());
        runTask(_f->tree->restaurant().getOrderTypes());
        runTask(_f->tree->restaurant().getTables());
        runTask(_f->tree->restaurant().getPosConfig());
        drainLoads();
    }

    // Opens the screen in a new window of the given size and returns once its tables are there.
    // The default of 1280 × 800 gives the floor plan, while a width of 600 gives the list.
    TablesScreen *showScreen(const TablesScreenArg &arg = {}, QSize size = QSize(1280, 800))
    {
        // Brings orders inserted by storeOrder() into the store, so the tables are already
        // occupied when the screen first draws them.
        runTask(_store->getOrders());
        _nav = std::make_unique<NavigatorFixture>(size);
        for (const QString &route : {routes::order, routes::reservationAdd}) {
            // Stands in for the order and reservation pages: the argument is kept for the test and
            // an empty widget takes the page's place. The routes must be registered before any tap
            // can ask for them.
            _nav->get()->addUntypedRoute(route, [this, route](const std::any &a) -> QWidget * {
                _pushed.append({route, a});
                return new QWidget;
            });
        }
        auto *screen = new TablesScreen(_f->platform.context, *_f->tree, arg);
        _nav->get()->pushPage(screen);
        // A loaded screen without tables does not count as ready. A timeout gives only a warning,
        // because QVERIFY returns without a value and so cannot stand in a function that returns a
        // pointer.
        if (!QTest::qWaitFor([screen] { return !screen->isLoading() && !screen->tables().isEmpty(); }))
            qWarning("the tables did not load");
        drainLoads();
        return screen;
    }

    // Looks the box up on the plan each time, so the caller reads its present look and not one
    // remembered from before a reload.
    static TableItem *box(TablesScreen *screen, const QString &tableId)
    {
        return screen->floorPlan()->item(tableId);
    }

    // Clicks the middle of the control, for a box of 201 × 101 the point (100, 50). The event goes
    // to that very widget, so what is tested is its own handling of the click.
    static void tap(QWidget *control)
    {
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
    }

    // Compares the whole text, so "4" finds the entry for four guests and not "14" or "40". Gives
    // null for a missing menu as well as for a missing entry.
    static QPushButton *menuEntry(PopupFrame *menu, const QString &text)
    {
        if (!menu)
            return nullptr;
        for (QPushButton *b : menu->findChildren<QPushButton *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    // Every order in the table, whatever its state or restaurant. Tests count these rows to show
    // that a tap made one order, or none.
    QList<Row> orderRows() { return runTask(DB::query(u"pos_order"_s, {.order = u"created ASC"_s})); }

private slots:
    // Qt Test calls this after each test function and each data row, also when a check failed
    // halfway. That is why it closes dialogs a test may have left open.
    void cleanup()
    {
        if (_nav) {
            dismissMessageDialog(_nav->page());
            dismissFormDialog(_nav->page());
        }
        // The windows go before the terminal: the screen was built on the fixture's context and
        // provider tree, so those must outlive it. Loads still running are then drained before the
        // fixture itself is released.
        _nav.reset();
        settle();
        if (_f) {
            drainLoads();
            _f.reset();
        }
        _pushed.clear();
    }

    // Boxes are stretched separately along x and y so the farthest edges
    // reach 40 short of the right and 146 short of the bottom; a table
    // stored without a size takes the default size instead of dividing by
    // zero.
    void geometry_data()
    {
        // Column names and types must match the QFETCH lines of geometry(); a difference shows up
        // only when the test runs.
        QTest::addColumn<QList<PosTable>>("tables");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QList<QRectF>>("boxes");
        // Together the two tables reach 20 across and 10 down. An area of 440 × 246 leaves 400 ×
        // 100 after the margins, so x is scaled by 20 and y by 10. The second box starts at 10 ×
        // 20 = 200, and each is 10 × 20 + 1 = 201 wide and 10 × 10 + 1 = 101 high.
        const QList<PosTable> pair {table(u"a"_s, 0, 0, 10, 10), table(u"b"_s, 10, 0, 10, 10)};
        QTest::newRow("two side by side")
            << pair << QSize(440, 246) << QList<QRectF> {{0, 0, 201, 101}, {200, 0, 201, 101}};
        // An area of zero gives empty boxes instead of negative sizes from the margins.
        QTest::newRow("not laid out yet") << pair << QSize(0, 0) << QList<QRectF> {{}, {}};
        // The default size is 80 × 80, which makes the extent 160 × 80. The area leaves just 160 ×
        // 80, so the scale is 1 and each box measures 81, the one extra pixel included.
        QTest::newRow("all without a size")
            << QList<PosTable> {table(u"a"_s, 0, 0, 0, 0), table(u"b"_s, 80, 0, 0, 0)} << QSize(200, 226)
            << QList<QRectF> {{0, 0, 81, 81}, {80, 0, 81, 81}};
        // The default size counts towards the extent too: the second table starts at 80 and
        // reaches down to 160. With 306 − 146 = 160 left, the scale down the plan is 1.
        QTest::newRow("one without a size")
            << QList<PosTable> {table(u"a"_s, 0, 0, 160, 80), table(u"b"_s, 0, 80, 0, 0)} << QSize(200, 306)
            << QList<QRectF> {{0, 0, 161, 81}, {0, 80, 81, 81}};
    }

    void geometry()
    {
        QFETCH(QList<PosTable>, tables);
        QFETCH(QSize, area);
        QFETCH(QList<QRectF>, boxes);
        // The extent is worked out once from all tables and then used for each box, so one table
        // further out shrinks the others as well.
        const FloorGeometry g = FloorGeometry::of(tables);
        for (int i = 0; i < tables.size(); ++i)
            QCOMPARE(g.boxOf(tables[i], area), boxes[i]);
        // Without any table there is no extent to scale by, and the answer is an empty box rather
        // than a division by zero.
        QCOMPARE(FloorGeometry::of({}).boxOf(table(u"c"_s, 0, 0, 10, 10), area), QRectF());
    }

    // What each table shows and what a tap does, from its live values.
    void look_data()
    {
        // A menu and a direct tap exclude each other in these rows: where "menu" is true,
        // "tappable" is false. Both are false for a table that cannot be used at all.
        QTest::addColumn<bool>("selected");
        QTest::addColumn<TableLive>("live");
        QTest::addColumn<TablesContext>("context");
        QTest::addColumn<TableState>("state");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("tappable");
        QTest::addColumn<QString>("code");
        // The situations a screen can be in. Moving and seating keep askGuests on, so their rows
        // show that no guest menu appears there even though the restaurant asks for the count.
        const TablesContext plain {.userId = kOwner};
        const TablesContext guests {.userId = kOwner, .askGuests = true};
        const TablesContext moving {.userId = kOwner, .askGuests = true, .movingOrderId = u"o-9"_s};
        const TablesContext seating {.userId = kOwner, .askGuests = true, .seating = true};
        const TablesContext booking {.userId = u"u-desk"_s, .reservationRole = true};
        const TableLive free {};
        const TableLive own {.orderId = u"o1"_s, .code = u"A-1"_s, .waiterId = kOwner};
        const TableLive printed {.orderId = u"o1"_s, .code = u"A-1"_s, .waiterId = kOwner, .printed = u"x"_s};
        // An order known by its id alone, without code or waiter. With no waiter to compare, it
        // must count as another's and show no code.
        const TableLive unlisted {.orderId = u"o1"_s};
        PosReservation r;
        r.eventDate = u"2024-05-01 20:00:00"_s;
        r.endDate = u"2024-05-01 21:30:00"_s;
        r.name = u"Garcia"_s;
        const TableLive reserved {.reservation = r};
        QTest::newRow("free, plain tap")
            << false << free << plain << TableState::free << false << true << u""_s;
        QTest::newRow("free, guests asked")
            << false << free << guests << TableState::free << true << false << u""_s;
        QTest::newRow("own order") << false << own << guests << TableState::own << false << true << u"#A-1"_s;
        QTest::newRow("another's order")
            << false << TableLive {.orderId = u"o1"_s, .code = u"B"_s, .waiterId = u"u-2"_s} << plain
            << TableState::others << false << true << u"#B"_s;
        QTest::newRow("not in the open-order list")
            << false << unlisted << plain << TableState::others << false << true << u""_s;
        QTest::newRow("bill printed")
            << false << printed << plain << TableState::printed << false << true << u"#A-1"_s;
        QTest::newRow("selected wins")
            << true << printed << plain << TableState::selected << false << true << u"#A-1"_s;
        // While an order is being moved the printed colour is put aside and the user's own order
        // looks like any other of theirs. The code loses its "#" here, as it does in the row for
        // reservation staff; in both the table takes no direct tap.
        QTest::newRow("moving: printed shows own, occupied not tappable")
            << false << printed << moving << TableState::own << false << false << u"A-1"_s;
        QTest::newRow("moving: free is a button")
            << false << free << moving << TableState::free << false << true << u""_s;
        QTest::newRow("seating: occupied tappable")
            << false << own << seating << TableState::own << false << true << u"#A-1"_s;
        // The reservation changes only what can be tapped. The state stays "free", so a reserved
        // table keeps the colours of a free one.
        QTest::newRow("seating: reserved not tappable")
            << false << reserved << seating << TableState::free << false << false << u""_s;
        // The session's user is "u-desk" and the order belongs to kOwner, hence "others". The menu
        // is offered in spite of the order.
        QTest::newRow("reservation staff: menu on occupied")
            << false << own << booking << TableState::others << true << false << u"A-1"_s;
    }

    // Runs one row through TableLook::of() and compares the whole result. The look is worked out
    // from the arguments alone, so no screen is needed.
    void look()
    {
        QFETCH(bool, selected);
        QFETCH(TableLive, live);
        QFETCH(TablesContext, context);
        QFETCH(TableState, state);
        QFETCH(bool, menu);
        QFETCH(bool, tappable);
        QFETCH(QString, code);
        PosTable t = table(u"t"_s, 0, 0, 10, 10);
        t.name = u"T7"_s;
        const TableLook look = TableLook::of(t, u"Terrace"_s, selected, live, context);
        QCOMPARE(look.state, state);
        QCOMPARE(look.menu, menu);
        QCOMPARE(look.tappable, tappable);
        QCOMPARE(look.codeText(), code);
        QCOMPARE(look.label, u"Terrace - T7"_s);
        // Without an area name the label is the table's name alone, with no dash left in front.
        QCOMPARE(TableLook::of(t, QString(), selected, live, context).label, u"T7"_s);
    }

    // The label of a box: times and name of a reservation, and the invited
    // guest of the wait list.
    void boxLabelLines()
    {
        PosReservation r;
        r.eventDate = u"2024-05-01 20:00:00"_s;
        r.endDate = u"2024-05-01 21:30:00"_s;
        r.name = u"Garcia"_s;
        UsersQueue invited;
        invited.name = u"Rossi"_s;
        invited.waitingDate = u"2024-05-01T20:15:00"_s;
        const TableLive live {.orderId = u"o1"_s,
            .code = u"A-1"_s,
            .waiterId = kOwner,
            .reservation = r,
            .invitation = invited};
        const TableLook look
            = TableLook::of(table(u"t"_s, 0, 0, 10, 10), {}, false, live, {.userId = kOwner});
        QCOMPARE(TableItemNumber(look, Qt::black).lines(),
            (QStringList {u"t"_s, u"#A-1"_s, u"20:00 - 21:30"_s, u"Garcia"_s, u"20:15 Rossi"_s}));
        // A long label in a small box shrinks rather than spill out.
        TableLook longer = look;
        longer.label = u"Dining room upstairs - Window table"_s;
        const TableItemNumber number(longer, Qt::black);
        // Compares the two sizes with each other and not with fixed numbers, so the check does not
        // hang on the font of the machine.
        QVERIFY(number.labelSizeFor(QSizeF(60, 60)) < number.labelSizeFor(QSizeF(400, 400)));
    }

    // With the guest count asked, a free table's menu offers 1 to 50 and the
    // chosen count seats a new dine-in order there; without it a tap seats
    // the order at once with 0 guests. A second tap meanwhile makes nothing.
    // Opened at a table by the window's right or bottom edge, the guest-count
    // menu moves in and stands whole in the window, its heading uncut.
    void guestMenuStaysInTheWindow_data()
    {
        // The window is 1280 × 800, so (1279, 799) is its very last pixel, where a menu would have
        // to move both left and up. The row with room enough is recognised by its point in the
        // test; change both together.
        QTest::addColumn<QPoint>("at");
        QTest::newRow("right edge") << QPoint(1270, 300);
        QTest::newRow("bottom right corner") << QPoint(1279, 799);
        QTest::newRow("room enough") << QPoint(100, 100);
    }
    void guestMenuStaysInTheWindow()
    {
        QFETCH(QPoint, at);
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TableActions actions;
        actions.context.askGuests = true;
        // A guarded pointer, which turns null by itself if the menu is deleted, so the check after
        // it cannot touch a dead widget.
        QPointer<PopupFrame> menu
            = TableMenu::open(&window, window.mapToGlobal(at), FloorGeometry::kMenuMaxHeight, actions, kT1);
        QVERIFY(menu);
        // The menu's corner is taken to screen coordinates and back into those of the window,
        // since the menu need not be a child placed in the window's own coordinates.
        const QRect inWindow(window.mapFromGlobal(menu->mapToGlobal(QPoint())), menu->size());
        QVERIFY2(window.rect().contains(inWindow),
            qPrintable(u"%1,%2 %3x%4"_s.arg(inWindow.x())
                           .arg(inWindow.y())
                           .arg(inWindow.width())
                           .arg(inWindow.height())));
        // With room, it opens where the table was tapped (a platform's frame
        // aside).
        if (at == QPoint(100, 100))
            QVERIFY((inWindow.topLeft() - at).manhattanLength() <= 8);
        const QLabel *heading = menu->findChildren<QLabel *>().first();
        QCOMPARE(heading->text(), u"Number of guests"_s);
        // The label must be at least as wide as its text in its own font, otherwise the heading
        // would be cut even with the menu inside the window.
        QVERIFY(heading->width() >= heading->fontMetrics().horizontalAdvance(heading->text()));
        menu->close();
    }

    void freeTableSeatsANewOrder_data()
    {
        // The expected count is the entry chosen in the menu, 4, or 0 where no menu appears.
        QTest::addColumn<bool>("askGuests");
        QTest::addColumn<qint64>("guests");
        QTest::newRow("guest count asked") << true << qint64(4);
        QTest::newRow("no guest count") << false << qint64(0);
    }

    // The gate holds the first seating back while the second attempt is made, so the two really
    // overlap. Exactly one order on kT1 must come out, with the id that was handed to the order
    // page.
    void freeTableSeatsANewOrder()
    {
        QFETCH(bool, askGuests);
        QFETCH(qint64, guests);
        signIn();
        setGuestCount(askGuests);
        TablesScreen *screen = showScreen();
        TableItem *t1 = box(screen, kT1);
        QVERIFY(t1);
        QCOMPARE(t1->look().menu, askGuests);
        // The new order's edit lock is asked for alongside; its answer must
        // be in before the terminal goes at the end of the test.
        if (askGuests) {
            // With the guest count asked, a tap only opens the menu. Nothing is stored until one
            // of the 50 entries is clicked.
            tap(t1);
            QVERIFY(t1->menu());
            QVERIFY(!t1->menu()->findChildren<QLabel *>().isEmpty());
            QCOMPARE(t1->menu()->findChildren<QLabel *>().first()->text(), u"Number of guests"_s);
            QCOMPARE(t1->menu()->findChildren<QPushButton *>().size(), 50);
            {
                DbGate gate;
                menuEntry(t1->menu(), u"4"_s)->click();
                QVERIFY(screen->isBusy());
                // The table shows as selected at once, while the order is not yet stored.
                QCOMPARE(box(screen, kT1)->look().state, TableState::selected);
                // Calls the screen directly, because a tap on kT2 would only open its menu here
                // and not start a second seating.
                fireAndForget(screen->onSelected(kT2, 2), u"second tap"_s);
                gate.open();
            }
        } else {
            DbGate gate;
            tap(t1);
            tap(box(screen, kT2));
            gate.open();
        }
        QTRY_COMPARE(_pushed.size(), 1);
        QCOMPARE(_pushed[0].first, routes::order);
        // Taking the argument by value throws if the page was opened with another type, so a wrong
        // argument cannot pass unnoticed.
        const auto arg = std::any_cast<OrderScreenArg>(_pushed[0].second);
        QCOMPARE(arg.tableId, kT1);
        const QList<Row> rows = orderRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(u"id"_s).toString(), arg.id);
        QCOMPARE(rows[0].value(u"table_id"_s).toString(), kT1);
        QCOMPARE(rows[0].value(u"order_type"_s).toLongLong(), 0);
        QCOMPARE(rows[0].value(u"guest_count"_s).toLongLong(), guests);
        // The lock answer ends the engine's work on it in one go.
        const OrderProvider *engine = _f->tree->dependent<OrderProvider>();
        QTRY_VERIFY(engine->orderLock() && engine->orderLock()->orderId == arg.id);
        // The tables screen gave way to the order.
        QCOMPARE(_nav->get()->pageCount(), 2);
        QVERIFY(_nav->get()->currentPage() != screen);
    }

    // The page must be there right after the tap, so the count is compared without waiting. The
    // single order row at the end shows that the stored order was opened and no new one made.
    void occupiedTableOpensItsOrder()
    {
        signIn();
        storeOrder(u"o-2"_s, kT2);
        TablesScreen *screen = showScreen();
        TableItem *t2 = box(screen, kT2);
        QCOMPARE(t2->look().state, TableState::own);
        tap(t2);
        QCOMPARE(_pushed.size(), 1);
        QCOMPARE(_pushed[0].first, routes::order);
        QCOMPARE(std::any_cast<OrderScreenArg>(_pushed[0].second),
            (OrderScreenArg {.id = u"o-2"_s, .tableId = kT2, .tab = {}}));
        QCOMPARE(orderRows().size(), 1);
    }

    // Moving: the order's table starts selected, occupied tables cannot be
    // tapped, and a free one takes the order; the screen goes back.
    void movingAnOrderChangesBothTables()
    {
        signIn();
        storeOrder(u"o-move"_s, kT2);
        storeOrder(u"o-other"_s, kT3);
        TablesScreen *screen
            = showScreen({.orderId = u"o-move"_s, .tableId = kT2, .orderType = 0, .pickMode = true});
        QCOMPARE(box(screen, kT2)->look().state, TableState::selected);
        QVERIFY(!box(screen, kT3)->look().tappable);
        QVERIFY(!box(screen, kT1)->look().menu);
        // While a table is being picked, the filter bar offers no button for a new order.
        QVERIFY(!screen->filter()->newOrder());
        // A tap on a table that is not tappable must not even start work, which is why the busy
        // state is checked before the tap that counts.
        tap(box(screen, kT3));
        QVERIFY(!screen->isBusy());

        tap(box(screen, kT1));
        QTRY_COMPARE(_nav->get()->pageCount(), 1);
        // The screen closes without opening an order page: moving returns to where the user came
        // from.
        QVERIFY(_pushed.isEmpty());
        const QList<Row> moved
            = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {u"o-move"_s}}));
        QCOMPARE(moved[0].value(u"table_id"_s).toString(), kT1);
        // Stored with 1, the order now holds 0, so the move itself has changed the field.
        QCOMPARE(moved[0].value(u"sync_date"_s).toLongLong(), 0);
        drainLoads();
        // The store must agree with the database. Its map goes by table id, so the order has to
        // appear under kT1 and be gone from under kT2.
        QCOMPARE(_store->occupied().value(kT1).id, u"o-move"_s);
        QVERIFY(!_store->occupied().contains(kT2));

        // A fresh plain screen shows both tables in their new states.
        TablesScreen *after = showScreen();
        QCOMPARE(box(after, kT1)->look().state, TableState::own);
        QCOMPARE(box(after, kT2)->look().state, TableState::free);
    }

    // A move refused because another device holds the order shows the
    // refusal's sentence, not its code, and leaves the screen as it was.
    void refusedMoveShowsTheRefusal()
    {
        signIn();
        runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET wait_lock_time = 5 WHERE id = ?"_s, {kRestaurant}));
        storeOrder(u"o-held"_s, kT2);
        // The lock names the same user as the session but the device "dev-b", and its time lies
        // 300 seconds ahead of the fixture's clock. The same person on another device must be
        // refused too.
        const QJsonObject foreign {{u"device_id"_s, u"dev-b"_s}, {u"user_id"_s, kOwner},
            {u"order_id"_s, u"o-held"_s}, {u"event"_s, u"edit"_s},
            {u"time"_s, _f->clock.now().toUTC().addSecs(300).toString(Qt::ISODateWithMs)}};
        // Must be in place before the tap, since the tap is what makes the terminal ask for the
        // lock.
        _f->hosts->balancer().setFault(kLockPath,
            standin::Fault::jsonAnswer(
                {{u"status"_s, u"ok"_s}, {u"items"_s, QJsonObject {{u"o-held"_s, foreign}}}}));
        TablesScreen *screen
            = showScreen({.orderId = u"o-held"_s, .tableId = kT2, .orderType = 0, .pickMode = true});
        tap(box(screen, kT1));
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QVERIFY(MessageDialogProbe::texts().contains(u"Order is locked"_s));
        QCOMPARE(MessageDialogProbe::buttons(), QStringList {u"ok"_s});
        QVERIFY(!screen->isBusy());
        QCOMPARE(_nav->get()->currentPage(), screen);
        // The tapped table stays marked as the selection although the order was not moved; the
        // stored row below still says kT2.
        QCOMPARE(screen->selectedTableId(), kT1);
        const QList<Row> held
            = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {u"o-held"_s}}));
        QCOMPARE(held[0].value(u"table_id"_s).toString(), kT2);
    }

    // Each state in its colours, on the plan and in the list.
    void statesShowTheirColours_data()
    {
        // An empty userId stands for a table without an order, and any text in "printed" for a
        // printed bill. The last two colours differ because the label on the plan's box and the
        // one in the list row are coloured separately.
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<bool>("reserved");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QColor>("label");
        QTest::addColumn<QColor>("rowLabel");
        const QColor white(Qt::white);
        QTest::newRow("free") << QString() << QString() << false << false << QColor(0xA2E2D0)
                              << QColor(0x84AA9F) << QColor(0x2C5C5D) << QColor(0x3C3232);
        QTest::newRow("own") << kOwner << QString() << false << false << QColor(0xE3F9F2) << QColor(0xA2E2D0)
                             << QColor(0x56999A) << QColor(0x3C3232);
        QTest::newRow("another's") << u"u-2"_s << QString() << false << false << QColor(0xF2F0F0)
                                   << QColor(0xB9BEBD) << QColor(0x666666) << QColor(0x666666);
        QTest::newRow("bill printed") << kOwner << u"2024-05-01 12:00:00"_s << false << false
                                      << QColor(0xED4321) << QColor(0xED4321) << white << white;
        // The same colours as a free table. What tells the two apart is the guest's name among the
        // lines.
        QTest::newRow("reserved") << QString() << QString() << true << false << QColor(0xA2E2D0)
                                  << QColor(0x84AA9F) << QColor(0x2C5C5D) << QColor(0x3C3232);
        QTest::newRow("selected") << kOwner << QString() << false << true << QColor(0xF96C59)
                                  << QColor(0xF96C59) << white << white;
    }

    // Shows the same data twice, in a wide and in a narrow window, so that box and row are held to
    // the same fill. In the row, the code is expected in white for a printed bill and also for the
    // selected table.
    void statesShowTheirColours()
    {
        QFETCH(QString, userId);
        QFETCH(QString, printed);
        QFETCH(bool, reserved);
        QFETCH(bool, select);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        QFETCH(QColor, label);
        QFETCH(QColor, rowLabel);
        signIn();
        setGuestCount(false);
        if (!userId.isEmpty())
            storeOrder(u"o-s"_s, kT2, userId, printed);
        if (reserved) {
            storeReservation(u"r-s"_s, kT2, u"Garcia"_s);
            // showScreen() reloads the orders but not the reservations, so the store has to be
            // told of the new one here.
            runTask(_store->getTablesReserved());
        }
        // Selection is reached the way the application does it, by opening the screen to move the
        // order on kT2. Without "select" the empty argument gives the plain screen.
        TablesScreenArg arg;
        if (select)
            arg = {.orderId = u"o-s"_s, .tableId = kT2, .orderType = 0, .pickMode = true};
        TablesScreen *screen = showScreen(arg);
        TableItem *t2 = box(screen, kT2);
        QCOMPARE(t2->fillColor(), fill);
        QCOMPARE(t2->borderColor(), border);
        QCOMPARE(t2->labelColor(), label);
        const QStringList lines = t2->number().lines();
        QCOMPARE(lines.first(), u"Dining room - T2"_s);
        QCOMPARE(lines.contains(u"Garcia"_s), reserved);
        // The "#" depends on whether the table can be tapped, so either form is accepted; this
        // test is about colours.
        if (!userId.isEmpty())
            QVERIFY(lines.contains(u"#C-o-s"_s) || lines.contains(u"C-o-s"_s));

        // From here the first screen's navigator is replaced, so t2 must not be used any more. Its
        // lines were copied before.
        TablesScreen *narrow = showScreen(arg, QSize(600, 800));
        QVERIFY(!narrow->isWide());
        TableListItem *row = narrow->row(kT2);
        QVERIFY(row);
        QCOMPARE(row->fillColor(), fill);
        QCOMPARE(row->labelText()->palette().color(QPalette::WindowText), rowLabel);
        // The code beside the label reads white only on a printed bill.
        if (!row->codeText()->isHidden())
            QCOMPARE(row->codeText()->palette().color(QPalette::WindowText),
                printed.isEmpty() && !select ? QColor(0x3C3232) : QColor(Qt::white));
        QCOMPARE(row->columnTexts().contains(u"Garcia"_s), reserved);
    }

    // The plan scales the stored places to its size, and a resize through
    // the wide-window width keeps the area, the selection and the boxes.
    void resizeThroughTheWideWidthKeepsTheState()
    {
        // The selection is kT3 in the dining room, while the order sits on the terrace. The
        // terrace box can thus show "own" later without the selection covering it.
        signIn();
        storeOrder(u"o-t"_s, kTerrace10);
        TablesScreen *screen
            = showScreen({.orderId = u"o-t"_s, .tableId = kT3, .orderType = 0, .pickMode = true});
        QCOMPARE(screen->filter()->tabButtons().size(), 2);
        QCOMPARE(screen->tables().size(), 3);
        const QList<TableItem *> dining = screen->floorPlan()->items();
        const FloorGeometry &g = screen->floorPlan()->geometryOfTables();
        // The dining room reaches 300 across and 100 down. With a plan 1240 wide, 1200 remain
        // after the margin, and T2 stored at 120 starts at 1200 × 120 / 300 = 480.
        QCOMPARE(g.right, qint64(300));
        QCOMPARE(g.bottom, qint64(100));
        for (TableItem *b : dining)
            QCOMPARE(
                b->geometry(), FloorGeometry::toPixels(g.boxOf(b->table(), screen->floorPlan()->size())));
        QCOMPARE(box(screen, kT2)->geometry().left(), (screen->floorPlan()->width() - 40) * 120 / 300);

        // Waits for the narrow layout, as the switch follows the resize. 600 and 650 count as
        // narrow in these tests, 1024 and 1280 as wide.
        _nav->get()->resize(600, 900);
        QTRY_VERIFY(!screen->isWide());
        QVERIFY(screen->list()->isVisible());
        QVERIFY(screen->filter()->areaChooser());
        QCOMPARE(screen->filter()->areaChooser()->shownText(), u"Dining room"_s);
        QCOMPARE(screen->rows().size(), 3);
        QCOMPARE(screen->row(kT3)->look().state, TableState::selected);
        // The area chosen in the narrow window stays when the window widens.
        emit screen->filter()->areaChooser()->picked(kTerrace);
        QTRY_COMPARE(screen->rows().size(), 1);
        QCOMPARE(screen->currentAreaId(), kTerrace);

        _nav->get()->resize(1024, 700);
        QTRY_VERIFY(screen->isWide());
        QCOMPARE(screen->floorPlan()->items().size(), 1);
        QVERIFY(screen->filter()->tabButtons().at(1)->isActive());
        // The selection outlives the change of area, although kT3 is not among the tables now
        // shown.
        QCOMPARE(screen->selectedTableId(), kT3);
        TableItem *terrace = box(screen, kTerrace10);
        QCOMPARE(terrace->look().state, TableState::own);
        // One table at (20, 20) sized 80 × 80: the extent is 100 × 100.
        auto expected = [screen](qint64 x, qint64 w) {
            return int((screen->floorPlan()->width() - 40) * x / 100.0 + w);
        };
        QCOMPARE(terrace->geometry().left(), expected(20, 0));
        QCOMPARE(terrace->geometry().width(), expected(80, 1));

        // Across further flips the boxes are the same ones.
        const QList<TableItem *> before = screen->floorPlan()->items();
        _nav->get()->resize(650, 700);
        QTRY_VERIFY(!screen->isWide());
        _nav->get()->resize(1280, 800);
        QTRY_VERIFY(screen->isWide());
        QCOMPARE(screen->floorPlan()->items(), before);
        QCOMPARE(terrace->geometry().width(), expected(80, 1));
    }

    // A synchronisation that brings an order on a free table recolours that
    // box; the plan keeps every box and the others are not touched.
    void synchronisationRecoloursOneBoxInPlace()
    {
        signIn();
        setGuestCount(false);
        TablesScreen *screen = showScreen();
        const QList<TableItem *> before = screen->floorPlan()->items();
        QList<int> changes;
        for (TableItem *b : before)
            changes << b->lookChanges();
        QCOMPARE(box(screen, kT3)->look().state, TableState::free);

        PosOrder remote(u"o-remote"_s);
        remote.restaurantId = kRestaurant;
        remote.tableId = kT3;
        remote.userId = u"u-2"_s;
        remote.code = u"R-7"_s;
        remote.created = stamp(60);
        remote.updated = remote.created;
        QJsonObject upload {{u"orders"_s, QJsonArray {json::toQJson(remote.toJson())}}};
        _f->hosts->balancer().state().restaurants().sync().upload(kRestaurant, upload, 0);
        QVERIFY(runTask(_f->tree->sync().syncOrders()));
        // State and code are waited for one after the other: a table may already count as
        // another's while the code of its order is still unknown, as the look rows show.
        QTRY_COMPARE(box(screen, kT3)->look().state, TableState::others);
        QTRY_COMPARE(box(screen, kT3)->look().code, u"R-7"_s);
        // Lets late loads and repaints finish first, so that a needless change arriving a moment
        // later would still be counted.
        drainLoads();
        settle();

        QCOMPARE(screen->floorPlan()->items(), before);
        for (int i = 0; i < before.size(); ++i) {
            if (before[i]->table().id != kT3)
                QCOMPARE(before[i]->lookChanges(), changes[i]);
        }
        QCOMPARE(box(screen, kT3)->fillColor(), QColor(0xF2F0F0));
    }

    // Reservation staff get the new-reservation entry on every table; it
    // opens the form (still a placeholder) and never makes an order.
    void reservationStaffStartAReservation_data()
    {
        // The two sizes lead to different ends: a form dialog over the plan in the wide window, a
        // page of its own in the narrow one.
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 800);
        QTest::newRow("narrow") << QSize(600, 900);
    }

    void reservationStaffStartAReservation()
    {
        QFETCH(QSize, size);
        signIn(Role::reservation);
        // An order on the tapped table, to show that the reservation entry is offered on occupied
        // tables as well.
        storeOrder(u"o-r"_s, kT2, u"u-2"_s);
        TablesScreen *screen = showScreen({}, size);
        QVERIFY(!screen->filter()->newOrder());
        // Box and row are different classes, and the conditional needs one common type, hence the
        // cast to QWidget.
        QWidget *control = screen->isWide() ? static_cast<QWidget *>(box(screen, kT2)) : screen->row(kT2);
        QVERIFY(control);
        tap(control);
        PopupFrame *menu = screen->isWide() ? box(screen, kT2)->menu() : screen->row(kT2)->menu();
        QVERIFY(menu);
        // One entry and no more: the guest counts are not offered to this role.
        QCOMPARE(menu->findChildren<QPushButton *>().size(), 1);
        menuEntry(menu, u"+ New reservation"_s)->click();
        settle();
        if (screen->isWide()) {
            QVERIFY(DialogGuard::form().isSet());
            auto *form = DialogGuard::form().route()->findChild<ReservationForm *>();
            QVERIFY(form);
            // The form fills in after it appears, so its table may be read only once it reports
            // itself loaded.
            QTRY_VERIFY(form->isLoaded());
            QCOMPARE(form->values().value(u"table_id"_s).toString(), kT2);
            QVERIFY(_pushed.isEmpty());
        } else {
            QCOMPARE(_pushed.size(), 1);
            QCOMPARE(_pushed[0].first, routes::reservationAdd);
            // The pointer form of the cast gives null for a wrong type, which the next check turns
            // into an ordinary test failure instead of an exception.
            const auto *arg = std::any_cast<ReservationAddScreenArg>(&_pushed[0].second);
            QVERIFY(arg);
            QCOMPARE(arg->tableId, kT2);
        }
        // Only the order stored at the start; the reservation entry has made none.
        QCOMPARE(orderRows().size(), 1);
    }

    // Seating a reservation on one table: reserved tables cannot be tapped,
    // the first free one takes it and the screen closes; a second tap
    // meanwhile changes nothing.
    void reservationSeatsOnOneTable()
    {
        signIn();
        // Runs at the present time and so takes kT1 out of the choice. The store must load it
        // before the second reservation is made the current one.
        storeReservation(u"r-other"_s, kT1, u"Other"_s);
        runTask(_store->getTablesReserved());
        // Stored with no table, so the one found in its row at the end can only come from the tap.
        const PosReservation placed = storeReservation(u"r-new"_s, QString(), u"Garcia"_s);
        _store->setReservation(placed);
        drainLoads();
        TablesScreen *screen = showScreen({.reservation = placed});
        // With a single table to choose there is nothing to confirm: the tap itself decides.
        QVERIFY(screen->confirmButton() == nullptr);
        QVERIFY(!box(screen, kT1)->look().tappable);
        tap(box(screen, kT1));
        QCOMPARE(_nav->get()->currentPage(), screen);

        // A second table tapped while the first is being stored does not
        // move the reservation away from it.
        {
            // The gate keeps the first choice from being stored until the second tap has been
            // made. kT3 was first, so the row must name kT3 and not kT2.
            DbGate gate;
            tap(box(screen, kT3));
            tap(box(screen, kT2));
            gate.open();
        }
        QTRY_COMPARE(_nav->get()->pageCount(), 1);
        drainLoads();
        const QList<Row> rows = runTask(
            DB::query(u"pos_reservation"_s, {.where = u"local_id = ?"_s, .whereArgs = {u"r-new"_s}}));
        QCOMPARE(rows[0].value(u"table_id"_s).toString(), kT3);
        // Seating ends the store's hold on the reservation, and no order comes of it.
        QVERIFY(!_store->reservation());
        QVERIFY(orderRows().isEmpty());
    }

    // With several tables: the group starts chosen, a second tap unchooses,
    // and "Confirm" works only while a table is chosen.
    void reservationOnSeveralTables()
    {
        signIn();
        PosReservation placed = storeReservation(u"r-multi"_s, kT1, u"Garcia"_s);
        // Set after the insert, so the group exists only in the object handed to the store and the
        // screen. It is what makes kT1 start as chosen.
        placed.tableIds = {kT1};
        // The form puts the reservation in the store before it opens the
        // plan, so its own table does not count as reserved.
        _store->setReservation(placed);
        drainLoads();
        TablesScreen *screen = showScreen({.reservation = placed, .multiSelect = true});
        QAbstractButton *confirm = screen->confirmButton();
        QVERIFY(confirm);
        QCOMPARE(confirm->text(), u"Confirm"_s);
        QCOMPARE(box(screen, kT1)->look().state, TableState::selected);
        QVERIFY(confirm->isEnabled());
        tap(box(screen, kT1));
        // Unchoosing the last table must disable the button, or a reservation could be confirmed
        // with no table at all.
        QVERIFY(!confirm->isEnabled());
        QCOMPARE(box(screen, kT1)->look().state, TableState::free);
        tap(box(screen, kT2));
        tap(box(screen, kT3));
        // The chosen tables come in the order of tapping, here kT2 before kT3.
        QCOMPARE(screen->selectedTableIds(), (QStringList {kT2, kT3}));
        QCOMPARE(_nav->get()->currentPage(), screen);
        confirm->click();
        QTRY_COMPARE(_nav->get()->pageCount(), 1);
        // One reservation row per chosen table. Deleted rows are left out and the rest sorted by
        // table id, so the result is exactly kT2 and kT3, with kT1 gone.
        const QList<Row> rows = runTask(DB::query(u"pos_reservation"_s,
            {.where = u"restaurant_id = ? AND is_deleted = 0"_s,
                .whereArgs = {kRestaurant},
                .order = u"table_id ASC"_s}));
        QStringList tables;
        for (const Row &row : rows)
            tables << row.value(u"table_id"_s).toString();
        QCOMPARE(tables, (QStringList {kT2, kT3}));
    }

    // The texts of the bar follow a language switch; a restaurant's areas
    // switch with a tap.
    void barFollowsTheLanguageAndAreasSwitch()
    {
        // The title must change on the screen already open, so the same label is read after each
        // switch and not looked up again.
        signIn();
        TablesScreen *screen = showScreen({.orderType = 0, .pickMode = true});
        auto *title = screen->findChild<BackBar *>()->titleLabel();
        QCOMPARE(title->text(), u"Choose a table"_s);
        AppLocalizations::setCurrent(QLocale(u"es"_s));
        QTRY_COMPARE(title->text(), u"Selecciona una mesa"_s);
        AppLocalizations::setCurrent(QLocale(u"it"_s));
        QTRY_COMPARE(title->text(), u"Scegli un tavolo"_s);
        // The language is set for the whole process and not for this screen. Other tests compare
        // English texts, so it is put back.
        AppLocalizations::setCurrent(QLocale(u"en"_s));

        tap(screen->filter()->tabButtons().at(1));
        QTRY_COMPARE(screen->tables().size(), 1);
        QCOMPARE(screen->floorPlan()->items().size(), 1);
        // The part before the dash is the area and the rest the table's own name, which here
        // happens to contain the word as well.
        QCOMPARE(box(screen, kTerrace10)->number().lines().first(), u"Terrace - Terrace 10"_s);
    }
};

// Provides main() with a QApplication, which the widgets need, and runs the private slots one by
// one. As the class with Q_OBJECT is defined in this source file, its generated code has to be
// included at the end.
QTEST_MAIN(TestTablesScreen)
#include "tst_tables_screen.moc"

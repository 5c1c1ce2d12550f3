// The order's secondary actions against fixture orders on a private
// database: the actions menu's items per order state, the waiter approval,
// kitchen dispatch and its tickets on the print-task queue, the line editor
// and the limits of a line's modifiers.
#include "db/db.h"
#include "helpers/async.h"
#include "message_dialog_probe.h"
#include "models/helpers/print_task.h"
#include "models/pos_dictionary_category.h"
#include "models/pos_station.h"
#include "models/pos_table.h"
#include "order_terminal.h"
#include "printer/bluetooth_printer.h"
#include "printer/network_printer.h"
#include "printer/print_queue.h"
#include "printer/print_receipt_helper.h"
#include "printer/print_service_printer.h"
#include "printer/usb_printer.h"
#include "recording_print_view.h"
#include "screen_probes.h"
#include "screens/menu/menu_modifiers.h"
#include "screens/menu/menu_option_card.h"
#include "screens/menu/menu_price_form.h"
#include "screens/menu/menu_weight_form.h"
#include "screens/order/cart_footer.h"
#include "screens/order/engine_order_calls.h"
#include "screens/order/fast_payment.h"
#include "screens/order/fast_payment_confirm.h"
#include "screens/order/kitchen_form.h"
#include "screens/order/order_actions.h"
#include "screens/order/order_item_form.h"
#include "screens/order/order_item_modifiers.h"
#include "screens/order/print_button.h"
#include "screens/order/tab_receipt.h"
#include "screens/pin/pass_form.h"
#include "screens/pin/pass_gate.h"
#include "sign_in_controls.h"
#include "standin_printer.h"
#include "sync/print_task_queue.h"
#include "widget/dialogs.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

// The macro registers the type with Qt's metatype system, so that a test table can hold it in a
// column made by QTest::addColumn and QFETCH can read it back. It has to stand outside every
// namespace and ahead of the first use, which is why both declarations come before the helpers.
Q_DECLARE_METATYPE(quelby::Role)
Q_DECLARE_METATYPE(QList<quelby::PrinterSettings>)

namespace {

// Parent id of the top-level categories c1 to c3. Products name a category as their parent
// instead, and extras or variants name a product, so the tree in these tests is at most three
// levels deep.
const QString kRoot = QStringView(kZeroUuid).toString();

// Builds a menu row of the terminal's own restaurant at a price of 3. Products are made without a
// station: the expected tickets show that routing then goes by the parent, as Soup under c1
// (station 1) lands on the printer of station 1. Tests that need another price, a weight or a
// variant change the returned copy.
PosMenu entry(const QString &id, const QString &parent, const QString &name, qint64 station = 0)
{
    PosMenu m;
    m.id = id;
    m.restaurantId = OrderTerminal::kRestaurant;
    m.parentId = parent;
    m.name = name;
    m.price = 3;
    m.stationId = station;
    return m;
}

// Each call makes a new local id, so two lines of the same product stay distinct, and the copy a
// test keeps can be found again in the database, the forms and the engine by that id. The unit
// price is 3, as in entry(), so two soups and one bread total 9.
PosOrderItem line(const QString &menuId, const QString &name, qint64 quantity = 1)
{
    PosOrderItem l(menuId, name, 3, quantity, 1);
    l.localId = newTimeUuid();
    return l;
}

PrinterSettings printer(qint64 id, bool kitchen, QList<qint64> stations, bool on = true)
{
    PrinterSettings p(std::move(stations));
    p.id = id;
    p.printer = on;
    p.isKitchen = kitchen;
    p.printerWifi = u"127.0.0.1"_s;
    return p;
}

// Folds text, order and enabled state into one list, so that a single comparison checks all three.
// A disabled "Receipt" becomes "~Receipt", while an entry that is not offered has no string at
// all.
QStringList texts(const QList<OrderActions::Entry> &entries)
{
    QStringList out;
    for (const OrderActions::Entry &e : entries)
        out.append(e.enabled ? e.text : u"~"_s + e.text);
    return out;
}

// What each queued ticket carries: "printer:line,line".
QStringList tickets(PrintTaskQueue *queue)
{
    QStringList out;
    for (const PrintTaskPtr &task : queue->queue()) {
        const auto *t = dynamic_cast<const PrintTask *>(task.get());
        QStringList names;
        // Names stay in the order the ticket holds them, so an expected "1:Soup,Bread" also fixes
        // the order of lines on the ticket. Callers that do not care about the order of the
        // tickets sort the outer list themselves.
        for (const PosOrderItem &l : t->items)
            names.append(l.name);
        out.append(QString::number(t->printerNum) + u':' + names.join(u','));
    }
    return out;
}

// The products of a printed document, in menu order, as "Soup,Bread".
QString productsOf(const QByteArray &document)
{
    QStringList names;
    // The search runs through a fixed list, so the result does not depend on where a name stands
    // in the document, and a name printed twice counts once. Stew, Wine and Toast belong to the
    // second restaurant's menu: a ticket that took its names from there would give "Stew,Toast"
    // instead of "Soup,Bread".
    for (const char *name : {"Soup", "Beer", "Bread", "Stew", "Wine", "Toast"}) {
        if (document.contains(name))
            names.append(QString::fromLatin1(name));
    }
    return names.join(u',');
}

} // namespace

// Tests run in one pattern: start() builds the terminal and its data, open() stores an order and
// makes it the engine's current one, show() puts the control on a page, and the test then acts and
// compares the screen, the engine and the database. The order matters, since controls are built on
// the engine's open order and the engine reads what was stored before. State lives in _t, which
// cleanup() drops after each data row.
class TestOrderActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    // Stays default-constructed; no test fills it in. Being a member, it outlives the controls
    // that were given it, which are destroyed no later than cleanup().
    OrderCalls _calls;
    // The engine's own calls, for a tab that keeps a reference to them.
    OrderCalls _engineCalls;

    // A restaurant with stations 1 (kitchen) and 2 (bar), a category for each
    // and one without a station, a product in each, the printers given and
    // another waiter on the staff.
    void start(Role role, const QVariantMap &config = {}, QList<PrinterSettings> printers = {},
        QSize size = QSize(1024, 768), QList<PosMenu> moreMenu = {})
    {
        // The window size selects the layout under test: 600 is used as the narrow one and 1024 as
        // the default wide one, and the actions menu differs between them.
        _t = std::make_unique<OrderTerminal>(size);
        QList<Row> menu;
        for (const PosMenu &m :
            QList<PosMenu> {entry(u"c1"_s, kRoot, u"Kitchen"_s, 1), entry(u"c2"_s, kRoot, u"Drinks"_s, 2),
                entry(u"c3"_s, kRoot, u"Other"_s), entry(u"p1"_s, u"c1"_s, u"Soup"_s),
                entry(u"p2"_s, u"c2"_s, u"Beer"_s), entry(u"p3"_s, u"c3"_s, u"Bread"_s)}
                + moreMenu)
            menu.append(m.toJsonDB());
        // Extra entries go into the same insert as the standard ones, so they are in place before
        // the first menu load. An entry keeps the restaurant it carries, which lets a test add
        // another restaurant's menu here.
        insertRows(u"pos_menu"_s, menu);
        QList<Row> stations;
        for (const auto &[id, name] : QList<std::pair<qint64, QString>> {{1, u"Kitchen"_s}, {2, u"Bar"_s}}) {
            PosStation s;
            s.id = id;
            s.restaurantId = OrderTerminal::kRestaurant;
            s.name = name;
            // Only station 2 is a bar-mode station. The flag has its counterpart in the table
            // below: the bar-mode test opens its order at that table and expects beer, but not
            // soup, to be served at once.
            s.barmod = id == 2;
            stations.append(s.toJsonDB());
        }
        insertRows(u"pos_station"_s, stations);
        // A table that orders do not use unless a test patches table_id to 't-bar', so the other
        // tests are untouched by bar mode.
        PosTable bar;
        bar.id = u"t-bar"_s;
        bar.restaurantId = OrderTerminal::kRestaurant;
        bar.num = 9;
        bar.enableBarMode = true;
        insertRows(u"pos_table"_s, {bar.toJsonDB()});
        QList<Row> configs;
        for (const PrinterSettings &p : printers)
            configs.append(p.toJsonDB());
        if (!configs.isEmpty())
            insertRows(u"pos_printer_config"_s, configs);
        // The waiter that the waiter-change tests hand an order to. She is listed for this
        // restaurant and given to signIn() along with the signed-in user, so she is on the staff
        // from the beginning.
        PosUser other(u"w-ana"_s, u"Ana"_s, Role::waiter, 1);
        other.restaurantIds = {OrderTerminal::kRestaurant};
        _t->signIn(role, config, {other});
        // Reading comes after all the inserts, so the provider sees the complete data. Results are
        // dropped here: what counts is that the loads have finished before a control is built.
        // Rows a test inserts after start() need a further read, as with getWaiters() after adding
        // an approver or getMenu() after adding a category.
        RestaurantProvider &restaurant = _t->tree->restaurant();
        restaurant.menu();
        restaurant.stations();
        restaurant.printers();
        restaurant.orderTypes();
        drainLoads();
        runTask(restaurant.getTables());
        runTask(restaurant.getRestaurant());
    }

    // `paid`: an invoice of that amount already paid.
    QString open(
        const QList<PosOrderItem> &lines, qint64 orderType = 0, const QString &patch = {}, double paid = 0)
    {
        const QString id = _t->addOrder(orderType, lines);
        // The patch is pasted into the statement as a SET list, so it must be valid SQL with its
        // own quotes, as in "table_id = 't-bar'"; only the id is bound. It runs before getOrder()
        // below, so the engine's first sight of the order already includes it.
        if (!patch.isEmpty())
            runTask(DB::rawUpdate(u"UPDATE pos_order SET "_s + patch + u" WHERE id = ?"_s, {id}));
        // The invoice is stored as paid and for the exact amount, ahead of the engine's read. With
        // 0 no invoice is written, which leaves an unpaid order.
        if (paid > 0) {
            PosInvoice invoice;
            invoice.id = newTimeUuid();
            invoice.restaurantId = OrderTerminal::kRestaurant;
            invoice.orderId = id;
            invoice.amount = paid;
            invoice.status = InvoiceStatus::paid;
            insertRows(u"pos_invoice"_s, {invoice.toJsonDB()});
        }
        // Makes the stored order the engine's current one. Controls take their order from the
        // engine, so this has to finish before a control is created with show().
        runTask(_t->engine->getOrder(id, RestaurantIntegration::menuOrder, true, u"t1"_s));
        return id;
    }

    // A page in the navigator holding the control, so that its dialogs open.
    template <class T> T *show(T *control)
    {
        // The layout makes the control a child of the page, and the page goes to the navigator.
        // Tests rely on this: deleting control->parentWidget() removes page and control together,
        // as a rebuild of the screen would. The stretch keeps the control at its own height at the
        // top.
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addWidget(control);
        column->addStretch(1);
        _t->window->get()->pushPage(page);
        settle();
        return control;
    }

    // An order of soup (kitchen), beer (bar) and bread (no station), and
    // its kitchen form open; the lines.
    QList<PosOrderItem> openKitchenForm()
    {
        // The returned lines are copies made before the dispatch. Their status fields do not
        // follow what happens later; callers use the local ids to look up the stored rows.
        const QList<PosOrderItem> lines {
            line(u"p1"_s, u"Soup"_s), line(u"p2"_s, u"Beer"_s), line(u"p3"_s, u"Bread"_s)};
        open(lines);
        auto *button = show(new PrintButton(_t->platform.context, *_t->tree, *_t->engine, false));
        // A helper that returns a value cannot use the QVERIFY macros, which return from a void
        // function. When a wait runs out, the lines are returned all the same, so the caller has
        // to check kitchenForm() itself before using it.
        if (QTest::qWaitFor([button] { return button->button()->isEnabled(); })) {
            button->tap();
            (void)QTest::qWaitFor([this] { return kitchenForm() != nullptr; });
        }
        return lines;
    }

    // Searches the window afresh on each call and gives null when no PIN is being asked for, so it
    // serves both to reach the form and to test that it has come or gone. kitchenForm() works the
    // same way. A pointer kept from an earlier call does not survive the closing of the form.
    PassForm *passForm() const { return _t->window->get()->findChild<PassForm *>(); }
    PrintTaskQueue *queue() const { return _t->tree->sync().printQueue(); }
    KitchenForm *kitchenForm() const { return _t->window->get()->findChild<KitchenForm *>(); }

    // Reads the database and not the engine, so a check through it proves that a change was
    // written. A deleted line gives an empty Row, whose values all read as 0 or empty text; to
    // tell "gone" from "zero", test isEmpty().
    Row stored(const PosOrderItem &l) const
    {
        const QList<Row> rows
            = runTask(DB::query(u"pos_order_item"_s, {.where = u"local_id = ?"_s, .whereArgs = {l.localId}}));
        return rows.isEmpty() ? Row {} : rows.first();
    }

private slots:
    // Qt Test runs this after each data row, also after a failed one. Pages go first, while the
    // engine and the tree they refer to still exist. Destroying a line editor can start the save
    // of a typed comment, so pending work is settled and drained before the terminal is dropped. A
    // test that never called start() has no terminal to clear.
    void cleanup()
    {
        if (_t) {
            runTask(_t->window->get()->clearStackAndGoToPage(new QWidget));
            settle();
            drainLoads();
            settle();
        }
        _t.reset();
    }

    // --- the actions menu ----------------------------------------------------

    void menuItemsPerOrderState_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<QString>("patch");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("printers");
        QTest::addColumn<QStringList>("items");

        // The full menu of an unpaid table order, seen by a manager on a narrow window with a
        // printer. The rows below are best read as differences from it: an item left out is not
        // offered, one with "~" is shown but disabled.
        const QStringList all {u"Leave a comment"_s, u"Change table"_s, u"Change the order type"_s,
            u"Change guest count"_s, u"Change waiter"_s, u"Split the order"_s, u"Partial payment"_s,
            u"Print all"_s, u"Receipt"_s, u"Unsold goods disposal"_s, u"Clear order"_s};
        // On the wide window the menu has no "Receipt" entry, the one difference from the narrow
        // list. Tests that press this entry therefore use a width of 600.
        QStringList wide = all;
        wide.removeAll(u"Receipt"_s);
        QTest::newRow("table order, manager, narrow")
            << Role::manager << qint64(0) << QString() << 600 << true << all;
        QTest::newRow("table order, manager, wide")
            << Role::manager << qint64(0) << QString() << 1024 << true << wide;
        // Order type 1 has no table, so changing the table, splitting and partial payment are all
        // left out; the guest count stays.
        QTest::newRow("pick-up") << Role::manager << qint64(1) << QString() << 1024 << true
                                 << QStringList {u"Leave a comment"_s, u"Change the order type"_s,
                                        u"Change guest count"_s, u"Change waiter"_s, u"Print all"_s,
                                        u"Unsold goods disposal"_s, u"Clear order"_s};
        // Once the order is split, "Delete split" takes the place of "Split the order" and partial
        // payment disappears. Changing the type, disposal and clearing stay visible but are
        // disabled.
        QTest::newRow("split among two")
            << Role::manager << qint64(0) << u"split_person = 2"_s << 1024 << true
            << QStringList {u"Leave a comment"_s, u"Change table"_s, u"~Change the order type"_s,
                   u"Change guest count"_s, u"Change waiter"_s, u"Delete split"_s, u"Print all"_s,
                   u"~Unsold goods disposal"_s, u"~Clear order"_s};
        QTest::newRow("waiter session: no waiter change")
            << Role::waiter << qint64(0) << QString() << 1024 << true
            << QStringList {u"Leave a comment"_s, u"Change table"_s, u"Change the order type"_s,
                   u"Change guest count"_s, u"Split the order"_s, u"Partial payment"_s, u"Print all"_s,
                   u"Unsold goods disposal"_s, u"Clear order"_s};
        // Without a printer the two print entries are disabled and not removed. The width is 600
        // so that "Receipt" is in the list at all.
        QTest::newRow("no printer") << Role::manager << qint64(0) << QString() << 600 << false
                                    << QStringList {u"Leave a comment"_s, u"Change table"_s,
                                           u"Change the order type"_s, u"Change guest count"_s,
                                           u"Change waiter"_s, u"Split the order"_s, u"Partial payment"_s,
                                           u"~Print all"_s, u"~Receipt"_s, u"Unsold goods disposal"_s,
                                           u"Clear order"_s};
        // "Print all", "Receipt", the comment, the guest count and the waiter stay usable on a
        // paid order; whatever would change its lines, table, type or payment is disabled.
        QTest::newRow("paid in full")
            << Role::manager << qint64(0) << u"status = 3"_s << 600 << true
            << QStringList {u"Leave a comment"_s, u"~Change table"_s, u"~Change the order type"_s,
                   u"Change guest count"_s, u"Change waiter"_s, u"~Split the order"_s, u"~Partial payment"_s,
                   u"Print all"_s, u"Receipt"_s, u"~Unsold goods disposal"_s, u"~Clear order"_s};
    }

    void menuItemsPerOrderState()
    {
        QFETCH(Role, role);
        QFETCH(qint64, orderType);
        QFETCH(QString, patch);
        QFETCH(int, width);
        QFETCH(bool, printers);
        QFETCH(QStringList, items);
        // Both settings are on in each row, so any difference between the expected lists comes
        // from the role, the order type, the patch, the width or the printer. The one printer,
        // when present, is a receipt printer without stations.
        start(role, {{u"show_floor_plan"_s, 1}, {u"show_guest_count"_s, 1}},
            printers ? QList<PrinterSettings> {printer(1, false, {})} : QList<PrinterSettings> {},
            QSize(width, 768));
        // The paid row is recognised by the word "status" in its patch; "split_person = 2" does
        // not contain it. Such an order needs more than its own status to be consistent: the line
        // is marked paid too, and an invoice of 3 covers the whole total of one soup at 3. A new
        // row that patches a status column would be treated as paid as well.
        const bool paid = patch.contains(u"status"_s);
        PosOrderItem soup = line(u"p1"_s, u"Soup"_s);
        if (paid)
            soup.status = OrderItemStatus::paid;
        open({soup}, orderType, patch, paid ? soup.price : 0);
        OrderCalls calls;
        auto *actions = show(new OrderActions(_t->platform.context, *_t->tree, *_t->engine, calls));

        QCOMPARE(texts(actions->entries()), items);
    }

    // The actions button is white dots on a filled box: it stands out on
    // the white cart footer, and a tap on it opens the menu.
    void actionsButtonStandsOutOnTheFooter_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 600;
        QTest::newRow("wide") << 1280;
    }

    void actionsButtonStandsOutOnTheFooter()
    {
        QFETCH(int, width);
        start(Role::manager, {}, {printer(1, false, {})}, QSize(width, 768));
        open({line(u"p1"_s, u"Soup"_s)});
        // The button is checked inside the real footer and not on a bare page, because the
        // contrast depends on what is drawn behind it.
        auto *footer = show(new CartFooter(_t->platform.context, *_t->tree, *_t->engine, _calls));
        auto *actions = footer->findChild<OrderActions *>();
        QVERIFY(actions);
        QToolButton *button = actions->button();
        QVERIFY(button->isVisible());
        QVERIFY(standsOut(button));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(actions->isOpen());
        // Closed here so that no open menu is left over when cleanup() takes the page away.
        actions->close();
    }

    // The open menu follows the restaurant's data: a printer switched on
    // meanwhile makes "Print all" pressable at once.
    void theOpenMenuFollowsThePrinters()
    {
        // Printer 1 exists but is switched off, so "Print all" starts out disabled. The save
        // further down uses the same id with the printer on, which changes this configuration and
        // does not add a second printer.
        start(Role::manager, {}, {printer(1, false, {}, false)});
        open({line(u"p1"_s, u"Soup"_s)});
        OrderCalls calls;
        auto *actions = show(new OrderActions(_t->platform.context, *_t->tree, *_t->engine, calls));
        actions->open();
        // Looks the row up again at each use, because the menu may replace its buttons when the
        // restaurant's data changes and a kept pointer could then dangle. Hidden rows do not
        // count, since a button may exist without being shown.
        const auto printAll = [actions]() -> QPushButton * {
            for (QPushButton *row : actions->findChildren<QPushButton *>()) {
                if (row->text() == u"Print all"_s && row->isVisible())
                    return row;
            }
            return nullptr;
        };
        QTRY_VERIFY(printAll());
        QVERIFY(!printAll()->isEnabled());
        runTask(_t->tree->restaurant().savePrinterConfig(printer(1, false, {})));
        // The lookup may find no row for a moment while the menu is redrawn, so the retried
        // condition tests for null before it asks whether the row is enabled.
        QTRY_VERIFY(printAll() && printAll()->isEnabled());
        actions->close();
    }

    void listsOfChoicesAndClosingBringBackTheItems()
    {
        start(Role::manager, {{u"show_floor_plan"_s, 1}, {u"show_guest_count"_s, 1}});
        open({line(u"p1"_s, u"Soup"_s)});
        OrderCalls calls;
        auto *actions = show(new OrderActions(_t->platform.context, *_t->tree, *_t->engine, calls));
        actions->open();
        // The loop runs over the list returned by one call of entries(), so the change of mode
        // made by press() does not alter what is being walked through.
        for (const OrderActions::Entry &e : actions->entries()) {
            if (e.item == OrderActions::Item::guestCount)
                actions->press(e);
        }
        QCOMPARE(actions->mode(), OrderActions::Mode::guestCount);
        const QList<OrderActions::Entry> counts = actions->entries();
        // One entry stands ahead of the counts, followed by 1 to 50: 51 in all. Index and count
        // therefore agree, with "1" at index 1 and "50" at index 50.
        QCOMPARE(counts.size(), 51);
        QCOMPARE(counts.at(1).text, u"1"_s);
        QCOMPARE(counts.last().text, u"50"_s);
        // Closing while the guest counts are shown must not leave the menu in that list: opened
        // again, it starts with the items.
        actions->close();
        actions->open();
        QCOMPARE(actions->mode(), OrderActions::Mode::items);
        actions->close();
    }

    // A waiter passes the approval only where the setting is 100; an owner
    // or a manager never does; the first pre-bill never asks.
    void approvalOnlyForAWaiterWhereTheSettingIs100_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("asks");
        QTest::newRow("clear, waiter, 100")
            << Role::waiter << u"pass_remove_product"_s << qint64(100) << u"clear"_s << true;
        QTest::newRow("clear, waiter, 0")
            << Role::waiter << u"pass_remove_product"_s << qint64(0) << u"clear"_s << false;
        QTest::newRow("clear, manager, 100")
            << Role::manager << u"pass_remove_product"_s << qint64(100) << u"clear"_s << false;
        QTest::newRow("waiter change, waiter, 100")
            << Role::waiter << u"pass_change_waiter"_s << qint64(100) << u"waiter"_s << true;
        QTest::newRow("waiter change, owner, 100")
            << Role::owner << u"pass_change_waiter"_s << qint64(100) << u"waiter"_s << false;
        // Rows "receipt" and "reprint" press the same menu entry under the same setting. They
        // differ only in the order's printed time, which decides whether the PIN is asked for.
        QTest::newRow("first pre-bill, waiter, 100")
            << Role::waiter << u"pass_print_receipt"_s << qint64(100) << u"receipt"_s << false;
        QTest::newRow("reprint, waiter, 100")
            << Role::waiter << u"pass_print_receipt"_s << qint64(100) << u"reprint"_s << true;
    }

    void approvalOnlyForAWaiterWhereTheSettingIs100()
    {
        QFETCH(Role, role);
        QFETCH(QString, setting);
        QFETCH(qint64, value);
        QFETCH(QString, action);
        QFETCH(bool, asks);
        // The narrow width brings the "Receipt" entry into the menu and the printer enables it;
        // without either, the two receipt rows would have nothing to press.
        start(role, {{setting, value}}, {printer(1, false, {})}, QSize(600, 768));
        const QString id = open({line(u"p1"_s, u"Soup"_s)}, 0,
            action == u"reprint"_s ? u"printed = '2024-05-01 13:10:00'"_s : QString());
        OrderCalls calls;
        auto *actions = show(new OrderActions(_t->platform.context, *_t->tree, *_t->engine, calls));

        // Clearing and the waiter change are called directly. For the waiter change there is no
        // other way in a waiter's session, whose menu does not offer that entry, yet the approval
        // must hold for the call itself.
        if (action == u"clear"_s)
            runTask(actions->clearOrder(id));
        else if (action == u"waiter"_s)
            runTask(actions->setWaiter(id, u"w-ana"_s));
        else
            for (const OrderActions::Entry &e : actions->entries()) {
                if (e.item == OrderActions::Item::receipt)
                    actions->press(e);
            }
        settle();

        QCOMPARE(passForm() != nullptr, asks);
        // Each branch checks both outcomes. Where the PIN is asked for, nothing may have happened
        // yet: the line is still there, the order keeps its waiter, and no print task is queued.
        // Otherwise the action has gone through without a PIN.
        if (action == u"clear"_s)
            QTRY_COMPARE(_t->engine->items().isEmpty(), !asks);
        else if (action == u"waiter"_s)
            QTRY_COMPARE(_t->engine->order()->userId == u"w-ana"_s, !asks);
        else
            QTRY_COMPARE(queue()->queue().size(), asks ? 0 : 1);
    }

    // A control that asked for the approval is rebuilt (the order read
    // again, the layout switched) while the PIN is up: the accepted PIN
    // still carries out what was asked, for the same order, through the
    // engine.
    void anApprovedActionOutlivesItsOpener_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("change waiter") << u"waiter"_s;
        QTest::newRow("clear the order") << u"clear"_s;
        QTest::newRow("pre-bill reprint") << u"reprint"_s;
        QTest::newRow("line removal") << u"remove"_s;
        QTest::newRow("close without payment") << u"close"_s;
        QTest::newRow("waste order") << u"waste"_s;
    }

    void anApprovedActionOutlivesItsOpener()
    {
        QFETCH(QString, action);
        const qint64 ask = PassGate::kAsk;
        // All the approval settings are on, so whichever action the row names stops at the PIN.
        // The printer is there for the reprint row.
        start(Role::waiter,
            {{u"pass_change_waiter"_s, ask}, {u"pass_remove_product"_s, ask}, {u"pass_print_receipt"_s, ask},
                {u"pass_close_order"_s, ask}},
            {printer(1, false, {})}, QSize(600, 768));
        // A manager whose PIN the form will accept. The row is written after start() has loaded
        // the staff, so getWaiters() has to read it again before the PIN is typed; otherwise
        // "4444" would match nobody.
        PosUser approver(u"m-1"_s, u"Marta"_s, Role::manager, 1);
        approver.pin = u"4444"_s;
        approver.restaurantIds = {OrderTerminal::kRestaurant};
        insertRows(u"pos_user"_s, {approver.toJsonDB()});
        runTask(_t->tree->restaurant().getWaiters());
        // Two lines, so that removing one leaves a countable rest of one and differs from clearing
        // the order. The printed time turns the pre-bill into a reprint, which is the case that
        // asks.
        const QString id = open(
            {line(u"p1"_s, u"Soup"_s), line(u"p3"_s, u"Bread"_s)}, 0, u"printed = '2024-05-01 13:10:00'"_s);
        // A QPointer turns null when its widget is destroyed, which lets the test prove that the
        // opener is really gone before the PIN is typed.
        QPointer<QWidget> opener;
        if (action == u"waiter"_s || action == u"clear"_s || action == u"waste"_s) {
            auto *actions = show(new OrderActions(_t->platform.context, *_t->tree, *_t->engine, _calls));
            opener = actions;
            // Started without waiting for the result, because the test itself has to go on and
            // type the PIN that the action depends on.
            fireAndForget(action == u"waiter"_s ? actions->setWaiter(id, u"w-ana"_s)
                    : action == u"clear"_s      ? actions->clearOrder(id)
                                                : actions->wasteOrder(),
                u"test approval"_s);
        } else if (action == u"reprint"_s) {
            auto *button = show(new PrintButton(_t->platform.context, *_t->tree, *_t->engine, true));
            opener = button;
            button->tap();
        } else if (action == u"remove"_s) {
            _engineCalls = engineOrderCalls(*_t->tree);
            auto *tab = show(new TabReceipt(_t->platform.context, *_t->tree, *_t->engine, _engineCalls));
            opener = tab;
            tab->swipeRemove(_t->engine->items().first(), [](bool) {});
        } else {
            auto *bar = show(new FastPayment(_t->platform.context, *_t->tree, *_t->engine));
            opener = bar;
            bar->startClose();
        }
        QTRY_VERIFY(passForm());
        // Removes the whole page made by show(), with the control that asked. The PIN form is not
        // part of that page and has to survive, so it is looked up again only after the deletion.
        delete opener->parentWidget();
        QVERIFY(!opener);
        PassForm *form = passForm();
        // Keys are typed only once the form has finished loading; before that it is not ready to
        // judge a PIN.
        QTRY_VERIFY(!form->loading());
        typePin(form->pad(), u"4444"_s);
        QTRY_VERIFY(!passForm());

        // Taking the first row relies on the order still being stored. That holds for the
        // write-off as well, which marks the order as removed and gives a reason but keeps the
        // row.
        const auto storedOrder = [&id] {
            return runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {id}})).first();
        };
        const auto storedLines = [&id] {
            return runTask(DB::query(u"pos_order_item"_s, {.where = u"order_id = ?"_s, .whereArgs = {id}}));
        };
        if (action == u"waiter"_s) {
            // The engine's order is waited for and the stored row is compared as well, so neither
            // a change on screen alone nor one in the database alone would pass.
            QTRY_COMPARE(_t->engine->order()->userId, u"w-ana"_s);
            QCOMPARE(storedOrder().value(u"user_id"_s).toString(), u"w-ana"_s);
        } else if (action == u"clear"_s) {
            QTRY_VERIFY(_t->engine->items().isEmpty());
            QVERIFY(storedLines().isEmpty());
        } else if (action == u"reprint"_s) {
            QTRY_COMPARE(queue()->queue().size(), 1);
            const auto task = std::dynamic_pointer_cast<PrintTask>(queue()->queue().first());
            QVERIFY(task);
            // The task must name the order that was open when the reprint was asked for, although
            // the button that asked no longer exists.
            QCOMPARE(task->orderId, id);
        } else if (action == u"remove"_s) {
            QTRY_COMPARE(_t->engine->items().size(), 1);
            QCOMPARE(storedLines().size(), 1);
        } else if (action == u"waste"_s) {
            QTRY_COMPARE(storedOrder().value(u"status"_s).toLongLong(), enumCode(OrderStatus::removed));
            QCOMPARE(storedOrder().value(u"close_reason"_s).toLongLong(), enumCode(OrderCloseReason::waste));
        } else {
            // The approval leads to the close question, for the same order.
            QTRY_VERIFY(_t->window->get()->findChild<FastPaymentConfirm *>());
        }
    }

    // Another till's payment reaches the order while the waiter's PIN for
    // the write-off is typed: the approved write-off judges the order as it
    // is stored then, read again here or not yet, and money taken is never
    // written off as unsold goods. The waiter is told why.
    void aWriteOffNeverTakesMoneyTakenMeanwhile_data()
    {
        // Two independent switches: whether the line itself was marked paid, and whether the
        // engine has read the order again before the PIN is accepted. With a paid line the refusal
        // speaks of the item; with money on the order but no paid line it speaks of the order.
        QTest::addColumn<bool>("linePaid");
        QTest::addColumn<bool>("readAgain");
        QTest::addColumn<QString>("told");
        const QString itemPaid = u"This item is paid and can no longer be changed"_s;
        QTest::newRow("a part payment, read again") << true << true << itemPaid;
        QTest::newRow("a part payment, not read yet") << true << false << itemPaid;
        QTest::newRow("cash on account, read again") << false << true << u"Order is already paid"_s;
    }

    void aWriteOffNeverTakesMoneyTakenMeanwhile()
    {
        QFETCH(bool, linePaid);
        QFETCH(bool, readAgain);
        QFETCH(QString, told);
        start(Role::waiter, {{u"pass_remove_product"_s, PassGate::kAsk}}, {}, QSize(600, 768));
        PosUser approver(u"m-1"_s, u"Marta"_s, Role::manager, 1);
        approver.pin = u"4444"_s;
        approver.restaurantIds = {OrderTerminal::kRestaurant};
        insertRows(u"pos_user"_s, {approver.toJsonDB()});
        runTask(_t->tree->restaurant().getWaiters());
        // Kept in a variable because its local id is needed later to mark exactly this line as
        // paid. The bread stays unpaid in each row.
        const PosOrderItem soup = line(u"p1"_s, u"Soup"_s);
        const QString id = open({soup, line(u"p3"_s, u"Bread"_s)});
        auto *actions = show(new OrderActions(_t->platform.context, *_t->tree, *_t->engine, _calls));
        fireAndForget(actions->wasteOrder(), u"test waste"_s);
        QTRY_VERIFY(passForm());

        // What the merge of the other till's payment writes.
        if (linePaid)
            runTask(DB::rawUpdate(u"UPDATE pos_order_item SET status = ? WHERE local_id = ?"_s,
                {enumCode(OrderItemStatus::paid), soup.localId}));
        // The payment of 3 covers only half of the order's 6, so the order is still new and open.
        // The refusal must come from the money taken and not from a closed order. This invoice is
        // written in each row, with or without a paid line.
        PosInvoice cash;
        cash.id = newTimeUuid();
        cash.restaurantId = OrderTerminal::kRestaurant;
        cash.orderId = id;
        cash.userId = u"u-other"_s;
        cash.paymentMethod = PosPaymentMethod::cash;
        cash.amount = 3;
        cash.status = InvoiceStatus::paid;
        cash.syncDate = 1;
        insertRows(u"pos_invoice"_s, {cash.toJsonDB()});
        // When this read is skipped, the engine still holds the soup as unpaid at the moment of
        // approval. The refusal can then only come from a look at the stored rows.
        if (readAgain)
            runTask(_t->engine->getOrder(id, RestaurantIntegration::menuOrder, false, u"t1"_s));

        PassForm *form = passForm();
        QTRY_VERIFY(!form->loading());
        typePin(form->pad(), u"4444"_s);
        QTRY_VERIFY(MessageDialogProbe::isShown());
        // All texts of the dialog are joined, so the expected sentence is found whichever label
        // carries it.
        QCOMPARE(MessageDialogProbe::texts().join(u'|').contains(told), true);
        const Row order
            = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {id}})).first();
        // The refusal must leave no trace: the stored order is still new and has no close reason,
        // the engine agrees, and the one invoice is still there and still paid.
        QCOMPARE(order.value(u"status"_s).toLongLong(), enumCode(OrderStatus::isNew));
        QCOMPARE(order.value(u"close_reason"_s).toLongLong(), 0);
        QCOMPARE(_t->engine->order()->status, OrderStatus::isNew);
        const QList<Row> invoices
            = runTask(DB::query(u"pos_invoice"_s, {.where = u"order_id = ?"_s, .whereArgs = {id}}));
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(invoices.first().value(u"status"_s).toLongLong(), enumCode(InvoiceStatus::paid));
        // The order stays on the page.
        QCOMPARE(_t->window->get()->currentPage(), actions->parentWidget());
        // Takes the message down at the end of the row, so that the next row cannot mistake it for
        // its own.
        DialogGuard::message().dismiss();
    }

    // --- kitchen dispatch ------------------------------------------------------

    void kitchenTicketsFollowTheStationRouting_data()
    {
        QTest::addColumn<QList<PrinterSettings>>("printers");
        QTest::addColumn<QStringList>("tickets");
        // Bread has no station and is expected on both kitchen tickets, while Soup and Beer each
        // go only to the printer of their station.
        QTest::newRow("a printer per station") << QList<PrinterSettings> {printer(1, true, {1}),
            printer(2, true, {2})} << QStringList {u"1:Soup,Bread"_s, u"2:Beer,Bread"_s};
        // Printers 1 and 2 both serve station 1, so each gets the full ticket. Printer 3 is a
        // receipt printer serving station 2: it takes Beer but not Bread, since lines without a
        // station go to the kitchen printers.
        QTest::newRow("a station served by two printers")
            << QList<PrinterSettings> {printer(1, true, {1}), printer(2, true, {1}), printer(3, false, {2})}
            << QStringList {u"1:Soup,Bread"_s, u"2:Soup,Bread"_s, u"3:Beer"_s};
        QTest::newRow("no kitchen printer: the receipt printer")
            << QList<PrinterSettings> {printer(4, false, {})} << QStringList {u"4:Soup,Beer,Bread"_s};
        // Printer 1 would take Soup but is off. Printer 2 has no stations of its own and takes all
        // three lines, so Soup is not lost.
        QTest::newRow("a printer switched off takes nothing")
            << QList<PrinterSettings> {printer(1, true, {1}, false), printer(2, true, {})}
            << QStringList {u"2:Soup,Beer,Bread"_s};
    }

    void kitchenTicketsFollowTheStationRouting()
    {
        QFETCH(QList<PrinterSettings>, printers);
        // This local hides the helper of the same name, which is why the helper is called as
        // ::tickets() below.
        QFETCH(QStringList, tickets);
        start(Role::manager, {}, printers);
        const QList<PosOrderItem> lines = openKitchenForm();
        QVERIFY(kitchenForm());
        // Bread adds no group of its own: only the two real stations are listed, in the order of
        // their ids.
        QCOMPARE(kitchenForm()->listedStations(), (QList<qint64> {1, 2}));

        QTest::mouseClick(kitchenForm()->confirmButton(), Qt::LeftButton);

        QTRY_VERIFY(!kitchenForm());
        // One ticket per printer, each sorted as the printers are configured.
        QStringList queued = ::tickets(queue());
        QStringList expected = tickets;
        // Both lists are sorted because the order in which tickets enter the queue is not part of
        // what is promised here; which printer gets which lines is.
        queued.sort();
        expected.sort();
        QCOMPARE(queued, expected);
        for (const PosOrderItem &l : lines) {
            const Row row = stored(l);
            // No print queue runs in this test, so the tickets stay waiting and the lines keep the
            // state "sent, not yet printed". The printing test below sees the next step, where
            // sent_to_print returns to 0 and printed becomes 1.
            QCOMPARE(row.value(u"status_kitchen"_s).toInt(), 1);
            QCOMPARE(row.value(u"sent_to_print"_s).toInt(), 1);
        }
    }

    // On to paper: with the print queue running, every printer that serves
    // a station prints its own ticket with the station's lines (a kitchen
    // and a receipt printer on one device print one each), and every line
    // is marked printed. `devices`: the stand-in each printer prints on.
    void kitchenTicketsPrintOnEveryPrinterOfTheirStation_data()
    {
        QTest::addColumn<QList<PrinterSettings>>("printers");
        QTest::addColumn<QList<int>>("devices");
        QTest::addColumn<QList<QStringList>>("documents");
        // Another restaurant on the terminal holds a menu of the same ids,
        // its own names and its categories on the other stations.
        QTest::addColumn<bool>("otherMenu");
        QTest::newRow("a station served by two printers")
            << QList<PrinterSettings> {printer(1, true, {1}), printer(2, true, {1}), printer(3, false, {2})}
            << QList<int> {0, 1, 2} << QList<QStringList> {{u"Soup,Bread"_s}, {u"Soup,Bread"_s}, {u"Beer"_s}}
            << false;
        // Both printers write to device 0, which must receive two documents, not one merged one.
        // The kitchen printer serves station 1 and adds Bread; the receipt printer serves both
        // stations but takes no line without a station, giving "Soup,Beer".
        QTest::newRow("a kitchen and a receipt printer on one device")
            << QList<PrinterSettings> {printer(1, true, {1}), printer(3, false, {1, 2})} << QList<int> {0, 0}
            << QList<QStringList> {{u"Soup,Bread"_s, u"Soup,Beer"_s}, {}, {}} << false;
        // In the other menu c1 is on station 2, and c2 and c3 are on station 1. Had routing used
        // those rows, Soup would go to printer 3 and Beer to printer 1, and the printed names
        // would be the other restaurant's too.
        QTest::newRow("another restaurant's menu of the same ids")
            << QList<PrinterSettings> {printer(1, true, {1}), printer(3, false, {2})} << QList<int> {0, 1}
            << QList<QStringList> {{u"Soup,Bread"_s}, {u"Beer"_s}, {}} << true;
    }
    void kitchenTicketsPrintOnEveryPrinterOfTheirStation()
    {
        QFETCH(QList<PrinterSettings>, printers);
        QFETCH(QList<int>, devices);
        QFETCH(QList<QStringList>, documents);
        QFETCH(bool, otherMenu);
        QList<PosMenu> others;
        if (otherMenu) {
            for (PosMenu m : {entry(u"c1"_s, kRoot, u"Kitchen"_s, 2), entry(u"c2"_s, kRoot, u"Drinks"_s, 1),
                     entry(u"c3"_s, kRoot, u"Other"_s, 1), entry(u"p1"_s, u"c1"_s, u"Stew"_s),
                     entry(u"p2"_s, u"c2"_s, u"Wine"_s), entry(u"p3"_s, u"c3"_s, u"Toast"_s)}) {
                m.restaurantId = u"r-other"_s;
                others.append(m);
            }
        }
        std::array<standin::StandinPrinter, 3> stands;
        for (standin::StandinPrinter &stand : stands)
            QVERIFY(stand.start());
        for (qsizetype i = 0; i < printers.size(); ++i)
            printers[i].printerWifiPort = stands.at(devices.at(i)).port();
        start(Role::manager, {}, printers, QSize(1024, 768), others);
        PrintReceiptHelper::Transports transports;
        transports.network = std::make_unique<NetworkPrinter>();
        transports.utility = std::make_unique<PrintServicePrinter>();
        transports.bluetooth = std::make_unique<BluetoothPrinter>();
        transports.usb = std::make_unique<UsbPrinter>();
        PrintReceiptHelper helper(std::move(transports));
        RecordingPrintView view;
        // Watches the terminal's print-task queue and sends its tasks through the helper. It
        // refers to the helper and the view, so it is declared after them: locals are destroyed in
        // reverse order and the queue goes first. It also goes before cleanup() drops the terminal
        // it uses.
        PrintQueue control(PrintQueue::Wiring {.sync = _t->tree->sync(),
            .restaurant = _t->tree->restaurant(),
            .helper = helper,
            .clock = _t->clock,
            .orders = [this] { return _t->engine; },
            .view = &view});
        const QList<PosOrderItem> lines = openKitchenForm();
        QVERIFY(kitchenForm());
        QTest::mouseClick(kitchenForm()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!kitchenForm());
        // The time limit is 20 seconds and not the macro's usual 5, since several documents really
        // travel over sockets. Printing must have stopped and the queue must be empty as well.
        QTRY_VERIFY_WITH_TIMEOUT(!queue()->isPrinting() && queue()->queue().isEmpty(), 20000);

        for (qsizetype d = 0; d < qsizetype(stands.size()); ++d) {
            // The device counts documents on its own side of the connection, so the count is
            // waited for. Only then are the contents compared, in order: on a shared device the
            // kitchen ticket has to come before the receipt printer's.
            QTRY_COMPARE(stands.at(d).documentCount(), documents.at(d).size());
            QStringList printed;
            for (const QByteArray &document : stands.at(d).documents())
                printed.append(productsOf(document));
            QCOMPARE(printed, documents.at(d));
        }
        // A failed print would report through the view. When there are messages, they are shown as
        // the reason for the failure.
        QVERIFY2(view.messages.isEmpty(), qPrintable(view.messages.join(u'\n')));
        for (const PosOrderItem &l : lines) {
            const Row row = stored(l);
            QCOMPARE(row.value(u"printed"_s).toInt(), 1);
            QCOMPARE(row.value(u"sent_to_print"_s).toInt(), 0);
        }
    }

    // "Print all" marks as sent only the lines a printer takes: with the
    // only printer switched off nothing is marked and nothing queued.
    void printAllMarksOnlyWhatAPrinterTakes_data()
    {
        QTest::addColumn<QList<PrinterSettings>>("printers");
        QTest::addColumn<QStringList>("tickets");
        QTest::addColumn<int>("sent");
        // Beer belongs to station 2, which no printer serves. The only working printer, that of
        // station 1, takes it as well, so both lines are on one ticket and both are marked as
        // sent.
        QTest::newRow("a printer on")
            << QList<PrinterSettings> {printer(1, true, {1})} << QStringList {u"1:Soup,Beer"_s} << 1;
        QTest::newRow("the printer switched off")
            << QList<PrinterSettings> {printer(1, true, {1}, false)} << QStringList {} << 0;
    }

    void printAllMarksOnlyWhatAPrinterTakes()
    {
        QFETCH(QList<PrinterSettings>, printers);
        QFETCH(QStringList, tickets);
        QFETCH(int, sent);
        start(Role::manager, {}, printers);
        const PosOrderItem soup = line(u"p1"_s, u"Soup"_s);
        const PosOrderItem beer = line(u"p2"_s, u"Beer"_s);
        open({soup, beer});
        auto *actions = show(new OrderActions(_t->platform.context, *_t->tree, *_t->engine, _calls));
        runTask(actions->printAll());
        settle();
        // The queue and the marks are checked together, because a line marked as sent without a
        // ticket would look handled although no printer will ever get it.
        QCOMPARE(::tickets(queue()), tickets);
        for (const PosOrderItem &l : {soup, beer})
            QCOMPARE(stored(l).value(u"sent_to_print"_s).toInt(), sent);
    }

    void unticksAndServingsReachTheKitchen()
    {
        start(Role::manager, {}, {printer(1, true, {})});
        const PosOrderItem soup = line(u"p1"_s, u"Soup"_s);
        const PosOrderItem beer = line(u"p2"_s, u"Beer"_s);
        open({soup, beer});
        auto *button = show(new PrintButton(_t->platform.context, *_t->tree, *_t->engine, false));
        button->tap();
        QTRY_VERIFY(kitchenForm());
        KitchenForm *form = kitchenForm();
        // Soup gets serving 3. The tick of beer starts out set, so the click clears it; a line
        // that will not be sent has no serving to choose, and its serving buttons are disabled.
        QTest::mouseClick(form->feedButton(soup.localId, 3), Qt::LeftButton);
        QTest::mouseClick(form->tick(beer.localId), Qt::LeftButton);
        QVERIFY(!form->feedButton(beer.localId, 2)->isEnabled());

        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);

        QTRY_VERIFY(!kitchenForm());
        // The chosen serving is stored with the line. The cleared line keeps kitchen status 0 and
        // appears on no ticket, so it can still be sent later.
        QCOMPARE(stored(soup).value(u"kitchen_feed"_s).toLongLong(), 3);
        QCOMPARE(stored(beer).value(u"status_kitchen"_s).toInt(), 0);
        QCOMPARE(::tickets(queue()), QStringList {u"1:Soup"_s});
    }

    // At a bar-mode table the bar's lines go as served and are not listed;
    // with nothing else to choose the form sends at once and closes.
    void aBarModeTableServesTheBarLines_data()
    {
        QTest::addColumn<bool>("withSoup");
        QTest::addColumn<QList<qint64>>("listed");
        QTest::newRow("only bar lines: sent at once") << false << QList<qint64> {};
        QTest::newRow("a kitchen line too: listed") << true << QList<qint64> {1};
    }

    void aBarModeTableServesTheBarLines()
    {
        QFETCH(bool, withSoup);
        QFETCH(QList<qint64>, listed);
        start(Role::manager, {}, {printer(1, true, {})});
        const PosOrderItem soup = line(u"p1"_s, u"Soup"_s);
        const PosOrderItem beer = line(u"p2"_s, u"Beer"_s);
        // The patch moves the order to the bar-mode table from start(). The rest is an ordinary
        // order, so the different outcome comes from the table and the station alone.
        open(withSoup ? QList<PosOrderItem> {soup, beer} : QList<PosOrderItem> {beer}, 0,
            u"table_id = 't-bar'"_s);
        auto *button = show(new PrintButton(_t->platform.context, *_t->tree, *_t->engine, false));
        QTRY_VERIFY(button->button()->isEnabled());
        button->tap();
        // Only the row with soup has something left to confirm. With beer alone the form does not
        // wait for a click, so the test goes straight on to the outcome.
        if (withSoup) {
            QTRY_VERIFY(kitchenForm());
            QCOMPARE(kitchenForm()->listedStations(), listed);
            QVERIFY(!kitchenForm()->tick(beer.localId));
            QTest::mouseClick(kitchenForm()->confirmButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(!kitchenForm());
        // Beer is stored as delivered, while the soup beside it only reaches kitchen status 1.
        // Waiting is needed, because in the row without soup nothing before this point shows that
        // the dispatch has finished.
        QTRY_COMPARE(stored(beer).value(u"status_kitchen"_s).toInt(),
            static_cast<int>(OrderItemStatusKitchen::delivered));
        if (withSoup)
            QCOMPARE(stored(soup).value(u"status_kitchen"_s).toInt(), 1);
        // One ticket in both rows. With beer alone that ticket must be the beer's, so a line that
        // counts as served is still printed.
        QCOMPARE(::tickets(queue()).size(), 1);
    }

    // A line whose ticket failed, or may have printed, is offered again by
    // the kitchen button and marked so in the form; a printed line is not.
    void aFailedTicketsLinesAreOfferedAgainAndMarked()
    {
        start(Role::manager, {}, {printer(1, true, {})});
        const PosOrderItem soup = line(u"p1"_s, u"Soup"_s);
        const PosOrderItem beer = line(u"p2"_s, u"Beer"_s);
        const PosOrderItem bread = line(u"p3"_s, u"Bread"_s);
        const QString id = open({soup, beer, bread});
        // Dispatches through the engine directly, with serving 1 for each line, and gets back the
        // lines that were sent. They are used by position below, so 0, 1 and 2 have to be soup,
        // beer and bread, as in the order.
        const auto sent = runTask(_t->engine->dispatchToKitchen(
            {{soup.localId, 1}, {beer.localId, 1}, {bread.localId, 1}}, {}, false, true));
        QVERIFY(sent && sent->size() == 3);
        QMap<ItemId, QList<PosOrderItem>> none;
        // Gives the three lines three outcomes. The last argument separates a certain failure
        // (false, soup) from one that may have printed after all (true, beer); bread is reported
        // as printed.
        runTask(_t->engine->ticketFailed(id, {sent->at(0)}, none, false));
        runTask(_t->engine->ticketFailed(id, {sent->at(1)}, none, true));
        runTask(_t->engine->printed(id, {sent->at(2)}, none));
        auto *button = show(new PrintButton(_t->platform.context, *_t->tree, *_t->engine, false));
        button->tap();
        QTRY_VERIFY(kitchenForm());
        KitchenForm *form = kitchenForm();
        QVERIFY(form->tick(soup.localId));
        QVERIFY(form->tick(beer.localId));
        QVERIFY(!form->tick(bread.localId));
        // Expected strings have the form "local id=message". Local ids are new in each run, so
        // their order is not known in advance and the list is sorted before the comparison.
        QStringList expected {soup.localId + u"=The kitchen ticket failed"_s,
            beer.localId + u"=The kitchen ticket may have printed"_s};
        expected.sort();
        QTRY_COMPARE(form->troubleShown(), expected);
    }

    // The kitchen mark and the ticket mark are one write: when the second
    // part fails, no line is left marked as sent.
    void aFailedDispatchLeavesNothingMarkedAndQueuesNothing()
    {
        start(Role::manager, {}, {printer(1, true, {})});
        const PosOrderItem soup = line(u"p1"_s, u"Soup"_s);
        open({soup});
        // The trigger refuses only an update that sets sent_to_print to 1. The write of the
        // kitchen status alone would pass, so a dispatch that wrote the two marks separately would
        // leave the first one behind and be caught here.
        runTask(DB::rawUpdate(u"CREATE TRIGGER refuse_mark BEFORE UPDATE ON pos_order_item "
                              "WHEN NEW.sent_to_print = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
        const Row before = stored(soup);
        auto *button = show(new PrintButton(_t->platform.context, *_t->tree, *_t->engine, false));
        button->tap();
        QTRY_VERIFY(kitchenForm());

        QTest::mouseClick(kitchenForm()->confirmButton(), Qt::LeftButton);

        // After the failure the form is still open and usable again, so the staff can retry.
        QTRY_VERIFY(!kitchenForm()->busy());
        // The whole row is compared with its state before the click, so any column left changed
        // would show. The engine's copy and the queue are checked as well: all three must agree
        // that nothing was sent.
        QCOMPARE(stored(soup), before);
        QCOMPARE(_t->engine->items().first().statusKitchen, OrderItemStatusKitchen::none);
        QVERIFY(queue()->queue().isEmpty());
    }

    // Tickets of committed lines are queued even when the form and its
    // button went while the write ran.
    void committedLinesGetTheirTicketsWhenTheFormIsGone()
    {
        start(Role::manager, {}, {printer(1, true, {})});
        open({line(u"p1"_s, u"Soup"_s)});
        auto *button = show(new PrintButton(_t->platform.context, *_t->tree, *_t->engine, false));
        button->tap();
        QTRY_VERIFY(kitchenForm());
        {
            // While the gate exists, database work is held back, so the dispatch stays unfinished
            // after the click. It is created only once the form is up, and busy() confirms that
            // the write is really pending.
            DbGate gate;
            QTest::mouseClick(kitchenForm()->confirmButton(), Qt::LeftButton);
            QVERIFY(kitchenForm()->busy());
            // The form and then its button are removed while the write waits. settle() lets the
            // removal complete before the gate opens, so the write finishes with neither of them
            // left to queue the ticket.
            dismissFormDialog(button);
            delete button;
            settle();
            gate.open();
        }
        QTRY_COMPARE(::tickets(queue()), QStringList {u"1:Soup"_s});
    }

    // --- the line editor --------------------------------------------------------

    void minusAtQuantityOneDeletesAndCloses_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<qint64>("setting");
        QTest::addColumn<bool>("asks");
        QTest::newRow("manager") << Role::manager << qint64(100) << false;
        QTest::newRow("waiter, setting off") << Role::waiter << qint64(0) << false;
        QTest::newRow("waiter, setting 100") << Role::waiter << qint64(100) << true;
    }

    void minusAtQuantityOneDeletesAndCloses()
    {
        QFETCH(Role, role);
        QFETCH(qint64, setting);
        QFETCH(bool, asks);
        start(role, {{u"pass_remove_product"_s, setting}});
        const PosOrderItem soup = line(u"p1"_s, u"Soup"_s);
        open({soup});
        int hidden = 0;
        // The callback is how the editor asks its owner to take it away. Counting the calls shows
        // that it is asked for exactly once when the line is gone.
        auto *form = show(new OrderItemForm(
            _t->platform.context, *_t->tree, *_t->engine, soup, true, [&hidden] { ++hidden; }));
        QVERIFY(form->button(u"minus"_s)->isVisible());

        QTest::mouseClick(form->button(u"minus"_s), Qt::LeftButton);

        // Where the PIN is asked for, the line must still be there and the test ends. What follows
        // an accepted PIN is covered by aConfirmedLineEditOutlivesItsEditor().
        if (asks) {
            QTRY_VERIFY(passForm());
            QCOMPARE(_t->engine->items().size(), 1);
            return;
        }
        QTRY_COMPARE(hidden, 1);
        QVERIFY(_t->engine->items().isEmpty());
        QVERIFY(stored(soup).isEmpty());
    }

    // What a dialog of the line editor confirms (the approval of a minus or
    // a removal, an entered weight or price) is stored by the engine when
    // the editor was rebuilt while the dialog was up, and shown by the
    // editor when it is still there. The other line stays as it was, the
    // order goes on the upload queue, and nothing goes to the kitchen.
    void aConfirmedLineEditOutlivesItsEditor_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<QVariantMap>("after"); // the line's stored columns; empty: gone
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("elsewhere"); // another order opened under the dialog
        const QVariantMap gone;
        // Totals include the untouched bread at 3. A minus on two soups leaves 3 + 3 = 6; a
        // removed line leaves 3.
        QTest::newRow("minus, editor rebuilt")
            << u"minus"_s << true << qint64(2) << false << QVariantMap {{u"quantity"_s, 1}} << 6.0 << false;
        QTest::newRow("minus, editor still there")
            << u"minus"_s << false << qint64(2) << false << QVariantMap {{u"quantity"_s, 1}} << 6.0 << false;
        QTest::newRow("minus of the last unit, editor rebuilt")
            << u"minus"_s << true << qint64(1) << false << gone << 3.0 << false;
        QTest::newRow("removal of a printed line, editor rebuilt")
            << u"remove"_s << true << qint64(2) << true << gone << 3.0 << false;
        QTest::newRow("removal of a printed line, editor still there")
            << u"remove"_s << false << qint64(2) << true << gone << 3.0 << false;
        // The line starts at weight 100 and price 4. Entering 250 gives 4 * 250 / 100 = 10 for the
        // line, and 13 with the bread.
        QTest::newRow("weight, editor rebuilt")
            << u"weight"_s << true << qint64(1) << false
            << QVariantMap {{u"weight"_s, 250}, {u"price"_s, 10.0}} << 13.0 << false;
        QTest::newRow("weight, editor still there")
            << u"weight"_s << false << qint64(1) << false
            << QVariantMap {{u"weight"_s, 250}, {u"price"_s, 10.0}} << 13.0 << false;
        QTest::newRow("price, editor rebuilt")
            << u"price"_s << true << qint64(1) << false << QVariantMap {{u"price"_s, 7.5}} << 10.5 << false;
        // Nothing is changed in either order; the page says why.
        QTest::newRow("minus, another order opened under the approval")
            << u"minus"_s << true << qint64(2) << false << QVariantMap {{u"quantity"_s, 2}} << 3.0 << true;
    }

    void aConfirmedLineEditOutlivesItsEditor()
    {
        QFETCH(QString, edit);
        QFETCH(bool, rebuilt);
        QFETCH(qint64, quantity);
        QFETCH(bool, printed);
        QFETCH(QVariantMap, after);
        QFETCH(double, total);
        QFETCH(bool, elsewhere);
        PosMenu cheese = entry(u"pw"_s, u"c1"_s, u"Cheese"_s, 1);
        cheese.isWeight = true;
        cheese.price = 4;
        PosMenu cake = entry(u"pc"_s, u"c1"_s, u"Cake"_s, 1);
        cake.isCustomPrice = true;
        // The kitchen printer is switched on, so an edit that wrongly sent something would put a
        // ticket on the queue. Without a printer the check for an empty queue would prove nothing.
        start(Role::waiter, {{u"pass_remove_product"_s, PassGate::kAsk}}, {printer(1, true, {1})},
            QSize(1024, 768), {cheese, cake});
        PosUser approver(u"m-1"_s, u"Marta"_s, Role::manager, 1);
        approver.pin = u"4444"_s;
        approver.restaurantIds = {OrderTerminal::kRestaurant};
        insertRows(u"pos_user"_s, {approver.toJsonDB()});
        runTask(_t->tree->restaurant().getWaiters());
        PosOrderItem edited = edit == u"weight"_s ? line(u"pw"_s, u"Cheese"_s)
            : edit == u"price"_s                  ? line(u"pc"_s, u"Cake"_s)
                                                  : line(u"p1"_s, u"Soup"_s, quantity);
        if (edit == u"weight"_s) {
            edited.weight = 100;
            edited.price = 4;
        }
        edited.printed = printed;
        const PosOrderItem bread = line(u"p3"_s, u"Bread"_s);
        const QString id = open({edited, bread});
        // open() stored copies of the lines, so this one does not know its order yet. The editor
        // is to get the line as it would come from the order, with the order's id on it.
        edited.orderId = id;
        int hidden = 0;
        QPointer<OrderItemForm> form = show(new OrderItemForm(
            _t->platform.context, *_t->tree, *_t->engine, edited, true, [&hidden] { ++hidden; }));
        const QString control = edit == u"weight"_s ? u"weightEdit"_s
            : edit == u"price"_s                    ? u"priceEdit"_s
                                                    : edit;
        QVERIFY(form->button(control)->isVisible());
        QTest::mouseClick(form->button(control), Qt::LeftButton);
        Navigator *navigator = _t->window->get();
        // The two kinds of edit stop at different dialogs: minus and removal at the PIN, weight
        // and price at a keypad in the navigator's overlay. The steps that wait and type below
        // depend on which one is up.
        const bool approval = edit == u"minus"_s || edit == u"remove"_s;
        if (approval)
            QTRY_VERIFY(passForm());
        else
            QTRY_COMPARE(navigator->overlays().size(), 1);
        if (rebuilt) {
            delete form->parentWidget();
            QVERIFY(!form);
        }
        // Opening the dialog, and even losing the editor under it, must not write anything; the
        // change belongs to the confirmation.
        QCOMPARE(stored(edited).value(u"quantity"_s).toLongLong(), quantity);
        QString other;
        // The engine now holds a different order while the approval still belongs to the first.
        // Carrying out the edit on whatever order is open would hit the wrong one.
        if (elsewhere) {
            other = _t->addOrder(0, {line(u"p3"_s, u"Bread"_s)});
            runTask(_t->engine->getOrder(other, RestaurantIntegration::menuOrder, true, u"t2"_s));
            QCOMPARE(_t->engine->orderId(), other);
        }

        if (approval) {
            PassForm *pass = passForm();
            QTRY_VERIFY(!pass->loading());
            typePin(pass->pad(), u"4444"_s);
            QTRY_VERIFY(!passForm());
        } else {
            auto *prompt = navigator->overlays().first()->findChild<MenuKeypadPrompt *>();
            QVERIFY(prompt);
            // Typed key by key, so "2", "5", "0" gives the weight 250 and "7", ".", "5" the price
            // 7.5, the values in the `after` column.
            for (const QString &key : edit == u"weight"_s ? QStringList {u"2"_s, u"5"_s, u"0"_s}
                                                          : QStringList {u"7"_s, u"."_s, u"5"_s})
                prompt->pressKey(key);
            prompt->pressContinue();
        }

        // The approval ends in a message and no edit: the first order's line keeps its quantity,
        // and the open order still has its single line and its own total. The checks further down
        // assume the first order is open, hence the return.
        if (elsewhere) {
            QTRY_VERIFY(SnackBar::current(navigator));
            QCOMPARE(SnackBar::current(navigator)->text(), u"Order is not found or not valid"_s);
            QCOMPARE(stored(edited).value(u"quantity"_s).toLongLong(), quantity);
            QCOMPARE(_t->engine->items().size(), 1);
            QCOMPARE(_t->engine->total(), total);
            return;
        }
        if (after.isEmpty()) {
            QTRY_VERIFY(stored(edited).isEmpty());
            QTRY_COMPARE(_t->engine->items().size(), 1);
        } else {
            // Each column is waited for by itself. The expected int and the stored integer are
            // both QVariants and compare by numeric value, so their different integer types do not
            // matter.
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                QTRY_COMPARE(stored(edited).value(it.key()), it.value());
        }
        QTRY_COMPARE(_t->engine->total(), total);
        QCOMPARE(stored(bread).value(u"quantity"_s).toLongLong(), 1);
        const Row order
            = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {id}})).first();
        // A sync date of 0 is what marks the order as waiting for upload, so the edit will reach
        // the server even though the editor that began it may be gone.
        QCOMPARE(order.value(u"sync_date"_s).toLongLong(), 0);
        QVERIFY(queue()->queue().isEmpty());
        // The checks from here on look at the editor itself, which exists only in the rows where
        // it was not rebuilt.
        if (rebuilt)
            return;
        if (after.isEmpty()) {
            QTRY_COMPARE(hidden, 1);
        } else if (after.contains(u"quantity"_s)) {
            QTRY_COMPARE(form->quantityLabel()->text(), after.value(u"quantity"_s).toString());
            QTRY_VERIFY(!form->busy());
            // The editor remembers the accepted PIN. This can only be seen on the surviving
            // editor, after it has finished its work.
            QVERIFY(form->pinConfirmed());
        } else {
            QTRY_VERIFY(!form->busy());
            // The editor keeps the value the engine answers for what it asked.
            if (after.contains(u"weight"_s))
                QCOMPARE(form->item().weight, after.value(u"weight"_s).toLongLong());
            else
                QCOMPARE(form->item().price, after.value(u"price"_s).toDouble());
        }
    }

    // A line's quantity shows its share of the bill; a line without a
    // share (0, as a line from the server may hold) is a whole one.
    void theQuantityShowsItsShare_data()
    {
        QTest::addColumn<qint64>("split");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << qint64(1) << u"3"_s;
        QTest::newRow("half shares") << qint64(2) << u"3/2"_s;
        QTest::newRow("no share given") << qint64(0) << u"3"_s;
    }

    void theQuantityShowsItsShare()
    {
        QFETCH(qint64, split);
        start(Role::manager);
        PosOrderItem soup = line(u"p1"_s, u"Soup"_s);
        soup.quantity = 3;
        soup.split = split;
        open({soup});
        auto *form = show(new OrderItemForm(_t->platform.context, *_t->tree, *_t->engine, soup, true));
        // QTEST compares with the value of the named column in the current row, so "shown" needs
        // no QFETCH of its own.
        QTEST(form->quantityLabel()->text(), "shown");
    }

    void aTypedCommentIsSavedWhenTheEditorCloses()
    {
        start(Role::manager);
        const PosOrderItem soup = line(u"p1"_s, u"Soup"_s);
        open({soup});
        auto *form = show(new OrderItemForm(_t->platform.context, *_t->tree, *_t->engine, soup, true));
        form->setComment(u"no onions"_s);
        // The form is deleted straight after typing, with no explicit save, so it has to hand the
        // comment over as it goes. The write finishes later, hence the waiting comparison.
        delete form;
        QTRY_COMPARE(stored(soup).value(u"comment"_s).toString(), u"no onions"_s);
    }

    void aCommentDueDuringAnActionIsSavedAfterIt()
    {
        start(Role::manager);
        const PosOrderItem soup = line(u"p1"_s, u"Soup"_s);
        open({soup});
        auto *form = show(new OrderItemForm(_t->platform.context, *_t->tree, *_t->engine, soup, true));
        {
            // Holding the database keeps the plus unfinished, so the comment becomes due while the
            // form is busy. The gate opens only after the save has been asked for; opened earlier,
            // the two would simply run one after the other.
            DbGate gate;
            fireAndForget(form->clcPlus(), u"test"_s);
            QVERIFY(form->busy());
            form->setComment(u"well done"_s);
            // The save falls while the plus runs.
            runTask(form->updateComment());
            gate.open();
        }
        QTRY_COMPARE(stored(soup).value(u"comment"_s).toString(), u"well done"_s);
        // Both changes have to survive: quantity 2 from the plus and the comment from the
        // postponed save. Neither write may put back the other's old value.
        QCOMPARE(stored(soup).value(u"quantity"_s).toLongLong(), 2);
    }

    // --- the line's modifiers ------------------------------------------------------

    void extrasWithinTheirLimits_data()
    {
        QTest::addColumn<qint64>("categoryLimit"); // -1: the category is unknown
        QTest::addColumn<qint64>("productLimit");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("tap");
        QTest::addColumn<QStringList>("after");
        // With a limit of 1 the group works as a single choice: tapping e2 drops e1 and does not
        // refuse. Tapping the chosen one again leaves it chosen at quantity 1.
        QTest::newRow("single choice replaces")
            << qint64(1) << qint64(0) << qint64(1) << QStringList {u"e1:1"_s} << u"e2"_s
            << QStringList {u"e2:1"_s};
        QTest::newRow("single choice tapped again")
            << qint64(1) << qint64(0) << qint64(1) << QStringList {u"e1:1"_s} << u"e1"_s
            << QStringList {u"e1:1"_s};
        // Units count, not different extras: 2 of e1 and 1 of e2 fill the limit of 3, so e3 is
        // refused. With a limit above 1 nothing is replaced to make room.
        QTest::newRow("group of three is full")
            << qint64(3) << qint64(0) << qint64(1) << QStringList {u"e1:2"_s, u"e2:1"_s} << u"e3"_s
            << QStringList {u"e1:2"_s, u"e2:1"_s};
        QTest::newRow("room left in the group")
            << qint64(3) << qint64(0) << qint64(1) << QStringList {u"e1:1"_s} << u"e2"_s
            << QStringList {u"e1:1"_s, u"e2:1"_s};
        // The stored 3 units of e1 are counted as they are, not divided by the line's quantity of
        // 3. They fill the limit of 3, so e2 is refused; counted per piece, there would still be
        // room for two.
        QTest::newRow("stored units count on a line of three")
            << qint64(3) << qint64(0) << qint64(3) << QStringList {u"e1:3"_s} << u"e2"_s
            << QStringList {u"e1:3"_s};
        // No category row is stored here, so the product's own limit of 1 applies, and e2 replaces
        // e1 as in the single choice.
        QTest::newRow("unknown category takes the product's limit")
            << qint64(-1) << qint64(1) << qint64(1) << QStringList {u"e1:1"_s} << u"e2"_s
            << QStringList {u"e2:1"_s};
        QTest::newRow("the first extra is always added")
            << qint64(1) << qint64(0) << qint64(1) << QStringList {} << u"e1"_s << QStringList {u"e1:1"_s};
    }

    void extrasWithinTheirLimits()
    {
        QFETCH(qint64, categoryLimit);
        QFETCH(qint64, productLimit);
        QFETCH(qint64, quantity);
        QFETCH(QStringList, before);
        QFETCH(QString, tap);
        QFETCH(QStringList, after);
        PosMenu pizza = entry(u"p9"_s, u"c1"_s, u"Pizza"_s);
        pizza.additionsLimit = productLimit;
        QList<PosMenu> menu {pizza};
        for (const QString &id : {u"e1"_s, u"e2"_s, u"e3"_s}) {
            PosMenu extra = entry(id, u"p9"_s, id);
            // All three extras share category 7, so they fill one common limit. The row for that
            // category is stored further down, and only when the test row has a limit for it.
            extra.dictionaryCategoryId = 7;
            menu.append(extra);
        }
        start(Role::manager, {}, {}, QSize(1024, 768), menu);
        if (categoryLimit >= 0) {
            PosDictionaryCategory category;
            category.id = 7;
            category.name = u"Toppings"_s;
            category.additionsLimit = categoryLimit;
            insertRows(u"pos_dictionary_category"_s, {category.toJsonDB()});
            // The category was inserted after start() had loaded the menu, so the menu is read
            // again to let its limit take effect.
            runTask(_t->tree->restaurant().getMenu());
        }
        PosOrderItem product = line(u"p9"_s, u"Pizza"_s, quantity);
        QList<PosOrderItem> lines {product};
        for (const QString &b : before) {
            const QStringList parts = b.split(u':');
            PosOrderItem option = line(parts.at(0), parts.at(0), parts.at(1).toLongLong());
            // The link by local id makes the line an option of the pizza and not a product of its
            // own. Its quantity is the stored number of units, the second part of "e1:2".
            option.localParentId = product.localId;
            lines.append(option);
        }
        open(lines);
        auto *form = show(new OrderItemForm(_t->platform.context, *_t->tree, *_t->engine, product, true));
        QVERIFY(form->modifiers());

        // The entry is taken from the current menu map, as a fresh tap would carry it; entries
        // from an older menu are the subject of the next test.
        runTask(form->modifiers()->clcExtraPlus(
            RestaurantProvider::menuMap().value(tap), OrderItemModifiers::kZeroId));

        QStringList options;
        // The pizza was stored first and is taken as the first item; its options are read from the
        // engine. They are sorted afterwards, since only the set of extras and their units matter.
        for (const PosOrderItem &o : _t->engine->getItemOptions(_t->engine->items().first()))
            options.append(o.menuId + u':' + QString::number(o.quantity));
        options.sort();
        QCOMPARE(options, after);
    }

    // A menu download while the line editor is open: an extra is added at
    // the price the menu has when the staff tap, an extra taken off the menu
    // is no longer offered, and a tap that still carries the entry as drawn
    // before the download adds it at the new price, or not at all.
    void extrasComeFromTheMenuOfTheTap_data()
    {
        QTest::addColumn<QString>("tap");
        QTest::addColumn<bool>("throughTheCard"); // else the entry as drawn before
        QTest::addColumn<QStringList>("after"); // "menu id:price"
        QTest::newRow("price raised, card tapped") << u"e1"_s << true << QStringList {u"e1:0.80"_s};
        QTest::newRow("price raised, earlier drawing tapped")
            << u"e1"_s << false << QStringList {u"e1:0.80"_s};
        QTest::newRow("taken off, earlier drawing tapped") << u"e2"_s << false << QStringList {};
    }

    void extrasComeFromTheMenuOfTheTap()
    {
        QFETCH(QString, tap);
        QFETCH(bool, throughTheCard);
        QFETCH(QStringList, after);
        PosMenu pizza = entry(u"p9"_s, u"c1"_s, u"Pizza"_s);
        QList<PosMenu> menu {pizza};
        for (const QString &id : {u"e1"_s, u"e2"_s}) {
            PosMenu extra = entry(id, u"p9"_s, id);
            extra.price = 0.5;
            menu.append(extra);
        }
        start(Role::manager, {}, {}, QSize(1024, 768), menu);
        PosOrderItem product = line(u"p9"_s, u"Pizza"_s);
        open({product});
        auto *form = show(new OrderItemForm(_t->platform.context, *_t->tree, *_t->engine, product, true));
        QVERIFY(form->modifiers());
        QVERIFY(form->modifiers()->chooser()->card(u"e2"_s));
        // A copy, not a reference: it keeps the price of 0.5 after the cards are redrawn and so
        // plays the tap that was drawn before the download.
        const PosMenu drawn = form->modifiers()->chooser()->card(tap)->options().entry;
        QCOMPARE(drawn.price, 0.5);

        // The next menu download: e1 costs 0.80, e2 is gone.
        runTask(DB::rawUpdate(u"UPDATE pos_menu SET price = 0.8 WHERE id = 'e1'"_s));
        runTask(DB::rawUpdate(u"DELETE FROM pos_menu WHERE id = 'e2'"_s));
        runTask(_t->tree->restaurant().getMenu());
        settle();
        QTRY_VERIFY(!form->modifiers()->chooser()->card(u"e2"_s));
        QCOMPARE(form->modifiers()->chooser()->card(u"e1"_s)->options().entry.price, 0.8);

        // Clicking goes through the redrawn card with the new entry. The other way hands over the
        // old entry, the only way to tap e2, whose card no longer exists.
        if (throughTheCard)
            form->modifiers()->chooser()->card(tap)->click();
        else
            runTask(form->modifiers()->clcExtraPlus(drawn, OrderItemModifiers::kZeroId));
        // Waits only where an extra is expected. For the removed extra there is nothing to wait
        // for, so the settle() that follows gives a wrong addition the time to appear before the
        // comparison.
        if (!after.isEmpty())
            QTRY_VERIFY(!_t->engine->getItemOptions(_t->engine->items().first()).isEmpty());
        settle();
        QStringList options;
        // Stored rows and the engine's own options are compared with the same list, so a new price
        // on screen with the old one in the database, or the reverse, would fail. Two fixed
        // decimals turn 0.8 into "0.80".
        for (const Row &row : runTask(DB::query(
                 u"pos_order_item"_s, {.where = u"local_parent_id = ?"_s, .whereArgs = {product.localId}})))
            options.append(row.value(u"menu_id"_s).toString() + u':'
                + QString::number(row.value(u"price"_s).toDouble(), 'f', 2));
        QCOMPARE(options, after);
        QStringList held;
        for (const PosOrderItem &o : _t->engine->getItemOptions(_t->engine->items().first()))
            held.append(o.menuId + u':' + QString::number(o.price, 'f', 2));
        QCOMPARE(held, after);
    }

    // A weighed product's variant is priced by the line's weight. A line
    // stored without one (another till's, an old row) is weighed first: the
    // tap asks for the weight and changes nothing; the weight given prices
    // the variant, also when the editor was rebuilt under the prompt.
    void aVariantOfALineWithoutWeightAsksForTheWeight_data()
    {
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("editor still there") << false;
        QTest::newRow("editor rebuilt under the prompt") << true;
    }

    void aVariantOfALineWithoutWeightAsksForTheWeight()
    {
        QFETCH(bool, rebuilt);
        // A product sold by weight with two variants: Serrano at 3 and Iberico at 8. The prices
        // differ so that the result shows which variant's price was used.
        PosMenu ham = entry(u"hw"_s, u"c1"_s, u"Ham"_s);
        ham.isWeight = true;
        ham.withOption = true;
        PosMenu serrano = entry(u"hs"_s, u"hw"_s, u"Serrano"_s);
        serrano.isOption = true;
        PosMenu iberico = entry(u"hi"_s, u"hw"_s, u"Iberico"_s);
        iberico.isOption = true;
        iberico.price = 8;
        start(Role::manager, {}, {}, QSize(1024, 768), {ham, serrano, iberico});
        // The line is a Serrano without a weight. Its price of 15 cannot be reached by the
        // expected calculation, so it is easy to see whether the price was left alone or worked
        // out anew.
        PosOrderItem product = line(u"hw"_s, u"Ham Serrano"_s);
        product.menuSubId = u"hs"_s;
        product.price = 15;
        product.weight = 0;
        open({product});
        QPointer<OrderItemForm> form
            = show(new OrderItemForm(_t->platform.context, *_t->tree, *_t->engine, product, true));
        QVERIFY(form->modifiers());

        runTask(form->modifiers()->clcExtraPlus(
            RestaurantProvider::menuMap().value(u"hi"_s), OrderItemModifiers::kZeroId));
        Navigator *navigator = _t->window->get();
        QTRY_COMPARE(navigator->overlays().size(), 1);
        QStringList titles;
        // All labels of the overlay are gathered, so a failure can list what was shown. The title
        // must name Iberico, the variant tapped, and not Serrano, which the line still holds.
        for (const QLabel *label : navigator->overlays().first()->findChildren<QLabel *>())
            titles.append(label->text());
        QVERIFY2(titles.contains(u"Ham Iberico - Weight"_s), qPrintable(titles.join(u" | "_s)));
        auto *prompt = navigator->overlays().first()->findChild<MenuWeightForm *>();
        QVERIFY(prompt);
        // While the prompt is up, the old variant and the old price must still be stored; a
        // variant taken over before the weight is known would have no valid price.
        QCOMPARE(stored(product).value(u"price"_s).toDouble(), 15.0);
        QCOMPARE(stored(product).value(u"menu_sub_id"_s).toString(), u"hs"_s);
        if (rebuilt) {
            delete form->parentWidget();
            QVERIFY(!form);
        }

        for (const QString &key : {u"3"_s, u"0"_s, u"0"_s})
            prompt->pressKey(key);
        prompt->pressContinue();
        // Only the variant is waited for. Weight and price are then read at once, so they must
        // have been written no later than the variant.
        QTRY_COMPARE(stored(product).value(u"menu_sub_id"_s).toString(), u"hi"_s);
        QCOMPARE(stored(product).value(u"weight"_s).toLongLong(), 300);
        // Price of the new variant by the weight entered: 8 * 300 / 100 = 24. Neither the old 15
        // nor Ham's own 3 goes into it.
        QCOMPARE(stored(product).value(u"price"_s).toDouble(), 24.0);
        QTRY_COMPARE(_t->engine->items().first().price, 24.0);
    }
};

// Supplies main() with an application object and runs the private slots. The .moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestOrderActions)
#include "tst_order_more_actions.moc"

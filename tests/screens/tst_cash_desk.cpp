// The cash desk: closing the cash shift and the waiter shift, cash
// movements and the functions menu, against the stand-in server on
// 127.0.0.1 and stand-in printers on loopback.
#include "answer_relay.h"
#include "db/db.h"
#include "helpers/async.h"
#include "l10n/app_localizations.h"
#include "message_dialog_probe.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_area.h"
#include "models/pos_cash_shift.h"
#include "models/pos_finance_category.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_restaurant.h"
#include "models/pos_table.h"
#include "models/pos_user.h"
#include "models/pos_user_shift.h"
#include "navigator_fixture.h"
#include "network/network.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/cash_shift/cash_shift_close_form.h"
#include "screens/cash_shift/cash_shift_close_screen.h"
#include "screens/functions/function_item.h"
#include "screens/functions/functions_list.h"
#include "screens/functions/functions_online.h"
#include "screens/functions/functions_sync.h"
#include "screens/functions/functions_screen.h"
#include "screens/app_routes.h"
#include "screens/transaction/transaction_screen.h"
#include "screens/user_shift/user_shift_close_screen.h"
#include "widget/functions_button.h"
#include "widget/functions_screen_arg.h"
#include "screens/transaction/transaction_form.h"
#include "screens/user_shift/user_shift_close_form.h"
#include "sign_in_fixture.h"
#include "standin_printer.h"
#include "stores/shift_store.h"
#include "sync/sync_provider.h"
#include "widget/back_bar.h"
#include "widget/bar_back_button.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/dropdown_box.h"
#include "widget/form_dialog_header.h"
#include "widget/form_dialog_route.h"
#include "widget/form_dropdown.h"
#include "widget/form_input.h"
#include "widget/header_dialog_box.h"
#include "widget/login_screen_arg.h"
#include "widget/print_queue_control.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/tab_pad_button.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

const QString kRestaurant = SignInFixture::kRestaurant;
// An upper limit in milliseconds, not a delay: the QTRY macros poll and go on as soon as their
// condition holds, so a passing run does not wait it out.
constexpr int kPrintWaitMs = 15000;

// Runs the query to its end before returning, so a test reads the table as it is stored rather
// than as a provider remembers it. The fixed rowid order makes first() repeatable between runs;
// tests that leave out the condition get the whole table.
QList<Row> rows(const QString &table, const QString &where = {}, const QVariantList &args = {})
{
    return runTask(DB::query(table, {.where = where, .whereArgs = args, .order = u"rowid"_s}));
}

// The sign-in page the closings end on; it notes how many documents each
// printer had received when it was opened.
struct LoginPage : QWidget
{
    LoginPage(LoginScreenArg arg, QList<int> printed)
        : arg(std::move(arg))
        , printed(std::move(printed))
    { }
    // Kept so that the closings can be compared with a default LoginScreenArg, which shows that
    // the sign-in was opened without anything carried over.
    LoginScreenArg arg;
    QList<int> printed;
};

} // namespace


class TestCashDesk : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> _f;
    // The pages and dialogs shown on this navigator are built on the provider tree in _f, so it
    // has to go before _f does.
    std::unique_ptr<NavigatorFixture> _nav;
    // Built on both the navigator and the provider tree, so it is the last of the three to be made
    // and the first to be reset.
    std::unique_ptr<PrintQueueControl> _queue;
    std::vector<std::unique_ptr<standin::StandinPrinter>> _printers;
    // Not owned here: it points at the provider that init() adds to the tree of _f, and each
    // init() sets it anew.
    OrdersProvider *_orders = nullptr;
    QStringList _shown; // the routes that replaced or were pushed on the stack

    // A signed-in account of the role in the stand-in's restaurant, with the
    // point-of-sale setting given and an open cash shift unless told not to.
    void signIn(Role role, bool closingRule = false, bool openShift = true)
    {
        // The rows go into the database first and the session is handed over afterwards, so the
        // providers find the restaurant, its settings and its accounts when they load.
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Uno"_s;
        restaurant.currency = u"EUR"_s;
        restaurant.languageApp = u"en"_s;
        // The till's account is 71 and the safe's is 72. The movement tests expect these numbers
        // in account_from and account_to, a safe drop going from 71 to 72, so a change here has to
        // be made there too.
        restaurant.accRestaurantCashId = 71;
        restaurant.accRestaurantSafeId = 72;
        insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()});
        // The setting is stored as an integer, 1 or 0. With 1, an open order keeps the cash shift
        // from being closed.
        insertRows(u"pos_config"_s,
            {Row {{u"id"_s, u"c1"_s}, {u"restaurant_id"_s, kRestaurant},
                {u"uses_cash_shifts_closing"_s, closingRule ? 1 : 0}}});
        PosUser account(u"u-account"_s, u"Account"_s, role, 1);
        account.restaurantIds = {kRestaurant};
        // Wendy is stored for every role so that a test can call addWaiter() with w-7 and have her
        // signed in over the account.
        PosUser waiter(u"w-7"_s, u"Wendy"_s, Role::waiter, 1);
        waiter.restaurantIds = {kRestaurant};
        insertRows(u"pos_user"_s, {account.toJsonDB(), waiter.toJsonDB()});

        // The id and role of the ready-made session are overwritten with those of the account row
        // above. They have to agree, since the menu is tested by role and the account's own shift
        // is stored under u-account.
        PosSession session = sessionFor(kRestaurant, SignInFixture::kToken);
        session.id = u"u-account"_s;
        session.roleId = role;
        runTask(_f->tree->session().saveSession(session));
        // The restaurant and orders providers are each given the session by hand after it has been
        // saved; the explicit reads below run for that session.
        _f->tree->restaurant().setSession(session);
        _f->tree->restaurant().setLastSync(syncMark(1));
        _orders->setSession(session);
        drainLoads();
        // The results of posConfig() and printers() are dropped here. They are called ahead of the
        // second drainLoads() so that whatever they load has settled before a test builds its
        // form.
        _f->tree->restaurant().posConfig();
        runTask(_f->tree->restaurant().getRestaurant());
        runTask(_f->tree->restaurant().getTables());
        _f->tree->restaurant().printers();
        drainLoads();
        // Opening a cash shift also leaves a waiter shift for the account:
        // closingStoresTheShiftAndClearsTheBar adds one shift and finds two. Tests that count or
        // compare waiter shifts therefore sign in with openShift off, which also leaves
        // pos_cash_shift empty.
        if (openShift)
            runTask(_f->tree->restaurant().shifts().addCashShift(PosCashShift(newTimeUuid())));
    }

    // A receipt printer (or a kitchen one) on a stand-in on loopback; a
    // printer that cannot be reached points at a closed port.
    qint64 addPrinter(bool kitchen = false, bool drawer = false, bool reachable = true)
    {
        int port = standin::StandinPrinter::closedPort();
        if (reachable) {
            _printers.push_back(std::make_unique<standin::StandinPrinter>());
            // A warning rather than a QVERIFY, because that macro fails with a plain return and
            // this method has to return an id.
            if (!_printers.back()->start())
                qWarning("the stand-in printer did not start");
            port = _printers.back()->port();
        }
        PrinterSettings printer;
        // Ids count up from the provider's list: 1 for an empty list, 2 after the first printer.
        // That works only because the list is reloaded at the end of this method; without the
        // reload the next printer would get the same id and clash with this one.
        printer.id = qint64(_f->tree->restaurant().printers().size() + 1);
        printer.printer = true;
        printer.printerType = PrinterType::wifi;
        printer.printerWifi = u"127.0.0.1"_s;
        printer.printerWifiPort = port;
        printer.isKitchen = kitchen;
        printer.openCashBox = drawer;
        runTask(_f->tree->restaurant().savePrinterConfig(printer));
        runTask(_f->tree->restaurant().getPrinterConfig(true));
        return *printer.id;
    }

    // The sign-in comes only once every report job has ended. A job ends
    // "printed" when the printer's side holds every byte; the stand-in files
    // the document when it reads the end, a moment later, so its count is
    // awaited rather than read at the sign-in.
    void expectPrintedBySignIn(const QList<int> &expected)
    {
        // Called once the sign-in has been reached. The queue is checked before the wait below,
        // since that wait runs the event loop and would give a job still in the queue time to
        // finish unnoticed.
        QVERIFY(loginPage());
        QVERIFY(_f->tree->sync().printQueue()->queue().isEmpty());
        // Only the first printers are compared, as many as the caller expects. With the second
        // receipt printer unreachable and a kitchen printer added last, the counts are {1, 0} and
        // the expected {1} is held against the first alone.
        QTRY_COMPARE_WITH_TIMEOUT(printedCounts().mid(0, expected.size()), expected, kPrintWaitMs);
    }

    QList<int> printedCounts() const
    {
        QList<int> counts;
        for (const auto &printer : _printers)
            counts << printer->documentCount();
        return counts;
    }

    // The row goes straight into the table, so the provider's tables are read again; otherwise a
    // form would not know that the table is in bar mode.
    void addTable(const QString &id, bool bar)
    {
        PosTable table;
        table.id = id;
        table.restaurantId = kRestaurant;
        table.areaId = u"a1"_s;
        table.name = id;
        table.enableBarMode = bar;
        insertRows(u"pos_table"_s, {table.toJsonDB()});
        runTask(_f->tree->restaurant().getTables());
    }

    // Stores an order with the given number of lines; zero lines makes the empty order that
    // closing the shift clears from a bar-mode table. The orders provider does not learn of it
    // until reloadOrders() is called.
    QString addOrder(const QString &tableId, int lines)
    {
        PosOrder order(newTimeUuid());
        order.restaurantId = kRestaurant;
        order.tableId = tableId;
        order.code = u"A-1"_s;
        // The creation time matters to theReportTakesTheShiftAsStored: 13:00 lies before the
        // clock's 18:30 and after the 12:00 start which that test gives the shift.
        order.created = u"2024-05-01 13:00:00"_s;
        // A non-zero mark, unlike the 0 that rows still to be uploaded carry. The test in which
        // another terminal closes the order writes the next value up, 1700000000001.
        order.syncDate = 1700000000000;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        for (int i = 0; i < lines; ++i) {
            PosOrderItem line(u"m-soup"_s, u"Soup"_s, 4.5, 1, 1);
            line.orderId = order.id;
            line.restaurantId = kRestaurant;
            // Each line gets its own local id because all the lines of an order name the same dish
            // and would otherwise not be told apart.
            line.localId = newTimeUuid();
            runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
        }
        return order.id;
    }

    // Counts and list are loaded together because the close form uses both: its body follows the
    // count and its title the list. Reloading one alone could leave the two disagreeing.
    void reloadOrders()
    {
        runTask(_orders->getOrdersCounts());
        runTask(_orders->getOrders());
    }

    Navigator *navigator() const { return _nav->get(); }

    // A form on a page of the navigator (dialog mode: in a form dialog).
    template <class Form> Form *showForm(Form *form, bool isDialog, const QString &title = u"Form"_s)
    {
        // The form is handed to a dialog or to the page stack, and the pointer comes back
        // unchanged so that the test can drive it. The isDialog given here should match the one
        // given to the form's constructor.
        if (isDialog) {
            fireAndForgetDialog(form, title);
        } else {
            navigator()->pushPage(form);
        }
        return form;
    }

    // Shows the dialog without waiting for its result, so the test can go on and press the buttons
    // inside it. An optional mayClose lets a test guard the dialog against being closed.
    void fireAndForgetDialog(QWidget *form, const QString &title, std::function<bool()> mayClose = {})
    {
        fireAndForget(showFormDialog(navigator(), title, form, {.width = 650, .mayClose = std::move(mayClose)}),
            u"test dialog"_s);
    }

    // The user's pick of a category.
    static void choose(TransactionForm *form, qint64 id)
    {
        // The category is found by its stored value, not by its text or position, since the
        // entries offered depend on the kind of movement chosen.
        DropdownBox *box = form->categoryInput()->box();
        for (qsizetype i = 0; i < box->entries().size(); ++i) {
            if (box->entries().at(i).value.toLongLong() == id) {
                box->setCurrentIndex(int(i));
                // Setting the index from code is not a pick by the user, so the signal for one is
                // emitted by hand straight afterwards. Without it the box could show a category
                // that the form has not taken over.
                emit box->activated(int(i));
                return;
            }
        }
        // Reached only when the loop ends without a match. The test then fails here instead of
        // going on with the category it had before.
        QFAIL("no such category offered");
    }

    // LoginPage has no Q_OBJECT, so qobject_cast cannot be used on it. The result is null while
    // another page is on top, which lets tests poll it with QTRY_VERIFY.
    LoginPage *loginPage() const { return dynamic_cast<LoginPage *>(navigator()->currentPage()); }

    // Gives null when the input has no single-line editor; typeInto() uses that to tell the two
    // kinds of input apart.
    static QLineEdit *lineOf(FormInput *input) { return input->findChild<QLineEdit *>(); }
    static void typeInto(FormInput *input, const QString &text)
    {
        // Key events are sent instead of setting the text, so the field's own handling of typed
        // characters runs. An input without a QLineEdit is taken to be a multi-line one.
        if (QLineEdit *line = lineOf(input))
            QTest::keyClicks(line, text);
        else
            QTest::keyClicks(input->findChild<QPlainTextEdit *>(), text);
    }

    // Empty when no bar is showing, so a test can wait for a message by its text or, as in the
    // reports without a shift, check that none came.
    QString snackText() const
    {
        SnackBar *bar = SnackBar::current(navigator());
        return bar ? bar->text() : QString();
    }

    // Stores a running shift, since no end date is set, and returns it so the caller can find the
    // row again by its lid. It goes straight into the table and does not touch the cash shift.
    PosUserShift userShift(const QString &user, const QString &start)
    {
        PosUserShift shift;
        shift.lid = newTimeUuid();
        shift.restaurantId = kRestaurant;
        shift.userId = user;
        shift.startDate = start;
        insertRows(u"pos_user_shift"_s, {shift.toJsonDB()});
        return shift;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // what an earlier one stored.
    void init()
    {
        _f = std::make_unique<SignInFixture>();
        // The clock is fixed at 18:30 on 1 May 2024 before the providers are used. Every end date
        // expected below, such as 2024-05-01 18:30:00, comes from this line.
        _f->clock.set(QDateTime(QDate(2024, 5, 1), QTime(18, 30)));
        _orders = &OrdersProvider::addTo(*_f->tree, _f->clock);
        _nav = std::make_unique<NavigatorFixture>();
        _shown.clear();
        // The sign-in gets a page type of its own, so loginPage() can tell it from the blank pages
        // below and tests can look at the argument it was opened with.
        navigator()->addRoute<LoginScreenArg>(routes::login, [this](const LoginScreenArg &arg) -> QWidget * {
            _shown << routes::login;
            return new LoginPage(arg, printedCounts());
        });
        // These routes lead to blank pages: the tests care only that the right one was opened.
        // Since _shown is compared as a whole list, a route opened twice or a second route fails
        // the test.
        for (const QString &route : {routes::orders, routes::history, routes::settings, routes::reservations,
                 routes::reservationAdd, routes::shiftClose, routes::transaction, routes::shiftUserClose,
                 routes::about}) {
            // The route name is captured by value because the builder runs much later, when the
            // loop's list no longer exists.
            navigator()->addRoute(route, [this, route]() -> QWidget * {
                _shown << route;
                return new QWidget;
            });
        }
        _queue = std::make_unique<PrintQueueControl>(navigator(), *_f->tree);
    }

    void cleanup()
    {
        // Runs after each test, also after one that failed halfway, so it must cope with a dialog
        // still open or work still under way.
        settle();
        // The dialog guard is reached through a static call and outlives the test. A dialog left
        // in it would make the next test's isSet() checks true from the start.
        DialogGuard::form().dismiss();
        settle();
        // Taken down from the outside in: the queue control uses the navigator and the tree, and
        // the pages use the tree. Both go while _f is still alive.
        _queue.reset();
        _nav.reset();
        settle();
        // Whatever the removed pages had started is given its end here, before the printers and
        // the provider tree it may still use are destroyed.
        drainLoads();
        _printers.clear();
        // The language is set for the whole process, so a test that switched to Spanish or Italian
        // would otherwise hand that language to the next one, which compares English texts.
        AppLocalizations::setCurrent(QLocale(QLocale::English));
        _f.reset();
    }

    // ---- closing the cash shift

    // The body follows the count of all open orders while the rule holds;
    // the title follows the orders list. Closing the order elsewhere brings
    // the fields.
    void closeFormFollowsTheClosingRule_data()
    {
        QTest::addColumn<bool>("rule");
        QTest::addColumn<bool>("openOrder");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        // Only the middle row combines the rule with an open order, and only it expects the orders
        // page. The rows around it show that neither the order nor the rule is enough alone.
        QTest::newRow("rule off, open order")
            << false << true << int(CashShiftCloseForm::Page::fields) << u"Finish cash shift"_s;
        QTest::newRow("rule on, open order")
            << true << true << int(CashShiftCloseForm::Page::openOrders) << u"Failed to close the shift"_s;
        QTest::newRow("rule on, no order")
            << true << false << int(CashShiftCloseForm::Page::fields) << u"Finish cash shift"_s;
    }

    void closeFormFollowsTheClosingRule()
    {
        QFETCH(bool, rule);
        QFETCH(bool, openOrder);
        QFETCH(int, page);
        QFETCH(QString, title);
        signIn(Role::manager, rule);
        QString orderId;
        if (openOrder)
            orderId = addOrder(u"t1"_s, 1);
        // The orders are loaded before the screen is built, so the page it settles on already
        // takes the open order into account.
        reloadOrders();
        auto *screen = new CashShiftCloseScreen(_f->platform.context, *_f->tree);
        navigator()->pushPage(screen);
        CashShiftCloseForm *form = screen->form();
        // The form starts by loading; its page and title are compared only once that has ended.
        QTRY_VERIFY(!form->isBusy());
        QCOMPARE(int(form->page()), page);
        QCOMPARE(screen->backBar()->titleLabel()->text(), title);
        // The three widgets are checked against the expected page, so a page that switches but
        // leaves a widget of the other one showing is caught.
        QCOMPARE(form->openOrdersText()->isVisible(), page == int(CashShiftCloseForm::Page::openOrders));
        QCOMPARE(form->ordersButton()->isVisible(), page == int(CashShiftCloseForm::Page::openOrders));
        QCOMPARE(form->finishButton()->isVisible(), page == int(CashShiftCloseForm::Page::fields));
        // The rows that end on the fields are finished here. What follows needs the order added
        // above, whose id is empty in the row without one.
        if (page != int(CashShiftCloseForm::Page::openOrders))
            return;
        QCOMPARE(form->openOrdersText()->text(), u"Before closing the register shift, close open order(s)"_s);
        QCOMPARE(form->ordersButton()->text(), u"Go to orders"_s);

        // Another terminal closes the order; the merge stores it and the
        // lists reload.
        runTask(DB::update(u"pos_order"_s, u"id"_s, orderId,
            Row {{u"status"_s, enumCode(OrderStatus::paid)},
                {u"status_kitchen"_s, enumCode(OrderStatusKitchen::processed)},
                {u"sync_date"_s, qint64(1700000000001)}}));
        // The update went past the provider, so the form can only hear of it through this reload.
        // The same form has to change its page without being opened again.
        reloadOrders();
        QTRY_COMPARE(form->page(), CashShiftCloseForm::Page::fields);
        QVERIFY(form->finishButton()->isVisible());
        QCOMPARE(screen->backBar()->titleLabel()->text(), u"Finish cash shift"_s);
    }

    void goToOrdersReplacesTheStack()
    {
        signIn(Role::manager, true);
        addOrder(u"t1"_s, 1);
        reloadOrders();
        // Opened as a dialog because the button has two things to leave behind: the dialog itself
        // and the pages under it.
        auto *form = showForm(new CashShiftCloseForm(_f->platform.context, *_f->tree, true), true);
        QTRY_COMPARE(form->page(), CashShiftCloseForm::Page::openOrders);
        form->ordersButton()->click();
        // The list must hold the orders route exactly once. Together with the cleared guard and
        // the page count of 1 below, this shows that the stack was replaced and not added to.
        QTRY_COMPARE(_shown, QStringList {routes::orders});
        QVERIFY(!DialogGuard::form().isSet());
        QCOMPARE(navigator()->pageCount(), 1);
    }

    // "150,5" is stored as 150.5; every waiter shift ends; the empty order
    // of a bar-mode table goes; without a receipt printer the sign-in
    // follows at once.
    void closingStoresTheShiftAndClearsTheBar()
    {
        signIn(Role::manager);
        addTable(u"bar"_s, true);
        addTable(u"t1"_s, false);
        // The three orders differ in what decides their fate: a bar table without lines, a bar
        // table with two lines, and a normal table without lines. Only the first meets both
        // conditions for being removed.
        const QString emptyBar = addOrder(u"bar"_s, 0);
        const QString fullBar = addOrder(u"bar"_s, 2);
        const QString emptyTable = addOrder(u"t1"_s, 0);
        // A second running shift beside the account's own, to show that closing the till ends the
        // shifts of other waiters as well.
        userShift(u"w-7"_s, u"2024-05-01 10:00:00"_s);
        addPrinter(true); // a kitchen printer prints no report
        // With a waiter signed in over the account, the closing has something to sign out;
        // SessionProvider::waiter() must be null at the end.
        QVERIFY(runTask(_f->tree->session().addWaiter(u"w-7"_s)));

        auto *form = showForm(new CashShiftCloseForm(_f->platform.context, *_f->tree, false), false);
        QTRY_VERIFY(!form->isBusy());
        // The comma is turned into a point while typing, which the next line checks on the field
        // itself, before the saving could hide a wrong text.
        QTest::keyClicks(lineOf(form->balanceInput()), u"150,5"_s);
        QCOMPARE(lineOf(form->balanceInput())->text(), u"150.5"_s);
        typeInto(form->commentInput(), u"drop done"_s);
        form->finishButton()->click();
        // Compared without waiting: the form must be on its busy page by the time click() returns,
        // so there is no gap in which the button could be pressed again.
        QCOMPARE(form->page(), CashShiftCloseForm::Page::busy);
        QTRY_VERIFY(loginPage());
        // A default argument and a single page mean that the sign-in starts afresh and nothing of
        // the old session can be reached by going back.
        QCOMPARE(loginPage()->arg, LoginScreenArg {});
        QCOMPARE(navigator()->pageCount(), 1);
        QVERIFY(!SessionProvider::waiter());

        const QList<Row> cash = rows(u"pos_cash_shift"_s);
        // Still one row: closing updates the open shift and does not store a second one.
        QCOMPARE(cash.size(), 1);
        QCOMPARE(cash.first().value(u"end_of_shift"_s).toDouble(), 150.5);
        QCOMPARE(cash.first().value(u"end_comm"_s).toString(), u"drop done"_s);
        QCOMPARE(cash.first().value(u"is_open"_s).toInt(), 0);
        QCOMPARE(cash.first().value(u"end_date"_s).toString(), u"2024-05-01 18:30:00"_s);
        // The opener's and Wendy's shifts both end.
        const QList<Row> waiters = rows(u"pos_user_shift"_s);
        QCOMPARE(waiters.size(), 2);
        // Every waiter shift ends at the same moment as the cash shift, whichever user it belongs
        // to.
        for (const Row &shift : waiters)
            QCOMPARE(shift.value(u"end_date"_s).toString(), u"2024-05-01 18:30:00"_s);

        // Reads the order from the database each time, so the checks see the stored status and not
        // the provider's copy. The order must exist, as first() is taken without a check.
        const auto order = [](const QString &id) {
            return PosOrder::fromJsonDB(rows(u"pos_order"_s, u"id = ?"_s, {id}).first());
        };
        QCOMPARE(order(emptyBar).status, OrderStatus::removed);
        QCOMPARE(order(emptyBar).closeReason, OrderCloseReason::shiftClosed);
        // The order with lines and the empty one on the normal table stay as they were. The
        // closing rule is off in this test, so open orders do not hold up the close either.
        QCOMPARE(order(fullBar).status, OrderStatus::isNew);
        QCOMPARE(order(emptyTable).status, OrderStatus::isNew);
        QCOMPARE(printedCounts(), QList<int> {0});
    }

    // One report on each receipt printer; the sign-in comes only when the
    // last one is printed or has failed.
    void closingPrintsAReportOnEachReceiptPrinter_data()
    {
        QTest::addColumn<bool>("secondReachable");
        QTest::addColumn<QList<int>>("printedAtSignIn");
        QTest::newRow("both print") << true << QList<int> {1, 1};
        QTest::newRow("the second fails") << false << QList<int> {1};
    }

    void closingPrintsAReportOnEachReceiptPrinter()
    {
        QFETCH(bool, secondReachable);
        QFETCH(QList<int>, printedAtSignIn);
        signIn(Role::manager);
        addPrinter();
        // The unreachable printer sits between two that work, so its failure must neither hold up
        // the sign-in for good nor keep the first report from printing.
        addPrinter(false, false, secondReachable);
        addPrinter(true); // the kitchen's gets none

        auto *form = showForm(new CashShiftCloseForm(_f->platform.context, *_f->tree, false), false);
        QTRY_VERIFY(!form->isBusy());
        form->finishButton()->click();
        // A long wait, because the sign-in follows only after the job for the unreachable printer
        // has ended as well.
        QTRY_VERIFY_WITH_TIMEOUT(loginPage(), kPrintWaitMs);
        expectPrintedBySignIn(printedAtSignIn);
        // The document is compared in lower case, so the check depends on the heading's words and
        // not on how the report sets them.
        QVERIFY(_printers.at(0)->documents().first().toLower().contains("daily resume"));
        QCOMPARE(_printers.back()->documentCount(), 0);
    }

    // The paper shows the shift as it is stored when the report is built: a
    // start a sync round gave the shift while the form was open counts.
    void theReportTakesTheShiftAsStored()
    {
        signIn(Role::manager);
        addPrinter();
        const QString earlier = addOrder(u"t1"_s, 1);
        // The order becomes a paid one with a code that is easy to find on paper. It is dated
        // 13:00, while signIn() opened the shift with the clock at 18:30, so it lies before the
        // shift's start at this point.
        runTask(DB::rawUpdate(
            u"UPDATE pos_order SET status = ?, status_kitchen = ?, code = 'Z-42' WHERE id = ?"_s,
            {int(OrderStatus::paid), int(OrderStatusKitchen::processed), earlier}));
        auto *form = showForm(new CashShiftCloseForm(_f->platform.context, *_f->tree, false), false);
        QTRY_VERIFY(!form->isBusy());
        // Moves the start to 12:00 after the form has loaded. The 13:00 order now falls within the
        // shift, so Z-42 is on the paper only if the report reads the shift from the database
        // again. No condition is needed, as there is one shift.
        runTask(DB::rawUpdate(u"UPDATE pos_cash_shift SET start_date = '2024-05-01 12:00:00'"_s));
        form->finishButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(loginPage(), kPrintWaitMs);
        expectPrintedBySignIn({1});
        QVERIFY(_printers.at(0)->documents().first().toLower().contains("z-42"));
    }

    // Once the close is stored the closing ends on the sign-in even when the
    // form goes at once; while it runs, its dialog and page cannot be left.
    void closingRunsToItsEndOnceStored_data()
    {
        QTest::addColumn<bool>("isDialog");
        QTest::newRow("dialog") << true;
        QTest::newRow("page") << false;
    }

    void closingRunsToItsEndOnceStored()
    {
        QFETCH(bool, isDialog);
        signIn(Role::manager);
        // An empty order on a bar-mode table is set up so that the closing has work to do after
        // the close is stored; its removal later proves that this work was done without the form.
        addTable(u"bar"_s, true);
        const QString emptyBar = addOrder(u"bar"_s, 0);
        addPrinter();

        CashShiftCloseForm *form = nullptr;
        CashShiftCloseScreen *screen = nullptr;
        if (isDialog) {
            form = new CashShiftCloseForm(_f->platform.context, *_f->tree, true);
            // The dialog may ask mayClose after the form has been deleted, which this test does on
            // purpose. The QPointer turns null then, and a dialog without its form may close.
            QPointer<CashShiftCloseForm> guarded(form);
            fireAndForgetDialog(form, u"Finish cash shift"_s, [guarded] { return !guarded || !guarded->isClosing(); });
        } else {
            screen = new CashShiftCloseScreen(_f->platform.context, *_f->tree);
            // A plain page goes underneath so that the back button has somewhere to go. On a stack
            // with one page a refusal would prove nothing.
            navigator()->pushPage(new QWidget);
            navigator()->pushPage(screen);
            form = screen->form();
        }
        QTRY_VERIFY(!form->isBusy());
        // Follows the form in case the navigator or dialog removes it first; deleting through a
        // null QPointer does nothing.
        QPointer<CashShiftCloseForm> shown(form);
        form->finishButton()->click();
        // Checked right after the click, without waiting, since the attempts to leave below must
        // hit a closing that is still running.
        QVERIFY(form->isClosing());
        // Leaving is refused while it closes.
        if (isDialog) {
            // The dialog is reached through the guard because it was shown without keeping a
            // handle. Its header's close button is pressed as a user would do it.
            auto *route = qobject_cast<FormDialogRoute *>(DialogGuard::form().route());
            QVERIFY(route);
            route->findChild<FormDialogHeader *>()->closeButton()->click();
            QVERIFY(DialogGuard::form().isSet());
        } else {
            // The depth is noted first and compared after the press, so the check does not depend
            // on how many pages lie below.
            const int depth = navigator()->pageCount();
            screen->backBar()->backButton()->click();
            QCOMPARE(navigator()->pageCount(), depth);
        }
        // The form goes before anything after the close has run.
        delete shown.data();
        // The form is gone by now, so the sign-in can only come if the closing does not depend on
        // the form for its remaining steps.
        QTRY_VERIFY_WITH_TIMEOUT(loginPage(), kPrintWaitMs);
        expectPrintedBySignIn({1});
        // The close is stored and the bar order below is removed: the steps before and after the
        // form's deletion both took effect.
        QCOMPARE(rows(u"pos_cash_shift"_s).first().value(u"is_open"_s).toInt(), 0);
        QCOMPARE(PosOrder::fromJsonDB(rows(u"pos_order"_s, u"id = ?"_s, {emptyBar}).first()).status,
            OrderStatus::removed);
    }

    // A step after the stored close that fails is reported, and the closing
    // still ends on the sign-in rather than on a till without a cash shift.
    void aFailedStepAfterTheCloseStillEndsOnTheSignIn()
    {
        signIn(Role::manager);
        addTable(u"bar"_s, true);
        // The empty bar order is what makes the trigger below fire, since removing it is an update
        // of pos_order. Without it the closing would have no failing step.
        addOrder(u"bar"_s, 0);
        addPrinter();
        // Makes SQLite abort each later UPDATE of pos_order. It is created after the order,
        // although inserts would still pass: the trigger covers updates only.
        runTask(DB::rawUpdate(u"CREATE TRIGGER refuse_order_close BEFORE UPDATE ON pos_order "
                              u"BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"_s));
        auto *form = showForm(new CashShiftCloseForm(_f->platform.context, *_f->tree, false), false);
        QTRY_VERIFY(!form->isBusy());
        form->finishButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(loginPage(), kPrintWaitMs);
        // The report is still printed and the shift below is still stored as closed, so the
        // refused update neither stops the other steps nor undoes the close.
        expectPrintedBySignIn({1});
        QCOMPARE(rows(u"pos_cash_shift"_s).first().value(u"is_open"_s).toInt(), 0);
    }

    // The failures the forms cannot go on from are sentences in the active
    // language; the form stays as it was.
    void failuresAreSentences_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cashShift");
        QTest::addColumn<QString>("userShift");
        QTest::addColumn<QString>("movement");
        // The first column is the language code handed to QLocale; the other three are the
        // sentences of the cash shift, the waiter shift and the cash movement, in the order in
        // which the test opens those forms.
        QTest::newRow("en") << u"en"_s << u"There is no open cash shift to close."_s
                            << u"You have no open shift to finish."_s
                            << u"There is no open cash shift. Open one before recording cash."_s;
        QTest::newRow("es") << u"es"_s << u"No hay ningún turno de caja abierto que cerrar."_s
                            << u"No tienes ningún turno abierto que terminar."_s
                            << u"No hay ningún turno de caja abierto. Abre uno antes de registrar efectivo."_s;
        QTest::newRow("it") << u"it"_s << u"Non c'è nessun turno di cassa aperto da chiudere."_s
                            << u"Non hai nessun turno aperto da terminare."_s
                            << u"Non c'è nessun turno di cassa aperto. Aprine uno prima di registrare contanti."_s;
    }

    void failuresAreSentences()
    {
        QFETCH(QString, language);
        QFETCH(QString, cashShift);
        QFETCH(QString, userShift);
        QFETCH(QString, movement);
        // Without an open cash shift there is no waiter shift of the account either, so one
        // sign-in serves all three failures.
        signIn(Role::manager, false, false);
        // The language is switched before any form is built, so their texts are made in it from
        // the start.
        AppLocalizations::setCurrent(QLocale(language));

        auto *cash = showForm(new CashShiftCloseForm(_f->platform.context, *_f->tree, false), false);
        QTRY_VERIFY(!cash->isBusy());
        cash->finishButton()->click();
        // Each message differs from the one before, so waiting for the exact text also shows that
        // the new bar has taken the old one's place.
        QTRY_COMPARE(snackText(), cashShift);
        // The form returns to its fields and is no longer closing, so the staff can stay on it or
        // leave it.
        QCOMPARE(cash->page(), CashShiftCloseForm::Page::fields);
        QVERIFY(!cash->isClosing());

        auto *user = showForm(new UserShiftCloseForm(_f->platform.context, *_f->tree, false), false);
        QTRY_VERIFY(!user->isBusy());
        user->finishButton()->click();
        QTRY_COMPARE(snackText(), userShift);
        QVERIFY(!user->isBusy());

        auto *form = showForm(new TransactionForm(*_f->tree, false), false);
        // This form needs no press: it looks for the open cash shift while loading and goes to its
        // error view when there is none.
        QTRY_COMPARE(form->view(), TransactionForm::View::error);
        QCOMPARE(form->errorLabel()->text(), movement);
        QVERIFY(form->backButton()->isVisible());
        QVERIFY(!form->saveButton()->isVisible());
        QVERIFY(!form->amountInput()->isVisible());
        QTRY_COMPARE(snackText(), movement);
        // The forms were pushed one on another, so going back from the movement must bring up the
        // waiter shift form beneath it.
        form->backButton()->click();
        QCOMPARE(navigator()->currentPage(), user);
        // Neither a shift nor a movement may have been stored by any of the three attempts.
        QVERIFY(rows(u"pos_cash_shift"_s).isEmpty() && rows(u"pos_finance_transaction"_s).isEmpty());
    }

    // ---- the waiter shift

    void userShiftCloseEndsTheNewestShift_data()
    {
        QTest::addColumn<QStringList>("starts");
        QTest::addColumn<int>("closed"); // index of the shift that ends; -1 none
        // The expected shift is given by its place in the list of starts. Here index 1 is the
        // 12:00 shift, the newer of the two, and the one from 09:00 must go on running.
        QTest::newRow("two open, the newest ends")
            << QStringList {u"2024-05-01 09:00:00"_s, u"2024-05-01 12:00:00"_s} << 1;
        QTest::newRow("none open, nothing stored") << QStringList {} << -1;
    }

    void userShiftCloseEndsTheNewestShift()
    {
        QFETCH(QStringList, starts);
        QFETCH(int, closed);
        // No cash shift is opened, because that would add a waiter shift of the account beside the
        // ones stored below.
        signIn(Role::manager, false, false);
        QVERIFY(runTask(_f->tree->session().addWaiter(u"w-7"_s)));
        QStringList lids;
        for (const QString &start : starts)
            lids << userShift(u"w-7"_s, start).lid;
        // The account has a running shift of its own in both rows. With Wendy signed in over it,
        // the form must act for her and leave this one open, even when she has none.
        userShift(u"u-account"_s, u"2024-05-01 08:00:00"_s);

        auto *form = showForm(new UserShiftCloseForm(_f->platform.context, *_f->tree, true), true);
        QTRY_VERIFY(!form->isBusy());
        QVERIFY(form->finishButton()->isVisible());
        form->finishButton()->click();
        // With nothing to finish, the dialog stays open and the waiter stays signed in; otherwise
        // both go and the sign-in comes.
        if (closed < 0) {
            QTRY_COMPARE(snackText(), u"You have no open shift to finish."_s);
            QVERIFY(DialogGuard::form().isSet());
            QCOMPARE(SessionProvider::waiter()->id, u"w-7"_s);
        } else {
            QTRY_VERIFY(loginPage());
            QCOMPARE(loginPage()->arg, LoginScreenArg {});
            QVERIFY(!SessionProvider::waiter());
            QVERIFY(!DialogGuard::form().isSet());
        }
        for (const Row &row : rows(u"pos_user_shift"_s)) {
            // The test of closed comes first so that lids.at() is not called with -1. A row that
            // did not end must have an empty end date, which covers the older shift and the
            // account's.
            const bool ends = closed >= 0 && row.value(u"lid"_s).toString() == lids.at(closed);
            QCOMPARE(row.value(u"end_date"_s).toString(), ends ? u"2024-05-01 18:30:00"_s : QString());
        }
    }

    // "Finish" ends the waiter's own running shift and nothing else: a
    // synchronisation round that lands while the form is open stores the
    // shift again under a new lid, and shifts from the server may have none.
    // What the next upload carries is that one shift, ended.
    void finishShiftEndsExactlyTheWaitersShift_data()
    {
        QTest::addColumn<bool>("roundWhileOpen");
        QTest::addColumn<bool>("withoutLid"); // the waiters' shifts came from the server without a lid
        QTest::newRow("a round lands while the form is open") << true << false;
        QTest::newRow("server shifts without lid, three waiters on shift") << false << true;
    }

    void finishShiftEndsExactlyTheWaitersShift()
    {
        QFETCH(bool, roundWhileOpen);
        QFETCH(bool, withoutLid);
        signIn(Role::manager, false, false);
        QVERIFY(runTask(_f->tree->session().addWaiter(u"w-7"_s)));
        const QStringList waiters {u"w-7"_s, u"w-8"_s, u"w-9"_s};
        // A row without a lid looks like one from the server: numbered 501, 502 and 503, with a
        // sync mark. The others have a lid, no number and no sync mark, like shifts the server has
        // not seen.
        for (qsizetype i = 0; i < waiters.size(); ++i) {
            PosUserShift shift;
            shift.lid = withoutLid ? QString() : newTimeUuid();
            shift.id = withoutLid ? 501 + i : 0;
            shift.restaurantId = kRestaurant;
            shift.userId = waiters.at(i);
            shift.startDate = u"2024-05-01 09:0%1:00"_s.arg(i);
            shift.syncDate = withoutLid ? 1 : 0;
            insertRows(u"pos_user_shift"_s, {shift.toJsonDB()});
        }
        // Gives an empty row unless the user has exactly one shift, so a shift that was doubled or
        // lost shows up as a failed comparison further down.
        const auto shiftOf = [](const QString &user) {
            const QList<Row> found = rows(u"pos_user_shift"_s, u"user_id = ?"_s, {user});
            return found.size() == 1 ? found.first() : Row {};
        };
        const QString lidBefore = shiftOf(u"w-7"_s).value(u"lid"_s).toString();
        // The mark of an earlier orders round is stored by hand, so the sync provider has to read
        // it before a round is started.
        PosSync lastRound = syncMark(1, PosSync::kOrders);
        lastRound.restaurantId = kRestaurant;
        insertRows(u"pos_sync"_s, {lastRound.toJsonDB()});
        runTask(_f->tree->sync().getLastSync(PosSync::kOrders));

        auto *form = showForm(new UserShiftCloseForm(_f->platform.context, *_f->tree, true), true);
        QTRY_VERIFY(!form->isBusy());
        if (roundWhileOpen) {
            // The round runs while the form is already showing, so whatever the form remembered of
            // the shift is out of date when Finish is pressed.
            QVERIFY(runTask(_f->tree->sync().syncOrders()));
            // The round brought the shift back numbered, under a new lid.
            QVERIFY(shiftOf(u"w-7"_s).value(u"id"_s).toLongLong() > 0);
            QVERIFY(shiftOf(u"w-7"_s).value(u"lid"_s).toString() != lidBefore);
        }
        // Taken after the round: in the first row it is the number the server just gave, in the
        // second it is 501. The finished shift must keep it.
        const qint64 serverId = shiftOf(u"w-7"_s).value(u"id"_s).toLongLong();
        // The whole row of another waiter is kept, not only its end date, so that any change to it
        // is noticed.
        const Row otherBefore = shiftOf(u"w-8"_s);
        form->finishButton()->click();
        QTRY_VERIFY(loginPage());

        const Row ended = shiftOf(u"w-7"_s);
        QCOMPARE(ended.value(u"end_date"_s).toString(), u"2024-05-01 18:30:00"_s);
        // A sync mark of 0 puts the finished shift among the rows still to be uploaded; without it
        // the server would not hear that the shift has ended.
        QCOMPARE(ended.value(u"sync_date"_s).toLongLong(), 0);
        QCOMPARE(ended.value(u"id"_s).toLongLong(), serverId);
        // A shift that came without a lid must have one by the time it is finished, which the
        // second data row puts to the test.
        QVERIFY(!ended.value(u"lid"_s).toString().isEmpty());
        QCOMPARE(shiftOf(u"w-8"_s), otherBefore);
        QCOMPARE(shiftOf(u"w-9"_s).value(u"end_date"_s).toString(), QString());

        // The upload ends the server's shift of the waiter, and no other.
        QVERIFY(runTask(_f->tree->sync().syncOrders()));
        const QList<QJsonObject> held = _f->hosts->balancer().state().restaurants().sync().records(
            kRestaurant, u"user_shifts"_s, [](const QJsonObject &) { return true; });
        QList<QJsonObject> ofWaiter;
        for (const QJsonObject &shift : held) {
            const QString end = shift.value(u"end_date"_s).toString();
            // A shift counts as running when its end is empty or a date in the year 1, which
            // stands for no date.
            const bool running = end.isEmpty() || end.startsWith(u"0001"_s);
            if (shift.value(u"user_id"_s).toString() == u"w-7"_s)
                ofWaiter << shift;
            else
                QVERIFY2(running, qPrintable(shift.value(u"user_id"_s).toString()));
        }
        // Exactly one record for the waiter: the upload has to end the shift the server knows
        // instead of adding a second one.
        QCOMPARE(ofWaiter.size(), 1);
        QCOMPARE(ofWaiter.first().value(u"end_date"_s).toString(), u"2024-05-01 18:30:00"_s);
        if (serverId > 0)
            QCOMPARE(ofWaiter.first().value(u"id"_s).toInteger(), serverId);
    }

    // ---- cash movements

    void movementIsCheckedAndStored_data()
    {
        QTest::addColumn<int>("kind"); // index of the kind's button
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("category");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("amountError");
        // shift_tr_type, tr_type, account_from, account_to; none when refused
        QTest::addColumn<QList<qint64>>("codes");
        QTest::addColumn<double>("sumFrom");
        QTest::addColumn<double>("sumTo");
        QTest::addColumn<qint64>("storedCategory");

        const QString fill = u"Fill in the field"_s;
        // The amount field starts out as 0 and typing goes to its end, so 25 shows as 025 and is
        // stored as 25.0. Income goes from no account (0) to the till (71) and fills only sum_to.
        QTest::newRow("income") << 0 << u"25"_s << u"025"_s << qint64(10) << 1 << QString()
                                << QList<qint64> {101, 1, 0, 71} << 0.0 << 25.0 << qint64(10);
        // The mirror of income: the money leaves the till for no account, so the accounts are 71
        // and 0 and only sum_from is filled.
        QTest::newRow("expense") << 1 << u"7.5"_s << u"07.5"_s << qint64(10) << 1 << QString()
                                 << QList<qint64> {102, 0, 71, 0} << 7.5 << 0.0 << qint64(10);
        // A safe drop moves money between two accounts of the house, from 71 to 72, so the same 40
        // is stored on both sides. It takes no category.
        QTest::newRow("safe drop") << 2 << u"40"_s << u"040"_s << qint64(0) << 1 << QString()
                                   << QList<qint64> {103, 2, 71, 72} << 40.0 << 40.0 << qint64(0);
        // The smallest amount that is accepted; the rows with 0 and 0.0 below show where refusal
        // begins.
        QTest::newRow("0.01 taken") << 2 << u".01"_s << u"0.01"_s << qint64(0) << 1 << QString()
                                    << QList<qint64> {103, 2, 71, 72} << 0.01 << 0.01 << qint64(0);
        // The backspace first removes the starting 0. The comma then becomes a point and the third
        // decimal is not taken, so 12,345 ends as 12.34 and is not rounded up.
        QTest::newRow("12,345 kept as 12.34") << 0 << u"\b12,345"_s << u"12.34"_s << qint64(11) << 1 << QString()
                                              << QList<qint64> {101, 1, 0, 71} << 0.0 << 12.34 << qint64(11);
        QTest::newRow("a double press stores one") << 0 << u"3"_s << u"03"_s << qint64(10) << 2 << QString()
                                                   << QList<qint64> {101, 1, 0, 71} << 0.0 << 3.0 << qint64(10);
        QTest::newRow("0 refused") << 0 << QString() << u"0"_s << qint64(10) << 1 << fill << QList<qint64> {}
                                   << 0.0 << 0.0 << qint64(0);
        QTest::newRow("0.0 refused") << 1 << u".0"_s << u"0.0"_s << qint64(10) << 1 << fill << QList<qint64> {}
                                     << 0.0 << 0.0 << qint64(0);
        // The backspace removes the starting 0 and nothing else is typed, so an empty field is
        // refused like a zero.
        QTest::newRow("empty refused") << 2 << u"\b"_s << QString() << qint64(0) << 1 << fill << QList<qint64> {}
                                       << 0.0 << 0.0 << qint64(0);
        // The amount of 5 is valid, so its error stays empty; the refusal has to come from the
        // missing category alone, which the test checks on the category field.
        QTest::newRow("no category refused") << 1 << u"5"_s << u"05"_s << qint64(0) << 1 << QString()
                                             << QList<qint64> {} << 0.0 << 0.0 << qint64(0);
    }

    void movementIsCheckedAndStored()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(qint64, category);
        QFETCH(int, presses);
        QFETCH(QString, amountError);
        QFETCH(QList<qint64>, codes);
        QFETCH(double, sumFrom);
        QFETCH(double, sumTo);
        QFETCH(qint64, storedCategory);
        signIn(Role::manager);
        addCategories();
        // With Wendy signed in over the account, the movement must be stored under her id and not
        // under the account's.
        QVERIFY(runTask(_f->tree->session().addWaiter(u"w-7"_s)));
        auto *form = new TransactionForm(*_f->tree, false);
        // A page underneath gives the form something to return to after saving, which the
        // successful rows wait for.
        navigator()->pushPage(new QWidget);
        navigator()->pushPage(form);
        QTRY_COMPARE(form->view(), TransactionForm::View::fields);
        form->kindButtons().at(kind)->click();
        QLineEdit *amount = lineOf(form->amountInput());
        amount->setFocus();
        // Moves the cursor to the end without selecting. Keys typed over a selection would replace
        // the starting 0, and the expected texts such as 025 would not come out.
        amount->end(false);
        QTest::keyClicks(amount, typed);
        QCOMPARE(amount->text(), shown);
        // A category of 0 in the data means that no pick is made; a safe drop does not show the
        // box at all.
        if (category)
            choose(form, category);
        // The presses follow each other without returning to the test's event loop, so the second
        // one arrives before anything has been waited for. One stored row is still expected.
        for (int i = 0; i < presses; ++i)
            form->saveButton()->click();

        if (codes.isEmpty()) {
            QTRY_COMPARE(snackText(), u"The form is invalid"_s);
            QCOMPARE(form->amountInput()->error(), amountError);
            // A missing category is an error only for income and expense, kinds 0 and 1. A safe
            // drop, kind 2, must not complain about a field it does not show.
            QCOMPARE(form->categoryInput()->error(), kind != 2 && !category ? u"Fill in the field"_s : QString());
            QVERIFY(rows(u"pos_finance_transaction"_s).isEmpty());
            return;
        }
        QTRY_COMPARE(snackText(), u"Transaction saved!"_s);
        QTRY_VERIFY(navigator()->currentPage() != form);
        const QList<Row> stored = rows(u"pos_finance_transaction"_s);
        QCOMPARE(stored.size(), 1);
        const Row &row = stored.first();
        const PosCashShift shift = PosCashShift::fromJsonDB(rows(u"pos_cash_shift"_s).first());
        // The list is put in parentheses because the macro would otherwise take the commas inside
        // the braces for its own.
        QCOMPARE((QList<qint64> {row.value(u"shift_tr_type"_s).toLongLong(), row.value(u"tr_type"_s).toLongLong(),
                     row.value(u"account_from"_s).toLongLong(), row.value(u"account_to"_s).toLongLong()}),
            codes);
        QCOMPARE(row.value(u"sum_from"_s).toDouble(), sumFrom);
        QCOMPARE(row.value(u"sum_to"_s).toDouble(), sumTo);
        QCOMPARE(row.value(u"finance_category_id"_s).toLongLong(), storedCategory);
        QCOMPARE(row.value(u"user_id"_s).toString(), u"w-7"_s);
        // The movement is tied to the open cash shift by lid, as a shift that has not been
        // uploaded has no server id yet. The sync mark of 0 below leaves the movement waiting for
        // upload.
        QCOMPARE(row.value(u"shift_lid"_s).toString(), shift.lid);
        QCOMPARE(row.value(u"sync_date"_s).toLongLong(), 0);
    }

    // The movement is weighed at "Save" against the cash shift as stored
    // then: one another till closed meanwhile (its round stored the close)
    // files nothing and says so, in the active language and after a switch;
    // one a round gave its server id keeps the movement with that id.
    void movementFollowsTheShiftAsStoredAtSave_data()
    {
        QTest::addColumn<bool>("closed"); // another till closed the shift
        QTest::addColumn<bool>("reopened"); // and opened a new one
        QTest::addColumn<qint64>("serverId"); // the id a round gave the shift
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("told");
        const QString closedEn
            = u"The cash shift was closed before the movement was saved. Nothing was saved."_s;
        QTest::newRow("closed elsewhere, en") << true << false << qint64(0) << u"en"_s << closedEn;
        QTest::newRow("closed elsewhere, es")
            << true << false << qint64(0) << u"es"_s
            << u"El turno de caja se cerró antes de guardar el movimiento. No se ha guardado nada."_s;
        QTest::newRow("closed elsewhere, it")
            << true << false << qint64(0) << u"it"_s
            << u"Il turno di cassa è stato chiuso prima di salvare il movimento. Non è stato salvato nulla."_s;
        // The hardest case: a cash shift is open again at Save, but it is not the one the movement
        // was typed for, so the amount must not slip into the new shift.
        QTest::newRow("closed elsewhere and another opened")
            << true << true << qint64(4321) << u"en"_s << closedEn;
        // An empty message means that saving is expected to succeed. The shift stays open here and
        // only gains its server id, 4321.
        QTest::newRow("given its server id") << false << false << qint64(4321) << u"en"_s << QString();
    }

    void movementFollowsTheShiftAsStoredAtSave()
    {
        QFETCH(bool, closed);
        QFETCH(bool, reopened);
        QFETCH(qint64, serverId);
        QFETCH(QString, language);
        QFETCH(QString, told);
        signIn(Role::manager);
        addCategories();
        AppLocalizations::setCurrent(QLocale(language));
        auto *form = new TransactionForm(*_f->tree, false);
        navigator()->pushPage(new QWidget);
        navigator()->pushPage(form);
        QTRY_COMPARE(form->view(), TransactionForm::View::fields);
        // Read before the change below, so the stored movement can be compared with the shift that
        // was open when the amount was typed.
        const PosCashShift typedFor = PosCashShift::fromJsonDB(rows(u"pos_cash_shift"_s).first());
        QLineEdit *amount = lineOf(form->amountInput());
        amount->setFocus();
        amount->end(false);
        QTest::keyClicks(amount, u"25"_s);
        choose(form, 10);
        // Another till's round stores its change while the form is up.
        runTask(DB::rawUpdate(u"UPDATE pos_cash_shift SET id = ?, is_open = ?, end_date = ?, sync_date = 5"_s,
            {serverId, closed ? 0 : 1, closed ? u"2024-05-01 18:31:00"_s : QString()}));
        // Must come after the update, which has no condition and would close the new shift along
        // with the old one.
        if (reopened)
            runTask(_f->tree->restaurant().shifts().addCashShift(PosCashShift(newTimeUuid())));
        form->saveButton()->click();

        if (!told.isEmpty()) {
            QTRY_COMPARE(form->view(), TransactionForm::View::error);
            QCOMPARE(form->errorLabel()->text(), told);
            QTRY_COMPARE(snackText(), told);
            QVERIFY(!form->saveButton()->isVisible());
            // The form stays on top with the reason and without a Save button; only the way back
            // is left, and nothing has been stored.
            QCOMPARE(navigator()->currentPage(), form);
            QVERIFY(rows(u"pos_finance_transaction"_s).isEmpty());
            // The reason follows a language switch.
            AppLocalizations::setCurrent(QLocale(u"en"_s));
            // In the Spanish and Italian rows the label has to change to this English text while
            // it is showing, so the form must keep the reason and not just the finished sentence.
            QTRY_COMPARE(form->errorLabel()->text(),
                u"The cash shift was closed before the movement was saved. Nothing was saved."_s);
            return;
        }
        QTRY_COMPARE(snackText(), u"Transaction saved!"_s);
        QTRY_VERIFY(navigator()->currentPage() != form);
        const QList<Row> stored = rows(u"pos_finance_transaction"_s);
        QCOMPARE(stored.size(), 1);
        // The lid is the same as before the round, while the server id beside it is the new one:
        // the shift was read again at Save, but it is the same shift.
        QCOMPARE(stored.first().value(u"shift_lid"_s).toString(), typedFor.lid);
        QCOMPARE(stored.first().value(u"shift_id"_s).toLongLong(), serverId);
        QCOMPARE(stored.first().value(u"sum_to"_s).toDouble(), 25.0);
        QCOMPARE(stored.first().value(u"finance_category_id"_s).toLongLong(), 10);
    }

    // Switching kinds: expense to income resets the outgoing amount and back
    // resets the incoming one; a safe drop keeps the outgoing amount; a
    // category stays only when the new kind offers it.
    void switchingKindsResetsOrKeeps()
    {
        signIn(Role::manager);
        addCategories();
        auto *form = showForm(new TransactionForm(*_f->tree, false), false);
        QTRY_COMPARE(form->view(), TransactionForm::View::fields);
        QLineEdit *amount = lineOf(form->amountInput());
        // Clearing first removes the starting 0, so a typed 8 reads as 8 here and not as 08.
        const auto type = [amount](const QString &text) {
            amount->clear();
            QTest::keyClicks(amount, text);
        };
        const QList<TabPadButton *> kinds = form->kindButtons();

        kinds[1]->click(); // expense
        type(u"8"_s);
        choose(form, 10); // offered for both
        // The 8 typed as an expense must not turn into an income. The shown amount is 0, and
        // sumFromText() shows that the hidden outgoing amount was reset as well. Category 10 is
        // allowed for both kinds and stays.
        kinds[0]->click(); // income
        QCOMPARE(amount->text(), u"0"_s);
        QCOMPARE(form->sumFromText(), u"0"_s);
        QCOMPARE(form->categoryId(), 10);
        type(u"9"_s);
        choose(form, 13); // income only
        // Back to expense: the 9 typed as income is dropped, and category 13 is not allowed for
        // expenses, so the choice falls back to 0 and the box to its prompt.
        kinds[1]->click();
        QCOMPARE(form->sumToText(), u"0"_s);
        QCOMPARE(form->categoryId(), 0);
        QCOMPARE(form->categoryInput()->box()->shownText(), u"Please select"_s);
        type(u"6"_s);
        // Expense and safe drop both take money out of the till, so the 6 is carried over while
        // the category box goes away.
        kinds[2]->click(); // safe drop keeps the outgoing amount
        QCOMPARE(amount->text(), u"6"_s);
        QVERIFY(kinds[2]->isSelected() && !kinds[1]->isSelected());
        QVERIFY(!form->categoryInput()->isVisible());
        QCOMPARE(form->categoryId(), 0);
    }

    // Two levels only: a sub-category under a top level of the kind, never
    // an orphan or a third level; a kind without categories offers only
    // "Please select".
    void categoriesOfferTwoLevels_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("offered");
        // Tips sits under Sales. Detergent is left out because its parent Cleaning is itself a
        // sub-category, and Orphan because its parent Supplies is not allowed for income.
        QTest::newRow("income") << 0
                                << QStringList {u"Please select"_s, u"Sales"_s, u" - Tips"_s, u"Extras"_s};
        // Sales appears again, as it is allowed for both kinds, but without Tips, which is for
        // income only. Detergent is allowed for expenses yet still missing, being a third level.
        QTest::newRow("expense") << 1 << QStringList {u"Please select"_s, u"Sales"_s, u"Supplies"_s,
                                          u" - Cleaning"_s};
    }

    void categoriesOfferTwoLevels()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, offered);
        signIn(Role::manager);
        addCategories();
        auto *form = showForm(new TransactionForm(*_f->tree, false), false);
        QTRY_COMPARE(form->view(), TransactionForm::View::fields);
        form->kindButtons().at(kind)->click();
        // Collected in the order shown, so a sub-category listed under the wrong parent fails as
        // well as a missing one.
        QStringList texts;
        for (const DropdownEntry &entry : form->categoryInput()->box()->entries())
            texts << entry.text;
        QCOMPARE(texts, offered);
    }

    // ---- the functions menu

    void menuTilesFollowRoleModeAndPrinter_data()
    {
        using T = FunctionsList::Tile;
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("printer"); // 0 none, 1 receipt, 2 kitchen only
        QTest::addColumn<bool>("waiterOver"); // a waiter signed in over the account
        QTest::addColumn<QList<int>>("tiles");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("emptySlot");

        const QStringList all {u"Cash shift"_s, u"User"_s, u"Reservation"_s, u"Other"_s};
        const QStringList userOther {u"User"_s, u"Other"_s};
        // The tiles travel through the data table as plain numbers; this turns a list of enum
        // values into them.
        const auto list = [](std::initializer_list<T> tiles) {
            QList<int> out;
            for (T t : tiles)
                out << int(t);
            return out;
        };
        QTest::newRow("manager") << Role::manager << false << 1 << false
                                 << list({T::finishCashShift, T::addTransaction, T::finishUserShift, T::signOut,
                                        T::reservation, T::reservationAdd, T::openDrawer, T::statsCouriers,
                                        T::history, T::stats, T::settings, T::about})
                                 << all << false;
        // In online mode the tiles for shifts, cash movements, history and reports go, and with
        // them the title of the cash shift block, which would be left empty.
        QTest::newRow("manager online") << Role::manager << true << 1 << false
                                        << list({T::signOut, T::reservation, T::reservationAdd, T::openDrawer,
                                               T::settings, T::about})
                                        << QStringList {u"User"_s, u"Reservation"_s, u"Other"_s} << false;
        // The printer in this row does have a drawer, so the missing tile is due to the role. The
        // report tiles stay.
        QTest::newRow("waiter: no drawer") << Role::waiter << false << 1 << false
                                           << list({T::finishCashShift, T::addTransaction, T::finishUserShift,
                                                  T::signOut, T::reservation, T::reservationAdd, T::statsCouriers,
                                                  T::history, T::stats, T::settings, T::about})
                                           << all << false;
        // Without a receipt printer the drawer tile and both report tiles are gone, although the
        // owner's other tiles remain.
        QTest::newRow("no receipt printer") << Role::owner << false << 0 << false
                                            << list({T::finishCashShift, T::addTransaction, T::finishUserShift,
                                                   T::signOut, T::reservation, T::reservationAdd, T::history,
                                                   T::settings, T::about})
                                            << all << false;
        // The same tiles as without any printer: a kitchen printer does not count for the drawer
        // or the reports, even with its drawer setting on.
        QTest::newRow("kitchen printer only") << Role::owner << false << 2 << false
                                              << list({T::finishCashShift, T::addTransaction, T::finishUserShift,
                                                     T::signOut, T::reservation, T::reservationAdd, T::history,
                                                     T::settings, T::about})
                                              << all << false;
        // A receipt printer is configured, yet none of the print tiles appear: for this role the
        // printer makes no difference.
        QTest::newRow("kitchen") << Role::kitchen << false << 1 << false
                                 << list({T::finishUserShift, T::signOut, T::about}) << userOther << false;
        QTest::newRow("courier online") << Role::courier << true << 1 << false << list({T::signOut, T::about})
                                        << userOther << false;
        // The account is a manager's, but the drawer tile is missing as it is for a waiter. Sign
        // out is missing too and leaves its place empty, which the last column announces.
        QTest::newRow("waiter over the account") << Role::manager << false << 1 << true
                                                 << list({T::finishCashShift, T::addTransaction, T::finishUserShift,
                                                        T::reservation, T::reservationAdd, T::statsCouriers,
                                                        T::history, T::stats, T::settings, T::about})
                                                 << all << true;
    }

    void menuTilesFollowRoleModeAndPrinter()
    {
        QFETCH(Role, role);
        QFETCH(bool, online);
        QFETCH(int, printer);
        QFETCH(bool, waiterOver);
        QFETCH(QList<int>, tiles);
        QFETCH(QStringList, titles);
        QFETCH(bool, emptySlot);
        signIn(role);
        // The data's 2 means a kitchen printer and 1 a receipt printer; both get the drawer
        // setting, so only the printer's use and the role decide about the tile.
        if (printer)
            addPrinter(printer == 2, true);
        if (waiterOver)
            QVERIFY(runTask(_f->tree->session().addWaiter(u"w-7"_s)));
        auto *menu = new FunctionsList(_f->platform.context, *_f->tree, online);
        navigator()->pushPage(menu);
        QList<int> shown;
        for (FunctionsList::Tile tile : menu->shownTiles())
            shown << int(tile);
        // Compared as ordered lists, so the test also fixes the sequence of tiles and block titles
        // and not only which ones appear.
        QCOMPARE(shown, tiles);
        QCOMPARE(menu->shownTitles(), titles);
        // Sign out's place stays taken so "Finish shift" keeps half the row.
        if (tiles.contains(int(FunctionsList::Tile::finishUserShift))) {
            // Twice the tile's width is below the window's width less 20 only if the tile shares
            // its row. Alone in the row it would fill it, and the comparison would be false.
            QCOMPARE(menu->tile(FunctionsList::Tile::finishUserShift)->width() * 2 < navigator()->width() - 20,
                emptySlot || tiles.contains(int(FunctionsList::Tile::signOut)));
        }
        // In a wide window the settings download is only for couriers.
        QCOMPARE(menu->syncBlock()->isVisible(), role == Role::courier);
        // The block for online ordering may not exist at all for some roles, so the pointer is
        // tested before its visibility.
        QCOMPARE(menu->online() && menu->online()->isVisible(),
            role != Role::kitchen && role != Role::courier);
    }

    // A printer switched on while the menu is open brings the print tiles;
    // two drawer printers get one opening each and the mark clears after the
    // later; meanwhile the print tiles take no taps.
    void drawerOpensOnEveryDrawerPrinter()
    {
        signIn(Role::manager);
        auto *menu = new FunctionsList(_f->platform.context, *_f->tree, false);
        navigator()->pushPage(menu);
        // The menu is opened before any printer exists, so the tiles that appear later can only
        // come from the change of settings.
        QVERIFY(!menu->shownTiles().contains(FunctionsList::Tile::openDrawer));
        // Two printers with a drawer and one without: the third must stay at 0 documents, while
        // still being a receipt printer for the report tiles.
        addPrinter(false, true);
        addPrinter(false, true);
        addPrinter(false, false);
        QTRY_VERIFY(menu->shownTiles().contains(FunctionsList::Tile::openDrawer));
        QVERIFY(menu->shownTiles().contains(FunctionsList::Tile::stats));

        menu->tile(FunctionsList::Tile::openDrawer)->click();
        // Read straight after the click, while the first opening cannot have been waited for yet;
        // the busy mark and the resting report tiles must be there already.
        QCOMPARE(menu->running(), FunctionsList::Running::openDrawer);
        QCOMPARE(menu->tile(FunctionsList::Tile::openDrawer)->endMark(), FunctionItem::EndMark::busy);
        QVERIFY(!menu->tile(FunctionsList::Tile::stats)->isEnabled());
        QVERIFY(!menu->tile(FunctionsList::Tile::statsCouriers)->isEnabled());
        // This tap has to be lost. Had a report been started, the counts below would show extra
        // documents, and the third printer would not stay at 0.
        menu->tile(FunctionsList::Tile::stats)->click();
        QTRY_VERIFY_WITH_TIMEOUT(menu->running() == FunctionsList::Running::none, kPrintWaitMs);
        // Printed once the printer's side holds every byte; the stand-in files
        // the document when it reads the end, a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(printedCounts(), (QList<int> {1, 1, 0}), kPrintWaitMs);
        QVERIFY(_f->tree->sync().printQueue()->queue().isEmpty());
        QVERIFY(menu->tile(FunctionsList::Tile::stats)->isEnabled());
        QCOMPARE(menu->tile(FunctionsList::Tile::openDrawer)->endMark(), FunctionItem::EndMark::none);
    }

    // The reports print once on each receipt printer; without an open cash
    // shift nothing is queued and the tiles are free at once.
    void reportsPrintOnEveryReceiptPrinter_data()
    {
        QTest::addColumn<bool>("couriers");
        QTest::addColumn<bool>("openShift");
        QTest::newRow("statistics") << false << true;
        QTest::newRow("couriers report") << true << true;
        QTest::newRow("statistics, no shift") << false << false;
        QTest::newRow("couriers report, no shift") << true << false;
    }

    void reportsPrintOnEveryReceiptPrinter()
    {
        QFETCH(bool, couriers);
        QFETCH(bool, openShift);
        // The printers are the same in every row; only the cash shift may be missing, so nothing
        // else can explain why no report is printed.
        signIn(Role::manager, false, openShift);
        for (int i = 0; i < 3; ++i)
            addPrinter();
        auto *menu = new FunctionsList(_f->platform.context, *_f->tree, false);
        navigator()->pushPage(menu);
        const auto tile = couriers ? FunctionsList::Tile::statsCouriers : FunctionsList::Tile::stats;
        menu->tile(tile)->click();
        if (!openShift) {
            // Waited for, as the menu may first have to look for the shift. After that the queue
            // must be empty and no message shown, which tells this case from a print that failed.
            QTRY_COMPARE(menu->running(), FunctionsList::Running::none);
            QVERIFY(_f->tree->sync().printQueue()->queue().isEmpty());
            QVERIFY(!_f->tree->sync().printQueue()->isPrinting());
            QVERIFY(snackText().isEmpty());
            QCOMPARE(printedCounts(), (QList<int> {0, 0, 0}));
            return;
        }
        // Printing takes the queue's rounds; meanwhile the print tiles rest.
        QCOMPARE(menu->running(), couriers ? FunctionsList::Running::statsCouriers : FunctionsList::Running::stats);
        QCOMPARE(menu->tile(tile)->endMark(), FunctionItem::EndMark::busy);
        QVERIFY(!menu->tile(FunctionsList::Tile::openDrawer)->isEnabled());
        // Twice the usual limit, as three reports have to go through the queue before the menu is
        // free again.
        QTRY_VERIFY_WITH_TIMEOUT(menu->running() == FunctionsList::Running::none, kPrintWaitMs * 2);
        QTRY_COMPARE_WITH_TIMEOUT(printedCounts(), (QList<int> {1, 1, 1}), kPrintWaitMs);
        const QByteArray heading = couriers ? "couriers report" : "daily resume";
        // The last printer's paper is looked at, so the right report must have gone to the end of
        // the row and not only to the first printer.
        QVERIFY(_printers.at(2)->documents().first().toLower().contains(heading));
    }

    // The switch reads the restaurant's setting, posts it flipped and reads
    // it again; a failed read leaves a warning tile that takes no taps.
    void onlineOrderingSwitch()
    {
        signIn(Role::manager);
        auto *menu = new FunctionsList(_f->platform.context, *_f->tree, false);
        navigator()->pushPage(menu);
        FunctionsOnline *online = menu->online();
        QVERIFY(online);
        // The tile can be judged only after the setting has been read. It starts as enabled, so
        // its label offers the opposite, to disable it.
        QTRY_VERIFY(online->settings());
        QVERIFY(online->settings()->enableCardPayment);
        QCOMPARE(online->tile()->label(), u"Disable online ordering"_s);
        online->tile()->click();
        // All three conditions are awaited together, since the setting is read again after the
        // post and the tile is busy in between.
        QTRY_VERIFY(online->settings() && !online->settings()->enableCardPayment && !online->isBusy());
        QCOMPARE(online->tile()->label(), u"Enable online ordering"_s);
        const auto posted = _f->hosts->balancer().requests(u"/api/settings"_s);
        // One tap, one post. The body must name the restaurant and carry the flipped value, not
        // the one that was read.
        QCOMPARE(posted.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(posted.first().body).object();
        QCOMPARE(body.value(u"id"_s).toString(), kRestaurant);
        // Read through QVariant, so that the flag may be sent as false or as 0.
        QCOMPARE(body.value(u"enable_card_payment"_s).toVariant().toBool(), false);

        // Both hosts are made to answer with an error, so a client that tries the other host after
        // the first does not get the setting from there.
        _f->hosts->balancer().setFault(u"/api/settings/"_s + kRestaurant, standin::Fault::answer(500, "{}"));
        _f->hosts->direct().setFault(u"/api/settings/"_s + kRestaurant, standin::Fault::answer(500, "{}"));
        // A second menu is built because the first has already loaded its setting; the failed read
        // has to be met by one that starts with nothing.
        auto *again = new FunctionsList(_f->platform.context, *_f->tree, false);
        navigator()->pushPage(again);
        QTRY_VERIFY(again->online()->loadFailed());
        QCOMPARE(again->online()->tile()->endMark(), FunctionItem::EndMark::warning);
        QCOMPARE(again->online()->tile()->label(), u"Online ordering"_s);
        QVERIFY(again->online()->tile()->isInert());
    }

    // A switch whose answer is not the server's readable word, after the
    // server switched: the setting is read again and the tile shows what the
    // server holds; the staff are told, and nothing is sent again. A refusal
    // read out leaves the tile as it was.
    void onlineOrderingSwitchSpoiledAfterTheServerActed_data()
    {
        using Relay = AnswerRelay;
        QTest::addColumn<Relay::Misbehaviour>("how");
        // One row for each way the relay can spoil an answer, named after it. In the last,
        // refused, the request does not reach the server at all, so the test treats it apart.
        for (const Relay::Misbehaviour how : {Relay::Misbehaviour::drop, Relay::Misbehaviour::hold,
                 Relay::Misbehaviour::badGateway, Relay::Misbehaviour::gatewayTimeout,
                 Relay::Misbehaviour::unreadable, Relay::Misbehaviour::cut, Relay::Misbehaviour::refused})
            QTest::addRow("%s", qPrintable(Relay::name(how))) << how;
    }

    void onlineOrderingSwitchSpoiledAfterTheServerActed()
    {
        QFETCH(AnswerRelay::Misbehaviour, how);
        const bool refused = how == AnswerRelay::Misbehaviour::refused;
        signIn(Role::manager);
        AnswerRelay relay(_f->hosts->balancer().baseUrl());
        // The relay stands between the app and the balancer and has to be in place before the menu
        // is built, so the menu's traffic goes through it from the beginning.
        _f->hosts->pointBalancerAt(relay.baseUrl());
        auto *menu = new FunctionsList(_f->platform.context, *_f->tree, false);
        navigator()->pushPage(menu);
        FunctionsOnline *online = menu->online();
        QVERIFY(online);
        // The misbehaviour is set only after the first read has ended, so it is the tap that meets
        // it and not the loading of the tile.
        QTRY_VERIFY(online->settings() && !online->isBusy());
        QCOMPARE(online->tile()->label(), u"Disable online ordering"_s);
        const QString path = u"/api/settings"_s;
        relay.misbehave(path, how);
        // A held answer is given up on after the client's timeout, so that is cut to 40
        // milliseconds for this row to keep the test short.
        if (how == AnswerRelay::Misbehaviour::hold)
            Network::setTimeoutSecond(std::chrono::milliseconds(40));
        // The timeout is shared by the whole process. The guard puts it back to one second even
        // when a check fails and leaves the test early.
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        online->tile()->click();
        // The relay must have seen the request before the timeout is raised again. The raise then
        // gives the following read of the setting a full second instead of 40 milliseconds.
        QTRY_VERIFY(relay.passedOn(path) + relay.spoiled(path) >= 1);
        Network::setTimeoutSecond(std::chrono::seconds(1));
        QTRY_COMPARE(relay.spoiled(path), 1);
        QTRY_VERIFY(!online->isBusy());
        // Both hosts are counted, so a repeat sent past the relay would be found too. One post is
        // expected when the server acted and none when the relay refused the request.
        const auto posted = _f->hosts->balancer().requests(path) + _f->hosts->direct().requests(path);
        QCOMPARE(posted.size(), refused ? 0 : 1);
        if (refused) {
            QCOMPARE(online->tile()->label(), u"Disable online ordering"_s);
            QVERIFY(!MessageDialogProbe::isShown());
            return;
        }
        // The server did switch although the client could not read so. The staff get the message,
        // and the label changes because the setting was read again, not because the tap was taken
        // as a success.
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QVERIFY(MessageDialogProbe::texts().contains(FunctionsOnline::unconfirmedText()));
        QTRY_COMPARE(online->tile()->label(), u"Enable online ordering"_s);
        QVERIFY(!online->settings()->enableCardPayment);
        // The message is closed here so that it is not still open when the next test starts.
        QVERIFY(MessageDialogProbe::press(u"OK"_s));
    }

    // In a wide window a tile closes the menu's dialog and opens its form in
    // one; in a narrow one it pushes its route.
    void tilesOpenTheirForms_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tile");
        QTest::addColumn<QString>("dialogTitle");
        QTest::addColumn<QString>("route");
        using T = FunctionsList::Tile;
        QTest::newRow("wide cash shift") << 1280 << int(T::finishCashShift) << u"Finish cash shift"_s << QString();
        QTest::newRow("wide transaction") << 1280 << int(T::addTransaction) << u"Add transaction"_s << QString();
        QTest::newRow("wide waiter shift") << 1280 << int(T::finishUserShift) << u"Finish shift"_s << QString();
        QTest::newRow("narrow cash shift") << 600 << int(T::finishCashShift) << QString() << routes::shiftClose;
        QTest::newRow("narrow transaction") << 600 << int(T::addTransaction) << QString() << routes::transaction;
        QTest::newRow("narrow waiter shift") << 600 << int(T::finishUserShift) << QString() << routes::shiftUserClose;
        QTest::newRow("wide reservation")
            << 1280 << int(T::reservationAdd) << u"Add new reservation"_s << QString();
        QTest::newRow("narrow reservation") << 600 << int(T::reservationAdd) << QString() << routes::reservationAdd;
        // History opens its route even at 1280: not every tile turns into a dialog in a wide
        // window.
        QTest::newRow("history") << 1280 << int(T::history) << QString() << routes::history;
    }

    void tilesOpenTheirForms()
    {
        QFETCH(int, width);
        QFETCH(int, tile);
        QFETCH(QString, dialogTitle);
        QFETCH(QString, route);
        signIn(Role::manager);
        // The width is set before the menu is built and the tile pressed, since it decides between
        // dialog and route.
        navigator()->resize(width, 800);
        auto *menu = new FunctionsList(_f->platform.context, *_f->tree, false);
        fireAndForgetDialog(menu, u"Functions"_s);
        QTRY_VERIFY(menu->isVisible());
        menu->tile(FunctionsList::Tile(tile))->click();
        if (!route.isEmpty()) {
            // In a narrow window exactly one route may be opened. The wide rows have an empty
            // route and check the dialog below instead.
            QTRY_COMPARE(_shown, QStringList {route});
            return;
        }
        QTRY_VERIFY(DialogGuard::form().isSet());
        auto *dialog = qobject_cast<FormDialogRoute *>(DialogGuard::form().route());
        QVERIFY(dialog);
        // The guard held the menu's own dialog before the tap, so the title is what shows that the
        // form's dialog has taken its place.
        QCOMPARE(dialog->title(), dialogTitle);
        QVERIFY(_shown.isEmpty());
    }

    // The main bar's button opens the menu: in a dialog in a wide window, on
    // its page in a narrow one; the four pages are routes of their own.
    void mainBarOpensTheMenu_data()
    {
        // The two widths lie on either side of 700, the limit the test uses to choose which of the
        // two outcomes to expect.
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 600;
    }

    void mainBarOpensTheMenu()
    {
        QFETCH(int, width);
        signIn(Role::manager);
        // A navigator of its own is used because the shared one has blank pages under these names,
        // while this test wants the app's real routes.
        NavigatorFixture app(QSize(width, 800));
        AppRoutes::registerAll(*app.get(), _f->platform.context, *_f->tree);
        auto *button = new FunctionsButton;
        app.get()->pushPage(button);
        button->click();
        if (width >= 700) {
            QTRY_VERIFY(DialogGuard::form().isSet());
            auto *dialog = qobject_cast<FormDialogRoute *>(DialogGuard::form().route());
            QCOMPARE(dialog->title(), u"Functions"_s);
            auto *menu = qobject_cast<FunctionsList *>(dialog->content());
            QVERIFY(menu);
            QVERIFY(!menu->onlineMode());
        } else {
            auto *page = qobject_cast<FunctionsScreen *>(app.get()->currentPage());
            QVERIFY(page);
            QVERIFY(!page->list()->onlineMode());
            QCOMPARE(page->backBar()->titleLabel()->text(), u"Functions"_s);
        }
        // Each route is pushed by name and the page that comes back is checked by type, so a name
        // registered to the wrong screen is found.
        QVERIFY(qobject_cast<CashShiftCloseScreen *>(app.get()->push(routes::shiftClose)));
        QVERIFY(qobject_cast<UserShiftCloseScreen *>(app.get()->push(routes::shiftUserClose)));
        QVERIFY(qobject_cast<TransactionScreen *>(app.get()->push(routes::transaction)));
        // The argument has to reach the list inside the page: true opens the menu in online mode,
        // while the button above opened it without.
        auto *online = qobject_cast<FunctionsScreen *>(app.get()->push(routes::functions, FunctionsScreenArg {true}));
        QVERIFY(online && online->list()->onlineMode());
        // The dialog belongs to the local navigator, which goes at the end of this function. It
        // has to be dismissed here, since cleanup() would come too late.
        DialogGuard::form().dismiss();
        settle();
    }

private:
    // The set is shared by the movement tests, which refer to it by number: 10 is allowed for both
    // kinds, while 11 and 13 are for income only. Changing a parent or a flag changes what
    // categoriesOfferTwoLevels expects.
    void addCategories()
    {
        // The arguments are id, name, parent, income and expense, in that order. A parent of 0
        // makes a top level.
        const auto category = [](qint64 id, const QString &name, qint64 parent, bool income, bool expense) {
            PosFinanceCategory c;
            c.id = id;
            c.restaurantId = kRestaurant;
            c.name = name;
            c.parentId = parent;
            c.allowIncome = income;
            c.allowExpense = expense;
            c.displayPos = true;
            c.uniqName = name.toLower();
            return c.toJsonDB();
        };
        insertRows(u"pos_finance_category"_s,
            {category(10, u"Sales"_s, 0, true, true), category(11, u"Tips"_s, 10, true, false),
                category(12, u"Supplies"_s, 0, false, true), category(14, u"Cleaning"_s, 12, false, true),
                category(15, u"Detergent"_s, 14, true, true), // a third level
                category(16, u"Orphan"_s, 12, true, false), // its parent is not for income
                category(13, u"Extras"_s, 0, true, false)});
    }
};

// Provides main() with an application object and runs the private slots as tests. The generated
// moc file is included after it because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestCashDesk)
#include "tst_cash_desk.moc"

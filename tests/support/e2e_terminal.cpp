#include "e2e_terminal.h"

#include "db/db.h"
#include "escpos_render.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "message_dialog_probe.h"
#include "models/pos_params.h"
#include "navigator_fixture.h"
#include "network/network.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screen_probes.h"
#include "screens/app_root.h"
#include "screens/cash_shift/cash_shift_add_form.h"
#include "screens/functions/function_item.h"
#include "screens/login/login_form.h"
#include "screens/login/login_screen.h"
#include "screens/login/user_form.h"
#include "screens/menu/menu_card.h"
#include "screens/menu/menu_header.h"
#include "screens/menu/menu_screen.h"
#include "screens/order/cart_footer.h"
#include "screens/order/order_actions.h"
#include "screens/order/order_bar.h"
#include "screens/order/order_screen.h"
#include "screens/order/split_item.h"
#include "screens/orders/order_list_item.h"
#include "screens/orders/orders_screen.h"
#include "screens/payment/payment_dojo.h"
#include "screens/payment/payment_form.h"
#include "screens/payment/payment_screen.h"
#include "screens/pin/pin_check_form.h"
#include "screens/pin/pin_set_form.h"
#include "screens/settings/settings_dojo.h"
#include "screens/settings/settings_printer.h"
#include "screens/settings/settings_printer_screen.h"
#include "screens/settings/settings_printers.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/settings_switch.h"
#include "screens/start/start_screen.h"
#include "screens/tables/floor_plan.h"
#include "screens/tables/table_item.h"
#include "screens/tables/tables_screen.h"
#include "screens/user_shift/user_shift_add_form.h"
#include "sign_in_controls.h"
#include "standin_restaurants.h"
#include "standin_sync.h"
#include "sync/sync_provider.h"
#include "widget/bar_back_button.h"
#include "widget/bar_button.h"
#include "widget/bar_menu.h"
#include "widget/bar_tab_button.h"
#include "widget/big_button.h"
#include "widget/dialog_guard.h"
#include "widget/dropdown_box.h"
#include "widget/form_input.h"
#include "widget/functions_button.h"
#include "widget/login_input.h"
#include "widget/new_order_dropdown.h"
#include "widget/numeric_pad.h"
#include "widget/numeric_pad_button.h"
#include "widget/overlay_route.h"
#include "widget/route_names.h"
#include "widget/select_restaurant_dropdown.h"
#include "widget/small_button.h"

#include <QCheckBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby::test {

void tap(QWidget *control)
{
    QVERIFY(control);
    // The click goes to the middle of the control as a real mouse event, so the control's own
    // event handling is exercised too.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
}

void pressKeys(NumericPad *pad, const QStringList &keys)
{
    // Sends a press without a release, so this types only on keys that act on the press.
    for (const QString &key : keys)
        QTest::mousePress(pad->key(key), Qt::LeftButton);
}

AppRun::AppRun(AppContext &context, QSize size)
    : window(std::make_unique<QWidget>())
{
    window->resize(size);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    root = new AppRoot(context);
    // The layout hands the root to the window as its child, so destroying the window destroys the
    // root; the root pointer owns nothing.
    layout->addWidget(root);
    window->show();
    // The start is not awaited here: the object is ready before the first page may be, which is
    // why the steps wait for a route before they touch a page.
    fireAndForget(root->start(), u"end-to-end start"_s);
}

AppRun::~AppRun() = default;

Navigator *AppRun::navigator() const
{
    return root->navigator();
}

QString AppRun::route() const
{
    Navigator *n = navigator();
    // An empty route stands for a navigator that does not exist yet, so a wait that compares
    // routes simply keeps trying.
    return n ? Navigator::routeName(n->currentPage()) : QString();
}

E2eService::E2eService()
{
    Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
        co_return QList<QHostAddress> {QHostAddress::LocalHost};
    });
    SessionProvider::forgetCurrent();
    if (!kitchen.start() || !receipts.start())
        qFatal("the stand-in printers did not start");
}

E2eService::~E2eService()
{
    // The session, the resolver and the language outlive this object, so they are put back for the
    // next test in the same process.
    SessionProvider::forgetCurrent();
    Network::setHostResolver({});
    AppLocalizations::setCurrent(QLocale(QLocale::English));
}

std::optional<QJsonObject> E2eService::record(
    const QString &kind, const QString &id, const QString &restaurant)
{
    return hosts.balancer().state().restaurants().sync().record(restaurant, kind, id);
}

bool E2eService::paidOnServer(const QString &orderId, const QString &restaurant)
{
    const std::optional<QJsonObject> order = record(u"orders"_s, orderId, restaurant);
    // An order the server does not hold gives false just like one held with another status, so the
    // check can be polled while an upload is under way.
    if (!order || order->value(u"status"_s).toInt() != enumCode(OrderStatus::paid))
        return false;
    // The invoice ids come from the terminal's own database and are then looked up on the server.
    // An order without invoices counts as unpaid, and one invoice that is missing, belongs to
    // another order or is not paid is enough for false.
    const QList<Row> invoices
        = runTask(DB::query(u"pos_invoice"_s, {.where = u"order_id = ?"_s, .whereArgs = {orderId}}));
    if (invoices.isEmpty())
        return false;
    for (const Row &invoice : invoices) {
        const std::optional<QJsonObject> held
            = record(u"invoices"_s, invoice.value(u"id"_s).toString(), restaurant);
        if (!held || held->value(u"order_id"_s).toString() != orderId
            || held->value(u"status"_s).toInt() != enumCode(InvoiceStatus::paid))
            return false;
    }
    return true;
}

int E2eService::uploadsCarrying(const QString &text)
{
    // After a failure the terminal moves to the direct host: an upload
    // there reached the server as well.
    int count = 0;
    // Counts requests, not occurrences: a text found twice in one upload adds 1, and the same
    // upload sent to both hosts adds 2. The text has to appear in the raw body as its UTF-8 bytes.
    for (standin::StandinServer *host : {&hosts.balancer(), &hosts.direct()}) {
        const QList<standin::RecordedRequest> requests = host->requests();
        for (const standin::RecordedRequest &request : requests) {
            if (request.path.startsWith(u"/pos/sync-pos-orders/"_s) && request.body.contains(text.toUtf8()))
                ++count;
        }
    }
    return count;
}

QString E2eService::rendering(const QByteArray &document)
{
    return standin::renderEscPos(document);
}

int E2eService::drawerPulses(const QList<QByteArray> &documents)
{
    int pulses = 0;
    // The ESC/POS drawer command starts with the bytes ESC and p. The hex escape ends after 1b
    // because p is no hex digit. Two documents with one pulse and none give 1.
    for (const QByteArray &document : documents)
        pulses += int(document.count(QByteArray("\x1bp")));
    return pulses;
}

// The platform takes its paths from the test environment, so _env has to be declared before
// _platform in the class: members are initialised in the order of their declaration, whatever this
// list says.
E2eTerminal::E2eTerminal(QSize size)
    : _size(size)
    , _env(std::make_unique<TestDbEnv>())
    , _platform(std::make_unique<FakePlatform>(_env->documentsPath(), _env->supportPath()))
{
    // The printer search sweeps the network of this address: loopback.
    _platform->network->address = u"127.0.0.1"_s;
}

E2eTerminal::~E2eTerminal()
{
    // Does nothing more when the test has already ended the run itself.
    end();
}

Navigator *E2eTerminal::navigator() const
{
    return _run ? _run->navigator() : nullptr;
}

// Can be called again after end(): the folders belong to this object and not to the run, so the
// second start finds what the first one stored. HOME and the log folder are set before the
// application is built, and the session held in the process is dropped so that the application
// does not begin signed in.
void E2eTerminal::start()
{
    // Each terminal has its own home, settings and log folder.
    qputenv("HOME", _env->root().toLocal8Bit());
    LogHelper::setLogDirectory(_env->documentsPath());
    SessionProvider::forgetCurrent();
    _run = std::make_unique<AppRun>(_platform->context, _size);
}

void E2eTerminal::end()
{
    if (!_run)
        return;
    // In one process the work under way cannot be dropped as a killed
    // process drops it: reads and server requests in flight finish first,
    // since their answers would otherwise reach the providers after them.
    if (!QTest::qWaitFor(
            [] {
                // Local loads are drained before the count is read on each turn, since a finished
                // load may have sent another request. Running out of time gives a warning and does
                // not fail the test.
                drainLoads(12);
                return Network::requestsInFlight() == 0;
            },
            kServerWaitMs))
        qWarning("server requests still under way");
    // The order matters: the application goes first, what it left behind is settled, and the
    // database is closed last, when nothing of this run should need it any more.
    _run.reset();
    settle();
    SessionProvider::forgetCurrent();
    DB::close();
}

void E2eTerminal::signInFresh(
    const QString &email, const QString &password, const QString &landing, const QString &restaurant)
{
    start();
    QTRY_COMPARE(route(), routes::start);
    auto *start = page<StartScreen>();
    QVERIFY(start);
    // The button is pressed only after the start page has finished its own work.
    QTRY_VERIFY(!start->busy());
    QTest::mouseClick(start->openButton(), Qt::LeftButton);
    signInHere(email, password, landing, restaurant);
}

void E2eTerminal::signInHere(const QString &email, const QString &password, const QString &landing,
    const QString &restaurant, const QString &pin)
{
    QTRY_COMPARE(route(), routes::login);
    auto *screen = page<LoginScreen>();
    QVERIFY(screen);
    // The login route may show before its form does, so the step inside the page is awaited as
    // well.
    QTRY_COMPARE_WITH_TIMEOUT(screen->step(), LoginScreen::kLogin, kServerWaitMs);
    auto *form = screen->findChild<LoginForm *>();
    QVERIFY(form);
    QTest::keyClicks(form->emailInput(), email);
    QTest::keyClicks(form->passwordInput(), password);
    QTest::mouseClick(form->actionButton(), Qt::LeftButton);
    // A name is given for an account that has to choose its restaurant. The same button is then
    // pressed twice: first for the credentials, then for the choice.
    if (!restaurant.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(form->choosing() && form->restaurantChooser(), kServerWaitMs);
        DropdownBox *box = form->restaurantChooser()->box();
        const int index = box->findText(restaurant);
        QVERIFY2(index >= 0, qPrintable(restaurant));
        box->setCurrentIndex(index);
        // An index set from code is not a user's choice and sends no activated signal, so the one
        // a real pick would send is emitted by hand.
        emit box->activated(index);
        QTest::mouseClick(form->actionButton(), Qt::LeftButton);
    }
    // Which PIN step follows depends on the terminal: one without a PIN asks for a new one, one
    // that has it asks for the user and the PIN.
    QTRY_VERIFY_WITH_TIMEOUT(
        screen->step() == LoginScreen::kPinSet || screen->step() == LoginScreen::kPinCheck, kServerWaitMs);
    if (screen->step() == LoginScreen::kPinCheck) {
        // The terminal's PIN is set already: the account signed in picks
        // itself and types it.
        QTRY_VERIFY(screen->findChild<UserForm *>() && !screen->findChild<UserForm *>()->loading());
        pickUser(screen->findChild<UserForm *>()->dropdown(), SessionProvider::session()->id);
        QTRY_VERIFY(shownChild<PinCheckForm>(screen));
        typePin(shownChild<PinCheckForm>(screen)->pad(), pin);
    } else {
        auto *pinSet = screen->findChild<PinSetForm *>();
        QVERIFY(pinSet);
        typePin(pinSet->pad(), kDemoPin);
        // The new PIN is typed twice. Without this wait the second round of digits could still
        // land in the first entry.
        QTRY_VERIFY(pinSet->confirming());
        typePin(pinSet->pad(), kDemoPin);
    }
    // The shift opens as it stands: the restaurant's cash shift when it
    // has none open, else the staff member's own.
    QTRY_VERIFY_WITH_TIMEOUT(formDialog(navigator()) || route() == landing, kServerWaitMs);
    // No dialog here means the landing page was reached without opening a shift. Otherwise the
    // type of the dialog's content tells which of the two shifts is being opened.
    if (FormDialogRoute *dialog = formDialog(navigator())) {
        if (auto *cash = qobject_cast<CashShiftAddForm *>(dialog->content()))
            QTest::mouseClick(cash->openButton(), Qt::LeftButton);
        else if (auto *own = qobject_cast<UserShiftAddForm *>(dialog->content()))
            QTest::mouseClick(own->openButton(), Qt::LeftButton);
        else
            QFAIL("no shift form in the dialog");
    }
    QTRY_COMPARE_WITH_TIMEOUT(route(), landing, kServerWaitMs);
}

void E2eTerminal::signInAgain(const QString &userId, const QString &landing)
{
    // Meant for a terminal that has signed in before: the steps that follow expect the PIN check,
    // not the login form, and type the demo PIN.
    start();
    signInAgainHere(userId, landing);
}

void E2eTerminal::signInAgainHere(const QString &userId, const QString &landing)
{
    QTRY_COMPARE_WITH_TIMEOUT(route(), routes::login, kServerWaitMs);
    auto *screen = page<LoginScreen>();
    QTRY_COMPARE_WITH_TIMEOUT(screen->step(), LoginScreen::kPinCheck, kServerWaitMs);
    // The user list is filled only once loading is over; a pick made earlier could miss the user.
    QTRY_VERIFY(screen->findChild<UserForm *>() && !screen->findChild<UserForm *>()->loading());
    pickUser(screen->findChild<UserForm *>()->dropdown(), userId);
    // A staff of one is picked by the form itself, and picking again
    // replaces the PIN entry: the one on show is the one that listens.
    QTRY_VERIFY(shownChild<PinCheckForm>(screen));
    typePin(shownChild<PinCheckForm>(screen)->pad(), kDemoPin);
    QTRY_COMPARE_WITH_TIMEOUT(route(), landing, kServerWaitMs);
}

void E2eTerminal::openTab(const QString &label)
{
    auto *bar = shownChild<BarMenu>(window());
    QVERIFY(bar);
    for (BarButton *button : bar->shownTabs()) {
        // Tabs are matched by the text they show, so callers pass the label in the current
        // language. The function returns right after the tap, as the tap may change the bar.
        if (button->text() == label) {
            tap(button);
            return;
        }
    }
    QFAIL(qPrintable(u"no tab "_s + label));
}

void E2eTerminal::openFunction(FunctionsList::Tile tile)
{
    tap(shownChild<FunctionsButton>(window()));
    QTRY_VERIFY(shownChild<FunctionsList>(window()));
    FunctionsList *list = shownChild<FunctionsList>(window());
    // The tile is awaited separately, because the list can be on show before that tile exists.
    QTRY_VERIFY(list->tile(tile));
    tap(list->tile(tile));
}

void E2eTerminal::backTo(const QString &wanted)
{
    // At most five pages are popped, so a route that is not in the stack ends in a failed
    // comparison below and not in an endless loop. A run has to be under way.
    for (int i = 0; i < 5 && route() != wanted; ++i) {
        navigator()->pop();
        settle();
    }
    QTRY_COMPARE(route(), wanted);
}

void E2eTerminal::openOrder(const QString &orderId)
{
    auto *list = page<OrdersScreen>();
    QVERIFY(list);
    // The row is looked up anew for each use, so no pointer to it is kept across a wait in which
    // the list might be refilled.
    const auto rowOf = [list, orderId]() -> OrderListItem * {
        const QList<OrderListItem *> rows = list->rows();
        for (OrderListItem *row : rows) {
            if (row->order().id == orderId)
                return row;
        }
        return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(), kServerWaitMs);
    tap(rowOf());
    QTRY_COMPARE(route(), routes::order);
    // The route changes before the order has loaded, so the screen has to finish loading before a
    // caller works on it.
    QTRY_VERIFY(orderScreen() && !orderScreen()->loading());
}

QString E2eTerminal::takeOrder(const QString &type, const QList<Dish> &dishes, EndOn end)
{
    QString orderId;
    // QtTest macros leave with a plain return, which a function returning a QString cannot
    // compile. The lambda takes that return, and orderId stays empty when a check in it fails.
    // seatAt() and openPayment() use the same form.
    [&] {
        OrderProvider *orders = engine();
        QVERIFY(orders);
        // Remembered to tell the new order from the one the engine held before; without it the
        // last order still on show could pass for the new one.
        const QString previous = orders->order() ? orders->order()->id : QString();
        auto *newOrder = shownChild<NewOrderDropdown>(window());
        QVERIFY(newOrder);
        tap(newOrder->button());
        QTRY_VERIFY(newOrder->menu() && menuEntry(newOrder->menu(), type));
        menuEntry(newOrder->menu(), type)->click();
        QTRY_COMPARE(route(), routes::order);
        QTRY_VERIFY(orderScreen() && !orderScreen()->loading() && orders->order());
        const QString id = orders->order()->id;
        QVERIFY2(id != previous, qPrintable(u"the screen shows the last order "_s + id));

        // A delivery order opens on its customer tab: the dishes are on the
        // receipt tab.
        OrderScreen *screen = orderScreen();
        if (screen->currentTab() != OrderTab::receipt) {
            const QList<OrderTab> tabs = screen->bar()->tabs();
            const auto receipt = std::find(tabs.cbegin(), tabs.cend(), OrderTab::receipt);
            QVERIFY(receipt != tabs.cend());
            // This relies on tabs() and tabButtons() having the same order: a receipt tab found
            // second is pressed as button 1.
            tap(screen->bar()->tabButtons().at(receipt - tabs.cbegin()));
            QTRY_COMPARE(screen->currentTab(), OrderTab::receipt);
        }
        // Each dish adds to the order, as a line of its own or one more of
        // the same line.
        const auto units = [orders] {
            // Sums quantities, not lines. Lines of 2 and 1 give 3, and one more of the first dish
            // gives 4 although there are still two lines.
            qint64 n = 0;
            for (const PosOrderItem &line : orders->items())
                n += line.quantity;
            return n;
        };
        for (const Dish &dish : dishes) {
            const qint64 before = units();
            QTRY_VERIFY(menu());
            tapCard(dish.category);
            tapCard(dish.name);
            // A failure in tapCard() ends only tapCard(), so it is asked for here before the wait
            // below runs into its timeout.
            if (QTest::currentTestFailed())
                return;
            QTRY_VERIFY(units() > before);
            // Back to the categories for the next dish.
            tap(menu()->header()->arrow());
        }
        if (end == EndOn::list) {
            tap(screen->bar()->backButton());
            QTRY_COMPARE(route(), routes::orders);
        }
        // Set last, so a non-empty id tells the caller that the whole sequence went through.
        orderId = id;
    }();
    return orderId;
}

OrderProvider *E2eTerminal::engine() const
{
    return _run ? _run->root->providers()->dependent<OrderProvider>() : nullptr;
}

OrderScreen *E2eTerminal::orderScreen() const
{
    return page<OrderScreen>();
}

MenuScreen *E2eTerminal::menu() const
{
    return window() ? shownChild<MenuScreen>(window()) : nullptr;
}

void E2eTerminal::tapCard(const QString &name)
{
    MenuScreen *screen = menu();
    QVERIFY(screen);
    // Cards are read once the menu is idle, and the function returns straight after the tap
    // because the tap can replace the cards being walked.
    QTRY_VERIFY(!screen->isBusy());
    for (MenuCard *card : screen->cards()) {
        if (card->entry().name == name) {
            tap(card);
            return;
        }
    }
    QFAIL(qPrintable(u"no card "_s + name));
}

PaymentForm *E2eTerminal::openPayment()
{
    CartFooter *footer = shownChild<CartFooter>(window());
    // A failed check leaves just this lambda. The code after it then looks for the payment page
    // and gives null if it is not there, so callers need to test the result.
    [&] {
        QVERIFY(footer);
        QTRY_VERIFY(footer->mainButton() && !footer->mainButton()->options().disabled);
        tap(footer->mainButton());
        QTRY_COMPARE(route(), routes::payment);
    }();
    auto *screen = page<PaymentScreen>();
    if (!screen || !QTest::qWaitFor([screen] { return !screen->loading() && screen->form(); }))
        return nullptr;
    return screen->form();
}

QString E2eTerminal::seatAt(const QString &tableId, const QString &guests)
{
    QString orderId;
    [&] {
        openTab(BarMenu::tr("Tables"));
        QTRY_COMPARE(route(), routes::tables);
        auto *tables = page<TablesScreen>();
        QTRY_VERIFY(!tables->isLoading() && tables->floorPlan()->item(tableId));
        TableItem *table = tables->floorPlan()->item(tableId);
        tap(table);
        // The table's menu is created by the tap, so both the menu and the entry for the number of
        // guests are awaited.
        QTRY_VERIFY(table->menu() && menuEntry(table->menu(), guests));
        menuEntry(table->menu(), guests)->click();
        QTRY_COMPARE(route(), routes::order);
        OrderProvider *orders = engine();
        QTRY_VERIFY(orderScreen() && !orderScreen()->loading() && orders->order());
        // Confirms that the order on show belongs to the tapped table before its id is handed out.
        QCOMPARE(orders->order()->tableId, tableId);
        orderId = orders->order()->id;
    }();
    return orderId;
}

PaymentForm *E2eTerminal::openCardPayment(const QString &orderId)
{
    openOrder(orderId);
    PaymentForm *form = openPayment();
    if (!form)
        return nullptr;
    // The cash field may hold the proposed amount. It is cleared first, so that the card is left
    // to carry the payment once its field has the focus.
    form->focusField(PosPaymentMethod::cash);
    form->backspacePressed();
    form->focusField(PosPaymentMethod::card);
    if (!QTest::qWaitFor([form] { return form->valid(); }))
        return nullptr;
    return form;
}

PaymentForm *E2eTerminal::openBillPayment(qint64 person)
{
    SplitItem *bill = nullptr;
    const auto find = [&] {
        // Reset on every try, so a bill found earlier is not used after it has disappeared. Hidden
        // items are passed over.
        bill = nullptr;
        for (SplitItem *item : orderScreen()->findChildren<SplitItem *>()) {
            if (item->isVisible() && item->split().person == person)
                bill = item;
        }
        return bill != nullptr;
    };
    if (!QTest::qWaitFor(find, kServerWaitMs))
        return nullptr;
    if (!bill->selected())
        tap(bill);
    // The engine has to have switched to this person before payment opens; otherwise the form
    // could be made for another bill.
    if (!QTest::qWaitFor([&] { return engine()->person() == person; }))
        return nullptr;
    return openPayment();
}

void E2eTerminal::payBillInCash(
    qint64 person, double due, const QStringList &keys, const QString &changeShown)
{
    PaymentForm *cash = openBillPayment(person);
    QVERIFY(cash);
    // QCOMPARE compares doubles with a small tolerance, so an amount reached by rounding still
    // matches.
    QCOMPARE(cash->amount(), due);
    // The card of an earlier bill may be offered again: the cashier clears it.
    cash->focusField(PosPaymentMethod::card);
    cash->backspacePressed();
    cash->focusField(PosPaymentMethod::cash);
    pressKeys(cash->keypad(), keys);
    QTRY_VERIFY(cash->valid());
    tap(cash->payButton());
    QTRY_VERIFY_WITH_TIMEOUT(MessageDialogProbe::isShown(), kServerWaitMs);
    // The expected change has to equal one whole text of the dialog, not just part of it. For a
    // bill of 7.50 paid with 10.00 that is the text showing 2.50. Unlike payExactCash(), this step
    // requires the dialog.
    QVERIFY2(MessageDialogProbe::texts().contains(changeShown),
        qPrintable(MessageDialogProbe::texts().join(u" | "_s)));
    QVERIFY(MessageDialogProbe::press(u"OK"_s));
    QTRY_COMPARE_WITH_TIMEOUT(route(), routes::orders, kServerWaitMs);
}

void E2eTerminal::pressOrderAction(const QString &text)
{
    auto *actions = shownChild<OrderActions>(window());
    QVERIFY(actions);
    // The button is tapped only while the menu is closed, so a menu that an earlier step left open
    // is used as it stands.
    if (!actions->isOpen()) {
        tap(actions->button());
        QTRY_VERIFY(actions->isOpen());
    }
    for (const OrderActions::Entry &entry : actions->entries()) {
        if (entry.text == text) {
            actions->press(entry);
            return;
        }
    }
    QFAIL(qPrintable(u"no action "_s + text));
}

PaymentDojo *E2eTerminal::dojo()
{
    // Looked up afresh on each call and null while no blocking dialog is on show, so callers can
    // poll it both for its appearance and for its end.
    OverlayRoute *route = DialogGuard::blocking().route();
    return route ? route->findChild<PaymentDojo *>() : nullptr;
}

void E2eTerminal::setUpPrinters(standin::StandinPrinter &kitchen, standin::StandinPrinter &receipts)
{
    openFunction(FunctionsList::Tile::settings);
    QTRY_COMPARE(route(), routes::settings);
    auto *settings = page<SettingsScreen>();
    SettingsPrinters *printers = settings->printers();
    QTRY_VERIFY(!printers->isLoading());
    // Expects a terminal without printers: the list has to hold 1 after the first round and 2
    // after the second. Waiting for the size keeps the second tap from coming too early.
    for (int i = 0; i < 2; ++i) {
        QTRY_VERIFY(printers->addButton()->isEnabled());
        tap(printers->addButton());
        QTRY_COMPARE(printers->printers().size(), i + 1);
    }
    QTRY_VERIFY(printers->switchOf(1));
    tap(printers->switchOf(1));
    QTRY_COMPARE(route(), routes::settingsPrinter);
    auto *printerPage = page<SettingsPrinterScreen>();
    QTRY_VERIFY(printerPage->formOf(1) && printerPage->formOf(1)->isLoaded());
    // Both forms have to be loaded before either is used, since their pointers are kept for the
    // rest of the setup.
    QTRY_VERIFY(printerPage->formOf(2) && printerPage->formOf(2)->isLoaded());
    SettingsPrinter *kitchenForm = printerPage->formOf(1);
    SettingsPrinter *receiptForm = printerPage->formOf(2);
    connectPrinter(kitchenForm, kitchen);
    // The kitchen printer prints the kitchen station's tickets.
    tap(kitchenForm->kitchenSwitch());
    QTRY_VERIFY(!kitchenForm->isBusy());
    QTRY_VERIFY(!kitchenForm->stationBoxes().isEmpty());
    // Each tick is saved on its own, so the form has to be idle again before the next step changes
    // it.
    for (QCheckBox *box : kitchenForm->stationBoxes()) {
        if (box->text() == u"Kitchen"_s) {
            box->click();
            QTRY_VERIFY(!kitchenForm->isBusy());
        }
    }
    // The receipt printer is switched on here, so connectPrinter() finds it on and leaves the
    // switch alone.
    tap(receiptForm->toggle());
    QTRY_VERIFY(receiptForm->isOn());
    connectPrinter(receiptForm, receipts);
    receiptForm->cashBoxCheck()->click();
    QTRY_VERIFY(!receiptForm->isBusy());
    // The checks read the records behind the forms, so they cover what was taken over and not just
    // what the controls show.
    const PrinterSettings kitchenRecord = kitchenForm->record();
    QVERIFY(kitchenRecord.printer && kitchenRecord.isKitchen);
    QCOMPARE(kitchenRecord.stations, (QList<qint64> {31}));
    QCOMPARE(kitchenRecord.printerWifiPort, qint64(kitchen.port()));
    const PrinterSettings receiptRecord = receiptForm->record();
    QVERIFY(receiptRecord.printer && !receiptRecord.isKitchen && receiptRecord.openCashBox);
    QCOMPARE(receiptRecord.printerWifiPort, qint64(receipts.port()));
    navigator()->pop();
    QTRY_COMPARE(route(), routes::settings);
}

void E2eTerminal::connectPrinter(SettingsPrinter *form, standin::StandinPrinter &printer)
{
    if (!form->isOn()) {
        tap(form->toggle());
        QTRY_VERIFY(form->isOn());
    }
    QLineEdit *port = form->portInput()->findChild<QLineEdit *>();
    // With the old text selected, the typed digits replace the port and are not added to it.
    port->selectAll();
    QTest::keyClicks(port, QString::number(printer.port()));
    tap(form->searchButton());
    QTRY_VERIFY_WITH_TIMEOUT(!form->isSearching(), kServerWaitMs);
    // The fake platform reports the loopback address as its own, so the search has to find exactly
    // that one. This also makes sure that item 0 exists below.
    QCOMPARE(form->found(), QStringList {u"127.0.0.1"_s});
    // Choosing a found address is done by sending the list's own signal, without a mouse click on
    // the item.
    emit form->foundList()->itemClicked(form->foundList()->item(0));
    QTRY_VERIFY(!form->isBusy());
    QTRY_COMPARE(form->record().printerWifi, u"127.0.0.1"_s);
}

void E2eTerminal::approveOnCardTerminal()
{
    QTRY_VERIFY_WITH_TIMEOUT(dojo(), kServerWaitMs);
    // A short interval makes the dialog ask for the payment's state more often, so the test does
    // not sit through the usual pauses.
    dojo()->setPollInterval(5);
    QTRY_COMPARE_WITH_TIMEOUT(dojo()->state(), u"pay_finish"_s, kServerWaitMs);
    dojo()->rightButton()->click();
    // The dialog has to be gone before the next step, because it blocks the window behind it.
    QTRY_VERIFY(!dojo());
}

void E2eTerminal::pickCardTerminal(const QString &terminalId)
{
    openFunction(FunctionsList::Tile::settings);
    QTRY_COMPARE(route(), routes::settings);
    auto *settings = page<SettingsScreen>();
    QVERIFY(settings && settings->dojo());
    // The terminal list shows each card terminal by its id.
    SettingsDojo *dojo = settings->dojo();
    QTRY_VERIFY_WITH_TIMEOUT(!dojo->isBusy() && !dojo->terminals().isEmpty(), kServerWaitMs);
    pickShown(dojo->dropdown(), terminalId);
    // Waits for the stored value and not just for the dropdown, so that a payment opened
    // afterwards finds the choice.
    QTRY_VERIFY(!dojo->isBusy() && dojo->stored() && dojo->stored()->value == terminalId);
}

bool E2eTerminal::syncRound()
{
    if (!_run)
        return false;
    SyncProvider &sync = _run->root->providers()->sync();
    // A round the timer has started is let finish first. False means that there is no run, that
    // the wait timed out or that syncOrders() itself reported false.
    if (!QTest::qWaitFor([&sync] { return !sync.isSyncing(); }, kSyncWaitMs))
        return false;
    return runTask(sync.syncOrders(false, true));
}

bool E2eTerminal::syncUntil(const std::function<bool()> &done, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            // Asked before a round so that a condition that already holds costs none, and again
            // after it so that success is seen at once. A failed round is simply tried again on
            // the next turn until the time is up. A round under way is not cut short, so the call
            // can last longer than timeoutMs.
            if (done())
                return true;
            syncRound();
            return done();
        },
        timeoutMs);
}

void E2eTerminal::chooseCardTerminal(const QString &terminalId)
{
    // Stored as the settings page stores it: the signed-in restaurant's own
    // choice, which no other restaurant on this device sees.
    RestaurantProvider &restaurant = _run->root->providers()->restaurant();
    const std::optional<PosSession> &session = SessionProvider::session();
    QVERIFY(session && !session->restaurantId.isEmpty());
    const std::optional<PosParams> stored
        = runTask(restaurant.saveParam(SettingsDojo::terminalChoice(session->restaurantId, terminalId)));
    QVERIFY(stored);
    QCOMPARE(stored->restaurantId, session->restaurantId);
    // The provider's own copy is checked as well as the saved record, because the running
    // application reads its settings there.
    QCOMPARE(restaurant.params().value(SettingsDojo::kTerminal).value, terminalId);
}

} // namespace quelby::test

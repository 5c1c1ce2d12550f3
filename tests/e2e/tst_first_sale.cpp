// A whole service on the real main window: the application root with its
// providers against the stand-in server, a kitchen printer and a receipt
// printer with the cash drawer, both stand-ins on 127.0.0.1. Staff sign in
// on a fresh install, seat a table, order, send to the kitchen, take a
// pick-up order, take payment in cash and on the card terminal; the server
// ends up with both orders paid and a second terminal sees neither as open.
#include "db/db.h"
#include "escpos_render.h"
#include "fake_platform.h"
#include "helpers/async.h"
#include "l10n/app_localizations.h"
#include "message_dialog_probe.h"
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
#include "screens/functions/functions_list.h"
#include "screens/functions/functions_screen.h"
#include "screens/login/login_form.h"
#include "screens/login/login_screen.h"
#include "screens/login/user_form.h"
#include "screens/menu/menu_add_form.h"
#include "screens/menu/menu_card.h"
#include "screens/menu/menu_header.h"
#include "screens/menu/menu_modifiers.h"
#include "screens/menu/menu_option_card.h"
#include "screens/menu/menu_screen.h"
#include "screens/menu/menu_weight_form.h"
#include "screens/order/cart_footer.h"
#include "screens/order/kitchen_form.h"
#include "screens/order/order_bar.h"
#include "screens/order/order_screen.h"
#include "screens/order/print_button.h"
#include "screens/orders/order_list_item.h"
#include "screens/orders/orders_screen.h"
#include "screens/payment/payment_dojo.h"
#include "screens/payment/payment_form.h"
#include "screens/payment/payment_screen.h"
#include "screens/pin/num_pad.h"
#include "screens/pin/num_pad_button.h"
#include "screens/pin/pin_check_form.h"
#include "screens/pin/pin_form.h"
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
#include "standin_hosts.h"
#include "standin_printer.h"
#include "standin_restaurants.h"
#include "standin_sync.h"
#include "test_db_env.h"
#include "widget/bar_back_button.h"
#include "widget/bar_button.h"
#include "widget/bar_menu.h"
#include "widget/big_button.h"
#include "widget/dialog_guard.h"
#include "widget/form_dialog_route.h"
#include "widget/form_input.h"
#include "widget/functions_button.h"
#include "widget/login_input.h"
#include "widget/main_bar.h"
#include "widget/navigator.h"
#include "widget/new_order_dropdown.h"
#include "widget/numeric_pad.h"
#include "widget/numeric_pad_button.h"
#include "widget/overlay_route.h"
#include "widget/popup_frame.h"
#include "widget/route_names.h"
#include "widget/small_button.h"

#include <QCheckBox>
#include <QHostAddress>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;
using namespace quelby::test;

namespace {

const QString kDemo = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a03"_s;
const QString kTable3 = u"7a000000-0000-4000-8000-003000000003"_s;
const QString kTerminal = u"tid-demo-till-01"_s;
const QString kPin = u"2468"_s;
const QString kCashier = u"a1000000-0000-4000-8000-000000000103"_s;
constexpr int kServerWaitMs = 20000;
// The synchronisation runs every 15 seconds.
constexpr int kSyncWaitMs = 40000;

// One run of the program on the terminal's files: the root in a shown
// window, started as the program starts it.
struct Run
{
    std::unique_ptr<QWidget> window;
    AppRoot *root = nullptr;

    explicit Run(AppContext &context)
        : window(std::make_unique<QWidget>())
    {
        window->resize(1280, 800);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new AppRoot(context);
        layout->addWidget(root);
        window->show();
        fireAndForget(root->start(), u"first sale start"_s);
    }

    Navigator *navigator() const { return root->navigator(); }
    QString route() const
    {
        Navigator *n = navigator();
        return n ? Navigator::routeName(n->currentPage()) : QString();
    }
    template <class T> T *page() const
    {
        Navigator *n = navigator();
        return n ? qobject_cast<T *>(n->currentPage()) : nullptr;
    }
};

void tap(QWidget *control)
{
    QVERIFY(control);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
}

void pressKeys(NumericPad *pad, const QStringList &keys)
{
    for (const QString &key : keys)
        QTest::mousePress(pad->key(key), Qt::LeftButton);
}

} // namespace

class TestFirstSale : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDbEnv> _env;
    std::unique_ptr<StandinHosts> _hosts;
    std::unique_ptr<FakePlatform> _platform;
    std::unique_ptr<standin::StandinPrinter> _kitchen;
    std::unique_ptr<standin::StandinPrinter> _receipts;
    std::unique_ptr<Run> _run;

    // A fresh install: the start page, the e-mail sign-in of the demo's
    // cashier, a new PIN typed twice, the cash shift opened as it stands.
    void signInFresh(const QString &email, const QString &password)
    {
        _run = std::make_unique<Run>(_platform->context);
        QTRY_COMPARE(_run->route(), routes::start);
        // Nothing stored: the welcome page offers to open the till.
        auto *start = _run->page<StartScreen>();
        QVERIFY(start);
        QTRY_VERIFY(!start->busy());
        QTest::mouseClick(start->openButton(), Qt::LeftButton);
        QTRY_COMPARE(_run->route(), routes::login);
        auto *screen = _run->page<LoginScreen>();
        QVERIFY(screen);
        QTRY_COMPARE_WITH_TIMEOUT(screen->step(), LoginScreen::kLogin, kServerWaitMs);
        auto *form = screen->findChild<LoginForm *>();
        QVERIFY(form);
        QTest::keyClicks(form->emailInput(), email);
        QTest::keyClicks(form->passwordInput(), password);
        QTest::mouseClick(form->actionButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(screen->step(), LoginScreen::kPinSet, kServerWaitMs);
        auto *pinSet = screen->findChild<PinSetForm *>();
        QVERIFY(pinSet);
        typePin(pinSet->pad(), kPin);
        QTRY_VERIFY(pinSet->confirming());
        typePin(pinSet->pad(), kPin);
        // The shift opens as it stands: the restaurant's cash shift when
        // it has none open, else the staff member's own.
        QTRY_VERIFY_WITH_TIMEOUT(formDialog(_run->navigator()) || route() == routes::orders, kServerWaitMs);
        if (FormDialogRoute *dialog = formDialog(_run->navigator())) {
            if (auto *cash = qobject_cast<CashShiftAddForm *>(dialog->content()))
                QTest::mouseClick(cash->openButton(), Qt::LeftButton);
            else if (auto *own = qobject_cast<UserShiftAddForm *>(dialog->content()))
                QTest::mouseClick(own->openButton(), Qt::LeftButton);
            else
                QFAIL("no shift form in the dialog");
        }
        QTRY_COMPARE_WITH_TIMEOUT(route(), routes::orders, kServerWaitMs);
    }

    void setUpTill()
    {
        setUpPrinters();
        chooseCardTerminal();
        backTo(routes::orders);
    }

    // Table 3 seats two guests; a burger with bacon and 150 g of ham go to
    // the kitchen, whose printer gets one ticket with those lines.
    void seatTable3AndSendToKitchen(QString &orderId)
    {
        openTab(u"Tables"_s);
        QTRY_COMPARE(route(), routes::tables);
        auto *tables = _run->page<TablesScreen>();
        QTRY_VERIFY(!tables->isLoading() && !tables->tables().isEmpty());
        TableItem *t3 = tables->floorPlan()->item(kTable3);
        QVERIFY(t3);
        tap(t3);
        QTRY_VERIFY(t3->menu());
        QVERIFY(menuEntry(t3->menu(), u"2"_s));
        menuEntry(t3->menu(), u"2"_s)->click();
        QTRY_COMPARE(route(), routes::order);
        QTRY_VERIFY(orderScreen() && !orderScreen()->loading());
        OrderProvider *engine = this->engine();
        QTRY_VERIFY(engine->order());
        orderId = engine->order()->id;
        QCOMPARE(engine->order()->tableId, kTable3);
        QCOMPARE(engine->order()->guestCount, 2);

        QTRY_VERIFY(menu());
        tapCard(u"Mains"_s);
        tapCard(u"Burger"_s);
        // Beside the menu, the modifiers open over the order.
        QTRY_VERIFY(shownChild<MenuAddForm>(_run->window.get()));
        MenuAddForm *modifiers = shownChild<MenuAddForm>(_run->window.get());
        QTRY_VERIFY(modifiers->modifiers());
        bool bacon = false;
        for (MenuOptionCard *card : modifiers->modifiers()->extraCards()) {
            if (card->options().entry.name == u"Bacon"_s) {
                tap(card);
                bacon = true;
            }
        }
        QVERIFY(bacon);
        tap(modifiers->addButton());
        QTRY_VERIFY(!shownChild<MenuAddForm>(_run->window.get()));
        QTRY_COMPARE(engine->items().size(), 1);
        QCOMPARE(engine->options().size(), 1);
        QTRY_VERIFY(menu());
        tap(menu()->header()->arrow());
        tapCard(u"Deli"_s);
        tapCard(u"Iberian ham (100 g)"_s);
        QTRY_VERIFY(shownChild<MenuWeightForm>(_run->window.get()));
        MenuWeightForm *weight = shownChild<MenuWeightForm>(_run->window.get());
        pressKeys(weight->pad(), {u"1"_s, u"5"_s, u"0"_s});
        tap(weight->continueButton());
        QTRY_COMPARE(engine->items().size(), 2);
        QCOMPARE(engine->items().last().weight, 150);

        PrintButton *kitchenButton = nullptr;
        for (PrintButton *button : orderScreen()->findChildren<PrintButton *>()) {
            if (!button->isReceipt() && button->isVisible())
                kitchenButton = button;
        }
        QVERIFY(kitchenButton);
        QTRY_VERIFY(!kitchenButton->button()->options().disabled);
        tap(kitchenButton->button());
        QTRY_VERIFY(shownChild<KitchenForm>(_run->window.get()));
        tap(shownChild<KitchenForm>(_run->window.get())->confirmButton());
        QTRY_COMPARE_WITH_TIMEOUT(_kitchen->documentCount(), 1, kServerWaitMs);
        const QString ticket = rendering(_kitchen->documents().first());
        for (const QString &line : {u"Table: Dining room - T3"_s, u"1   Burger"_s, u"    > Bacon"_s,
                 u"1   Iberian ham 100 g"_s, u"150g"_s})
            QVERIFY2(ticket.contains(line), qPrintable(ticket));
        QVERIFY(!ticket.contains(u"Water"_s));
        QCOMPARE(_receipts->documentCount(), 0);

        tap(orderScreen()->bar()->backButton());
        QTRY_COMPARE(route(), routes::orders);
    }

    // A pick-up order from the new-order menu, with a water.
    void takePickUpOrder(QString &orderId)
    {
        auto *newOrder = shownChild<NewOrderDropdown>(_run->window.get());
        QVERIFY(newOrder);
        tap(newOrder->button());
        QTRY_VERIFY(newOrder->menu());
        QVERIFY(menuEntry(newOrder->menu(), u"Pick-up"_s));
        menuEntry(newOrder->menu(), u"Pick-up"_s)->click();
        QTRY_COMPARE(route(), routes::order);
        OrderProvider *engine = this->engine();
        QTRY_VERIFY(orderScreen() && !orderScreen()->loading() && engine->order());
        orderId = engine->order()->id;
        QCOMPARE(engine->order()->orderType, 1);
        QTRY_VERIFY(menu());
        tapCard(u"Drinks"_s);
        tapCard(u"Water"_s);
        QTRY_COMPARE(engine->items().size(), 1);
        tap(orderScreen()->bar()->backButton());
        QTRY_COMPARE(route(), routes::orders);
    }

    // Table 3 in cash: 50 for 29.50 (burger 14, bacon 2, 150 g of ham
    // 13.50), up to the change shown.
    void payInCash(const QString &orderId)
    {
        openOrder(orderId);
        PaymentForm *form = openPayment();
        QVERIFY(form);
        form->focusField(PosPaymentMethod::cash);
        pressKeys(form->keypad(), {u"5"_s, u"0"_s});
        QTRY_VERIFY(form->valid());
        tap(form->payButton());
        QTRY_VERIFY_WITH_TIMEOUT(MessageDialogProbe::isShown(), kServerWaitMs);
        QVERIFY2(MessageDialogProbe::texts().contains(u"Change 20.50"_s),
            qPrintable(MessageDialogProbe::texts().join(u" | "_s)));
    }

    // The whole order on the card terminal.
    void payByCard(const QString &orderId)
    {
        openOrder(orderId);
        PaymentForm *form = openPayment();
        QVERIFY(form);
        form->focusField(PosPaymentMethod::cash);
        form->backspacePressed();
        form->focusField(PosPaymentMethod::card);
        QTRY_VERIFY(form->valid());
        tap(form->payButton());
        QTRY_VERIFY_WITH_TIMEOUT(dojo(), kServerWaitMs);
        dojo()->setPollInterval(5);
        QTRY_COMPARE_WITH_TIMEOUT(dojo()->state(), u"pay_finish"_s, kServerWaitMs);
        dojo()->rightButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(route(), routes::orders, kServerWaitMs);
    }

    OrderProvider *engine() const { return _run->root->providers()->dependent<OrderProvider>(); }

    // The server holds the order as paid, with a paid invoice of its whole
    // amount.
    bool paidOnServer(const QString &orderId)
    {
        standin::StandinSync &sync = _hosts->balancer().state().restaurants().sync();
        const std::optional<QJsonObject> order = sync.record(kDemo, u"orders"_s, orderId);
        if (!order || order->value(u"status"_s).toInt() != enumCode(OrderStatus::paid))
            return false;
        const QList<Row> invoices
            = runTask(DB::query(u"pos_invoice"_s, {.where = u"order_id = ?"_s, .whereArgs = {orderId}}));
        if (invoices.isEmpty())
            return false;
        for (const Row &invoice : invoices) {
            const std::optional<QJsonObject> held
                = sync.record(kDemo, u"invoices"_s, invoice.value(u"id"_s).toString());
            if (!held || held->value(u"order_id"_s).toString() != orderId
                || held->value(u"status"_s).toInt() != enumCode(InvoiceStatus::paid))
                return false;
        }
        return true;
    }

    // How many order uploads carried the invoice.
    int uploadsOf(const QString &invoiceId) const
    {
        int count = 0;
        const QList<standin::RecordedRequest> requests = _hosts->balancer().requests();
        for (const standin::RecordedRequest &request : requests) {
            if (request.path.startsWith(u"/pos/sync-pos-orders/"_s)
                && request.body.contains(invoiceId.toUtf8()))
                ++count;
        }
        return count;
    }

    // Ends the program's run. In one process the work already under way
    // cannot be dropped as a killed process drops it: the reads and the
    // server requests in flight are let finish first, since their answers
    // would otherwise reach the providers after them.
    void endRun()
    {
        if (!_run)
            return;
        if (!QTest::qWaitFor(
                [] {
                    drainLoads(12);
                    return Network::requestsInFlight() == 0;
                },
                kServerWaitMs))
            qWarning("server requests still under way");
        _run.reset();
        settle();
        SessionProvider::forgetCurrent();
    }

    // The program ends right there, without closing anything, and starts again on the
    // same files: the stored session opens the PIN entry of the cashier.
    void killAndRunAgain()
    {
        endRun();
        DB::close();
        _run = std::make_unique<Run>(_platform->context);
        QTRY_COMPARE_WITH_TIMEOUT(route(), routes::login, kServerWaitMs);
        auto *screen = _run->page<LoginScreen>();
        QTRY_COMPARE_WITH_TIMEOUT(screen->step(), LoginScreen::kPinCheck, kServerWaitMs);
        // The cashier picks herself from the staff, then types her PIN.
        QTRY_VERIFY(screen->findChild<UserForm *>() && !screen->findChild<UserForm *>()->loading());
        pickUser(screen->findChild<UserForm *>()->dropdown(), kCashier);
        QTRY_VERIFY(screen->findChild<PinCheckForm *>());
        typePin(screen->findChild<PinCheckForm *>()->pad(), kPin);
        QTRY_COMPARE_WITH_TIMEOUT(route(), routes::orders, kServerWaitMs);
    }

    // Another terminal: its own files, the same server and printers.
    void restartOnNewFiles()
    {
        endRun();
        DB::close();
        _platform.reset();
        _env = std::make_unique<TestDbEnv>();
        _platform = std::make_unique<FakePlatform>(_env->documentsPath(), _env->supportPath());
        _platform->network->address = u"127.0.0.1"_s;
    }

    QString route() const { return _run->route(); }

    // The main bar's tab of that route.
    void openTab(const QString &label)
    {
        auto *bar = shownChild<BarMenu>(_run->window.get());
        QVERIFY(bar);
        for (BarButton *button : bar->shownTabs()) {
            if (button->text() == label) {
                tap(button);
                return;
            }
        }
        QFAIL(qPrintable(u"no tab "_s + label));
    }

    void openFunction(FunctionsList::Tile tile)
    {
        tap(shownChild<FunctionsButton>(_run->window.get()));
        QTRY_VERIFY(shownChild<FunctionsList>(_run->window.get()));
        FunctionsList *list = shownChild<FunctionsList>(_run->window.get());
        QTRY_VERIFY(list->tile(tile));
        tap(list->tile(tile));
    }

    // The device settings as the till is set up: two printers added and
    // found by the network search on their ports, one for the kitchen
    // station, one for receipts with the cash drawer.
    void setUpPrinters()
    {
        openFunction(FunctionsList::Tile::settings);
        QTRY_COMPARE(route(), routes::settings);
        auto *settings = _run->page<SettingsScreen>();
        SettingsPrinters *printers = settings->printers();
        QTRY_VERIFY(!printers->isLoading());
        for (int i = 0; i < 2; ++i) {
            QTRY_VERIFY(printers->addButton()->isEnabled());
            tap(printers->addButton());
            QTRY_COMPARE(printers->printers().size(), i + 1);
        }
        QTRY_VERIFY(printers->switchOf(1));
        tap(printers->switchOf(1));
        QTRY_COMPARE(route(), routes::settingsPrinter);
        auto *page = _run->page<SettingsPrinterScreen>();
        QTRY_VERIFY(page->formOf(1) && page->formOf(1)->isLoaded());
        QTRY_VERIFY(page->formOf(2) && page->formOf(2)->isLoaded());
        connectPrinter(page->formOf(1), *_kitchen);
        // The kitchen printer prints the kitchen station's tickets.
        tap(page->formOf(1)->kitchenSwitch());
        QTRY_VERIFY(!page->formOf(1)->isBusy());
        QTRY_VERIFY(!page->formOf(1)->stationBoxes().isEmpty());
        for (QCheckBox *box : page->formOf(1)->stationBoxes()) {
            if (box->text() == u"Kitchen"_s) {
                box->click();
                QTRY_VERIFY(!page->formOf(1)->isBusy());
            }
        }
        tap(page->formOf(2)->toggle());
        QTRY_VERIFY(page->formOf(2)->isOn());
        connectPrinter(page->formOf(2), *_receipts);
        page->formOf(2)->cashBoxCheck()->click();
        QTRY_VERIFY(!page->formOf(2)->isBusy());
        const PrinterSettings kitchen = page->formOf(1)->record();
        QVERIFY(kitchen.printer && kitchen.isKitchen);
        QCOMPARE(kitchen.stations, (QList<qint64> {31}));
        QCOMPARE(kitchen.printerWifiPort, qint64(_kitchen->port()));
        const PrinterSettings receipts = page->formOf(2)->record();
        QVERIFY(receipts.printer && !receipts.isKitchen && receipts.openCashBox);
        QCOMPARE(receipts.printerWifiPort, qint64(_receipts->port()));
        _run->navigator()->pop();
        QTRY_COMPARE(route(), routes::settings);
    }

    // Searches the loopback network on the printer's port and chooses what
    // it finds there.
    void connectPrinter(SettingsPrinter *form, standin::StandinPrinter &printer)
    {
        if (!form->isOn()) {
            tap(form->toggle());
            QTRY_VERIFY(form->isOn());
        }
        QLineEdit *port = form->portInput()->findChild<QLineEdit *>();
        port->selectAll();
        QTest::keyClicks(port, QString::number(printer.port()));
        tap(form->searchButton());
        QTRY_VERIFY_WITH_TIMEOUT(!form->isSearching(), kServerWaitMs);
        QCOMPARE(form->found(), QStringList {u"127.0.0.1"_s});
        emit form->foundList()->itemClicked(form->foundList()->item(0));
        QTRY_VERIFY(!form->isBusy());
        QTRY_COMPARE(form->record().printerWifi, u"127.0.0.1"_s);
    }

    // The till's card terminal, as the manager chose it on this device.
    void chooseCardTerminal()
    {
        PosParams param;
        param.name = u"dojo_terminal"_s;
        param.type = PosParams::kPlain;
        param.value = kTerminal;
        QVERIFY(runTask(_run->root->providers()->restaurant().saveParam(param)));
    }

    // Back through the pages to the route.
    void backTo(const QString &wanted)
    {
        for (int i = 0; i < 5 && route() != wanted; ++i) {
            _run->navigator()->pop();
            settle();
        }
        QTRY_COMPARE(route(), wanted);
    }

    void openOrder(const QString &orderId)
    {
        auto *list = _run->page<OrdersScreen>();
        QVERIFY(list);
        const auto rowOf = [list, orderId]() -> OrderListItem * {
            const QList<OrderListItem *> rows = list->rows();
            for (OrderListItem *row : rows) {
                if (row->order().id == orderId)
                    return row;
            }
            return nullptr;
        };
        QTRY_VERIFY(rowOf());
        tap(rowOf());
        QTRY_COMPARE(route(), routes::order);
        QTRY_VERIFY(orderScreen() && !orderScreen()->loading());
    }

    PaymentForm *openPayment()
    {
        CartFooter *footer = shownChild<CartFooter>(_run->window.get());
        [&] {
            QVERIFY(footer);
            QTRY_VERIFY(footer->mainButton() && !footer->mainButton()->options().disabled);
            tap(footer->mainButton());
            QTRY_COMPARE(route(), routes::payment);
        }();
        auto *screen = _run->page<PaymentScreen>();
        if (!screen || !QTest::qWaitFor([screen] { return !screen->loading() && screen->form(); }))
            return nullptr;
        return screen->form();
    }

    static PaymentDojo *dojo()
    {
        OverlayRoute *route = DialogGuard::blocking().route();
        return route ? route->findChild<PaymentDojo *>() : nullptr;
    }

    static QString rendering(const QByteArray &document) { return standin::renderEscPos(document); }

    // Drawer pulses (ESC p) in the documents.
    static int drawerPulses(const QList<QByteArray> &documents)
    {
        int pulses = 0;
        for (const QByteArray &document : documents)
            pulses += int(document.count(QByteArray("\x1bp")));
        return pulses;
    }

    OrderScreen *orderScreen() const { return _run->page<OrderScreen>(); }

    MenuScreen *menu() const { return shownChild<MenuScreen>(_run->window.get()); }

    // Taps the menu card of the entry, in the category shown.
    void tapCard(const QString &name)
    {
        MenuScreen *screen = menu();
        QVERIFY(screen);
        QTRY_VERIFY(!screen->isBusy());
        for (MenuCard *card : screen->cards()) {
            if (card->entry().name == name) {
                tap(card);
                return;
            }
        }
        QFAIL(qPrintable(u"no card "_s + name));
    }

private slots:
    void initTestCase() { NavigatorFixture themed; }

    void init()
    {
        _env = std::make_unique<TestDbEnv>();
        _hosts = std::make_unique<StandinHosts>();
        // Every name the terminal looks up is this machine.
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
        SessionProvider::forgetCurrent();
        _platform = std::make_unique<FakePlatform>(_env->documentsPath(), _env->supportPath());
        // The printer search sweeps the network of this address: loopback.
        _platform->network->address = u"127.0.0.1"_s;
        _kitchen = std::make_unique<standin::StandinPrinter>();
        _receipts = std::make_unique<standin::StandinPrinter>();
        QVERIFY(_kitchen->start());
        QVERIFY(_receipts->start());
    }

    void cleanup()
    {
        endRun();
        _platform.reset();
        SessionProvider::forgetCurrent();
        Network::setHostResolver({});
        _kitchen.reset();
        _receipts.reset();
        _hosts.reset();
        _env.reset();
        AppLocalizations::setCurrent(QLocale(QLocale::English));
    }

    void wholeService()
    {
        signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s);
        setUpTill();
        QString tableOrder;
        seatTable3AndSendToKitchen(tableOrder);
        QString pickUp;
        takePickUpOrder(pickUp);
        if (QTest::currentTestFailed())
            return;
        payInCash(tableOrder);
        QVERIFY(MessageDialogProbe::press(u"OK"_s));
        QTRY_COMPARE(route(), routes::orders);
        payByCard(pickUp);

        // Both receipts, the drawer opened once, for the cash.
        QTRY_COMPARE_WITH_TIMEOUT(_receipts->documentCount(), 2, kServerWaitMs);
        const QList<QByteArray> receipts = _receipts->documents();
        QCOMPARE(drawerPulses(receipts), 1);
        QVERIFY(rendering(receipts.at(0)).contains(u"Change"_s));
        QVERIFY(rendering(receipts.at(1)).contains(u"Water"_s));
        QCOMPARE(_kitchen->documentCount(), 1);

        // The next synchronisation takes both to the server, paid.
        for (const QString &id : {tableOrder, pickUp})
            QTRY_VERIFY_WITH_TIMEOUT(paidOnServer(id), kSyncWaitMs);

        // A second terminal of the restaurant, signed in afterwards, lists
        // neither as open.
        restartOnNewFiles();
        signInFresh(u"manager@quelby.test"_s, u"manager-secret"_s);
        auto *list = _run->page<OrdersScreen>();
        QVERIFY(list);
        QTRY_VERIFY(!list->isBusy());
        for (const QString &id : {tableOrder, pickUp}) {
            // It has the order, from the server, and knows it was paid.
            const QList<Row> stored
                = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {id}}));
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored.first().value(u"status"_s).toInt(), enumCode(OrderStatus::paid));
            // A paid order stays on the list while the kitchen still works
            // on it, shown as paid, never as one waiting for payment.
            const QList<OrderListItem *> rows = list->rows();
            for (const OrderListItem *row : rows) {
                if (row->order().id == id)
                    QCOMPARE(row->order().status, OrderStatus::paid);
            }
        }
    }

    // The program ends right after the cash payment was confirmed, and runs
    // again on the same files: the order stays paid, the server gets its
    // invoice once, and nothing is printed a second time.
    void killedRightAfterTheCashPayment()
    {
        signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s);
        setUpTill();
        QString tableOrder;
        seatTable3AndSendToKitchen(tableOrder);
        if (QTest::currentTestFailed())
            return;
        payInCash(tableOrder);
        const QList<Row> invoices
            = runTask(DB::query(u"pos_invoice"_s, {.where = u"order_id = ?"_s, .whereArgs = {tableOrder}}));
        QCOMPARE(invoices.size(), 1);
        const QString invoiceId = invoices.first().value(u"id"_s).toString();

        const int printed = _receipts->documentCount();
        killAndRunAgain();
        QTRY_VERIFY_WITH_TIMEOUT(paidOnServer(tableOrder), kSyncWaitMs);
        const QList<Row> stored
            = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {tableOrder}}));
        QCOMPARE(stored.first().value(u"status"_s).toInt(), enumCode(OrderStatus::paid));
        QCOMPARE(uploadsOf(invoiceId), 1);
        // Whatever was out before the end stays the only copy.
        QCOMPARE(_kitchen->documentCount(), 1);
        QCOMPARE(_receipts->documentCount(), printed);
        QVERIFY(printed <= 1);
    }
};

QTEST_MAIN(TestFirstSale)
#include "tst_first_sale.moc"

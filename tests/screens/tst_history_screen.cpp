// The receipt history against the stand-in server and two stand-in receipt
// printers: the day's text in each language, what a receipt shows, reprints,
// the e-mail queue, the detailed receipt with its TicketBAI identifier, and
// the card refund that counts only when the terminal confirms it.
#include "confirm_dialog_probe.h"
#include "db/db.h"
#include "escpos_render.h"
#include "l10n/app_localizations.h"
#include "message_dialog_probe.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_client.h"
#include "models/pos_invoice.h"
#include "models/pos_order_item.h"
#include "models/pos_payment_type.h"
#include "models/pos_restaurant.h"
#include "navigator_fixture.h"
#include "network/dojo_api.h"
#include "order_fixture.h"
#include "providers/history_provider.h"
#include "providers/orders_provider.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/history/history_filter.h"
#include "screens/history/history_list.h"
#include "screens/history/history_list_item.h"
#include "screens/history/history_period.h"
#include "screens/history/history_receipt.h"
#include "screens/history/history_receipt_payment_row.h"
#include "screens/history/history_receipt_print.h"
#include "screens/history/history_receipt_rows.h"
#include "screens/history/history_screen.h"
#include "screens/payment/payment_dojo.h"
#include "sign_in_fixture.h"
#include "standin_printer.h"
#include "standin_restaurants.h"
#include "standin_server.h"
#include "standin_state.h"
#include "standin_sync.h"
#include "sync/sync_provider.h"
#include "widget/date_picker_popup.h"
#include "widget/dialog_guard.h"
#include "widget/print_queue_control.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/tab_button.h"

#include <QCalendarWidget>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

const QString kRestaurant = SignInFixture::kRestaurant;
const QString kTerminal = u"tid-bar-01"_s;
// The fixture's clock starts here in each test. The orders from storeOrder are dated 10:00 and
// 11:00 on this same day, so they belong to the day the history shows first.
const QDateTime kNow(QDate(2025, 3, 3), QTime(12, 0));

// Builds an order line in memory only; the caller stores it by inserting toJsonDB(). The price is
// per unit, so 4.5 with a quantity of 2 comes to 9.00 on the receipt.
PosOrderItem line(const QString &orderId, const QString &name, double price, qint64 quantity)
{
    PosOrderItem l(u"m-"_s + name, name, price, quantity, 1);
    l.orderId = orderId;
    l.restaurantId = kRestaurant;
    // A new id on each call keeps two lines of the same dish apart, although both get the same
    // "m-" id from their name.
    l.localId = newTimeUuid();
    return l;
}

// "label=value" of each summary row.
QStringList rowsOf(const QList<HistoryReceiptSummaryRow *> &rows)
{
    // A row without a value gives its bare label, with no "=". closedWithoutPayment relies on this
    // when it looks for a row that has only a label.
    QStringList out;
    for (const HistoryReceiptSummaryRow *row : rows)
        out << (row->value().isEmpty() ? row->label() : row->label() + u'=' + row->value());
    return out;
}

} // namespace

// Lets OrderStatus be a data column, as terminalRefund_data needs for addColumn and QFETCH. The
// macro has to stand outside every namespace, hence the full name and the place after the
// anonymous one.
Q_DECLARE_METATYPE(quelby::OrderStatus)

class TestHistoryScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> _f;
    std::unique_ptr<NavigatorFixture> _nav;
    // Built on both the navigator and the provider tree, so cleanup resets it before either of
    // them.
    std::unique_ptr<PrintQueueControl> _queue;
    // In the order they were added: the printer at index 0 has the configuration id 1, the next
    // one id 2.
    std::vector<std::unique_ptr<standin::StandinPrinter>> _printers;
    // Borrowed: init takes the address of what addTo returns, and a new fixture brings a new
    // provider. The pointer is only good while _f holds the fixture it was made for.
    HistoryProvider *_history = nullptr;

    // Both hosts a request can reach. Counting requests or setting a fault on the two together
    // keeps a test independent of which one the application picks.
    QList<standin::StandinServer *> servers() { return {&_f->hosts->balancer(), &_f->hosts->direct()}; }

    // Sums the requests recorded on both hosts whose path starts with the TicketBAI prefix. The
    // detailed receipt test expects exactly 1, so a second registration by the print queue would
    // show here.
    int tbaiRequests()
    {
        int n = 0;
        for (standin::StandinServer *server : servers()) {
            for (const standin::RecordedRequest &r : server->requests())
                n += r.path.startsWith(u"/pos/ticketbai/"_s) ? 1 : 0;
        }
        return n;
    }

    // Writes the restaurant, its payment types and its parameters to the database, signs in, and
    // then has the provider read those rows. Tests call it before showScreen. The flags choose the
    // modes: TicketBAI, the card terminal and e-invoicing.
    void signIn(bool tbai = false, bool terminal = false, bool eInvoicing = false)
    {
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Uno"_s;
        restaurant.currency = u"EUR"_s;
        restaurant.enableTbai = tbai;
        restaurant.dojoEnabled = terminal;
        restaurant.eInvoicing = eInvoicing;
        // The rows have to be stored before getRestaurant, getPaymentTypes and getParams run
        // further down, since those calls are what brings them into the provider.
        insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()});
        PosPaymentType cash;
        cash.id = 1;
        cash.restaurantId = kRestaurant;
        cash.paymentMethod = 1;
        cash.name = u"Cash"_s;
        cash.displayPos = true;
        // Copied from cash, so the restaurant and the displayPos flag carry over and only the id,
        // the method and the name differ.
        PosPaymentType card = cash;
        card.id = 2;
        card.paymentMethod = 2;
        card.name = u"Card"_s;
        insertRows(u"pos_payment_type"_s, {cash.toJsonDB(), card.toJsonDB()});
        if (terminal) {
            // The terminal's id reaches the application through this parameter. terminalRefund
            // checks that HistoryReceiptPaymentRow::terminalId gives back the same value.
            insertRows(u"pos_params"_s,
                {Row {{u"name"_s, u"dojo_terminal"_s}, {u"restaurant_id"_s, kRestaurant}, {u"type"_s, 0},
                    {u"value"_s, kTerminal}}});
        }
        const PosSession session = _f->session(u"u-owner"_s, Role::manager);
        _f->signIn(session);
        _f->tree->updateSync();
        RestaurantProvider &r = _f->tree->restaurant();
        r.setLastSync(syncMark(1));
        runTask(r.getRestaurant());
        runTask(r.getPaymentTypes());
        runTask(r.getParams(true));
        r.printers();
        drainLoads();
        _history->setSession(session);
    }

    qint64 addPrinter()
    {
        _printers.push_back(std::make_unique<standin::StandinPrinter>());
        // QVERIFY returns without a value, so it cannot be used in a function that returns one. A
        // printer that did not start is only warned about here and shows up later as a missing
        // document.
        if (!_printers.back()->start())
            qWarning("the stand-in printer did not start");
        PrinterSettings printer;
        // Taken after the push_back, so the ids count from 1.
        printer.id = qint64(_printers.size());
        printer.printer = true;
        printer.printerType = PrinterType::wifi;
        printer.printerWifi = u"127.0.0.1"_s;
        printer.printerWifiPort = _printers.back()->port();
        runTask(_f->tree->restaurant().savePrinterConfig(printer));
        runTask(_f->tree->restaurant().getPrinterConfig(true));
        return *printer.id;
    }

    // One count per printer, in the order they were added. {1, 1} means that each of two printers
    // got one document, and {0} that the only printer got none; a wrong number of printers fails
    // the comparison too.
    QList<int> printedCounts() const
    {
        QList<int> counts;
        for (const auto &printer : _printers)
            counts << printer->documentCount();
        return counts;
    }

    // A card payment of 12.50 the terminal approved, as the server knows it.
    ApiResponse paidOnTerminal()
    {
        // The approved status is scripted before the payment starts. terminalRefund sets another
        // script later, for the refund of this same payment.
        _f->hosts->balancer().state().cardTerminals().script({u"S"_s});
        const ApiResponse paid
            = runTask(DojoApi::dojoPay(kRestaurant, u"order-1"_s, 0, 12.5, 0, u"EUR"_s, kTerminal));
        runTask(DojoApi::dojoCheck(kRestaurant, paid.id));
        return paid;
    }

    // Stores a paid order of two soups at 4.50, a total of 9.00, directly in the database. It adds
    // no payment; a test that needs one calls storeInvoice. The returned copy does not follow
    // later raw updates of the row, so tests query the database for the current state.
    PosOrder storeOrder(const QString &clientId = {})
    {
        PosOrder o(newTimeUuid());
        o.restaurantId = kRestaurant;
        o.code = u"A-7"_s;
        o.status = OrderStatus::paid;
        o.statusKitchen = OrderStatusKitchen::processed;
        o.paymentMethod = PosPaymentMethod::cash;
        o.clientId = clientId;
        o.created = u"2025-03-03 10:00:00"_s;
        o.updated = u"2025-03-03 11:00:00"_s;
        // Not 0, so a change made by the application can be told from the stored row: the refund
        // tests check that an order or payment changed here has its sync_date back at 0.
        o.syncDate = 1;
        runTask(DB::insert(u"pos_order"_s, o.toJsonDB()));
        runTask(DB::insert(u"pos_order_item"_s, line(o.id, u"Soup"_s, 4.5, 2).toJsonDB()));
        return o;
    }

    // Stores a paid invoice for the order. An empty code makes it a payment that was not taken on
    // the terminal, whose refund button stays hidden; a terminal payment gets "Dojo_" and the
    // payment's id.
    PosInvoice storeInvoice(
        const PosOrder &o, PosPaymentMethod method, double amount, const QString &code = {})
    {
        PosInvoice i;
        i.id = newTimeUuid();
        i.restaurantId = kRestaurant;
        i.orderId = o.id;
        i.paymentMethod = method;
        i.amount = amount;
        i.code = code;
        i.status = InvoiceStatus::paid;
        // A test with a second payment moves that one to 11:30, so that this one comes first on
        // the receipt.
        i.created = u"2025-03-03 11:00:00"_s;
        i.paidDate = u"2025-03-03 11:00:00"_s;
        i.syncDate = 1;
        runTask(DB::insert(u"pos_invoice"_s, i.toJsonDB()));
        return i;
    }

    // Stores a customer with full fiscal data, which the fiscal receipt tests look for on the
    // paper. With an empty address the e-mail entry of the print menu is there but disabled.
    PosClient storeClient(const QString &email)
    {
        PosClient c;
        c.id = newTimeUuid();
        c.restaurantId = kRestaurant;
        c.firstName = u"Ana"_s;
        c.lastName = u"Ruiz"_s;
        c.email = email;
        c.taxId = u"12345678Z"_s;
        c.fiscalName = u"Ana Ruiz"_s;
        c.fiscalZip = u"48001"_s;
        c.fiscalRegime = u"01"_s;
        c.syncDate = 1;
        runTask(DB::insert(u"pos_client"_s, c.toJsonDB()));
        return c;
    }

    // Shows the history screen in a window of the given size and returns once its list has loaded.
    // The width matters: at 1280 the filter has tab buttons, at 600 a single chooser. It needs
    // signIn first.
    HistoryScreen *showScreen(QSize size = QSize(1280, 800))
    {
        _nav = std::make_unique<NavigatorFixture>(size);
        _queue = std::make_unique<PrintQueueControl>(_nav->get(), *_f->tree);
        auto *screen = new HistoryScreen(_f->platform.context, *_f->tree);
        _nav->get()->pushPage(screen);
        // A timeout only warns, because QVERIFY cannot be used in a function that returns a
        // pointer; the test then fails at its next check.
        if (!QTest::qWaitFor([screen] { return !screen->list()->isLoading(); }, 10000))
            qWarning("the list never finished loading");
        return screen;
    }

    // Selects the order and waits for its receipt.
    HistoryReceipt *open(HistoryScreen *screen, const QString &orderId)
    {
        // The selection is made through the provider and not by a click on the row, so the order
        // need not be visible in the list.
        _history->setSelected(orderId);
        HistoryReceipt *receipt = screen->receipt();
        if (!QTest::qWaitFor([receipt] { return receipt->shown() == HistoryReceipt::Shown::receipt; }))
            qWarning("the receipt never showed");
        return receipt;
    }

    // A sync round's reload of the shown receipt starts: the panel holds no
    // receipt until it ends.
    void reloadTheReceipt()
    {
        // Static, so the marks keep rising over all tests of the run: the first call uses
        // 4'000'000'000'001, the next 4'000'000'000'002. A mark that did not rise could be taken
        // for a round already seen.
        static qint64 rounds = 0;
        _history->setLastSync(syncMark(4'000'000'000'000 + ++rounds, PosSync::kOrders));
    }

private slots:
    // Runs before each test and each data row, so none of them sees another's database, server or
    // providers. The clock is set before the history provider is made with it.
    void init()
    {
        _f = std::make_unique<SignInFixture>();
        _f->clock.set(kNow);
        _history = &HistoryProvider::addTo(*_f->tree, _f->clock);
    }

    // Also runs after a failed test, which may have left a dialog open or a task under way. The
    // order matters: first the dialogs, then the widgets, then the pending loads, and last the
    // fixture that all of them use.
    void cleanup()
    {
        settle();
        // The dialogs are dismissed while the navigator that shows them still exists.
        DialogGuard::blocking().dismiss();
        DialogGuard::message().dismiss();
        settle();
        // The queue control refers to the navigator, so it goes first.
        _queue.reset();
        _nav.reset();
        settle();
        drainLoads();
        _printers.clear();
        // The language is shared by the whole process. dayInEachLanguage leaves it changed, and
        // the tests that follow compare English texts.
        AppLocalizations::setCurrent(QLocale(QLocale::English));
        _f.reset();
    }

    // ---- the day and the list

    void dayInEachLanguage_data()
    {
        // Three languages with two days each give six rows: the day of the clock, written in the
        // language, and an earlier day.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("today");
        QTest::addColumn<QString>("text");
        const QList<std::pair<QString, QString>> todays {
            {u"en"_s, u"Today"_s}, {u"es"_s, u"Hoy"_s}, {u"it"_s, u"Oggi"_s}};
        for (const auto &[language, today] : todays) {
            QTest::addRow("%s today", qPrintable(language)) << language << true << today;
            // Another day: English month names whatever the language.
            QTest::addRow("%s other day", qPrintable(language)) << language << false << u"Mar 3, 2025"_s;
        }
    }

    void dayInEachLanguage()
    {
        QFETCH(QString, language);
        QFETCH(bool, today);
        QFETCH(QString, text);
        signIn();
        HistoryScreen *screen = showScreen();
        HistoryPeriod *period = screen->filter()->period();
        // Still English here, on the clock's own day. The language changes only after the screen
        // is built, so the texts below have to follow on the open screen.
        QCOMPARE(period->text(), u"Today"_s);
        QCOMPARE(screen->filter()->tabButtons().size(), 4);
        QVERIFY(screen->filter()->tabButtons().first()->isActive());
        if (!today) {
            // Moves the clock to June 1 and then selects March 3, so that the selected day is no
            // longer today and has to be written as a date.
            _f->clock.set(QDateTime(QDate(2025, 6, 1), QTime(9, 0)));
            _history->setDay(QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
        }
        AppLocalizations::setCurrent(QLocale(language));
        // Retried, because the widgets take up the new language through events and not within the
        // setCurrent call.
        QTRY_COMPARE(period->text(), text);
        QTRY_COMPARE(
            screen->filter()->tabButtons().first()->text(), HistoryFilter::tabLabel(HistoryTab::all));
    }

    // The picker offers January 1 of the previous year up to today.
    void pickerBounds()
    {
        signIn();
        HistoryScreen *screen = showScreen(QSize(600, 800));
        // A narrow window: the filter is one chooser.
        QVERIFY(screen->filter()->tabButtons().isEmpty());
        QVERIFY(screen->filter()->tabChooser());
        DatePickerPopup *picker = screen->filter()->period()->openPicker();
        // The clock stands at March 3, 2025, which gives January 1, 2024 as the first day and
        // March 3, 2025 as the last.
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2024, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), kNow.date());
        picker->pick(QDate(2025, 2, 1));
        // The provider has the new day as soon as pick returns, while the text on the button may
        // follow later; that is why only the next check is retried.
        QCOMPARE(_history->day().date(), QDate(2025, 2, 1));
        QTRY_COMPARE(screen->filter()->period()->text(), u"Feb 1, 2025"_s);
    }

    // Rows show their code, status and total; an empty day says so.
    void listRows()
    {
        signIn();
        const PosOrder o = storeOrder();
        HistoryScreen *screen = showScreen();
        QTRY_COMPARE(screen->list()->rows().size(), 1);
        HistoryListItem *row = screen->list()->rows().first();
        QCOMPARE(row->statusShown(), u"Paid"_s);
        // Two soups at 4.50 make 9.00, and the currency comes from the restaurant row that signIn
        // stored.
        QCOMPARE(row->totalText(), u"9.00 EUR"_s);
        QCOMPARE(row->dishesText(), u"Soup"_s);
        QVERIFY(row->headText().startsWith(u"#A-7"_s));
        // A settings download that changes the currency reaches the rows.
        runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET currency = 'GBP'"_s, {}));
        // The raw update changes only the database. Reading the restaurant again is what brings
        // the new currency into the provider, and from there to the row already on screen.
        runTask(_f->tree->restaurant().getRestaurant());
        QTRY_COMPARE(row->totalText(), u"9.00 GBP"_s);
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(_history->selected(), o.id);
        // The rows are fetched again here instead of using the pointer from before the click,
        // since the list may have made new ones.
        QTRY_VERIFY(screen->list()->rows().first()->isSelected());

        // The only order is dated March 3, so the day before has none.
        _history->setDay(QDateTime(QDate(2025, 3, 2), QTime(0, 0)));
        QTRY_VERIFY(screen->list()->showsNoData());
    }

    // ---- the receipt

    void receiptTotals()
    {
        signIn();
        PosOrder o = storeOrder();
        // The price includes the tax: 12.10 at 21% is 10.00 net (12.10 / 1.21) and 2.10 tax, the
        // figures expected in the summary rows below.
        PosOrderItem wine = line(o.id, u"Wine"_s, 12.1, 1);
        wine.taxData = {tax(1, TaxType::valueAdded, 21)};
        // Removes the soup that storeOrder added, so that the wine alone makes up the totals.
        runTask(DB::rawDelete(u"DELETE FROM pos_order_item WHERE order_id = ?"_s, {o.id}));
        runTask(DB::insert(u"pos_order_item"_s, wine.toJsonDB()));
        HistoryReceipt *receipt = open(showScreen(), o.id);
        QCOMPARE(receipt->titleText(), u"Receipt #A-7"_s);
        QCOMPARE(rowsOf(receipt->totalRows()),
            (QStringList {u"Sum:=12.10 EUR"_s, u"Subtotal=10.00 EUR"_s, u"Tax 1, 21.0%=2.10 EUR"_s,
                u"Total=12.10 EUR"_s}));
        // A paid order can be cancelled from its receipt; closedWithoutPayment checks the opposite
        // case.
        QVERIFY(receipt->cancelButton()->isVisible());
    }

    void optionTexts_data()
    {
        QTest::addColumn<qint64>("optionQuantity");
        QTest::addColumn<qint64>("lineQuantity");
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<QString>("text");
        // The count shown is per unit of the line: 2 options on 1 unit give "x 2", 2 on 2 give 1
        // each and no count, and 5 on 2 give 2, the rest being dropped. An option with a weight
        // shows its grams instead.
        QTest::newRow("2 on 1") << qint64(2) << qint64(1) << qint64(0) << u"Cheese x 2"_s;
        QTest::newRow("2 on 2") << qint64(2) << qint64(2) << qint64(0) << u"Cheese"_s;
        QTest::newRow("5 on 2") << qint64(5) << qint64(2) << qint64(0) << u"Cheese x 2"_s;
        QTest::newRow("by weight") << qint64(1) << qint64(1) << qint64(30) << u"Cheese 30g"_s;
    }

    void optionTexts()
    {
        QFETCH(qint64, optionQuantity);
        QFETCH(qint64, lineQuantity);
        QFETCH(qint64, weight);
        QFETCH(QString, text);
        PosOrderItem option = line(u"o"_s, u"Cheese"_s, 1, optionQuantity);
        option.weight = weight;
        QCOMPARE(HistoryReceiptCartItem::optionText(option, lineQuantity), text);
    }

    // A line split among two shows half its unit price and its whole
    // subtotal; a weighed line shows its weight.
    void lineColumns()
    {
        // One cake at 10.00 split in two: the price column shows 10 / 2 = 5.00, while the subtotal
        // stays 10.00.
        PosOrderItem split = line(u"o"_s, u"Cake"_s, 10, 1);
        split.split = 2;
        // The lookup that shown() takes as its last argument; it finds nothing, so each line is
        // shown on its own.
        const auto none = [](const PosOrderItem &) { return QList<PosOrderItem> {}; };
        auto shown = HistoryReceiptCartItem::shown(split, {split}, {}, none);
        QCOMPARE(shown.price, u"5.00"_s);
        QCOMPARE(shown.subtotal, u"10.00"_s);
        PosOrderItem weighed = line(u"o"_s, u"Ham"_s, 2, 1);
        // The weight takes the place of the quantity, so the column reads "250g" and not "1".
        weighed.weight = 250;
        QCOMPARE(HistoryReceiptCartItem::shown(weighed, {weighed}, {}, none).quantity, u"250g"_s);
    }

    void closedWithoutPayment()
    {
        signIn();
        PosOrder o = storeOrder();
        // Set by raw codes in the database before the screen opens. No invoice is stored, so the
        // receipt has no payment to show and gives the closing reason instead.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET status = 4, close_reason = 0 WHERE id = ?"_s, {o.id}));
        HistoryReceipt *receipt = open(showScreen(), o.id);
        QVERIFY(rowsOf(receipt->paymentHeadRows()).contains(u"Closed without payment (No reason)"_s));
        QVERIFY(!receipt->cancelButton()->isVisible());
    }

    void cashPaymentWithChange()
    {
        signIn();
        PosOrder o = storeOrder();
        PosInvoice cash = storeInvoice(o, PosPaymentMethod::cash, 20);
        // The amount shown includes the change and the tip: 20 + 5 + 1 = 26.00, what the customer
        // handed over with the tip. The change of 5.00 is also shown by itself.
        runTask(DB::rawUpdate(u"UPDATE pos_invoice SET change = 5, tips = 1 WHERE id = ?"_s, {cash.id}));
        HistoryReceipt *receipt = open(showScreen(), o.id);
        QCOMPARE(receipt->paymentRows().size(), 1);
        HistoryReceiptPaymentRow *row = receipt->paymentRows().first();
        QCOMPARE(row->nameText(), u"Cash"_s);
        QCOMPARE(row->tagText(), u"Paid"_s);
        QCOMPARE(row->amountText(), u"26.00 EUR"_s);
        QCOMPARE(row->changeText(), u"5.00 EUR"_s);
        // Cash has no refund on the terminal, so the row hides its button.
        QVERIFY(row->refundButton()->isHidden());
    }

    // ---- printing and e-mail

    void reprintOnEachPrinter()
    {
        signIn();
        addPrinter();
        addPrinter();
        PosOrder o = storeOrder();
        HistoryReceipt *receipt = open(showScreen(), o.id);
        HistoryReceiptPrint *print = receipt->printControl();
        // An order without a customer gets a plain print button. The tests that store a client see
        // a menu of three entries instead.
        QVERIFY(print && !print->hasMenu());
        QTRY_VERIFY(print->button()->isEnabled());
        print->button()->click();
        QTRY_COMPARE(printedCounts(), (QList<int> {1, 1}));
        QTRY_VERIFY(_f->tree->sync().printQueue()->queue().isEmpty());
        // Compared again once the queue is empty: a document printed twice could arrive after the
        // counts had first reached 1 and 1.
        QCOMPARE(printedCounts(), (QList<int> {1, 1}));
    }

    void emailWhileQueued()
    {
        signIn();
        addPrinter();
        _f->tree->sync().setStatusForTest(true, {}, {});
        const PosClient client = storeClient(u"ana@quelby.test"_s);
        PosOrder o = storeOrder(client.id);
        HistoryReceipt *receipt = open(showScreen(), o.id);
        HistoryReceiptPrint *print = receipt->printControl();
        QVERIFY(print->hasMenu());
        // With a customer the entries are the plain receipt at 0, the detailed one at 1 and the
        // e-mail at 2. The other tests use the same positions until the detailed receipt has been
        // issued in the e-invoicing mode.
        QCOMPARE(print->entries().size(), 3);
        QVERIFY(print->entries().at(2).enabled);
        runTask(print->issue(InvoicePrint::email));
        QTRY_VERIFY(_history->order() && _history->order()->receiptEmail == ReceiptEmail::send);
        // Read from the receipt's current print control, because the receipt is shown anew once
        // the order has changed. The entry is now disabled and marked as waiting, so the same
        // e-mail cannot be queued a second time.
        const HistoryReceiptPrint::Entry email = receipt->printControl()->entries().at(2);
        QCOMPARE(email.text, u"Send to email"_s);
        QVERIFY(!email.enabled);
        QCOMPARE(email.mark, u"wait"_s);
        // Nothing was printed.
        QCOMPARE(printedCounts(), (QList<int> {0}));
    }

    // With TicketBAI the detailed receipt first registers the order; the
    // tasks carry the order with its identifier, so the queue asks for no
    // plain one. A failed registration is shown and the receipt prints.
    void detailedReceiptWithTicketBai_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("registered") << false;
        QTest::newRow("registration fails") << true;
    }

    void detailedReceiptWithTicketBai()
    {
        QFETCH(bool, fails);
        signIn(true);
        addPrinter();
        _f->tree->sync().setStatusForTest(true, {}, {});
        if (fails) {
            // Set on both hosts; with the fault on one only, the registration could still succeed
            // through the other.
            for (standin::StandinServer *server : servers())
                server->setFault(u"/pos/ticketbai/"_s + kRestaurant, standin::Fault::answer(500, "down"));
        }
        const PosClient client = storeClient({});
        PosOrder o = storeOrder(client.id);
        HistoryReceipt *receipt = open(showScreen(), o.id);
        HistoryReceiptPrint *print = receipt->printControl();
        QVERIFY(print->entries().at(1).enabled);
        // No e-mail address: no e-mail.
        QVERIFY(!print->entries().at(2).enabled);
        // Started without waiting for its end, so the test can watch the paper and the message
        // while the task may still be running.
        fireAndForget(print->issue(InvoicePrint::extended), u"test issue"_s);
        QTRY_COMPARE_WITH_TIMEOUT(printedCounts(), (QList<int> {1}), 15000);
        if (fails) {
            QTRY_VERIFY(MessageDialogProbe::isShown());
            QVERIFY(MessageDialogProbe::buttons().contains(u"OK"_s));
            // In the failing case the receipt has been printed and the message is up. The checks
            // below are about the identifier, which only a successful registration gives.
            return;
        }
        QCOMPARE(tbaiRequests(), 1);
        const QList<Row> rows
            = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {o.id}}));
        const QString tbaiId = rows.first().value(u"tbai_id"_s).toString();
        QVERIFY(!tbaiId.isEmpty());
        QCOMPARE(rows.first().value(u"extended_tba"_s).toInt(), 1);
        // Searched in the raw bytes sent to the printer, so the identifier must be there in full,
        // as stored with the order.
        QVERIFY(_printers.front()->documents().first().contains(tbaiId.toUtf8()));
        QVERIFY(!MessageDialogProbe::isShown());
    }

    // In the e-invoicing mode the first detailed receipt marks the order
    // "FA" and prints the fiscal receipt of the order: its lines, its total
    // and the customer's fiscal data, also when a synchronisation reloads
    // the receipt just as the marked one is shown. When that print fails the
    // detailed receipt is still offered, and prints the order again.
    void fiscalReceiptInTheEInvoicingMode_data()
    {
        QTest::addColumn<bool>("printerDown");
        QTest::addColumn<bool>("syncLands");
        QTest::newRow("printer up") << false << false;
        QTest::newRow("a synchronisation lands as the mark shows") << false << true;
        QTest::newRow("printer down at first") << true << false;
    }
    void fiscalReceiptInTheEInvoicingMode()
    {
        QFETCH(bool, printerDown);
        QFETCH(bool, syncLands);
        signIn(false, false, true);
        const qint64 printerId = addPrinter();
        // A copy of the working settings, kept so that the printer can be put back after the first
        // attempt.
        PrinterSettings printer = _f->tree->restaurant().printers().first();
        if (printerDown) {
            PrinterSettings down = printer;
            // A copy with the same id and only the port changed, so saving it replaces the
            // printer's configuration and does not add a second printer.
            down.printerWifiPort = standin::StandinPrinter::closedPort();
            runTask(_f->tree->restaurant().savePrinterConfig(down));
            runTask(_f->tree->restaurant().getPrinterConfig(true));
        }
        const PosClient client = storeClient({});
        PosOrder o = storeOrder(client.id);
        HistoryReceipt *receipt = open(showScreen(), o.id);
        HistoryReceiptPrint *print = receipt->printControl();
        QCOMPARE(print->entries().size(), 3);
        QCOMPARE(print->entries().at(1).text, u"Print a detailed receipt"_s);
        QVERIFY(print->entries().at(1).enabled);
        if (syncLands) {
            // A round's reload starts each time the marked receipt is shown
            // while the print is being issued, the last one just before the
            // print goes on.
            auto rounds = std::make_shared<qint64>(1);
            // The print control is the connection's context, so the connection ends with it and
            // the lambda never uses a deleted control. The counter is shared because the lambda
            // outlives this block. It starts at 1 and rises before use, so the marks are 2, 3 and
            // so on.
            connect(_history, &HistoryProvider::changed, print, [this, print, rounds] {
                if (print->isBusy() && _history->order() && _history->order()->extendedInvoice == u"FA"_s)
                    _history->setLastSync(syncMark(++*rounds, PosSync::kOrders));
            });
        }
        fireAndForget(print->issue(InvoicePrint::extended), u"test issue"_s);

        // Queries the database on every call, so that QTRY_COMPARE sees each new state and not a
        // copy taken once.
        const auto stored = [&o] {
            return runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {o.id}})).first();
        };
        QTRY_COMPARE(stored().value(u"extended_invoice"_s).toString(), u"FA"_s);
        // The queue also empties when the printer is down, so an empty queue alone does not mean
        // that anything was printed; the counts decide that.
        QTRY_VERIFY(_f->tree->sync().printQueue()->queue().isEmpty());
        if (printerDown) {
            QTRY_VERIFY(!receipt->printControl()->isBusy());
            QCOMPARE(printedCounts(), (QList<int> {0}));
            runTask(_f->tree->restaurant().savePrinterConfig(printer));
            runTask(_f->tree->restaurant().getPrinterConfig(true));
            QCOMPARE(_f->tree->restaurant().printers().first().id, printerId);
            // The receipt may be reloading (its entries empty meanwhile):
            // wait for the offer, not for a fixed number of event rounds.
            QTRY_COMPARE(receipt->printControl()->entries().size(), 2);
            // Taken again because the reload may have replaced the control used for the first
            // attempt. The plain receipt is gone from the menu, so the detailed one has moved from
            // position 1 to 0.
            print = receipt->printControl();
            const QList<HistoryReceiptPrint::Entry> offered = print->entries();
            QCOMPARE(offered.size(), 2);
            QCOMPARE(offered.at(0).text, u"Print a detailed receipt"_s);
            QTRY_VERIFY(print->entries().at(0).enabled);
            fireAndForget(print->issue(InvoicePrint::extended), u"test issue"_s);
        }
        // One document in every data row: with the printer down, the first attempt left none and
        // the second prints the only one.
        QTRY_COMPARE(printedCounts(), (QList<int> {1}));
        // Turns the printer's byte stream into text, 48 characters wide, so that the words can be
        // looked for as a customer would read them. If one is missing, the whole paper goes into
        // the failure message.
        const QString paper = standin::renderEscPos(_printers.front()->documents().first(), 48);
        for (const QString &wanted : {u"Soup"_s, u"9.00"_s, u"Customer: Ana Ruiz"_s, u"Fiscal regime 01"_s,
                 u"Postal code 48001"_s, u"12345678Z"_s})
            QVERIFY2(paper.contains(wanted), qPrintable(wanted + u" missing in\n"_s + paper));
        // Once issued, the plain receipt is no longer offered (a round's
        // reload may still be under way: wait for the receipt it shows).
        QTRY_COMPARE(receipt->printControl()->entries().size(), 2);
        QCOMPARE(stored().value(u"extended_invoice"_s).toString(), u"FA"_s);
    }

    // The "FA" mark is written but the receipt cannot be read back (a
    // table the reload reads fails): no receipt prints for the marked order
    // (a plain one would lack its fiscal block), the staff are told, and once
    // the receipt shows again the detailed receipt prints it, fiscal data and
    // all.
    void aFiscalReceiptNotReadBackPrintsNothing()
    {
        signIn(false, false, true);
        addPrinter();
        const PosClient client = storeClient({});
        PosOrder o = storeOrder(client.id);
        HistoryScreen *screen = showScreen();
        HistoryReceipt *receipt = open(screen, o.id);
        HistoryReceiptPrint *print = receipt->printControl();
        QCOMPARE(print->entries().size(), 3);
        // The order's own table stays in place, so the mark can still be written; only the reload,
        // which also reads the payments, fails.
        runTask(DB::rawUpdate(u"ALTER TABLE pos_invoice RENAME TO pos_invoice_away"_s));
        fireAndForget(print->issue(InvoicePrint::extended), u"test issue"_s);

        const auto stored = [&o] {
            return runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {o.id}})).first();
        };
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QVERIFY2(MessageDialogProbe::texts().contains(u"An error occured while recieving data"_s),
            qPrintable(MessageDialogProbe::texts().join(u'|')));
        QCOMPARE(stored().value(u"extended_invoice"_s).toString(), u"FA"_s);
        QTRY_VERIFY(!print->isBusy());
        // An empty queue with nothing being printed shows that no document is still on its way,
        // which a count of 0 alone would not.
        QVERIFY(_f->tree->sync().printQueue()->queue().isEmpty());
        QVERIFY(!_f->tree->sync().printQueue()->isPrinting());
        QCOMPARE(printedCounts(), (QList<int> {0}));
        QVERIFY(MessageDialogProbe::press(u"OK"_s));

        // The table has to be back before the order is selected again, or the receipt would fail
        // to load once more.
        runTask(DB::rawUpdate(u"ALTER TABLE pos_invoice_away RENAME TO pos_invoice"_s));
        // The same order is still selected. Clearing the selection makes the next open() a change
        // from nothing to the order, and so a new load.
        _history->setSelected(QString());
        receipt = open(screen, o.id);
        QTRY_COMPARE(receipt->printControl()->entries().size(), 2);
        print = receipt->printControl();
        QCOMPARE(print->entries().at(0).text, u"Print a detailed receipt"_s);
        QTRY_VERIFY(print->entries().at(0).enabled);
        fireAndForget(print->issue(InvoicePrint::extended), u"test issue"_s);
        QTRY_COMPARE(printedCounts(), (QList<int> {1}));
        const QString paper = standin::renderEscPos(_printers.front()->documents().first(), 48);
        for (const QString &wanted : {u"Soup"_s, u"9.00"_s, u"Customer: Ana Ruiz"_s, u"12345678Z"_s})
            QVERIFY2(paper.contains(wanted), qPrintable(wanted + u" missing in\n"_s + paper));
    }

    // ---- refunds on the card terminal

    void terminalRefund_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<bool>("refunded");
        // The order's status before the refund: paid, or closed at the
        // shift's end.
        QTest::addColumn<OrderStatus>("status");
        // What the other payment holds. With none (0), the card payment of
        // 12.50 pays the order exactly; with one, the order's total of 9.00
        // was overpaid, and a payment of less than 9.00 leaves the card
        // payment beyond the surplus.
        QTest::addColumn<double>("others");
        QTest::addColumn<bool>("reopens");
        // A sync round's reload of the receipt is under way (the panel then
        // holds no receipt) when the cashier taps the refund ("tap") or when
        // the approved refund is recorded ("record").
        QTest::addColumn<QString>("reloading");
        // The statuses the terminal reports in turn. The last one decides: S approves the refund
        // and F declines it.
        const QStringList approved {u"A"_s, u"S"_s};
        QTest::newRow("paid, the card payment alone")
            << approved << true << OrderStatus::paid << 0.0 << false << QString();
        QTest::newRow("closed, the card payment alone")
            << approved << true << OrderStatus::closedAuto << 0.0 << false << QString();
        // Paid 12.50 + 3.00 = 15.50 for an order of 9.00, a surplus of 6.50. Giving back 12.50
        // leaves 3.00 paid and 6.00 due, so the order is opened again.
        QTest::newRow("overpaid, more than the surplus")
            << approved << true << OrderStatus::paid << 3.0 << true << QString();
        QTest::newRow("overpaid, more than the surplus, tapped while the receipt reloads")
            << approved << true << OrderStatus::paid << 3.0 << true << u"tap"_s;
        QTest::newRow("overpaid, more than the surplus, recorded while the receipt reloads")
            << approved << true << OrderStatus::paid << 3.0 << true << u"record"_s;
        // The same amounts, but the order was closed at the shift's end: it keeps its status
        // although 6.00 is missing.
        QTest::newRow("closed, overpaid, more than the surplus")
            << approved << true << OrderStatus::closedAuto << 3.0 << false << QString();
        // Paid 12.50 + 9.00 = 21.50 for 9.00, a surplus of exactly 12.50. The refund uses it up
        // without going beyond, so the order stays paid.
        QTest::newRow("overpaid, within the surplus")
            << approved << true << OrderStatus::paid << 9.0 << false << QString();
        QTest::newRow("overpaid, within the surplus, recorded while the receipt reloads")
            << approved << true << OrderStatus::paid << 9.0 << false << u"record"_s;
        QTest::newRow("declined") << QStringList {u"A"_s, u"F"_s} << false << OrderStatus::paid << 3.0
                                  << false << QString();
    }

    void terminalRefund()
    {
        QFETCH(QStringList, script);
        QFETCH(bool, refunded);
        QFETCH(OrderStatus, status);
        QFETCH(double, others);
        QFETCH(bool, reopens);
        QFETCH(QString, reloading);
        signIn(false, true);
        standin::StandinServer &server = _f->hosts->balancer();
        const ApiResponse paid = paidOnTerminal();
        const QString table = u"t-7"_s;
        PosOrder o = storeOrder();
        o.status = status;
        o.tableId = table;
        runTask(DB::rawUpdate(u"UPDATE pos_order SET status = ?, table_id = ? WHERE id = ?"_s,
            {enumCode(status), table, o.id}));
        // Adds 3.50 to the 9.00 of soup, so that the card payment of 12.50 pays the order exactly
        // and there is no surplus.
        if (others == 0)
            runTask(DB::insert(u"pos_order_item"_s, line(o.id, u"Bread"_s, 3.5, 1).toJsonDB()));
        // The code ties the invoice to the payment on the terminal, which is what lets the row
        // offer a refund. The second payment below has no code and therefore no refund button.
        const PosInvoice card = storeInvoice(o, PosPaymentMethod::card, 12.5, u"Dojo_"_s + paid.id);
        if (others > 0) {
            // Dated half an hour after the card payment, so that it is the second row and the
            // first row is the one refunded.
            const PosInvoice later = storeInvoice(o, PosPaymentMethod::card, others);
            runTask(DB::rawUpdate(
                u"UPDATE pos_invoice SET created = '2025-03-03 11:30:00' WHERE id = ?"_s, {later.id}));
        }
        HistoryReceipt *receipt = open(showScreen(), o.id);
        QCOMPARE(receipt->paymentRows().size(), others > 0 ? 2 : 1);
        HistoryReceiptPaymentRow *row = receipt->paymentRows().first();
        QCOMPARE(HistoryReceiptPaymentRow::terminalId(*_f->tree), kTerminal);
        QVERIFY(row->offersRefund());
        QTRY_VERIFY(row->refundButton()->isVisible());
        // A card payment not taken on the terminal has no refund.
        if (others > 0)
            QVERIFY(receipt->paymentRows().at(1)->refundButton()->isHidden());
        // The order cannot be cancelled while its refund is offered.
        QVERIFY(!receipt->cancelButton()->isEnabled());

        server.state().cardTerminals().script(script);
        // The database is held while the reload is under way, so that the
        // reload is still reading when the tap or the recording comes.
        std::optional<DbGate> reload;
        if (reloading == u"tap"_s) {
            reload.emplace();
            reloadTheReceipt();
            // Proves that the reload really is under way: the provider holds no order at the
            // moment of the tap.
            QVERIFY(!_history->order());
        }
        row->refundButton()->click();
        // The gate opens only after the click, so the tap itself was handled without a loaded
        // receipt.
        if (reload) {
            reload->open();
            reload.reset();
        }
        // Only a paid order that was overpaid is opened again, when more than
        // its surplus goes back: the cashier is told first. Any other refund
        // starts at once.
        const bool beyondSurplus = status == OrderStatus::paid && others > 0 && others < 9;
        if (beyondSurplus) {
            QTRY_VERIFY(DialogGuard::confirm().isSet());
            QVERIFY(DialogGuard::confirm().route()->findChildren<QLabel *>().size() > 0);
            QStringList texts;
            for (const QLabel *label : DialogGuard::confirm().route()->findChildren<QLabel *>())
                texts.append(label->text());
            // The amount due is the total less what the other payment still covers: 9.00 - 3.00 =
            // 6.00.
            QVERIFY2(texts.contains(u"This returns the whole card payment of 12.50; 6.00 will then be due"_s),
                qPrintable(texts.join(u'|')));
            // The terminal's dialog must not open before the cashier has answered, or the refund
            // could start unconfirmed.
            QVERIFY(!row->refundDialog());
            for (SmallButton *button : DialogGuard::confirm().route()->findChildren<SmallButton *>()) {
                if (button->text() == u"Yes"_s)
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        QTRY_VERIFY(row->refundDialog());
        QVERIFY(!DialogGuard::confirm().isSet());
        PaymentDojo *dojo = row->refundDialog();
        // A small interval brings the dialog through the scripted statuses quickly, well within
        // the time the retried checks allow.
        dojo->setPollInterval(5);
        QTRY_COMPARE(dojo->status(), script.last());
        QTRY_COMPARE(dojo->state(), u"pay_finish"_s);
        // The second place where a reload can fall: the terminal has already approved, but the
        // refund is recorded only after the dialog's button is clicked. It must be recorded
        // although the panel holds no receipt.
        if (reloading == u"record"_s) {
            reload.emplace();
            reloadTheReceipt();
            QVERIFY(!_history->order());
        }
        (dojo->rightButton()->isVisible() ? dojo->rightButton() : dojo->leftButton())->click();
        if (reload) {
            reload->open();
            reload.reset();
        }
        QTRY_VERIFY(!DialogGuard::blocking().isSet());

        // Reads the stored status of the card payment: 1 while it is paid, 2 once it is cancelled.
        const auto invoiceStatus = [&card] {
            const QList<Row> rows
                = runTask(DB::query(u"pos_invoice"_s, {.where = u"id = ?"_s, .whereArgs = {card.id}}));
            return rows.first().value(u"status"_s).toInt();
        };
        if (refunded) {
            QTRY_COMPARE(invoiceStatus(), 2);
            // The receipt reloads after the refund; while it does, the store
            // holds no payments yet, so the rows are read once it has them.
            const auto firstTag = [receipt] {
                const QList<HistoryReceiptPaymentRow *> rows = receipt->paymentRows();
                return rows.isEmpty() ? QString() : rows.first()->tagText();
            };
            QTRY_COMPARE(firstTag(), u"Canceled"_s);
            QVERIFY(receipt->paymentRows().first()->refundButton()->isHidden());
            QVERIFY(receipt->cancelButton()->isEnabled());
        } else {
            // A declined refund changes nothing: the payment stays paid and the row can be used
            // again for another try.
            QCOMPARE(invoiceStatus(), 1);
            QCOMPARE(row->tagText(), u"Paid"_s);
            QVERIFY(!row->refundButton()->isHidden());
            QVERIFY(!row->isBusy());
        }
        drainLoads();
        // The order keeps its status; only an overpaid one whose refund gave
        // back more than the surplus is open again with the rest due.
        const OrderStatus after = reopens ? OrderStatus::isNew : status;
        const QList<Row> orders
            = runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {o.id}}));
        QCOMPARE(orders.first().value(u"status"_s).toInt(), enumCode(after));
        if (reopens)
            QCOMPARE(orders.first().value(u"sync_date"_s).toLongLong(), 0);

        // Where the staff find it: the day's history, or the open orders
        // with its table occupied.
        runTask(_history->getHistory());
        const auto listed = [](const QList<PosOrder> &list, const QString &id) {
            return std::any_of(
                list.cbegin(), list.cend(), [&id](const PosOrder &each) { return each.id == id; });
        };
        // The order must be in exactly one place: in the history if it kept its status, among the
        // open orders if it was opened again. The two checks on the open orders below are the
        // other half of this one.
        QCOMPARE(listed(_history->orders(), o.id), !reopens);
        OrdersProvider &open = OrdersProvider::addTo(*_f->tree, _f->clock);
        open.setSession(SessionProvider::session());
        runTask(open.getOrders(true));
        runTask(open.getTablesOccupied());
        QCOMPARE(listed(open.orders(), o.id), reopens);
        QCOMPARE(open.occupied().contains(table), reopens);

        // What the server is told: the payment cancelled, and the order's
        // status as stored here.
        PosSync lastRound = syncMark(1, PosSync::kOrders);
        lastRound.restaurantId = kRestaurant;
        insertRows(u"pos_sync"_s, {lastRound.toJsonDB()});
        runTask(_f->tree->sync().getLastSync(PosSync::kOrders));
        QVERIFY(runTask(_f->tree->sync().syncOrders()));
        const standin::StandinSync &synced = server.state().restaurants().sync();
        const auto byId = [](const QString &id) {
            return [id](const QJsonObject &record) { return record.value(u"id"_s).toString() == id; };
        };
        const QList<QJsonObject> invoices = synced.records(kRestaurant, u"invoices"_s, byId(card.id));
        // Only a changed payment is sent. A declined refund leaves the invoice's sync date at 1,
        // so the server must not receive it.
        QCOMPARE(invoices.size(), refunded ? 1 : 0);
        if (refunded)
            QCOMPARE(invoices.first().value(u"status"_s).toInt(), 2);
        const QList<QJsonObject> uploaded = synced.records(kRestaurant, u"orders"_s, byId(o.id));
        // Only an order opened again has to be uploaded. In the other cases it may be sent or not,
        // but any record that reaches the server must carry the status stored here.
        if (reopens)
            QCOMPARE(uploaded.size(), 1);
        for (const QJsonObject &record : uploaded)
            QCOMPARE(record.value(u"status"_s).toInt(), enumCode(after));
    }

    // The order asked about is cancelled once the question is confirmed,
    // also when the history screen was rebuilt (or left) under it.
    void aConfirmedCancelOutlivesItsReceipt_data()
    {
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("receipt still there") << false;
        QTest::newRow("screen rebuilt under the question") << true;
    }

    void aConfirmedCancelOutlivesItsReceipt()
    {
        QFETCH(bool, rebuilt);
        signIn();
        PosOrder o = storeOrder();
        storeInvoice(o, PosPaymentMethod::cash, 9);
        // Guarded pointers, since the second data row deletes the screen and the receipt with it,
        // and the test has to see that both are gone.
        QPointer<HistoryScreen> screen = showScreen();
        QPointer<HistoryReceipt> receipt = open(screen, o.id);
        QTRY_VERIFY(receipt->cancelButton()->isVisible() && receipt->cancelButton()->isEnabled());
        receipt->cancelButton()->click();
        QTRY_VERIFY(DialogGuard::confirm().isSet());
        if (rebuilt) {
            // Deletes the screen while the question is still open. The confirmation can then rely
            // on nothing that belonged to the receipt.
            delete screen.data();
            QVERIFY(!receipt);
        }
        SmallButton *yes = confirmDialogButton(u"Yes"_s);
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        const auto stored = [&o] {
            return runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {o.id}}))
                .first()
                .value(u"status"_s)
                .toLongLong();
        };
        // Checked in the database, because in the second data row there is no receipt left to look
        // at.
        QTRY_COMPARE(stored(), enumCode(OrderStatus::canceled));
        drainLoads();
    }

    // Another till cancelled the order while the question was up: nothing
    // is cancelled twice, and the staff read a sentence in their language,
    // never a code or silence.
    void aCancelNoLongerPossibleIsToldInTheStaffsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("English") << u"en"_s << u"Order is not found or not valid"_s;
        QTest::newRow("Spanish") << u"es"_s << u"Pedido no encontrado o no válido"_s;
        QTest::newRow("Italian") << u"it"_s << u"Ordine non trovato o non valido"_s;
    }

    void aCancelNoLongerPossibleIsToldInTheStaffsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, message);
        // Restores English however the test ends, since a failed check returns at once. The posted
        // language events are delivered right away, so that widgets still open have the change
        // before the next step.
        const auto english = qScopeGuard([] {
            AppLocalizations::setCurrent(QLocale(u"en"_s));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        });
        // Set before the screen is built, unlike in dayInEachLanguage, so the receipt and its
        // question come up in this language from the start.
        AppLocalizations::setCurrent(QLocale(language));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        signIn();
        PosOrder o = storeOrder();
        storeInvoice(o, PosPaymentMethod::cash, 9);
        HistoryReceipt *receipt = open(showScreen(), o.id);
        QTRY_VERIFY(receipt->cancelButton()->isVisible() && receipt->cancelButton()->isEnabled());
        receipt->cancelButton()->click();
        QTRY_VERIFY(DialogGuard::confirm().isSet());
        // Written straight to the database while the question is up, as another till's change
        // would arrive, so the open receipt still shows the order as paid.
        runTask(DB::rawUpdate(
            u"UPDATE pos_order SET status = ? WHERE id = ?"_s, {enumCode(OrderStatus::canceled), o.id}));
        // The button's text is translated too, so it is looked up in the current language; a fixed
        // "Yes" would be found only in the English row.
        SmallButton *yes = confirmDialogButton(QCoreApplication::translate("Dialogs", "Yes"));
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        QTRY_VERIFY(SnackBar::current(receipt));
        QCOMPARE(SnackBar::current(receipt)->text(), message);
        // After the refusal the receipt catches up with the stored status, and a cancelled order
        // offers no cancel button.
        QTRY_VERIFY(!receipt->cancelButton()->isVisible());
        drainLoads();
    }

    // The receipt panel is rebuilt under the refund (a settings download
    // changes the currency): the refund the terminal approves is recorded
    // all the same, whether the rebuild came while the surplus question or
    // the terminal's dialog was up.
    void anApprovedRefundOutlivesARebuiltReceipt_data()
    {
        QTest::addColumn<bool>("underQuestion");
        QTest::newRow("rebuilt under the terminal's dialog") << false;
        QTest::newRow("rebuilt under the surplus question") << true;
    }

    void anApprovedRefundOutlivesARebuiltReceipt()
    {
        QFETCH(bool, underQuestion);
        signIn(false, true);
        standin::StandinServer &server = _f->hosts->balancer();
        const ApiResponse paid = paidOnTerminal();
        PosOrder o = storeOrder();
        const PosInvoice card = storeInvoice(o, PosPaymentMethod::card, 12.5, u"Dojo_"_s + paid.id);
        // With a second payment the order was overpaid, and the refund goes
        // beyond its surplus: the cashier is asked first.
        if (!underQuestion)
            runTask(DB::insert(u"pos_order_item"_s, line(o.id, u"Bread"_s, 3.5, 1).toJsonDB()));
        // Adds 3.00 to the 12.50 against a total of 9.00, so the refund goes beyond the surplus of
        // 6.50 and the question appears.
        if (underQuestion) {
            const PosInvoice later = storeInvoice(o, PosPaymentMethod::card, 3.0);
            runTask(DB::rawUpdate(
                u"UPDATE pos_invoice SET created = '2025-03-03 11:30:00' WHERE id = ?"_s, {later.id}));
        }
        HistoryReceipt *receipt = open(showScreen(), o.id);
        // A guarded pointer, so that its turning null shows that the row was really replaced.
        QPointer<HistoryReceiptPaymentRow> row = receipt->paymentRows().first();
        QTRY_VERIFY(row->refundButton()->isVisible());
        server.state().cardTerminals().script({u"A"_s, u"S"_s});
        row->refundButton()->click();
        // Changes the currency from EUR to USD, loads the restaurant again and waits until the old
        // row is gone. A failed check inside the lambda leaves only the lambda: the test is marked
        // as failed but goes on.
        const auto rebuild = [this, &row] {
            runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET currency = 'USD'"_s));
            runTask(_f->tree->restaurant().getRestaurant());
            QTRY_VERIFY(!row);
        };
        if (underQuestion) {
            QTRY_VERIFY(DialogGuard::confirm().isSet());
            rebuild();
            for (SmallButton *button : DialogGuard::confirm().route()->findChildren<SmallButton *>()) {
                if (button->text() == u"Yes"_s)
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        // Both ways meet here with the terminal's dialog open: directly after the tap, or after
        // the question was answered with the row already gone.
        QTRY_VERIFY(DialogGuard::blocking().isSet());
        if (!underQuestion)
            rebuild();
        // Found through the open dialog's route, because the row that would otherwise give it no
        // longer exists.
        PaymentDojo *dojo = DialogGuard::blocking().route()->findChild<PaymentDojo *>();
        QVERIFY(dojo);
        dojo->setPollInterval(5);
        QTRY_COMPARE(dojo->status(), u"S"_s);
        QTRY_COMPARE(dojo->state(), u"pay_finish"_s);
        (dojo->rightButton()->isVisible() ? dojo->rightButton() : dojo->leftButton())->click();
        QTRY_VERIFY(!DialogGuard::blocking().isSet());

        const auto stored = [&card] {
            return runTask(DB::query(u"pos_invoice"_s, {.where = u"id = ?"_s, .whereArgs = {card.id}}))
                .first();
        };
        QTRY_COMPARE(stored().value(u"status"_s).toInt(), 2);
        // 0 marks the cancelled payment as still to be sent, so the next round can tell the
        // server.
        QCOMPARE(stored().value(u"sync_date"_s).toLongLong(), 0);
        // The rebuilt receipt shows the payment cancelled, no longer refundable.
        const auto firstTag = [receipt] {
            const QList<HistoryReceiptPaymentRow *> rows = receipt->paymentRows();
            return rows.isEmpty() ? QString() : rows.first()->tagText();
        };
        QTRY_COMPARE(firstTag(), u"Canceled"_s);
        QVERIFY(receipt->paymentRows().first()->refundButton()->isHidden());
        drainLoads();
    }
};

QTEST_MAIN(TestHistoryScreen)
#include "tst_history_screen.moc"

// The README's "A first sale", step by step as a newcomer follows it on a
// fresh install: the manager signs in, sets up the till in the settings
// (the card terminal as its list shows it, two printers on the print
// service), seats table T3, sends its dishes to the kitchen, takes a pick-up
// order and takes payment in cash and on the card terminal. The kitchen
// ticket and both receipts reach the print service and the drawer opens.
#include "e2e_test.h"
#include "message_dialog_probe.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "run_task.h"
#include "screen_probes.h"
#include "screens/app_root.h"
#include "screens/menu/menu_add_form.h"
#include "screens/menu/menu_header.h"
#include "screens/menu/menu_modifiers.h"
#include "screens/menu/menu_option_card.h"
#include "screens/menu/menu_screen.h"
#include "screens/menu/menu_weight_form.h"
#include "screens/order/kitchen_form.h"
#include "screens/order/order_bar.h"
#include "screens/order/order_screen.h"
#include "screens/order/print_button.h"
#include "screens/payment/payment_dojo.h"
#include "screens/payment/payment_form.h"
#include "screens/settings/settings_bar.h"
#include "screens/settings/settings_dojo.h"
#include "screens/settings/settings_printer.h"
#include "screens/settings/settings_printer_screen.h"
#include "screens/settings/settings_printers.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/settings_switch.h"
#include "screens/tables/floor_plan.h"
#include "screens/tables/table_item.h"
#include "screens/tables/tables_screen.h"
#include "widget/bar_back_button.h"
#include "widget/big_button.h"
#include "widget/dropdown_box.h"
#include "widget/form_dropdown.h"
#include "widget/numeric_pad.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/text_controller.h"

#include <QCheckBox>
#include <QFile>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace quelby;
using namespace quelby::test;

namespace {

// Whether the README's text (its line breaks as blanks) says this.
bool readmeSays(const QString &words)
{
    QFile readme(qEnvironmentVariable("QUELBY_TEST_SOURCE_DIR") + u"/README.md"_s);
    if (!readme.open(QIODevice::ReadOnly))
        return false;
    return QString::fromUtf8(readme.readAll()).simplified().contains(words);
}

const QString kTable3 = u"7a000000-0000-4000-8000-003000000003"_s;

} // namespace

class TestReadmeFirstSale : public E2eTest
{
    Q_OBJECT

    standin::StandinPrintService _printService;

    void setUp() override { QVERIFY(_printService.start()); }
    void tearDown() override { _printService.stop(); }

    QList<standin::ReceivedDocument> printed(bool kitchen)
    {
        QList<standin::ReceivedDocument> found;
        for (const standin::ReceivedDocument &document : _printService.log().documents()) {
            if (document.isKitchen == kitchen)
                found.append(document);
        }
        return found;
    }

    // Step 2: "Functions" → "Settings"; the card terminal; two printers on
    // the print service, the first for the kitchen, the second with the
    // drawer; back to the order list.
    void setUpTheTill()
    {
        _till->pickCardTerminal(kDemoCardTerminal);
        if (QTest::currentTestFailed())
            return;
        auto *settings = _till->page<SettingsScreen>();
        SettingsPrinters *printers = settings->printers();
        QTRY_VERIFY(!printers->isLoading());
        for (int i = 0; i < 2; ++i) {
            QTRY_VERIFY(printers->addButton()->isEnabled());
            tap(printers->addButton());
            QTRY_COMPARE(printers->printers().size(), i + 1);
        }
        // Switching the first one on opens the printer page with its form on;
        // the second one's form is switched on there.
        QTRY_VERIFY(printers->switchOf(1));
        tap(printers->switchOf(1));
        QTRY_COMPARE(_till->route(), routes::settingsPrinter);
        auto *page = _till->page<SettingsPrinterScreen>();
        QTRY_VERIFY(page->formOf(1) && page->formOf(1)->isLoaded() && page->formOf(1)->isOn());
        QTRY_VERIFY(page->formOf(2) && page->formOf(2)->isLoaded());
        SettingsPrinter *kitchen = page->formOf(1);
        SettingsPrinter *receipts = page->formOf(2);
        QVERIFY(!receipts->isOn() && !receipts->typeDropdown()->isEnabled());
        tap(receipts->toggle());
        QTRY_VERIFY(receipts->isOn() && receipts->typeDropdown()->isEnabled());
        for (SettingsPrinter *form : {kitchen, receipts}) {
            pickShown(form->typeDropdown(), u"Printer utility"_s);
            QTRY_VERIFY(!form->isBusy());
            QVERIFY(form->record().printer);
            QCOMPARE(form->record().printerType, PrinterType::utility);
            QCOMPARE(form->record().printerWifiPort, qint64(31127));
        }
        tap(kitchen->kitchenSwitch());
        QTRY_VERIFY(!kitchen->isBusy() && kitchen->record().isKitchen);
        bool station = false;
        for (QCheckBox *box : kitchen->stationBoxes()) {
            if (box->text() == u"Kitchen"_s) {
                box->click();
                station = true;
            }
        }
        QVERIFY(station);
        QTRY_VERIFY(!kitchen->isBusy());
        receipts->cashBoxCheck()->click();
        QTRY_VERIFY(!receipts->isBusy() && receipts->record().openCashBox);
        tap(page->bar()->backButton());
        QTRY_COMPARE(_till->route(), routes::settings);
        tap(_till->page<SettingsScreen>()->bar()->backButton());
        QTRY_COMPARE(_till->route(), routes::orders);

        // The print service of scripts/run listens on 31127; this test's
        // listens where it could, so both printers are pointed there.
        RestaurantProvider &restaurant = _till->run()->root->providers()->restaurant();
        for (PrinterSettings printer : runTask(restaurant.getPrinterConfig(true))) {
            printer.printerWifiPort = _printService.port();
            runTask(restaurant.savePrinterConfig(printer));
        }
    }

    // Step 3: T3 for two; a burger with bacon and 150 g of ham, sent to the
    // kitchen.
    QString seatT3AndSendToTheKitchen()
    {
        QString orderId;
        [&] {
            orderId = _till->seatAt(kTable3);
            QVERIFY(!orderId.isEmpty());
            OrderProvider *engine = _till->engine();

            QTRY_VERIFY(_till->menu());
            _till->tapCard(u"Mains"_s);
            _till->tapCard(u"Burger"_s);
            QTRY_VERIFY(shownChild<MenuAddForm>(_till->window()));
            MenuAddForm *modifiers = shownChild<MenuAddForm>(_till->window());
            QTRY_VERIFY(modifiers->modifiers());
            for (MenuOptionCard *card : modifiers->modifiers()->extraCards()) {
                if (card->options().entry.name == u"Bacon"_s)
                    tap(card);
            }
            QCOMPARE(modifiers->addButton()->text(), u"Add to the order"_s);
            tap(modifiers->addButton());
            QTRY_COMPARE(engine->options().size(), 1);
            tap(_till->menu()->header()->arrow());
            _till->tapCard(u"Deli"_s);
            _till->tapCard(u"Iberian ham (100 g)"_s);
            QTRY_VERIFY(shownChild<MenuWeightForm>(_till->window()));
            MenuWeightForm *weight = shownChild<MenuWeightForm>(_till->window());
            pressKeys(weight->pad(), {u"1"_s, u"5"_s, u"0"_s});
            QCOMPARE(weight->continueButton()->text(), u"Continue"_s);
            tap(weight->continueButton());
            QTRY_COMPARE(engine->items().size(), 2);

            PrintButton *kitchenButton = nullptr;
            for (PrintButton *button : _till->orderScreen()->findChildren<PrintButton *>()) {
                if (!button->isReceipt() && button->isVisible())
                    kitchenButton = button;
            }
            QVERIFY(kitchenButton);
            QTRY_VERIFY(!kitchenButton->button()->options().disabled);
            tap(kitchenButton->button());
            QTRY_VERIFY(shownChild<KitchenForm>(_till->window()));
            QCOMPARE(shownChild<KitchenForm>(_till->window())->confirmButton()->text(), u"Confirm"_s);
            tap(shownChild<KitchenForm>(_till->window())->confirmButton());
            QTRY_COMPARE_WITH_TIMEOUT(printed(true).size(), 1, kServerWaitMs);
            tap(_till->orderScreen()->bar()->backButton());
            QTRY_COMPARE(_till->route(), routes::orders);
        }();
        return orderId;
    }

private slots:
    void theStepsPrintTheTicketAndBothReceipts()
    {
        // 1. The cash shift's form shows and is opened as it stands.
        _till->signInFresh(u"manager@quelby.test"_s, u"manager-secret"_s, routes::orders);
        setUpTheTill();
        if (QTest::currentTestFailed())
            return;
        const QString table = seatT3AndSendToTheKitchen();
        if (QTest::currentTestFailed())
            return;
        const QString ticket = E2eService::rendering(printed(true).first().bytes);
        for (const QString &line : {u"Table: Dining room - T3"_s, u"1   Burger"_s, u"    > Bacon"_s,
                 u"1   Iberian ham 100 g"_s, u"150g"_s})
            QVERIFY2(ticket.contains(line), qPrintable(ticket));

        // 4. A pick-up order with a water.
        const QString pickUp
            = _till->takeOrder(u"Pick-up"_s, {{u"Drinks"_s, u"Water"_s}}, E2eTerminal::EndOn::list);
        QVERIFY(!pickUp.isEmpty());

        // 5. T3 in cash: the cash field tapped (what its tap calls: the
        // offscreen window takes no focus from a click), 50 typed on the
        // keypad, the change shown.
        _till->openOrder(table);
        PaymentForm *cash = _till->openPayment();
        QVERIFY(cash);
        QCOMPARE(cash->receiptChoice(), InvoicePrint::print);
        cash->focusField(PosPaymentMethod::cash);
        pressKeys(cash->keypad(), {u"5"_s, u"0"_s});
        QTRY_VERIFY2(cash->valid(), qPrintable(cash->field(PosPaymentMethod::cash)->text()));
        tap(cash->payButton());
        QTRY_VERIFY_WITH_TIMEOUT(MessageDialogProbe::isShown(), kServerWaitMs);
        QVERIFY2(MessageDialogProbe::texts().contains(u"Change 20.50"_s),
            qPrintable(MessageDialogProbe::texts().join(u" | "_s)));
        QVERIFY(MessageDialogProbe::press(u"OK"_s));
        QTRY_COMPARE(_till->route(), routes::orders);

        // 6. The pick-up order on the card terminal: the cash field tapped
        // and emptied, the card field tapped.
        _till->openOrder(pickUp);
        PaymentForm *card = _till->openPayment();
        QVERIFY(card);
        QCOMPARE(card->receiptChoice(), InvoicePrint::print);
        card->focusField(PosPaymentMethod::cash);
        for (int i = 0; i < 8 && !card->field(PosPaymentMethod::cash)->text().isEmpty(); ++i)
            card->backspacePressed();
        QCOMPARE(card->field(PosPaymentMethod::cash)->text(), QString());
        card->focusField(PosPaymentMethod::card);
        QTRY_VERIFY(card->valid());
        tap(card->payButton());
        // The terminal approves; "Continue" records the payment.
        QTRY_VERIFY_WITH_TIMEOUT(E2eTerminal::dojo(), kServerWaitMs);
        E2eTerminal::dojo()->setPollInterval(5);
        QTRY_COMPARE_WITH_TIMEOUT(E2eTerminal::dojo()->state(), u"pay_finish"_s, kServerWaitMs);
        QCOMPARE(E2eTerminal::dojo()->rightButton()->text(), u"Continue"_s);
        QVERIFY(readmeSays(u"tap \"Continue\" and the receipt prints"_s));
        _till->approveOnCardTerminal();
        QTRY_COMPARE_WITH_TIMEOUT(_till->route(), routes::orders, kServerWaitMs);

        // Both receipts; the drawer opened with the cash one only.
        QTRY_COMPARE_WITH_TIMEOUT(printed(false).size(), 2, kServerWaitMs);
        const QList<standin::ReceivedDocument> receipts = printed(false);
        QCOMPARE(E2eService::drawerPulses({receipts.at(0).bytes}), 1);
        QCOMPARE(E2eService::drawerPulses({receipts.at(1).bytes}), 0);
        QVERIFY(E2eService::rendering(receipts.at(0).bytes).contains(u"Change"_s));
        QVERIFY(E2eService::rendering(receipts.at(1).bytes).contains(u"Water"_s));
        QCOMPARE(printed(true).size(), 1);
    }
};

QTEST_MAIN(TestReadmeFirstSale)
#include "tst_readme_first_sale.moc"

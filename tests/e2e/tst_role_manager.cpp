// The manager's day after the cashier's sale, on two terminals of the demo
// restaurant that meet only through the stand-in server: the cashier's till
// takes a pick-up order paid partly in cash and partly on the card terminal;
// the manager's terminal, after its next synchronisation, finds the receipt
// in the history, prints a copy on the receipt printer and refunds the card
// payment on the terminal; the refund reaches the server, the cash payment
// stays paid.
#include "db/db.h"
#include "e2e_manager.h"
#include "e2e_terminal.h"
#include "e2e_test.h"
#include "providers/session_provider.h"
#include "run_task.h"
#include "screens/functions/functions_list.h"
#include "screens/history/history_list.h"
#include "screens/history/history_list_item.h"
#include "screens/history/history_receipt.h"
#include "screens/history/history_receipt_payment_row.h"
#include "screens/history/history_receipt_print.h"
#include "screens/history/history_screen.h"
#include "screens/login/login_screen.h"
#include "screens/payment/payment_form.h"
#include "widget/dialog_guard.h"
#include "widget/numeric_pad.h"
#include "widget/overlay_route.h"
#include "widget/route_names.h"
#include "widget/small_button.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;
using namespace quelby::test;

namespace {
const QString kCasaQuelby = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
} // namespace

class TestRoleManager : public E2eTest
{
    Q_OBJECT

    std::unique_ptr<E2eTerminal> _manager;

    // Two waters (4.00): 1.00 in cash, the rest on the card terminal.
    QString sellOnTheTill()
    {
        QString orderId;
        [&] {
            _till->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
            _till->chooseCardTerminal(kDemoCardTerminal);
            orderId = _till->takeOrder(u"Pick-up"_s, {{u"Drinks"_s, u"Water"_s}, {u"Drinks"_s, u"Water"_s}},
                E2eTerminal::EndOn::list);
            QVERIFY(!orderId.isEmpty());
            _till->openOrder(orderId);
            PaymentForm *form = _till->openPayment();
            QVERIFY(form);
            form->focusField(PosPaymentMethod::cash);
            pressKeys(form->keypad(), {u"1"_s});
            form->focusField(PosPaymentMethod::card);
            QTRY_VERIFY(form->valid());
            tap(form->payButton());
            _till->approveOnCardTerminal();
            QTRY_COMPARE_WITH_TIMEOUT(_till->route(), routes::orders, kServerWaitMs);
            // Handed over: off the list, into the receipt history.
            closePaidOrder(*_till, orderId);
            QTRY_VERIFY_WITH_TIMEOUT(_till->syncRound() && _service->paidOnServer(orderId), kSyncWaitMs);
        }();
        return orderId;
    }

    HistoryReceiptPaymentRow *cardRow(HistoryReceipt *receipt)
    {
        for (HistoryReceiptPaymentRow *row : receipt->paymentRows()) {
            if (row->invoice().paymentMethod == PosPaymentMethod::card)
                return row;
        }
        return nullptr;
    }

    void setUp() override { _manager = std::make_unique<E2eTerminal>(); }
    void tearDown() override { _manager.reset(); }

private slots:
    void findsPrintsAndRefundsTheCashiersSale()
    {
        // The manager's terminal is set up first: its receipt printer and
        // its card terminal; the shift she opened reaches the server.
        _manager->signInFresh(u"manager@quelby.test"_s, u"manager-secret"_s, routes::orders);
        _manager->setUpPrinters(_service->kitchen, _service->receipts);
        _manager->chooseCardTerminal(kDemoCardTerminal);
        _manager->backTo(routes::orders);
        QTRY_VERIFY_WITH_TIMEOUT(_manager->syncRound(), kSyncWaitMs);
        _manager->end();

        const QString orderId = sellOnTheTill();
        if (QTest::currentTestFailed())
            return;
        const QList<Row> invoices
            = runTask(DB::query(u"pos_invoice"_s, {.where = u"order_id = ?"_s, .whereArgs = {orderId}}));
        QCOMPARE(invoices.size(), 2);
        _till->end();

        // The manager's next round brings the sale; the history lists it.
        _manager->signInAgain(kDemoManager, routes::orders);
        QTRY_VERIFY_WITH_TIMEOUT(_manager->syncRound(), kSyncWaitMs);
        _manager->openFunction(FunctionsList::Tile::history);
        QTRY_COMPARE(_manager->route(), routes::history);
        auto *history = _manager->page<HistoryScreen>();
        QVERIFY(history);
        const auto rowOf = [history, &orderId]() -> HistoryListItem * {
            for (HistoryListItem *row : history->list()->rows()) {
                if (row->order().id == orderId)
                    return row;
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(), kServerWaitMs);
        tap(rowOf());
        HistoryReceipt *receipt = history->receipt();
        QTRY_COMPARE(receipt->shown(), HistoryReceipt::Shown::receipt);
        QTRY_COMPARE(receipt->paymentRows().size(), 2);

        // A copy on the receipt printer, with both payments.
        QCOMPARE(_service->receipts.documentCount(), 0);
        QTRY_VERIFY(receipt->printControl() && receipt->printControl()->button()->isEnabled());
        tap(receipt->printControl()->button());
        QTRY_COMPARE_WITH_TIMEOUT(_service->receipts.documentCount(), 1, kServerWaitMs);
        const QString copy = E2eService::rendering(_service->receipts.documents().first());
        for (const QString &text : {u"2   Water"_s, u"4.00"_s, u"3.00"_s, u"1.00"_s})
            QVERIFY2(copy.contains(text), qPrintable(copy));

        // The card payment refunded on the terminal: that payment is
        // cancelled, the cash one stays, and the order, no longer covered,
        // is open again with what the card paid due (the manager is told
        // before the refund).
        HistoryReceiptPaymentRow *card = cardRow(receipt);
        QVERIFY(card);
        QTRY_VERIFY2(
            card->offersRefund(), qPrintable(card->invoice().code + u" / "_s + card->invoice().txId));
        const QString cardInvoice = card->invoice().id;
        tap(card->refundButton());
        QTRY_VERIFY(DialogGuard::confirm().isSet());
        QStringList told;
        for (const QLabel *label : DialogGuard::confirm().route()->findChildren<QLabel *>())
            told.append(label->text());
        QVERIFY2(told.join(u'|').contains(u"This returns the whole card payment of "_s),
            qPrintable(told.join(u'|')));
        for (SmallButton *button : DialogGuard::confirm().route()->findChildren<SmallButton *>()) {
            if (button->text() == u"Yes"_s)
                tap(button);
        }
        _manager->approveOnCardTerminal();
        QTRY_VERIFY(cardRow(receipt) && cardRow(receipt)->invoice().status == InvoiceStatus::removed);
        QVERIFY(!cardRow(receipt)->offersRefund());

        QTRY_VERIFY_WITH_TIMEOUT(_manager->syncRound()
                && _service->record(u"invoices"_s, cardInvoice)->value(u"status"_s).toInt()
                    == enumCode(InvoiceStatus::removed),
            kSyncWaitMs);
        for (const Row &invoice : invoices) {
            const QString id = invoice.value(u"id"_s).toString();
            if (id == cardInvoice)
                continue;
            QCOMPARE(_service->record(u"invoices"_s, id)->value(u"status"_s).toInt(),
                enumCode(InvoiceStatus::paid));
        }
        QCOMPARE(
            _service->record(u"orders"_s, orderId)->value(u"status"_s).toInt(), enumCode(OrderStatus::isNew));
    }

    // The owner of several restaurants signs a till in to the second of
    // them, is let back in by the PIN he chose there, and signs the
    // terminal out: no restaurant of his leaves a terminal locked.
    void chainOwnerSignsInOnASecondRestaurantAndOut()
    {
        _till->signInFresh(u"chain@quelby.test"_s, u"chain-secret"_s, routes::orders, u"Casa Quelby"_s);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(SessionProvider::session()->restaurantId, kCasaQuelby);
        _till->end();
        _till->signInAgain(kChainOwner, routes::orders);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(SessionProvider::waiter()->id, kChainOwner);
        _till->openFunction(FunctionsList::Tile::signOut);
        QTRY_COMPARE_WITH_TIMEOUT(_till->route(), routes::login, kServerWaitMs);
        // Signed out: the sign-in asks for an e-mail again.
        auto *login = _till->page<LoginScreen>();
        QVERIFY(login);
        QTRY_COMPARE_WITH_TIMEOUT(login->step(), LoginScreen::kLogin, kServerWaitMs);
    }
};

QTEST_MAIN(TestRoleManager)
#include "tst_role_manager.moc"

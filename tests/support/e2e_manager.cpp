/*
 * Pays an order in cash and closes a paid one by pressing the same controls a cashier would. Both
 * steps start on the orders list, open the order there and wait to be back on the list, so they
 * can be run one after the other.
 */
#include "e2e_manager.h"

#include "e2e_terminal.h"
#include "message_dialog_probe.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "run_task.h"
#include "screen_probes.h"
#include "screens/app_root.h"
#include "screens/order/cart_footer.h"
#include "screens/order/order_screen.h"
#include "screens/payment/payment_dojo.h"
#include "screens/payment/payment_form.h"
#include "sync/sync_provider.h"
#include "widget/dialog_guard.h"
#include "widget/overlay_route.h"
#include "widget/route_names.h"
#include "widget/small_button.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby::test {

void payExactCash(E2eTerminal &terminal, const QString &orderId)
{
    terminal.openOrder(orderId);
    PaymentForm *form = terminal.openPayment();
    QVERIFY(form);
    form->focusField(PosPaymentMethod::cash);
    // No amount is typed: the form has to become valid with what it already holds.
    QTRY_VERIFY(form->valid());
    tap(form->payButton());
    // Payment ends either in a message dialog or straight on the list, so both are awaited;
    // waiting for the dialog alone would fail when there is none.
    QTRY_VERIFY_WITH_TIMEOUT(
        MessageDialogProbe::isShown() || terminal.route() == routes::orders, kServerWaitMs);
    if (MessageDialogProbe::isShown())
        QVERIFY(MessageDialogProbe::press(u"OK"_s));
    QTRY_COMPARE(terminal.route(), routes::orders);
}

void closePaidOrder(E2eTerminal &terminal, const QString &orderId)
{
    terminal.openOrder(orderId);
    CartFooter *footer = shownChild<CartFooter>(terminal.window());
    QVERIFY(footer);
    // The footer's main button also leads to payment, so the step waits until it stands for
    // closing and is enabled.
    QTRY_VERIFY(footer->mainIsClose() && footer->mainButton() && !footer->mainButton()->options().disabled);
    tap(footer->mainButton());
    QTRY_VERIFY(DialogGuard::confirm().isSet() || terminal.route() == routes::orders);
    if (OverlayRoute *dialog = DialogGuard::confirm().route()) {
        const QList<SmallButton *> buttons = dialog->findChildren<SmallButton *>();
        // The label is compared in its translated form, so the button is found in whichever
        // language the footer uses.
        const auto confirm = std::find_if(buttons.begin(), buttons.end(),
            [](const SmallButton *button) { return button->text() == CartFooter::tr("Continue"); });
        QVERIFY(confirm != buttons.end());
        tap(*confirm);
    }
    QTRY_COMPARE_WITH_TIMEOUT(terminal.route(), routes::orders, kServerWaitMs);
}

} // namespace quelby::test

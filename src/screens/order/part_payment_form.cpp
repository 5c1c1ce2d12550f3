/*
 * Lets the user tick units of an order and sends them on to the payment screen. The rows come from
 * a copy of the units taken at construction, and taps change `_selection`, from which refreshRows
 * sets the ticks. On save, isFull compares the selection with the engine's current units: a full
 * choice opens payment for the order itself, a partial one first awaits an invoice from the engine
 * and passes its id along.
 */
#include "screens/order/part_payment_form.h"

#include "helpers/async.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/order/split_texts.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/form_dialog_footer.h"
#include "widget/navigator.h"
#include "widget/payment_screen_arg.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

PartPaymentForm::PartPaymentForm(ProviderTree &providers, OrderProvider &engine, QWidget *parent)
    : QWidget(parent)
    , _engine(engine)
    , _units(OrderUnits::of(engine.singleOutItems()))
    , _proceed(new SmallButton({.action = [this] { fireAndForget(save(), u"PartPaymentForm _save"_s); },
          .style = BtnStyle::red,
          .fontSize = 18,
          .height = 48}))
{
    setObjectName(u"partPaymentForm"_s);
    // The rows below the fold are made after the form opens: the names are
    // read from the restaurant's own map then.
    const QMap<qint64, QString> *promoNames = &providers.restaurant().promoNames();
    // The list keeps references to `_units` and `_rows`, so both have to remain members of the
    // form. Rows of a later batch start unticked; the last callback brings them in line with the
    // selection.
    QScrollArea *scroll = unitRowList(
        _units, [this](const PosOrderItem &unit) { checkItem(unit); }, _rows,
        [promoNames](const PosOrderItem &unit) {
            return unit.promoId > 0 ? promoNames->value(unit.promoId) : QString();
        },
        [this] { refreshRows(); });
    _proceed->setObjectName(u"partPaymentProceed"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scroll, 1);
    column->addWidget(formFooter(_proceed));
    followLanguage(this, [this] { _proceed->setText(tr("Proceed to payment")); });
}

void PartPaymentForm::checkItem(const PosOrderItem &unit)
{
    _units.toggle(_selection, unit, 1);
    refreshRows();
}

void PartPaymentForm::refreshRows()
{
    _proceed->setDisabledFlag(_busy);
    for (UnitRow *row : std::as_const(_rows))
        row->setTicked(_selection.contains(row->key()));
}

// Asks the engine again instead of using `_units`, so a dish added since the form opened counts as
// not chosen. Options are skipped because toggle marks them with their owner, and a mark under
// either form of the unit key is accepted.
bool PartPaymentForm::isFull() const
{
    for (const PosOrderItem &unit : _engine.singleOutItems()) {
        if (!OrderUnits::isTopLevel(unit))
            continue;
        if (!_selection.contains(OrderProvider::unitKey(unit, true))
            && !_selection.contains(OrderProvider::unitKey(unit, false)))
            return false;
    }
    return true;
}

QCoro::Task<> PartPaymentForm::save()
{
    if (_busy)
        co_return;
    // Set before the first suspension, so a second tap during the request returns at once. It is
    // reset on failure alone, since the other paths close the form.
    _busy = true;
    refreshRows();
    const auto &order = _engine.order();
    PaymentScreenArg arg {
        .orderId = order ? order->id : QString(), .tableId = order ? order->tableId : QString()};
    // Looked up while the form is still in the widget tree, before it is dismissed, and held
    // weakly because the navigator may go during the wait.
    QPointer<Navigator> navigator(Navigator::of(this));
    if (isFull()) {
        dismissFormDialog(this);
        if (navigator)
            navigator->push(routes::payment, arg);
        co_return;
    }
    QPointer<PartPaymentForm> self(this);
    try {
        auto drafting = _engine.partPaymentInvoice(_selection.keys());
        arg.invoiceId = co_await std::move(drafting);
    } catch (const std::exception &e) {
        // Reported before the check on `self`, so a failure is still recorded when the form has
        // gone; the snack bar needs the form.
        const QString text = SplitTexts::report(u"PartPaymentForm"_s, u"_save"_s, e);
        if (self) {
            _busy = false;
            refreshRows();
            SnackBar::open(this, text);
        }
        co_return;
    }
    if (!self)
        co_return;
    dismissFormDialog(this);
    // An empty invoice id closes the form without opening payment.
    if (!arg.invoiceId.isEmpty() && navigator)
        navigator->push(routes::payment, arg);
}

} // namespace quelby

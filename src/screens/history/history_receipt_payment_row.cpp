/*
 * Shows one payment of a receipt and carries its Dojo refund from the button to the stored
 * cancellation. setInvoice stores the payment and refresh derives the labels, the tag and the
 * refund button from it. A refund runs through refund, askRefund, startRefund and, once the
 * terminal dialog reports success, cancelInvoice. The steps after refund are static and work from
 * a copied Refund whose QPointers go null when the row, the host or the history is destroyed, so
 * each pointer has to be tested again after a wait.
 */
#include "screens/history/history_receipt_payment_row.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "models/helpers/round_double.h"
#include "orders/engine_refusals.h"
#include "providers/history_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/payment/payment_dojo.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/points_line.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

QString money(double value, const QString &currency)
{
    return QString::number(value, 'f', 2) + u' ' + currency;
}

QLabel *rowLabel(QWidget *parent, int size = 16)
{
    auto *label = Theme::plainLabel(parent);
    label->setFont(Theme::font(size));
    Theme::setLabelColor(label, Theme::text);
    return label;
}

} // namespace

// The two change labels are created inside _changeRow, so that member has to stay declared before
// them in the class: members are initialised in declaration order, whatever the order of this
// list.
HistoryReceiptPaymentRow::HistoryReceiptPaymentRow(ProviderTree &providers, HistoryProvider &history,
    PosInvoice invoice, QString paymentName, QString currency, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _history(history)
    , _name(rowLabel(this))
    , _tag(rowLabel(this, 12))
    , _refund(new SmallButton({.text = u"X"_s,
                                  .action = [this] { refund(); },
                                  .style = BtnStyle::red,
                                  .fontSize = 14,
                                  .width = 48,
                                  .height = 40,
                                  .noSideSpace = true},
          this))
    , _amount(rowLabel(this))
    , _changeRow(new QWidget(this))
    , _changeLabel(rowLabel(_changeRow))
    , _changeAmount(rowLabel(_changeRow))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(_name);
    row->addWidget(_tag, 0, Qt::AlignVCenter);
    row->addWidget(new PointsLine(this), 1, Qt::AlignBottom);
    row->addWidget(_refund, 0, Qt::AlignVCenter);
    row->addWidget(_amount);
    column->addLayout(row);
    auto *change = new QHBoxLayout(_changeRow);
    change->setContentsMargins(0, 0, 0, 0);
    change->setSpacing(6);
    change->addWidget(_changeLabel);
    change->addWidget(new PointsLine(_changeRow), 1, Qt::AlignBottom);
    change->addWidget(_changeAmount);
    column->addWidget(_changeRow);
    _tag->setContentsMargins(6, 2, 6, 2);
    // Comes after the widgets exist, because it ends in refresh, which writes to them. A language
    // switch later calls refresh alone, as the stored payment is still valid and just the
    // translated texts change.
    setInvoice(invoice, paymentName, currency);
    followLanguage(this, [this] { refresh(); });
}

// Empty when no restaurant is loaded, when its dojoEnabled switch is off or when no
// "dojo_terminal" parameter is stored. An empty result is what withdraws the refund in
// offersRefund.
QString HistoryReceiptPaymentRow::terminalId(ProviderTree &providers)
{
    RestaurantProvider &restaurant = providers.restaurant();
    if (!restaurant.restaurant() || !restaurant.restaurant()->dojoEnabled)
        return {};
    const auto &params = restaurant.params();
    const auto it = params.find(u"dojo_terminal"_s);
    return it == params.end() ? QString() : it->value;
}

double HistoryReceiptPaymentRow::shownAmount(const PosInvoice &invoice)
{
    return invoice.handedOver();
}

void HistoryReceiptPaymentRow::setInvoice(
    const PosInvoice &invoice, const QString &paymentName, const QString &currency)
{
    _invoice = invoice;
    _paymentName = paymentName;
    _currency = currency;
    // The code "Dojo_abc" leaves the id "abc". A code without the prefix, or the bare prefix,
    // leaves an empty id, and offersRefund then answers false.
    _dojoId = invoice.code.startsWith(kDojoPrefix) ? invoice.code.mid(kDojoPrefix.size()) : QString();
    refresh();
}

// Being busy is deliberately no condition here: while a cancellation is recorded the button stays
// in place and is merely disabled by refresh.
bool HistoryReceiptPaymentRow::offersRefund() const
{
    return !terminalId(_providers).isEmpty() && !_dojoId.isEmpty() && _invoice.status == InvoiceStatus::paid;
}

void HistoryReceiptPaymentRow::refresh()
{
    _name->setText(_paymentName);
    QString tag;
    QColor tagColor = Theme::mainLight;
    if (_invoice.status == InvoiceStatus::paid) {
        tag = tr("Paid");
    } else if (_invoice.status == InvoiceStatus::removed) {
        tag = tr("Canceled");
        tagColor = Theme::red;
    }
    _tag->setText(tag);
    _tag->setVisible(!tag.isEmpty());
    _tag->setStyleSheet(
        u"QLabel { color: white; background: %1; border-radius: 4px; }"_s.arg(tagColor.name()));
    const bool offered = offersRefund();
    // Read before setVisible below overwrites it. isHidden reports the button's own flag, while
    // isVisible would also be false whenever the panel around it is not on screen.
    const bool wasOffered = !_refund->isHidden();
    _refund->setVisible(offered);
    _refund->setDisabledFlag(_busy);
    _amount->setText(money(shownAmount(_invoice), _currency));
    // A card payment, or a cash payment without change, hides the row. Its amount label is filled
    // in any case, which is why changeText tests the row and not the text.
    const bool change = _invoice.paymentMethod == PosPaymentMethod::cash && _invoice.change > 0;
    _changeRow->setVisible(change);
    _changeLabel->setText(tr("Change"));
    _changeAmount->setText(money(_invoice.change, _currency));
    // Emitted last, so that a listener finds the row already up to date, and only when the offer
    // differs from before; a mere change of amount or language stays silent.
    if (offered != wasOffered)
        emit refundOffered();
}

void HistoryReceiptPaymentRow::setBusy(bool busy)
{
    _busy = busy;
    refresh();
}

QString HistoryReceiptPaymentRow::nameText() const
{
    return _name->text();
}

QString HistoryReceiptPaymentRow::tagText() const
{
    return _tag->isHidden() ? QString() : _tag->text();
}

QString HistoryReceiptPaymentRow::amountText() const
{
    return _amount->text();
}

QString HistoryReceiptPaymentRow::changeText() const
{
    return _changeRow->isHidden() ? QString() : _changeAmount->text();
}

PaymentDojo *HistoryReceiptPaymentRow::refundDialog() const
{
    return _dialog;
}

// Turns away a second press at every stage: _asking covers the reading of the due amount, _dialog
// the open terminal dialog and _busy the recording of the cancellation.
void HistoryReceiptPaymentRow::refund()
{
    if (_busy || !offersRefund() || _dialog || _asking)
        return;
    // The refund is carried out with the payment's record and the history
    // provider, never through this row: the receipt panel rebuilds its rows
    // (a settings download, a width change) while a dialog is open.
    Refund refund {.providers = &_providers,
        .history = &_history,
        .invoice = _invoice,
        .dojoId = _dojoId,
        .host = Navigator::of(this),
        .row = this};
    // Set before the coroutine starts, because askRefund clears it and may run to its end before
    // fireAndForget returns; set afterwards, it could stay true and block later refunds.
    _asking = true;
    fireAndForget(askRefund(refund), u"HistoryReceiptPaymentRow _refund"_s);
}

// Takes the Refund by value so that the copy lives in the coroutine's frame; a reference to the
// local in refund would dangle after the first suspension.
QCoro::Task<> HistoryReceiptPaymentRow::askRefund(Refund refund)
{
    // A refund gives back the whole card payment: when that is more than
    // the surplus, the cashier is told what the order will ask again.
    double due = 0;
    // Tells a due amount of zero that was really read from the initial zero left by a failed read.
    // Without it an error would look like "nothing due" and the refund would start unannounced.
    bool read = false;
    try {
        if (refund.history) {
            auto reading = refund.history->dueAfterRefund(refund.invoice);
            due = co_await std::move(reading);
            read = true;
        }
    } catch (const std::exception &e) {
        loge(u"HistoryReceiptPaymentRow _refund error"_s, e);
    }
    HistoryReceiptPaymentRow *row = refund.row;
    if (row)
        row->_asking = false;
    // Nothing has started: a row rebuilt meanwhile offers the refund again.
    if (!row)
        co_return;
    if (!read) {
        SnackBar::open(row, tr("An error occured while recieving data"));
        co_return;
    }
    if (due > 0) {
        // For a payment shown as 50 with 30 due, the question names 50.00 and 30.00; with nothing
        // due the terminal dialog opens at once. The callback holds its own copy of the refund,
        // since this coroutine ends while the question is still open.
        confirmDialog(row,
            tr("This returns the whole card payment of %1; %2 will then be due")
                .arg(QString::number(shownAmount(refund.invoice), 'f', 2), QString::number(due, 'f', 2)),
            [refund] { startRefund(refund); });
        co_return;
    }
    startRefund(refund);
}

// Tests the row's state again, because it may have changed while the due amount was read or the
// question stood open. If the row is gone, the refund goes on with the host widget as its context.
void HistoryReceiptPaymentRow::startRefund(const Refund &refund)
{
    HistoryReceiptPaymentRow *row = refund.row;
    if (row && (row->_busy || !row->offersRefund() || row->_dialog))
        return;
    QWidget *context = row ? static_cast<QWidget *>(row) : refund.host.data();
    // Checked before the terminal is involved: without the history provider the returned money
    // could not be recorded as a cancelled payment.
    if (!context || !refund.history)
        return;
    const auto &place = refund.providers->restaurant().restaurant();
    // Only a refund the terminal confirmed cancels the payment: a declined,
    // cancelled or unreachable one leaves it paid and refundable.
    PaymentDojo::Options options {.dojoTerminalID = terminalId(*refund.providers),
        .payId = refund.dojoId,
        .orderId = {},
        .amount = 0,
        .tips = 0,
        .currency = {},
        .person = 0,
        .onSuccess =
            [refund](std::optional<PosInvoice>) {
                // Carries the whole refund and not just the row, so the cancellation is still
                // stored if the row has been rebuilt while the dialog was open.
                fireAndForget(cancelInvoice(refund), u"HistoryReceiptPaymentRow _cancelInvoice"_s);
            },
        .onFail =
            [row = refund.row](std::optional<PosInvoice>) {
                if (row)
                    row->setBusy(false);
            }};
    auto *dialog = new PaymentDojo(std::move(options),
        {.restaurantId = place ? place->id : QString(),
            .engine = nullptr,
            .clock = &refund.providers->clock()});
    if (row)
        row->_dialog = dialog;
    PaymentDojo::show(
        context, [] { return tr("Dojo refund"); }, dialog);
}

// Runs after the terminal has paid back, so whatever goes wrong here ends as a text in failure and
// not as an escaping exception. A lost history provider is thrown as a HandledException to take
// that same route.
QCoro::Task<> HistoryReceiptPaymentRow::cancelInvoice(Refund refund)
{
    if (refund.row)
        refund.row->setBusy(true);
    QString failure;
    try {
        if (!refund.history)
            throw HandledException(u"session_expired"_s);
        auto cancelling = refund.history->cancelInvoice(refund.invoice);
        co_await std::move(cancelling);
    } catch (const DatabaseException &e) {
        loge(u"HistoryReceiptPaymentRow _cancelInvoice DatabaseException"_s, e);
        failure = tr("An error occured while recieving data");
    } catch (const HandledException &e) {
        loge(u"HistoryReceipt _cancelInvoice error"_s, e);
        failure = e.code == u"invoice_not_found"_s
            ? tr("The terminal approved the refund, but its payment was not found: it is not recorded.")
            : refusalTextOr(e);
    } catch (const std::exception &e) {
        loge(u"HistoryReceipt _cancelInvoice error"_s, refusalCode(e));
        failure = refusalTextOr(e);
    }
    // The row is looked up anew after the wait. This repaints it from its stored payment, which is
    // not changed here; the "Canceled" tag appears when setInvoice brings the updated one.
    if (refund.row)
        refund.row->setBusy(false);
    // The terminal gave the money back: a failure to record it is told
    // even when the row that asked is gone.
    if (failure.isEmpty())
        co_return;
    if (QWidget *where = refund.row ? static_cast<QWidget *>(refund.row) : refund.host.data())
        SnackBar::open(where, failure);
}

} // namespace quelby

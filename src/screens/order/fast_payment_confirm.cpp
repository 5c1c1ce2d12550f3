/*
 * Asks for and carries out a payment by card or in cash, or a close without payment, inside a form
 * dialog. confirm() leads to close() or pay(); with a card terminal set, pay() first opens the
 * terminal, whose success calls pay() again to record the money. What follows a recorded payment
 * or close works on a Paid value: followRecorded() sees to the lock and the lists, afterPayment()
 * to the receipt or drawer, and back() leaves the screen. While _busy is set no second run starts,
 * and the coroutines check a guarded pointer after a wait because the dialog may be gone by then.
 */
#include "screens/order/fast_payment_confirm.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "models/helpers/round_double.h"
#include "models/payment_method_amounts.h"
#include "orders/order_provider.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/order/next_bar_order.h"
#include "screens/order/order_failure.h"
#include "screens/order/order_printing.h"
#include "screens/payment/payment_dojo.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/form_dialog_footer.h"
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/order_screen_arg.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/tables_screen_arg.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// One close reason: a dot (red while chosen) and its label.
class ReasonRow : public QAbstractButton
{
public:
    ReasonRow(const QString &label, bool chosen)
        : _chosen(chosen)
    {
        setText(label);
        setFont(Theme::font(16));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    bool chosen() const { return _chosen; }
    // The 60 covers what paintEvent() keeps free beside the text: 50 on the left for the dot and 8
    // on the right.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 60, 48}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // In a row 48 high the ring runs from 14 to 34, centred; the inset of 5 on each side below
        // makes the filled dot 10 wide.
        const QRectF dot(16, height() / 2.0 - 10, 20, 20);
        p.setPen(QPen(_chosen ? Theme::red : Theme::grey, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(dot);
        if (_chosen) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::red);
            p.drawEllipse(dot.adjusted(5, 5, -5, -5));
        }
        p.setPen(Theme::text);
        p.drawText(rect().adjusted(50, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    // Fixed for the row's life: another choice makes new rows through buildReasons().
    bool _chosen;
};

} // namespace

FastPaymentConfirm::FastPaymentConfirm(AppContext &context, ProviderTree &providers, OrderProvider &engine,
    PosPaymentMethod method, bool close, qint64 person, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _engine(engine)
    , _method(method)
    , _close(close)
    , _person(person)
    , _question(Theme::label(QString(), 17, Theme::text))
    , _reasonsHost(new QWidget)
    , _reasonsColumn(new QVBoxLayout(_reasonsHost))
    , _confirm(new SmallButton(
          {.action = [this] { confirm(); }, .style = BtnStyle::red, .fontSize = 18, .height = 48}))
{
    setObjectName(u"fastPaymentConfirm"_s);
    // This is the amount the cashier agrees to. It is kept, not read again at each use, so that
    // amountChanged() can tell when the order has moved away from it.
    _amount = engine.amountToPay(person);
    // A card charge the terminal approved that no payment recorded yet (the
    // recording failed and the cashier left, or the program stopped): this
    // payment records it and never charges the card again.
    if (method == PosPaymentMethod::card && !close) {
        _terminalInvoice = engine.approvedCardCharge(person);
        if (_terminalInvoice) {
            // The whole charge counts, tips included: an invoice of 20.00 with 2.50 in tips is
            // shown and recorded as 22.50, whatever the order asks now.
            _amount = roundDouble(_terminalInvoice->amount + _terminalInvoice->tips);
            // The charge belongs to the share it was made for, which may not be the one selected.
            // If the order no longer has that part, the person passed in stays.
            if (engine.parts().contains(_terminalInvoice->person))
                _person = _terminalInvoice->person;
        }
    }
    _question->setWordWrap(true);
    _question->setAlignment(Qt::AlignCenter);
    // The question and the reasons take the same place in the column, and only one of them shows
    // for the dialog's life.
    _question->setVisible(!close);
    _reasonsHost->setVisible(close);
    _reasonsColumn->setContentsMargins(8, 4, 8, 4);
    _reasonsColumn->setSpacing(0);
    _confirm->setObjectName(u"fastPaymentConfirmButton"_s);
    auto *footerRow = new QWidget;
    auto *footerLayout = new QHBoxLayout(footerRow);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->addWidget(_confirm);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_question, 1);
    column->addWidget(_reasonsHost, 1);
    column->addWidget(new FormDialogFooter(footerRow, 62));
    // The constructor sets the texts nowhere else, so the first display depends on this callback
    // as much as a change of language does.
    followLanguage(this, [this] {
        showQuestion();
        _confirm->setText(tr("Confirm"));
        buildReasons();
    });
}

void FastPaymentConfirm::showQuestion()
{
    const auto &place = _providers.restaurant().restaurant();
    const QString currency = place ? place->currency : QString();
    // Adding 0.0 turns a negative zero into a plain one, which would otherwise print as "-0.00".
    _question->setText(tr("Are you sure you wish to pay ") + QString::number(_amount + 0.0, 'f', 2) + u' '
        + currency + (_method == PosPaymentMethod::card ? tr(" with card?") : tr(" with cash?")));
}

bool FastPaymentConfirm::amountChanged()
{
    // A card the terminal already took is recorded as it was taken.
    if (_terminalInvoice)
        return false;
    // With 25.00 confirmed and 27.50 due now, the question changes to 27.50 and true tells the
    // caller to stop until Confirm is tapped again. A difference that rounds to zero is only
    // floating-point residue and is passed over.
    const double now = _engine.amountToPay(_person);
    if (roundDouble(now - _amount) == 0)
        return false;
    // What is due changed while the question was up (another till's change
    // reached the order): the new amount is shown and asked for again.
    _amount = now;
    showQuestion();
    return true;
}

bool FastPaymentConfirm::onBarTable(const QString &tableId) const
{
    const auto &tables = _providers.restaurant().tableMap();
    const auto table = tables.constFind(tableId);
    // An empty or unknown table id counts as no bar table; the end test has to come before the
    // entry is read.
    return !tableId.isEmpty() && table != tables.cend() && table->enableBarMode;
}

QList<OrderCloseReason> FastPaymentConfirm::reasons() const
{
    QList<OrderCloseReason> list {
        OrderCloseReason::guestLeft, OrderCloseReason::onTheHouse, OrderCloseReason::waiterMistake};
    const auto &order = _engine.order();
    // The closed cash shift is a reason only at a bar table; back() then opens no next order
    // there.
    if (order && onBarTable(order->tableId))
        list.append(OrderCloseReason::shiftClosed);
    return list;
}

void FastPaymentConfirm::buildReasons()
{
    if (!_close)
        return;
    // takeAt() hands over the layout item but deleting the item leaves its widget alive, so both
    // are deleted. The stretch at the end has no widget.
    while (QLayoutItem *item = _reasonsColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (OrderCloseReason reason : reasons()) {
        QString label;
        switch (reason) {
        case OrderCloseReason::guestLeft:
            label = tr("Guest left");
            break;
        case OrderCloseReason::onTheHouse:
            label = tr("On the house");
            break;
        case OrderCloseReason::waiterMistake:
            label = tr("Waiter's mistake");
            break;
        default:
            label = tr("Cash shift closed");
            break;
        }
        auto *row = new ReasonRow(label, reason == _reason);
        row->setObjectName(u"closeReason_%1"_s.arg(enumCode(reason)));
        connect(row, &QAbstractButton::clicked, this, [this, reason] { onCloseReasonChanged(reason); });
        _reasonsColumn->addWidget(row);
    }
    _reasonsColumn->addStretch(1);
}

void FastPaymentConfirm::onCloseReasonChanged(OrderCloseReason reason)
{
    if (_reason == reason)
        return;
    _reason = reason;
    buildReasons();
}

void FastPaymentConfirm::refresh()
{
    _confirm->setDisabledFlag(_busy);
}

QString FastPaymentConfirm::terminalId() const
{
    // An empty id makes pay() record the payment without opening a terminal. That is the result
    // for cash, for a place without the terminal service, and for a till with no terminal set.
    if (_method != PosPaymentMethod::card)
        return {};
    RestaurantProvider &restaurant = _providers.restaurant();
    const auto &place = restaurant.restaurant();
    if (!place || !place->dojoEnabled)
        return {};
    return restaurant.params().value(u"dojo_terminal"_s).value;
}

void FastPaymentConfirm::confirm()
{
    if (_busy)
        return;
    if (_close) {
        fireAndForget(close(), u"FastPaymentConfirm _close"_s);
        return;
    }
    // A card the terminal already took is only recorded again.
    if (_terminalInvoice) {
        // The empty terminal id keeps pay() out of its terminal branch, so the charge is recorded
        // and not made again.
        fireAndForget(pay(_terminalInvoice, {}), u"FastPaymentConfirm _pay"_s);
        return;
    }
    fireAndForget(pay(std::nullopt, terminalId()), u"FastPaymentConfirm _pay"_s);
}

void FastPaymentConfirm::openTerminal(const QString &terminal)
{
    const auto &order = _engine.order();
    const auto &place = _providers.restaurant().restaurant();
    QPointer<FastPaymentConfirm> self(this);
    // The callbacks hold only the guarded pointer, since the dialog may be closed while the
    // terminal is at work.
    PaymentDojo::Options options {.dojoTerminalID = terminal,
        .payId = {},
        .orderId = order ? order->id : QString(),
        .amount = _amount,
        .tips = 0,
        .currency = place ? place->currency : QString(),
        .person = _person,
        .onSuccess =
            [self](std::optional<PosInvoice> invoice) {
                if (!self)
                    return;
                // Kept before the recording starts: if that fails, the next tap on Confirm finds
                // the charge here and records it instead of charging the card again.
                if (invoice)
                    self->_terminalInvoice = invoice;
                fireAndForget(self->pay(invoice, {}), u"FastPaymentConfirm _pay"_s);
            },
        .onFail =
            [self](std::optional<PosInvoice>) {
                // Nothing was paid, so only the confirmation closes and the order stays on screen.
                if (self)
                    fireAndForget(self->back(false), u"FastPaymentConfirm _back"_s);
            }};
    auto *dojo = new PaymentDojo(std::move(options),
        {.restaurantId = place ? place->id : QString(), .engine = &_engine, .clock = &_providers.clock()});
    PaymentDojo::show(
        this, [] { return tr("Dojo payment"); }, dojo);
}

void FastPaymentConfirm::failed(const QString &text)
{
    // Makes Confirm tappable again, so the same step can be tried once more from the open dialog.
    _busy = false;
    refresh();
    SnackBar::open(this, text);
}

QCoro::Task<bool> FastPaymentConfirm::resolveEarlierAttempt()
{
    // The terminal has not ended an earlier card payment of this order: it is
    // asked first, and no second charge starts beside it.
    QPointer<FastPaymentConfirm> self(this);
    const auto &order = _engine.order();
    const QString orderId = order ? order->id : QString();
    // The due of the whole order is compared, not this share's, so an earlier payment for another
    // person is noticed too.
    const double due = _engine.totalDue();
    _busy = true;
    refresh();
    try {
        auto resolving = _engine.resolveCardAttempts(orderId);
        co_await std::move(resolving);
    } catch (const std::exception &e) {
        // A failure ends nothing by itself: whether the engine still holds an unresolved attempt
        // decides below.
        OrderFailure::report(u"FastPaymentConfirm"_s, u"_resolveCardAttempts"_s, e);
    }
    if (!self)
        co_return false;
    // Released before returning, because pay() goes on to the terminal without the flag and its
    // later call from the terminal's success would be turned away by it.
    _busy = false;
    refresh();
    if (_engine.unresolvedCardAttempt()) {
        SnackBar::open(this, AppLocalizations::current().payError(u"card_attempt_open"_s));
        co_return false;
    }
    // The terminal took that payment: what is due changed, and the cashier
    // sees it on the order before paying again.
    if (!_engine.order() || _engine.order()->id != orderId || roundDouble(_engine.totalDue() - due) != 0) {
        // If 40.00 was due before and 15.00 is due now, the earlier attempt brought in 25.00; the
        // open question no longer fits, so it closes and pay() stops.
        dismissFormDialog(this);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> FastPaymentConfirm::pay(std::optional<PosInvoice> dojoInvoice, QString dojoTerminalID)
{
    if (_busy)
        co_return;
    // This method runs twice for a terminal payment: first with the terminal's id, to charge, then
    // from openTerminal() without it, to record. Cash and a card without a terminal go straight to
    // the recording.
    if (!dojoTerminalID.isEmpty() && _method == PosPaymentMethod::card) {
        if (_engine.unresolvedCardAttempt()) {
            auto asking = resolveEarlierAttempt();
            if (!co_await std::move(asking))
                co_return;
        }
        // The terminal charges the amount the order asks now, never the one
        // shown when the question opened.
        if (amountChanged())
            co_return;
        openTerminal(dojoTerminalID);
        co_return;
    }
    _busy = true;
    refresh();
    // What the payment leads to is kept apart from this dialog, which may
    // be gone once the money is recorded.
    const auto &order = _engine.order();
    Paid paid {.providers = &_providers,
        .engine = &_engine,
        .orderId = order ? order->id : QString(),
        .tableId = order ? order->tableId : QString(),
        .method = _method,
        .person = _person};
    auto *orders = _providers.dependent<OrdersProvider>();
    const QString userId = orders && orders->waiter() ? orders->waiter()->id : QString();
    PaymentMethodAmounts payments;
    payments.set(_method, _amount);
    // The engine weighs the amount confirmed against the order as it stands
    // when the payment has its turn.
    PaymentExtras extras;
    // The confirmed amount is a condition only while no money has moved. A charge the terminal has
    // taken must be recorded even if the order's due has changed since, so no condition is set for
    // it.
    if (!dojoInvoice)
        extras.confirmedDue = _amount;
    QPointer<FastPaymentConfirm> self(this);
    try {
        auto paying = _engine.payOrder(payments, dojoInvoice, QString(),
            _providers.restaurant().paymentTypes(), _person, 0, userId, extras);
        paid.status = co_await std::move(paying);
    } catch (const std::exception &e) {
        // This refusal is no error to the cashier: nothing was recorded, and the dialog stays open
        // with the new amount for another Confirm.
        if (QString::fromUtf8(e.what()) == u"amount_changed"_s) {
            logi(u"FastPaymentConfirm _pay: the amount due changed before the payment"_s);
            if (self) {
                self->_busy = false;
                self->refresh();
                self->amountChanged();
            }
            co_return;
        }
        QString text = OrderFailure::report(u"FastPaymentConfirm"_s, u"_pay"_s, e);
        // The database text is ready to show; any other result is passed through payError() to get
        // its wording.
        if (text != OrderFailure::databaseText())
            text = AppLocalizations::current().payError(text);
        if (self)
            self->failed(text);
        co_return;
    }
    // The charge is now recorded and must not be offered for recording again. _busy stays set
    // after a success, so Confirm remains off while printing is queued and the dialog leaves.
    if (self)
        self->_terminalInvoice.reset();
    const bool orderPaid = paid.status == OrderStatus::paid;
    const QString tableId = paid.tableId;
    // The follow-ups run with or without the dialog; only the leaving needs it, and does nothing
    // once it is gone.
    afterPayment(paid, [self, orderPaid, tableId] {
        if (self)
            fireAndForget(self->back(orderPaid, tableId), u"FastPaymentConfirm _back"_s);
    });
}

// Clearing the lock names no order and the receipt is made from the order held, so after the
// engine has moved to another order both would hit the wrong one.
bool FastPaymentConfirm::stillOpen(const Paid &paid)
{
    const auto &order = paid.engine->order();
    if (order && order->id == paid.orderId)
        return true;
    logd(u"FastPaymentConfirm: the engine left the order before its follow-ups"_s);
    return false;
}

void FastPaymentConfirm::followRecorded(const Paid &paid, bool closed, bool tables)
{
    if (closed && stillOpen(paid))
        fireAndForget(paid.engine->clearOrderLock(), u"FastPaymentConfirm clearOrderLock"_s);
    auto *orders = paid.providers->dependent<OrdersProvider>();
    if (!orders)
        return;
    // None of these reloads is waited for, so a slow list does not hold up the receipt or the way
    // out.
    fireAndForget(orders->getOrders(true), u"FastPaymentConfirm getOrders"_s);
    fireAndForget(orders->getOrdersCounts(), u"FastPaymentConfirm getOrdersCounts"_s);
    fireAndForget(orders->getOrdersCountsByType(), u"FastPaymentConfirm getOrdersCountsByType"_s);
    // A share's payment leaves the guests at the table, so occupancy is read again only when the
    // order is closed.
    if (closed && tables)
        fireAndForget(orders->getTablesOccupied(), u"FastPaymentConfirm getTablesOccupied"_s);
}

// Every path uses the leaving callback once: it is either handed to one print queue or called
// here. A new path must do the same, or the dialog stays open with Confirm switched off.
void FastPaymentConfirm::afterPayment(const Paid &paid, std::function<void()> leaving)
{
    ProviderTree &providers = *paid.providers;
    RestaurantProvider &restaurant = providers.restaurant();
    const bool orderPaid = paid.status == OrderStatus::paid;
    followRecorded(paid, orderPaid, !paid.tableId.isEmpty());
    const QList<PrinterSettings> receiptPrinters = OrderPrinting::receiptPrinters(restaurant);
    const bool drawer = paid.method == PosPaymentMethod::cash && restaurant.getPrinterToOpenCashBox();
    // One person's share paid: the order stays open and gets no receipt.
    if (paid.person != 0 && !orderPaid) {
        // With person 2 of 4 paid, cash still needs the drawer. The share that brings the order to
        // paid does not come here and goes on to the final receipt.
        if (drawer)
            OrderPrinting::queueCashDrawers(providers, receiptPrinters, paid.orderId, std::move(leaving));
        else
            leaving();
        return;
    }
    const auto &place = restaurant.restaurant();
    // Without the experimental settings final receipts are allowed.
    const bool noFinalReceipt = place && place->experimental && place->experimental->noFinalReceipt;
    // The receipt is made of the order the engine holds: only while that is
    // still the order paid.
    if (!receiptPrinters.isEmpty() && !noFinalReceipt && stillOpen(paid)) {
        // For cash the receipt's printing opens the drawer.
        OrderPrinting::queueFinalReceipts(providers, *paid.engine, receiptPrinters, std::move(leaving));
        return;
    }
    // Reached for cash when no final receipt is queued, whose printing would have opened the
    // drawer.
    if (drawer) {
        OrderPrinting::queueCashDrawers(providers, receiptPrinters, paid.orderId, std::move(leaving));
        return;
    }
    leaving();
}

QCoro::Task<> FastPaymentConfirm::close()
{
    if (_busy)
        co_return;
    _busy = true;
    refresh();
    // Copied before the wait, because the dialog holding the choice may be gone when the close is
    // done.
    const OrderCloseReason reason = _reason;
    const auto &order = _engine.order();
    const Paid closed {.providers = &_providers,
        .engine = &_engine,
        .orderId = order ? order->id : QString(),
        .tableId = order ? order->tableId : QString(),
        .method = _method,
        .person = 0,
        .status = OrderStatus::paid};
    QPointer<FastPaymentConfirm> self(this);
    try {
        auto closing = _engine.closeOrderWithoutPayment(reason);
        co_await std::move(closing);
    } catch (const std::exception &e) {
        const QString text = OrderFailure::report(u"FastPaymentConfirm"_s, u"_close"_s, e);
        if (self)
            self->failed(text);
        co_return;
    }
    // The order's lock and the lists follow the close, with or without this
    // dialog.
    followRecorded(closed, true, true);
    if (!self)
        co_return;
    // For a closed shift the last argument keeps back() from opening another order on the bar
    // table.
    auto leaving = self->back(true, closed.tableId, reason == OrderCloseReason::shiftClosed);
    co_await std::move(leaving);
}

QCoro::Task<> FastPaymentConfirm::back(bool paid, QString tableId, bool shiftClosed)
{
    QPointer<FastPaymentConfirm> self(this);
    // Also the way out after one person's share: the order is still open, so its screen stays
    // beneath the dialog.
    if (!paid) {
        dismissFormDialog(this);
        co_return;
    }
    NextBarOrder next;
    // A bar table goes straight on to its next order, unless the shift was closed.
    if (!shiftClosed && onBarTable(tableId)) {
        auto opening = openNextBarOrder(_providers, _engine, tableId, u"FastPaymentConfirm"_s, this);
        next = co_await std::move(opening);
        if (!self)
            co_return;
    }
    const QString newOrderId = next.id;
    // No id means that no next order was asked for or that opening one failed; both lead to the
    // tables or the order list, and only a failure adds a message.
    if (newOrderId.isEmpty()) {
        const auto &config = _providers.restaurant().posConfig();
        const bool tables = config && config->showFloorPlan && config->tableRedirect;
        // Looked up before the dialog is dismissed, because the search starts from this widget.
        // The message and the change of page then use the navigator, not the dialog.
        Navigator *navigator = Navigator::of(this);
        dismissFormDialog(this);
        if (!navigator)
            co_return;
        // The payment or close is recorded: the dialog goes as after any
        // other, and the cashier learns that the table has no next order.
        if (next.failed)
            SnackBar::open(navigator, nextBarOrderFailedText());
        if (tables)
            fireAndForget(NavigatorHelper::clearStackAndGo(navigator, routes::tables, TablesScreenArg {}),
                u"FastPaymentConfirm _back"_s);
        else
            fireAndForget(
                NavigatorHelper::clearStackAndGo(navigator, routes::orders), u"FastPaymentConfirm _back"_s);
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    dismissFormDialog(this);
    // The next order takes the place of the finished one and keeps its table.
    if (navigator)
        navigator->replace(routes::order, OrderScreenArg {.id = newOrderId, .tableId = tableId});
}

} // namespace quelby

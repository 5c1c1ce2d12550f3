#pragma once

#include "models/pos_enums.h"
#include "models/pos_invoice.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quelby {

class AppContext;
class OrderProvider;
class ProviderTree;
class SmallButton;

// The dialog of one-tap payment: asks to confirm paying the amount due (or
// the selected person's share) by card or in cash, or to close the order
// without payment for a reason; then pays or closes through the order
// engine, queues the receipts or opens the cash drawer, and leaves the order
// (into a new order on a bar-mode table).
//
// Once the card terminal has taken the card, its invoice is kept until the
// payment is recorded: a failed recording followed by "Confirm" records it
// again and never charges the card a second time.
class FastPaymentConfirm : public QWidget
{
    Q_OBJECT
public:
    FastPaymentConfirm(AppContext &context, ProviderTree &providers, OrderProvider &engine,
        PosPaymentMethod method, bool close, qint64 person, QWidget *parent = nullptr);

    double amount() const { return _amount; }
    bool busy() const { return _busy; }
    OrderCloseReason closeReason() const { return _reason; }
    const std::optional<PosInvoice> &terminalInvoice() const { return _terminalInvoice; }
    // The close reasons offered, in order.
    QList<OrderCloseReason> reasons() const;
    SmallButton *confirmButton() const { return _confirm; }
    QLabel *question() const { return _question; }

    void confirm();
    void onCloseReasonChanged(OrderCloseReason reason);
    QCoro::Task<> pay(std::optional<PosInvoice> dojoInvoice, QString dojoTerminalID);
    QCoro::Task<> close();

private:
    QString terminalId() const;
    bool onBarTable(const QString &tableId) const;
    void openTerminal(const QString &terminal);
    // A payment or close the engine recorded, and where it came from.
    struct Paid
    {
        ProviderTree *providers;
        OrderProvider *engine;
        QString orderId;
        QString tableId;
        PosPaymentMethod method;
        qint64 person;
        OrderStatus status = OrderStatus::isNew;
    };
    // What follows a recorded payment or close: the order's lock given back,
    // the lists asked again, the receipts or the drawer queued. It runs
    // whether or not this dialog is still there; `leaving` (guarded by the
    // caller) runs once the printing was handled.
    static void afterPayment(const Paid &paid, std::function<void()> leaving);
    // The lists asked again; once the order is closed (paid in full or
    // closed without payment) also its lock given back and, with `tables`,
    // the occupied tables.
    static void followRecorded(const Paid &paid, bool closed, bool tables);
    // True while the engine still holds the order paid.
    static bool stillOpen(const Paid &paid);
    QCoro::Task<> back(bool paid, QString tableId = {}, bool shiftClosed = false);
    // Asks the terminal about the order's unended card payment; true when
    // none is left and what is due stayed the same, so a new one may start.
    QCoro::Task<bool> resolveEarlierAttempt();
    void failed(const QString &text);
    void showQuestion();
    // Reads what the order asks now; when it is not the amount shown, shows
    // it instead and answers true: nothing is paid of the old amount.
    bool amountChanged();
    void buildReasons();
    void refresh();

    AppContext &_context;
    ProviderTree &_providers;
    OrderProvider &_engine;
    PosPaymentMethod _method;
    bool _close;
    qint64 _person;
    double _amount = 0;
    OrderCloseReason _reason = OrderCloseReason::guestLeft;
    bool _busy = false;
    std::optional<PosInvoice> _terminalInvoice;
    QLabel *_question;
    QWidget *_reasonsHost;
    QVBoxLayout *_reasonsColumn;
    SmallButton *_confirm;
};

} // namespace quelby

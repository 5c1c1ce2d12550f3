#pragma once

#include "models/pos_invoice.h"
#include "screens/payment/payment_dojo.h"

#include <QCoroTask>

#include <QPointer>
#include <QWidget>

class QLabel;

namespace quelby {

class HistoryProvider;
class ProviderTree;
class SmallButton;

// One payment of the receipt: its type, "Paid" or "Canceled", a dotted
// leader and the amount with change and tips; a cash payment with change
// adds a "Change" row. A paid card payment taken on the card terminal offers
// its refund ("X"): once the terminal confirms it, the payment is cancelled.
class HistoryReceiptPaymentRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QStringView kDojoPrefix = u"Dojo_";

    HistoryReceiptPaymentRow(ProviderTree &providers, HistoryProvider &history, PosInvoice invoice,
        QString paymentName, QString currency, QWidget *parent = nullptr);

    // A reload of the receipt brings the payment again; the row keeps its state.
    void setInvoice(const PosInvoice &invoice, const QString &paymentName, const QString &currency);
    const PosInvoice &invoice() const { return _invoice; }

    // The terminal of the restaurant's card-terminal switch, or empty.
    static QString terminalId(ProviderTree &providers);
    // The amount shown: the amount, the change of a cash payment, the tips.
    static double shownAmount(const PosInvoice &invoice);

    bool offersRefund() const;
    bool isBusy() const { return _busy; }
    QString dojoPaymentId() const { return _dojoId; }
    SmallButton *refundButton() const { return _refund; }
    // The dialog of a refund under way, if any.
    PaymentDojo *refundDialog() const;
    QString nameText() const;
    QString tagText() const;
    QString amountText() const;
    // Empty without a change row.
    QString changeText() const;

    // Starts the refund on the card terminal.
    void refund();

signals:
    // Whether the refund is offered may have changed.
    void refundOffered();

private:
    // What a refund is carried out with once asked for: the row only shows
    // its course while it exists.
    struct Refund
    {
        ProviderTree *providers = nullptr;
        QPointer<HistoryProvider> history;
        PosInvoice invoice;
        QString dojoId;
        QPointer<QWidget> host; // where the outcome is told when the row is gone
        QPointer<HistoryReceiptPaymentRow> row;
    };
    // What the order asks again after the refund, read as stored; the
    // cashier is told it before the refund starts.
    static QCoro::Task<> askRefund(Refund refund);
    // The refund itself, once the cashier knows what it gives back.
    static void startRefund(const Refund &refund);
    void refresh();
    static QCoro::Task<> cancelInvoice(Refund refund);
    void setBusy(bool busy);

    ProviderTree &_providers;
    HistoryProvider &_history;
    PosInvoice _invoice;
    QString _paymentName;
    QString _currency;
    QString _dojoId;
    bool _busy = false;
    bool _asking = false; // what the refund gives back is being read
    QLabel *_name;
    QLabel *_tag;
    SmallButton *_refund;
    QLabel *_amount;
    QWidget *_changeRow;
    QLabel *_changeLabel;
    QLabel *_changeAmount;
    QPointer<PaymentDojo> _dialog;
};

} // namespace quelby

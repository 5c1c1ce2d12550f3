#pragma once

#include "models/pos_invoice.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QTimer;

namespace quelby {

class Clock;
class Loader;
class OrderProvider;
class SmallButton;

// The body of the blocking dialog through which a card is charged or
// refunded on a card terminal, relayed by the server. It starts the
// transaction when first shown, then asks for its status once a second with
// never more than one status request out, asks the cashier the terminal's
// questions (signature, result by hand), and ends only through one of its
// buttons, which first hands the outcome to the opener and then closes the
// dialog. A payment's card invoice is stored as soon as the server answers
// the charge, before the card's outcome is known, as no money yet; the
// terminal's approval (or the cashier's word that the terminal approved) is
// stored the moment it is known, and a decline or a cashier giving up marks
// the invoice as never paid.
//
// A refund counts only when the terminal itself confirms it: its failure
// states offer "Close", never going on without the terminal.
class PaymentDojo : public QWidget
{
    Q_OBJECT
public:
    using Result = std::function<void(std::optional<PosInvoice>)>;
    struct Options
    {
        QString dojoTerminalID {};
        QString payId {}; // empty: a payment; otherwise the payment to refund
        QString orderId {};
        double amount = 0; // without the tips
        double tips = 0;
        QString currency {};
        qint64 person = 0;
        Result onSuccess {};
        Result onFail {};
    };
    // What the dialog works with: the restaurant the calls are made for,
    // the order engine that stores the card invoice and the clock of its
    // times.
    struct Services
    {
        QString restaurantId {};
        OrderProvider *engine = nullptr;
        const Clock *clock = nullptr;
    };

    static constexpr int kWidth = 450;
    static constexpr int kHeight = 350;
    static constexpr int kPollMs = 1000;

    PaymentDojo(Options options, Services services, QWidget *parent = nullptr);
    ~PaymentDojo() override;

    // Opens the dialog in the blocking dialog of `context`'s window, its
    // title asked again from `title` at each language switch.
    static void show(QWidget *context, std::function<QString()> title, PaymentDojo *dojo);

    bool isRefund() const { return !_options.payId.isEmpty(); }
    QString state() const { return _state; }
    QString status() const { return _status; }
    QString error() const { return _error; }
    bool busy() const { return _busy; }
    QTimer *pollTimer() const { return _timer; }
    // The status requests are spaced by this; tests shorten it.
    void setPollInterval(int ms);
    SmallButton *leftButton() const { return _left; }
    SmallButton *rightButton() const { return _right; }
    // The lines shown now, top to bottom.
    QStringList shownLines() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> dojoPay();
    QCoro::Task<> dojoRefund();
    QCoro::Task<> dojoCheck();
    QCoro::Task<> dojoCancel();
    // The cashier's answer to the result-by-hand (manual) or the signature
    // question.
    QCoro::Task<> answer(bool manual, bool yes);
    void started(const QString &id, const std::optional<PosInvoice> &invoice);
    void refused(const std::optional<QStringList> &errors);
    // Stores the terminal's outcome of the card invoice once: approved, the
    // charge is money received from then on, whatever happens next.
    void settle(bool approved);
    void releaseAttempt();
    void cancel();
    void cancelled();
    void success(std::optional<PosInvoice> invoice);
    void fail();
    void close();
    void stopTimer();
    void setState(const QString &state);
    void refresh();

    Options _options;
    Services _services;
    std::function<QString()> _title;
    bool _startedOnce = false;
    bool _closed = false;
    QString _transactionId;
    bool _busy = false;
    bool _checking = false;
    QTimer *_timer;
    std::optional<PosInvoice> _invoice;
    QPointer<OrderProvider> _owner; // the engine holding this dialog's attempt
    QString _state;
    QString _status;
    QString _terminalMessage;
    QString _error;
    bool _signatureAnswered = false;
    bool _manualAnswered = false;
    bool _settled = false;

    QLabel *_headline;
    QLabel *_question;
    QLabel *_note;
    Loader *_progress;
    QLabel *_message;
    QLabel *_errorLine;
    QLabel *_outcome;
    QLabel *_ask;
    SmallButton *_left;
    SmallButton *_right;
};

} // namespace quelby

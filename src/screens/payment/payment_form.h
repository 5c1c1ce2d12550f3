#pragma once

#include "models/helpers/print_task_type.h"
#include "models/payment_method_amounts.h"
#include "models/payment_type_map.h"
#include "models/pos_enums.h"
#include "models/pos_invoice.h"
#include "models/pos_payment_type.h"
#include "models/printer_settings.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quelby {

class AppContext;
class NumericPad;
class OrderProvider;
class PaymentInput;
class PosOrder;
class PaymentPrintDropdown;
class PaymentDiscount;
class ProviderTree;
class SmallButton;
class TextController;
class WideWatcher;

// Where the screen goes once the change has been shown.
struct PaidWithChange
{
    bool isBack = false; // back to the screen that opened the payment
    QString orderId {}; // the new order of a bar-mode table
    QString tableId {};
    bool tableRedirect = false;
};

// The form of the payment screen: the amount to settle, the linked tips,
// discount and total, one amount field per payment type (the customer's
// bonus among them, capped), the change due, the receipt choice, paying
// (through the card terminal when one is set up) and closing without
// payment with a reason.
//
// Change is handed out of cash only: an amount above the total on any other
// field leaves the form invalid. A card payment the terminal confirmed is
// kept until the order engine has recorded it, so that trying again after a
// failed recording never charges the card a second time.
class PaymentForm : public QWidget
{
    Q_OBJECT
public:
    using Types = PaymentTypeMap;
    using OnPaidWithChange = std::function<void(double change, PaidWithChange where)>;

    PaymentForm(AppContext &context, ProviderTree &providers, OrderProvider &engine, QString invoiceId,
        qint64 part, Types paymentTypes, OnPaidWithChange onPaidWithChange, QWidget *parent = nullptr);
    ~PaymentForm() override;

    // The rebuild with new arguments (the order engine changed).
    void update(QString invoiceId, qint64 part, Types paymentTypes);

    // --- what tests and the gallery read ------------------------------------
    double amount() const { return _amount; }
    double change() const { return _change; }
    bool valid() const { return _valid; }
    bool busy() const { return _busy; }
    bool closeMode() const { return _closeMode; }
    bool percentMode() const { return _percent; }
    OrderCloseReason closeReason() const { return _closeReason; }
    InvoicePrint receiptChoice() const { return _print; }
    QList<PosPaymentMethod> offered() const { return _offered; }
    TextController *field(PosPaymentMethod method) const;
    TextController *tipsField() const { return _tips; }
    TextController *totalField() const { return _total; }
    TextController *discountField() const { return _discount; }
    PaymentInput *input(PosPaymentMethod method) const;
    PaymentInput *tipsInput() const { return _tipsInput; }
    PaymentInput *totalInput() const { return _totalInput; }
    PaymentDiscount *discountInput() const { return _discountInput; }
    NumericPad *keypad() const { return _pad; }
    SmallButton *payButton() const { return _payButton; }
    SmallButton *closeButton() const { return _closeButton; }
    QLabel *header() const { return _header; }
    std::optional<double> maximum(PosPaymentMethod method) const;
    const std::optional<PosInvoice> &keptTerminalInvoice() const { return _terminalInvoice; }

    // --- the user's actions, as the controls call them ----------------------
    void focusField(PosPaymentMethod method);
    void focusTips();
    void focusTotal();
    void focusDiscount();
    void keyPressed(const QString &key);
    void backspacePressed();
    void setDiscountPercent(bool percent);
    void pay();
    void askToggleClose();
    void toggleClose();
    void setCloseReason(OrderCloseReason reason);
    void closeWithoutPayment();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A wide window too short for the fields at their full height (800x600):
    // they close up so that every one stands above the receipt choice.
    void applyCompact();

    // --- amounts ------------------------------------------------------------
    void init(bool first);
    double calcDiscountAmount();
    void onDiscountChanged();
    void updateBonusMaximum();
    void onTotalChanged();
    void onTipsChanged();
    void checkFilled();
    void onPayTypeAmountChanged();
    void checkFullAmount();
    void onBonusChanged();
    double getRest() const;
    void checkValid();
    void focusLinked(TextController *field);
    double terminalShare() const;

    // --- paying, closing, leaving -------------------------------------------
    PaymentMethodAmounts getAmounts(double change) const;
    struct Request
    {
        PaymentMethodAmounts amounts;
        double change = 0;
        double discount = 0;
        double tips = 0;
        bool percent = false;
    };
    QString terminalId() const;
    void openTerminal(Request request, QString terminalId);
    QCoro::Task<> resolveThenOpenTerminal(Request request, QString terminal);
    // The unresolved card attempt of the order, shown with what can be done
    // about it: cancel it at the terminal, or (its answer lost) the
    // cashier's word on whether the card was charged.
    void refreshCardAttempt();
    QCoro::Task<> readAttemptTerminal(QString invoiceId);
    QCoro::Task<> actOnCardAttempt(QString invoiceId, int answer);
    struct FollowUp;
    FollowUp followUp(bool isCash) const;
    QCoro::Task<> payNow(Request request, std::optional<PosInvoice> dojoInvoice);
    // The receipt or the cash drawer after a recorded payment, then `leave`.
    static QCoro::Task<> afterPayment(FollowUp follow, bool paid, std::function<void()> leave);
    QCoro::Task<> loadPrinter();
    static QList<PrinterSettings> receiptPrinters(const QList<PrinterSettings> &all);
    // The receipt choice the printers and the order call for.
    static InvoicePrint defaultPrint(ProviderTree &providers, const QList<PrinterSettings> &printers,
        const std::optional<PosOrder> &order);
    static void printReceipt(const FollowUp &follow, bool paid, std::function<void()> next);
    QCoro::Task<> back(bool paid, double change = 0, bool isFinal = false, QString tableId = {});
    QCoro::Task<> closeNow();
    void refreshOrderLists(bool reset);
    static void refreshOrderLists(ProviderTree &providers, bool reset);
    void failed(const std::exception &error, bool payment);
    // What a recorded payment of the whole order, of one person's share or
    // of a part payment's draft left due, when it left anything: the staff
    // confirmed amounts that settled it, and the engine recorded less (a
    // bonus cut because another till lowered the balance while the card
    // terminal took its charge).
    static std::optional<double> stillDue(
        const OrderProvider &engine, const QString &orderId, const QString &invoiceId, qint64 part);
    static QString stillDueText(double left);
    static QString failureText(const std::exception &error, bool payment);

    // --- the view -----------------------------------------------------------
    void buildView();
    QWidget *buildPaymentView(bool wide);
    QWidget *buildCloseView(bool wide);
    // The chooser of the receipt printed with the payment, as the form stands.
    PaymentPrintDropdown *printChoice(bool wide);
    void refreshView();
    bool locked() const;
    bool payAllowed() const;
    bool discountShown() const;
    bool canPrint() const;

    AppContext &_context;
    ProviderTree &_providers;
    OrderProvider &_engine;
    QString _invoiceId;
    qint64 _part;
    Types _types;
    OnPaidWithChange _onPaidWithChange;

    double _amount = 0;
    QList<PosPaymentMethod> _offered;
    std::map<PosPaymentMethod, TextController *> _fields;
    TextController *_tips;
    TextController *_total;
    TextController *_discount;
    bool _valid = false;
    bool _replaceNext = false;
    InvoicePrint _print = InvoicePrint::print;
    bool _closeMode = false;
    bool _busy = false;
    OrderCloseReason _closeReason = OrderCloseReason::guestLeft;
    QPointer<TextController> _focused;
    double _change = 0;
    bool _percent = true;
    std::map<PosPaymentMethod, double> _maximum;
    bool _bonusEditable = false;
    PosPaymentMethod _defaultMethod = PosPaymentMethod::none;
    QString _series;
    QList<PrinterSettings> _printers;
    bool _printersKnown = false;
    // A card payment the terminal confirmed that the order engine has not
    // recorded yet.
    std::optional<PosInvoice> _terminalInvoice;
    bool _terminalOpen = false;
    bool _updateWaiting = false;
    bool _autofocused = false;

    WideWatcher *_wide;
    QVBoxLayout *_root;
    QPointer<QWidget> _view;
    QPointer<PaymentPrintDropdown> _receipt;
    NumericPad *_pad = nullptr;
    QLabel *_header = nullptr;
    QLabel *_overpaidLine = nullptr;
    // Says when the order's lines cannot take the whole discount typed.
    QLabel *_discountLine = nullptr;
    double _discountAsked = 0;
    double _discountPlaced = 0;
    QWidget *_attemptBox = nullptr;
    QLabel *_attemptLine = nullptr;
    SmallButton *_attemptCharged = nullptr;
    SmallButton *_attemptNotCharged = nullptr;
    SmallButton *_attemptCancel = nullptr;
    QString _attemptId; // whose terminal is known (or being read)
    QString _attemptTerminal;
    PaymentInput *_tipsInput = nullptr;
    PaymentInput *_totalInput = nullptr;
    PaymentDiscount *_discountInput = nullptr;
    std::map<PosPaymentMethod, PaymentInput *> _inputs;
    SmallButton *_payButton = nullptr;
    SmallButton *_closeButton = nullptr;
    QString _shape;
};

} // namespace quelby

/*
 * Runs one card charge or refund on a terminal as a state machine and draws it. The first show
 * starts dojoPay() or dojoRefund(); an accepted start goes through started(), which keeps the
 * transaction id and starts the timer that calls dojoCheck(). Its answers move _state and _status,
 * and refresh() derives the lines and both buttons from these and a few flags. The buttons lead to
 * answer(), cancel(), cancelled(), success() or fail(), and the last two end in close(). A
 * coroutine can outlive the widget, so one that uses members after a wait first tests a QPointer
 * and _closed.
 */
#include "screens/payment/payment_dojo.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "network/dojo_api.h"
#include "network/network.h"
#include "orders/order_provider.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/form_dialog_header.h"
#include "widget/header_dialog_box.h"
#include "widget/loader.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The values _state takes, compared as text in refresh() and dojoCheck(). Two of them look alike
// but come from different sides: kResultManual is the terminal asking for a result, kResultRequest
// is the cashier having pressed "Cancel" and being asked how the transaction ended.
const QString kInit = u"pay_init"_s;
const QString kCheck = u"pay_check"_s;
const QString kResultRequest = u"pay_result_request"_s;
const QString kResultManual = u"pay_result_manual"_s;
const QString kSignature = u"pay_signiture_verification"_s;
const QString kFinish = u"pay_finish"_s;
const QString kError = u"pay_error"_s;
const QString kCredsError = u"pay_creds_error"_s;
const QString kOffline = u"offline"_s;
const QString kCancel = u"cancel"_s;

constexpr int kLarge = 18;
constexpr int kSmall = 14;

// The label starts without text. refresh() fills it and hides it while it has nothing to say, so
// the layout is made once and does not change with the state.
QLabel *line(int size, const QColor &color)
{
    QLabel *label = Theme::label(QString(), size, color);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QString failureText(const std::exception &error)
{
    // A network failure has a readable message of its own, which is put into a translated
    // sentence; any other exception is shown by its plain what() text.
    if (const auto *network = dynamic_cast<const NetworkException *>(&error))
        return AppLocalizations::current().networkError(network->message);
    return QString::fromUtf8(error.what());
}

// Why a card payment did not start: the attempt could not be written (no
// request was sent), or its answer could not be recorded (the transaction
// was cancelled at the terminal), or the request failed.
QString startFailureText(const std::exception &error)
{
    // The codes are compared before the type of the exception is looked at, because a refusal
    // known by its code has its own translated text and must not be reported as a failure to write
    // or to send.
    const QString code = QString::fromUtf8(error.what());
    if (code == u"card_attempt_cancelled"_s || code == u"card_attempt_open"_s || code == u"order_locked"_s)
        return AppLocalizations::current().payError(code);
    // A free function has no tr() of its own. Called through PaymentDojo, the text is looked up in
    // that class's translation context.
    if (const auto *database = dynamic_cast<const DatabaseException *>(&error))
        return PaymentDojo::tr(
            "The card payment could not be written down; nothing was sent to the terminal: %1")
            .arg(database->message);
    return failureText(error);
}

void logFailure(const QString &step, const std::exception &error)
{
    const bool network = dynamic_cast<const NetworkException *>(&error) != nullptr;
    loge(u"PaymentDojo "_s + step + (network ? u" NetworkException"_s : u" error"_s), error);
}

} // namespace

// Builds the body once and sends nothing: the transaction waits for the first show. The timer is a
// child of the widget and stays stopped until started() has a transaction id to ask about.
PaymentDojo::PaymentDojo(Options options, Services services, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options))
    , _services(std::move(services))
    , _timer(new QTimer(this))
    , _state(kInit)
    , _headline(line(kLarge, Theme::text))
    , _question(line(kSmall, Theme::text))
    , _progress(new Loader(Theme::red, 36, 8))
    , _message(line(kSmall, Theme::text))
    , _errorLine(line(kSmall, Theme::red))
    , _outcome(line(kSmall, Theme::text))
    , _ask(line(kSmall, Theme::text))
    , _left(new SmallButton({.style = BtnStyle::white}))
    , _right(new SmallButton({.style = BtnStyle::red}))
{
    setObjectName(u"paymentDojo"_s);
    _timer->setInterval(kPollMs);
    // A tick can come while an earlier request is still out. dojoCheck() then returns at once, so
    // the timer itself needs no pausing between requests.
    connect(
        _timer, &QTimer::timeout, this, [this] { fireAndForget(dojoCheck(), u"PaymentDojo _dojoCheck"_s); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(10);
    // This stretch and the one after the labels share the spare height, which keeps the visible
    // lines in the middle and the buttons at the bottom however many lines are hidden.
    column->addStretch(1);
    for (QWidget *w : {static_cast<QWidget *>(_headline), static_cast<QWidget *>(_question)})
        column->addWidget(w);
    column->addWidget(_progress, 0, Qt::AlignHCenter);
    for (QLabel *l : {_message, _errorLine, _outcome, _ask})
        column->addWidget(l);
    column->addStretch(1);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(40);
    footer->addWidget(_left, 1);
    footer->addWidget(_right, 1);
    column->addLayout(footer);

    // Stands last because refresh() touches the labels, the loader and both buttons, which must
    // exist and be set up by then.
    followLanguage(this, [this] { refresh(); });
}

// The widget can also be destroyed without one of its buttons being pressed. The attempt has to go
// back to the engine in that case too, or it would stay claimed by a dialog that is gone.
PaymentDojo::~PaymentDojo()
{
    _closed = true;
    releaseAttempt();
}

// Called by close() and again by the destructor; clearing _owner makes the second call do nothing.
// While the start request is still out _invoice is empty and nothing is given back here: dojoPay()
// does it when the answer arrives and finds the dialog gone.
void PaymentDojo::releaseAttempt()
{
    // An attempt the terminal has not ended goes back to the engine, which
    // asks the terminal about it until it does.
    if (_owner && _invoice)
        _owner->claimCardAttempt(_invoice->id, false);
    _owner.clear();
}

void PaymentDojo::show(QWidget *context, std::function<QString()> title, PaymentDojo *dojo)
{
    // The dialog call gets the widget, so it is watched from here and touched afterwards only if
    // it still exists. The title function is stored for refresh(), which calls it again for later
    // titles.
    QPointer<PaymentDojo> shown(dojo);
    const QString text = title ? title() : QString();
    fireAndForget(showBlockingDialog(context, text, dojo), u"PaymentDojo dialog"_s);
    if (shown)
        shown->_title = std::move(title);
}

void PaymentDojo::setPollInterval(int ms)
{
    _timer->setInterval(ms);
}

// A widget can receive several show events, for instance when its window is hidden and shown
// again. _startedOnce keeps a second one from charging or refunding the card again.
void PaymentDojo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_startedOnce)
        return;
    _startedOnce = true;
    if (isRefund())
        fireAndForget(dojoRefund(), u"PaymentDojo _dojoRefund"_s);
    else
        fireAndForget(dojoPay(), u"PaymentDojo _dojoPay"_s);
}

// Checks the connection, starts the charge and ends in started(), refused() or the error state.
// With an engine the charge goes through startCardPayment(), which returns the stored invoice as
// well; without one the terminal is asked directly.
QCoro::Task<> PaymentDojo::dojoPay()
{
    QPointer<PaymentDojo> self(this);
    if (_closed)
        co_return;
    const bool online = co_await Network::checkInternetConnection();
    // The widget may have been deleted during the wait. self is tested first because _closed is a
    // member and can be read only while the widget exists. The later waits repeat this test for
    // the same reason.
    if (!self || _closed)
        co_return;
    // Decided before anything is written or sent, so an offline start leaves no attempt behind
    // that would have to be resolved.
    if (!online) {
        setState(kOffline);
        co_return;
    }
    // Shows the loader and disables both buttons. The ways out below that still have the dialog
    // set it back before they draw the next state.
    _busy = true;
    refresh();
    try {
        if (!_services.engine) {
            // Nothing to record the attempt in: the terminal alone is asked.
            const ApiResponse answer = co_await DojoApi::dojoPay(_services.restaurantId, _options.orderId,
                _options.person, _options.amount, _options.tips, _options.currency, _options.dojoTerminalID);
            if (!self || _closed)
                co_return;
            _error.clear();
            _busy = false;
            if (answer.status != u"ok"_s)
                refused(answer.errors);
            else
                started(answer.id, answer.invoice);
            co_return;
        }
        // The engine writes the attempt down before the start request
        // leaves and records the transaction as soon as the server answers;
        // the attempt is this dialog's while it is open.
        _owner = _services.engine;
        // A watcher of its own, since _services goes with the widget and the branch after the wait
        // needs the engine exactly when the widget is gone.
        const QPointer<OrderProvider> engine = _services.engine;
        auto starting = _services.engine->startCardPayment({.terminalId = _options.dojoTerminalID,
            .person = _options.person,
            .amount = _options.amount,
            .tips = _options.tips,
            .currency = _options.currency});
        const OrderProvider::CardStart start = co_await std::move(starting);
        if (!self || _closed) {
            // Gone meanwhile: the engine asks the terminal about it.
            if (engine && start.invoice)
                engine->claimCardAttempt(start.invoice->id, false);
            co_return;
        }
        _error.clear();
        _busy = false;
        // An "ok" without an invoice is handled as a refusal, because settle() would have nothing
        // to mark as paid or unpaid later. Clearing _owner tells releaseAttempt() that this dialog
        // holds no attempt.
        if (start.answer.status != u"ok"_s || !start.invoice) {
            _owner.clear();
            refused(start.answer.errors);
            co_return;
        }
        _invoice = start.invoice;
        started(start.invoice->txId, start.invoice);
    } catch (const std::exception &e) {
        // Logged before the test of self: logging needs no member, so a failure leaves a trace
        // even when the dialog is gone.
        logFailure(u"_dojoPay"_s, e);
        if (!self || _closed)
            co_return;
        _owner.clear();
        _busy = false;
        _error = startFailureText(e);
        setState(kError);
    }
}

// Follows the steps of dojoPay() but passes by the engine and has no invoice, so nothing is stored
// from here. settle() leaves refunds alone as well, and the outcome reaches the opener through its
// callbacks.
QCoro::Task<> PaymentDojo::dojoRefund()
{
    QPointer<PaymentDojo> self(this);
    if (_closed)
        co_return;
    const bool online = co_await Network::checkInternetConnection();
    if (!self || _closed)
        co_return;
    if (!online) {
        setState(kOffline);
        co_return;
    }
    _busy = true;
    refresh();
    try {
        const ApiResponse answer
            = co_await DojoApi::dojoRefund(_services.restaurantId, _options.payId, _options.dojoTerminalID);
        if (!self || _closed)
            co_return;
        _error.clear();
        _busy = false;
        if (answer.status != u"ok"_s) {
            refused(answer.errors);
            co_return;
        }
        started(answer.id, std::nullopt);
    } catch (const std::exception &e) {
        logFailure(u"_dojoRefund"_s, e);
        if (!self || _closed)
            co_return;
        _busy = false;
        setState(kError);
    }
}

// The one way into polling. The timer fires first after a whole interval, so with the usual 1000
// ms the first status request leaves a second after the start was accepted.
void PaymentDojo::started(const QString &id, const std::optional<PosInvoice> &invoice)
{
    _transactionId = id;
    _invoice = invoice;
    setState(kCheck);
    _timer->start();
}

// Absent errors count as a general failure. The timer has not been started at this point, so a
// refused transaction is not polled.
void PaymentDojo::refused(const std::optional<QStringList> &errors)
{
    setState(errors && errors->contains(u"wrong:credential"_s) ? kCredsError : kError);
}

QCoro::Task<> PaymentDojo::dojoCheck()
{
    // _checking keeps the requests apart. With ticks each second, a request sent at second 1 and
    // answered at 3.5 makes the ticks at 2 and 3 return here, and the next request leaves at 4.
    if (_closed || _checking)
        co_return;
    QPointer<PaymentDojo> self(this);
    _checking = true;
    try {
        const ApiResponse answer = co_await DojoApi::dojoCheck(_services.restaurantId, _transactionId);
        if (!self || _closed)
            co_return;
        _error.clear();
        _checking = false;
        // Kept for a code not handled below too; _state then stays as it was and polling goes on.
        _status = answer.status;
        _terminalMessage = answer.msg.value_or(QString());
        // The terminal is still at work, which also takes the dialog back from an answered
        // question to waiting. The cashier's own cancel question and the cancelled state are left
        // standing, or the next tick would pull them away before a button is pressed.
        if (_status == u"A"_s) {
            if (_state != kCancel && _state != kResultRequest)
                _state = kCheck;
        } else if (_status == u"F"_s) {
            // The decline is stored in the cancelled state too, but the screen stays there, since
            // it already offers to give up or to go on without the terminal.
            stopTimer();
            settle(false);
            if (_state != kCancel)
                _state = kFinish;
        } else if (_status == u"S"_s) {
            // An approval overrides whatever is shown, the cancelled state included: polling runs
            // on after a cancel, and a charge that went through all the same must end as a success
            // with its invoice.
            stopTimer();
            settle(true);
            _state = kFinish;
        } else if (_status == u"M"_s) {
            // A question from the terminal takes the place of the current state, even of the
            // cashier's cancel question, because the transaction waits for its answer.
            _state = kResultManual;
        } else if (_status == u"V"_s) {
            _state = kSignature;
        }
        refresh();
    } catch (const std::exception &e) {
        logFailure(u"_dojoCheck"_s, e);
        if (!self || _closed)
            co_return;
        // A failed request changes neither the state nor the timer. The error line stays until a
        // later tick gets an answer, which clears _error.
        _error = failureText(e);
        _checking = false;
        refresh();
    }
}

// A failure is only logged, as this request decides nothing: the outcome still comes from the
// polling. No member is used after the wait, so there is no test of self.
QCoro::Task<> PaymentDojo::dojoCancel()
{
    try {
        co_await DojoApi::dojoCancel(_services.restaurantId, _transactionId);
    } catch (const std::exception &e) {
        logFailure(u"_dojoCancel"_s, e);
    }
}

// Sends the answer with both buttons disabled. Once it is accepted the flag removes the question
// and refresh() offers "Cancel" while polling continues. The answer stores no outcome; that waits
// for the terminal's own status in dojoCheck().
QCoro::Task<> PaymentDojo::answer(bool manual, bool yes)
{
    if (_closed)
        co_return;
    QPointer<PaymentDojo> self(this);
    _busy = true;
    refresh();
    try {
        if (manual)
            co_await DojoApi::dojoManual(_services.restaurantId, _transactionId, yes);
        else
            co_await DojoApi::dojoVerification(_services.restaurantId, _transactionId, yes);
        if (!self || _closed)
            co_return;
        _error.clear();
        _busy = false;
        (manual ? _manualAnswered : _signatureAnswered) = true;
        refresh();
    } catch (const std::exception &e) {
        logFailure(manual ? u"_resultManual"_s : u"_verifySigniture"_s, e);
        if (!self || _closed)
            co_return;
        // The question stays, to be answered again.
        if (manual && !dynamic_cast<const NetworkException *>(&e))
            _state = kResultManual;
        _busy = false;
        _error = failureText(e);
        refresh();
    }
}

// Asks for the result first and sends nothing. Polling goes on beneath the question, so a final
// status can still replace it.
void PaymentDojo::cancel()
{
    setState(kResultRequest);
}

// The cashier said "No" to the result question. The timer is left running so that a late approval
// or decline is still noticed while the failure choices are shown.
void PaymentDojo::cancelled()
{
    if (!isRefund())
        fireAndForget(dojoCancel(), u"PaymentDojo _dojoCancel"_s);
    setState(kCancel);
}

// _settled lets the first outcome through and ignores the rest: after an approval from the
// terminal, "Continue" calls settle(true) again through success() and returns here. The engine
// call runs on its own, so the dialog does not wait for the storing.
void PaymentDojo::settle(bool approved)
{
    if (!_invoice || _settled || isRefund())
        return;
    _settled = true;
    if (_services.engine)
        fireAndForget(_services.engine->settleDojoInvoice(*_invoice, approved), u"PaymentDojo settle"_s);
}

void PaymentDojo::success(std::optional<PosInvoice> invoice)
{
    if (_closed)
        return;
    // The cashier's "Yes" stands for the terminal's approval. Going on
    // without the terminal decides nothing: the terminal's own answer,
    // asked again later, does.
    if (invoice)
        settle(true);
    // Copied out before close(), which dismisses the dialog this widget sits in and may take
    // _options with it. The opener is therefore told after the dialog has been dismissed. The
    // invoice is a parameter and survives in the same way.
    const Result callback = _options.onSuccess;
    close();
    if (callback)
        callback(std::move(invoice));
}

// Stores no outcome. An attempt the terminal has not ended is handed back by close(), and the
// engine goes on asking about it.
void PaymentDojo::fail()
{
    if (_closed)
        return;
    const Result callback = _options.onFail;
    close();
    if (callback)
        callback(std::nullopt);
}

void PaymentDojo::close()
{
    // No request of any kind leaves once the cashier has ended the dialog.
    _closed = true;
    // _closed is set before this, so a status request that is still out finds it and changes
    // nothing when its answer arrives.
    stopTimer();
    releaseAttempt();
    dismissBlockingDialog(this);
}

void PaymentDojo::stopTimer()
{
    _timer->stop();
}

// Changes and draws in one step. dojoCheck() assigns _state directly instead, because it calls
// refresh() once after its branches.
void PaymentDojo::setState(const QString &state)
{
    _state = state;
    refresh();
}

QStringList PaymentDojo::shownLines() const
{
    QStringList lines;
    for (const QLabel *l : {_headline, _question, _message, _errorLine, _outcome, _ask}) {
        // isHidden() tells what refresh() decided for the line; isVisible() would be false for
        // each of them while the window itself is not shown.
        if (!l->isHidden())
            lines.append(l->text());
    }
    return lines;
}

// Rewrites the texts, colours, visibility and actions from the present state, so it can be called
// at any time and as often as wanted. Nothing drawn here is kept as state of its own.
void PaymentDojo::refresh()
{
    if (_title) {
        // Walks up to the dialog box that carries the title bar. Without a parent the loop does
        // not run and the title is left for a later refresh.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *box = qobject_cast<HeaderDialogBox *>(w)) {
                box->header()->titleLabel()->setText(_title());
                break;
            }
        }
    }
    const bool refund = isRefund();
    // A cancel counts as a failure, so it gets the same choice between giving up and going on
    // without the terminal.
    const bool failed = _state == kError || _state == kCredsError || _state == kOffline || _state == kCancel;
    const bool finished = _state == kFinish;

    QString headline;
    bool red = true;
    if (_state == kInit) {
        headline = tr("Send transaction to terminal...");
        red = false;
    } else if (_state == kCheck) {
        headline = tr("Get transaction details...");
        red = false;
    } else if (_state == kOffline) {
        headline = tr("The POS is offline. Check your network and try again or continue without terminal.");
    } else if (_state == kError) {
        headline = tr("Unable to send transaction to terminal");
    } else if (_state == kCredsError) {
        headline = tr("Invalid terminal credentials");
    }
    _headline->setText(headline);
    Theme::setLabelColor(_headline, red ? Theme::red : Theme::text);
    _headline->setVisible(!headline.isEmpty());

    QString question;
    if (failed && !refund)
        question = tr("Proceed with the order payment without terminal?");
    else if (_state == kSignature)
        question = tr("Please, verify signature.");
    else if (_state == kResultManual)
        question = tr("Transaction is timed out.");
    _question->setText(question);
    _question->setVisible(!question.isEmpty());

    _progress->setVisible(_state == kInit || _state == kCheck || _busy);

    _message->setText(
        tr("Terminal message: ") + u' ' + AppLocalizations::current().dojoMessage(_terminalMessage));
    _message->setVisible(!_terminalMessage.isEmpty());
    _errorLine->setText(tr("An error occurred: ") + u' ' + _error);
    _errorLine->setVisible(!_error.isEmpty());

    // kFinish alone does not tell a decline from an approval; the status letter of the last answer
    // does.
    const bool finishedBad = finished && _status == u"F"_s;
    const bool finishedGood = finished && _status == u"S"_s;
    _outcome->setText(
        finishedBad ? tr("Transaction has not been successful.") : tr("Transaction has been successful."));
    Theme::setLabelColor(_outcome, finishedBad ? Theme::red : Theme::text);
    _outcome->setVisible(finishedBad || finishedGood);

    QString ask;
    if (_state == kSignature && !_signatureAnswered)
        ask = tr("Signature accepted?");
    else if (_state == kResultManual && !_manualAnswered)
        ask = tr("Please, choose the transaction result.");
    else if (_state == kResultRequest)
        ask = tr("Transaction successful?");
    _ask->setText(ask);
    _ask->setVisible(!ask.isEmpty());

    // Buttons: (left text, left action), (right text, right action).
    QString leftText;
    QString rightText;
    std::function<void()> leftAction;
    std::function<void()> rightAction;
    // The order of the branches matters. An unanswered question must be tested before the waiting
    // branch further down, which takes the same states once the question is answered and offers
    // "Cancel".
    if (failed) {
        if (refund) {
            leftText = tr("Close");
        } else {
            leftText = tr("Cancel");
            rightText = tr("Continue");
            // An empty invoice tells the opener that the payment goes on without the terminal;
            // success() then leaves the card's outcome open.
            rightAction = [this] { success(std::nullopt); };
        }
        leftAction = [this] { fail(); };
    } else if (_state == kSignature && !_signatureAnswered) {
        leftText = tr("Decline");
        leftAction = [this] { fireAndForget(answer(false, false), u"PaymentDojo _verifySigniture"_s); };
        rightText = tr("Accept");
        rightAction = [this] { fireAndForget(answer(false, true), u"PaymentDojo _verifySigniture"_s); };
    } else if (_state == kResultManual && !_manualAnswered) {
        leftText = tr("Unsuccessful");
        leftAction = [this] { fireAndForget(answer(true, false), u"PaymentDojo _resultManual"_s); };
        rightText = tr("Successful");
        rightAction = [this] { fireAndForget(answer(true, true), u"PaymentDojo _resultManual"_s); };
    } else if (finishedBad) {
        leftText = tr("Close");
        leftAction = [this] { fail(); };
    } else if (finishedGood) {
        rightText = tr("Continue");
        // The invoice was settled when the approval arrived; here it is handed to the opener,
        // which records the payment with it.
        rightAction = [this] { success(_invoice); };
    } else if (_state == kCheck || _state == kSignature || _state == kResultManual) {
        leftText = tr("Cancel");
        leftAction = [this] { cancel(); };
    } else if (_state == kResultRequest) {
        leftText = tr("No");
        leftAction = [this] { cancelled(); };
        // A refund is never taken as done on the cashier's word alone.
        if (!refund) {
            rightText = tr("Yes");
            rightAction = [this] { success(_invoice); };
        }
    }
    _left->setText(leftText);
    _left->setAction(leftAction);
    _left->setVisible(!leftText.isEmpty());
    _left->setDisabledFlag(_busy);
    _right->setText(rightText);
    _right->setAction(rightAction);
    _right->setVisible(!rightText.isEmpty());
    _right->setDisabledFlag(_busy);
}

} // namespace quelby

/*
 * Lets the user choose a PIN by typing it twice, then stores it. Both pads lead to next(), which
 * uses _confirming to tell the steps apart: the first call swaps in the confirmation pad, later
 * ones compare the two entries and store a match. The strings these methods return become the
 * calling pad's new entry, so an empty one clears its squares.
 */
#include "screens/pin/pin_set_form.h"

#include "providers/provider_tree.h"
#include "providers/session_provider.h"
#include "screens/login/step_failure.h"
#include "screens/pin/pin_form.h"
#include "widget/follow_language.h"
#include "widget/snack_bar.h"

#include <QPointer>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Stores the new PIN with a copy of the session and on the account's staff
// row (marked for upload), then makes the account the current waiter.
QCoro::Task<bool> storePin(SessionProvider &sessions, QString pin)
{
    QCoro::Task<std::optional<PosSession>> loading = sessions.loadSession();
    std::optional<PosSession> session = co_await std::move(loading);
    // The exception travels through the task to its awaiter, so a missing session ends the step
    // before anything is saved.
    if (!session)
        throw std::runtime_error("session_expired");
    session->pin = pin;
    const QString account = session->id;
    QCoro::Task<> saving = sessions.saveSession(*session, true);
    co_await std::move(saving);
    QCoro::Task<bool> adding = sessions.addWaiter(account);
    co_await std::move(adding);
    co_return true;
}

} // namespace

PinSetForm::PinSetForm(
    AppContext &context, ProviderTree &providers, std::function<void()> onConfirmed, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _onConfirmed(std::move(onConfirmed))
    , _pad(new PinForm(tr("Create PIN"), [this](QString pin) { return setPin(std::move(pin)); }))
{
    Q_UNUSED(context) // the form needs no platform service
    _pad->setObjectName(u"pin-set"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_pad);
    // The lambda reads _pad and _confirming when it runs, so after the swap it titles the
    // confirmation pad and not the deleted first one.
    followLanguage(
        this, [this] { _pad->setTitle(_confirming ? tr("Re-enter your PIN") : tr("Create PIN")); });
}

void PinSetForm::setBusy(bool busy)
{
    _busy = busy;
    _pad->setBusy(busy);
}

QCoro::Task<QString> PinSetForm::setPin(QString pin)
{
    _pin = std::move(pin);
    QCoro::Task<QString> going = next();
    const QString answer = co_await std::move(going);
    co_return answer;
}

QCoro::Task<QString> PinSetForm::setPin2(QString pin)
{
    _pin2 = std::move(pin);
    QCoro::Task<QString> going = next();
    const QString answer = co_await std::move(going);
    co_return answer;
}

void PinSetForm::showConfirmationPad()
{
    // The first pad is still handing its PIN over: it goes once that is done.
    PinForm *first = _pad;
    // Hiding takes the first pad out of view at once. Its setPin() is still waiting for the
    // answer, so a direct delete would destroy the pad in the middle of its own call;
    // deleteLater() waits for the event loop.
    first->hide();
    first->deleteLater();
    _pad = new PinForm(tr("Re-enter your PIN"), [this](QString pin) { return setPin2(std::move(pin)); });
    _pad->setObjectName(u"pin-check"_s);
    layout()->addWidget(_pad);
}

QCoro::Task<QString> PinSetForm::next()
{
    if (!_confirming) {
        _confirming = true;
        showConfirmationPad();
        // The first pad gets its own entry back and stays unchanged until it is deleted.
        co_return QString(_pin);
    }
    if (_busy)
        co_return QString(_pin2);
    if (_pin != _pin2) {
        // The first PIN stays: only the confirmation is typed again.
        SnackBar::open(this, tr("Pin codes do not match"));
        // _confirming stays true, so after 1234 and then 1243 the next four digits are again
        // compared with 1234.
        co_return QString();
    }

    // The form may be destroyed while the PIN is being stored; the pointer is tested before any
    // member is used again.
    QPointer<PinSetForm> self(this);
    setBusy(true);
    QCoro::Task<bool> storing = storePin(_providers.session(), _pin);
    QCoro::Task<std::optional<bool>> running = runFormStep(this, u"PinSetForm _next"_s, std::move(storing));
    const std::optional<bool> stored = co_await std::move(running);
    if (!self)
        co_return QString();
    // Busy is cleared before the callback because _onConfirmed may close the form; nothing after
    // that call touches a member.
    setBusy(false);
    if (stored && _onConfirmed)
        _onConfirmed();
    co_return QString();
}

} // namespace quelby

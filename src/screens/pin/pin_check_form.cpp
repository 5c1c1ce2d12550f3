#include "screens/pin/pin_check_form.h"

#include "providers/provider_tree.h"
#include "providers/session_provider.h"
#include "screens/login/step_failure.h"
#include "screens/pin/pin_form.h"
#include "widget/follow_language.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

PinCheckForm::PinCheckForm(AppContext &context, ProviderTree &providers, const QString &userId,
    std::function<void()> onConfirmed, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _userId(userId)
    , _onConfirmed(std::move(onConfirmed))
    , _pad(new PinForm(tr("Enter your PIN"), [this](QString pin) { return checkPin(std::move(pin)); }))
{
    Q_UNUSED(context) // the form needs no platform service
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_pad);
    followLanguage(this, [this] { _pad->setTitle(tr("Enter your PIN")); });
}

void PinCheckForm::setBusy(bool busy)
{
    _busy = busy;
    _pad->setBusy(busy);
}

QCoro::Task<QString> PinCheckForm::checkPin(QString pin)
{
    // Digits typed while a check runs start no second one.
    if (_busy)
        co_return QString(pin);
    setBusy(true);
    QCoro::Task<bool> checking = _providers.session().checkWaiterPin(_userId, pin);
    // The sign-in may drop this form when it hears of the PIN.
    QCoro::Task<> running = runPinCheck(
        this, u"PinCheckForm _checkPin"_s, std::move(checking), [this](bool busy) { setBusy(busy); },
        _onConfirmed, tr("Invalid pin"));
    co_await std::move(running);
    co_return QString();
}

} // namespace quelby

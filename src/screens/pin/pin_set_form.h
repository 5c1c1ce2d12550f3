#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>

namespace quelby {

class AppContext;
class PinForm;
class ProviderTree;

// The creation of the signed-in account's PIN: typed once, then again on a
// fresh pad to confirm. A confirmation that differs is refused and asked for
// again (the first PIN stays). A matching one is stored with the session and
// on the account's staff row, marked for upload; the account becomes the
// current waiter and onConfirmed is called.
class PinSetForm : public QWidget
{
    Q_OBJECT
public:
    PinSetForm(AppContext &context, ProviderTree &providers, std::function<void()> onConfirmed,
        QWidget *parent = nullptr);

    bool confirming() const { return _confirming; }
    bool busy() const { return _busy; }
    // The pad shown now: "pin-set" for the first PIN, "pin-check" for the
    // confirmation (its object name).
    PinForm *pad() const { return _pad; }

private:
    QCoro::Task<QString> setPin(QString pin);
    QCoro::Task<QString> setPin2(QString pin);
    QCoro::Task<QString> next();
    void showConfirmationPad();
    void setBusy(bool busy);

    ProviderTree &_providers;
    std::function<void()> _onConfirmed;
    QString _pin;
    QString _pin2;
    bool _confirming = false;
    bool _busy = false;
    PinForm *_pad;
};

} // namespace quelby

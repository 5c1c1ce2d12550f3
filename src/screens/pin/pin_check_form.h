#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>

namespace quelby {

class AppContext;
class PinForm;
class ProviderTree;

// The PIN entry of the chosen user at sign-in: a right PIN makes the user the
// terminal's current waiter and calls onConfirmed; a wrong one is refused
// with "Invalid pin" and the pad empties for another try.
class PinCheckForm : public QWidget
{
    Q_OBJECT
public:
    PinCheckForm(AppContext &context, ProviderTree &providers, const QString &userId,
        std::function<void()> onConfirmed, QWidget *parent = nullptr);

    QString userId() const { return _userId; }
    void setUserId(const QString &userId) { _userId = userId; }
    bool busy() const { return _busy; }
    PinForm *pad() const { return _pad; }

private:
    QCoro::Task<QString> checkPin(QString pin);
    void setBusy(bool busy);

    ProviderTree &_providers;
    QString _userId;
    std::function<void()> _onConfirmed;
    bool _busy = false;
    PinForm *_pad;
};

} // namespace quelby

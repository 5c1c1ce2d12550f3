#pragma once

#include "models/pos_cash_shift.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;

namespace quelby {

class AppContext;
class CurrentTime;
class FormInput;
class ProviderTree;
class SmallButton;

// Opens the cash register: the cash counted in the drawer, the opening time
// and "Open", which stores the shift together with a waiter shift for the
// acting user (the current waiter, else the signed-in user). In dialog mode
// it closes its form dialog before `onSave` runs. A failure leaves the form
// as it was, with a message, so it can be sent again with the same shift.
class CashShiftAddForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDialogWidth = 650;

    CashShiftAddForm(AppContext &context, ProviderTree &providers, std::function<void()> onSave,
        bool isDialog, QWidget *parent = nullptr);

    bool isDialog() const { return _isDialog; }
    bool isBusy() const { return _busy; }
    // The shift that "Open" stores (its lid is made once per form).
    const PosCashShift &item() const { return _item; }
    QString balanceText() const { return _balanceText; }

    FormInput *balanceInput() const { return _balance; }
    CurrentTime *clock() const { return _clock; }
    SmallButton *openButton() const { return _open; }

    // "Open".
    QCoro::Task<> save();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void setBusy(bool busy);
    void balanceEdited(const QString &text);

    ProviderTree &_providers;
    std::function<void()> _onSave;
    bool _isDialog;
    bool _busy = false;
    bool _refused = false; // the last edit dropped characters
    PosCashShift _item;
    QString _balanceText;

    QLabel *_intro;
    FormInput *_balance;
    QLabel *_openingTime;
    CurrentTime *_clock;
    SmallButton *_open;
};

} // namespace quelby

#pragma once

#include "models/pos_user_shift.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;

namespace quelby {

class AppContext;
class CurrentTime;
class ProviderTree;
class SmallButton;

// Starts a waiter shift for the acting user (the current waiter, else the
// signed-in user): the opening time and "Open". In dialog mode it closes its
// form dialog before `onSave` runs. A failure leaves the form open with a
// message; sending it again stores the same shift (same lid).
class UserShiftAddForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDialogWidth = 650;
    static constexpr int kDialogHeight = 200;

    UserShiftAddForm(AppContext &context, ProviderTree &providers, std::function<void()> onSave,
        bool isDialog, QWidget *parent = nullptr);

    bool isDialog() const { return _isDialog; }
    bool isBusy() const { return _busy; }
    const PosUserShift &item() const { return _item; }

    CurrentTime *clock() const { return _clock; }
    SmallButton *openButton() const { return _open; }

    // "Open".
    QCoro::Task<> save();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    ProviderTree &_providers;
    std::function<void()> _onSave;
    bool _isDialog;
    bool _busy = false;
    PosUserShift _item;

    QLabel *_openingTime;
    CurrentTime *_clock;
    SmallButton *_open;
};

} // namespace quelby

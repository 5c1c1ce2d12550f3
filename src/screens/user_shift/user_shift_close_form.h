#pragma once

#include "models/pos_user_shift.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;

namespace quelby {

class AppContext;
class CurrentTime;
class ProviderTree;
class SmallButton;

// Ends the acting user's waiter shift (the newest open one): the closing
// time and "Finish", which stores the end, lets the user go from the
// signed-in waiters and starts the sign-in afresh. Without an open shift
// "Finish" says so and stores nothing.
class UserShiftCloseForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDialogWidth = 650;
    static constexpr int kDialogHeight = 200;

    UserShiftCloseForm(AppContext &context, ProviderTree &providers, bool isDialog, QWidget *parent = nullptr);

    bool isDialog() const { return _isDialog; }
    bool isBusy() const { return _busy; }
    const std::optional<PosUserShift> &shift() const { return _shift; }

    CurrentTime *clock() const { return _clock; }
    SmallButton *finishButton() const { return _finish; }

    // "Finish".
    QCoro::Task<> save();

private:
    QCoro::Task<> loadOpenShift();
    void retranslate();
    void setBusy(bool busy);

    ProviderTree &_providers;
    bool _isDialog;
    bool _busy = false;
    std::optional<PosUserShift> _shift;

    QStackedWidget *_pages;
    QStackedWidget *_footers;
    QLabel *_closingTime;
    CurrentTime *_clock;
    SmallButton *_finish;
};

} // namespace quelby

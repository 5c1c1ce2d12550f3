#pragma once

#include <QCoroTask>
#include <QWidget>

namespace quelby {

class ProviderTree;

// Draws nothing: after a synchronisation that brought cash or waiter shifts
// it sends the user back to the sign-in screen when the restaurant has no
// open cash shift any more (every role but reservation and courier; all
// signed-in waiters are forgotten) or when the current user has no open
// waiter shift any more (that user alone is forgotten).
class ShiftStatus : public QWidget
{
    Q_OBJECT
public:
    explicit ShiftStatus(ProviderTree &providers, QWidget *parent = nullptr);

    QCoro::Task<> checkShift();

private:
    void toLogin();

    ProviderTree &_providers;
};

} // namespace quelby

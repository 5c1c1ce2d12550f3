#pragma once

#include "screens/payment/payment_form.h"
#include "widget/payment_screen_arg.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace quelby {

class AppContext;
class BackBar;
class LockStatus;
class OrderProvider;
class ProviderTree;

// The page of the route "/payment": it loads the order into the order
// engine and then shows the payment form of the whole order, one person of
// a split bill or a draft invoice of a part payment, under a bar with the
// order's number, its table and the lock indicator. Opened without an
// order id it settles the order the engine holds.
class PaymentScreen : public QWidget
{
    Q_OBJECT
public:
    PaymentScreen(
        AppContext &context, ProviderTree &providers, PaymentScreenArg arg, QWidget *parent = nullptr);
    ~PaymentScreen() override;

    PaymentForm *form() const { return _form; }
    BackBar *bar() const { return _bar; }
    LockStatus *lockStatus() const { return _lock; }
    bool loading() const { return _loading; }

    // Shows the change due, then goes where the payment leads.
    void onPaidWithChange(double change, PaidWithChange where);

private:
    QCoro::Task<> load();
    void refreshBody();
    void refreshBar();
    void back();

    AppContext &_context;
    ProviderTree &_providers;
    OrderProvider &_engine;
    PaymentScreenArg _arg;
    bool _loading = true;
    BackBar *_bar;
    LockStatus *_lock;
    QStackedLayout *_stack;
    QPointer<QWidget> _placeholder;
    QPointer<PaymentForm> _form;
};

} // namespace quelby

#pragma once

#include "models/pos_order.h"
#include "widget/small_button.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;

namespace quelby {

class CourierDropdown;
class OrderSteps;
class ProviderTree;

// The one next step the orders list offers for an order: hand a delivery
// order to a courier ("Deliver", with the courier chooser), mark it delivered,
// close a paid order, or go to payment. Orders of outside channels, and those
// handed to the outside courier service, show the channel's logo instead and
// offer nothing.
class OrderActionButton : public QWidget
{
    Q_OBJECT
public:
    // Told when a hand-over got no readable answer.
    static QString handOverUnconfirmedText();
    enum class Step { none, deliver, delivered, close, pay, channel };

    OrderActionButton(
        ProviderTree &providers, OrderSteps *steps, const PosOrder &order, QWidget *parent = nullptr);

    // The step offered for an order under the delivery switches.
    static Step stepFor(const PosOrder &order, bool statusReady, bool statusDelivered);
    // The width that shows the button of any step whole in the active
    // language, so that the column is as wide in every row and under its
    // title.
    static int stepRoom();

    Step step() const { return _step; }
    // Whether a press does anything now.
    bool canPress() const;
    bool isBusy() const { return _busy; }
    const QString &chosenCourier() const { return _courier; }
    SmallButton *button() const { return _button; }
    CourierDropdown *chooser() const { return _chooser; }
    QLabel *channelLabel() const { return _channel; }

    // The order's newest values: the step follows them.
    void setOrder(const PosOrder &order);
    // A pick in the courier chooser.
    void chooseCourier(const QString &value);
    void press();

protected:
    // Keeps the courier chooser and the button as wide as their texts in
    // their current fonts.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    static QString stepText(Step step);
    static SmallButton::Options buttonOptions(const QString &text);
    bool mayAct() const;
    QCoro::Task<> deliver();
    QCoro::Task<> delivered();
    QCoro::Task<> closed();
    // Runs one step with the button busy; then the lists are refreshed, or
    // the failure is shown.
    QCoro::Task<> runStep(QString name, bool all, std::function<QCoro::Task<>()> step);
    void pay(bool forbidWaiterPay, bool paymentWarning, bool confirmed = false);
    // Asks first; a confirmed hand-over runs without this button.
    void toExternal();
    static QCoro::Task<> sendToExternal(ProviderTree &providers, OrderSteps *steps, QString orderId,
        QPointer<QWidget> host, QPointer<OrderActionButton> button);
    // A failed step: logged under the step's name and shown in a snack bar.
    void failed(const QString &step, std::exception_ptr error);
    static QString failureText(const QString &step, std::exception_ptr error);
    void refreshLists(bool all);
    static void refreshLists(ProviderTree &providers, bool all);

    ProviderTree &_providers;
    OrderSteps *_steps;
    PosOrder _order;
    QString _courier;
    bool _busy = false;
    Step _step = Step::none;
    QString _userId;
    bool _mayOthers = false;
    bool _waiter = false;
    QHBoxLayout *_row;
    SmallButton *_button = nullptr;
    CourierDropdown *_chooser = nullptr;
    QLabel *_channel = nullptr;
};

} // namespace quelby

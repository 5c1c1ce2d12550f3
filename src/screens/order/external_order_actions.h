#pragma once

#include "models/api/order_external_actions.h"
#include "order_calls.h"
#include "widget/small_button.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quelby {

class CourierDropdown;
class OrderProvider;
class ProviderTree;

// The panel of an order from an outside ordering channel: one button per
// kind of action the channel allows now, each mirrored on the local order
// (confirmed with its kitchen tickets, ready, handed to a courier,
// delivered, closed) and posted to the channel, whose reply is the next list.
// The list is asked for when the panel is made, and again from "Try again"
// after a failed load.
class ExternalOrderActions : public QWidget
{
    Q_OBJECT
public:
    ExternalOrderActions(
        ProviderTree &providers, OrderProvider &engine, OrderCalls calls, QWidget *parent = nullptr);

    // The look of an action type's button: red for a cancellation, green for
    // every other known type, none for a type this terminal does not know.
    static BtnStyle actionStyle(const QString &actionType);

    const QString &orderId() const { return _orderId; }
    bool busy() const { return _busy; }
    bool loadError() const { return _loadError; }
    bool extDelivery() const { return _extDelivery; }
    // The channel may have taken the last action although its post failed:
    // said on the panel until the next action is sent from it.
    bool unsure() const { return _unsure; }
    const QList<OrderAction> &actions() const { return _actions; }
    QString chosenCourier() const { return _courier; }
    // The button of an action type on show; null when there is none.
    SmallButton *button(const QString &actionType) const;
    CourierDropdown *courierChooser() const;

    // Asks the channel for the list again (after a failed load); nothing
    // while a load or an action runs.
    void retryLoad();

    // What a tap on an action's button leads to (a cancellation without a
    // comment asks for its reason first).
    void action(const OrderAction &action, OrderCloseReason closeReason = OrderCloseReason::none,
        const QString &comment = {});

signals:
    // A load of the list has started, or ended with the list or with a load
    // error.
    void loadChanged();

private:
    struct Group
    {
        QString type;
        QList<OrderAction> actions;
    };

    // What a confirmed action is carried out with, whether or not the panel
    // that offered it still exists (the footer may be rebuilt under a
    // dialog): the order it was offered for, the engine and providers that
    // act on it, the page that tells a failure once the panel is gone, and
    // the panel, which shows the outcome only while it exists.
    struct Target
    {
        QPointer<ProviderTree> providers;
        QPointer<OrderProvider> engine;
        QPointer<QWidget> host;
        QPointer<ExternalOrderActions> panel;
        QString restaurantId;
        QString orderId;
        bool extDelivery = false;
        QString courier;
    };
    Target target();

    QCoro::Task<> loadOrderActions();
    // Asks the channel for its list and shows it; the list, or none when it
    // could not be had.
    QCoro::Task<std::optional<OrderExternalActions>> readOffers();
    QCoro::Task<> loadPrinter();
    static void run(Target target, OrderAction action, OrderCloseReason closeReason, QString comment);
    static void options(Target target, const OrderAction &action, const QList<OrderAction> &actions);
    static QCoro::Task<> carryOut(
        Target target, OrderAction action, OrderCloseReason closeReason, QString comment);
    // What the post of an action came to: the channel's reply, or none
    // after a network failure, which may have reached the channel.
    struct Posted
    {
        std::optional<OrderExternalActions> answer;
        bool mayHaveArrived = false;
    };
    // The post of an action; a network failure that cannot have reached the
    // channel is told here. Any other failure passes to the caller.
    static QCoro::Task<Posted> actionRequest(
        Target target, OrderAction action, OrderCloseReason closeReason, QString comment);
    // After a post that may have reached the channel: the channel's list
    // asked again (shown on the panel while it exists), or none when it
    // could not be had.
    static QCoro::Task<std::optional<OrderExternalActions>> readAgain(Target target);
    // A post that may have reached the channel and was not seen carried out:
    // the staff are told so.
    static void tellUnsure(const Target &target);
    static void refreshLists(const Target &target);
    static QCoro::Task<> printReceipt(Target target);
    static QCoro::Task<bool> setSentToPrint(Target target, QList<PosOrderItem> lines);
    // Shown on the panel while it exists, else on the page that held it.
    static void tell(const Target &target, const QString &text);
    static bool holdsOrder(const Target &target);
    static void leaveForList(const Target &target, const QString &step);

    void take(const OrderExternalActions &answer);
    void setBusy(bool busy);
    void rebuild();
    void refreshChooser();

    ProviderTree &_providers;
    OrderProvider &_engine;
    OrderCalls _calls;
    QString _orderId;
    QString _courier;
    bool _busy = false;
    bool _loadError = false;
    bool _unsure = false;
    bool _extDelivery = false;
    QList<OrderAction> _actions;
    QList<Group> _groups;
    QVBoxLayout *_column;
    QPointer<QWidget> _content;
    QPointer<CourierDropdown> _chooser;
    QList<QPair<QString, QPointer<SmallButton>>> _buttons;
};

} // namespace quelby

#pragma once

#include "models/api/order_action.h"
#include "models/pos_enums.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QStackedWidget;

namespace quelby {

class OnlineSmallButton;
class ProviderTree;

// The buttons of an order from an outside channel on the online detail: one
// per action type the server offers now, coloured by its first action. One
// action of a type is sent at the first tap, several are offered in a choice
// first; a cancellation always asks for its reason. While a request runs
// the row shows the busy indicator, so no second action starts from it.
class OnlineExternalOrderActions : public QWidget
{
    Q_OBJECT
public:
    using OnDone = std::function<void(const OrderAction &action, const QList<OrderAction> &actions)>;

    // With `preset` actions nothing is loaded (the picture gallery).
    OnlineExternalOrderActions(ProviderTree &providers, QString orderId,
        std::optional<QList<OrderAction>> preset, OnDone onDone, QWidget *parent = nullptr);

    bool isBusy() const { return _busy; }
    const QList<OrderAction> &actions() const { return _actions; }
    // The action types in the order of their buttons.
    QStringList types() const { return _types; }
    QList<OnlineSmallButton *> buttons() const { return _buttons; }

    QCoro::Task<> loadOrderActions();
    void action(const OrderAction &action, OrderCloseReason closeReason = OrderCloseReason::none,
        const QString &comment = QString());
    QCoro::Task<> actionRequest(OrderAction action, OrderCloseReason closeReason, QString comment);

    // A colour text "#RRGGBB" (either case) as an opaque colour; anything
    // else gives the main colour.
    static QColor colorOf(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void setActions(const QList<OrderAction> &actions);
    void refresh();
    void options(const OrderAction &first, const QList<OrderAction> &actions);
    void failed(const std::exception &error);

    ProviderTree &_providers;
    const QString _orderId;
    OnDone _onDone;
    bool _busy = false;
    QList<OrderAction> _actions;
    QStringList _types;
    QList<QList<OrderAction>> _byType;
    QStackedWidget *_stack;
    QWidget *_row;
    QHBoxLayout *_rowLayout;
    QList<OnlineSmallButton *> _buttons;
};

} // namespace quelby

#pragma once

#include "models/api/order_action.h"
#include "models/pos_enums.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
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
    // Called with the action sent and the server's next offers, whether or
    // not the row still exists; `host` is the page that tells a failure of
    // what follows once the row is gone (null when there is none).
    using OnDone
        = std::function<void(const OrderAction &action, const QList<OrderAction> &actions, QWidget *host)>;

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

    // A colour text "#RRGGBB" (either case) as an opaque colour; anything
    // else gives the main colour.
    static QColor colorOf(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    // What a confirmed action is sent with, whether or not the row that
    // offered it still exists (the detail may be rebuilt under a dialog):
    // the order's ids, the host's callback, the page that tells a failure
    // once the row is gone, and the row, which shows the answer only while
    // it exists.
    struct Target
    {
        QPointer<OnlineExternalOrderActions> row;
        QPointer<QWidget> host;
        QString restaurantId;
        QString orderId;
        OnDone onDone;
    };
    Target target();
    static void run(Target target, OrderAction action, OrderCloseReason closeReason, QString comment);
    static void options(Target target, const OrderAction &first, const QList<OrderAction> &actions);
    static QCoro::Task<> actionRequest(
        Target target, OrderAction action, OrderCloseReason closeReason, QString comment);

    void setActions(const QList<OrderAction> &actions);
    void refresh();
    void failed(const std::exception &error);
    // The failure's message in a snack bar on `where`.
    static void notice(QWidget *where, const std::exception &error);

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

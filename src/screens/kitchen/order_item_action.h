#pragma once

#include "models/pos_enums.h"
#include "models/pos_order_item.h"
#include "screens/kitchen/kitchen_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace quelby {

class SmallButton;

// The button that moves a line on: "Start" opens the start dialog, "Done"
// makes it ready, the check mark delivers it. Taps are ignored while a change
// runs; a change the store refuses (another terminal moved the line) is
// silent.
class OrderItemAction : public QWidget
{
    Q_OBJECT
public:
    OrderItemAction(KitchenContext context, const PosOrderItem &line, std::optional<OrderStatus> orderStatus,
        qint64 orderType, QWidget *parent = nullptr);

    SmallButton *button() const { return _button; }
    bool isBusy() const { return _busy; }
    // What a tap does.
    void tapped();
    // Opens the start dialog; the cancel-dish action is offered unless the
    // order is paid.
    void openStart();
    QCoro::Task<> changeStatus(OrderItemStatusKitchen status);

private:
    void setBusy(bool busy);
    // The change itself, made by the store with the line's ids: a confirmed
    // start or cancel is carried out whether or not the board rebuilt this
    // button meanwhile; the button, while it exists, shows the outcome, and
    // `host` tells a failure once it is gone.
    static QCoro::Task<> changeLine(QPointer<OrderItemAction> button, KitchenContext context,
        QPointer<QWidget> host, PosOrderItem line, OrderItemStatusKitchen status, qint64 orderType);

    KitchenContext _context;
    PosOrderItem _line;
    std::optional<OrderStatus> _orderStatus;
    qint64 _orderType;
    SmallButton *_button;
    bool _busy = false;
};

} // namespace quelby

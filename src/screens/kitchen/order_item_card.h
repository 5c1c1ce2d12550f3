#pragma once

#include "models/pos_enums.h"
#include "models/pos_order_item.h"
#include "screens/kitchen/kitchen_context.h"

#include <QWidget>

#include <optional>

namespace quelby {

class ExpandableItem;
class KitchenItemHeader;
class OrderHeader;
class OrderItemAction;

// One line on a kitchen card: its header, its comment, options and product
// members, and while it is not finished the button that moves it on. A
// finished line folds its details under its header.
class OrderItemCard : public QWidget
{
    Q_OBJECT
public:
    static inline const QColor kActive {0xE3, 0xF9, 0xF2};

    struct Options
    {
        bool showHeader = false; // the status board names the line's order
        bool history = false;
        std::optional<OrderStatus> orderStatus {};
        std::optional<qint64> orderType {};
    };

    OrderItemCard(KitchenContext context, const PosOrderItem &line, Options options, QWidget *parent = nullptr);

    // The comment, the members with their options (a multi-component line)
    // or the options of a line, one text line each.
    static QWidget *details(KitchenContext context, const PosOrderItem &line, bool withComment);

    const PosOrderItem &line() const { return _line; }
    QColor background() const { return _background; }
    KitchenItemHeader *header() const { return _header; }
    OrderHeader *orderHeader() const { return _orderHeader; }
    OrderItemAction *action() const { return _action; }
    ExpandableItem *expandable() const { return _expandable; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PosOrderItem _line;
    QColor _background;
    KitchenItemHeader *_header = nullptr;
    OrderHeader *_orderHeader = nullptr;
    OrderItemAction *_action = nullptr;
    ExpandableItem *_expandable = nullptr;
};

} // namespace quelby

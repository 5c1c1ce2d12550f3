#pragma once

#include "models/pos_order_item.h"
#include "screens/kitchen/kitchen_context.h"

#include <QWidget>

#include <functional>

namespace quelby {

class SmallButton;

// The body of the start dialog: the dish's picture, quantity, name, options
// and comment, over a footer with "Cancel dish" (when offered) and the
// confirm button. A line whose dish is no longer on the menu shows nothing.
class OrderItemActionConfirm : public QWidget
{
    Q_OBJECT
public:
    OrderItemActionConfirm(KitchenContext context, const PosOrderItem &line, std::function<QString()> confirmText,
        std::function<void()> confirm, std::function<void()> cancelDish, QWidget *parent = nullptr);

    SmallButton *confirmButton() const { return _confirm; }
    // Null when the dialog offers no cancelling.
    SmallButton *cancelButton() const { return _cancel; }

private:
    SmallButton *_confirm = nullptr;
    SmallButton *_cancel = nullptr;
};

} // namespace quelby

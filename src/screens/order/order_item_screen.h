#pragma once

#include "models/pos_order_item.h"

#include <QWidget>

namespace quelby {

class AppContext;
class OrderItemForm;
class OrderProvider;
class ProviderTree;

// The argument of "/order-item": the line to edit.
struct OrderItemScreenArg
{
    PosOrderItem item {};
};

// The page of "/order-item" in a narrow window: a back bar titled with the
// line's name over the line editor.
class OrderItemScreen : public QWidget
{
    Q_OBJECT
public:
    OrderItemScreen(AppContext &context, ProviderTree &providers, OrderProvider &engine, OrderItemScreenArg arg,
        QWidget *parent = nullptr);

    OrderItemForm *form() const { return _form; }

private:
    OrderItemForm *_form;
};

} // namespace quelby

/*
 * Builds the page once from its argument: the bar's back action pops the enclosing navigator,
 * looked up when it is used, and the form takes the line to edit and the height the bar leaves.
 */
#include "screens/order/order_item_screen.h"

#include "screens/order/order_item_form.h"
#include "widget/back_bar.h"
#include "widget/navigator.h"
#include "widget/theme.h"

#include <QVBoxLayout>

namespace quelby {

OrderItemScreen::OrderItemScreen(
    AppContext &context, ProviderTree &providers, OrderProvider &engine, OrderItemScreenArg arg, QWidget *parent)
    : QWidget(parent)
    , _form(nullptr)
{
    setObjectName(QStringLiteral("orderItemScreen"));
    auto *bar = new BackBar(arg.item.getName(), {}, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    });
    _form = new OrderItemForm(context, providers, engine, arg.item, false);
    // A child widget shows its parent's background unless it fills its own, so without this the
    // palette colour set below would not appear.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::paleGreen);
    setPalette(palette);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(_form, 1);
}

} // namespace quelby

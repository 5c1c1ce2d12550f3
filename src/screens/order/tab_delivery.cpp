#include "screens/order/tab_delivery.h"

#include "screens/order/delivery_address.h"
#include "screens/order/delivery_details.h"
#include "services/app_context.h"
#include "widget/flex_row.h"
#include "widget/rounded_box.h"
#include "widget/theme.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The payment method panel, brought by the payment method choice; until
// then a named stand-in of the same place and share.
QWidget *paymentMethodPanel(ProviderTree &, OrderProvider &)
{
    auto *panel = new RoundedBox(Theme::paleGreen, 8);
    panel->setObjectName(u"PaymentMethodPlaceholder"_s);
    auto *label = Theme::label(u"PaymentMethod"_s, 16, Theme::grey, QFont::Bold);
    label->setAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(label);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return panel;
}

// Each part takes its share of the row's width.
QWidget *share(QWidget *part, int stretch)
{
    QSizePolicy policy = part->sizePolicy();
    policy.setHorizontalStretch(stretch);
    part->setSizePolicy(policy);
    return part;
}

// One scrollable area with 16 pixels of margin at the right and bottom
// holding the row of panels.
void fillTab(QScrollArea *tab, const QList<QWidget *> &parts)
{
    tab->setWidgetResizable(true);
    tab->setFrameShape(QFrame::NoFrame);
    tab->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);
    auto *row = new FlexRow(parts);
    row->layout()->setSpacing(16);
    column->addWidget(row);
    column->addStretch(1);
    tab->setWidget(inner);
}

} // namespace

TabDelivery::TabDelivery(AppContext &context, ProviderTree &providers, OrderProvider &engine, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(u"tabDelivery"_s);
    fillTab(this,
        {share(new DeliveryAddress(providers, engine), 2), share(paymentMethodPanel(providers, engine), 1),
            share(new DeliveryDetails(providers, engine, context.clock()), 1)});
}

TabTakeout::TabTakeout(AppContext &context, ProviderTree &providers, OrderProvider &engine, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(u"tabTakeout"_s);
    fillTab(this,
        {share(paymentMethodPanel(providers, engine), 1),
            share(new TakeoutDetails(providers, engine, context.clock()), 1)});
}

} // namespace quelby

#include "screens/order/tab_delivery.h"

#include "screens/order/delivery_address.h"
#include "screens/order/delivery_details.h"
#include "screens/payment/payment_method.h"
#include "services/app_context.h"
#include "widget/flex_row.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The payment method panel, with the share of the row that tabs give it.
QWidget *paymentMethodPanel(ProviderTree &providers, OrderProvider &engine)
{
    auto *panel = new PaymentMethod(providers, engine);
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

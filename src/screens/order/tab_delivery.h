#pragma once

#include <QScrollArea>

namespace quelby {

class AppContext;
class OrderProvider;
class ProviderTree;

// The delivery tab of the order screen: the delivery address, the payment
// method and the delivery details, side by side in a wide window and one
// under the other in a narrow one.
class TabDelivery : public QScrollArea
{
    Q_OBJECT
public:
    TabDelivery(
        AppContext &context, ProviderTree &providers, OrderProvider &engine, QWidget *parent = nullptr);
};

// The pick-up tab: the payment method and the pick-up details.
class TabTakeout : public QScrollArea
{
    Q_OBJECT
public:
    TabTakeout(
        AppContext &context, ProviderTree &providers, OrderProvider &engine, QWidget *parent = nullptr);
};

} // namespace quelby

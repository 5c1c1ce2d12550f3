#pragma once

#include "screens/kitchen/kitchen_page.h"
#include "screens/kitchen/orders_kitchen_screen_arg.h"

namespace quelby {

// The screen of "/kitchen-orders": one card per open order with lines on the
// chosen station, or the four columns of the status board. Without an
// argument it shows the first of the user's stations; without stations it
// waits for them.
class OrdersKitchenScreen : public KitchenPage
{
    Q_OBJECT
public:
    OrdersKitchenScreen(
        ProviderTree &providers, const Clock &clock, OrdersKitchenScreenArg arg, QWidget *parent = nullptr);

    // The station the screen chose at its last build; 0 for none.
    qint64 chosenStation() const { return _chosen; }

protected:
    void build() override;
    QWidget *makeCard(const PosOrder &order) override;
    void fitCard(QWidget *card, int windowWidth) override;

private:
    OrdersKitchenScreenArg _arg;
    qint64 _chosen = 0;
};

} // namespace quelby

#pragma once

#include "screens/kitchen/kitchen_page.h"

namespace quelby {

// The screen of "/kitchen-history": the open orders whose lines on the
// user's stations are finished, as cards running down in columns.
class HistoryKitchenScreen : public KitchenPage
{
    Q_OBJECT
public:
    HistoryKitchenScreen(ProviderTree &providers, const Clock &clock, QWidget *parent = nullptr);

protected:
    void build() override;
    QWidget *makeCard(const PosOrder &order) override;
    void fitCard(QWidget *card, int windowWidth) override;
};

} // namespace quelby

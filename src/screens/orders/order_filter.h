#pragma once

#include "providers/orders_provider.h"

#include <QWidget>

namespace quelby {

class CountBadge;
class DropdownBox;
class FlowLayout;
class NewOrderDropdown;
class OrderTypeDropdown;
class ProviderTree;
class TabButton;
class WideWatcher;

// The band over the orders list: the new-order control, the tabs with their
// counts (buttons in a wide window, a chooser in a narrow one) and the
// order-type chooser. Tab buttons that do not fit on one line go on to a
// second, so that each keeps its whole label.
class OrderFilter : public QWidget
{
    Q_OBJECT
public:
    OrderFilter(ProviderTree &providers, OrdersProvider &orders, QWidget *parent = nullptr);

    // The tabs offered under the restaurant's settings, in order.
    static QList<OrdersTab> visibleTabs(const std::optional<PosDeliveryConfig> &config,
        bool enableExternalDelivery, bool externalDeliveryPos);
    static QString tabLabel(OrdersTab tab);

    QList<OrdersTab> shownTabs() const { return _tabs; }
    QList<TabButton *> tabButtons() const;
    DropdownBox *tabChooser() const { return _chooser; }
    CountBadge *externalBadge() const { return _badge; }
    NewOrderDropdown *newOrder() const { return _newOrder; }
    OrderTypeDropdown *typeChooser() const { return _types; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void rebuildTabs();

    ProviderTree &_providers;
    OrdersProvider &_orders;
    WideWatcher *_wide;
    NewOrderDropdown *_newOrder;
    QWidget *_tabBox;
    FlowLayout *_tabRow;
    DropdownBox *_chooser = nullptr;
    CountBadge *_badge = nullptr;
    OrderTypeDropdown *_types;
    QList<OrdersTab> _tabs;
    QString _signature;
};

} // namespace quelby

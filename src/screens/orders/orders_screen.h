#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quelby {

class AppContext;
class Loader;
class NoData;
class OrderFilter;
class OrderListHeader;
class OrderListItem;
class OrderSteps;
class OrdersProvider;
class ProviderTree;
class WideWatcher;
class PosOrder;

// The screen of "/orders": the open orders of the restaurant by tab and order
// type, each row opening its order on the order screen. Orders of earlier
// days stand apart in a collapsible group. Rows are kept across refreshes and
// rebuilt only when their order has changed, so scroll position, the groups'
// open state and the rows' timers survive a synchronisation.
class OrdersScreen : public QWidget
{
    Q_OBJECT
public:
    // `steps` carries out the rows' fulfilment steps; may be null, then the
    // rows' buttons do nothing.
    OrdersScreen(AppContext &context, ProviderTree &providers, OrderSteps *steps = nullptr, QWidget *parent = nullptr);
    ~OrdersScreen() override;

    OrderFilter *filter() const { return _filter; }
    OrderListHeader *header() const { return _header; }
    QScrollArea *scrollArea() const { return _scroll; }
    bool isBusy() const;
    // The rows in list order.
    QList<OrderListItem *> rows() const;
    OrderListItem *row(const QString &orderId) const { return _rows.value(orderId); }
    bool isGrouped() const;
    bool isPreviousOpen() const { return _previousOpen; }
    bool isTodayOpen() const { return _todayOpen; }
    QPushButton *previousHeading() const { return _previousHeading; }
    QPushButton *todayHeading() const { return _todayHeading; }
    // The empty state, when it is shown.
    NoData *emptyState() const;

    // Opens the order on the order screen.
    void openOrder(const QString &orderId, const QString &tableId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    void refreshList();
    void refreshBusy();
    void placeRows(QVBoxLayout *body, const QList<OrderListItem *> &wanted);
    void refreshHeadings();
    OrderListItem *rowFor(const PosOrder &order);
    void dropRow(OrderListItem *row);

    AppContext &_context;
    ProviderTree &_providers;
    OrdersProvider &_orders;
    OrderSteps *_steps;
    WideWatcher *_wide;
    OrderFilter *_filter;
    OrderListHeader *_header;
    QStackedWidget *_stack;
    Loader *_loader;
    QScrollArea *_scroll;
    QPushButton *_previousHeading;
    QWidget *_previousBody;
    QVBoxLayout *_previousRows;
    QPushButton *_todayHeading;
    QWidget *_todayBody;
    QVBoxLayout *_todayRows;
    NoData *_empty;
    QHash<QString, OrderListItem *> _rows;
    int _ownLoads = 0;
    bool _started = false;
    bool _previousOpen = false;
    bool _todayOpen = true;
};

} // namespace quelby

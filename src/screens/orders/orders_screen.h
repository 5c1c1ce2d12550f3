#pragma once

#include "models/pos_enums.h"
#include "models/pos_order.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace quelby {

class AppContext;
class Loader;
class NoData;
class OrderFilter;
class OrderListHeader;
class OrderListItem;
class OrderRowsPane;
class OrderSteps;
class OrdersProvider;
class ProviderTree;
class WideWatcher;

// The screen of "/orders": the open orders of the restaurant by tab and order
// type, each row opening its order on the order screen. Orders of earlier
// days stand apart in a collapsible group. Rows are kept across refreshes and
// rebuilt only when their order has changed, so scroll position, the groups'
// open state and the rows' timers survive a synchronisation. Only the orders
// near the viewport have a row widget: a restaurant may hold thousands of
// open orders, and a row is built as it scrolls near and dropped as it
// scrolls far away.
class OrdersScreen : public QWidget
{
    Q_OBJECT
public:
    // `steps` carries out the rows' fulfilment steps; may be null, then the
    // rows' buttons do nothing.
    OrdersScreen(
        AppContext &context, ProviderTree &providers, OrderSteps *steps = nullptr, QWidget *parent = nullptr);
    ~OrdersScreen() override;

    OrderFilter *filter() const { return _filter; }
    OrderListHeader *header() const { return _header; }
    QScrollArea *scrollArea() const { return _scroll; }
    // Whether the list is loading, or rows on screen are still being built.
    bool isBusy() const;
    // The rows built, in list order: those of the orders on screen and near.
    QList<OrderListItem *> rows() const;
    // The order's row, when it is built.
    OrderListItem *row(const QString &orderId) const { return _rows.value(orderId); }
    // How many orders each group lists, built or not.
    int previousCount() const;
    int todayCount() const;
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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    void refreshList();
    void refreshBusy();
    void refreshHeadings();
    // Builds the rows of the slots on screen, as many as this turn still
    // may, and drops those far from it; the rest, and the rows near the
    // screen, follow a few a turn.
    void placeRows();
    void fillRows();
    // How many rows may still be built this turn, whether the rows near the
    // screen may be, and whether rows on screen are left for later turns.
    struct Budget
    {
        int rows = 0;
        bool onScreen = false;
        bool nearToo = false;
        bool screenPending = false;
    };
    void placeRows(bool nearToo);
    // Counts rows built (or their worth of work) against this turn's budget.
    void spendRows(int count);
    // Whether rows on or near the band [top, bottom) are still to be built.
    bool placeRows(OrderRowsPane *pane, bool shown, int top, int bottom, Budget &budget);
    std::optional<OrderItemStatusKitchen> alertOf(const QString &orderId) const;
    OrderListItem *buildRow(const PosOrder &order);
    void refreshRow(OrderListItem *row);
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
    OrderRowsPane *_previousRows;
    QPushButton *_todayHeading;
    QWidget *_todayBody;
    OrderRowsPane *_todayRows;
    NoData *_empty;
    // The list as last read, shared with the store's, and where each order
    // stands in it.
    QList<PosOrder> _listed;
    QHash<QString, int> _position;
    QMap<QString, OrderItemStatusKitchen> _alerts;
    QHash<QString, OrderListItem *> _rows;
    // Rows out of the list, hidden, still to be deleted.
    QList<QPointer<OrderListItem>> _dropped;
    bool _placing = false;
    // Rows built in this turn of the event loop.
    int _builtThisTurn = 0;
    // Rows on screen are still to be built.
    bool _screenPending = false;
    QTimer *_fill;
    int _ownLoads = 0;
    bool _started = false;
    bool _previousOpen = false;
    bool _todayOpen = true;
};

} // namespace quelby

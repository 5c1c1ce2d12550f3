#pragma once

#include "widget/order_screen_arg.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace quelby {

class AppContext;
class BarBackButton;
class BarTabButton;
class DropdownBox;
class LockStatus;
class OrderProvider;
class OrderScreen;
class ProviderTree;
class WideWatcher;
struct OrderCalls;

// The switcher between the open orders of the same table or queue (wide
// windows only), with "Create new" for pick-up and delivery orders.
class OrderDropdown : public QWidget
{
    Q_OBJECT
public:
    OrderDropdown(ProviderTree &providers, OrderProvider &engine, const OrderCalls &calls, QWidget *parent);
    DropdownBox *box() const { return _box; }
    QLabel *tableLabel() const { return _table; }
    void refresh();
    QCoro::Task<> onChanged(QString value);
    bool busy() const { return _busy; }

private:
    ProviderTree &_providers;
    OrderProvider &_engine;
    const OrderCalls &_calls;
    DropdownBox *_box;
    QLabel *_table;
    bool _busy = false;
};

// The order screen's top bar: back to the orders, the tab buttons, the
// switcher, the waiter's name and the status controls.
class OrderBar : public QWidget
{
    Q_OBJECT
public:
    OrderBar(AppContext &context, ProviderTree &providers, OrderProvider &engine, OrderScreen &screen,
        const OrderCalls &calls, QWidget *parent = nullptr);

    void refresh();

    BarBackButton *backButton() const { return _back; }
    QList<BarTabButton *> tabButtons() const { return _tabs; }
    // The tabs on show, in order.
    QList<OrderTab> tabs() const { return _tabOrder; }
    OrderDropdown *dropdown() const { return _dropdown; }
    QLabel *waiterName() const { return _waiter; }
    QToolButton *onlineButton() const { return _online; }
    QToolButton *floorPlanButton() const { return _floorPlan; }
    QWidget *functionsButton() const { return _functions; }
    LockStatus *lockStatus() const { return _lock; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildTabs();
    void addTabs(const QList<OrderTab> &tabs, const std::function<bool(OrderTab)> &done, bool labelled);
    // The width the tabs may take: the bar's less what the rest of it shows.
    int roomForTabs() const;

    AppContext &_context;
    ProviderTree &_providers;
    OrderProvider &_engine;
    OrderScreen &_screen;
    WideWatcher *_wide;
    QWidget *_leading;
    BarBackButton *_back;
    QHBoxLayout *_tabRow;
    QList<BarTabButton *> _tabs;
    QList<OrderTab> _tabOrder;
    QString _tabKey;
    OrderDropdown *_dropdown;
    QLabel *_waiter;
    QToolButton *_online;
    QToolButton *_floorPlan;
    LockStatus *_lock;
    QWidget *_functions;
};

} // namespace quelby

#pragma once

#include "models/api_tabs.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace quelby {

class OnlineIconSmallButton;
class ProviderTree;
class QueueBarButton;

// The bar of the online waiter mode: the tabs "Orders", "Tables" and the wait
// list, "POS" back to the local terminal, and at the right the
// notifications, the drawer's menu button, the sync light and the shift
// guard. The tab on show is drawn active and is inert.
class OrderAppBar : public QWidget
{
    Q_OBJECT
public:
    OrderAppBar(ProviderTree &providers, std::function<void(ApiTabs)> onTab, std::function<void()> onMenu,
        QWidget *parent = nullptr);

    OnlineIconSmallButton *ordersButton() const { return _orders; }
    OnlineIconSmallButton *tablesButton() const { return _tables; }
    OnlineIconSmallButton *posButton() const { return _pos; }
    QueueBarButton *queueButton() const { return _queue; }
    QToolButton *menuButton() const { return _menu; }
    // The entry drawn active: the fixed one of the bar's screen, else the
    // tab the online lists show.
    ApiTabs activeTab() const;

protected:
    OrderAppBar(ProviderTree &providers, std::optional<ApiTabs> fixedTab, std::function<void(ApiTabs)> onTab,
        std::function<void()> onMenu, QWidget *parent);

private:
    void refresh();
    void tabPressed(ApiTabs tab);

    ProviderTree &_providers;
    std::optional<ApiTabs> _fixedTab;
    std::function<void(ApiTabs)> _onTab;
    OnlineIconSmallButton *_orders;
    OnlineIconSmallButton *_tables;
    QueueBarButton *_queue;
    OnlineIconSmallButton *_pos;
    QToolButton *_menu;
};

// The bar of the wait list: the same entries, with the wait list active
// whatever tab the online lists were left on (signing in for the wait list
// sets none), so "Orders" and "Tables" always lead to their lists.
class QueueAppBar : public OrderAppBar
{
    Q_OBJECT
public:
    QueueAppBar(ProviderTree &providers, std::function<void(ApiTabs)> onTab, std::function<void()> onMenu,
        QWidget *parent = nullptr);
};

// One entry of the side drawer: a red-tinted picture and a label.
class DrawerButton : public QAbstractButton
{
    Q_OBJECT
public:
    DrawerButton(const QString &icon, std::function<void()> onPressed, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
};

// The side drawer of the online mode: the restaurant's name, the server
// menu with its stock switch and the server's order history. It slides in
// over the right-hand edge of its screen; a tap beside it closes it.
class UserDrawer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 304;

    // Opens the drawer over `screen`; an open one stays as it is.
    static UserDrawer *open(QWidget *screen, ProviderTree &providers);
    static UserDrawer *of(const QWidget *screen);

    QString restaurantName() const;
    DrawerButton *menuEntry() const { return _menu; }
    DrawerButton *historyEntry() const { return _history; }
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    UserDrawer(QWidget *screen, ProviderTree &providers);
    void place();
    void go(const QString &route);

    QWidget *_panel;
    QLabel *_name;
    DrawerButton *_menu;
    DrawerButton *_history;
};

} // namespace quelby

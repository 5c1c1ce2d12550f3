#pragma once

#include "helpers/exceptions.h"
#include "models/api/order.h"
#include "models/api_tabs.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quelby {

class ListCutNote;
class NoData;
class OnlineSmallButton;
class OrderAppBar;
class ProviderTree;

// Opens the detail of an order (its id and table id).
using OnlineOrderCall = std::function<void(const QString &orderId, const QString &tableId)>;

// The texts of the online order cards, in the active language.
struct OnlineOrderTexts
{
    // "Delivery 34", "Pick-up order 7" or the table's name.
    static QString title(const Order &order);
    // "no items", "1 item", "2 items".
    static QString itemsCount(qint64 count);
    // The polled minutes with exactly one unit word of the active language.
    static QString minutes(const QString &timeText);
    static QString pending(qint64 ordersCount);
};

// The card of one order on "Pending orders" and in the history: the status
// bar, the title, the code and the waiting time (or "Pending payment"), and
// at the right the item count (or the payment method) over the start time.
// One painted control, so that a long list builds quickly; the whole card
// is one button.
class OnlineOrderCard : public QAbstractButton
{
    Q_OBJECT
public:
    OnlineOrderCard(const Order &order, OnlineOrderCall call, bool isHistory, ProviderTree &providers,
        QWidget *parent = nullptr);

    void setOrder(const Order &order);
    const Order &order() const { return _order; }

    struct Texts
    {
        QString title;
        QString code;
        QString time;
        bool timeBold = false;
        QString right;
        bool rightBold = false;
        bool bag = false;
        QString start;
    };
    Texts texts() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Order _order;
    bool _isHistory;
    ProviderTree &_providers;
};

// The status button at the right of a table row: the payment of a table
// ready to pay, else how many orders are pending.
class StatusButton : public QWidget
{
    Q_OBJECT
public:
    StatusButton(const Order &order, std::function<void()> call, QWidget *parent = nullptr);
    void setOrder(const Order &order);
    OnlineSmallButton *button() const { return _button; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    Order _order;
    OnlineSmallButton *_button;
};

// The row of one active table, or of one pick-up or delivery order.
class TableItemOut : public QAbstractButton
{
    Q_OBJECT
public:
    TableItemOut(const Order &order, OnlineOrderCall call, QWidget *parent = nullptr);
    void setOrder(const Order &order);
    const Order &order() const { return _order; }
    QString titleText() const;
    QString subtitleText() const;
    StatusButton *statusButton() const { return _status; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void toOrder();
    void refresh();

    Order _order;
    OnlineOrderCall _call;
    QLabel *_title;
    QLabel *_subtitle;
    StatusButton *_status;
};

// "/orders-api", the main screen of the online waiter mode: the polled
// pending orders or active tables of the tab on show. It keeps no data of
// its own; the online polling rebuilds the lists. A card opens the order's
// or table's detail; coming back polls again.
class OrdersApiScreen : public QWidget
{
    Q_OBJECT
public:
    OrdersApiScreen(ProviderTree &providers, QWidget *parent = nullptr);

    OrderAppBar *appBar() const { return _bar; }
    QString titleText() const;
    bool isLoading() const;
    bool isEmptyShown() const;
    QList<OnlineOrderCard *> cards() const;
    QList<TableItemOut *> tableRows() const;
    // Says so when the server listed more orders than are taken.
    ListCutNote *cutNote() const { return _cut; }

    void tabPress(ApiTabs tab);
    void showDetail(const QString &orderId, const QString &tableId);
    void handleError(const std::optional<NetworkException> &error);

    // Puts the polled list on show (rows reused in place).
    void refresh();

private:
    ProviderTree &_providers;
    OrderAppBar *_bar;
    QLabel *_title;
    ListCutNote *_cut;
    QStackedWidget *_content;
    QWidget *_loading;
    NoData *_empty;
    QScrollArea *_scroll;
    QVBoxLayout *_list;
    QList<OnlineOrderCard *> _cards;
    QList<TableItemOut *> _rows;
};

} // namespace quelby

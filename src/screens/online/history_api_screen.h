#pragma once

#include "models/api/order.h"
#include "models/api/order_out.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace quelby {

class NoData;
class OnlineOrderCard;
class ProviderTree;
class TableAppBar;

// "/history-api": the restaurant's order history as the server sends it, a
// "Today" header above the first order of the day and a date header above
// the first older one. Asked for on opening, after returning from an order
// and on retry; never polled.
class HistoryApiScreen : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryApiScreen(ProviderTree &providers, QWidget *parent = nullptr);
    // With the summaries at hand (the picture gallery): nothing is loaded.
    HistoryApiScreen(ProviderTree &providers, QList<Order> orders, QWidget *parent = nullptr);

    const QList<Order> &orders() const { return _orders; }
    bool isLoading() const { return _loading; }
    bool isEmptyShown() const;
    TableAppBar *appBar() const { return _bar; }
    QList<OnlineOrderCard *> cards() const;
    // The day headers on show, in order.
    QStringList headers() const;

    QCoro::Task<> loadOrders();
    void showDetail(const QString &orderId, const QString &tableId);

    // The summaries of the history, with their day headers.
    static QList<Order> ordersOf(const QList<OrderOut> &answer, const QMap<QString, QString> &tableNames);

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    void refresh();

    ProviderTree &_providers;
    QList<Order> _orders;
    bool _loading = true;
    TableAppBar *_bar;
    QStackedWidget *_content;
    QWidget *_loader;
    NoData *_empty;
    QWidget *_listHolder;
    QVBoxLayout *_list;
};

} // namespace quelby

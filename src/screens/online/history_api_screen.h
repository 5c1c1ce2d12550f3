#pragma once

#include "models/api/order.h"
#include "models/api/order_out.h"

#include <QCoroTask>
#include <QWidget>

class QStackedWidget;

namespace quelby {

class HistoryRows;
class ListCutNote;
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
    // With the summaries at hand (the picture gallery, benchmarks): nothing
    // is loaded. `leftOut`: how many more orders the server listed.
    HistoryApiScreen(
        ProviderTree &providers, QList<Order> orders, qsizetype leftOut = 0, QWidget *parent = nullptr);

    const QList<Order> &orders() const { return _orders; }
    bool isLoading() const { return _loading; }
    bool isEmptyShown() const;
    TableAppBar *appBar() const { return _bar; }
    // Says so when the server listed more orders than are taken.
    ListCutNote *cutNote() const { return _cut; }
    // The cards on screen, top to bottom: only what the window shows of a
    // long history is made (see HistoryRows); scrollTo brings others in.
    QList<OnlineOrderCard *> cards() const;
    // The day headers on screen, in order.
    QStringList headers() const;
    // Scrolls the list so that the order at `index` is at its top.
    void scrollTo(qsizetype index);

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
    qsizetype _leftOut = 0;
    bool _loading = true;
    TableAppBar *_bar;
    ListCutNote *_cut;
    QStackedWidget *_content;
    QWidget *_loader;
    NoData *_empty;
    HistoryRows *_rows;
};

} // namespace quelby

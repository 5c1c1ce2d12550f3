#pragma once

#include "helpers/exceptions.h"
#include "models/api/order_out.h"

#include <QCoroTask>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace quelby {

class BarButton;
class ListCutNote;
class NoData;
class ProviderTree;

// The top bar of the courier's two lists: the tabs, the user, the functions
// and the shift guard.
class CourierBar : public QWidget
{
    Q_OBJECT
public:
    CourierBar(ProviderTree &providers, const QString &activeTab, QWidget *parent = nullptr);
    BarButton *ordersTab() const { return _orders; }
    BarButton *historyTab() const { return _history; }

private:
    void arrange(bool wide);

    QString _active;
    BarButton *_orders;
    BarButton *_history;
};

// The kitchen status pill of a courier order; nothing for a removed order.
class CourierOrderStatus : public QLabel
{
    Q_OBJECT
public:
    explicit CourierOrderStatus(qint64 statusCode, QWidget *parent = nullptr);
    static QString statusText(qint64 statusCode);

private:
    qint64 _code;
};

// One order of a courier list; a tap anywhere opens it.
class CourierOrderCard : public QWidget
{
    Q_OBJECT
public:
    CourierOrderCard(const OrderOut &order, std::function<void(const QString &orderId)> onTap, bool isHistory,
        QWidget *parent = nullptr);
    const OrderOut &order() const { return _order; }
    // The status pill; null in the history and for a removed order.
    CourierOrderStatus *statusPill() const { return _pill; }
    bool hasAddressLine() const { return _hasAddress; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    OrderOut _order;
    std::function<void(const QString &)> _onTap;
    CourierOrderStatus *_pill = nullptr;
    bool _hasAddress = false;
};

// What the two courier lists share: the bar, the centred column with the
// title, the busy indicator, the cards or the empty block.
class CourierListFrame : public QWidget
{
    Q_OBJECT
public:
    CourierListFrame(ProviderTree &providers, const QString &tab, QWidget *parent = nullptr);

    QList<CourierOrderCard *> cards() const;
    bool isLoading() const;
    bool isEmptyShown() const;
    QString emptyText() const;
    // Says so when the server listed more orders than are taken.
    ListCutNote *cutNote() const { return _cut; }
    // Pushes the courier's order screen for that order.
    void showDetail(const QString &orderId);

protected:
    // `leftOut`: how many more orders the server listed past these.
    void showOrders(bool loading, const QList<OrderOut> &orders, qsizetype leftOut = 0);
    QLabel *title() const { return _title; }
    NoData *empty() const { return _empty; }
    ProviderTree &providers() const { return _providers; }
    bool isHistory() const { return _history; }

private:
    ProviderTree &_providers;
    bool _history;
    QLabel *_title;
    ListCutNote *_cut;
    QStackedWidget *_content;
    QWidget *_cardsHolder;
    QVBoxLayout *_cards;
    NoData *_empty;
    std::optional<QList<OrderOut>> _shown;
};

// "/courier-orders": the courier's current orders, as the courier poll
// reports them.
class OrdersCourierScreen : public CourierListFrame
{
    Q_OBJECT
public:
    explicit OrdersCourierScreen(ProviderTree &providers, QWidget *parent = nullptr);
    void handleError(const std::optional<NetworkException> &error);

private:
    void refresh();
};

// "/courier-history": the courier's finished orders, loaded once on opening.
class HistoryCourierScreen : public CourierListFrame
{
    Q_OBJECT
public:
    // With `shown`, that list is shown and nothing is asked of the server
    // (the picture gallery).
    explicit HistoryCourierScreen(ProviderTree &providers,
        std::optional<QList<OrderOut>> shown = std::nullopt, QWidget *parent = nullptr);

private:
    QCoro::Task<> loadOrders();
};

} // namespace quelby

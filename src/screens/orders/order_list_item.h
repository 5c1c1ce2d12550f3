#pragma once

#include "helpers/clock.h"
#include "models/pos_enums.h"
#include "models/pos_order.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace quelby {

class OrderActionButton;
class OrderDeliveryTime;
class OrderStatusBox;
class OrderSteps;
class OrderTime;
class ProviderTree;

// One row of the orders list: a full-width button that opens its order. Its
// cells share the width as the header's columns do; a narrow window keeps
// only the order and total cells. The row is built for one `updated` value of
// its order; the list builds a new row when that changes.
class OrderListItem : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kMinHeight = 70;
    using OnOpen = std::function<void(const QString &orderId, const QString &tableId)>;

    OrderListItem(ProviderTree &providers, OrderSteps *steps, const Clock &clock, const PosOrder &order,
        OnOpen onOpen, QWidget *parent = nullptr);

    const PosOrder &order() const { return _order; }
    // Takes the order's newest values for the same `updated`.
    void setOrder(const PosOrder &order);
    void setAlert(std::optional<OrderItemStatusKitchen> alert);
    void setWide(bool wide);
    bool isWide() const { return _wide; }

    // Calls the open callback with the order's id and table.
    void open();

    // The first line's texts and the dish line, as shown.
    QString placeText() const;
    QString dishesText() const;
    QString totalText() const;
    QString markerIcon() const { return _markerIcon; }
    QString channelText() const;

    OrderTime *createdCell() const { return _created; }
    OrderDeliveryTime *deliveryCell() const { return _delivery; }
    OrderStatusBox *statusCell() const { return _status; }
    OrderActionButton *actionCell() const { return _action; }

    // A comment as the row shows it: whole up to 12 characters, else its
    // first 10 and "...".
    static QString shortComment(const QString &comment);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWideCells();
    void refreshTexts();
    void refreshMarker();
    void elideDishes();

    ProviderTree &_providers;
    OrderSteps *_steps;
    const Clock &_clock;
    PosOrder _order;
    OnOpen _onOpen;
    std::optional<OrderItemStatusKitchen> _alert;
    bool _wide = true;
    bool _hover = false;
    QString _markerIcon;
    QString _dishes;

    QHBoxLayout *_row;
    QWidget *_createdBox;
    QWidget *_deliveryBox;
    QWidget *_statusBox;
    QWidget *_actionBox;
    QLabel *_marker;
    QLabel *_channel;
    QLabel *_place;
    QLabel *_dishLine;
    QLabel *_total;
    OrderTime *_created = nullptr;
    OrderDeliveryTime *_delivery = nullptr;
    OrderStatusBox *_status = nullptr;
    OrderActionButton *_action = nullptr;
};

} // namespace quelby

#pragma once

#include "models/pos_order.h"

#include <QAbstractButton>

class QLabel;

namespace quelby {

class HistoryProvider;
class ProviderTree;

// One receipt of the day's list: "#" and the code with the place, the
// outside channel, the status and the total, and the dish names under them.
// A tap selects the order; the selected row is green.
class HistoryListItem : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kMinHeight = 64;

    HistoryListItem(ProviderTree &providers, HistoryProvider &history, QWidget *parent = nullptr);

    void setOrder(const PosOrder &order, bool selected);
    const PosOrder &order() const { return _order; }
    bool isSelected() const { return _selected; }

    // The status label of an order: "Paid", "Closed without payment",
    // "Canceled", or none.
    static QString statusText(OrderStatus status);

    QString headText() const;
    QString channelText() const;
    QString statusShown() const;
    QString totalText() const;
    QString dishesText() const { return _dishes; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void elideDishes();
    QString placeText() const;

    ProviderTree &_providers;
    PosOrder _order;
    bool _selected = false;
    QString _dishes;
    QLabel *_head;
    QLabel *_channel;
    QLabel *_status;
    QLabel *_total;
    QLabel *_dishLine;
};

} // namespace quelby

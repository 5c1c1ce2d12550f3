#pragma once

#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "screens/kitchen/kitchen_context.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace quelby {

class OrderComment;
class OrderItemCard;

// One order on the kitchen display: a dark title block (waiter, where it is
// served, code and customer), its comment, and its station lines by serving.
class OrderCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 350;

    OrderCard(KitchenContext context, const PosOrder &order, QWidget *parent = nullptr);

    // 350, or the window width less 20 when that is smaller.
    static int widthFor(int windowWidth);
    // Fills `column` with the order's lines: by serving, each under its
    // heading, when it has serving numbers; else the lines under 0.
    // `headings` receives the heading labels; without it none are made.
    static void addLines(KitchenContext context, const PosOrder &order, QVBoxLayout *column,
        const std::function<QWidget *(const PosOrderItem &)> &card, QList<QLabel *> *headings);

    const PosOrder &order() const { return _order; }
    QString waiterText() const;
    QString placeText() const;
    QString codeText() const;
    QString customerText() const;
    OrderComment *comment() const { return _comment; }
    QStringList headings() const;
    QList<OrderItemCard *> lineCards() const;
    void fitTo(int windowWidth);

private:
    PosOrder _order;
    QLabel *_waiter;
    QLabel *_place;
    QLabel *_code;
    QLabel *_customer;
    OrderComment *_comment = nullptr;
    QList<QLabel *> _headings;
};

} // namespace quelby

#pragma once

#include "models/pos_order.h"
#include "screens/kitchen/kitchen_context.h"

#include <QWidget>

class QLabel;

namespace quelby {

class OrderItemCard;

// One order of the kitchen history: its waiter, table or order type and
// code, its comment, and its finished lines in a box of at most 200 pixels
// that scrolls.
class HistoryCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLinesHeight = 200;

    HistoryCard(KitchenContext context, const PosOrder &order, QWidget *parent = nullptr);

    // The window width less 20, at most 350.
    static int widthFor(int windowWidth);

    QString waiterText() const;
    QString titleText() const;
    QString codeText() const;
    QList<OrderItemCard *> lineCards() const;
    void fitTo(int windowWidth);

private:
    QLabel *_waiter;
    QLabel *_title;
    QLabel *_code;
};

} // namespace quelby

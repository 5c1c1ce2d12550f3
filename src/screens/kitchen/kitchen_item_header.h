#pragma once

#include "models/pos_order_item.h"
#include "screens/kitchen/kitchen_context.h"

#include <QWidget>

class QLabel;

namespace quelby {

class OrderItemTime;

// One row naming a line on a kitchen card: its quantity (or weight) in a box,
// its name, a check or a cross once it is finished, and when it was sent to
// the kitchen.
class KitchenItemHeader : public QWidget
{
    Q_OBJECT
public:
    static inline const QColor kFinished {0xB9, 0xBE, 0xBD};

    KitchenItemHeader(
        KitchenContext context, const PosOrderItem &line, bool history, qint64 limit, QWidget *parent = nullptr);

    // "2x", or "250g x" for a weighed line.
    static QString quantityText(const PosOrderItem &line);
    // An option under a line or component of `quantity`: "1x Sauce", or
    // "30g x Sauce" when weighed.
    static QString optionText(const PosOrderItem &option, qint64 quantity);
    static bool isFinished(const PosOrderItem &line);

    QString key() const { return _key; }
    QString quantityShown() const;
    QString nameShown() const;
    // "tick", "close" or empty.
    QString mark() const { return _mark; }
    OrderItemTime *time() const { return _time; }

private:
    QString _key;
    QString _mark;
    QLabel *_quantity;
    QLabel *_name;
    OrderItemTime *_time;
};

} // namespace quelby

#pragma once

#include "screens/orders/order_age_cell.h"

class QLabel;

namespace quelby {

// The pick-up or delivery time of an order with the time left until it ("in
// 30 min(s)") or how long it is overdue ("5 min(s) ago", in red).
class OrderDeliveryTime : public OrderAgeCell
{
    Q_OBJECT
public:
    OrderDeliveryTime(const Clock &clock, const QString &deliveryDate, QWidget *parent = nullptr);

    QStringList lines() const;
    bool isOverdue() const { return difference() < 0; }

protected:
    void rebuild() override;

private:
    QString relative(qint64 amount, const QString &unit) const;

    QLabel *_day;
    QLabel *_clockTime;
    QLabel *_relative;
};

} // namespace quelby

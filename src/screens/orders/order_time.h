#pragma once

#include "screens/orders/order_age_cell.h"

class QLabel;

namespace quelby {

// When an order was created and how old it is: the day (after a day), the
// time, then the whole hours or minutes of its age.
class OrderTime : public OrderAgeCell
{
    Q_OBJECT
public:
    OrderTime(const Clock &clock, const QString &created, QWidget *parent = nullptr);

    // The shown lines, top to bottom (the visible ones).
    QStringList lines() const;
    bool isTimeLarge() const;

    // "7 Mar": the day of the month and the English month's first letters.
    static QString dayText(const QDate &date);

protected:
    void rebuild() override;

private:
    QLabel *_day;
    QLabel *_clockTime;
    QLabel *_hours;
    QLabel *_minutes;
};

} // namespace quelby

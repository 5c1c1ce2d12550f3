#pragma once

#include "models/pos_enums.h"
#include "screens/orders/order_age_cell.h"

#include <QColor>

class QLabel;

namespace quelby {

class ColorTimeLine;

// An order's progress in the orders list: a coloured label with a thin bar
// (none for some states), then how long ago the order last changed.
class OrderStatusBox : public OrderAgeCell
{
    Q_OBJECT
public:
    struct Stage
    {
        QString label {}; // empty: no label and no bar
        double value = 0;
        QColor color {};
    };

    OrderStatusBox(const Clock &clock, OrderStatus status, OrderStatusKitchen kitchen,
        const QString &dateText, bool readyToPay, QWidget *parent = nullptr);

    // The label row that matches, in the active language.
    static Stage stageOf(OrderStatus status, OrderStatusKitchen kitchen, bool readyToPay);
    // The least width that shows every label of the active language whole
    // on two lines at most, so that the column is as wide in every row and
    // under its title.
    static int labelRoom();

    // The status inputs are read again at every build.
    void setStatus(OrderStatus status, OrderStatusKitchen kitchen, bool readyToPay);

    QString labelText() const;
    bool hasBar() const;
    QStringList timeLines() const;

protected:
    void rebuild() override;

private:
    OrderStatus _status;
    OrderStatusKitchen _kitchen;
    bool _readyToPay;
    QLabel *_label;
    ColorTimeLine *_bar;
    QColor _barColor = QColor(0xED, 0x43, 0x21);
    QLabel *_clockTime;
    QLabel *_hours;
    QLabel *_minutes;
};

} // namespace quelby

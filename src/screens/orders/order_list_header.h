#pragma once

#include <QWidget>

class QLabel;

namespace quelby {

// The names of the orders list's columns (wide windows only), in the rows'
// proportions 1, 1, 4, 1, 2, 1; the action column has no title.
class OrderListHeader : public QWidget
{
    Q_OBJECT
public:
    explicit OrderListHeader(QWidget *parent = nullptr);

    QStringList titles() const;

private:
    QList<QLabel *> _titles;
};

} // namespace quelby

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

    // The least width of each of the six columns in the active language:
    // the longest word of its title, and for the status and action columns
    // their widest label too, so that no text of a row or of this header is
    // cut and the columns line up in every row.
    static QList<int> columnRooms();

private:
    static QString titleText(int column);
    static QFont titleFont();

    QList<QLabel *> _titles;
};

} // namespace quelby

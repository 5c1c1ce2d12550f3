#pragma once

#include "models/api/order_item_out.h"
#include "models/pos_order_item.h"

#include <QWidget>

class QLabel;

namespace quelby {

class ExpandableItem;

// One product the courier carries: quantity, name with its components and
// options, and its amount with the restaurant's currency symbol.
class CourierOrderItemRow : public QWidget
{
    Q_OBJECT
public:
    CourierOrderItemRow(const PosOrderItem &line, const QList<PosOrderItem> &options,
        const QList<PosOrderItem> &group, const QString &currencySymbol, QWidget *parent = nullptr);

    QString quantityText() const;
    QString nameText() const;
    // The lines under the name: one per member of a multi-component
    // product, else the options side by side.
    QStringList detailTexts() const;
    QString amountText() const;

    // An option's text on a line: its name, then " x " and its count per
    // unit when that is 2 or more.
    static QString optionText(const PosOrderItem &option, qint64 lineQuantity);
    // The group's lines and their options, each price times quantity less
    // its discounts.
    static double amount(const QList<PosOrderItem> &options, const QList<PosOrderItem> &group);

private:
    QLabel *_quantity;
    QLabel *_name;
    QList<QLabel *> _details;
    QLabel *_amount;
};

// The expandable "Order information" block: one row per product.
class OrderItems : public QWidget
{
    Q_OBJECT
public:
    OrderItems(const QList<PosOrderItem> &lines, const ComponentLines &members, const OptionLines &options,
        const QString &currencySymbol, QWidget *parent = nullptr);
    QList<CourierOrderItemRow *> rows() const { return _rows; }
    ExpandableItem *block() const { return _block; }

private:
    QList<CourierOrderItemRow *> _rows;
    ExpandableItem *_block;
};

// The expandable "Comment" block of the delivery address.
class CourierOrderComment : public QWidget
{
    Q_OBJECT
public:
    explicit CourierOrderComment(const QString &comment, QWidget *parent = nullptr);
    ExpandableItem *block() const { return _block; }

private:
    ExpandableItem *_block;
};

// The header of a courier block: its title and a chevron.
QWidget *courierBlockHeader(QLabel *title);

} // namespace quelby

#pragma once

#include "models/pos_order_item.h"

#include <QList>
#include <functional>
#include <QWidget>

class QLabel;

namespace quelby {

// The small building blocks of the receipt panel.

// A detail of the order: the label in four tenths of the width, the value in
// the other six in larger type.
class HistoryReceiptRow : public QWidget
{
    Q_OBJECT
public:
    HistoryReceiptRow(const QString &label, const QString &value, QWidget *parent = nullptr);
    QString label() const;
    QString value() const;

private:
    QLabel *_label;
    QLabel *_value;
};

// One row of a summary block: the label, then a dotted leader and the value
// when there is a value.
class HistoryReceiptSummaryRow : public QWidget
{
    Q_OBJECT
public:
    HistoryReceiptSummaryRow(
        const QString &label, const QString &value, bool bold, bool small, QWidget *parent = nullptr);
    QString label() const;
    QString value() const;
    bool isBold() const { return _bold; }

private:
    QLabel *_label;
    QLabel *_value = nullptr;
    bool _bold;
};

// The column heads of the lines.
class HistoryReceiptCartHeader : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryReceiptCartHeader(QWidget *parent = nullptr);
};

// One product line of the receipt: what its columns show, computed from the
// line, the lines of its product and its options.
class HistoryReceiptCartItem : public QWidget
{
    Q_OBJECT
public:
    struct Shown
    {
        QString name;
        // One row per component of a multi-component product, or one row of
        // every option of another line; empty without options.
        QStringList details;
        QString quantity;
        QString price;
        QString subtotal;
    };
    // `options(member)` gives the options hanging under one line.
    static Shown shown(const PosOrderItem &line, const QList<PosOrderItem> &members,
        const QList<PosOrderItem> &allOptions,
        const std::function<QList<PosOrderItem>(const PosOrderItem &)> &options);
    // "name 30g x 2": the option's text on a line of `lineQuantity`.
    static QString optionText(const PosOrderItem &option, qint64 lineQuantity);

    explicit HistoryReceiptCartItem(const Shown &shown, QWidget *parent = nullptr);
    const Shown &texts() const { return _shown; }

private:
    Shown _shown;
};

} // namespace quelby

#pragma once

#include "models/pos_client_address.h"

#include <QFrame>
#include <QWidget>

#include <functional>

class QLabel;

namespace quelby {

// One labelled value of the customer card: a small label line (none when
// the label is empty), the value, and a light grey suffix after it.
class CustomerInfoCol : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString label {};
        QString value {};
        QString suffix {};
        QString icon {}; // asset name, drawn in grey in front
        bool emphasized = false;
    };
    explicit CustomerInfoCol(Options options, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;

private:
    QLabel *_label = nullptr;
    QLabel *_value;
};

// A light mint block of the card: its parts side by side in a wide window,
// one under the other in a narrow one.
class CustomerInfoRow : public QFrame
{
    Q_OBJECT
public:
    explicit CustomerInfoRow(const QList<QWidget *> &items, QWidget *parent = nullptr);
};

// The title bar of a section of the customer form.
class CustomerInfoTitle : public QFrame
{
    Q_OBJECT
public:
    explicit CustomerInfoTitle(const QString &title, QWidget *parent = nullptr);
    QLabel *titleLabel() const { return _title; }

private:
    QLabel *_title;
};

// The addresses of a customer as framed tiles. The order's address (or,
// when the order has no address of this customer, the first tile) is
// framed dark; the order's own address of its customer carries a check mark.
class CustomerInfoAddress : public QWidget
{
    Q_OBJECT
public:
    // What the tiles compare with: the open order's customer and address.
    struct OrderAddress
    {
        QString clientId;
        qint64 addressId = 0;
        QString addressSid;
    };
    struct Options
    {
        QString title {};
        QString clientId {};
        QList<PosClientAddress> addresses {};
        OrderAddress order {};
        // Empty: the tiles do not react.
        std::function<void(const PosClientAddress &)> onSelect {};
    };
    explicit CustomerInfoAddress(Options options, QWidget *parent = nullptr);

    // The tile of each address, in list order.
    const QList<QWidget *> &tiles() const { return _tiles; }
    static bool isFramed(const QWidget *tile);
    static bool isChecked(const QWidget *tile);

private:
    QList<QWidget *> _tiles;
};

} // namespace quelby

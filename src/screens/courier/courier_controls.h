#pragma once

#include "models/pos_enums.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace quelby {

class RestaurantProvider;

// The kitchen status of a code, none outside the code table.
std::optional<OrderStatusKitchen> kitchenStatusOf(qint64 code);
// The payment method of a code; none outside the code table.
std::optional<PosPaymentMethod> paymentMethodOf(qint64 code);

// The time chip of a courier order: the delivery time once the kitchen has
// processed the order, else the creation time; red while the order waits
// for the courier or is on its way.
class CourierOrderTime : public QWidget
{
    Q_OBJECT
public:
    CourierOrderTime(std::optional<OrderStatusKitchen> status, const QString &created,
        const QString &deliveryDate, QWidget *parent = nullptr);
    QString text() const;
    bool isRed() const { return _red; }

    // "... 14:25:00" and "03-05-2024 14:25" both give "14:25".
    static QString shownTime(const QString &date);

private:
    QLabel *_time;
    bool _red;
};

// The money chip: the amount due in red while there is one, else the amount
// paid; cash or card icon.
class OrderPayment : public QWidget
{
    Q_OBJECT
public:
    OrderPayment(std::optional<PosPaymentMethod> method, double paid, double due, QWidget *parent = nullptr);
    QString text() const;
    bool isRed() const { return _red; }
    QString icon() const { return _icon; }

private:
    QLabel *_amount;
    QString _icon;
    bool _red;
};

// "#" and the code, then the number in a small framed box (drawn also when
// the number is empty).
class OrderTitle : public QWidget
{
    Q_OBJECT
public:
    OrderTitle(const QString &code, const QString &number, int fontSize = 20, QWidget *parent = nullptr);
    QString codeText() const;
    QString numberText() const;

private:
    QLabel *_code;
    QLabel *_number;
};

// One address line in black.
class OrderAddress : public QLabel
{
    Q_OBJECT
public:
    OrderAddress(const QString &text, int fontSize = 16, int space = 6, QWidget *parent = nullptr);
};

// The current restaurant's name and address, with its logo when it has one:
// the downloaded file in the pictures folder, else fetched from the server.
class RestaurantName : public QWidget
{
    Q_OBJECT
public:
    enum class Logo { none, waiting, file, fetched, missing };

    explicit RestaurantName(RestaurantProvider &restaurant, QWidget *parent = nullptr);

    QString nameText() const;
    QString addressText() const;
    Logo logo() const { return _logo; }
    // The server path of the fallback fetch; empty when there is none.
    static QString fallbackPath(const QString &restaurantId, const QString &fileLogo);

private:
    void redraw();
    void fetchLogo(const QString &restaurantId, const QString &fileLogo);

    RestaurantProvider &_restaurant;
    QLabel *_name;
    QLabel *_address;
    QLabel *_picture;
    Logo _logo = Logo::none;
    QString _fetchedFor;
};

} // namespace quelby

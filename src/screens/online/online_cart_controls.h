#pragma once

#include "models/api/order_item.h"
#include "models/pos_client.h"
#include "models/pos_enums.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace quelby {

class BarBackButton;
class ElidedLabel;
class OnlineOrderStatusBox;
class ProviderTree;

using OnlineRowCall = std::function<void(const OrderItem &row)>;

// An amount as the online detail shows it: two decimals, a blank and the
// restaurant's currency text.
QString onlineAmount(double value, const QString &currency);

// The bar of the online detail screens: "Back" at the left, the title and
// the outside channel's picture (or its name in red) in the centre, and the
// notifications, the sync light and the shift guard at the right.
class TableAppBar : public QWidget
{
    Q_OBJECT
public:
    TableAppBar(ProviderTree &providers, QWidget *parent = nullptr);

    void setTitle(const QString &title, const QString &externalSystem = QString());
    QString title() const;
    // The channel's name when no picture of it ships; empty otherwise.
    QString channelText() const;
    bool showsChannelPicture() const;
    BarBackButton *backButton() const { return _back; }

private:
    BarBackButton *_back;
    QLabel *_title;
    QLabel *_channelPicture;
    QLabel *_channelName;
};

// The header row of one order in the cart.
class OnlineCartHeader : public QWidget
{
    Q_OBJECT
public:
    explicit OnlineCartHeader(const OrderItem &item, QWidget *parent = nullptr);
    QString text() const;

private:
    ElidedLabel *_title;
};

// One line of the cart: minus, quantity and plus (pictures only while
// editable), the name and the amount.
class OnlineCartItem : public QWidget
{
    Q_OBJECT
public:
    OnlineCartItem(const OrderItem &item, const QString &currency, bool editable, OnlineRowCall onPlus,
        OnlineRowCall onMinus, QWidget *parent = nullptr);
    void show(const OrderItem &item);
    QString quantityText() const;
    QString amountText() const;
    QToolButton *plusButton() const { return _plus; }
    QToolButton *minusButton() const { return _minus; }
    static QString quantityOf(const OrderItem &item);

private:
    OrderItem _item;
    QString _currency;
    QToolButton *_minus;
    QToolButton *_plus;
    QLabel *_quantity;
    QLabel *_title;
    QLabel *_amount;
};

// One option under its line: the delete (or return) button while editable,
// the name and the amount, grey once taken off.
class CartOption : public QWidget
{
    Q_OBJECT
public:
    CartOption(const OrderItem &item, const QString &currency, bool editable, OnlineRowCall onPlus,
        OnlineRowCall onMinus, QWidget *parent = nullptr);
    void show(const OrderItem &item);
    QString amountText() const;
    bool isGrey() const;
    // "delete", "return", or empty out of edit mode.
    QString buttonPicture() const;
    QToolButton *button() const { return _button; }

private:
    OrderItem _item;
    QString _currency;
    bool _editable;
    QToolButton *_button;
    QLabel *_title;
    QLabel *_amount;
};

// A "Discount" or "Delivery cost" row: the title and the amount as it is.
class CartInfo : public QWidget
{
    Q_OBJECT
public:
    CartInfo(const OrderItem &item, const QString &currency, QWidget *parent = nullptr);
    QString amountText() const;

private:
    QLabel *_amount;
};

// A row that a swipe from right to left slides away over a red "Delete".
class DismissibleItem : public QWidget
{
    Q_OBJECT
public:
    DismissibleItem(QWidget *child, std::function<void()> onDismissed, QWidget *parent = nullptr);
    QWidget *child() const { return _child; }
    // What a completed swipe does.
    void dismiss();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_child;
    std::function<void()> _onDismissed;
    std::optional<int> _pressX;
    int _offset = 0;
};

// The delivery or pick-up block: the title, the address, the rate with the
// courier type, and the customer.
class DeliveryInfo : public QWidget
{
    Q_OBJECT
public:
    DeliveryInfo(const std::optional<PosClient> &client, const QString &address, const QString &title,
        const QString &deliveryRate, const QString &courierType, QWidget *parent = nullptr);
    QStringList lines() const;

private:
    QList<QLabel *> _lines;
};

// The amounts paid and still due of an order paid online.
class PendingPaymentBlock : public QWidget
{
    Q_OBJECT
public:
    PendingPaymentBlock(double paid, double due, const QString &currency, QWidget *parent = nullptr);
    QStringList texts() const;

private:
    double _paid;
    double _due;
    QString _currency;
    QLabel *_sentence;
    QLabel *_paidCaption;
    QLabel *_paidAmount;
    QLabel *_dueCaption;
    QLabel *_dueAmount;
};

// The bill request of an order ready to pay, with how it is paid.
class PaymentBlock : public QWidget
{
    Q_OBJECT
public:
    PaymentBlock(OrderStatus status, PosPaymentMethod paymentMethod, QWidget *parent = nullptr);
    QString paymentText() const;
    static QString paymentLabel(PosPaymentMethod method);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_caption;
    QLabel *_payment;
};

} // namespace quelby

#pragma once

#include "models/pos_enums.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quelby {

class OrderProvider;
class ProviderTree;

// The tile of one payment method: an icon and the method's name on a white
// rounded tile; a selected tile has a teal border and ends with a tick badge.
// A disabled tile is drawn half transparent and ignores taps.
class PaymentMethodItem : public QAbstractButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString text {};
        QString icon {}; // a picture name of Assets
        bool selected = false;
        bool disabled = false;
        std::function<void()> onTap {};
    };

    explicit PaymentMethodItem(Options options, QWidget *parent = nullptr);

    bool isSelected() const { return _options.selected; }
    bool isDisabledFlag() const { return _options.disabled; }
    void setSelected(bool selected);
    void setDisabledFlag(bool disabled);
    // Taps unless disabled; what a finger on the tile does.
    void tap();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options _options;
};

// How a delivered or picked-up order will be paid: the chosen method, the
// order's amount (and for a delivery its delivery price), and the choice of
// cash or card, stored in the order's payment method. The panel follows the
// open order; while the order may not be changed here (read-only split,
// locked elsewhere, paid, or from an outside channel) its tiles and link do
// not react.
class PaymentMethod : public QWidget
{
    Q_OBJECT
public:
    PaymentMethod(ProviderTree &providers, OrderProvider &engine, QWidget *parent = nullptr);

    // What the panel shows now; none when no order is open.
    std::optional<PosPaymentMethod> chosenMethod() const;
    bool closed() const;
    bool busy() const { return _busy; }

    QLabel *heading() const { return _heading; }
    QAbstractButton *link() const { return _link; }
    QLabel *totalValue() const { return _totalValue; }
    QWidget *deliveryRow() const { return _deliveryRow; }
    QLabel *deliveryValue() const { return _deliveryValue; }
    PaymentMethodItem *cashItem() const { return _cash; }
    PaymentMethodItem *cardItem() const { return _card; }

    // Stores the method as the order's payment method; nothing while busy.
    QCoro::Task<> select(PosPaymentMethod method);

    void refresh();

private:
    ProviderTree &_providers;
    OrderProvider &_engine;
    bool _busy = false;
    QLabel *_heading;
    QAbstractButton *_link;
    QLabel *_totalLabel;
    QLabel *_totalValue;
    QWidget *_deliveryRow;
    QLabel *_deliveryLabel;
    QLabel *_deliveryValue;
    PaymentMethodItem *_cash;
    PaymentMethodItem *_card;
};

} // namespace quelby

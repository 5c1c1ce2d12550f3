#pragma once

#include "screens/order/order_units.h"

#include <QCoroTask>
#include <QMap>
#include <QWidget>

namespace quelby {

class OrderProvider;
class ProviderTree;
class SmallButton;

// Payment of some dishes of an unsplit order: the ticked units become a
// draft invoice that the payment screen then settles; with every dish ticked
// the payment screen takes the whole order, without a draft.
class PartPaymentForm : public QWidget
{
    Q_OBJECT
public:
    PartPaymentForm(ProviderTree &providers, OrderProvider &engine, QWidget *parent = nullptr);

    // Unit key to 1 for each chosen unit and option unit.
    const QMap<QString, qint64> &selection() const { return _selection; }
    bool busy() const { return _busy; }
    const QList<UnitRow *> &rows() const { return _rows; }
    SmallButton *proceedButton() const { return _proceed; }

    void checkItem(const PosOrderItem &unit);
    // Whether every dish of the order (fragments included) is chosen.
    bool isFull() const;
    QCoro::Task<> save();

private:
    void refreshRows();

    OrderProvider &_engine;
    OrderUnits _units;
    QMap<QString, qint64> _selection;
    bool _busy = false;
    QList<UnitRow *> _rows;
    SmallButton *_proceed;
};

} // namespace quelby

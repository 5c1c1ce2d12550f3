#pragma once

#include "screens/order/order_units.h"

#include <QCoroTask>
#include <QMap>
#include <QWidget>

class QTabBar;
class QVBoxLayout;

namespace quelby {

class OrderProvider;
class SmallButton;
class SplitCountKeys;

// The split by person: the waiter chooses the number of bills and, bill by
// bill, ticks the dishes each bill pays. A tab lists its own units and every
// unit not assigned yet; a multi-component product moves with all its
// components and options. Guest groups of an unsplit order open as the first
// bills. The engine checks on "Save" that every unit is assigned.
class SplitPersonForm : public QWidget
{
    Q_OBJECT
public:
    explicit SplitPersonForm(OrderProvider &engine, QWidget *parent = nullptr);

    qint64 count() const { return _count; }
    qint64 currentBill() const { return _bill; }
    bool busy() const { return _busy; }
    // Unit key to bill, units and option units alike.
    const QMap<QString, qint64> &assignment() const { return _assignment; }
    const OrderUnits &units() const { return _units; }
    SplitCountKeys *keys() const { return _keys; }
    QTabBar *tabs() const { return _tabs; }
    SmallButton *saveButton() const { return _save; }
    // The rows on show in the current tab, in order.
    QList<UnitRow *> visibleRows() const;

    void setPerson(qint64 count);
    void setBill(qint64 bill);
    void checkItem(qint64 bill, const PosOrderItem &unit);
    QCoro::Task<> save();

private:
    void assign(qint64 bill, const PosOrderItem &unit);
    void rebuildTabs();
    void refreshRows();

    OrderProvider &_engine;
    OrderUnits _units;
    qint64 _count = 0;
    qint64 _bill = 0;
    QMap<QString, qint64> _assignment;
    bool _busy = false;
    SplitCountKeys *_keys;
    QTabBar *_tabs;
    QList<UnitRow *> _rows;
    SmallButton *_save;
};

} // namespace quelby

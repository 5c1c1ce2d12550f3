#pragma once

#include "models/pos_order_part.h"

#include <QAbstractButton>

#include <functional>

class QLabel;

namespace quelby {

// One bill of a split order in the cart: "Bill #", a "Paid" badge once
// nothing is due, the bill's total, and for a split by person the bill's
// units. Light green while it is the selected bill; a tap calls back with the
// bill's person. Person 0 is the units of a split by person that no bill
// lists: "Unassigned", never paid as a bill.
class SplitItem : public QAbstractButton
{
    Q_OBJECT
public:
    struct Options
    {
        PosOrderPart split {};
        bool selected = false;
        std::function<void(qint64)> onTap {};
        QString currency {};
        bool showUnits = true; // a split by person lists its units
    };

    explicit SplitItem(Options options, QWidget *parent = nullptr);

    const PosOrderPart &split() const { return _options.split; }
    bool selected() const { return _options.selected; }
    QLabel *paidBadge() const { return _paid; }
    QLabel *totalLabel() const { return _total; }
    // The unit rows: name, quantity, unit price, amount.
    QList<QStringList> unitRows() const { return _unitRows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options _options;
    QLabel *_paid;
    QLabel *_total;
    QList<QStringList> _unitRows;
};

} // namespace quelby

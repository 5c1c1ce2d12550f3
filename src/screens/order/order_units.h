#pragma once

#include "models/pos_order_item.h"

#include <QAbstractButton>
#include <QFont>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QScrollArea;

namespace quelby {

class SmallButton;

// The open order's unpaid units as the split and part payment forms show
// them: the top-level units that are not fragments of a multi-component
// product, the option units under the key of the unit they belong to, and
// every unit of a multi-component product under its component key.
struct OrderUnits
{
    QList<PosOrderItem> shown;
    QMap<QString, QList<PosOrderItem>> options;
    QMap<QString, QList<PosOrderItem>> components;

    // From the units of OrderProvider::singleOutItems, in their order.
    static OrderUnits of(const QList<PosOrderItem> &units);

    // The line's server id (its local id while it has none), "_" and the index.
    static QString unitKey(const PosOrderItem &unit);
    // The unit key of the unit an option unit belongs to.
    static QString parentKey(const PosOrderItem &option);
    static QString componentKey(const PosOrderItem &unit);
    static bool isTopLevel(const PosOrderItem &unit);

    // The units that move together with `unit`: its component group, or it alone.
    QList<PosOrderItem> group(const PosOrderItem &unit) const;
    QList<PosOrderItem> optionsOf(const PosOrderItem &unit) const;
    // The keys of the group's units and of their option units.
    QStringList groupKeys(const PosOrderItem &unit) const;
    // The value of the unit's row: goods after discounts, before taxes.
    double amount(const PosOrderItem &unit) const;
    // Marks the unit's group with its options with `value`, member by member,
    // or drops the marks of a member already marked (whatever its value).
    void toggle(QMap<QString, qint64> &marks, const PosOrderItem &unit, qint64 value) const;
};

// A text a row draws word-wrapped: how high it stands at a width. Its size
// on one line is measured once; it is laid out again only at a width too
// narrow for that line, so a layout pass that asks a long list of rows at
// many widths shapes no text.
class WrappedText
{
public:
    WrappedText() = default;
    WrappedText(QString text, const QFont &font);

    const QString &text() const { return _text; }
    bool isEmpty() const { return _text.isEmpty(); }
    int heightAt(int width) const;

private:
    QString _text;
    QFont _font;
    QSize _natural;
};

// One unit as a check-box row: the name (with its weight), an optional
// promotion name, the component lines or the option line, and the row's
// amount at the right. A tap anywhere on it asks for a toggle; the form
// decides and ticks the rows itself. The row paints its texts itself: a
// large order gives hundreds of rows, and a label per text made the forms
// slow to open.
class UnitRow : public QAbstractButton
{
    Q_OBJECT
public:
    UnitRow(const OrderUnits &units, const PosOrderItem &unit, const QString &promoName = {},
        QWidget *parent = nullptr);

    const PosOrderItem &unit() const { return _unit; }
    const QString &key() const { return _key; }
    bool ticked() const { return _ticked; }
    void setTicked(bool ticked);
    QString title() const { return _title.text(); }
    QString promoName() const { return _promo.text(); }
    QString details() const { return _details.text(); }
    QString amountText() const { return _amount; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Where each part sits in a row of the width.
    struct Parts
    {
        QRect box;
        QRect title;
        QRect promo;
        QRect details;
        QRect amount;
        int height = 0;
    };
    // A layout pass asks each row its height several times at one width;
    // the parts of the last width asked are kept (the texts never change).
    const Parts &partsAt(int width) const;

    PosOrderItem _unit;
    QString _key;
    bool _ticked = false;
    WrappedText _title;
    WrappedText _promo;
    WrappedText _details;
    QString _amount;
    int _amountWidth = 0;
    mutable Parts _parts;
    mutable int _partsWidth = -1;
};

// The rows of the shown units in a scrolling list, in order; a row's tap
// calls `onTap` with its unit. `promoName` gives the promotion line of a unit.
// The rows below the fold are added on the next turns of the event loop, to
// `rows` too; `added` is told after each batch (to tick and show them). The
// list uses `units` and `rows` as long as it lives.
QScrollArea *unitRowList(const OrderUnits &units, const std::function<void(const PosOrderItem &)> &onTap,
    QList<UnitRow *> &rows, const std::function<QString(const PosOrderItem &)> &promoName = {},
    const std::function<void()> &added = {});

// The footer of the split and part payment forms: one button across the row.
QWidget *formFooter(SmallButton *button);

} // namespace quelby

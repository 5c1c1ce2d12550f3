#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

namespace quelby {

class OrderListItem;

// A column of the orders list in which only the orders near the viewport
// have a row widget. Every order has a slot: as tall as its row was when it
// last had one, as a plain row until then. The pane is as tall as all its
// slots, so the scroll bar spans the whole list; the list decides which
// slots get a row and hands the rows to the pane, which places them.
class OrderRowsPane : public QWidget
{
    Q_OBJECT
public:
    explicit OrderRowsPane(QWidget *parent = nullptr);

    // The pane's orders in list order. A slot whose order stays keeps its
    // height and its row; the rows of orders no longer here are taken out
    // and returned, for the caller to drop.
    QList<OrderListItem *> setOrders(const QStringList &ids);

    int count() const { return int(_slots.size()); }
    QString idAt(int slot) const { return _slots.value(slot).id; }
    int slotOf(const QString &id) const { return _index.value(id, -1); }
    int slotTop(int slot) const { return _tops.value(slot); }
    int slotHeight(int slot) const { return _slots.value(slot).height; }
    // The slots that overlap the pane's band [top, bottom): first and one
    // past the last.
    std::pair<int, int> slotsWithin(int top, int bottom) const;

    OrderListItem *rowAt(int slot) const { return _slots.value(slot).row; }
    // Puts a row in an empty slot; it is shown once the pane is arranged.
    void setRow(int slot, OrderListItem *row);
    // Takes the row out of its slot; the caller drops it.
    OrderListItem *takeRow(int slot);
    // The rows held, in list order.
    QList<OrderListItem *> rows() const;

    // Measures the rows held at the pane's width and places every row at
    // its slot.
    void arrange();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The pane moved or changed its size: which slots are near the viewport
    // may have changed.
    void placed();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    struct Slot
    {
        QString id;
        int height = 0;
        OrderListItem *row = nullptr;
    };

    void sumTops();

    QList<Slot> _slots;
    // Each slot's top, and the whole height last.
    QList<int> _tops {0};
    QHash<QString, int> _index;
    int _leastWidth = 0;
    int _hintWidth = 0;
};

} // namespace quelby

/*
 * Keeps a slot for each order, with its height and at most one row widget, and places the rows by
 * the running sum of those heights. setOrders carries slots over to a new list, setRow and takeRow
 * fill and empty them, and arrange measures, sums and places. _slots, _index and _tops describe
 * the same list, so sumTops must run after a change of slots or heights. The last entry of _tops
 * is the whole height, which both size hints report.
 */
#include "screens/orders/order_rows_pane.h"

#include "screens/orders/order_list_item.h"

#include <QEvent>

#include <algorithm>

namespace quelby {

OrderRowsPane::OrderRowsPane(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QList<OrderListItem *> OrderRowsPane::setOrders(const QStringList &ids)
{
    QList<Slot> fresh;
    fresh.reserve(ids.size());
    QHash<QString, int> index;
    index.reserve(ids.size());
    for (const QString &id : ids) {
        // A repeated id keeps its first place only, as _index holds one slot for each id.
        if (index.contains(id))
            continue;
        const int was = _index.value(id, -1);
        if (was >= 0) {
            fresh.append(_slots[was]);
            // The copy in fresh now holds the row; with it cleared here, the old list keeps only
            // rows whose orders have gone, and the loop below returns just those.
            _slots[was].row = nullptr;
        } else {
            fresh.append({id, OrderListItem::kMinHeight, nullptr});
        }
        index.insert(id, int(fresh.size()) - 1);
    }
    QList<OrderListItem *> gone;
    for (const Slot &slot : std::as_const(_slots)) {
        if (slot.row)
            gone.append(slot.row);
    }
    _slots = std::move(fresh);
    _index = std::move(index);
    const int total = _tops.last();
    sumTops();
    if (total != _tops.last())
        updateGeometry();
    return gone;
}

std::pair<int, int> OrderRowsPane::slotsWithin(int top, int bottom) const
{
    if (_slots.isEmpty() || bottom <= top)
        return {0, 0};
    // _tops ascends; the first slot is the last whose top is at or above
    // `top`, the end the first whose top is at or below `bottom`.
    const auto tops = _tops.constBegin();
    const auto slotsEnd = tops + _slots.size();
    // With three slots of 70 the tops are 0, 70 and 140, and the band [70, 140) gives first 1 and
    // end 2. For a negative top the step back gives -1, which max turns into 0.
    const int first = int(std::max(std::upper_bound(tops, slotsEnd, top) - tops - 1, qsizetype(0)));
    const int end = int(std::lower_bound(tops, slotsEnd, bottom) - tops);
    return {first, std::max(first, end)};
}

void OrderRowsPane::setRow(int slot, OrderListItem *row)
{
    if (slot < 0 || slot >= _slots.size() || _slots[slot].row)
        return;
    _slots[slot].row = row;
    row->setParent(this);
}

OrderListItem *OrderRowsPane::takeRow(int slot)
{
    if (slot < 0 || slot >= _slots.size())
        return nullptr;
    // The slot keeps its height and the row stays a child of the pane, so nothing below it moves.
    return std::exchange(_slots[slot].row, nullptr);
}

QList<OrderListItem *> OrderRowsPane::rows() const
{
    QList<OrderListItem *> out;
    for (const Slot &slot : _slots) {
        if (slot.row)
            out.append(slot.row);
    }
    return out;
}

void OrderRowsPane::arrange()
{
    const int width = this->width();
    int leastWidth = 0;
    int hintWidth = 0;
    // Until the pane is shown its width is not the list's: the rows keep
    // the heights they had.
    const bool measure = isVisible();
    for (Slot &slot : _slots) {
        OrderListItem *row = slot.row;
        if (!row || !measure)
            continue;
        const int height = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
        slot.height = std::max({height, row->minimumHeight(), OrderListItem::kMinHeight});
        leastWidth = std::max(leastWidth, row->minimumSizeHint().width());
        hintWidth = std::max(hintWidth, row->sizeHint().width());
    }
    const int total = _tops.last();
    sumTops();
    for (int i = 0; i < _slots.size(); ++i) {
        if (OrderListItem *row = _slots[i].row) {
            row->setGeometry(0, _tops[i], width, _slots[i].height);
            row->show();
        }
    }
    // resizeEvent comes here too, so the parent layout is asked again only when a hint has
    // changed; asking each time could send layout and resize round in a loop.
    if (measure && (total != _tops.last() || leastWidth != _leastWidth || hintWidth != _hintWidth)) {
        _leastWidth = leastWidth;
        _hintWidth = hintWidth;
        updateGeometry();
    }
}

void OrderRowsPane::sumTops()
{
    _tops.resize(_slots.size() + 1);
    int top = 0;
    for (int i = 0; i < _slots.size(); ++i) {
        _tops[i] = top;
        top += _slots[i].height;
    }
    _tops[_slots.size()] = top;
}

QSize OrderRowsPane::sizeHint() const
{
    return {_hintWidth, _tops.last()};
}

QSize OrderRowsPane::minimumSizeHint() const
{
    return {_leastWidth, _tops.last()};
}

bool OrderRowsPane::event(QEvent *event)
{
    // A row asks for another height (its texts changed, a language switch).
    if (event->type() == QEvent::LayoutRequest)
        arrange();
    return QWidget::event(event);
}

void OrderRowsPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
    // Sent after arrange, so that a listener reads the new tops.
    emit placed();
}

void OrderRowsPane::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    emit placed();
}

} // namespace quelby

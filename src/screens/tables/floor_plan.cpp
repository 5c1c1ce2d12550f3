/*
 * Keeps one TableItem per table, in the order of the list given to setTables, and lays them out by
 * FloorGeometry. setTables rebuilds the boxes, apply only hands them new looks, and place works
 * out their rectangles again after a rebuild or a resize.
 */
#include "screens/tables/floor_plan.h"

#include "screens/tables/table_item.h"

namespace quelby {

FloorPlan::FloorPlan(std::shared_ptr<const TableActions> actions, QWidget *parent)
    : QWidget(parent)
    , _actions(std::move(actions))
{
    setObjectName(QStringLiteral("floorPlan"));
}

void FloorPlan::setTables(const QList<PosTable> &tables, const QList<TableLook> &looks)
{
    qDeleteAll(_items);
    _items.clear();
    for (int i = 0; i < tables.size(); ++i) {
        auto *box = new TableItem(tables[i], _actions, this);
        if (i < looks.size())
            box->setLook(looks[i]);
        _items.append(box);
    }
    _geometry = FloorGeometry::of(tables);
    place();
    // Children added to a parent that is already visible stay hidden until shown; place has run by
    // now, so they appear where they belong.
    for (TableItem *box : std::as_const(_items))
        box->show();
}

int FloorPlan::apply(const QList<TableLook> &looks)
{
    int changed = 0;
    // Looks are matched by index and the shorter list decides: 3 looks for 5 boxes leave the last
    // 2 as they were.
    for (int i = 0; i < _items.size() && i < looks.size(); ++i) {
        if (_items[i]->setLook(looks[i]))
            ++changed;
    }
    return changed;
}

TableItem *FloorPlan::item(const QString &tableId) const
{
    for (TableItem *box : _items) {
        if (box->table().id == tableId)
            return box;
    }
    return nullptr;
}

void FloorPlan::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void FloorPlan::place()
{
    const QSize area = size();
    const int menuHeight = FloorGeometry::menuMaxHeight(area);
    for (TableItem *box : std::as_const(_items)) {
        const QRectF at = _geometry.boxOf(box->table(), area);
        // Before the first layout the boxes draw nothing.
        box->setGeometry(FloorGeometry::toPixels(at));
        box->setMenuMaxHeight(menuHeight);
    }
}

} // namespace quelby

#pragma once

#include "screens/tables/table_look.h"

#include <QHash>
#include <QWidget>

#include <memory>

namespace quelby {

class TableItem;
struct TableActions;

// The floor plan of one area: a box per table at its stored place, the plan
// stretched along x and y to the area's size. Boxes are made when the tables
// change (a new area) and otherwise only recoloured and moved, so a change
// of one table's state repaints that box alone and a resize keeps them all.
class FloorPlan : public QWidget
{
    Q_OBJECT
public:
    explicit FloorPlan(std::shared_ptr<const TableActions> actions, QWidget *parent = nullptr);

    // Makes the boxes of these tables, in order, with their looks.
    void setTables(const QList<PosTable> &tables, const QList<TableLook> &looks);
    // Gives each box its look, by the order of setTables; only boxes whose
    // look changed repaint. Returns how many changed.
    int apply(const QList<TableLook> &looks);

    const FloorGeometry &geometryOfTables() const { return _geometry; }
    QList<TableItem *> items() const { return _items; }
    TableItem *item(const QString &tableId) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    std::shared_ptr<const TableActions> _actions;
    QList<TableItem *> _items;
    FloorGeometry _geometry;
};

} // namespace quelby

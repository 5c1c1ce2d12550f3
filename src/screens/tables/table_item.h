#pragma once

#include "screens/tables/table_look.h"
#include "widget/popup_frame.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace quelby {

class TableItemNumber;
struct TableActions;

// A table on the floor plan: a rounded box at the table's place, in the
// colours of its state, with its label. A box in menu form opens the guest
// counts (or the new-reservation entry) where it was pressed; otherwise a tap
// does what the table's state allows. It paints itself and has no child
// controls, so a plan of many tables stays light; a change of its look
// repaints this box alone.
class TableItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kRadius = 7;
    static constexpr qreal kBorder = 0.5;

    TableItem(const PosTable &table, std::shared_ptr<const TableActions> actions, QWidget *parent = nullptr);
    ~TableItem() override;

    const PosTable &table() const { return _table; }
    const TableLook &look() const { return _look; }
    // False (and nothing repainted) when the look is unchanged.
    bool setLook(const TableLook &look);
    // How often the look has changed since the box was made.
    int lookChanges() const { return _lookChanges; }

    QColor fillColor() const;
    QColor borderColor() const;
    QColor labelColor() const;
    TableItemNumber number() const;
    // The menu opened from this box, while it is open.
    PopupFrame *menu() const { return _menu; }
    // Where the menu opens, inside the box; none before the first press.
    std::optional<QPoint> menuPosition() const { return _menuAt; }
    // The menu's greatest height; the plan sets it from its own size.
    void setMenuMaxHeight(int height) { _menuMaxHeight = height; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void activate();

    PosTable _table;
    std::shared_ptr<const TableActions> _actions;
    TableLook _look;
    int _lookChanges = 0;
    int _labelSize = -1; // worked out again after a change of look or size
    int _menuMaxHeight = 250;
    bool _pressed = false;
    std::optional<QPoint> _menuAt;
    QPointer<PopupFrame> _menu;
};

} // namespace quelby

/*
 * Draws one table as a rounded box with its label and turns a left click into
 * TableActions::activate. The press records where a menu should open, and a release inside the box
 * acts on it. setLook and a resize both reset the cached label size, which the next paint works
 * out again.
 */
#include "screens/tables/table_item.h"

#include "screens/tables/table_actions.h"
#include "screens/tables/table_item_number.h"
#include "widget/popup_frame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quelby {

TableItem::TableItem(const PosTable &table, std::shared_ptr<const TableActions> actions, QWidget *parent)
    : QWidget(parent)
    , _table(table)
    , _actions(std::move(actions))
{
    setObjectName(QStringLiteral("table-") + table.id);
    setCursor(Qt::PointingHandCursor);
}

TableItem::~TableItem()
{
    if (_menu)
        _menu->close();
}

bool TableItem::setLook(const TableLook &look)
{
    // The counter lets the first look through even when it equals the one the box was made with.
    if (look == _look && _lookChanges > 0)
        return false;
    _look = look;
    ++_lookChanges;
    _labelSize = -1;
    update();
    return true;
}

QColor TableItem::fillColor() const
{
    return TableColors::of(_look.state).boxFill;
}

QColor TableItem::borderColor() const
{
    return TableColors::of(_look.state).boxBorder;
}

QColor TableItem::labelColor() const
{
    return TableColors::boxLabelOf(_look);
}

TableItemNumber TableItem::number() const
{
    return TableItemNumber(_look, labelColor());
}

void TableItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _labelSize = -1;
}

void TableItem::paintEvent(QPaintEvent *)
{
    if (width() < 2 || height() < 2)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its outline, so the box is drawn in by half the border to keep the whole
    // stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
    painter.setPen(QPen(borderColor(), kBorder));
    painter.setBrush(fillColor());
    painter.drawRoundedRect(box, kRadius, kRadius);
    const TableItemNumber label = number();
    if (_labelSize < 0)
        _labelSize = label.labelSizeFor(box.size());
    label.paint(painter, box, _labelSize);
}

void TableItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    QPoint at = event->position().toPoint();
    // Near the bottom of the window the menu opens above the finger.
    if (const QWidget *w = window()) {
        const int inWindow = mapTo(w, at).y();
        // In a window 600 high with a menu of up to 300, a press at y 500 gives 800, which is past
        // the bottom, so the menu starts at 200 instead.
        if (inWindow + _menuMaxHeight > w->height())
            at.ry() -= _menuMaxHeight;
    }
    _menuAt = at;
    event->accept();
}

void TableItem::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = _pressed;
    _pressed = false;
    if (event->button() != Qt::LeftButton || !wasPressed || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    activate();
}

void TableItem::activate()
{
    // Without an earlier press the menu point falls back to the box's top left corner.
    if (_actions)
        _actions->activate(
            this, _menu, mapToGlobal(_menuAt.value_or(QPoint())), _menuMaxHeight, _table.id, _look);
}

} // namespace quelby

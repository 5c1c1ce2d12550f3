/*
 * Derives what a table shows and allows from its stored data, its live values and the state of the
 * screen, and places the boxes on the floor plan. TableLook::of makes the decisions once, and the
 * colour functions then work from the finished look or its state. For the plan, FloorGeometry::of
 * first finds the extent of the tables, boxOf scales each box against it, and toPixels cuts the
 * result to whole pixels. Nothing here keeps state between calls.
 */
#include "screens/tables/table_look.h"

#include "widget/theme.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

TableLook TableLook::of(const PosTable &table, const QString &areaName, bool selected, const TableLive &live,
    const TablesContext &context)
{
    TableLook look;
    const bool free = live.orderId.isEmpty();
    const bool moving = !context.movingOrderId.isEmpty();
    // The first match wins. A printed bill is passed over while an order is being moved, so that
    // table shows as own or others. An order missing from the open-order list has neither waiter
    // nor bill here and therefore ends as others.
    if (selected)
        look.state = TableState::selected;
    else if (free)
        look.state = TableState::free;
    else if (!live.printed.isEmpty() && !moving)
        look.state = TableState::printed;
    else if (!live.waiterId.isEmpty() && live.waiterId == context.userId)
        look.state = TableState::own;
    else
        look.state = TableState::others;

    // With the guest question on, a free table opens a menu and an occupied one does not; for the
    // reservation role both do. Moving an order or seating a reservation turns menus off, because
    // a tap must then choose the table itself.
    look.menu = (context.askGuests || context.reservationRole) && (free || context.reservationRole) && !moving
        && !context.seating;
    look.hasReservation = live.reservation.has_value();
    if (!look.menu) {
        // Seating accepts tables without a reservation, moving accepts free tables, and otherwise
        // any table can be tapped. In menu form tappable stays false, which also drops the "#" in
        // codeText.
        look.tappable = context.seating ? !look.hasReservation : (!moving || free);
    }
    look.label = areaName.isEmpty() ? table.name : areaName + u" - "_s + table.name;
    look.orderId = live.orderId;
    look.code = live.code;
    look.printed = !live.printed.isEmpty();
    if (live.reservation) {
        look.reservationTimes = PosReservation::getTime(live.reservation->eventDate) + u" - "_s
            + PosReservation::getTime(live.reservation->endDate);
        look.reservationName = live.reservation->name;
    }
    if (live.invitation) {
        const QString time = PosReservation::getTime(live.invitation->waitingDate);
        look.invitationLine = time.isEmpty() ? live.invitation->name : time + u' ' + live.invitation->name;
    }
    return look;
}

QString TableLook::codeText() const
{
    if (code.isEmpty())
        return {};
    return tappable ? u"#"_s + code : code;
}

TableColors TableColors::of(TableState state)
{
    const QColor white(Qt::white);
    // The values are given by position: box fill, border and label, then row fill and label.
    // Reordering the fields of TableColors would swap colours without an error.
    switch (state) {
    case TableState::selected:
        return {Theme::redLight, Theme::redLight, white, Theme::redLight, white};
    case TableState::free:
        return {Theme::lightGreen, Theme::greenBorder, Theme::main, Theme::lightGreen, Theme::brown};
    case TableState::own:
        return {
            Theme::paleGreen, Theme::lightGreen, QColor(0x56, 0x99, 0x9A), Theme::paleGreen, Theme::brown};
    case TableState::others:
        return {Theme::background, QColor(0xB9, 0xBE, 0xBD), QColor(0x66, 0x66, 0x66), Theme::background,
            QColor(0x66, 0x66, 0x66)};
    case TableState::printed:
        return {Theme::red, Theme::red, white, Theme::red, white};
    }
    return {};
}

QColor TableColors::boxLabelOf(const TableLook &look)
{
    if (look.menu)
        return look.state == TableState::selected ? QColor(Qt::white) : Theme::main;
    return of(look.state).boxLabel;
}

QColor TableColors::rowCodeOf(const TableLook &look, bool moving)
{
    if (look.state == TableState::selected)
        return Qt::white;
    if (!look.printed)
        return Theme::brown;
    // While an order is moved a printed table has no red row, because TableLook::of gives it
    // another state, so white text would be hard to read there.
    return moving ? Theme::brown : QColor(Qt::white);
}

qint64 FloorGeometry::widthOf(const PosTable &table)
{
    return table.width > 0 ? table.width : kDefaultSize;
}

qint64 FloorGeometry::heightOf(const PosTable &table)
{
    return table.height > 0 ? table.height : kDefaultSize;
}

FloorGeometry FloorGeometry::of(const QList<PosTable> &tables)
{
    FloorGeometry g;
    for (const PosTable &t : tables) {
        // The extent starts at 0 and only grows. A table at x 100 stored with width 0 counts as 80
        // wide and gives 180; an empty list leaves 0, for which boxOf returns an empty box.
        g.right = std::max(g.right, t.x + widthOf(t));
        g.bottom = std::max(g.bottom, t.y + heightOf(t));
    }
    return g;
}

QRectF FloorGeometry::boxOf(const PosTable &table, QSize area) const
{
    // The extent is the divisor below, so an empty one has to be turned away first.
    if (area.isEmpty() || right <= 0 || bottom <= 0)
        return {};
    const double u = std::max(0, area.width() - kRightMargin);
    const double v = std::max(0, area.height() - kBottomMargin);
    const double left = u * double(table.x) / double(right);
    const double top = v * double(table.y) / double(bottom);
    // An area 1040 wide leaves 1000 for the plan. With an extent of 500, a table at x 100 and 80
    // wide gets left 200 and width 160 + 1; the extra unit makes adjoining boxes overlap slightly,
    // so that cutting to whole pixels leaves no gap.
    const double width = u * double(widthOf(table)) / double(right) + 1;
    const double height = v * double(heightOf(table)) / double(bottom) + 1;
    return {left, top, width, height};
}

QRect FloorGeometry::toPixels(const QRectF &box)
{
    if (box.isEmpty())
        return {};
    return {int(box.left()), int(box.top()), int(box.width()), int(box.height())};
}

int FloorGeometry::menuMaxHeight(QSize area)
{
    // An area 300 high allows 300 - 146 = 154, one of 500 is capped at 250, and one lower than the
    // margin gives 0 instead of a negative height.
    return std::min(std::max(0, area.height() - kBottomMargin), kMenuMaxHeight);
}

} // namespace quelby

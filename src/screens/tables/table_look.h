#pragma once

#include "models/api/users_queue.h"
#include "models/pos_reservation.h"
#include "models/pos_table.h"

#include <QColor>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace quelby {

// The state a table is drawn in, in order of precedence.
enum class TableState { selected, free, printed, own, others };

// What the stores say about one table now.
struct TableLive
{
    QString orderId {}; // the open dine-in order on it; empty when free
    // Of that order as the open-order list holds it; empty when the list
    // does not hold it.
    QString code {};
    QString waiterId {};
    QString printed {};
    std::optional<PosReservation> reservation {};
    // The wait-list guest invited to it, already known not to be outdated.
    std::optional<UsersQueue> invitation {};
};

// What is the same for every table of one tables screen.
struct TablesContext
{
    QString userId {}; // the current user; empty when none
    bool reservationRole = false;
    bool askGuests = false; // the point-of-sale setting `show_guest_count`
    QString movingOrderId {}; // the order being moved; empty when none
    bool seating = false; // a reservation is being seated
};

// Everything a box or a row shows and does, derived from the table, its live
// values and the screen; two equal looks draw the same.
struct TableLook
{
    TableState state = TableState::free;
    bool menu = false; // opens a guest-count or new-reservation menu
    bool tappable = false; // as a button
    QString label {}; // the area's name, " - " and the table's name
    QString orderId {};
    QString code {};
    bool printed = false; // its bill was printed
    QString reservationTimes {}; // "HH:mm - HH:mm"; empty without a reservation
    QString reservationName {};
    bool hasReservation = false;
    QString invitationLine {}; // "HH:mm name"; empty without a live invitation
    bool operator==(const TableLook &) const = default;

    static TableLook of(const PosTable &table, const QString &areaName, bool selected, const TableLive &live,
        const TablesContext &context);

    // The code line of a box: "#" and the code when it can be tapped.
    QString codeText() const;
};

// The colours of a state.
struct TableColors
{
    QColor boxFill {};
    QColor boxBorder {};
    QColor boxLabel {};
    QColor rowFill {};
    QColor rowLabel {};

    static TableColors of(TableState state);
    // The label of a box: in menu form white when selected, else dark teal.
    static QColor boxLabelOf(const TableLook &look);
    // The code and icons of a row.
    static QColor rowCodeOf(const TableLook &look, bool moving);
};

// The placement of the boxes on the floor plan: the plan's extent (largest
// x + width, largest y + height) over the tables, and each box scaled to the
// area of the given size, 40 short of its right and 146 short of its bottom.
struct FloorGeometry
{
    // A table stored without a size is drawn this large, in stored units.
    static constexpr qint64 kDefaultSize = 80;
    static constexpr int kRightMargin = 40;
    static constexpr int kBottomMargin = 56 + 90;
    static constexpr int kMenuMaxHeight = 250;

    qint64 right = 0;
    qint64 bottom = 0;

    // The stored size, or the default for a side stored as 0 or less.
    static qint64 widthOf(const PosTable &table);
    static qint64 heightOf(const PosTable &table);

    static FloorGeometry of(const QList<PosTable> &tables);
    // Empty before the area has a size or while the extent is empty.
    QRectF boxOf(const PosTable &table, QSize area) const;
    // The box in whole pixels: each edge and side cut to a whole number.
    static QRect toPixels(const QRectF &box);
    // The tallest a box's menu may be.
    static int menuMaxHeight(QSize area);
};

// The live values of a table from the stores: occupying orders by table,
// the open-order list, reservations and invitations by table.
using TableLiveSource = std::function<TableLive(const QString &tableId)>;

} // namespace quelby

#pragma once

#include "models/pos_enums.h"
#include "models/pos_reservation.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>

namespace quelby {

class RestaurantProvider;

// The texts and marks that the book, the details and the form show alike.
// Dates are written with English month names whatever the language of the
// screens, as staff read them on the printed book too.
class ReservationTexts
{
    Q_DECLARE_TR_FUNCTIONS(ReservationTexts)

public:
    // "1 h 30 min", "2 h": the details, the form and the wide list.
    static QString duration(qint64 minutes);
    // "1h 30m", "2h": the narrow list.
    static QString durationShort(qint64 minutes);
    // The area's name, " - " and the table's name; the table's name alone
    // when its area is unknown; empty when the table is unknown.
    static QString table(const RestaurantProvider &restaurant, const QString &tableId);
    // One line per known table of the reservation's group, else the line of
    // `tableId` when it names a known table, else none.
    static QStringList tables(
        const RestaurantProvider &restaurant, const QStringList &groupTableIds, const QString &tableId);
    // The mark of a status: new grey, confirmed red, any other dark teal.
    static QColor statusColor(ReservationStatus status);
    // A reservation made online: its notice is exactly "Online".
    static bool isOnline(const PosReservation &reservation);
    // Logs a failed step ("Reservations _loadData") as a database failure or
    // another error, and gives the text staff see: the database message, a
    // refusal's code, or the failure's own text.
    static QString failure(const std::exception &error, const QString &step);
    // A date-time in a fixed pattern with English month names.
    static QString date(const QDateTime &moment, const QString &pattern);
};

} // namespace quelby

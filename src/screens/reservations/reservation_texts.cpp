/*
 * Turns reservation data into the wording and colours shown to staff, and exceptions into a
 * message plus a log entry. The functions are static and keep no state, so the views can call them
 * in any order.
 */
#include "screens/reservations/reservation_texts.h"

#include "db/database_exception.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "orders/engine_refusals.h"
#include "providers/restaurant_provider.h"
#include "widget/table_label.h"
#include "widget/theme.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace quelby {

QString ReservationTexts::duration(qint64 minutes)
{
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    // Whole hours drop the minutes: 120 gives "2 h", 90 gives "1 h 30 min", and 45 gives "0 h 45
    // min".
    if (rest == 0)
        return QString::number(hours) + u" h"_s;
    return QString::number(hours) + u" h "_s + QString::number(rest) + u" min"_s;
}

QString ReservationTexts::durationShort(qint64 minutes)
{
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + u"h"_s;
    return QString::number(hours) + u"h "_s + QString::number(rest) + u"m"_s;
}

QString ReservationTexts::table(const RestaurantProvider &restaurant, const QString &tableId)
{
    return tableLabel(restaurant, tableId);
}

QStringList ReservationTexts::tables(
    const RestaurantProvider &restaurant, const QStringList &groupTableIds, const QString &tableId)
{
    QStringList lines;
    for (const QString &id : groupTableIds) {
        if (restaurant.tableMap().contains(id))
            lines.append(table(restaurant, id));
    }
    // The single table is only a fallback. With a group of A and B where only B is known, the
    // result is B's line alone, whatever `tableId` says.
    if (lines.isEmpty() && restaurant.tableMap().contains(tableId))
        lines.append(table(restaurant, tableId));
    return lines;
}

QColor ReservationTexts::statusColor(ReservationStatus status)
{
    switch (status) {
    case ReservationStatus::isNew:
        return Theme::grey;
    case ReservationStatus::success:
        return Theme::red;
    default:
        return Theme::main;
    }
}

bool ReservationTexts::isOnline(const PosReservation &reservation)
{
    // The comparison is exact, so "online" in lower case does not count.
    return reservation.notice == u"Online"_s;
}

QString ReservationTexts::failure(const std::exception &error, const QString &step)
{
    // The pointer form of the cast gives null for other exceptions instead of throwing.
    if (dynamic_cast<const DatabaseException *>(&error)) {
        loge(step + u" DatabaseException"_s, error);
        return tr("An error occured while recieving data");
    }
    loge(step + u" error"_s, error);
    return refusalTextOr(error);
}

QString ReservationTexts::date(const QDateTime &moment, const QString &pattern)
{
    // The moment is printed in its own time zone; a caller wanting local time converts it first.
    return QLocale(QLocale::English).toString(moment, pattern);
}

} // namespace quelby

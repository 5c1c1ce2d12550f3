/*
 * Maps reservations to and from stored data, and derives the row key, day label and times from
 * them. Dates stay as text in the record and are parsed on each use, with a fallback when they do
 * not read. The transient members are absent from the field table, so only fromJsonDB sets the day
 * label.
 */
#include "models/pos_reservation.h"

#include "models/helpers/scaled_integer.h"

#include "models/helpers/date_text.h"

#include <QLocale>

namespace quelby {

const Fields<PosReservation> &PosReservation::fields()
{
    using R = PosReservation;
    static const Fields<R> f {
        integer("id", &R::id),
        text("local_id", &R::localId),
        text("group_id", &R::groupId),
        text("restaurant_id", &R::restaurantId),
        text("table_id", &R::tableId),
        text("user_id", &R::userId),
        text("client_id", &R::clientId),
        text("name", &R::name),
        text("phone", &R::phone),
        text("email", &R::email),
        text("comment", &R::comment),
        date("event_date", &R::eventDate),
        date("end_date", &R::endDate),
        scaledInteger("duration", &R::duration),
        integer("guest_count", &R::guestCount),
        enumeration("status", &R::status),
        text("notice", &R::notice),
        flag("is_deleted", &R::isDeleted),
        integer("sync_date", &R::syncDate),
    };
    return f;
}

PosReservation PosReservation::fromJsonDB(const Row &row, const QDate &today)
{
    PosReservation out = readRow<PosReservation>(row);
    const QDateTime event = parseDateText(out.eventDate);
    const QDate day = event.isValid() ? event.date() : today;
    // The defaulted equality compares this label too, so a reservation read here differs from an
    // otherwise equal one without it.
    out.dayLabel = QLocale(QLocale::English).toString(day, QStringLiteral("d MMMM"));
    return out;
}

ItemId PosReservation::rowId() const
{
    // This test must stay the same as in rowIdColumn, or a value would be looked up in the wrong
    // column.
    return id >= 1 ? ItemId(id) : ItemId(localId);
}

QString PosReservation::rowIdColumn() const
{
    return id >= 1 ? QStringLiteral("id") : QStringLiteral("local_id");
}

QString PosReservation::getTime(const QString &dateText)
{
    const QDateTime parsed = parseDateText(dateText);
    return parsed.isValid() ? parsed.toString(QStringLiteral("HH:mm")) : QString();
}

QDateTime PosReservation::getNearestHour(const QDateTime &now)
{
    // 18:20:15 moves on 40 minutes to 19:00:15; a time already at minute 0 moves a full hour, so
    // 18:00 gives 19:00.
    return now.addSecs(qint64(60 - now.time().minute()) * 60);
}

QString PosReservation::endDateFor(const QDateTime &now) const
{
    QDateTime start = parseDateText(eventDate);
    if (!start.isValid())
        start = now;
    // A 90 minute reservation at 19:00 local time ends at 20:30:00; one that passes midnight
    // carries into the next date.
    return start.addSecs(duration * 60).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace quelby

#pragma once

#include "models/helpers/item_id.h"
#include "models/helpers/record.h"

#include <QDate>
#include <QDateTime>

namespace quelby {

// A table reservation (table pos_reservation). A reservation of several
// tables is one row per table, the rows sharing `groupId`. Addressed by the
// server's `id` when it is at least 1, otherwise by `localId`.
struct PosReservation : PosRecord<PosReservation>
{
    qint64 id = 0;
    // Plain text: the zero UUID is kept as it is.
    QString localId;
    QString groupId;
    QString restaurantId;
    QString tableId;
    QString userId;
    QString clientId;
    QString name;
    QString phone;
    QString email;
    QString comment;
    QString eventDate;
    QString endDate;
    qint64 duration = 0; // minutes
    qint64 guestCount = 0;
    ReservationStatus status = ReservationStatus::draft;
    QString notice; // "Online" marks a reservation made online
    bool isDeleted = false;
    qint64 syncDate = 0;
    // Transient: the day of `eventDate` as display text (set from a row).
    QString dayLabel;
    // Transient: the tables of every row of the group (filled by the store).
    QStringList tableIds;

    // Reads a row and sets `dayLabel` to the day of `eventDate` ("d MMMM",
    // English month names whatever the language of the screens), or of
    // `today` when `eventDate` does not read.
    static PosReservation fromJsonDB(const Row &row, const QDate &today = QDate::currentDate());

    ItemId rowId() const;
    QString rowIdColumn() const;

    // "HH:mm" of a date-time text, or the empty text when it does not read.
    static QString getTime(const QString &dateText);
    // The default start of a new reservation: `now` moved on to the next full
    // hour, its seconds kept.
    static QDateTime getNearestHour(const QDateTime &now);
    // The end as stored, local "yyyy-MM-dd HH:mm:ss": the event date (or
    // `now` when it does not read) plus the duration in minutes.
    QString endDateFor(const QDateTime &now) const;

    static const Fields<PosReservation> &fields();
    bool operator==(const PosReservation &) const = default;
};

} // namespace quelby

#include "stores/reservation_store.h"

#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "models/helpers/restaurant_rows.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_duration.h"

#include <QSet>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kReservation = u"pos_reservation"_s;

QVariant keyValue(const PosReservation &reservation)
{
    return reservation.id >= 1 ? QVariant(reservation.id) : QVariant(reservation.localId);
}

// The rows of one restaurant meeting a condition: another restaurant's
// reservation may carry the same server id.
QString where(const QString &condition)
{
    return u" WHERE "_s + restaurant_rows::within(condition);
}

QVariant statusCode(ReservationStatus status)
{
    return QVariant(enumCode(status));
}

// A new row of the reservation for another table, made through its JSON
// form so that only stored fields travel.
PosReservation copyFor(const PosReservation &reservation, const QString &tableId)
{
    PosReservation copy = PosReservation::fromJson(reservation.toJson());
    copy.localId = newTimeUuid();
    copy.id = 0;
    copy.tableId = tableId;
    copy.syncDate = 0;
    return copy;
}

// Every other table joins the group as a confirmed copy of the draft.
void completeDraft(
    DbConnection &db, PosReservation reservation, const QStringList &tableIds, const QString &rid)
{
    reservation.groupId = tableIds.size() >= 2 ? newTimeUuid() : QString();
    db.rawUpdate(u"UPDATE pos_reservation SET table_id = ?, group_id = ?, status = ?, sync_date = 0"_s
            + where(reservation.rowIdColumn() + u" = ?"_s),
        {tableIds.first(), reservation.groupId, statusCode(ReservationStatus::success), keyValue(reservation),
            rid});
    for (qsizetype i = 1; i < tableIds.size(); ++i) {
        PosReservation copy = copyFor(reservation, tableIds[i]);
        copy.status = ReservationStatus::success;
        db.insert(kReservation, copy.toJsonDB());
    }
}

// A single table: the reservation leaves its group, whose other rows go.
void completeSingle(
    DbConnection &db, const PosReservation &reservation, const QString &tableId, const QString &rid)
{
    db.rawUpdate(u"UPDATE pos_reservation SET table_id = ?, group_id = '', sync_date = 0"_s
            + where(reservation.rowIdColumn() + u" = ?"_s),
        {tableId, keyValue(reservation), rid});
    if (!reservation.groupId.isEmpty()) {
        db.rawUpdate(u"UPDATE pos_reservation SET is_deleted = 1, group_id = '', sync_date = 0"_s
                + where(u"group_id = ? AND is_deleted = 0"_s),
            {reservation.groupId, rid});
    }
}

// Several tables: rows on tables no longer chosen go, the group gains a copy
// for every newly chosen table.
void completeGroup(
    DbConnection &db, const PosReservation &reservation, const QStringList &tableIds, const QString &rid)
{
    QList<PosReservation> members {reservation};
    if (!reservation.groupId.isEmpty()) {
        const QList<Row> rows = db.query(kReservation,
            restaurant_rows::scoped(
                DbQuery {.where = u"group_id = ? AND is_deleted = 0"_s, .whereArgs = {reservation.groupId}},
                rid));
        if (!rows.isEmpty()) {
            members.clear();
            for (const Row &row : rows)
                members.append(readRow<PosReservation>(row));
        }
    }
    QSet<QString> kept;
    for (const PosReservation &member : members) {
        if (tableIds.contains(member.tableId)) {
            kept.insert(member.tableId);
            continue;
        }
        db.rawUpdate(u"UPDATE pos_reservation SET is_deleted = 1, group_id = '', sync_date = 0"_s
                + where(member.rowIdColumn() + u" = ?"_s),
            {keyValue(member), rid});
    }
    const QString groupId = reservation.groupId.isEmpty() ? newTimeUuid() : reservation.groupId;
    for (const QString &tableId : tableIds) {
        if (kept.contains(tableId))
            continue;
        kept.insert(tableId); // a table named twice gets one row
        PosReservation copy = copyFor(reservation, tableId);
        copy.groupId = groupId;
        db.insert(kReservation, copy.toJsonDB());
    }
    if (reservation.groupId.isEmpty()) {
        db.rawUpdate(u"UPDATE pos_reservation SET group_id = ?, sync_date = 0"_s
                + where(reservation.rowIdColumn() + u" = ?"_s),
            {groupId, keyValue(reservation), rid});
    }
}

} // namespace

ReservationStore::ReservationStore(StoreContext context, RestaurantSource restaurant, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
    , _restaurant(std::move(restaurant))
{ }

void ReservationStore::announce()
{
    emit reservationsUpdated(_context.now().toMSecsSinceEpoch());
}

QCoro::Task<QList<PosReservation>> ReservationStore::getReservations(std::optional<QDate> date)
{
    const PosSession session = _context.requireSession();
    const QDate today = _context.now().date();
    QString where = u"restaurant_id = ? AND is_deleted = 0 AND status IN (?, ?, ?)"_s;
    QVariantList args {session.restaurantId, statusCode(ReservationStatus::isNew),
        statusCode(ReservationStatus::success), statusCode(ReservationStatus::arrived)};
    if (!date) {
        where += u" AND event_date >= ?"_s;
        args.append(today.toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s);
    } else {
        // A reservation belongs to a day when it overlaps the day's opening
        // window, which may run past midnight.
        const QString day = date->toString(u"yyyy-MM-dd"_s);
        QString from = day + u" 00:00:00"_s;
        QString to = day + u" 23:59:59"_s;
        const std::optional<PosRestaurant> restaurant = _restaurant ? _restaurant() : std::nullopt;
        const int weekday = date->dayOfWeek() % 7; // 0 Sunday ... 6 Saturday
        if (restaurant && restaurant->restaurantOpeningHours.contains(weekday)) {
            const PosOpeningHours hours = restaurant->restaurantOpeningHours.value(weekday);
            if (!hours.disabled) {
                from = StoreContext::dateTimeText(hours.timeFrom.placeOn(*date));
                to = StoreContext::dateTimeText(
                    PosOpeningHours::getLastDateTime(hours, QDateTime(*date, QTime(0, 0))));
            }
        }
        where += u" AND end_date >= ? AND event_date <= ?"_s;
        args << from << to;
    }
    auto reading = DB::query(kReservation, {.where = where, .whereArgs = args, .order = u"event_date ASC"_s});
    const QList<Row> rows = co_await reading;
    QList<PosReservation> reservations;
    for (const Row &row : rows)
        reservations.append(PosReservation::fromJsonDB(row, today));
    co_return reservations;
}

QCoro::Task<std::optional<PosReservation>> ReservationStore::getReservation(QString localId, qint64 id)
{
    logd(u"RestaurantProvider getReservation"_s);
    const QString rid = _context.restaurantId();
    if (rid.isEmpty())
        co_return std::nullopt;
    // Server id 0 names no reservation: it is the id of every row the server
    // does not have yet.
    if (localId.isEmpty() && id <= 0)
        co_return std::nullopt;
    auto reading = storeReads([localId, id, rid](DbConnection &db) -> std::optional<PosReservation> {
        const QList<Row> rows = localId.isEmpty()
            ? db.query(kReservation,
                restaurant_rows::scoped(
                    DbQuery {.where = u"id = ? AND is_deleted = 0"_s, .whereArgs = {id}, .limit = 1}, rid))
            : db.query(kReservation,
                restaurant_rows::scoped(
                    DbQuery {
                        .where = u"local_id = ? AND is_deleted = 0"_s, .whereArgs = {localId}, .limit = 1},
                    rid));
        if (rows.isEmpty())
            return std::nullopt;
        PosReservation reservation = readRow<PosReservation>(rows.first());
        if (!reservation.groupId.isEmpty()) {
            const QList<Row> group = db.query(kReservation,
                restaurant_rows::scoped(DbQuery {.where = u"group_id = ? AND is_deleted = 0"_s,
                                            .whereArgs = {reservation.groupId}},
                    rid));
            for (const Row &row : group)
                reservation.tableIds.append(row.value(u"table_id"_s).toString());
        }
        return reservation;
    });
    co_return co_await reading;
}

std::optional<PosReservation> ReservationStore::writeChanges(DbConnection &db, const PosReservation &edited,
    const PosReservation &opened, const QString &restaurantId, const QDateTime &now)
{
    // The details the form edits, each written only when the staff changed
    // it: a guest count, time or note another till stored while the form was
    // open stays, and so do the table, status, customer and notice. The end
    // follows the start and length each row holds afterwards.
    static const QStringList kDetails {
        u"event_date"_s, u"guest_count"_s, u"duration"_s, u"name"_s, u"phone"_s, u"email"_s, u"comment"_s};
    const Row editedRow = edited.toJsonDB();
    const Row openedRow = opened.toJsonDB();
    QStringList changed;
    for (const QString &column : kDetails) {
        if (editedRow.value(column) != openedRow.value(column))
            changed.append(column);
    }
    if (changed.isEmpty())
        return std::nullopt;
    // The shared details go to every live table of a group; a deleted row
    // is left alone.
    const bool group = !edited.groupId.isEmpty();
    const QList<Row> rows = db.query(kReservation,
        {.where = restaurant_rows::within(
             (group ? u"group_id = ?"_s : edited.rowIdColumn() + u" = ?"_s) + u" AND is_deleted = 0"_s),
            .whereArgs = {group ? QVariant(edited.groupId) : keyValue(edited), restaurantId}});
    std::optional<PosReservation> result;
    for (const Row &row : rows) {
        Row merged = row;
        QStringList sets;
        QVariantList values;
        for (const QString &column : std::as_const(changed)) {
            // The names come from the list above.
            merged.insert(column, editedRow.value(column));
            sets.append(column + u" = ?"_s);
            values.append(editedRow.value(column));
        }
        PosReservation r = PosReservation::fromJsonDB(merged);
        r.endDate = r.endDateFor(now);
        r.userId = edited.userId;
        r.syncDate = 0;
        values << r.endDate << r.userId << keyValue(r) << restaurantId;
        db.rawUpdate(u"UPDATE pos_reservation SET "_s + sets.join(u", "_s)
                + u", end_date = ?, user_id = ?, sync_date = 0"_s + where(r.rowIdColumn() + u" = ?"_s),
            values);
        const bool same = (edited.id >= 1 && r.id == edited.id)
            || (!edited.localId.isEmpty() && r.localId == edited.localId);
        if (!result || same)
            result = r;
    }
    return result;
}

QCoro::Task<PosReservation> ReservationStore::saveReservation(
    PosReservation reservation, std::optional<PosReservation> opened)
{
    const PosSession session = _context.requireSession();
    const bool isNew = reservation.localId.isEmpty() && reservation.id == 0;
    if (isNew) {
        reservation.localId = newTimeUuid();
        reservation.restaurantId = session.restaurantId;
        if (!reservation.tableId.isEmpty())
            reservation.status = ReservationStatus::success;
    }
    reservation.endDate = reservation.endDateFor(_context.now());
    reservation.syncDate = 0;

    const PosReservation stored = reservation;
    const QString rid = session.restaurantId;
    if (!isNew && opened) {
        auto weighing
            = storeTransaction([stored, opened = *opened, rid, now = _context.now()](
                                   DbConnection &db) { return writeChanges(db, stored, opened, rid, now); });
        const std::optional<PosReservation> written = co_await weighing;
        if (!written)
            co_return reservation;
        announce();
        co_return *written;
    }
    auto write = storeTransaction([stored, isNew, rid](DbConnection &db) {
        if (isNew) {
            db.insert(kReservation, stored.toJsonDB());
            return;
        }
        // An edit writes only what the form edits: the row keeps its table,
        // status, customer, notice and keys as they are stored now, so a
        // status or deletion that a synchronisation brought in while the
        // form was open is not undone (and sent up) by the form's older
        // copy. A deleted row is left alone: writing to it would send it up
        // again with details it never had.
        const QString shared = u"UPDATE pos_reservation SET user_id = ?, event_date = ?, end_date = ?, "
                               u"guest_count = ?, duration = ?, name = ?, phone = ?, email = ?, comment = ?, "
                               u"sync_date = 0"_s;
        QVariantList values {stored.userId, stored.eventDate, stored.endDate, stored.guestCount,
            stored.duration, stored.name, stored.phone, stored.email, stored.comment};
        if (stored.groupId.isEmpty()) {
            values << keyValue(stored) << rid;
            db.rawUpdate(shared + where(stored.rowIdColumn() + u" = ? AND is_deleted = 0"_s), values);
        } else {
            // The shared details go to every live table of the group.
            values << stored.groupId << rid;
            db.rawUpdate(shared + where(u"group_id = ? AND is_deleted = 0"_s), values);
        }
    });
    co_await write;
    announce();
    co_return reservation;
}

QCoro::Task<> ReservationStore::changeReservationStatus(PosReservation reservation, ReservationStatus status)
{
    const QString rid = _context.requireSession().restaurantId;
    auto write = storeTransaction([reservation, status, rid](DbConnection &db) {
        const QVariant isNew = statusCode(ReservationStatus::isNew);
        const QVariant success = statusCode(ReservationStatus::success);
        if (reservation.groupId.isEmpty()) {
            // A row deleted since it was read stays as the server left it.
            db.rawUpdate(u"UPDATE pos_reservation SET status = ?, sync_date = 0"_s
                    + where(reservation.rowIdColumn() + u" = ? AND status IN (?, ?) AND is_deleted = 0"_s),
                {statusCode(status), keyValue(reservation), isNew, success, rid});
        } else {
            db.rawUpdate(u"UPDATE pos_reservation SET status = ?, sync_date = 0"_s
                    + where(u"group_id = ? AND status IN (?, ?) AND is_deleted = 0"_s),
                {statusCode(status), reservation.groupId, isNew, success, rid});
        }
    });
    co_await write;
    announce();
}

QCoro::Task<> ReservationStore::completeReservation(PosReservation reservation, QStringList tableIds)
{
    const QString rid = _context.requireSession().restaurantId;
    if (tableIds.isEmpty())
        throw std::invalid_argument("completeReservation: no table given");
    auto write = storeTransaction([reservation, tableIds, rid](DbConnection &db) {
        if (reservation.status == ReservationStatus::draft)
            completeDraft(db, reservation, tableIds, rid);
        else if (tableIds.size() == 1)
            completeSingle(db, reservation, tableIds.first(), rid);
        else
            completeGroup(db, reservation, tableIds, rid);
    });
    co_await write;
    announce();
}

QCoro::Task<QList<qint64>> ReservationStore::getDurations()
{
    const QString restaurantId = _context.restaurantId();
    if (restaurantId.isEmpty())
        throw HandledException(u"session_expired"_s);
    auto reading = DB::query(u"pos_duration"_s,
        {.where = u"restaurant_id = ?"_s, .whereArgs = {restaurantId}, .order = u"value ASC"_s});
    const QList<Row> rows = co_await reading;
    QList<qint64> values;
    for (const Row &row : rows)
        values.append(PosDuration::fromJsonDB(row).value);
    co_return values;
}

} // namespace quelby

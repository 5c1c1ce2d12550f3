#pragma once

#include "models/pos_reservation.h"
#include "models/pos_restaurant.h"
#include "stores/store_context.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace quelby {

// The reservation book of the current restaurant. A reservation of several
// tables is one row per table sharing a `group_id`; rows taken out of a group
// are kept, marked deleted. Every write is one transaction, marks each row it
// writes for upload (`sync_date` 0) and, once committed, is announced on
// `reservationsUpdated`. Without a session the operations fail with
// HandledException "session_expired" (getReservation returns none instead).
class ReservationStore : public QObject
{
    Q_OBJECT

public:
    using RestaurantSource = std::function<std::optional<PosRestaurant>()>;

    // `restaurant` gives the cached restaurant, whose opening hours decide the
    // window of a day's list.
    ReservationStore(StoreContext context, RestaurantSource restaurant, QObject *parent = nullptr);

    // The live reservations (new, confirmed, arrived) by start time: without
    // a date every one from the start of today on; with a date those that
    // overlap that day's opening window.
    QCoro::Task<QList<PosReservation>> getReservations(std::optional<QDate> date = std::nullopt);
    // One reservation, by local id when it is given, else by server id, with
    // the tables of its whole group in `tableIds`; none when not found.
    QCoro::Task<std::optional<PosReservation>> getReservation(QString localId, qint64 id);
    // Stores the reservation from the form (new, single or grouped) with its
    // end computed from start and duration; returns it as stored. An edit
    // given the reservation as the form opened it (`opened`) writes only the
    // details that differ from it, over each row as stored now, and nothing
    // when none does.
    QCoro::Task<PosReservation> saveReservation(
        PosReservation reservation, std::optional<PosReservation> opened = std::nullopt);
    // Sets the status of the reservation (of its whole group) where it is
    // still new or confirmed.
    QCoro::Task<> changeReservationStatus(PosReservation reservation, ReservationStatus status);
    // Puts the reservation on the given tables (at least one), making,
    // keeping or dissolving its group.
    QCoro::Task<> completeReservation(PosReservation reservation, QStringList tableIds);
    // The reservation lengths offered by the form, in minutes, ascending.
    QCoro::Task<QList<qint64>> getDurations();

signals:
    // After each committed write: when it finished, in ms since the epoch.
    void reservationsUpdated(qint64 finishedAt);

private:
    static std::optional<PosReservation> writeChanges(DbConnection &db, const PosReservation &edited,
        const PosReservation &opened, const QString &restaurantId, const QDateTime &now);
    void announce();

    StoreContext _context;
    RestaurantSource _restaurant;
};

} // namespace quelby

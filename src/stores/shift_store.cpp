#include "stores/shift_store.h"

#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "models/helpers/restaurant_rows.h"
#include "models/helpers/uuid_gen.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kCashShift = u"pos_cash_shift"_s;
const QString kUserShift = u"pos_user_shift"_s;
const QString kTransaction = u"pos_finance_transaction"_s;
const QString kCategory = u"pos_finance_category"_s;
const QString kUser = u"pos_user"_s;

} // namespace

ShiftStore::ShiftStore(StoreContext context)
    : _context(std::move(context))
{ }

QCoro::Task<QString> ShiftStore::addCashShift(PosCashShift shift)
{
    const PosSession session = _context.requireSession();
    shift.restaurantId = session.restaurantId;
    shift.isOpen = true;
    shift.startDate = _context.nowText();
    shift.syncDate = 0;

    // Whoever opens the till starts working at the same moment.
    PosUserShift waiter;
    waiter.id = 0;
    waiter.lid = newTimeUuid();
    waiter.restaurantId = shift.restaurantId;
    waiter.userId = shift.userId;
    waiter.startDate = shift.startDate;
    waiter.endDate = QString();
    waiter.syncDate = 0;

    const Row cashRow = shift.toJsonDB();
    const Row waiterRow = waiter.toJsonDB();
    // One transaction: a failure leaves neither row, never an open till
    // without the waiter shift of the person who opened it.
    auto write = storeTransaction([cashRow, waiterRow](DbConnection &db) {
        db.insert(kCashShift, cashRow);
        db.insert(kUserShift, waiterRow);
    });
    co_await write;
    co_return shift.lid;
}

QCoro::Task<QString> ShiftStore::closeCashShift(PosCashShift shift)
{
    const PosSession session = _context.requireSession();
    const QString now = _context.nowText();
    shift.isOpen = false;
    shift.endDate = now;
    shift.syncDate = 0;

    const QString lid = shift.lid;
    const QString restaurantId = shift.restaurantId;
    const double endOfShift = shift.endOfShift;
    const QString endComm = shift.endComm;
    // One transaction: the till is never closed while its waiter shifts
    // stay open. Only what the closing changes is written: the server id and
    // number a synchronisation gave the shift while the form was open stay
    // as they are stored now, so the shift is not sent up again as new.
    // The shift is addressed within its restaurant by its lid, or by the
    // server's id when it came without one; only a shift still open is
    // closed, and exactly that one.
    const qint64 id = shift.id;
    if (restaurantId.isEmpty() || restaurantId != session.restaurantId || (lid.isEmpty() && id <= 0))
        throw HandledException(u"cash_shift_not_found"_s);
    auto write = storeTransaction([lid, id, restaurantId, now, endOfShift, endComm](DbConnection &db) {
        const bool byLid = !lid.isEmpty();
        updateOneRow(db,
            u"UPDATE pos_cash_shift SET is_open = 0, end_date = ?, end_of_shift = ?, end_comm = ?, "
            u"sync_date = 0 WHERE restaurant_id = ? AND is_open = 1 AND "_s
                + (byLid ? u"lid = ?"_s : u"id = ?"_s),
            {now, endOfShift, endComm, restaurantId, byLid ? QVariant(lid) : QVariant(id)},
            u"cash_shift_not_found"_s);
        db.rawUpdate(u"UPDATE pos_user_shift SET end_date = ?, sync_date = 0 "
                     u"WHERE restaurant_id = ? AND end_date = ''"_s,
            {now, restaurantId});
    });
    co_await write;
    co_return shift.lid;
}

QCoro::Task<std::optional<PosCashShift>> ShiftStore::getOpenCashShift()
{
    logd(u"RestaurantProvider getOpenCashShift"_s);
    const QString restaurantId = _context.restaurantId();
    if (restaurantId.isEmpty())
        co_return std::nullopt;
    auto reading = DB::query(kCashShift,
        {.where = u"restaurant_id = ? AND is_open = 1"_s,
            .whereArgs = {restaurantId},
            .order = u"start_date DESC"_s,
            .limit = 1});
    const QList<Row> rows = co_await reading;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return PosCashShift::fromJsonDB(rows.first());
}

QCoro::Task<std::optional<PosCashShift>> ShiftStore::getCashShift(QString lid)
{
    const QString restaurantId = _context.restaurantId();
    if (restaurantId.isEmpty() || lid.isEmpty())
        co_return std::nullopt;
    auto reading = DB::query(kCashShift,
        {.where = u"restaurant_id = ? AND lid = ?"_s, .whereArgs = {restaurantId, lid}, .limit = 1});
    const QList<Row> rows = co_await reading;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return PosCashShift::fromJsonDB(rows.first());
}

QCoro::Task<QString> ShiftStore::addUserShift(PosUserShift shift)
{
    const PosSession session = _context.requireSession();
    shift.restaurantId = session.restaurantId;
    shift.startDate = _context.nowText();
    shift.syncDate = 0;
    auto write = DB::insert(kUserShift, shift.toJsonDB());
    co_await write;
    co_return shift.lid;
}

QCoro::Task<std::optional<PosUserShift>> ShiftStore::getOpenUserShift(QString userId)
{
    logd(u"RestaurantProvider getOpenUserShift"_s);
    const QString restaurantId = _context.restaurantId();
    if (restaurantId.isEmpty())
        co_return std::nullopt;
    auto reading = DB::query(kUserShift,
        {.where = u"restaurant_id = ? AND user_id = ? AND end_date = ''"_s,
            .whereArgs = {restaurantId, userId},
            .order = u"start_date DESC"_s,
            .limit = 1});
    const QList<Row> rows = co_await reading;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return PosUserShift::fromJsonDB(rows.first());
}

QCoro::Task<QString> ShiftStore::closeUserShift(PosUserShift shift)
{
    const PosSession session = _context.requireSession();
    const QString end = _context.nowText();
    const QString restaurantId = session.restaurantId;
    // The shift is found by its staff member and start within the
    // restaurant: a synchronisation round that brings it back stores it
    // under a new lid (and the server's id), and a shift that came from the
    // server may have no lid at all. Only the running shift ends, and only
    // that one: only the end is written, so a server id given since it was
    // read stays as it is stored now.
    if (restaurantId.isEmpty() || shift.userId.isEmpty() || shift.startDate.isEmpty()
        || (!shift.restaurantId.isEmpty() && shift.restaurantId != restaurantId))
        throw HandledException(u"shift_not_found"_s);
    const QString userId = shift.userId;
    const QString start = shift.startDate;
    // A shift stored without a lid gets one now: the upload names every
    // shift by its own key.
    const QString lid = newTimeUuid();
    auto write = storeTransaction([end, restaurantId, userId, start, lid](DbConnection &db) {
        updateOneRow(db,
            u"UPDATE pos_user_shift SET end_date = ?, sync_date = 0, "
            u"lid = CASE WHEN lid IS NULL OR lid = '' THEN ? ELSE lid END "
            u"WHERE restaurant_id = ? AND user_id = ? AND start_date = ? AND end_date = ''"_s,
            {end, lid, restaurantId, userId, start}, u"shift_not_found"_s);
    });
    co_await write;
    co_return shift.lid;
}

QCoro::Task<std::optional<PosUser>> ShiftStore::getShiftUser(qint64 shiftId)
{
    logd(u"RestaurantProvider getShiftUser"_s);
    const QString restaurantId = _context.restaurantId();
    if (shiftId == 0 || restaurantId.isEmpty())
        co_return std::nullopt;
    // The signed-in restaurant's shift: another restaurant on this terminal
    // may hold a shift with the same server id.
    auto reading = DB::rawQuery(restaurant_rows::bind({shiftId}, restaurantId),
        u"SELECT u.* FROM pos_user u JOIN pos_user_shift us ON u.id = us.user_id WHERE "_s
            + restaurant_rows::within(u"us.id = ?"_s, u"us.restaurant_id"_s));
    const QList<Row> rows = co_await reading;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return PosUser::fromJsonDB(rows.first());
}

QCoro::Task<QString> ShiftStore::addFinanceTransaction(PosFinanceTransaction transaction)
{
    const PosSession session = _context.requireSession();
    transaction.localId = newTimeUuid();
    transaction.restaurantId = session.restaurantId;
    transaction.trDate = _context.nowText();
    transaction.created = _context.nowText();
    transaction.syncDate = 0;
    // The movement is filed under the cash shift it was typed for, as that
    // shift is stored when it is saved, in the same transaction: never under
    // a shift another till closed meanwhile, and with the server's id a
    // synchronisation gave the shift since the form read it. The shift is
    // found within the restaurant by its lid, or by the server's id when it
    // came without one.
    const QString lid = transaction.shiftLid;
    const qint64 id = transaction.shiftId;
    if (lid.isEmpty() && id <= 0)
        throw HandledException(u"cash_shift_closed"_s);
    auto write = storeTransaction([transaction, lid, id](DbConnection &db) mutable {
        const bool byLid = !lid.isEmpty();
        const QList<Row> shifts = db.query(kCashShift,
            {.where = u"restaurant_id = ? AND is_open = 1 AND "_s + (byLid ? u"lid = ?"_s : u"id = ?"_s),
                .whereArgs = {transaction.restaurantId, byLid ? QVariant(lid) : QVariant(id)},
                .limit = 1});
        if (shifts.isEmpty())
            throw HandledException(u"cash_shift_closed"_s);
        const PosCashShift shift = PosCashShift::fromJsonDB(shifts.first());
        transaction.shiftId = shift.id;
        transaction.shiftLid = shift.lid;
        db.insert(kTransaction, transaction.toJsonDB());
    });
    co_await write;
    co_return transaction.localId;
}

QCoro::Task<QList<PosFinanceCategory>> ShiftStore::getFinanceCategoryList()
{
    logd(u"RestaurantProvider getFinanceCategoryList"_s);
    QList<PosFinanceCategory> categories;
    const QString restaurantId = _context.restaurantId();
    if (restaurantId.isEmpty())
        co_return categories;
    auto reading = DB::query(
        kCategory, {.where = u"restaurant_id = ? AND display_pos = 1"_s, .whereArgs = {restaurantId}});
    const QList<Row> rows = co_await reading;
    for (const Row &row : rows)
        categories.append(PosFinanceCategory::fromJsonDB(row));
    co_return categories;
}

QCoro::Task<bool> ShiftStore::checkPin(QString userId, QString pin)
{
    logd(u"RestaurantProvider checkPin: "_s + userId);
    // A user without a PIN must not be let through by an empty entry.
    if (pin.isEmpty())
        co_return false;
    auto reading
        = DB::query(kUser, {.where = u"id = ? AND pin = ?"_s, .whereArgs = {userId, pin}, .limit = 1});
    const QList<Row> rows = co_await reading;
    if (rows.isEmpty())
        co_return false;
    // The staff table holds the company's colleagues of its other
    // restaurants too: only someone who works here approves here.
    const QStringList restaurants = PosUser::fromJsonDB(rows.first()).restaurantIds;
    co_return restaurants.isEmpty() || restaurants.contains(_context.restaurantId());
}

} // namespace quelby

/*
 * Reads notifications by joining pos_notification with the current waiter's read marks and
 * filtering by an SQL condition built from the waiter's configuration. The unread count and the
 * list share that condition and bind its arguments after the waiter and restaurant ids, so SQL
 * text and argument order must change together. Marking a notification read inserts a mark and
 * starts a recount, which updates the count and emits it. Waiter and session are asked for afresh
 * at each call, not kept.
 */
#include "sync/notification_center.h"

#include "db/db.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/helpers/restaurant_rows.h"
#include "models/notification_selection.h"

#include <QStringList>

namespace quelby {

using namespace Qt::StringLiterals;

namespace {

// Ends in WHERE, so a caller must append a condition. The inner join drops a line whose order is
// not stored, and infoOf reads the columns by the aliases given here.
const QString kInfoSelect
    = u"SELECT o.table_id, o.order_type, o.code AS order_code, o.user_id,  oi.order_id, "
      u"oi.id AS order_item_id, oi.name AS order_item_name FROM pos_order_item oi "
      u"JOIN pos_order o ON oi.order_id = o.id WHERE "_s;

// A line's restaurant is its order's.
const QString kOrderRestaurant = u"o.restaurant_id"_s;

constexpr qint64 kKitchenStatusReady = 3;

// A count of 3 gives "?,?,?" and 0 gives an empty text, so callers check for an empty list before
// building an IN clause.
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(u"?"_s);
    return marks.join(u',');
}

PosNotificationInfo infoOf(const Row &row)
{
    PosNotificationInfo info;
    info.userId = row.value(u"user_id"_s).toString();
    info.orderId = row.value(u"order_id"_s).toString();
    info.tableId = row.value(u"table_id"_s).toString();
    info.orderType = row.value(u"order_type"_s).toLongLong();
    info.orderCode = row.value(u"order_code"_s).toString();
    info.orderItemId = row.value(u"order_item_id"_s).toLongLong();
    info.orderItemName = row.value(u"order_item_name"_s).toString();
    return info;
}

bool isShift(const PosNotification &n)
{
    return n.type == NotificationType::userShiftStart || n.type == NotificationType::userShiftEnd;
}

} // namespace

NotificationCenter::NotificationCenter(StoreContext context, WaiterSource waiter, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
    , _waiter(std::move(waiter))
{ }

// With the own-kitchen choice and two type codes the text is "( (n.type = ? AND n.user_id = ?) OR
// n.type IN (?,?))", and the arguments are the kitchenReady code, the waiter's id and the two
// codes, in that order.
std::optional<NotificationCenter::Condition> NotificationCenter::condition(
    const std::optional<PosUser> &waiter) const
{
    if (!waiter || waiter->notificationConfig.isEmpty())
        return std::nullopt;
    const NotificationSelection selection = NotificationSelection::fromConfigs(waiter->notificationConfig);
    if (selection.isEmpty())
        return std::nullopt;

    Condition out;
    const QString own = u" (n.type = ? AND n.user_id = ?)"_s;
    if (selection.ownKitchenReadyOnly)
        out.args << enumCode(NotificationType::kitchenReady) << waiter->id;
    // Relies on ownKitchenReadyOnly being set whenever a non-empty selection has no type codes,
    // since that flag is what supplies the arguments for the two marks in this text.
    if (selection.typeCodes.isEmpty()) {
        out.sql = own;
        return out;
    }
    // The outer parentheses keep the OR inside the condition; without them it would escape the
    // restaurant and is_deleted tests that the callers join with AND.
    out.sql = u"("_s;
    if (selection.ownKitchenReadyOnly)
        out.sql += own + u" OR "_s;
    out.sql += u"n.type IN ("_s + placeholders(selection.typeCodes.size()) + u"))"_s;
    for (qint64 code : selection.typeCodes)
        out.args << code;
    return out;
}

QCoro::Task<> NotificationCenter::checkNotifications()
{
    // Without a session, a waiter or a qualifying selection the query is skipped, and a count of 0
    // is still stored and emitted, which clears the former waiter's number.
    const std::optional<PosSession> session = _context.session();
    const std::optional<PosUser> waiter = _waiter();
    const std::optional<Condition> cond = condition(waiter);
    int count = 0;
    if (session && cond) {
        QVariantList args {waiter->id, session->restaurantId};
        args += cond->args;
        // The waiter's id is tested in the ON part, so a notification without this waiter's mark
        // survives the LEFT JOIN with null columns, and the closing IS NULL keeps just those. In
        // the WHERE part that test would drop the unread rows.
        QCoro::Task<QList<Row>> counting = DB::rawQuery(args,
            u"SELECT SUM(1) AS cnt FROM pos_notification n LEFT JOIN pos_notification_read nr "
            u"ON n.id = nr.notification_id AND nr.user_id = ? AND "_s
                + restaurant_rows::joinedWithin(u"nr"_s, u"n.restaurant_id"_s)
                + u" WHERE n.restaurant_id = ? "
                  u"AND n.is_deleted = 0 AND "_s
                + cond->sql + u" AND nr.notification_id IS NULL"_s);
        const QList<Row> rows = co_await counting;
        if (!rows.isEmpty())
            count = rows.first().value(u"cnt"_s).toInt(); // null (no rows summed) reads as 0
    }
    _count = count;
    emit countChanged(_count);
}

void NotificationCenter::startRecount()
{
    fireAndForget(checkNotifications(), u"SyncProvider _checkNotifications error"_s);
}

QCoro::Task<QList<PosNotification>> NotificationCenter::getNotifications()
{
    QList<PosNotification> list;
    const std::optional<PosUser> waiter = _waiter();
    const std::optional<Condition> cond = condition(waiter);
    if (!cond)
        co_return list;
    // Taken once before the first wait, so the detail queries below stay with the same restaurant
    // even if the session changes meanwhile.
    const QString restaurantId = _context.restaurantId();
    QVariantList args {waiter->id, restaurantId};
    args += cond->args;
    QCoro::Task<QList<Row>> reading = DB::rawQuery(args,
        u"SELECT n.*, CASE WHEN nr.notification_id is not null THEN 1 ELSE 0 END AS read "
        u"FROM pos_notification n LEFT JOIN pos_notification_read nr ON n.id = nr.notification_id "
        u"AND nr.user_id = ? AND "_s
            + restaurant_rows::joinedWithin(u"nr"_s, u"n.restaurant_id"_s)
            + u" WHERE n.restaurant_id = ? AND n.is_deleted = 0 AND "_s + cond->sql
            + u" ORDER BY n.event_date DESC"_s);
    const QList<Row> rows = co_await reading;
    for (const Row &row : rows) {
        PosNotification n = PosNotification::fromJsonDB(row);
        n.read = row.value(u"read"_s).toInt() == 1;
        list.append(std::move(n));
    }

    // Shift notifications: the waiter whose shift it is.
    QVariantList shiftIds;
    // The ids are gathered first so that one query serves all shift notifications. A link number
    // of 0 or less is not looked up.
    for (const PosNotification &n : std::as_const(list)) {
        if (isShift(n) && n.linkNumber() > 0)
            shiftIds.append(n.linkNumber());
    }
    if (!shiftIds.isEmpty()) {
        QCoro::Task<QList<Row>> shifts = DB::query(u"pos_user_shift"_s,
            restaurant_rows::scoped(DbQuery {.where = u"id IN ("_s + placeholders(shiftIds.size()) + u")"_s,
                                        .whereArgs = shiftIds},
                restaurantId));
        const QList<Row> shiftRows = co_await shifts;
        for (PosNotification &n : list) {
            if (!isShift(n))
                continue;
            // Once any shift id was looked up, each shift notification gets an info, with an empty
            // userId where no row matches its link.
            PosNotificationInfo info;
            for (const Row &row : shiftRows) {
                if (row.value(u"id"_s).toString() == n.linkId) {
                    info.userId = row.value(u"user_id"_s).toString();
                    break;
                }
            }
            n.info = info;
        }
    }

    // Kitchen-ready notifications: the dish and its order.
    QVariantList lineIds;
    for (const PosNotification &n : std::as_const(list)) {
        if (n.type == NotificationType::kitchenReady && n.linkNumber() > 0)
            lineIds.append(n.linkNumber());
    }
    if (!lineIds.isEmpty()) {
        QCoro::Task<QList<Row>> lines = DB::rawQuery(restaurant_rows::bind(lineIds, restaurantId),
            kInfoSelect
                + restaurant_rows::within(
                    u"oi.id IN ("_s + placeholders(lineIds.size()) + u")"_s, kOrderRestaurant));
        const QList<Row> lineRows = co_await lines;
        // Matched by line id, so several notifications about one dish share a row. Where no row is
        // found, the info stays as it was read.
        for (PosNotification &n : list) {
            if (n.type != NotificationType::kitchenReady || n.linkNumber() <= 0)
                continue;
            for (const Row &row : lineRows) {
                if (row.value(u"order_item_id"_s).toLongLong() == n.linkNumber()) {
                    n.info = infoOf(row);
                    break;
                }
            }
        }
    }
    co_return list;
}

QCoro::Task<bool> NotificationCenter::readNotification(qint64 id)
{
    const std::optional<PosUser> waiter = _waiter();
    if (!waiter)
        co_return false;
    QCoro::Task<qint64> inserting = DB::insert(u"pos_notification_read"_s,
        Row {{u"notification_id"_s, id}, {u"user_id"_s, waiter->id}, {u"read_date"_s, _context.nowText()},
            {u"restaurant_id"_s, _context.restaurantId()}});
    co_await inserting;
    // Started after the insert has finished, so the recount sees the new mark. It is not awaited:
    // true may be returned before the count changes.
    startRecount();
    co_return true;
}

QCoro::Task<std::optional<PosNotificationInfo>> NotificationCenter::getNotificationInfo(QString link)
{
    logd(u"SyncProvider getNotificationInfo"_s);
    if (link.isEmpty())
        co_return std::nullopt;
    bool ok = false;
    // Takes the part after the last bar: "12|345" gives 345, and so does "345" alone. "12|" leaves
    // an empty text, which fails to convert and ends in no result.
    const qint64 lineId = link.section(u'|', -1).toLongLong(&ok);
    if (!ok || lineId <= 0)
        co_return std::nullopt;
    // The dish of the signed-in restaurant: another's may carry the same id.
    const QString restaurant = _context.restaurantId();
    // Unlike the details in getNotifications, this asks for the line's present kitchen status too,
    // so a dish that has moved on from ready gives no result.
    QString condition = u"oi.id = ? AND oi.status_kitchen = ?"_s;
    QVariantList args {lineId, kKitchenStatusReady};
    // Condition and argument are extended together; without a restaurant id the search runs on the
    // line id and status alone.
    if (!restaurant.isEmpty()) {
        condition = restaurant_rows::within(condition, kOrderRestaurant);
        args.append(restaurant);
    }
    QCoro::Task<QList<Row>> reading = DB::rawQuery(args, kInfoSelect + condition);
    const QList<Row> rows = co_await reading;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return infoOf(rows.first());
}

// Just passes the notification on to listeners: it stores nothing and leaves the unread count as
// it is until the next recount.
void NotificationCenter::addNotification(const PosNotification &notification)
{
    if (!notification.isDeleted)
        emit notificationAdded(notification);
}

} // namespace quelby

/*
 * Looks through the lists of a server answer for records that name a restaurant other than the
 * given one. One template judges a single record, and others carry that test to lists, to lists
 * kept per order and to optional records. Each foreignRecords overload pairs the results with list
 * names and returns the first that failed, which refuseForeignRecords turns into an exception.
 * Running leaveOutOthersStaff on an orders answer first, with the same staff set, leaves no staff
 * row to report.
 */
#include "sync/foreign_records.h"

#include "helpers/log_helper.h"

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The shape of the record is chosen at compile time. With restaurantIds {5, 7} a record belongs to
// 7, with {5} it is foreign there, and an empty list or id is foreign nowhere.
template <class T> bool ofAnother(const T &record, const QString &restaurantId)
{
    if constexpr (requires { record.restaurantIds; }) {
        return !record.restaurantIds.isEmpty() && !record.restaurantIds.contains(restaurantId);
    } else {
        return !record.restaurantId.isEmpty() && record.restaurantId != restaurantId;
    }
}

template <class List> bool anyOfAnother(const List &records, const QString &restaurantId)
{
    return std::any_of(records.begin(), records.end(),
        [&restaurantId](const auto &record) { return ofAnother(record, restaurantId); });
}

// A Qt map's iterator yields the value, here one order's list of records, so the order key plays
// no part.
template <class Map> bool anyChildOfAnother(const Map &byOrder, const QString &restaurantId)
{
    return std::any_of(byOrder.begin(), byOrder.end(),
        [&restaurantId](const auto &records) { return anyOfAnother(records, restaurantId); });
}

template <class T> bool oneOfAnother(const std::optional<T> &record, const QString &restaurantId)
{
    return record && ofAnother(*record, restaurantId);
}

// The first name whose check holds.
QString firstOf(const QList<std::pair<QString, bool>> &checks)
{
    // All checks were computed while the list was built, so the order decides just which name is
    // returned; a check cannot count on an earlier one having passed.
    for (const auto &[name, foreign] : checks) {
        if (foreign)
            return name;
    }
    return {};
}

} // namespace

QString foreignRecords(
    const SyncOrders &answer, const QString &restaurantId, const QSet<QString> &staffOfHere)
{
    const QString &rid = restaurantId;
    return firstOf({
        {u"restaurant_id"_s,
            answer.restaurantId && !answer.restaurantId->isEmpty() && *answer.restaurantId != rid},
        {u"cash_shifts"_s, anyOfAnother(answer.cashShifts, rid)},
        {u"user_shifts"_s, anyOfAnother(answer.userShifts, rid)},
        {u"orders"_s, anyOfAnother(answer.orders, rid)},
        {u"order_items"_s, anyChildOfAnother(answer.orderItems, rid)},
        {u"order_splits"_s, anyChildOfAnother(answer.orderSplits, rid)},
        {u"invoices"_s, anyOfAnother(answer.invoices, rid)},
        {u"clients"_s, anyOfAnother(answer.clients, rid)},
        {u"client_address"_s, anyOfAnother(answer.clientAddress, rid)},
        {u"users"_s,
            std::any_of(answer.users.begin(), answer.users.end(),
                [&](const PosUser &user) { return ofAnother(user, rid) && !staffOfHere.contains(user.id); })},
        {u"transactions"_s, anyOfAnother(answer.transactions, rid)},
        {u"reservations"_s, anyOfAnother(answer.reservations, rid)},
        {u"notifications"_s, anyOfAnother(answer.notifications, rid)},
    });
}

QString foreignRecords(const SyncSettings &download, const QString &restaurantId)
{
    const QString &rid = restaurantId;
    // The restaurant record is compared strictly: unlike the records in the lists, one with an
    // empty id is refused when a restaurant id was given. Optional parts pass when absent.
    return firstOf({
        {u"restaurant"_s, download.restaurant.id != rid},
        {u"areas"_s, anyOfAnother(download.areas, rid)},
        {u"tables"_s, anyOfAnother(download.tables, rid)},
        {u"payment_types"_s, anyOfAnother(download.paymentTypes, rid)},
        {u"order_types"_s, anyOfAnother(download.orderTypes, rid)},
        {u"stations"_s, anyOfAnother(download.stations, rid)},
        {u"menu"_s, anyOfAnother(download.menu, rid)},
        {u"menu_filter"_s, anyOfAnother(download.menuFilter, rid)},
        {u"finance_categories"_s, anyOfAnother(download.financeCategories, rid)},
        {u"clients"_s, anyOfAnother(download.clients, rid)},
        {u"client_group"_s, anyOfAnother(download.clientGroup, rid)},
        {u"client_address"_s, anyOfAnother(download.clientAddress, rid)},
        {u"promotions"_s, anyOfAnother(download.promotions, rid)},
        {u"loyalty_cfg"_s, anyOfAnother(download.loyaltyCfg, rid)},
        {u"delivery_config"_s, oneOfAnother(download.deliveryConfig, rid)},
        {u"receipt_config"_s, oneOfAnother(download.receiptConfig, rid)},
        {u"pos_config"_s, oneOfAnother(download.posConfig, rid)},
        {u"duration"_s, anyOfAnother(download.duration, rid)},
        {u"delivery_street_area"_s,
            download.deliveryStreetArea && anyOfAnother(*download.deliveryStreetArea, rid)},
    });
}

QString foreignRecords(const OrderFullList &list, const QString &restaurantId)
{
    return firstOf({
        {u"items"_s, anyOfAnother(list.items, restaurantId)},
        {u"user_queue_items"_s, list.userQueueItems && anyOfAnother(*list.userQueueItems, restaurantId)},
    });
}

qsizetype leaveOutOthersStaff(
    SyncOrders &answer, const QString &restaurantId, const QSet<QString> &staffOfHere)
{
    // The same test as the users entry in foreignRecords; the two must change together, or a row
    // kept here could refuse the answer. For restaurant 7, a row naming {5} goes unless its id is
    // in the set, and one naming {5, 7} stays.
    return answer.users.removeIf(
        [&](const PosUser &user) { return ofAnother(user, restaurantId) && !staffOfHere.contains(user.id); });
}

void refuseForeignRecords(const QString &list)
{
    if (list.isEmpty())
        return;
    // The list's name goes to the log, while the exception text is the same for each list. Call
    // this before storing, since it undoes nothing.
    loge(
        u"SyncProvider: the answer holds records of another restaurant in "_s + list + u"; nothing stored"_s);
    throw std::runtime_error("the server's answer holds another restaurant's data");
}

} // namespace quelby

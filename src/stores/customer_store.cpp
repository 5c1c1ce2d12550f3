#include "stores/customer_store.h"

#include "stores/customer_search.h"

#include "stores/like_pattern.h"

#include "db/db.h"
#include "helpers/log_helper.h"
#include "models/helpers/restaurant_rows.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kClient = u"pos_client"_s;

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

QList<PosClient> clientsOf(const QList<Row> &rows)
{
    QList<PosClient> clients;
    clients.reserve(rows.size());
    for (const Row &row : rows)
        clients.append(PosClient::fromJsonDB(row));
    return clients;
}

} // namespace

QString customerEntrySelect()
{
    return u"SELECT id, first_name, last_name, restaurant_client_group_id FROM pos_client WHERE "_s;
}

std::pair<QString, QVariantList> customerSearchWhere(
    const QString &restaurantId, const QString &query, const QString &orderId)
{
    QVariantList args {restaurantId};
    QString where;
    if (orderId.isEmpty()) {
        where = u"restaurant_id = ?"_s;
    } else {
        where = u"restaurant_id = ? AND (order_id = '' OR order_id = ?)"_s;
        args.append(orderId);
    }
    if (!query.isEmpty()) {
        QStringList conditions;
        const QStringList pieces = searchUpper(query).split(u' ');
        for (const QString &raw : pieces) {
            const QString trimmed = raw.trimmed();
            if (trimmed.isEmpty())
                continue;
            const QString piece = likeLiteral(trimmed);
            const QString digits = digitsOf(trimmed);
            // The names upper-cased for every script and composed, as the
            // typed word is: the database's own UPPER changes only a to z, so
            // "José" typed as stored ("JOSÉ") would never meet "JOSé"; and an
            // accent typed as a combining mark would never meet one stored
            // as a letter.
            QString condition = u'(' + likeCondition(u"unicode_upper(first_name)"_s) + u" OR "_s
                + likeCondition(u"unicode_upper(last_name)"_s);
            args << piece + u'%' << piece + u'%';
            if (!digits.isEmpty()) {
                condition += u" OR "_s + likeCondition(u"REPLACE(number, '-', '')"_s);
                args << u'%' + digits + u'%';
            }
            condition += u" OR "_s + likeCondition(u"REPLACE(phone, ' ', '')"_s) + u')';
            args << u'%' + piece + u'%';
            conditions.append(condition);
        }
        if (!conditions.isEmpty())
            where += u" AND "_s + conditions.join(u" AND "_s);
    }
    return {where, args};
}

QCoro::Task<QList<CustomerListEntry>> customerEntries(QString restaurantId, QString query, QString orderId)
{
    logd(u"CustomerList customerEntries"_s);
    auto [where, args] = customerSearchWhere(restaurantId, query, orderId);
    QCoro::Task<DbHandle> opening = DB::getDb();
    const DbHandle db = co_await std::move(opening);
    // Read on the worker straight into the entries: the whole file would
    // otherwise pass through row maps and whole records on the way.
    QCoro::Task<QList<CustomerListEntry>> reading
        = db.run([sql = customerEntrySelect() + where, args = std::move(args)](DbConnection &connection) {
              QSqlQuery query(connection.sqlDatabase());
              query.setForwardOnly(true);
              bool ran = query.prepare(sql);
              for (qsizetype i = 0; ran && i < args.size(); ++i)
                  query.bindValue(int(i), args.at(i));
              ran = ran && query.exec();
              QList<CustomerListEntry> entries;
              while (ran && query.next()) {
                  entries.append({.id = query.value(0).toString(),
                      .firstName = query.value(1).toString(),
                      .lastName = query.value(2).toString(),
                      .groupId = query.value(3).toLongLong()});
              }
              // The driver's text names the statement's columns, never a typed word.
              if (const QSqlError error = query.lastError(); error.isValid())
                  throw DatabaseException(u"customer search: "_s + error.text());
              return entries;
          });
    QList<CustomerListEntry> entries = co_await std::move(reading);
    co_return entries;
}

QCoro::Task<QList<PosClient>> CustomerStore::getClientList(
    QString restaurantId, QString query, QString orderId)
{
    logd(u"RestaurantProvider getClientList"_s);
    auto [where, args] = customerSearchWhere(restaurantId, query, orderId);
    auto reading = DB::query(kClient, {.where = where, .whereArgs = args});
    const QList<Row> rows = co_await reading;
    co_return clientsOf(rows);
}

QCoro::Task<std::optional<PosClient>> CustomerStore::getClient(QString id)
{
    logd(u"RestaurantProvider getClient"_s);
    auto reading = DB::query(kClient,
        restaurant_rows::scoped(
            DbQuery {.where = u"id = ?"_s, .whereArgs = {id}, .limit = 1}, _restaurantId));
    const QList<Row> rows = co_await reading;
    if (rows.isEmpty())
        co_return std::nullopt;
    PosClient client = PosClient::fromJsonDB(rows.first());
    // The customer's restaurant's addresses: another's customer may carry
    // the same id.
    auto addressReading = DB::query(u"pos_client_address"_s,
        restaurant_rows::scoped(
            DbQuery {.where = u"client_id = ?"_s,
                .whereArgs = {id},
                .order = u"CASE WHEN delivery_rate = '' THEN 1 ELSE 0 END, sync_id, id"_s},
            client.restaurantId));
    const QList<Row> addresses = co_await addressReading;
    for (const Row &row : addresses)
        client.addresses.append(PosClientAddress::fromJsonDB(row));
    co_return client;
}

QCoro::Task<std::optional<PosClient>> CustomerStore::getClientByNumber(QString number, QString restaurantId)
{
    logd(u"RestaurantProvider getClientByNumber"_s);
    // A code without digits names no card; it must not find the customers
    // who have no card number.
    const QString digits = digitsOf(number);
    if (digits.isEmpty())
        co_return std::nullopt;
    auto reading = DB::query(kClient,
        {.where = u"REPLACE(number, '-', '') = ? AND restaurant_id = ?"_s,
            .whereArgs = {digits, restaurantId},
            .limit = 1});
    const QList<Row> rows = co_await reading;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return PosClient::fromJsonDB(rows.first());
}

QCoro::Task<std::optional<QVariantMap>> CustomerStore::getClientAccountHistory(QString clientId)
{
    logd(u"RestaurantProvider getClientAccountHistory"_s);
    if (clientId.isEmpty())
        co_return std::nullopt;
    // The orders of the restaurant's customer: another restaurant's
    // customer may carry the same id.
    auto reading
        = DB::rawQuery(restaurant_rows::bind({clientId, enumCode(InvoiceStatus::paid)}, _restaurantId),
            u"SELECT SUM(i.amount) AS total FROM pos_invoice i JOIN pos_order o ON i.order_id = o.id "
            u"WHERE o.client_id = ? AND i.status = ? AND "_s
                + restaurant_rows::ownRows(u"o.restaurant_id"_s));
    const QList<Row> rows = co_await reading;
    const QVariant sum = rows.isEmpty() ? QVariant() : rows.first().value(u"total"_s);
    co_return QVariantMap {{u"total"_s, sum.isNull() ? 0.0 : sum.toDouble()}};
}

QCoro::Task<QList<PosDeliveryStreetArea>> CustomerStore::getDeliveryStreets(
    QString restaurantId, QString text)
{
    logd(u"RestaurantProvider getDeliveryStreets"_s);
    QList<PosDeliveryStreetArea> streets;
    if (text.isEmpty())
        co_return streets;
    // Upper-cased for every script, so that "ñ" finds "Ñ" as "n" finds "N":
    // the database's own UPPER changes only a to z.
    auto reading = DB::query(u"pos_delivery_street_area"_s,
        {.where = u"restaurant_id = ? AND ("_s + likeCondition(u"street"_s) + u" OR "_s
                + likeCondition(u"unicode_upper(street)"_s) + u')',
            .whereArgs = {restaurantId, likeLiteral(text) + u'%', likeLiteral(searchUpper(text)) + u'%'}});
    const QList<Row> rows = co_await reading;
    for (const Row &row : rows)
        streets.append(PosDeliveryStreetArea::fromJsonDB(row));
    co_return streets;
}

} // namespace quelby

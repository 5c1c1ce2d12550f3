#include "stores/kitchen_ticket_journal.h"

#include "db/db.h"
#include "db/db_connection.h"
#include "db/db_handle.h"
#include "models/helpers/json.h"

using namespace Qt::StringLiterals;

namespace quelby::KitchenTicketJournal {

namespace {

const QString kKey = u"kitchen_ticket:"_s;

QString scope()
{
    return QString::fromUtf16(kScope);
}

QString nameOf(const QString &orderId, const QString &item)
{
    return kKey + orderId + u':' + item;
}

QString valueOf(const KitchenTicketLine &line)
{
    JsonObject object;
    object.insert(u"order_id"_s, line.orderId);
    object.insert(u"column"_s, line.column);
    object.insert(u"item"_s, line.item);
    object.insert(u"device"_s, line.device);
    return QString::fromUtf8(json::serialize(JsonValue(object)));
}

} // namespace

Statement record(
    const QString &device, const QString &orderId, const PosOrderItem &line, KitchenTicketState state)
{
    const KitchenTicketLine entry {.orderId = orderId,
        .column = line.getItemIdName(),
        .item = itemIdToString(line.getItemId()),
        .device = device,
        .state = state};
    return {u"INSERT OR REPLACE INTO pos_params (name, restaurant_id, type, value) VALUES (?, ?, ?, ?)"_s,
        {nameOf(orderId, entry.item), scope(), qint64(state), valueOf(entry)}};
}

Statement forget(const QString &orderId, const PosOrderItem &line)
{
    return {u"DELETE FROM pos_params WHERE name = ? AND restaurant_id = ?"_s,
        {nameOf(orderId, itemIdToString(line.getItemId())), scope()}};
}

void forget(DbConnection &db, const KitchenTicketLine &line)
{
    db.rawDelete(u"DELETE FROM pos_params WHERE name = ? AND restaurant_id = ?"_s,
        {nameOf(line.orderId, line.item), scope()});
}

void setState(DbConnection &db, const KitchenTicketLine &line, KitchenTicketState state)
{
    db.rawUpdate(u"UPDATE pos_params SET type = ? WHERE name = ? AND restaurant_id = ?"_s,
        {qint64(state), nameOf(line.orderId, line.item), scope()});
}

QList<KitchenTicketLine> read(DbConnection &db)
{
    QList<KitchenTicketLine> lines;
    const QList<Row> rows = db.rawQuery(
        {scope()}, u"SELECT type, value FROM pos_params WHERE restaurant_id = ? ORDER BY rowid"_s);
    for (const Row &row : rows) {
        const qint64 state = row.value(u"type"_s).toLongLong();
        if (state < qint64(KitchenTicketState::queued) || state > qint64(KitchenTicketState::uncertain))
            continue;
        JsonObject object;
        try {
            object = json::parseObject(row.value(u"value"_s).toString().toUtf8());
        } catch (const std::exception &) {
            continue;
        }
        KitchenTicketLine line {.orderId = object.value(u"order_id"_s).toString(),
            .column = object.value(u"column"_s).toString(),
            .item = object.value(u"item"_s).toString(),
            .device = object.value(u"device"_s).toString(),
            .state = KitchenTicketState(state)};
        // Only the two columns a line is found by are ever put in a statement.
        if (line.column != u"local_id"_s && line.column != u"id"_s)
            continue;
        lines.append(line);
    }
    return lines;
}

QCoro::Task<QMap<QString, KitchenTicketState>> troubleOf(QString orderId)
{
    auto opening = DB::getDb();
    DbHandle db = co_await std::move(opening);
    auto reading = db.transaction([](DbConnection &c) { return read(c); });
    const QList<KitchenTicketLine> lines = co_await std::move(reading);
    QMap<QString, KitchenTicketState> trouble;
    for (const KitchenTicketLine &line : lines) {
        if (line.orderId == orderId && line.state != KitchenTicketState::queued)
            trouble.insert(line.item, line.state);
    }
    co_return trouble;
}

} // namespace quelby::KitchenTicketJournal

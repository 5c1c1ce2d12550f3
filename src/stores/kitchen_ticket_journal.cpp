/*
 * Keeps track, in rows of pos_params, of which order lines wait for a kitchen ticket, which
 * printers have printed them and which lines were split or merged. Each kind of row has its own
 * scope text, stored in the restaurant_id column, and a name joined from ids by colons. The
 * journal holds one entry for a line with its overall state, while the print marks hold rows for
 * its separate printers and its links to other lines. Functions that return a Statement only build
 * SQL for the caller to run; those given a connection run at once.
 */
#include "stores/kitchen_ticket_journal.h"

#include "db/db.h"
#include "db/db_connection.h"
#include "db/db_handle.h"
#include "models/helpers/json.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// "kitchen_ticket_printer:<order>:<line>:<printer>": a line's tickets share
// the prefix up to the line.
QString ticketPrefix(const QString &orderId, const QString &item)
{
    return QString::fromUtf16(KitchenPrintMarks::kTicketScope) + u':' + orderId + u':' + item + u':';
}

} // namespace

} // namespace quelby

namespace quelby::KitchenTicketJournal {

namespace {

// worstOfTickets() and pruneTickets() build the same names from kScope and a colon, so this text
// must stay equal to kScope plus ":".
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
    // The state is left out: it lives in the type column, so setState() can change it without
    // rewriting this text.
    JsonObject object;
    object.insert(u"order_id"_s, line.orderId);
    object.insert(u"column"_s, line.column);
    object.insert(u"item"_s, line.item);
    object.insert(u"device"_s, line.device);
    return QString::fromUtf8(json::serialize(JsonValue(object)));
}

} // namespace

// Writes the line's entry with its state in type, over an entry of the same name. The column name
// is joined into the SQL because an identifier can't be bound; the ids travel as arguments, the
// first four for the new row and the last two for the EXISTS test.
Statement record(
    const QString &device, const QString &orderId, const PosOrderItem &line, KitchenTicketState state)
{
    const KitchenTicketLine entry {.orderId = orderId,
        .column = line.getItemIdName(),
        .item = itemIdToString(line.getItemId()),
        .device = device,
        .state = state};
    // Only for a line still stored: a failed ticket holding a line merged
    // away since leaves nothing under it.
    return {u"INSERT OR REPLACE INTO pos_params (name, restaurant_id, type, value) SELECT ?, ?, ?, ? "
            "WHERE EXISTS (SELECT 1 FROM pos_order_item WHERE order_id = ? AND "_s
            + entry.column + u" = ?)"_s,
        {nameOf(orderId, entry.item), scope(), qint64(state), valueOf(entry), orderId,
            itemIdToVariant(line.getItemId())}};
}

Statement forget(const QString &orderId, const PosOrderItem &line)
{
    return {u"DELETE FROM pos_params WHERE name = ? AND restaurant_id = ?"_s,
        {nameOf(orderId, itemIdToString(line.getItemId())), scope()}};
}

// Copies the state of the whole's entry to the part, but builds the value anew, since that text
// names the line and the device. When the whole has no entry the SELECT yields no row and nothing
// is written. keepOwn decides whether an entry the part already has survives.
Statement inherit(const QString &device, const QString &orderId, const PosOrderItem &part,
    const PosOrderItem &whole, bool keepOwn)
{
    const KitchenTicketLine entry {.orderId = orderId,
        .column = part.getItemIdName(),
        .item = itemIdToString(part.getItemId()),
        .device = device};
    return {(keepOwn ? u"INSERT OR IGNORE"_s : u"INSERT OR REPLACE"_s)
            + u" INTO pos_params (name, restaurant_id, type, value) "
              "SELECT ?, restaurant_id, type, ? FROM pos_params WHERE name = ? AND restaurant_id = ?"_s,
        {nameOf(orderId, entry.item), valueOf(entry), nameOf(orderId, itemIdToString(whole.getItemId())),
            scope()}};
}

// Drops the line's entry only while it is queued and no printer's ticket of the line is. With
// tickets queued on printers 1 and 2, the entry stays after printer 1's row has gone and goes once
// printer 2's has too, so ticketPrinted() must take effect first. A failed or uncertain entry is
// kept.
Statement forgetQueued(const QString &orderId, const PosOrderItem &line)
{
    const QString item = itemIdToString(line.getItemId());
    const QString tickets = ticketPrefix(orderId, item);
    const qint64 queued = qint64(KitchenTicketState::queued);
    return {u"DELETE FROM pos_params WHERE name = ? AND restaurant_id = ? AND type = ? AND NOT EXISTS "
            "(SELECT 1 FROM pos_params WHERE restaurant_id = ? AND substr(name, 1, ?) = ? AND type = ?)"_s,
        {nameOf(orderId, item), scope(), queued, QString::fromUtf16(KitchenPrintMarks::kTicketScope),
            qint64(tickets.size()), tickets, queued}};
}

void forget(DbConnection &db, const KitchenTicketLine &line)
{
    db.rawDelete(u"DELETE FROM pos_params WHERE name = ? AND restaurant_id = ?"_s,
        {nameOf(line.orderId, line.item), scope()});
}

// Changes an existing entry only; one forgotten in the meantime is not brought back.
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

// Reads the journal of every order and filters here; a line that is merely queued is no trouble,
// so it is absent from the map. orderId is taken by value because it is used after the coroutine
// has suspended.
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

namespace quelby::KitchenPrintMarks {

namespace {

QString printerScope()
{
    return QString::fromUtf16(kPrinterScope);
}

QString partScope()
{
    return QString::fromUtf16(kPartScope);
}

// "kitchen_print:<order>:<line>:<printer>": a line's printers share the
// prefix up to the line, an order's up to the order.
QString printerPrefix(const QString &orderId, const QString &item = {})
{
    return printerScope() + u':' + orderId + u':' + (item.isEmpty() ? QString() : item + u':');
}

// "kitchen_part:<order>:<part>:<whole>".
QString partPrefix(const QString &orderId)
{
    return partScope() + u':' + orderId + u':';
}

QString itemOf(const PosOrderItem &line)
{
    return itemIdToString(line.getItemId());
}

} // namespace

// Gives a line that carries only its id, in the field the column names: enough for the statements
// here, which take nothing else from a line.
PosOrderItem Part::line() const
{
    PosOrderItem stored;
    if (column == u"id"_s)
        stored.id = item.toLongLong();
    else
        stored.localId = item;
    return stored;
}

QList<Part> OrderMarks::partsOf(const QStringList &items) const
{
    QList<Part> found;
    // The list grows while it is walked, which reaches parts of parts and is why the loop goes by
    // index. From items [A] with B part of A and C part of B, reached becomes [A, B, C] and found
    // [B, C]; the given items themselves are not returned.
    QStringList reached = items;
    // Each part is taken once, so links that come round again end.
    for (qsizetype i = 0; i < reached.size(); ++i) {
        for (const Part &part : parts) {
            if (part.whole == reached.at(i) && !reached.contains(part.item)) {
                reached.append(part.item);
                found.append(part);
            }
        }
    }
    return found;
}

// In these rows type holds the printer's number, not a state, and value the column the line is
// found by. read() takes the number from type, and prune() looks the line up by the column in
// value.
KitchenTicketJournal::Statement printedOn(const QString &orderId, const PosOrderItem &line, qint64 printer)
{
    // Only for a line still stored: a ticket holding a line merged away
    // since notes nothing under it.
    return {u"INSERT OR REPLACE INTO pos_params (name, restaurant_id, type, value) SELECT ?, ?, ?, ? "
            "WHERE EXISTS (SELECT 1 FROM pos_order_item WHERE order_id = ? AND "_s
            + line.getItemIdName() + u" = ?)"_s,
        {printerPrefix(orderId, itemOf(line)) + QString::number(printer), printerScope(), printer,
            line.getItemIdName(), orderId, itemIdToVariant(line.getItemId())}};
}

QList<KitchenTicketJournal::Statement> link(
    const QString &orderId, const PosOrderItem &part, const PosOrderItem &whole)
{
    const QString from = printerPrefix(orderId, itemOf(whole));
    const QString to = printerPrefix(orderId, itemOf(part));
    return {
        {u"INSERT OR REPLACE INTO pos_params (name, restaurant_id, type, value) "
         "SELECT ? || substr(name, ?), restaurant_id, type, ? FROM pos_params "
         "WHERE restaurant_id = ? AND substr(name, 1, ?) = ?"_s,
            {to, qint64(from.size()) + 1, part.getItemIdName(), printerScope(), qint64(from.size()), from}},
        {u"INSERT OR REPLACE INTO pos_params (name, restaurant_id, type, value) VALUES (?, ?, 0, ?)"_s,
            {partPrefix(orderId) + itemOf(part) + u':' + itemOf(whole), partScope(), part.getItemIdName()}},
    };
}

OrderMarks read(DbConnection &c, const QString &orderId)
{
    const QString printers = printerPrefix(orderId);
    const QString parts = partPrefix(orderId);
    OrderMarks marks;
    for (const Row &row : c.rawQuery({printerScope(), qint64(printers.size()), printers},
             u"SELECT name, type FROM pos_params WHERE restaurant_id = ? AND substr(name, 1, ?) = ? "
             "ORDER BY rowid"_s)) {
        const QString rest = row.value(u"name"_s).toString().mid(printers.size());
        // What follows the order is "<line>:<printer>", so the last colon ends the line; the
        // printer itself comes from type.
        const qsizetype colon = rest.lastIndexOf(u':');
        if (colon <= 0)
            continue;
        marks.printers[rest.left(colon)].append(row.value(u"type"_s).toLongLong());
    }
    for (const Row &row : c.rawQuery({partScope(), qint64(parts.size()), parts},
             u"SELECT name, value FROM pos_params WHERE restaurant_id = ? AND substr(name, 1, ?) = ? "
             "ORDER BY rowid"_s)) {
        const QString rest = row.value(u"name"_s).toString().mid(parts.size());
        // Here the first colon parts the two ids: "15:12" means that 15 is part of 12.
        const qsizetype colon = rest.indexOf(u':');
        const QString column = row.value(u"value"_s).toString();
        // Only the two columns a line is found by are ever put in a statement.
        if (colon <= 0 || (column != u"local_id"_s && column != u"id"_s))
            continue;
        marks.parts.append({.column = column, .item = rest.left(colon), .whole = rest.mid(colon + 1)});
    }
    return marks;
}

// Reads in a transaction of its own, so both queries see one state of the table. Code that already
// holds a connection, such as recordTicket(), uses the other overload.
QCoro::Task<OrderMarks> read(QString orderId)
{
    auto opening = DB::getDb();
    DbHandle db = co_await std::move(opening);
    auto reading = db.transaction([orderId](DbConnection &c) { return read(c, orderId); });
    co_return co_await std::move(reading);
}

namespace {

// Drops each row of the scope ("<scope>:<order>:<line>:..." naming the line
// by the column its value gives) unless its line is stored and meets
// `condition` (bound to `args` after the order and the line).
void pruneRows(
    DbConnection &db, const QString &scope, const QString &condition, const QVariantList &args = {})
{
    for (const Row &row :
        db.rawQuery({scope}, u"SELECT name, value FROM pos_params WHERE restaurant_id = ?"_s)) {
        const QString name = row.value(u"name"_s).toString();
        const QString column = row.value(u"value"_s).toString();
        const QStringList fields = name.split(u':');
        // A row is dropped unless its line is found, so a name without exactly four fields or with
        // another column goes too. The ids in a name must therefore hold no colon.
        bool keep = false;
        if (fields.size() == 4 && (column == u"local_id"_s || column == u"id"_s)) {
            const QVariant item
                = column == u"id"_s ? QVariant(fields.at(2).toLongLong()) : QVariant(fields.at(2));
            keep = !db.rawQuery(QVariantList {fields.at(1), item} + args,
                          u"SELECT 1 FROM pos_order_item WHERE order_id = ? AND "_s + column + u" = ? AND "_s
                              + condition + u" LIMIT 1"_s)
                        .isEmpty();
        }
        if (!keep)
            db.rawDelete(u"DELETE FROM pos_params WHERE name = ? AND restaurant_id = ?"_s, {name, scope});
    }
}

} // namespace

void prune(DbConnection &db)
{
    // A link goes unless its part still waits for a ticket: after this
    // terminal's own lines were released, such a part waits for another
    // till's ticket, whose print mark reaches it through the link when the
    // merge brings it.
    pruneRows(db, partScope(), u"sent_to_print = 1 AND IFNULL(printed, 0) = 0"_s);
    // A printer mark lasts while its line's kitchen status is none; once that changes, or the line
    // is gone, the mark is dropped.
    pruneRows(db, printerScope(), u"status_kitchen = ?"_s, {enumCode(OrderItemStatusKitchen::none)});
}

namespace {

QString ticketScope()
{
    return QString::fromUtf16(kTicketScope);
}

QString ticketName(const QString &orderId, const PosOrderItem &line, qint64 printer)
{
    return ticketPrefix(orderId, itemOf(line)) + QString::number(printer);
}

// The statement that copies the rows of `scope` under `from` to `to`, each
// keeping the rest of its name; with `replace`, over rows already there.
KitchenTicketJournal::Statement copyRows(
    const QString &scope, const QString &from, const QString &to, const QString &column, bool replace)
{
    return {(replace ? u"INSERT OR REPLACE"_s : u"INSERT OR IGNORE"_s)
            + u" INTO pos_params (name, restaurant_id, type, value) "
              "SELECT ? || substr(name, ?), restaurant_id, type, ? FROM pos_params "
              "WHERE restaurant_id = ? AND substr(name, 1, ?) = ?"_s,
        {to, qint64(from.size()) + 1, column, scope, qint64(from.size()), from}};
}

KitchenTicketJournal::Statement dropRows(const QString &scope, const QString &prefix)
{
    return {u"DELETE FROM pos_params WHERE restaurant_id = ? AND substr(name, 1, ?) = ?"_s,
        {scope, qint64(prefix.size()), prefix}};
}

} // namespace

// A repeat for the same printer sets a failed or uncertain row back to queued. Of the arguments,
// the first four fill the row, the next two find the printer mark and the last two the stored
// line.
KitchenTicketJournal::Statement ticketQueued(const QString &orderId, const PosOrderItem &line, qint64 printer)
{
    // Only for a line still stored (a line split or merged away since the
    // ticket was made is not), and not printed on that printer yet.
    return {u"INSERT OR REPLACE INTO pos_params (name, restaurant_id, type, value) SELECT ?, ?, ?, ? "
            "WHERE NOT EXISTS (SELECT 1 FROM pos_params WHERE name = ? AND restaurant_id = ?) "
            "AND EXISTS (SELECT 1 FROM pos_order_item WHERE order_id = ? AND "_s
            + line.getItemIdName() + u" = ?)"_s,
        {ticketName(orderId, line, printer), ticketScope(), qint64(KitchenTicketState::queued),
            line.getItemIdName(), printerPrefix(orderId, itemOf(line)) + QString::number(printer),
            printerScope(), orderId, itemIdToVariant(line.getItemId())}};
}

// Lines no longer stored or already printed on this printer are passed over by the statement
// itself. partsOf() leaves out the given lines, so one that is itself a part isn't queued twice.
void recordTicket(DbConnection &db, const QString &orderId, const QList<PosOrderItem> &lines, qint64 printer)
{
    QStringList items;
    const auto queue = [&](const PosOrderItem &line) {
        const KitchenTicketJournal::Statement step = ticketQueued(orderId, line, printer);
        db.rawUpdate(step.sql, step.args);
    };
    for (const PosOrderItem &line : lines) {
        queue(line);
        items.append(itemOf(line));
    }
    // The parts of a line split since the ticket was made print with it.
    for (const Part &part : read(db, orderId).partsOf(items))
        queue(part.line());
}

// Creates the ticket's row if it is missing, unlike setTicketState(), and does not look at the
// printer marks. A printed ticket needs no state here, since ticketPrinted() removes its row.
KitchenTicketJournal::Statement ticketEnded(
    const QString &orderId, const PosOrderItem &line, qint64 printer, KitchenTicketState state)
{
    return {u"INSERT OR REPLACE INTO pos_params (name, restaurant_id, type, value) SELECT ?, ?, ?, ? "
            "WHERE EXISTS (SELECT 1 FROM pos_order_item WHERE order_id = ? AND "_s
            + line.getItemIdName() + u" = ?)"_s,
        {ticketName(orderId, line, printer), ticketScope(), qint64(state), line.getItemIdName(), orderId,
            itemIdToVariant(line.getItemId())}};
}

// Raises the line's entry from failed to uncertain when one of its tickets is uncertain: with
// printer 1 uncertain and printer 2 failed, a failed entry ends uncertain. A queued entry is left
// alone. The entry and the tickets must be written before this runs.
KitchenTicketJournal::Statement worstOfTickets(const QString &orderId, const PosOrderItem &line)
{
    const QString item = itemOf(line);
    const QString tickets = ticketPrefix(orderId, item);
    const qint64 uncertain = qint64(KitchenTicketState::uncertain);
    return {u"UPDATE pos_params SET type = ? WHERE name = ? AND restaurant_id = ? AND type = ? AND EXISTS "
            "(SELECT 1 FROM pos_params WHERE restaurant_id = ? AND substr(name, 1, ?) = ? AND type = ?)"_s,
        {uncertain, QString::fromUtf16(KitchenTicketJournal::kScope) + u':' + orderId + u':' + item,
            QString::fromUtf16(KitchenTicketJournal::kScope), qint64(KitchenTicketState::failed),
            ticketScope(), qint64(tickets.size()), tickets, uncertain}};
}

// Only the waiting row goes; that the printer has printed the line is noted separately by
// printedOn().
KitchenTicketJournal::Statement ticketPrinted(
    const QString &orderId, const PosOrderItem &line, qint64 printer)
{
    return {u"DELETE FROM pos_params WHERE name = ? AND restaurant_id = ?"_s,
        {ticketName(orderId, line, printer), ticketScope()}};
}

KitchenTicketJournal::Statement ticketsInherited(
    const QString &orderId, const PosOrderItem &part, const PosOrderItem &whole)
{
    return copyRows(ticketScope(), ticketPrefix(orderId, itemOf(whole)), ticketPrefix(orderId, itemOf(part)),
        part.getItemIdName(), false);
}

// The survivor takes the place of the part and the gone line that of the whole, so a ticket still
// naming the gone line can reach the survivor through the link. The steps must run in this order:
// the first ones copy from the gone line's entry, tickets and marks, which the last three delete.
// The link row stays.
QList<KitchenTicketJournal::Statement> merged(
    const QString &device, const QString &orderId, const PosOrderItem &survivor, const PosOrderItem &gone)
{
    QList<KitchenTicketJournal::Statement> steps = link(orderId, survivor, gone);
    // The survivor's own entry stands: the two lines were in the same state.
    steps.append(KitchenTicketJournal::inherit(device, orderId, survivor, gone, true));
    steps.append(ticketsInherited(orderId, survivor, gone));
    steps.append(KitchenTicketJournal::forget(orderId, gone));
    steps.append(dropRows(ticketScope(), ticketPrefix(orderId, itemOf(gone))));
    steps.append(dropRows(printerScope(), printerPrefix(orderId, itemOf(gone))));
    return steps;
}

QMap<qint64, KitchenTicketState> tickets(DbConnection &db, const KitchenTicketLine &line)
{
    const QString prefix = ticketPrefix(line.orderId, line.item);
    QMap<qint64, KitchenTicketState> found;
    for (const Row &row : db.rawQuery({ticketScope(), qint64(prefix.size()), prefix},
             u"SELECT name, type FROM pos_params WHERE restaurant_id = ? AND substr(name, 1, ?) = ?"_s)) {
        // Tells whether the rest of the name is a plain number: "3" passes, while "3:4" or an
        // empty rest is skipped.
        bool number = false;
        const qint64 printer = row.value(u"name"_s).toString().mid(prefix.size()).toLongLong(&number);
        const qint64 state = row.value(u"type"_s).toLongLong();
        if (!number || state < qint64(KitchenTicketState::queued)
            || state > qint64(KitchenTicketState::uncertain))
            continue;
        found.insert(printer, KitchenTicketState(state));
    }
    return found;
}

void setTicketState(DbConnection &db, const KitchenTicketLine &line, qint64 printer, KitchenTicketState state)
{
    db.rawUpdate(u"UPDATE pos_params SET type = ? WHERE name = ? AND restaurant_id = ?"_s,
        {qint64(state), ticketPrefix(line.orderId, line.item) + QString::number(printer), ticketScope()});
}

void pruneTickets(DbConnection &db)
{
    const QString journal = QString::fromUtf16(KitchenTicketJournal::kScope);
    for (const Row &row :
        db.rawQuery({ticketScope()}, u"SELECT name FROM pos_params WHERE restaurant_id = ?"_s)) {
        const QString name = row.value(u"name"_s).toString();
        const QStringList fields = name.split(u':');
        const bool kept = fields.size() == 4
            && !db.rawQuery({journal + u':' + fields.at(1) + u':' + fields.at(2), journal},
                      u"SELECT 1 FROM pos_params WHERE name = ? AND restaurant_id = ?"_s)
                    .isEmpty();
        if (!kept)
            db.rawDelete(
                u"DELETE FROM pos_params WHERE name = ? AND restaurant_id = ?"_s, {name, ticketScope()});
    }
}

} // namespace quelby::KitchenPrintMarks

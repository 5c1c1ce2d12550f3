#include "sync/orders_merge.h"

#include "db/db_connection.h"
#include "db/db_merge.h"
#include "db/db_rows.h"
#include "helpers/log_helper.h"
#include "models/helpers/json.h"
#include "models/helpers/restaurant_rows.h"
#include "models/helpers/uuid_gen.h"
#include "models/order_money.h"
#include "stores/kitchen_ticket_journal.h"
#include "sync/sync_marks.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kZeroUuidText = QStringLiteral("00000000-0000-0000-0000-000000000000");
const QString kRestaurantIdColumn = QStringLiteral("restaurant_id");

QString placeholders(qsizetype n)
{
    QString marks;
    marks.reserve(n * 3);
    for (qsizetype i = 0; i < n; ++i)
        marks += i == 0 ? u"?"_s : u", ?"_s;
    return marks;
}

bool isBeforePaid(OrderStatus status)
{
    return status == OrderStatus::isNew || status == OrderStatus::processed
        || status == OrderStatus::ready2pay;
}

// The identities a record is known by: its local key and, once the server
// has one, the server's id. Two records are the same row when any matches.
QStringList clientKeys(const PosClient &c)
{
    return {c.id};
}
QStringList userKeys(const PosUser &u)
{
    return {u.id};
}
QStringList invoiceKeys(const PosInvoice &i)
{
    return {i.id};
}
QStringList moveKeys(const PosFinanceTransaction &t)
{
    return {t.localId};
}
QStringList withId(QString local, qint64 id)
{
    QStringList keys;
    if (!local.isEmpty())
        keys.append(u"l:"_s + local);
    if (id > 0)
        keys.append(u"i:"_s + QString::number(id));
    return keys;
}
QStringList addressKeys(const PosClientAddress &a)
{
    return withId(a.syncId, a.id);
}
QStringList cashShiftKeys(const PosCashShift &s)
{
    return withId(s.lid, s.id);
}
// A waiter shift is also known by its user and start: the terminal gives
// each shift it gets back a new local id, and an answer may bring a shift
// without any, so a shift sent before the server numbered it is still found
// in the answer (one staff member starts one shift at a time).
QStringList userShiftKeys(const PosUserShift &s)
{
    QStringList keys = withId(s.lid, s.id);
    if (!s.userId.isEmpty() && !s.startDate.isEmpty())
        keys.append(u"s:"_s + s.userId + u'|' + s.startDate);
    return keys;
}
QStringList reservationKeys(const PosReservation &r)
{
    return withId(r.localId, r.id);
}

bool anyIn(const QStringList &keys, const QSet<QString> &set)
{
    return std::any_of(keys.begin(), keys.end(), [&set](const QString &k) { return set.contains(k); });
}

// Two lists of rows hold the same rows, in whatever order: each row is found
// by its local and server ids.
bool sameRows(const QList<Row> &a, const QList<Row> &b)
{
    if (a.size() != b.size())
        return false;
    const auto key
        = [](const Row &r) { return r.value(u"local_id"_s).toString() + u'|' + r.value(u"id"_s).toString(); };
    QHash<QString, const Row *> byKey;
    byKey.reserve(b.size());
    for (const Row &r : b)
        byKey.insert(key(r), &r);
    for (const Row &r : a) {
        const auto found = byKey.constFind(key(r));
        if (found == byKey.constEnd() || **found != r)
            return false;
    }
    return byKey.size() == b.size();
}

template <class T> QList<Row> rowsOf(const QList<T> &records)
{
    QList<Row> rows;
    rows.reserve(records.size());
    for (const T &r : records)
        rows.append(r.toJsonDB());
    return rows;
}

// The records' rows by position, for the merge: no map per record.
template <class T> DbRows tableOf(const QList<T> &records)
{
    return DbRows::of(records);
}

// The rows as read now, in the form the upload read them (through the
// record), so that a row equals its uploaded copy exactly when unchanged.
template <class T> QList<T> readNow(DbConnection &db, const QString &sql, const QVariantList &args)
{
    QList<T> out;
    const QList<Row> rows = db.rawQuery(args, sql);
    out.reserve(rows.size());
    for (const Row &row : rows)
        out.append(T::fromJsonDB(row));
    return out;
}

// The identities of the rows waiting for their upload (`pending`) that are
// not the one uploaded: changed since they were read, or never sent. The
// answer's version of them must not be written.
template <class T, class Keys, class Same>
QSet<QString> changedKeys(const QList<T> &pending, const QList<T> &sent, Keys keys, Same same)
{
    QHash<QString, const T *> sentByKey;
    for (const T &record : sent)
        for (const QString &k : keys(record))
            sentByKey.insert(k, &record);
    QSet<QString> changed;
    for (const T &now : pending) {
        const QStringList nowKeys = keys(now);
        const T *uploaded = nullptr;
        for (const QString &k : nowKeys) {
            if (const auto it = sentByKey.constFind(k); it != sentByKey.constEnd()) {
                uploaded = *it;
                break;
            }
        }
        if (!uploaded || !same(now, *uploaded))
            for (const QString &k : nowKeys)
                changed.insert(k);
    }
    return changed;
}

template <class T> bool sameRow(const T &a, const T &b)
{
    return a.toJsonDB() == b.toJsonDB();
}

// Sent shifts and reservations are replaced by the answer's version: the
// sent rows the answer brings back are deleted and the answer's rows written.
// A row changed here meanwhile keeps its change (the answer's older version
// is dropped), and a sent row the answer does not bring back stays for the
// next upload.
template <class T> struct Settlement
{
    QList<T> settled; // sent rows the answer replaces
    QList<T> incoming; // the answer's rows to write
    int kept = 0;
};

template <class T, class Keys>
Settlement<T> settle(const QList<T> &pending, const QList<T> &sent, const QList<T> &answer, Keys keys)
{
    Settlement<T> out;
    const QSet<QString> changed = changedKeys(pending, sent, keys, &sameRow<T>);
    QSet<QString> answered;
    for (const T &record : answer) {
        const QStringList k = keys(record);
        if (anyIn(k, changed)) {
            ++out.kept;
            continue;
        }
        for (const QString &key : k)
            answered.insert(key);
        out.incoming.append(record);
    }
    for (const T &record : sent) {
        const QStringList k = keys(record);
        if (anyIn(k, answered) && !anyIn(k, changed))
            out.settled.append(record);
    }
    return out;
}

// The server's ids of the lines (or splits) of an order, written into the
// local rows that do not have one yet, matched by their local id. Nothing
// else of the rows changes: the order engine keys its writes by local id.
template <class Child>
void takeServerIds(
    DbConnection &db, const QString &table, const QString &orderId, const QList<Child> &children)
{
    for (const Child &child : children) {
        if (child.id == 0 || child.localId.isEmpty())
            continue;
        db.rawUpdate(u"UPDATE "_s + table + u" SET id = ? WHERE order_id = ? AND local_id = ? AND id = 0"_s,
            {child.id, orderId, child.localId});
    }
}

// Deletes the settled rows: by the server's id where they have one, else by
// their local key column.
template <class T, class Ids>
void deleteSettled(DbConnection &db, const QString &table, const QString &restaurantId,
    const QString &localColumn, const QList<T> &settled, Ids ids)
{
    QVariantList byId;
    QVariantList byLocal;
    for (const T &record : settled) {
        const auto [id, local] = ids(record);
        if (id != 0)
            byId.append(id);
        else if (!local.isEmpty())
            byLocal.append(local);
    }
    const QList<std::pair<QString, QVariantList>> byColumn {{u"id"_s, byId}, {localColumn, byLocal}};
    for (const auto &[column, values] : byColumn) {
        if (values.isEmpty())
            continue;
        db.rawDelete(u"DELETE FROM "_s + table + u" WHERE restaurant_id = ? AND "_s + column + u" IN ("_s
                + placeholders(values.size()) + u")"_s,
            QVariantList {restaurantId} + values);
    }
}

QString pendingSql(const QString &table, const QString &extra = {})
{
    return u"SELECT * FROM "_s + table + u" WHERE restaurant_id = ? "_s + extra + u"AND sync_date = 0"_s;
}

// Two column values the same in type and value (the text "5" is not 5).
bool sameStored(const QVariant &a, const QVariant &b)
{
    return a.typeId() == b.typeId() && a == b;
}

// Whether a stored row holds the row form of a record: every column of that
// form with the same value. Both are ordered by column, so one pass over
// each; the stored row's other columns are not the record's.
bool holdsRow(const Row &stored, const Row &form)
{
    auto it = stored.constBegin();
    for (auto want = form.constBegin(); want != form.constEnd(); ++want) {
        while (it != stored.constEnd() && it.key() < want.key())
            ++it;
        if (it == stored.constEnd() || it.key() != want.key() || !sameStored(it.value(), want.value()))
            return false;
        ++it;
    }
    return true;
}

// Whether the row as stored now is still the record that was uploaded, as
// the upload read it (through the record). A row written from the record's
// own row form holds that form as it is, which settles it without reading
// the row through the record; any other row is read through it.
template <class T> bool storedIs(const Row &stored, const Row &uploaded)
{
    return holdsRow(stored, uploaded) || T::fromJsonDB(stored).toJsonDB() == uploaded;
}

QString childKey(const Row &row)
{
    return row.value(u"local_id"_s).toString() + u'|' + row.value(u"id"_s).toString();
}

// The stored rows of one order's lines (or splits) against those uploaded, in
// whatever order. Each stored row is found by its local and server ids.
template <class T> bool sameChildren(const QList<Row> &stored, const QList<T> &uploaded)
{
    if (stored.size() != uploaded.size())
        return false;
    const QList<Row> forms = rowsOf(uploaded);
    QHash<QString, const Row *> byKey;
    byKey.reserve(forms.size());
    for (const Row &form : forms)
        byKey.insert(childKey(form), &form);
    if (byKey.size() == forms.size()) {
        bool held = true;
        for (const Row &row : stored) {
            const auto found = byKey.constFind(childKey(row));
            if (found == byKey.constEnd() || !holdsRow(row, **found)) {
                held = false;
                break;
            }
        }
        if (held)
            return true;
    }
    // Not written from the records' own form: read through the records.
    QList<Row> now;
    now.reserve(stored.size());
    for (const Row &row : stored)
        now.append(T::fromJsonDB(row).toJsonDB());
    return sameRows(now, forms);
}

// Whether row i as read now holds the same values as a row the upload read
// (of the same columns), each the same in type.
bool holdsAsRead(const DbRows &now, qsizetype i, const QVariantList &read)
{
    const QVariantList &values = now.values.at(i);
    if (read.size() != values.size())
        return false;
    for (qsizetype c = 0; c < values.size(); ++c) {
        if (!sameStored(read.at(c), values.at(c)))
            return false;
    }
    return true;
}

// The rows one order has among rows read now (their positions), by order id.
struct Children
{
    DbRows rows;
    QHash<QString, QList<qsizetype>> ofOrder;
    qsizetype localIdAt = -1;
    qsizetype idAt = -1;

    explicit Children(DbRows read)
        : rows(std::move(read))
        , localIdAt(rows.column(u"local_id"_s))
        , idAt(rows.column(u"id"_s))
    {
        const qsizetype orderAt = rows.column(u"order_id"_s);
        for (qsizetype i = 0; i < rows.size(); ++i)
            ofOrder[orderAt < 0 ? QString() : rows.values.at(i).at(orderAt).toString()].append(i);
    }
    Children() = default;

    QString key(const QVariantList &values) const
    {
        return (localIdAt < 0 ? QString() : values.at(localIdAt).toString()) + u'|'
            + (idAt < 0 ? QString() : values.at(idAt).toString());
    }
    QList<Row> of(const QString &orderId) const
    {
        QList<Row> out;
        for (const qsizetype i : ofOrder.value(orderId))
            out.append(rows.row(i));
        return out;
    }

    // Whether one order's rows are stored now exactly as the upload read
    // them (rows of `columns`), in whatever order. Rows with one key twice
    // are left to the judgement through the records, which counts them as
    // changed.
    bool asRead(const QString &orderId, const QList<QVariantList> &read, const QStringList &columns) const
    {
        const QList<qsizetype> now = ofOrder.value(orderId);
        if (now.size() != read.size())
            return false;
        if (now.isEmpty())
            return true;
        if (columns != rows.columns)
            return false;
        QHash<QString, const QVariantList *> byKey;
        byKey.reserve(read.size());
        for (const QVariantList &values : read) {
            if (values.size() != columns.size())
                return false;
            byKey.insert(key(values), &values);
        }
        if (byKey.size() != read.size())
            return false;
        for (const qsizetype i : now) {
            const auto found = byKey.constFind(key(rows.values.at(i)));
            if (found == byKey.constEnd() || !holdsAsRead(rows, i, **found))
                return false;
        }
        return true;
    }
};

// Whether an order, its lines and its splits are stored now exactly as the
// upload read them: then it is the order uploaded, without reading a row
// through its record.
bool orderAsRead(const UploadedRows *uploaded, const QString &id, const DbRows &orders, qsizetype at,
    const Children &lines, const Children &splits)
{
    if (!uploaded)
        return false;
    const auto found = uploaded->orders.constFind(id);
    return found != uploaded->orders.constEnd() && uploaded->orderColumns == orders.columns
        && holdsAsRead(orders, at, found->row) && lines.asRead(id, found->lines, uploaded->lineColumns)
        && splits.asRead(id, found->splits, uploaded->splitColumns);
}

template <class T> QHash<QString, QList<Row>> byParent(const QList<T> &rows, QString T::*parent)
{
    QHash<QString, QList<Row>> out;
    for (const T &r : rows)
        out[r.*parent].append(r.toJsonDB());
    return out;
}

// The newest mark this terminal held when it sent the upload: what the
// server changed after it, this terminal has not seen. None on a first run.
std::optional<QDateTime> knownUntil(const SyncOrders &sent)
{
    bool ok = false;
    const qint64 mark = sent.syncDate.value_or(QString()).toLongLong(&ok);
    if (!ok || mark <= 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(mark);
}

QString lineKey(const PosOrderItem &line)
{
    const bool withLocalId = !line.localId.isEmpty() && line.localId != kZeroUuidText;
    return withLocalId ? u"l:"_s + line.localId : u"i:"_s + QString::number(line.id);
}

// What this terminal last knew of an open order's lines as the server held
// them, kept in the device's own parameter table (never uploaded) under a
// scope no restaurant has. With it a terminal that comes back tells which
// side changed a line both hold.
const QString kSeenScope = QStringLiteral("order_lines_seen");

QString seenName(const QString &orderId)
{
    return kSeenScope + u':' + orderId;
}

// Each line twice: as the server held it and as this terminal held it then
// (the merge keeps some local values, a printed mark say).
struct Seen
{
    QHash<QString, PosOrderItem> server;
    QHash<QString, PosOrderItem> here;
};

QHash<QString, PosOrderItem> linesByKey(const JsonValue &list)
{
    QHash<QString, PosOrderItem> out;
    for (const JsonValue &entry : list.toArray()) {
        const PosOrderItem line = PosOrderItem::fromJson(entry.toMap());
        out.insert(lineKey(line), line);
    }
    return out;
}

Seen readSeen(DbConnection &db, const QString &orderId)
{
    const QList<Row> found = db.rawQuery({seenName(orderId), kSeenScope},
        u"SELECT value FROM pos_params WHERE name = ? AND restaurant_id = ?"_s);
    if (found.isEmpty())
        return {};
    try {
        const JsonObject value = json::parseObject(found.first().value(u"value"_s).toString().toUtf8());
        return {linesByKey(value.value(u"server"_s)), linesByKey(value.value(u"here"_s))};
    } catch (const std::exception &) {
        // Unreadable, it is as none: this terminal's version of a line wins.
        return {};
    }
}

void writeSeen(DbConnection &db, const QString &orderId, const QList<PosOrderItem> &server,
    const QList<PosOrderItem> &here)
{
    const auto listOf = [](const QList<PosOrderItem> &lines) {
        JsonArray array;
        for (const PosOrderItem &line : lines)
            array.append(line.toJson());
        return array;
    };
    JsonObject value;
    value.insert(u"server"_s, listOf(server));
    value.insert(u"here"_s, listOf(here));
    db.rawUpdate(
        u"INSERT OR REPLACE INTO pos_params (name, restaurant_id, type, value) VALUES (?, ?, 0, ?)"_s,
        {seenName(orderId), kSeenScope, QString::fromUtf8(json::serialize(value))});
}

QList<PosOrderItem> storedLines(DbConnection &db, const QString &orderId)
{
    QList<PosOrderItem> lines;
    for (const Row &row : db.rawQuery({orderId}, u"SELECT * FROM pos_order_item WHERE order_id = ?"_s))
        lines.append(PosOrderItem::fromJsonDB(row));
    return lines;
}

void forgetSeen(DbConnection &db, const QString &orderId)
{
    db.rawDelete(
        u"DELETE FROM pos_params WHERE name = ? AND restaurant_id = ?"_s, {seenName(orderId), kSeenScope});
}

// The line as staff edit it: without the identities the server gives and
// the columns the merge fills in.
Row editedPart(const PosOrderItem &line, bool withKitchen)
{
    Row row = line.toJsonDB();
    for (const QString &key : {u"id"_s, u"restaurant_id"_s, u"order_id"_s, u"item_parent_id"_s})
        row.remove(key);
    if (!withKitchen) {
        // The kitchen's progress moves on by itself on every terminal; it is
        // not an edit two tills can disagree on. Nor are the values a
        // terminal keeps of its own copy when the server's comes (print
        // marks, and an option's name, price and parent): a copy taken here
        // and the server's may differ in them without an edit.
        for (const QString &key : {u"status_kitchen"_s, u"kitchen_start_date"_s, u"kitchen_end_date"_s,
                 u"printed"_s, u"sent_to_print"_s, u"name"_s, u"price"_s, u"local_parent_id"_s})
            row.remove(key);
    }
    return row;
}

bool sameLine(const PosOrderItem &a, const PosOrderItem &b, bool withKitchen = true)
{
    return editedPart(a, withKitchen) == editedPart(b, withKitchen);
}

void noteTwoTillLine(DbConnection &db, const QString &rid, const QString &orderId, const QString &orderCode,
    const PosOrderItem &line, OrdersMerge::Result &result)
{
    OrdersMerge::TwoTillLine notice {
        .orderId = orderId, .orderCode = orderCode, .lineId = line.localId, .lineName = line.name};
    JsonObject value;
    // Shown only while this restaurant is signed in: another's order code
    // and line name mean nothing there.
    value.insert(u"restaurant_id"_s, rid);
    value.insert(u"order_id"_s, notice.orderId);
    value.insert(u"code"_s, notice.orderCode);
    value.insert(u"local_id"_s, notice.lineId);
    value.insert(u"name"_s, notice.lineName);
    db.rawUpdate(
        u"INSERT OR REPLACE INTO pos_params (name, restaurant_id, type, value) VALUES (?, ?, 0, ?)"_s,
        {QString::fromUtf16(OrdersMerge::kTwoTillScope) + u':' + orderId + u':' + line.localId,
            QString::fromUtf16(OrdersMerge::kTwoTillScope), QString::fromUtf8(json::serialize(value))});
    result.twoTillLines.append(notice);
}

// The version of a line that stays in the order beside the one kept in its
// place, as a line of its own: a new identity the server has not seen. Its
// kitchen marks come along, so what was sent to the kitchen is not sent
// again, and it is not paid.
PosOrderItem secondVersion(PosOrderItem line, const QString &rid)
{
    line.id = 0;
    line.localId = newTimeUuid();
    line.restaurantId = rid;
    if (line.status == OrderItemStatus::paid)
        line.status = OrderItemStatus::processing;
    return line;
}

// The server's version of a line in its place here, kept values kept.
void takeServers(DbConnection &db, const QString &rid, const QString &orderId, PosOrderItem line)
{
    line.orderId = orderId;
    line.restaurantId = rid;
    DbMerge::updateList(
        db, u"pos_order_item"_s, u"local_id"_s, qint64(0), kZeroUuidText, {line.toJsonDB()}, rid);
}

bool isOptionLine(const PosOrderItem &line)
{
    return line.itemParentId > 0 || (!line.localParentId.isEmpty() && line.localParentId != kZeroUuidText);
}

// A product line with the option lines under it: what staff change as one,
// and priced as one. An option whose product line is not among the lines
// stands alone.
struct LineUnit
{
    PosOrderItem line;
    QList<PosOrderItem> options;

    QList<PosOrderItem> all() const { return QList<PosOrderItem> {line} + options; }
};

// The units of a list of lines by their product line's key; `heads` gets
// those keys in the order of the list.
QHash<QString, LineUnit> unitsOf(const QList<PosOrderItem> &lines, QStringList *heads = nullptr)
{
    QHash<QString, LineUnit> units;
    QHash<QString, QString> products; // by either identity of the product line
    for (const PosOrderItem &line : lines) {
        if (isOptionLine(line))
            continue;
        const QString key = lineKey(line);
        units.insert(key, LineUnit {.line = line, .options = {}});
        if (!line.localId.isEmpty() && line.localId != kZeroUuidText)
            products.insert(u"l:"_s + line.localId, key);
        if (line.id > 0)
            products.insert(u"i:"_s + QString::number(line.id), key);
    }
    for (const PosOrderItem &line : lines) {
        if (!isOptionLine(line))
            continue;
        QString parent
            = line.localParentId.isEmpty() ? QString() : products.value(u"l:"_s + line.localParentId);
        if (parent.isEmpty() && line.itemParentId > 0)
            parent = products.value(u"i:"_s + QString::number(line.itemParentId));
        if (parent.isEmpty())
            units.insert(lineKey(line), LineUnit {.line = line, .options = {}});
        else
            units[parent].options.append(line);
    }
    if (heads) {
        for (const PosOrderItem &line : lines) {
            if (units.contains(lineKey(line)))
                heads->append(lineKey(line));
        }
    }
    return units;
}

bool sameUnit(const LineUnit &a, const LineUnit &b, bool withKitchen = true)
{
    if (!sameLine(a.line, b.line, withKitchen) || a.options.size() != b.options.size())
        return false;
    QHash<QString, const PosOrderItem *> options;
    for (const PosOrderItem &option : b.options)
        options.insert(lineKey(option), &option);
    return std::all_of(a.options.begin(), a.options.end(), [&](const PosOrderItem &option) {
        const auto found = options.constFind(lineKey(option));
        return found != options.constEnd() && sameLine(option, **found, withKitchen);
    });
}

// A unit kept beside the one in its place, with new identities: its options
// come along under the new product line, each priced and marked for the
// kitchen as it was. The parts of a product of several kept twice make a
// product of their own: `products` gives each product's parts one new
// component id.
void insertSecondVersion(DbConnection &db, const QString &rid, const QString &orderId, const LineUnit &unit,
    QHash<QString, QString> &products)
{
    PosOrderItem copy = secondVersion(unit.line, rid);
    copy.orderId = orderId;
    if (!copy.componentId.isEmpty() && copy.componentId != kZeroUuidText) {
        auto product = products.find(copy.componentId);
        if (product == products.end())
            product = products.insert(copy.componentId, newTimeUuid());
        copy.componentId = *product;
    }
    db.insert(u"pos_order_item"_s, copy.toJsonDB());
    for (const PosOrderItem &line : unit.options) {
        PosOrderItem option = secondVersion(line, rid);
        option.orderId = orderId;
        option.localParentId = copy.localId;
        option.itemParentId = 0;
        option.componentId = copy.componentId;
        db.insert(u"pos_order_item"_s, option.toJsonDB());
    }
}

void deleteLine(DbConnection &db, const QString &orderId, const PosOrderItem &line)
{
    db.rawDelete(u"DELETE FROM pos_order_item WHERE order_id = ? AND local_id = ? AND id = ?"_s,
        {orderId, line.localId, line.id});
}

// A line's identity as the print marks name it: its server id when it is a
// number, else its local id.
std::pair<QString, QVariant> storedKey(const QString &item)
{
    bool number = false;
    const qint64 id = item.toLongLong(&number);
    return number ? std::pair<QString, QVariant> {u"id"_s, id}
                  : std::pair<QString, QVariant> {u"local_id"_s, item};
}

// A line another till's kitchen ticket printed reaches the parts this
// terminal cut from it while the ticket waited (a part payment, a
// promotion binding some of its units): the link between a part and its
// line is this terminal's own, so only here can the mark follow it. Each
// part still queued is marked printed, and its order goes up at the next
// round, so the other till and the server see it printed too. Only orders
// with such links are read.
void markPrintedParts(DbConnection &db, const QString &rid, const QList<PosOrder> &orders)
{
    const QString scope = QString::fromUtf16(KitchenPrintMarks::kPartScope);
    QSet<QString> linked;
    for (const Row &row : db.rawQuery({scope}, u"SELECT name FROM pos_params WHERE restaurant_id = ?"_s))
        linked.insert(row.value(u"name"_s).toString().section(u':', 1, 1));
    if (linked.isEmpty())
        return;
    for (const PosOrder &order : orders) {
        if (!linked.contains(order.id))
            continue;
        const KitchenPrintMarks::OrderMarks marks = KitchenPrintMarks::read(db, order.id);
        QStringList printedWholes;
        for (const KitchenPrintMarks::Part &part : marks.parts) {
            if (printedWholes.contains(part.whole))
                continue;
            const auto [column, value] = storedKey(part.whole);
            if (!db.rawQuery({order.id, rid, value},
                       u"SELECT 1 FROM pos_order_item WHERE order_id = ? AND restaurant_id = ? AND "_s
                           + column + u" = ? AND printed = 1 LIMIT 1"_s)
                     .isEmpty())
                printedWholes.append(part.whole);
        }
        int marked = 0;
        for (const KitchenPrintMarks::Part &part : marks.partsOf(printedWholes)) {
            marked += db.rawUpdate(u"UPDATE pos_order_item SET printed = 1, sent_to_print = 0 "
                                   "WHERE order_id = ? AND restaurant_id = ? AND "_s
                    + part.column + u" = ? AND sent_to_print = 1 AND IFNULL(printed, 0) = 0"_s,
                {order.id, rid, storedKey(part.item).second});
        }
        if (marked > 0) {
            db.rawUpdate(
                u"UPDATE pos_order SET sync_date = 0 WHERE id = ? AND restaurant_id = ?"_s, {order.id, rid});
            logd(u"OrdersMerge: %1 parts of printed lines marked printed in order %2"_s.arg(marked).arg(
                order.id));
        }
    }
}

// A line that asks for money: not paid, and with an amount after its
// discounts.
bool owes(const PosOrderItem &line)
{
    return line.status != OrderItemStatus::paid
        && line.price * double(line.quantity) - line.discount - line.discountPromo > 0.005;
}

// The lines of an order stored here that ask for money, by either identity.
QSet<QString> owingKeys(DbConnection &db, const QString &orderId)
{
    QSet<QString> keys;
    for (const PosOrderItem &line : storedLines(db, orderId)) {
        if (!owes(line))
            continue;
        keys.insert(u"l:"_s + line.localId);
        keys.insert(u"i:"_s + QString::number(line.id));
    }
    return keys;
}

bool paidHere(DbConnection &db, const QString &orderId)
{
    return !db.rawQuery({orderId, enumCode(OrderStatus::paid)},
                  u"SELECT id FROM pos_order WHERE id = ? AND status = ?"_s)
                .isEmpty();
}

// An order paid here that the join gave a line asking for money (another
// till added it, or changed a line while this one was paid) is no longer
// paid in full: it goes back among the open orders with what is due, as a
// refund leaves it. Its invoices and paid lines stay as they are, and
// nothing is priced again; the order goes up so the other tills agree.
void reopenIfOwing(DbConnection &db, const QString &orderId, const QSet<QString> &owedBefore)
{
    for (const PosOrderItem &line : storedLines(db, orderId)) {
        if (owes(line) && !owedBefore.contains(u"l:"_s + line.localId)
            && !(line.id > 0 && owedBefore.contains(u"i:"_s + QString::number(line.id)))) {
            db.rawUpdate(u"UPDATE pos_order SET status = ?, sync_date = 0 WHERE id = ? AND status = ?"_s,
                {enumCode(OrderStatus::isNew), orderId, enumCode(OrderStatus::paid)});
            return;
        }
    }
}

// An order kept here with changes still to upload goes up with all of its
// lines, and the server keeps only the lines an upload carries. So the
// order as the server holds it now is joined into the local one before it
// goes. A product line and its options are one unit here: a change to an
// option is a change to its line, and a line goes, comes back or stays
// twice with its options.
// - a line another till added meanwhile (one this terminal's copy of the
//   order does not hold; without a copy, one made after its last answer)
//   joins it; a line this terminal held and removed stays removed;
// - a line only another till changed (or removed) takes that change, and a
//   line only this terminal changed keeps its change, where this terminal
//   knows the line as its last answer brought it;
// - a line both changed stays twice: the server's version in its place (what
//   the other tills and the kitchen hold) and this terminal's as a line of its
//   own (a line paid here keeps its place, and the other version is the line
//   of its own unless it is paid there too). The staff are told until they
//   have seen it, and settle it by removing the version that is wrong.
// An order this round uploaded comes back as it went, so only the first rule
// applies to it. The order's own columns follow the rule of the order row
// between terminals (see takeOthersColumns).
void joinOthersEdits(DbConnection &db, const QString &rid, const QStringList &orderIds,
    const QHash<QString, QString> &codes, const SyncOrders &answer, const SyncOrders &sent,
    OrdersMerge::Result &result)
{
    const std::optional<QDateTime> seenUntil = knownUntil(sent);
    for (const QString &orderId : orderIds) {
        const auto lines = answer.orderItems.constFind(orderId);
        if (lines == answer.orderItems.constEnd() || lines->isEmpty())
            continue;
        const bool uploaded = sent.orderItems.contains(orderId);
        const Seen seen = uploaded ? Seen {} : readSeen(db, orderId);
        // Held lines by local id, and by server id for lines made without
        // one; the lines this round uploaded were held here too.
        QSet<QString> held;
        for (const PosOrderItem &line : sent.orderItems.value(orderId))
            held.insert(lineKey(line));
        const QList<PosOrderItem> stored = storedLines(db, orderId);
        for (const PosOrderItem &line : stored) {
            held.insert(u"l:"_s + line.localId);
            held.insert(u"i:"_s + QString::number(line.id));
        }
        const QHash<QString, LineUnit> local = unitsOf(stored);
        const QHash<QString, LineUnit> seenThere = unitsOf(seen.server.values());
        const QHash<QString, LineUnit> seenHere = unitsOf(seen.here.values());
        QStringList heads;
        const QHash<QString, LineUnit> there = unitsOf(*lines, &heads);
        const QString code = codes.value(orderId);
        const bool wasPaid = paidHere(db, orderId);
        const QSet<QString> owedBefore = wasPaid ? owingKeys(db, orderId) : QSet<QString>();
        QHash<QString, QString> copiedProducts;
        // Whether this terminal knew a line before: its copy of the order
        // tells, where it keeps one. Else the line's date against the last
        // answer; that is another till's clock, to the second, so a date
        // that does not read is taken as new: a line kept twice is seen, a
        // line lost is not.
        const auto knownBefore = [&seen, &seenUntil](const PosOrderItem &line) {
            if (!seen.server.isEmpty())
                return seen.server.contains(lineKey(line)) || seen.here.contains(lineKey(line));
            const QDateTime made = QDateTime::fromString(line.created, u"yyyy-MM-dd HH:mm:ss"_s);
            return seenUntil && made.isValid() && made <= *seenUntil;
        };
        const auto takeUnit = [&](const LineUnit &unit) {
            for (const PosOrderItem &line : unit.all())
                takeServers(db, rid, orderId, line);
        };
        for (const QString &key : std::as_const(heads)) {
            if (key == u"i:0")
                continue;
            const LineUnit &unit = *there.constFind(key);
            const auto was = seenThere.constFind(key);
            const auto wasHere = seenHere.constFind(key);
            // Known before, and changed there since.
            const bool changedThere = was != seenThere.constEnd() && wasHere != seenHere.constEnd()
                && !sameUnit(unit, *was, false);
            const auto here = local.constFind(key);
            if (changedThere && here == local.constEnd()) {
                // Removed here, changed there: the other till's version
                // comes back, and the staff are told.
                takeUnit(unit);
                noteTwoTillLine(db, rid, orderId, code, unit.line, result);
                continue;
            }
            if (!changedThere || here == local.constEnd()) {
                // Unknown before, or not changed there: this terminal's
                // version, with the lines another till added meanwhile. A
                // line held here and removed stays removed, with its options.
                if (!held.contains(key) && knownBefore(unit.line))
                    continue;
                bool owing = false;
                for (PosOrderItem line : unit.all()) {
                    if (held.contains(lineKey(line)) || knownBefore(line))
                        continue;
                    line.orderId = orderId;
                    line.restaurantId = rid;
                    db.insert(u"pos_order_item"_s, line.toJsonDB());
                    held.insert(lineKey(line));
                    ++result.joinedLines;
                    owing = owing || owes(line);
                }
                // Paid here meanwhile: the staff are told of the line that
                // came after the payment and is still to be paid.
                if (owing && wasPaid)
                    noteTwoTillLine(db, rid, orderId, code, unit.line, result);
                continue;
            }
            if (sameUnit(*here, *wasHere)) {
                // Changed there only: the server's version, without the
                // options removed there.
                QSet<QString> kept;
                for (const PosOrderItem &option : unit.options)
                    kept.insert(lineKey(option));
                for (const PosOrderItem &option : here->options) {
                    if (!kept.contains(lineKey(option)))
                        deleteLine(db, orderId, option);
                }
                takeUnit(unit);
                result.joinedLines += int(unit.options.size()) + 1;
                continue;
            }
            if (sameUnit(*here, unit, false))
                continue; // the same change on both
            if (here->line.status == OrderItemStatus::paid) {
                if (unit.line.status != OrderItemStatus::paid)
                    insertSecondVersion(db, rid, orderId, unit, copiedProducts);
            } else {
                // This terminal's version leaves the server's place, with
                // its options, for a line of its own.
                for (const PosOrderItem &option : here->options)
                    deleteLine(db, orderId, option);
                takeUnit(unit);
                insertSecondVersion(db, rid, orderId, *here, copiedProducts);
            }
            noteTwoTillLine(db, rid, orderId, code, unit.line, result);
        }
        // Lines the server held and holds no more, with their options.
        for (auto was = seenHere.constBegin(); was != seenHere.constEnd(); ++was) {
            const auto here = local.constFind(was.key());
            if (there.contains(was.key()) || !seenThere.contains(was.key()) || here == local.constEnd())
                continue;
            if (!sameUnit(*here, *was)) {
                // Changed here, removed there: this terminal's version stays.
                noteTwoTillLine(db, rid, orderId, code, here->line, result);
                continue;
            }
            for (const PosOrderItem &line : here->all()) {
                if (line.status != OrderItemStatus::paid) {
                    deleteLine(db, orderId, line);
                    ++result.joinedLines;
                }
            }
        }
        if (wasPaid)
            reopenIfOwing(db, orderId, owedBefore);
    }
}

// The bill splits of an order kept here (being edited, or changed here
// since the upload) as the server holds them, joined into the local ones
// before the order goes up again with all of its splits (the server keeps
// only the splits an upload carries). A split another till made joins it
// (one this till neither holds nor sent); a split the server reports
// withdrawn is withdrawn here too, as a withdrawal is never undone; every
// other split stays as this till holds it.
void joinOthersSplits(DbConnection &db, const QString &rid, const QStringList &orderIds,
    const SyncOrders &answer, const SyncOrders &sent, OrdersMerge::Result &result)
{
    const auto keyOf = [](const PosOrderSplit &split) {
        return split.localId.isEmpty() || split.localId == kZeroUuidText ? u"i:"_s + QString::number(split.id)
                                                                         : u"l:"_s + split.localId;
    };
    for (const QString &orderId : orderIds) {
        const auto splits = answer.orderSplits.constFind(orderId);
        if (splits == answer.orderSplits.constEnd() || splits->isEmpty())
            continue;
        QSet<QString> held;
        const auto hold = [&](const QList<PosOrderSplit> &splits) {
            for (const PosOrderSplit &split : splits) {
                held.insert(keyOf(split));
                if (split.id > 0)
                    held.insert(u"i:"_s + QString::number(split.id));
            }
        };
        hold(sent.orderSplits.value(orderId));
        hold(readNow<PosOrderSplit>(db, u"SELECT * FROM pos_order_split WHERE order_id = ?"_s, {orderId}));
        for (PosOrderSplit split : *splits) {
            const bool known = held.contains(keyOf(split))
                || (split.id > 0 && held.contains(u"i:"_s + QString::number(split.id)));
            if (known) {
                if (split.isDeleted && !split.localId.isEmpty()) {
                    result.joinedSplits
                        += db.rawUpdate(u"UPDATE pos_order_split SET is_deleted = 1 "
                                        u"WHERE order_id = ? AND local_id = ? AND is_deleted = 0"_s,
                            {orderId, split.localId});
                }
                continue;
            }
            split.orderId = orderId;
            split.restaurantId = rid;
            db.insert(u"pos_order_split"_s, split.toJsonDB());
            held.insert(keyOf(split));
            ++result.joinedSplits;
        }
    }
}

// A till withdraws a split it knew by uploading it marked deleted, never by
// leaving it out; an upload that leaves out a split the server had already
// numbered comes from a till that never received it (it took its part
// payment first), and the server, which keeps only the splits an upload
// carries, dropped it. When the answer's copy of an order carries no live
// split while this till holds numbered live ones of it that the answer does
// not mention at all, this till keeps its split (the order's split fields
// and its split rows) and sends the order again, so the server and the other
// tills get it back. Only such orders, and only when the other till brought
// no split of its own. The ids returned are those orders'; their rows in
// `orders` carry this till's split and are marked unsent.
QSet<QString> keepUnknownSplits(
    DbConnection &db, const QString &rid, QList<PosOrder> &orders, const SyncOrders &answer)
{
    QSet<QString> kept;
    QVariantList candidates;
    for (const PosOrder &order : std::as_const(orders)) {
        const QList<PosOrderSplit> carried = answer.orderSplits.value(order.id);
        if (std::none_of(
                carried.cbegin(), carried.cend(), [](const PosOrderSplit &s) { return !s.isDeleted; }))
            candidates.append(order.id);
    }
    if (candidates.isEmpty())
        return kept;
    QHash<QString, PosOrder> heldHere;
    for (const PosOrder &order : readNow<PosOrder>(db,
             u"SELECT * FROM pos_order WHERE "_s
                 + restaurant_rows::within(
                     u"split_person > 1 AND id IN ("_s + placeholders(candidates.size()) + u")"_s),
             restaurant_rows::bind(candidates, rid)))
        heldHere.insert(order.id, order);
    for (PosOrder &order : orders) {
        const auto here = heldHere.constFind(order.id);
        if (here == heldHere.cend())
            continue;
        const QList<PosOrderSplit> live = readNow<PosOrderSplit>(db,
            u"SELECT * FROM pos_order_split WHERE "_s
                + restaurant_rows::within(u"order_id = ? AND is_deleted = 0 AND id > 0"_s),
            restaurant_rows::bind({order.id}, rid));
        if (live.isEmpty())
            continue;
        QSet<qint64> mentionedIds;
        QSet<QString> mentionedLocal;
        for (const PosOrderSplit &split : answer.orderSplits.value(order.id)) {
            if (split.id > 0)
                mentionedIds.insert(split.id);
            if (!split.localId.isEmpty())
                mentionedLocal.insert(split.localId);
        }
        const bool unknownThere = std::none_of(live.cbegin(), live.cend(), [&](const PosOrderSplit &split) {
            return mentionedIds.contains(split.id) || mentionedLocal.contains(split.localId);
        });
        if (!unknownThere)
            continue;
        order.splitPerson = here->splitPerson;
        order.splitType = here->splitType;
        order.syncDate = 0;
        kept.insert(order.id);
    }
    return kept;
}

// The orders this terminal keeps a copy of: those opened here (see
// OrdersMerge::noteOpened).
QSet<QString> ordersSeen(DbConnection &db)
{
    QSet<QString> ids;
    const qsizetype prefix = kSeenScope.size() + 1;
    for (const Row &row : db.rawQuery({kSeenScope}, u"SELECT name FROM pos_params WHERE restaurant_id = ?"_s))
        ids.insert(row.value(u"name"_s).toString().mid(prefix));
    return ids;
}

// The copy of each open order opened here that the answer carries, as the
// server holds it and as it is stored here now; a closed order's goes.
void keepSeen(
    DbConnection &db, const QList<PosOrder> &written, const QStringList &kept, const SyncOrders &answer)
{
    const QSet<QString> seen = ordersSeen(db);
    if (seen.isEmpty())
        return;
    for (const PosOrder &order : written) {
        if (!seen.contains(order.id))
            continue;
        const auto lines = answer.orderItems.constFind(order.id);
        if (!isBeforePaid(order.status) || lines == answer.orderItems.constEnd())
            forgetSeen(db, order.id);
        else
            writeSeen(db, order.id, *lines, storedLines(db, order.id));
    }
    // An order kept here holds changes the server has not seen: a line is
    // known here as the server's version, or as before where that has not
    // changed.
    for (const QString &orderId : kept) {
        const auto lines = answer.orderItems.constFind(orderId);
        if (!seen.contains(orderId) || lines == answer.orderItems.constEnd())
            continue;
        const Seen before = readSeen(db, orderId);
        QList<PosOrderItem> here;
        for (const PosOrderItem &line : *lines) {
            const QString key = lineKey(line);
            const auto was = before.server.constFind(key);
            const auto wasHere = before.here.constFind(key);
            here.append(
                was != before.server.constEnd() && wasHere != before.here.constEnd() && sameLine(line, *was)
                    ? *wasHere
                    : line);
        }
        writeSeen(db, orderId, *lines, here);
    }
}

// A card payment whose start answer was lost (the program ended between
// the answer and the recording of its transaction id) is stored here with
// neither transaction id nor code, while the server holds the invoice it made
// for that start under its own id, code and transaction id.
struct LostAnswerMatch
{
    PosInvoice local;
    QString terminal; // where the payment was started
    PosInvoice server;
};

QString terminalTransaction(const PosInvoice &invoice)
{
    if (!invoice.txId.isEmpty())
        return invoice.txId;
    const QString prefix = u"Dojo_"_s;
    return invoice.code.startsWith(prefix) ? invoice.code.mid(prefix.size()) : QString();
}

// Pairs such an attempt with the server's invoice of its start: the card
// invoice of the same order and bill, for the same amount and tips, whose
// transaction this till does not know yet. Only one to one: where two could
// answer the same attempt nothing is paired, and the cashier's word decides
// as before. The merge never settles the attempt on the server's word: the
// pairing gives it the transaction to ask the terminal about.
QList<LostAnswerMatch> matchLostCardAnswers(
    DbConnection &db, const QString &rid, const QList<PosInvoice> &incoming)
{
    QList<LostAnswerMatch> matches;
    // Started or declined and not uploaded, or charged by the cashier's
    // word (recorded or not).
    const QList<Row> lostRows
        = db.rawQuery({rid, enumCode(PosPaymentMethod::card), enumCode(InvoiceStatus::isNew),
                          enumCode(InvoiceStatus::removed), enumCode(InvoiceStatus::paid)},
            u"SELECT * FROM pos_invoice WHERE restaurant_id = ? AND payment_method = ? AND IFNULL(tx_id, '') "
            u"= '' "
            u"AND IFNULL(code, '') = '' AND ((status IN (?, ?) AND sync_date = 1) OR status = ?)"_s);
    if (lostRows.isEmpty())
        return matches;
    QSet<QString> orders;
    for (const Row &row : lostRows)
        orders.insert(row.value(u"order_id"_s).toString());
    QVariantList orderArgs;
    for (const QString &order : std::as_const(orders))
        orderArgs.append(order);
    QSet<QString> knownIds;
    QSet<QString> knownTransactions;
    for (const Row &row : db.rawQuery(orderArgs,
             u"SELECT * FROM pos_invoice WHERE order_id IN ("_s + placeholders(orderArgs.size()) + u")"_s)) {
        const PosInvoice known = PosInvoice::fromJsonDB(row);
        knownIds.insert(known.id);
        const QString transaction = terminalTransaction(known);
        if (!transaction.isEmpty())
            knownTransactions.insert(transaction);
    }
    const auto key = [](const PosInvoice &i) {
        return i.orderId + u'|' + QString::number(i.person) + u'|' + QString::number(qRound64(i.amount * 100))
            + u'|' + QString::number(qRound64(i.tips * 100));
    };
    QHash<QString, QList<const Row *>> attempts;
    for (const Row &row : lostRows)
        attempts[key(PosInvoice::fromJsonDB(row))].append(&row);
    QHash<QString, QList<const PosInvoice *>> answers;
    for (const PosInvoice &invoice : incoming) {
        if (invoice.paymentMethod != PosPaymentMethod::card || !orders.contains(invoice.orderId))
            continue;
        const QString transaction = terminalTransaction(invoice);
        if (transaction.isEmpty() || knownIds.contains(invoice.id) || knownTransactions.contains(transaction))
            continue;
        answers[key(invoice)].append(&invoice);
    }
    for (auto it = attempts.cbegin(); it != attempts.cend(); ++it) {
        const QList<const PosInvoice *> found = answers.value(it.key());
        if (it->size() != 1 || found.size() != 1)
            continue;
        const Row &row = *it->first();
        matches.append({PosInvoice::fromJsonDB(row), row.value(u"dojo_pay_id"_s).toString(), *found.first()});
    }
    return matches;
}

// Joins the attempt and the server's invoice of its start into one invoice
// under the server's id, code and transaction, as a start answered in time
// is stored: the charge counts once, here and on the server.
void joinLostCardAnswer(DbConnection &db, const QString &rid, const LostAnswerMatch &match)
{
    const PosInvoice &local = match.local;
    PosInvoice joined = local;
    joined.id = match.server.id;
    joined.code = match.server.code;
    joined.txId = match.server.txId.isEmpty() ? terminalTransaction(match.server) : match.server.txId;
    joined.restaurantId = rid;
    if (local.syncDate == 1) {
        // Never uploaded: the attempt simply takes the server's identity and
        // keeps its own state. Still open, the terminal is asked about it
        // now; a decline the cashier gave is uploaded, as any decline of a
        // transaction the server knows.
        db.rawDelete(u"DELETE FROM pos_invoice WHERE id = ?"_s, {local.id});
        if (local.status == InvoiceStatus::removed)
            joined.syncDate = 0;
    } else {
        // A charge recorded on the cashier's word and uploaded under this
        // till's id: the server's invoice of the transaction becomes the
        // charge, and this till's copy is withdrawn, here and there.
        joined.syncDate = 0;
        db.rawUpdate(u"UPDATE pos_invoice SET status = ?, sync_date = 0 WHERE id = ?"_s,
            {enumCode(InvoiceStatus::removed), local.id});
    }
    db.insert(u"pos_invoice"_s, joined.toJsonDB());
    db.rawUpdate(u"UPDATE pos_invoice SET dojo_pay_id = ? WHERE id = ?"_s, {match.terminal, joined.id});
    db.rawUpdate(u"UPDATE pos_invoice_item SET invoice_id = ? WHERE invoice_id = ?"_s, {joined.id, local.id});
}

class Steps
{
public:
    explicit Steps(const std::function<void(const QString &)> &hook)
        : _hook(hook)
    { }
    void operator()(const QString &name) const
    {
        if (_hook)
            _hook(name);
    }

private:
    const std::function<void(const QString &)> &_hook;
};

// The stored notices of one restaurant, oldest first, with the names of
// their rows. A notice written before notices named their restaurant
// belongs to the restaurant of its order.
QList<std::pair<QString, OrdersMerge::TwoTillLine>> storedTwoTillLines(
    DbConnection &db, const QString &restaurantId)
{
    QList<std::pair<QString, OrdersMerge::TwoTillLine>> notices;
    for (const Row &row : db.rawQuery({QString::fromUtf16(OrdersMerge::kTwoTillScope)},
             u"SELECT name, value FROM pos_params WHERE restaurant_id = ? ORDER BY rowid"_s)) {
        JsonObject value;
        try {
            value = json::parseObject(row.value(u"value"_s).toString().toUtf8());
        } catch (const std::exception &) {
            continue; // an unreadable notice is not shown
        }
        const QString orderId = value.value(u"order_id"_s).toString();
        QString owner = value.value(u"restaurant_id"_s).toString();
        if (!value.contains(u"restaurant_id"_s)) {
            const QList<Row> order
                = db.rawQuery({orderId}, u"SELECT restaurant_id FROM pos_order WHERE id = ?"_s);
            if (order.isEmpty())
                continue;
            owner = order.first().value(u"restaurant_id"_s).toString();
        }
        if (owner != restaurantId)
            continue;
        notices.append({row.value(u"name"_s).toString(),
            {.orderId = orderId,
                .orderCode = value.value(u"code"_s).toString(),
                .lineId = value.value(u"local_id"_s).toString(),
                .lineName = value.value(u"name"_s).toString()}});
    }
    return notices;
}

} // namespace

QList<OrdersMerge::TwoTillLine> OrdersMerge::twoTillLines(DbConnection &db, const QString &restaurantId)
{
    QList<TwoTillLine> notices;
    for (auto &[name, notice] : storedTwoTillLines(db, restaurantId))
        notices.append(std::move(notice));
    return notices;
}

void OrdersMerge::noteOpened(DbConnection &db, const QString &orderId)
{
    const QList<Row> order
        = db.rawQuery({orderId}, u"SELECT sync_date FROM pos_order WHERE id = ? AND sync_date > 0"_s);
    if (order.isEmpty()
        || !db.rawQuery({seenName(orderId), kSeenScope},
                  u"SELECT name FROM pos_params WHERE name = ? AND restaurant_id = ?"_s)
                .isEmpty())
        return;
    const QList<PosOrderItem> lines = storedLines(db, orderId);
    writeSeen(db, orderId, lines, lines);
}

void OrdersMerge::forgetTwoTillLines(DbConnection &db, const QString &restaurantId)
{
    for (const auto &[name, notice] : storedTwoTillLines(db, restaurantId)) {
        db.rawDelete(u"DELETE FROM pos_params WHERE name = ? AND restaurant_id = ?"_s,
            {name, QString::fromUtf16(kTwoTillScope)});
    }
}

namespace {

QSet<QString> ordersOfAnother(DbConnection &db, const QString &rid, const QList<PosOrder> &orders)
{
    QSet<QString> out;
    for (qsizetype start = 0; start < orders.size(); start += DbMerge::kLookupChunk) {
        QVariantList args {rid};
        for (qsizetype i = start; i < std::min(orders.size(), start + DbMerge::kLookupChunk); ++i)
            args.append(orders.at(i).id);
        const QList<Row> found = db.rawQuery(args,
            u"SELECT id FROM pos_order WHERE restaurant_id IS NOT NULL AND restaurant_id <> '' "
            u"AND restaurant_id <> ? AND id IN ("_s
                + placeholders(args.size() - 1) + u")"_s);
        for (const Row &row : found)
            out.insert(row.value(u"id"_s).toString());
    }
    if (!out.isEmpty())
        logi(u"SyncProvider mergeOrders: "_s + QString::number(out.size())
            + u" orders left out, their id held by another restaurant's order"_s);
    return out;
}

// ---- The order row between terminals ----
//
// The server keeps the whole row an upload carries, so a terminal sends
// every column of an order it changed, also those it did not touch. Beside
// the row of each open order the server knows, a terminal therefore keeps
// the row as the server last sent it (the received copy, in the device's own
// parameter table, never uploaded). A column whose value here differs from
// that copy was changed on this terminal; one that equals it was not.
// Which column follows which rule:
// - id, restaurant_id and sync_date are this terminal's own bookkeeping and
//   never taken from another side;
// - every other column of an order changed here (saved after its upload was
//   read, or held by the order engine) keeps this terminal's value where
//   this terminal changed it and takes the server's where it did not: a
//   comment typed here stays, another terminal's payment, guest count or
//   kitchen status comes in. Without a copy (an order the server never
//   sent) the row stays this terminal's;
// - an order not changed here takes the server's row, but a status moved on
//   here (paid, closed, cancelled, removed) is not taken back (to open, or
//   from closed to paid) by a row whose terminal did not change it: the
//   order's stored lines and paid invoices decide. With a line asking for
//   more money than before, or less money received (a refund), or, for an
//   order closed here, more money received, the order takes the row's
//   status; otherwise the row came from a terminal that had not yet
//   received the payment or the close, and the columns that moved the order
//   on are kept here and sent again, so the server and every terminal agree
//   within a round or two.
const QString kReceivedScope = QStringLiteral("order_row_received");

QString receivedName(const QString &rid, const QString &orderId)
{
    return kReceivedScope + u':' + rid + u':' + orderId;
}

std::optional<PosOrder> readReceived(DbConnection &db, const QString &rid, const QString &orderId)
{
    const QList<Row> found = db.rawQuery({receivedName(rid, orderId), kReceivedScope},
        u"SELECT value FROM pos_params WHERE name = ? AND restaurant_id = ?"_s);
    if (found.isEmpty())
        return std::nullopt;
    try {
        return PosOrder::fromJson(json::parseObject(found.first().value(u"value"_s).toString().toUtf8()));
    } catch (const std::exception &) {
        // Unreadable, it is as none: the row stays this terminal's.
        return std::nullopt;
    }
}

// The copy follows every answer; a paid or closed order's goes, as the
// orders changed once they have moved on are few. Orders held by another
// restaurant are left out.
void keepReceived(
    DbConnection &db, const QString &rid, const QList<PosOrder> &orders, const QSet<QString> &ofAnother)
{
    QVariantList gone;
    for (const PosOrder &order : orders) {
        if (ofAnother.contains(order.id))
            continue;
        if (!isBeforePaid(order.status)) {
            gone.append(receivedName(rid, order.id));
            continue;
        }
        db.rawUpdate(
            u"INSERT OR REPLACE INTO pos_params (name, restaurant_id, type, value) VALUES (?, ?, 0, ?)"_s,
            {receivedName(rid, order.id), kReceivedScope,
                QString::fromUtf8(json::serialize(order.toJson()))});
    }
    for (qsizetype start = 0; start < gone.size(); start += DbMerge::kLookupChunk) {
        const QVariantList names = gone.mid(start, DbMerge::kLookupChunk);
        db.rawDelete(u"DELETE FROM pos_params WHERE restaurant_id = ? AND name IN ("_s
                + placeholders(names.size()) + u")"_s,
            QVariantList {kReceivedScope} + names);
    }
}

bool ownColumn(const QString &column)
{
    return column == u"id" || column == u"restaurant_id" || column == u"sync_date";
}

std::optional<PosOrder> storedOrder(DbConnection &db, const QString &rid, const QString &orderId)
{
    const QList<Row> found = db.rawQuery(restaurant_rows::keyArgs(orderId, rid),
        u"SELECT * FROM pos_order"_s + restaurant_rows::whereKey(u"id"_s));
    if (found.isEmpty())
        return std::nullopt;
    return PosOrder::fromJsonDB(found.first());
}

void writeColumns(DbConnection &db, const QString &rid, const QString &orderId, const QStringList &columns,
    const QVariantList &values, bool toUpload)
{
    if (columns.isEmpty())
        return;
    QString sets;
    for (const QString &column : columns)
        sets += (sets.isEmpty() ? QString() : u", "_s) + column + u" = ?"_s;
    if (toUpload)
        sets += u", sync_date = 0"_s;
    db.rawUpdate(u"UPDATE pos_order SET "_s + sets + restaurant_rows::whereKey(u"id"_s),
        values + restaurant_rows::keyArgs(orderId, rid));
}

// An order changed here: the columns another terminal changed and this one
// did not come from the server's row. The order stays to be uploaded.
// Answers the status the order had here when the server's row moves it on
// (another terminal paid or closed it), to be weighed once its lines are
// joined (see keepOwnOpen).
std::optional<OrderStatus> takeOthersColumns(DbConnection &db, const QString &rid, const PosOrder &there)
{
    const std::optional<PosOrder> received = readReceived(db, rid, there.id);
    if (!received)
        return std::nullopt;
    const std::optional<PosOrder> here = storedOrder(db, rid, there.id);
    if (!here)
        return std::nullopt;
    const QStringList &columns = PosOrder::dbColumns();
    const QVariantList hereValues = here->toDbValues();
    const QVariantList wasValues = received->toDbValues();
    const QVariantList thereValues = there.toDbValues();
    QStringList taken;
    QVariantList values;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (ownColumn(columns.at(i)) || hereValues.at(i) != wasValues.at(i)
            || hereValues.at(i) == thereValues.at(i))
            continue;
        taken.append(columns.at(i));
        values.append(thereValues.at(i));
    }
    writeColumns(db, rid, there.id, taken, values, false);
    if (taken.contains(u"status"_s) && isBeforePaid(here->status) && !isBeforePaid(there.status))
        return here->status;
    return std::nullopt;
}

// What a line asks for, in cents.
qint64 owedCents(const PosOrderItem &line)
{
    return OrderMoney::centsOf(line.price * double(line.quantity)) - OrderMoney::centsOf(line.discount)
        - OrderMoney::centsOf(line.discountPromo);
}

// What decides whether a paid or closed order opens again: the lines that
// ask for money and what its paid invoices received.
struct MoneyState
{
    QSet<QString> owing;
    qint64 owingCents = 0;
    qint64 paidCents = 0;
};

MoneyState moneyState(DbConnection &db, const QString &rid, const QString &orderId)
{
    MoneyState state;
    for (const PosOrderItem &line : storedLines(db, orderId)) {
        if (!owes(line))
            continue;
        state.owing.insert(lineKey(line));
        state.owingCents += owedCents(line);
    }
    for (const Row &row : db.rawQuery(restaurant_rows::bind({orderId, enumCode(InvoiceStatus::paid)}, rid),
             u"SELECT amount FROM pos_invoice WHERE "_s
                 + restaurant_rows::within(u"order_id = ? AND status = ?"_s)))
        state.paidCents += OrderMoney::centsOf(row.value(u"amount"_s).toDouble());
    return state;
}

// An order changed here that another terminal's row moved on (paid or
// closed) while this terminal added or raised a line the server does not
// hold: the lines decide, and the order stays open here with what is due,
// as an order paid here opens again for another till's new line.
void keepOwnOpen(
    DbConnection &db, const QString &rid, const QHash<QString, OrderStatus> &orders, const SyncOrders &answer)
{
    for (auto it = orders.constBegin(); it != orders.constEnd(); ++it) {
        QSet<QString> owingThere;
        qint64 owingThereCents = 0;
        for (const PosOrderItem &line : answer.orderItems.value(it.key())) {
            if (!owes(line))
                continue;
            owingThere.insert(lineKey(line));
            owingThereCents += owedCents(line);
        }
        const MoneyState here = moneyState(db, rid, it.key());
        bool moreOwed = here.owingCents > owingThereCents;
        for (const QString &key : here.owing)
            moreOwed = moreOwed || !owingThere.contains(key);
        if (!moreOwed)
            continue;
        writeColumns(db, rid, it.key(), {u"status"_s}, {enumCode(it.value())}, true);
    }
}

// How far an order has moved on: open, paid, or closed (written off,
// cancelled, closed by the server).
int statusRank(OrderStatus status)
{
    if (isBeforePaid(status))
        return 0;
    if (status == OrderStatus::paid || status == OrderStatus::marked || status == OrderStatus::paidSynced)
        return 1;
    return 2;
}

// A stored order moved on here (paid or closed) that the answer's row takes
// back (to open, or from closed to paid), with its lines and money as they
// were before the merge.
struct TakenBack
{
    PosOrder here;
    MoneyState before;
};

QHash<QString, TakenBack> takenBack(DbConnection &db, const QString &rid, const QList<PosOrder> &orders)
{
    QHash<QString, TakenBack> out;
    QList<const PosOrder *> reopened;
    QHash<QString, int> rankThere;
    for (const PosOrder &order : orders) {
        if (statusRank(order.status) < 2) {
            reopened.append(&order);
            rankThere.insert(order.id, statusRank(order.status));
        }
    }
    for (qsizetype start = 0; start < reopened.size(); start += DbMerge::kLookupChunk) {
        QVariantList args;
        for (qsizetype i = start; i < std::min(reopened.size(), start + DbMerge::kLookupChunk); ++i)
            args.append(reopened.at(i)->id);
        args.append({enumCode(OrderStatus::isNew), enumCode(OrderStatus::processed),
            enumCode(OrderStatus::ready2pay)});
        const QList<Row> found = db.rawQuery(restaurant_rows::bind(args, rid),
            u"SELECT * FROM pos_order WHERE "_s
                + restaurant_rows::within(
                    u"id IN ("_s + placeholders(args.size() - 3) + u") AND status NOT IN (?, ?, ?)"_s));
        for (const Row &row : found) {
            const PosOrder here = PosOrder::fromJsonDB(row);
            if (statusRank(here.status) > rankThere.value(here.id))
                out.insert(here.id, {here, moneyState(db, rid, here.id)});
        }
    }
    return out;
}

// The columns that move an order on: its status and what paying or closing
// it writes beside.
const QStringList &settlingColumns()
{
    static const QStringList columns {u"status"_s, u"close_reason"_s, u"payment_method"_s, u"paid_bonus"_s,
        u"invoice_number"_s, u"extended_tba"_s, u"extended_invoice"_s, u"tbai_id"_s, u"tbai_qr_url"_s};
    return columns;
}

// After the answer's lines and invoices are stored: an order whose lines ask
// for no more money and whose paid invoices received no less (nor more, for
// an order closed here) keeps the status it had moved on to, and goes up
// again with it.
int keepSettled(DbConnection &db, const QString &rid, const QHash<QString, TakenBack> &orders)
{
    int kept = 0;
    const QStringList &columns = PosOrder::dbColumns();
    for (const TakenBack &order : orders) {
        const MoneyState now = moneyState(db, rid, order.here.id);
        bool moved = now.owingCents > order.before.owingCents || now.paidCents < order.before.paidCents
            || (statusRank(order.here.status) == 2 && now.paidCents > order.before.paidCents);
        for (const QString &key : now.owing)
            moved = moved || !order.before.owing.contains(key);
        if (moved)
            continue;
        QStringList columnsKept;
        QVariantList values;
        const QVariantList hereValues = order.here.toDbValues();
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const bool kitchenClosed = columns.at(i) == u"status_kitchen"
                && (order.here.statusKitchen == OrderStatusKitchen::processed
                    || order.here.statusKitchen == OrderStatusKitchen::removed);
            if (!settlingColumns().contains(columns.at(i)) && !kitchenClosed)
                continue;
            columnsKept.append(columns.at(i));
            values.append(hereValues.at(i));
        }
        writeColumns(db, rid, order.here.id, columnsKept, values, true);
        ++kept;
    }
    return kept;
}

} // namespace

const QStringList &OrdersMerge::steps()
{
    static const QStringList names {u"cash_shifts"_s, u"user_shifts"_s, u"orders"_s, u"order_items"_s,
        u"order_splits"_s, u"invoices"_s, u"clients"_s, u"client_address"_s, u"users"_s, u"transactions"_s,
        u"reservations"_s, u"notifications"_s, u"closed_shifts"_s, u"sync"_s};
    return names;
}

OrdersMerge::Result OrdersMerge::run(DbConnection &db, const Input &in)
{
    Result result;
    const Steps step(in.stepHook);
    const QString &rid = in.restaurantId;
    const qint64 d = in.syncDate;
    const SyncOrders &answer = in.answer;
    const SyncOrders &sent = in.sent;

    // 1-2: cash shifts
    step(u"cash_shifts"_s);
    const Settlement<PosCashShift> cash
        = settle(readNow<PosCashShift>(db, pendingSql(u"pos_cash_shift"_s), {rid}), sent.cashShifts,
            answer.cashShifts, &cashShiftKeys);
    result.keptRows += cash.kept;
    deleteSettled(db, u"pos_cash_shift"_s, rid, u"lid"_s, cash.settled, [](const PosCashShift &s) {
        return std::pair {s.id, s.lid};
    });
    QList<PosCashShift> cashIn = cash.incoming;
    for (PosCashShift &shift : cashIn) {
        shift.restaurantId = rid;
        shift.syncDate = d;
    }
    DbMerge::updateList(db, u"pos_cash_shift"_s, u"lid"_s, qint64(0), QString(), tableOf(cashIn), rid);

    // 3-4: waiter shifts
    step(u"user_shifts"_s);
    const Settlement<PosUserShift> shifts
        = settle(readNow<PosUserShift>(db, pendingSql(u"pos_user_shift"_s), {rid}), sent.userShifts,
            answer.userShifts, &userShiftKeys);
    result.keptRows += shifts.kept;
    if (!shifts.settled.isEmpty()) {
        QVariantList lids;
        for (const PosUserShift &shift : shifts.settled)
            lids.append(shift.lid);
        db.rawDelete(u"DELETE FROM pos_user_shift WHERE restaurant_id = ? AND lid IN ("_s
                + placeholders(lids.size()) + u")"_s,
            QVariantList {rid} + lids);
    }
    QList<PosUserShift> shiftsIn = shifts.incoming;
    for (PosUserShift &shift : shiftsIn) {
        shift.lid = newTimeUuid();
        shift.syncDate = d;
    }
    DbMerge::updateList(db, u"pos_user_shift"_s, u"id"_s, qint64(0), qint64(0), tableOf(shiftsIn), rid);

    if (!in.courier) {
        // 7: orders. An order counts as changed here when its row, its lines
        // or its splits differ from what was uploaded.
        step(u"orders"_s);
        // Read by position: most orders are stored as uploaded, which is
        // settled by comparing values, without building a row per record.
        const DbRows pendingOrders = DbRows::read(db, {rid}, pendingSql(u"pos_order"_s));
        Children linesNow;
        Children splitsNow;
        if (pendingOrders.size() > 0) {
            const QString ofPending
                = u"order_id IN (SELECT id FROM pos_order WHERE restaurant_id = ? AND sync_date = 0)"_s;
            linesNow
                = Children(DbRows::read(db, {rid}, u"SELECT * FROM pos_order_item WHERE "_s + ofPending));
            splitsNow = Children(DbRows::read(db, {rid},
                u"SELECT * FROM pos_order_split WHERE "_s + ofPending
                    + u" AND (is_deleted = 0 OR id > 0)"_s));
        }
        QHash<QString, const PosOrder *> sentOrders;
        sentOrders.reserve(sent.orders.size());
        for (const PosOrder &order : sent.orders)
            sentOrders.insert(order.id, &order);
        QSet<QString> changedOrders;
        const UploadedRows *uploadedRows = sent.uploaded.rows.get();
        const qsizetype orderIdAt = pendingOrders.column(u"id"_s);
        for (qsizetype i = 0; i < pendingOrders.size(); ++i) {
            const QVariant storedId = orderIdAt < 0 ? QVariant() : pendingOrders.values.at(i).at(orderIdAt);
            const QString id = storedId.typeId() == QMetaType::QString
                ? storedId.toString()
                : PosOrder::fromJsonDB(pendingOrders.row(i)).id;
            const PosOrder *uploaded = sentOrders.value(id);
            if (!uploaded) {
                changedOrders.insert(id);
                continue;
            }
            if (orderAsRead(uploadedRows, id, pendingOrders, i, linesNow, splitsNow))
                continue;
            if (!storedIs<PosOrder>(pendingOrders.row(i), uploaded->toJsonDB())
                || !sameChildren(linesNow.of(id), sent.orderItems.value(id))
                || !sameChildren(splitsNow.of(id), sent.orderSplits.value(id)))
                changedOrders.insert(id);
        }

        QList<PosOrder> orders;
        QList<PosOrder> settledOpen; // being edited, on the server as uploaded
        QSet<QString> leftAlone = in.skipOrders;
        QStringList joining; // kept here, with the lines of other tills joined
        QHash<QString, OrderStatus> movedOnThere; // kept here, paid or closed by another terminal
        // An order id held here by another restaurant's order: neither that
        // order nor its lines, splits and invoices are touched.
        const QSet<QString> ofAnother = ordersOfAnother(db, rid, answer.orders);
        leftAlone.unite(ofAnother);
        for (PosOrder order : answer.orders) {
            if (ofAnother.contains(order.id))
                continue;
            if (in.skipOrders.contains(order.id)) {
                // The order keeps its local state while it is being edited,
                // but one stored exactly as this round uploaded it is on the
                // server: it is marked sent, or the next round would send it
                // again. No later answer brings it back then, so the server's
                // ids of its lines and splits are taken from this one, and
                // its copy of the server's lines follows.
                if (sentOrders.contains(order.id) && !changedOrders.contains(order.id)) {
                    db.rawUpdate(u"UPDATE pos_order SET sync_date = ? WHERE id = ? AND sync_date = 0"_s,
                        {d, order.id});
                    takeServerIds(db, u"pos_order_item"_s, order.id, answer.orderItems.value(order.id));
                    takeServerIds(db, u"pos_order_split"_s, order.id, answer.orderSplits.value(order.id));
                    settledOpen.append(order);
                    continue;
                }
                // Otherwise what this till saves of it goes up with every
                // line stored here, and the server keeps only the lines an
                // upload carries: another till's lines the answer brings
                // (added after an edit lock ran out, say) join it now, as
                // for an order kept here. The engine writes line by line and
                // reloads the open order from here when this round's mark
                // comes, so its next save neither drops them nor sends
                // anything again; its own lines and changes stay as they are.
                if (changedOrders.contains(order.id))
                    result.keptOrders.append(order.id);
                if (const std::optional<OrderStatus> was = takeOthersColumns(db, rid, order))
                    movedOnThere.insert(order.id, *was);
                joining.append(order.id);
                continue;
            }
            if (changedOrders.contains(order.id)) {
                result.keptOrders.append(order.id);
                leftAlone.insert(order.id);
                if (const std::optional<OrderStatus> was = takeOthersColumns(db, rid, order))
                    movedOnThere.insert(order.id, *was);
                joining.append(order.id);
                continue;
            }
            order.syncDate = d;
            order.restaurantId = rid;
            orders.append(order);
        }
        const QSet<QString> splitsKept = keepUnknownSplits(db, rid, orders, answer);
        const QHash<QString, TakenBack> back = takenBack(db, rid, orders);
        DbMerge::updateList(db, u"pos_order"_s, u"id"_s, QString(), QString(), tableOf(orders), rid);
        keepReceived(db, rid, answer.orders, ofAnother);

        // 8: lines, all orders' in one pass, then each order's other lines go
        // (lines the server has not seen yet stay while the order is open).
        step(u"order_items"_s);
        DbRows lineRows;
        lineRows.columns = PosOrderItem::dbColumns();
        const qsizetype restaurantAt = lineRows.column(kRestaurantIdColumn);
        QList<std::pair<const PosOrder *, qsizetype>> lineCounts;
        for (const PosOrder &order : orders) {
            const auto items = answer.orderItems.constFind(order.id);
            if (items == answer.orderItems.constEnd())
                continue;
            // The row of each line as it is, with this restaurant: no copy
            // of the line on the way.
            for (const PosOrderItem &line : *items) {
                QVariantList values = line.toDbValues();
                if (restaurantAt >= 0)
                    values[restaurantAt] = rid;
                lineRows.values.append(std::move(values));
            }
            lineCounts.append({&order, items->size()});
        }
        const QVariantList lineIds = DbMerge::updateList(
            db, u"pos_order_item"_s, u"local_id"_s, qint64(0), kZeroUuidText, lineRows, rid);
        qsizetype at = 0;
        for (const auto &[order, count] : lineCounts) {
            const QVariantList ids = lineIds.mid(at, count);
            at += count;
            db.rawDelete(u"DELETE FROM pos_order_item WHERE order_id = ? AND id NOT IN ("_s
                    + placeholders(ids.size()) + u")"_s
                    + (isBeforePaid(order->status) ? u" AND id <> 0"_s : QString()),
                QVariantList {order->id} + ids);
        }

        QHash<QString, QString> codes;
        for (const PosOrder &order : answer.orders)
            codes.insert(order.id, order.code);
        joinOthersEdits(db, rid, joining, codes, answer, in.sent, result);
        keepOwnOpen(db, rid, movedOnThere, answer);
        keepSeen(db, orders + settledOpen, joining, answer);
        markPrintedParts(db, rid, orders);

        // 9: splits
        step(u"order_splits"_s);
        QList<PosOrderSplit> splitRecords;
        QList<std::pair<QString, qsizetype>> splitCounts;
        for (const PosOrder &order : orders) {
            if (splitsKept.contains(order.id))
                continue;
            const auto splits = answer.orderSplits.constFind(order.id);
            if (splits == answer.orderSplits.constEnd()) {
                db.rawDelete(u"DELETE FROM pos_order_split WHERE order_id = ?"_s, {order.id});
                continue;
            }
            for (PosOrderSplit split : *splits) {
                split.restaurantId = rid;
                splitRecords.append(std::move(split));
            }
            splitCounts.append({order.id, splits->size()});
        }
        const QVariantList splitIds = DbMerge::updateList(
            db, u"pos_order_split"_s, u"local_id"_s, qint64(0), kZeroUuidText, tableOf(splitRecords), rid);
        at = 0;
        for (const auto &[orderId, count] : splitCounts) {
            const QVariantList ids = splitIds.mid(at, count);
            at += count;
            db.rawDelete(u"DELETE FROM pos_order_split WHERE order_id = ? AND id NOT IN ("_s
                    + placeholders(ids.size()) + u")"_s,
                QVariantList {orderId} + ids);
        }
        joinOthersSplits(db, rid, joining, answer, in.sent, result);

        // 10: invoices (those of orders left alone stay as they are)
        step(u"invoices"_s);
        const QList<PosInvoice> pendingInvoices
            = readNow<PosInvoice>(db, pendingSql(u"pos_invoice"_s), {rid});
        QHash<QString, QList<Row>> invoiceLinesNow;
        if (!pendingInvoices.isEmpty()) {
            invoiceLinesNow
                = byParent(readNow<PosInvoiceItem>(db,
                               u"SELECT * FROM pos_invoice_item WHERE invoice_id IN (SELECT id FROM "
                               u"pos_invoice WHERE restaurant_id = ? AND sync_date = 0)"_s,
                               {rid}),
                    &PosInvoiceItem::invoiceId);
        }
        QSet<QString> pendingInvoiceIds;
        for (const PosInvoice &invoice : pendingInvoices)
            pendingInvoiceIds.insert(invoice.id);
        const QSet<QString> changedInvoices = changedKeys(
            pendingInvoices, sent.invoices, &invoiceKeys, [&](const PosInvoice &now, const PosInvoice &up) {
                return now.toJsonDB() == up.toJsonDB()
                    && sameRows(invoiceLinesNow.value(now.id), rowsOf(up.invoiceItems));
            });
        // This terminal's own card payments the terminal has not settled in
        // a recorded payment (started, declined, or approved and waiting to
        // be recorded) keep their local state: the server's copy of one says
        // nothing about what the card terminal did.
        QSet<QString> ownCardAttempts;
        for (const PosInvoice &own :
            readNow<PosInvoice>(db,
                u"SELECT * FROM pos_invoice WHERE restaurant_id = ? AND payment_method = ? AND sync_date = 1"_s,
                {rid, enumCode(PosPaymentMethod::card)}))
            ownCardAttempts.insert(own.id);
        const QList<LostAnswerMatch> lostAnswers = matchLostCardAnswers(db, rid, answer.invoices);
        QSet<QString> matchedServerInvoices;
        for (const LostAnswerMatch &match : lostAnswers)
            matchedServerInvoices.insert(match.server.id);
        for (PosInvoice invoice : answer.invoices) {
            // Written below, as the attempt it answers.
            if (matchedServerInvoices.contains(invoice.id)) {
                ++result.keptRows;
                continue;
            }
            if (ownCardAttempts.contains(invoice.id)) {
                ++result.keptRows;
                continue;
            }
            if (ofAnother.contains(invoice.orderId))
                continue;
            if (leftAlone.contains(invoice.orderId) && pendingInvoiceIds.contains(invoice.id)) {
                // The order keeps its local state, but an invoice the server
                // took exactly as it is here is on the server: it is marked
                // sent, or the next round would send the payment again.
                // Another till's invoice of the order (a payment taken there)
                // is stored as for any order: dropped, this till would show
                // the order as due, and no later answer brings it again.
                if (!changedInvoices.contains(invoice.id)) {
                    db.rawUpdate(u"UPDATE pos_invoice SET sync_date = ? WHERE id = ? AND sync_date = 0"_s,
                        {d, invoice.id});
                }
                continue;
            }
            if (changedInvoices.contains(invoice.id)) {
                ++result.keptRows;
                continue;
            }
            invoice.syncDate = d;
            invoice.restaurantId = rid;
            db.insert(u"pos_invoice"_s, invoice.toJsonDB());
            if (invoice.invoiceItems.isEmpty())
                continue;
            db.rawDelete(u"DELETE FROM pos_invoice_item WHERE invoice_id = ?"_s, {invoice.id});
            for (const PosInvoiceItem &line : invoice.invoiceItems)
                db.insert(u"pos_invoice_item"_s, line.toJsonDB());
        }
        // After the answer's own rows, so that an echo of a recorded charge
        // in the same answer cannot undo it.
        for (const LostAnswerMatch &match : lostAnswers)
            joinLostCardAnswer(db, rid, match);
        result.linkedCardAttempts = int(lostAnswers.size());
        // Once the order's lines and invoices are those of the answer.
        result.keptSettled = keepSettled(db, rid, back);

        // 11: customers
        step(u"clients"_s);
        {
            const QSet<QString> changed
                = changedKeys(readNow<PosClient>(db, pendingSql(u"pos_client"_s), {rid}), sent.clients,
                    &clientKeys, &sameRow<PosClient>);
            for (PosClient client : answer.clients) {
                if (anyIn(clientKeys(client), changed)) {
                    ++result.keptRows;
                    continue;
                }
                client.syncDate = d;
                // Kept as a row of this restaurant: the key names it.
                if (client.restaurantId.isEmpty())
                    client.restaurantId = rid;
                db.insert(u"pos_client"_s, client.toJsonDB());
            }
        }

        // 12: customer addresses
        step(u"client_address"_s);
        {
            const QSet<QString> changed
                = changedKeys(readNow<PosClientAddress>(db, pendingSql(u"pos_client_address"_s), {rid}),
                    sent.clientAddress, &addressKeys, &sameRow<PosClientAddress>);
            QList<PosClientAddress> addresses;
            for (PosClientAddress address : answer.clientAddress) {
                if (anyIn(addressKeys(address), changed)) {
                    ++result.keptRows;
                    continue;
                }
                address.restaurantId = rid;
                address.syncDate = d;
                addresses.append(address);
            }
            DbMerge::updateList(
                db, u"pos_client_address"_s, u"sync_id"_s, qint64(0), QString(), tableOf(addresses), rid);
        }

        // 13: staff and the PINs of their stored sessions
        step(u"users"_s);
        {
            const QSet<QString> changed
                = changedKeys(readNow<PosUser>(db, u"SELECT * FROM pos_user WHERE sync_date = 0"_s, {}),
                    sent.users, &userKeys, &sameRow<PosUser>);
            for (PosUser user : answer.users) {
                if (changed.contains(user.id)) {
                    ++result.keptRows;
                    continue;
                }
                user.syncDate = d;
                result.usersWritten.append(user);
            }
            DbMerge::updateList(
                db, u"pos_user"_s, u"id"_s, QString(), QString(), tableOf(result.usersWritten));
            for (const PosUser &user : std::as_const(result.usersWritten))
                db.rawUpdate(u"UPDATE pos_session SET pin = ? WHERE id = ?"_s, {user.pin, user.id});
        }

        // 14: cash movements: the sent ones still as sent get the mark once
        // the answer brings them back (the server has them then); one it
        // does not bring back goes up again. The answer's own movements are
        // not stored.
        step(u"transactions"_s);
        if (!sent.transactions.isEmpty()) {
            const QSet<QString> changed = changedKeys(
                readNow<PosFinanceTransaction>(db, pendingSql(u"pos_finance_transaction"_s), {rid}),
                sent.transactions, &moveKeys, &sameRow<PosFinanceTransaction>);
            QSet<QString> answered;
            for (const PosFinanceTransaction &move : answer.transactions)
                answered.insert(move.localId);
            QVariantList lids;
            for (const PosFinanceTransaction &move : sent.transactions) {
                if (changed.contains(move.localId))
                    ++result.keptRows;
                else if (answered.contains(move.localId))
                    lids.append(move.localId);
            }
            if (!lids.isEmpty())
                db.rawUpdate(u"UPDATE pos_finance_transaction SET sync_date = ? WHERE restaurant_id = ? "
                             u"AND local_id IN ("_s
                        + placeholders(lids.size()) + u")"_s,
                    QVariantList {d, rid} + lids);
        }

        // 15: reservations
        step(u"reservations"_s);
        result.reservationsTouched = !sent.reservations.isEmpty() || !answer.reservations.isEmpty();
        const Settlement<PosReservation> reservations = settle(
            readNow<PosReservation>(db, pendingSql(u"pos_reservation"_s, u"AND status > -1 "_s), {rid}),
            sent.reservations, answer.reservations, &reservationKeys);
        result.keptRows += reservations.kept;
        deleteSettled(
            db, u"pos_reservation"_s, rid, u"local_id"_s, reservations.settled, [](const PosReservation &r) {
                return std::pair {r.id, r.localId};
            });
        QList<PosReservation> reservationsIn = reservations.incoming;
        for (PosReservation &reservation : reservationsIn) {
            reservation.endDate = reservation.endDateFor(in.now);
            reservation.syncDate = d;
        }
        DbMerge::updateList(
            db, u"pos_reservation"_s, u"id"_s, qint64(0), qint64(0), tableOf(reservationsIn), rid);

        // 16: notifications
        step(u"notifications"_s);
        if (!answer.notifications.isEmpty()) {
            QVariantList deleted;
            for (const PosNotification &n : answer.notifications) {
                if (n.isDeleted)
                    deleted.append(n.id);
                else
                    result.notificationsAdded.append(n);
            }
            if (!deleted.isEmpty()) {
                // Only this restaurant's: another's may carry the same id.
                const QString withdrawn = u"SELECT id FROM pos_notification WHERE "_s
                    + restaurant_rows::within(u"id IN ("_s + placeholders(deleted.size()) + u")"_s);
                db.rawDelete(u"DELETE FROM pos_notification_read WHERE "_s
                        + restaurant_rows::within(u"notification_id IN ("_s + withdrawn + u")"_s),
                    restaurant_rows::bind(restaurant_rows::bind(deleted, rid), rid));
                db.rawDelete(u"DELETE FROM pos_notification WHERE "_s
                        + restaurant_rows::within(u"id IN ("_s + placeholders(deleted.size()) + u")"_s),
                    restaurant_rows::bind(deleted, rid));
            }
            DbMerge::updateList(db, u"pos_notification"_s, u"id"_s, qint64(0), qint64(0),
                tableOf(result.notificationsAdded), rid);
            result.recountDue = true;
        }
    }

    // 18-19: the shifts' stream and the notifications of closed cash shifts
    step(u"closed_shifts"_s);
    result.shiftsTouched
        = !answer.cashShifts.isEmpty() || !sent.cashShifts.isEmpty() || !answer.userShifts.isEmpty();
    for (const PosCashShift &shift : cashIn) {
        if (shift.isOpen)
            continue;
        db.rawDelete(u"DELETE FROM pos_notification WHERE restaurant_id = ? AND event_date <= ?"_s,
            {rid, shift.endDate});
        result.recountDue = true;
    }

    // 21: the record of the run
    step(u"sync"_s);
    if (in.reuse) {
        result.record = *in.reuse;
        result.record.syncDate = d;
        sync_marks::store(db, result.record);
    } else {
        result.record = in.fresh;
        result.record.id = sync_marks::store(db, result.record);
        result.newRecord = true;
    }
    return result;
}

} // namespace quelby

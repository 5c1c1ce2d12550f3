// Outside-channel actions, the chosen action's request and the hand-over of a
// local order to an outside delivery service.
#include "models/api/order_action_request.h"
#include "models/api/order_external_actions.h"
#include "models/api/order_to_external_request.h"

#include "json_checks.h"
#include "json_text.h"
#include "run_task.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

#include <stdexcept>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Input as well as expected output in actionsReadAndWrite, so it has to survive a read and a write
// unchanged. That is why delayMinutes stands here as 20.0: number keys are written back as reals,
// as the second offer there shows, whose 30 comes out as 30.0.
const QByteArray kAction
    = "{\"token\":\"tk-1\",\"callToAction\":\"Ready in 20 min\",\"color\":\"#0a0\",\"actionType\":\"ACCEPT\","
      "\"orderType\":\"DELIVERY\",\"executionTime\":\"2024-12-25T13:45:00Z\",\"businessCost\":1.5,"
      "\"delayMinutes\":20.0,\"pickupTime\":\"14:05\",\"transportType\":\"bike\"}";

// Goes through the JSON reader rather than setting members by hand, so the token is "tk-1"
// whatever the type. The rows of requestOfAnAction therefore differ in the action type alone.
OrderAction action(const QString &type)
{
    OrderAction out = OrderAction::fromJson(json::parseObject(kAction));
    out.actionType = type;
    return out;
}

// The stored tables in a private in-memory database, read through the query
// the request is given, as the local store would run it.
class StoredRows
{
public:
    // Qt registers connections by name for the whole process, and adding a name twice replaces the
    // earlier connection. The random UUID keeps two StoredRows objects apart.
    StoredRows()
        : _connection(u"stored_rows_"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, _connection);
        // An in-memory SQLite database belongs to its connection and vanishes when that closes, so
        // the other methods must look up this same connection by name instead of opening a new
        // one.
        db.setDatabaseName(u":memory:"_s);
        db.open();
    }
    ~StoredRows()
    {
        // The handle is a temporary that dies at the end of this statement. removeDatabase must
        // come after that, because Qt warns and leaves queries unusable when a connection is
        // removed while a handle to it still exists.
        QSqlDatabase::database(_connection).close();
        QSqlDatabase::removeDatabase(_connection);
    }
    // A copy would share the connection name, and the first of the two destroyed would drop the
    // database under the other.
    StoredRows(const StoredRows &) = delete;
    StoredRows &operator=(const StoredRows &) = delete;

    // Stores the entity's row; the table takes the columns of its first row.
    void store(const QString &table, const PosModel &entity)
    {
        // The stored form supplies both the column names and the values. The insert below relies
        // on keys() and values() giving them in the same order.
        const Row row = entity.toJsonDB();
        QSqlDatabase db = QSqlDatabase::database(_connection);
        // The columns are declared without types, so SQLite applies no conversion and a bound
        // integer, real or text comes back as it was stored. A later row may leave out columns,
        // which then read as NULL, but a column the first row lacked makes the insert fail.
        if (!db.tables().contains(table))
            exec(u"CREATE TABLE %1 (%2)"_s.arg(table, row.keys().join(u", "_s)), {});
        // One placeholder per column: a row with columns a, b and c gives "INSERT INTO t (a, b, c)
        // VALUES (?, ?, ?)". Binding the values keeps quotes in the data from ending the SQL text.
        QStringList marks;
        for (qsizetype i = 0; i < row.size(); ++i)
            marks.append(u"?"_s);
        exec(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, row.keys().join(u", "_s), marks.join(u", "_s)),
            row.values());
    }

    // The calls made, one "table | where | args | order" text each.
    QStringList calls;
    // Fails the call to this table.
    QString failing;

    // The returned function keeps a pointer to this object, which must outlive it. It is also a
    // coroutine whose captures live in the function object and not in the coroutine frame, so that
    // object has to last until the task is done; the tests pass it as a temporary inside the
    // runTask call, which is long enough.
    RowQuery query()
    {
        return [this](const QString &table, const QString &where, const QVariantList &args,
                   const QString &order) -> QCoro::Task<QList<Row>> {
            QStringList argTexts;
            for (const QVariant &arg : args)
                argTexts.append(arg.toString());
            // Recorded before the failure check, so a call that fails is listed too. With an empty
            // order the text ends in "| " and a blank, as in "pos_order | id = ? | o1 | ".
            calls.append(u"%1 | %2 | %3 | %4"_s.arg(table, where, argTexts.join(u','), order));
            // Thrown inside a coroutine, the exception is held by the task and comes out where the
            // task is awaited, like an error from a real asynchronous read.
            if (table == failing)
                throw std::runtime_error("database is locked");
            co_return select(table, where, args, order);
        };
    }

private:
    QList<Row> select(
        const QString &table, const QString &where, const QVariantList &args, const QString &order)
    {
        // A table nobody stored to does not exist yet. Reading it must give no rows, since exec
        // would end the program over the unknown table.
        if (!QSqlDatabase::database(_connection).tables().contains(table))
            return {};
        // The condition arrives as SQL text with question marks, and the arguments are bound to
        // those marks from left to right, so their number and order must match.
        QString sql = u"SELECT * FROM %1 WHERE %2"_s.arg(table, where);
        if (!order.isEmpty())
            sql += u" ORDER BY "_s + order;
        QSqlQuery q = exec(sql, args);
        QList<Row> out;
        while (q.next()) {
            Row row;
            // SELECT * returns the columns under the names store() created, so the row gets back
            // the keys of the stored form.
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                row.insert(record.fieldName(i), q.value(i));
            out.append(row);
        }
        return out;
    }

    QSqlQuery exec(const QString &sql, const QVariantList &args)
    {
        QSqlQuery q(QSqlDatabase::database(_connection));
        q.prepare(sql);
        for (const QVariant &arg : args)
            q.addBindValue(arg);
        // Ends the program instead of throwing, so a malformed statement can't pass for the
        // std::runtime_error that failingReadKeepsWhatWasFilled waits for.
        if (!q.exec())
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q;
    }

    // Only the name is kept. A QSqlDatabase member would still be alive when the destructor
    // removes the connection.
    QString _connection;
};

// The customer and the two address references vary; 0 and an empty text mean that the order has
// none. The restaurant "r1" matters, because it is the second argument of the customer and address
// lookups.
PosOrder storedOrder(const QString &clientId, qint64 addressId, const QString &addressSid)
{
    PosOrder order(u"o1"_s);
    order.restaurantId = u"r1"_s;
    order.clientId = clientId;
    order.clientAddressId = addressId;
    order.clientAddressSid = addressSid;
    order.orderType = 2;
    order.created = u"2024-12-25 13:45:00"_s;
    return order;
}

// A line is told apart by its server id or, with id 0, by its local id. The creation time and the
// grouping are parameters because the expected line order depends on both.
PosOrderItem storedLine(qint64 id, const QString &localId, const QString &created, qint64 grouping)
{
    PosOrderItem line(u"m%1"_s.arg(id), u"Dish"_s, 2.5, 1, 1);
    line.id = id;
    line.orderId = u"o1"_s;
    line.localId = localId;
    line.created = created;
    line.grouping = grouping;
    return line;
}

// The restaurant is left unset, so these rows are found through the part of the lookup condition
// that accepts a missing or empty restaurant_id, not through a match with "r1".
PosClientAddress storedAddress(qint64 id, const QString &syncId, const QString &street)
{
    PosClientAddress address;
    address.id = id;
    address.syncId = syncId;
    address.clientId = u"c1"_s;
    address.address1 = street;
    return address;
}

// The rows of one delivery order: its customer, two addresses, lines and an
// invoice, and rows of another order.
void storeDeliveryOrder(StoredRows &db, const PosOrder &order)
{
    db.store(u"pos_order"_s, order);
    db.store(u"pos_order"_s, PosOrder(u"o2"_s));
    PosClient client;
    client.id = u"c1"_s;
    client.firstName = u"Ana"_s;
    db.store(u"pos_client"_s, client);
    // Another restaurant's address with the same ids, stored first: each
    // restaurant's server numbers its own.
    PosClientAddress theirs = storedAddress(7, u"sid-local"_s, u"Theirs"_s);
    theirs.restaurantId = u"r2"_s;
    db.store(u"pos_client_address"_s, theirs);
    db.store(u"pos_client_address"_s, storedAddress(7, u"sid-7"_s, u"By id"_s));
    db.store(u"pos_client_address"_s, storedAddress(0, u"sid-local"_s, u"By sync id"_s));
    // Inserted out of order on purpose: 5, 3, b-local, a-local, 2 must be read back as a-local,
    // b-local, 2, 3, 5, which only the ORDER BY can bring about. The times sort correctly as text
    // because they run from year to second with leading zeros.
    db.store(u"pos_order_item"_s, storedLine(5, QString(), u"2024-12-25 13:50:00"_s, 1));
    db.store(u"pos_order_item"_s, storedLine(3, QString(), u"2024-12-25 13:46:00"_s, 2));
    db.store(u"pos_order_item"_s, storedLine(0, u"b-local"_s, u"2024-12-25 13:46:00"_s, 1));
    db.store(u"pos_order_item"_s, storedLine(0, u"a-local"_s, u"2024-12-25 13:46:00"_s, 1));
    db.store(u"pos_order_item"_s, storedLine(2, QString(), u"2024-12-25 13:46:00"_s, 1));
    // Created at 13:40, before the lines of "o1", so it would head the list if the filter on the
    // order id were lost.
    PosOrderItem other = storedLine(9, QString(), u"2024-12-25 13:40:00"_s, 1);
    other.orderId = u"o2"_s;
    db.store(u"pos_order_item"_s, other);
    PosInvoice invoice
        = PosInvoice::makeNew(u"r1"_s, QString(), u"o1"_s, u"u1"_s, 0, u"2024-12-25 14:00:00"_s);
    invoice.amount = 12.5;
    db.store(u"pos_invoice"_s, invoice);
}

// Names a line by its local id if it has one and by its server id otherwise, so one text list can
// check an order that mixes both kinds.
QStringList lineKeys(const QList<PosOrderItem> &lines)
{
    QStringList out;
    for (const PosOrderItem &line : lines)
        out.append(line.localId.isEmpty() ? QString::number(line.id) : line.localId);
    return out;
}

} // namespace

// The JSON slots read text into a record and compare what it writes back. The fill slots put rows
// into a StoredRows of their own, run fillOrderData against its query and then check both the
// filled request and the log of calls, so they share no state and may run in any order.
class TestOrderActions : public QObject
{
    Q_OBJECT
private slots:
    void actionsReadAndWrite_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("no keys") << QByteArray(
            "{}") << QByteArray("{\"ext_delivery\":false,\"order_paid\":false,\"actions\":[]}");
        QTest::newRow("null keys") << QByteArray(
            "{\"ext_delivery\":null,\"order_paid\":null,\"actions\":null}")
                                   << QByteArray(
                                          "{\"ext_delivery\":false,\"order_paid\":false,\"actions\":[]}");
        // An empty object still counts as an action and is written with its full set of keys,
        // holding empty texts and 0.0.
        QTest::newRow("an empty action")
            << QByteArray("{\"order_paid\":true,\"actions\":[{}]}")
            << QByteArray(
                   "{\"ext_delivery\":false,\"order_paid\":true,\"actions\":[{\"token\":\"\","
                   "\"callToAction\":\"\",\"color\":\"\",\"actionType\":\"\",\"orderType\":\"\","
                   "\"executionTime\":\"\",\"businessCost\":0.0,\"delayMinutes\":0.0,\"pickupTime\":\"\","
                   "\"transportType\":\"\"}]}");
        // Both offers have the type ACCEPT, so a container keyed by action type would lose one of
        // them. Their tokens tell them apart.
        QTest::newRow("two offers of one kind, in the server's order")
            << QByteArray("{\"ext_delivery\":true,\"actions\":[" + kAction
                   + ",{\"token\":\"tk-2\","
                     "\"actionType\":\"ACCEPT\",\"businessCost\":2,\"delayMinutes\":30}]}")
            << QByteArray("{\"ext_delivery\":true,\"order_paid\":false,\"actions\":[" + kAction
                   + ",{\"token\":\"tk-2\",\"callToAction\":\"\",\"color\":\"\",\"actionType\":\"ACCEPT\","
                     "\"orderType\":\"\",\"executionTime\":\"\",\"businessCost\":2.0,\"delayMinutes\":30.0,"
                     "\"pickupTime\":\"\",\"transportType\":\"\"}]}");
    }
    void actionsReadAndWrite()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        const JsonObject out = throughText(OrderExternalActions::fromJson(json::parseObject(input)).toJson());
        QCOMPARE(out, json::parseObject(written));
        // The key lists are compared as well because they keep the order of writing, so a moved
        // key fails here.
        QCOMPARE(jsonKeys(out), jsonKeys(json::parseObject(written)));
    }

    // Null and absent keys fall back to defaults, but a value of the wrong type does not: 1 isn't
    // taken for true, nor "1.5" for a number. One bad action fails the whole record.
    void actionsReject_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("paid as 1") << QByteArray("{\"order_paid\":1}");
        QTest::newRow("outside delivery as text") << QByteArray("{\"ext_delivery\":\"true\"}");
        QTest::newRow("actions as object") << QByteArray("{\"actions\":{}}");
        QTest::newRow("action as text") << QByteArray("{\"actions\":[\"ACCEPT\"]}");
        QTest::newRow("action type as number") << QByteArray("{\"actions\":[{\"actionType\":1}]}");
        QTest::newRow("cost as text") << QByteArray("{\"actions\":[{\"businessCost\":\"1.5\"}]}");
        QTest::newRow("delay as bool") << QByteArray("{\"actions\":[{\"delayMinutes\":true}]}");
    }
    void actionsReject()
    {
        QFETCH(QByteArray, input);
        QVERIFY_THROWS_EXCEPTION(ModelError, OrderExternalActions::fromJson(json::parseObject(input)));
    }

    void requestOfAnAction_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<qint64>("reason");
        QTest::newRow("cancel") << u"CANCEL"_s << u"kitchen closed"_s << qint64(5);
        QTest::newRow("accept drops the cancel form") << u"ACCEPT"_s << QString() << qint64(0);
        QTest::newRow("ready drops the cancel form") << u"READY"_s << QString() << qint64(0);
    }
    void requestOfAnAction()
    {
        QFETCH(QString, type);
        QFETCH(QString, comment);
        QFETCH(qint64, reason);
        // The cancel form is passed in for every type, as if it had been filled in before another
        // action was chosen. The waste reason is written as 5 for CANCEL, while ACCEPT and READY
        // must write an empty comment and 0.
        const OrderActionRequest request = OrderActionRequest::of(
            u"r1"_s, u"o1"_s, action(type), u"kitchen closed"_s, OrderCloseReason::waste);
        const JsonObject written = throughText(request.toJson());
        JsonObject expected;
        expected.insert(u"restaurant_id"_s, u"r1"_s);
        expected.insert(u"order_id"_s, u"o1"_s);
        expected.insert(u"token"_s, u"tk-1"_s);
        expected.insert(u"action_type"_s, type);
        expected.insert(u"cancellation_comment"_s, comment);
        expected.insert(u"close_reason"_s, reason);
        QCOMPARE(written, expected);
        QCOMPARE(jsonKeys(written), jsonKeys(expected));
    }

    // Parts that were not read are written as null and not left out, so "not filled" stays
    // distinct from the empty lists in fillWithoutAnOrder.
    void handOverBeforeFilling()
    {
        OrderToExternalRequest request;
        request.restaurantId = u"r1"_s;
        QCOMPARE(throughText(request.toJson()),
            json::parseObject(
                "{\"restaurant_id\":\"r1\",\"order\":null,\"order_items\":null,\"invoices\":null,"
                "\"client\":null,\"client_address\":null}"));
    }

    void fillWithoutAnOrder()
    {
        StoredRows db;
        storeDeliveryOrder(db, storedOrder(u"c1"_s, 7, QString()));
        OrderToExternalRequest request;
        request.restaurantId = u"r1"_s;
        runTask(request.fillOrderData(u"nope"_s, db.query()));

        QVERIFY(!request.order);
        // Compared with a set optional that holds an empty list, so an unset optional fails. The
        // difference shows in the JSON as [] against null.
        QCOMPARE(request.orderItems, std::optional<QList<PosOrderItem>>(QList<PosOrderItem>()));
        QCOMPARE(request.invoices, std::optional<QList<PosInvoice>>(QList<PosInvoice>()));
        QVERIFY(!request.client);
        QVERIFY(!request.clientAddress);
        QCOMPARE(throughText(request.toJson()),
            json::parseObject("{\"restaurant_id\":\"r1\",\"order\":null,\"order_items\":[],\"invoices\":[],"
                              "\"client\":null,\"client_address\":null}"));
        // Order, lines and invoices are asked for even though the order is not found. Customer and
        // address are not, because their ids come from the order row.
        QCOMPARE(db.calls.size(), 3);
    }

    void fillDeliveryOrder_data()
    {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<qint64>("addressId");
        QTest::addColumn<QString>("addressSid");
        QTest::addColumn<QString>("street"); // empty: no address
        QTest::addColumn<QString>("addressCall"); // empty: none made
        QTest::newRow("address by server id")
            << u"c1"_s << qint64(7) << QString() << u"By id"_s
            << u"pos_client_address | (id = ?) AND (restaurant_id = ? OR restaurant_id IS NULL OR restaurant_id = '') | 7,r1 | "_s;
        // A server id other than 0 decides alone; the sync id "sid-local" would lead to the other
        // address.
        QTest::newRow("server id wins over sync id")
            << u"c1"_s << qint64(7) << u"sid-local"_s << u"By id"_s
            << u"pos_client_address | (id = ?) AND (restaurant_id = ? OR restaurant_id IS NULL OR restaurant_id = '') | 7,r1 | "_s;
        QTest::newRow("address by sync id")
            << u"c1"_s << qint64(0) << u"sid-local"_s << u"By sync id"_s
            << u"pos_client_address | (sync_id = ?) AND (restaurant_id = ? OR restaurant_id IS NULL OR restaurant_id = '') | sid-local,r1 | "_s;
        QTest::newRow("no address") << u"c1"_s << qint64(0) << QString() << QString() << QString();
        // The lookup by id 8 is made and finds nothing. The address then stays absent without a
        // second try, so this row has a call but no street.
        QTest::newRow("address no longer stored")
            << u"c1"_s << qint64(8) << QString() << QString()
            << u"pos_client_address | (id = ?) AND (restaurant_id = ? OR restaurant_id IS NULL OR restaurant_id = '') | 8,r1 | "_s;
    }
    void fillDeliveryOrder()
    {
        QFETCH(QString, clientId);
        QFETCH(qint64, addressId);
        QFETCH(QString, addressSid);
        QFETCH(QString, street);
        QFETCH(QString, addressCall);
        StoredRows db;
        const PosOrder order = storedOrder(clientId, addressId, addressSid);
        storeDeliveryOrder(db, order);

        // The request's own restaurant is left unset, yet the lookups below carry "r1", so they
        // must take it from the order just read.
        OrderToExternalRequest request;
        runTask(request.fillOrderData(u"o1"_s, db.query()));

        QCOMPARE(request.order, std::optional<PosOrder>(order));
        // Creation order, then guest, then server id, then local id.
        QCOMPARE(lineKeys(*request.orderItems),
            (QStringList {u"a-local"_s, u"b-local"_s, u"2"_s, u"3"_s, u"5"_s}));
        QCOMPARE(request.invoices->size(), 1);
        QCOMPARE(request.invoices->first().amount, 12.5);
        // The invoice is handed over without its lines, and no call asks for them.
        QVERIFY(request.invoices->first().invoiceItems.isEmpty());
        QCOMPARE(request.client->firstName, u"Ana"_s);
        QCOMPARE(request.clientAddress.has_value(), !street.isEmpty());
        if (!street.isEmpty())
            QCOMPARE(request.clientAddress->address1, street);

        QCOMPARE(db.calls.mid(0, 4),
            (QStringList {u"pos_order | id = ? | o1 | "_s,
                u"pos_order_item | order_id = ? | o1 | created ASC, grouping ASC, id ASC, local_id ASC"_s,
                u"pos_invoice | order_id = ? | o1 | "_s,
                u"pos_client | (id = ?) AND (restaurant_id = ? OR restaurant_id IS NULL OR restaurant_id = '') | c1,r1 | "_s}));
        // value(4) gives an empty text if there was no fifth call, which is how the rows without
        // an address call are written.
        QCOMPARE(db.calls.value(4), addressCall);
        QCOMPARE(db.calls.size(), addressCall.isEmpty() ? 4 : 5);

        // Written in each record's server form.
        const JsonObject written = throughText(request.toJson());
        QCOMPARE(written.value(u"order"_s).toMap(), order.toJson());
        QCOMPARE(
            written.value(u"order_items"_s).toArray().at(0).toMap(), request.orderItems->first().toJson());
        QVERIFY(written.value(u"order_items"_s).toArray().at(0).toMap().value(u"promo_related"_s).isString());
        QCOMPARE(written.value(u"invoices"_s).toArray().at(0).toMap(), request.invoices->first().toJson());
        QCOMPARE(written.value(u"client"_s).toMap(), request.client->toJson());
    }

    // A walk-in order asks for no customer and leaves one set by the caller.
    void fillOrderWithoutCustomer()
    {
        StoredRows db;
        storeDeliveryOrder(db, storedOrder(QString(), 0, QString()));
        OrderToExternalRequest request;
        PosClient walkIn;
        walkIn.id = u"kept"_s;
        request.client = walkIn;
        runTask(request.fillOrderData(u"o1"_s, db.query()));
        QCOMPARE(request.client->id, u"kept"_s);
        QVERIFY(!request.clientAddress);
        QCOMPARE(db.calls.size(), 3);
    }

    void failingReadKeepsWhatWasFilled()
    {
        StoredRows db;
        storeDeliveryOrder(db, storedOrder(u"c1"_s, 7, QString()));
        db.failing = u"pos_invoice"_s;
        OrderToExternalRequest request;
        // The reads run in the order of order, lines, invoices, customer. A failure in the third
        // leaves the first two results in the request and keeps the fourth from being made, so a
        // caller that catches the error holds a partly filled request.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(request.fillOrderData(u"o1"_s, db.query())));
        QVERIFY(request.order.has_value());
        QCOMPARE(request.orderItems->size(), 5);
        QVERIFY(!request.invoices);
        QVERIFY(!request.client);
    }
};

// Supplies a main() with a QCoreApplication, so the tests need no display. The moc file has to be
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestOrderActions)
#include "tst_order_actions.moc"

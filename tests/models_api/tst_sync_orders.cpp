// The orders synchronisation payload: the upload the terminal writes and the
// answer it reads back.
#include "models/sync_orders.h"

#include "json_checks.h"
#include "json_text.h"

#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Checks how a SyncOrders record is read from JSON and written to it, without a network. The
// reading tests take JSON text or a small object, pass it to SyncOrders::fromJson, and compare
// fields or expect a ModelError. The writing tests call toJson, send the result through text with
// throughText, and compare it with a literal or with the toJson of the single records; upload()
// supplies the filled sample. This list is shared by both directions: it gives the null test one
// row per key, and the writing tests compare it with the written keys as a list, so its order
// counts as well.
const QStringList kKeys {u"status"_s, u"sync_date"_s, u"restaurant_id"_s, u"device_id"_s, u"user_id"_s,
    u"version"_s, u"device_name"_s, u"cash_shifts"_s, u"clients"_s, u"client_address"_s, u"orders"_s,
    u"order_items"_s, u"invoices"_s, u"order_splits"_s, u"users"_s, u"transactions"_s, u"user_shifts"_s,
    u"reservations"_s, u"notifications"_s, u"forced_sync"_s, u"forced_log"_s, u"printer_disconnect_delay"_s};

// wrongTypesFail calls this inside the checked expression, so its rows have to be well-formed
// JSON; otherwise the failure would say nothing about the model.
JsonObject readObject(const QByteArray &text)
{
    return json::parseObject(text);
}

// Gives the line one tax and one relation, because the server form writes these two lists
// differently (an array and a text) and uploadInServerForm checks both.
PosOrderItem syncedOrderLine(const QString &orderId, const QString &localId, const QString &menuId)
{
    PosOrderItem line(menuId, u"Soup"_s, 4.5, 2, 1);
    line.orderId = orderId;
    line.localId = localId;
    PosTaxData tax;
    tax.id = 1;
    tax.name = u"VAT"_s;
    tax.taxType = TaxType::valueAdded;
    tax.percent = 10;
    line.taxData = {tax};
    // A default record is enough here: it makes the relation list non-empty, so the text written
    // for promo_related has an element to bring back.
    PosPromoRelated related;
    line.promoRelated = {related};
    return line;
}

// An upload as the terminal builds it: one record of each kind it sends.
SyncOrders upload()
{
    SyncOrders out;
    // The mark is text although it holds digits; the row "mark as number" shows that the same
    // digits as a JSON number are refused.
    out.syncDate = u"1718000000000"_s;
    out.restaurantId = u"r1"_s;
    out.deviceId = u"d1"_s;
    out.userId = u"u1"_s;
    out.version = u"1.4.0+57"_s;
    out.deviceName = u"MacOS"_s;

    PosCashShift shift;
    shift.lid = u"cs-1"_s;
    shift.isOpen = true;
    out.cashShifts = {shift};
    PosClient client;
    client.id = u"c1"_s;
    client.firstName = u"Ana"_s;
    out.clients = {client};
    PosClientAddress address;
    address.syncId = u"a1"_s;
    address.address1 = u"Main St 1"_s;
    out.clientAddress = {address};

    PosOrder order(u"o1"_s);
    order.status = OrderStatus::paid;
    order.created = u"2024-12-25 13:45:00"_s;
    out.orders = {order};
    // The map key repeats the order id that its lines carry. The first line has a local id and the
    // second has none, and uploadInServerForm relies on this sequence when it looks for the zero
    // UUID at index 1.
    out.orderItems.insert(u"o1"_s,
        {syncedOrderLine(u"o1"_s, u"6f1c2d5e-1b2c-11ef-9a3b-0242ac120002"_s, u"m1"_s),
            syncedOrderLine(u"o1"_s, QString(), u"m2"_s)});

    PosInvoice invoice = PosInvoice::makeNew(u"r1"_s, u"t1"_s, u"o1"_s, u"u1"_s, 0, u"2024-12-25 14:00:00"_s);
    invoice.amount = 9;
    PosInvoiceItem paidLine;
    // Taken from the invoice made just above, so makeNew has to run before the line is filled in.
    paidLine.invoiceId = invoice.id;
    paidLine.orderItemId = 5;
    paidLine.quantity = 2;
    invoice.invoiceItems = {paidLine};
    out.invoices = {invoice};

    PosOrderSplit split;
    split.orderId = u"o1"_s;
    split.person = 2;
    split.itemId = 5;
    out.orderSplits.insert(u"o1"_s, {split});

    PosUser user;
    user.id = u"u1"_s;
    user.name = u"Eva"_s;
    out.users = {user};
    PosFinanceTransaction transaction;
    transaction.localId = u"t-1"_s;
    out.transactions = {transaction};
    PosUserShift userShift;
    userShift.lid = u"us-1"_s;
    out.userShifts = {userShift};
    PosReservation reservation;
    reservation.name = u"Ruiz"_s;
    out.reservations = {reservation};
    return out;
}

} // namespace

class TestSyncOrders : public QObject
{
    Q_OBJECT
private slots:
    // Fixes what a missing key means for each kind of field: an optional stays without a value, a
    // list or map is empty, a flag is false and the printer delay is 100.
    void answerWithOnlyTheMark()
    {
        const SyncOrders answer = SyncOrders::fromJson(readObject("{\"sync_date\":\"1718000000000\"}"));
        QCOMPARE(answer.syncDate, std::optional<QString>(u"1718000000000"_s));
        QVERIFY(!answer.status && !answer.restaurantId && !answer.deviceId && !answer.userId);
        QVERIFY(!answer.version && !answer.deviceName);
        QVERIFY(answer.cashShifts.isEmpty() && answer.clients.isEmpty() && answer.clientAddress.isEmpty());
        QVERIFY(answer.orders.isEmpty() && answer.orderItems.isEmpty() && answer.invoices.isEmpty());
        QVERIFY(answer.orderSplits.isEmpty() && answer.users.isEmpty() && answer.transactions.isEmpty());
        QVERIFY(
            answer.userShifts.isEmpty() && answer.reservations.isEmpty() && answer.notifications.isEmpty());
        QVERIFY(!answer.forcedSync);
        QVERIFY(!answer.forcedLog);
        QCOMPARE(answer.printerDisconnectDelay, 100);
    }

    // A null value reads like an absent key, and the empty values stay apart
    // from it where the answer can carry them.
    void nullReadsLikeAbsent_data()
    {
        QTest::addColumn<QString>("key");
        for (const QString &key : kKeys)
            QTest::newRow(key.toUtf8().constData()) << key;
    }
    // Puts a single null key into an otherwise empty object and expects a default SyncOrders. For
    // printer_disconnect_delay this means that null gives 100 and not 0.
    void nullReadsLikeAbsent()
    {
        QFETCH(QString, key);
        JsonObject object;
        object.insert(key, JsonValue(nullptr));
        QCOMPARE(SyncOrders::fromJson(object), SyncOrders());
    }

    void answerValues()
    {
        const SyncOrders answer = SyncOrders::fromJson(readObject(
            "{\"status\":\"ok\",\"sync_date\":\"1718000000001\",\"forced_sync\":true,\"forced_log\":true,"
            "\"printer_disconnect_delay\":0,\"device_name\":\"\",\"order_items\":{},"
            "\"order_splits\":{\"o1\":[]},\"notifications\":[{\"id\":4,\"type\":1}]}"));
        QCOMPARE(answer.status, std::optional<QString>(u"ok"_s));
        QVERIFY(answer.forcedSync);
        QVERIFY(answer.forcedLog);
        // A carried 0 stays 0. The default of 100 stands in for a missing value, not for a zero.
        QCOMPARE(answer.printerDisconnectDelay, 0);
        // In Qt a null QString equals an empty one, so the point checked here is that the optional
        // holds a value; an absent device_name would leave it empty.
        QCOMPARE(answer.deviceName, std::optional<QString>(QString()));
        QVERIFY(answer.orderItems.isEmpty());
        // An order with an empty split list keeps its key. A reader that dropped empty lists would
        // lose the difference between "o1 has no splits" and "o1 is not mentioned".
        QCOMPARE(answer.orderSplits.keys(), QStringList {u"o1"_s});
        QVERIFY(answer.orderSplits.value(u"o1"_s).isEmpty());
        QCOMPARE(answer.notifications.size(), 1);
        QCOMPARE(answer.notifications.first().id, 4);
    }

    // Reads two orders in one map and checks that their lines do not mix: o1 gets two lines, o2
    // gets one. The relations come as the text "[]", which is the form the reader expects for
    // promo_related.
    void answerLinesAreKeyedByOrder()
    {
        const SyncOrders answer = SyncOrders::fromJson(readObject(
            "{\"order_items\":{\"o1\":[{\"menu_id\":\"m1\",\"quantity\":2,\"promo_related\":\"[]\"},"
            "{\"menu_id\":\"m2\"}],\"o2\":[{\"menu_id\":\"m3\",\"tax_data\":[{\"id\":1,\"name\":\"VAT\","
            "\"tax_type\":2,\"percent\":21}]}]},"
            "\"order_splits\":{\"o2\":[{\"id\":9,\"person\":1,\"item_id\":3}]}}"));
        QCOMPARE(answer.orderItems.keys(), (QStringList {u"o1"_s, u"o2"_s}));
        QCOMPARE(answer.orderItems.value(u"o1"_s).size(), 2);
        QCOMPARE(answer.orderItems.value(u"o1"_s).at(0).quantity, 2);
        // The text holds the whole number 21 and the field is real, so a percent may come without
        // a fraction. The opposite case, 100.0 for the whole-number printer delay, is refused
        // below.
        QCOMPARE(answer.orderItems.value(u"o2"_s).at(0).taxData.at(0).percent, 21.0);
        QCOMPARE(answer.orderSplits.value(u"o2"_s).at(0).itemId, 3);
    }

    // The rows break one rule at a time, from the top-level keys down to fields inside nested
    // records, so a failing row names the check that was lost.
    void wrongTypesFail_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("mark as number") << QByteArray("{\"sync_date\":1718000000000}");
        QTest::newRow("status as bool") << QByteArray("{\"status\":true}");
        QTest::newRow("device as object") << QByteArray("{\"device_id\":{}}");
        QTest::newRow("orders as object") << QByteArray("{\"orders\":{}}");
        QTest::newRow("users as text") << QByteArray("{\"users\":\"\"}");
        QTest::newRow("order not an object") << QByteArray("{\"orders\":[1]}");
        QTest::newRow("order without id") << QByteArray("{\"orders\":[{\"code\":\"A\"}]}");
        QTest::newRow("lines as array") << QByteArray("{\"order_items\":[]}");
        QTest::newRow("lines of an order as object") << QByteArray("{\"order_items\":{\"o1\":{}}}");
        // Null is accepted for the order_items key itself but not for the list of a single order
        // inside it.
        QTest::newRow("lines of an order null") << QByteArray("{\"order_items\":{\"o1\":null}}");
        QTest::newRow("line without menu") << QByteArray("{\"order_items\":{\"o1\":[{\"quantity\":1}]}}");
        QTest::newRow("line relations as array")
            << QByteArray("{\"order_items\":{\"o1\":[{\"menu_id\":\"m\",\"promo_related\":[]}]}}");
        QTest::newRow("splits as array") << QByteArray("{\"order_splits\":[]}");
        QTest::newRow("split person as text")
            << QByteArray("{\"order_splits\":{\"o1\":[{\"person\":\"1\"}]}}");
        QTest::newRow("invoice line without invoice") << QByteArray(
            "{\"invoices\":[{\"id\":\"i\",\"table_id\":\"t\",\"order_id\":\"o\",\"user_id\":\"u\","
            "\"person\":0,\"code\":\"c\",\"invoice_items\":[{\"order_item_id\":1}]}]}");
        QTest::newRow("forced sync as 1") << QByteArray("{\"forced_sync\":1}");
        QTest::newRow("forced log as text") << QByteArray("{\"forced_log\":\"true\"}");
        // The value is whole but written as a real, and that is enough to refuse it: the reader
        // goes by the number's written kind and does not round or convert.
        QTest::newRow("delay as real") << QByteArray("{\"printer_disconnect_delay\":100.0}");
        QTest::newRow("delay as text") << QByteArray("{\"printer_disconnect_delay\":\"100\"}");
        // Type 1 is read in answerValues; 99 shows that a number without a known notification type
        // fails instead of being kept.
        QTest::newRow("notification of unknown type")
            << QByteArray("{\"notifications\":[{\"id\":1,\"type\":99}]}");
    }
    void wrongTypesFail()
    {
        QFETCH(QByteArray, input);
        QVERIFY_THROWS_EXCEPTION(ModelError, SyncOrders::fromJson(readObject(input)));
    }

    // The first upload of a terminal carries no mark, and one without changed
    // orders carries the keyed maps as empty objects.
    void firstUploadWithoutOrders()
    {
        // syncDate is left unset, which is what makes the written mark null. The lists and maps
        // are left at their defaults for the same reason.
        SyncOrders first;
        first.restaurantId = u"r1"_s;
        first.deviceId = u"d1"_s;
        first.userId = u"u1"_s;
        first.version = u"1.4.0+57"_s;
        first.deviceName = u"MacOS"_s;
        const JsonObject body = throughText(first.toJson());

        // Keys without a value are still written, as null, an empty list, an empty object or a
        // default, so a key that toJson skipped would show up here.
        QCOMPARE(jsonKeys(body), kKeys);
        QCOMPARE(body,
            json::parseObject(
                "{\"status\":null,\"sync_date\":null,\"restaurant_id\":\"r1\",\"device_id\":\"d1\","
                "\"user_id\":\"u1\",\"version\":\"1.4.0+57\",\"device_name\":\"MacOS\",\"cash_shifts\":[],"
                "\"clients\":[],\"client_address\":[],\"orders\":[],\"order_items\":{},\"invoices\":[],"
                "\"order_splits\":{},\"users\":[],\"transactions\":[],\"user_shifts\":[],\"reservations\":[],"
                "\"notifications\":[],\"forced_sync\":false,\"forced_log\":false,"
                "\"printer_disconnect_delay\":100}"));
    }

    // Each element goes in its entity's server form, and the answer reader
    // takes the same text back unchanged.
    void uploadInServerForm()
    {
        // One upload is compared in two ways: selected elements against the toJson of their own
        // record, then the whole body read back. The first catches an element written in another
        // form than its record's, the second a value lost on the way.
        const SyncOrders sent = upload();
        const JsonObject body = throughText(sent.toJson());
        QCOMPARE(jsonKeys(body), kKeys);
        QCOMPARE(body.value(u"sync_date"_s), JsonValue(u"1718000000000"_s));
        QCOMPARE(body.value(u"status"_s), JsonValue(nullptr));

        const JsonObject lines = body.value(u"order_items"_s).toMap();
        QCOMPARE(jsonKeys(lines), QStringList {u"o1"_s});
        const JsonArray o1 = lines.value(u"o1"_s).toArray();
        QCOMPARE(o1.size(), 2);
        QCOMPARE(o1.at(0).toMap(), sent.orderItems.value(u"o1"_s).at(0).toJson());
        // The server form of a line: relations as text, taxes as an array,
        // no local id as the zero UUID.
        QVERIFY(o1.at(0).toMap().value(u"promo_related"_s).isString());
        QVERIFY(o1.at(0).toMap().value(u"tax_data"_s).isArray());
        QCOMPARE(o1.at(1).toMap().value(u"local_id"_s), JsonValue(u"00000000-0000-0000-0000-000000000000"_s));

        const JsonObject invoice = body.value(u"invoices"_s).toArray().at(0).toMap();
        QCOMPARE(invoice, sent.invoices.first().toJson());
        QCOMPARE(invoice.value(u"invoice_items"_s).toArray().size(), 1);
        QCOMPARE(body.value(u"order_splits"_s).toMap().value(u"o1"_s).toArray().at(0).toMap(),
            sent.orderSplits.value(u"o1"_s).first().toJson());
        QCOMPARE(body.value(u"orders"_s).toArray().at(0).toMap(), sent.orders.first().toJson());
        QCOMPARE(body.value(u"users"_s).toArray().at(0).toMap(), sent.users.first().toJson());
        QCOMPARE(body.value(u"reservations"_s).toArray().at(0).toMap(), sent.reservations.first().toJson());

        // Also reaches the kinds that have no check of their own above, such as cash shifts,
        // clients and transactions.
        QCOMPARE(SyncOrders::fromJson(body), sent);
    }
};

// Creates a core application without a GUI, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestSyncOrders)
#include "tst_sync_orders.moc"

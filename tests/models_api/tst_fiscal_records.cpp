// TicketBAI request and answer, delivery-zone check and fiscal regimes.
#include "models/api/check_delivery_request.h"
#include "models/api/check_delivery_response.h"
#include "models/api/fiscal_regime_response.h"
#include "models/api/order_tbai_request.h"
#include "models/api/order_tbai_response.h"

#include "json_text.h"

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// Checks how fiscal, TicketBAI and delivery-zone records are read from JSON and written back. The
// data rows name a record type as text, and this function maps that name to the matching template
// call, so one pair of tests serves four types. readsAndWrites compares the rewritten text with
// the expected one, while rejects expects the same path to throw ModelError. The two request types
// are only written, so they have tests of their own that build the object and inspect its JSON.
QByteArray readWrite(const QByteArray &record, const QByteArray &input)
{
    if (record == "OrderTbaiResponse")
        return test::rewrittenJson<OrderTbaiResponse>(input);
    if (record == "CheckDeliveryResponse")
        return test::rewrittenJson<CheckDeliveryResponse>(input);
    if (record == "FiscalRegime")
        return test::rewrittenJson<FiscalRegime>(input);
    if (record == "FiscalRegimeResponse")
        return test::rewrittenJson<FiscalRegimeResponse>(input);
    // qFatal ends the program, so a mistyped record name stops the run and cannot pass for an
    // expected rejection; it also means no return is needed here.
    qFatal("unknown record");
}

// A complete, valid answer. The bad variants are made from it by tbaiWith, so each differs from a
// good answer in one key only.
const QByteArray kTbai
    = "{\"status\":\"ok\",\"order_id\":\"o1\",\"tbai_id\":\"TBAI-1\",\"tbai_qr_url\":\"https://q\"}";

// The TicketBAI answer with one key taken out or replaced.
QByteArray tbaiWith(const char *key, const char *value)
{
    // Parsed anew on each call, so the changes never reach kTbai.
    JsonObject object = json::parseObject(kTbai);
    const QString k = QString::fromLatin1(key);
    // A null pointer removes the key. Otherwise the value is JSON text, so "null" puts in a JSON
    // null, "1" a number, and a pair of escaped quotes an empty string.
    if (value)
        object.insert(k, json::parse(QByteArray(value)));
    else
        object.remove(k);
    return json::serialize(object);
}

} // namespace

class TestFiscalRecords : public QObject
{
    Q_OBJECT
private slots:
    void readsAndWrites_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");

        QTest::newRow("tbai: all four keys") << QByteArray("OrderTbaiResponse") << kTbai << kTbai;
        // The key must be present and hold text, but the text may be empty.
        QTest::newRow("tbai: empty identifier reads")
            << QByteArray("OrderTbaiResponse") << tbaiWith("tbai_id", "\"\"") << tbaiWith("tbai_id", "\"\"");

        // Expected for both absent and null keys: empty texts, courier code 0 and price 0.0.
        const QByteArray emptyZone = "{\"status\":\"\",\"msg\":\"\",\"zone_name\":\"\",\"zone_id\":\"\","
                                     "\"courier_type\":0,\"price\":0.0}";
        QTest::newRow("zone: absent keys")
            << QByteArray("CheckDeliveryResponse") << QByteArray("{}") << emptyZone;
        QTest::newRow("zone: null keys")
            << QByteArray("CheckDeliveryResponse")
            << QByteArray("{\"status\":null,\"msg\":null,\"zone_name\":null,\"zone_id\":null,"
                          "\"courier_type\":null,\"price\":null}")
            << emptyZone;
        // An integer price is accepted and written as a real, 3 becoming 3.0, while the courier
        // code stays the integer 4.
        QTest::newRow("zone: external courier, integer price")
            << QByteArray("CheckDeliveryResponse")
            << QByteArray("{\"status\":\"ok\",\"msg\":\"m\",\"zone_name\":\"Centre\",\"zone_id\":\"z1\","
                          "\"courier_type\":4,\"price\":3}")
            << QByteArray("{\"status\":\"ok\",\"msg\":\"m\",\"zone_name\":\"Centre\",\"zone_id\":\"z1\","
                          "\"courier_type\":4,\"price\":3.0}");

        QTest::newRow("regime: absent keys")
            << QByteArray("FiscalRegime") << QByteArray("{}")
            << QByteArray("{\"Natural\":false,\"Moral\":false,\"Name\":\"\",\"Value\":\"\"}");
        // The input has another key order than the output, and its null flag is read as false.
        QTest::newRow("regime: capitalised keys")
            << QByteArray("FiscalRegime")
            << QByteArray("{\"Value\":\"601\",\"Name\":\"General\",\"Moral\":true,\"Natural\":null}")
            << QByteArray("{\"Natural\":false,\"Moral\":true,\"Name\":\"General\",\"Value\":\"601\"}");
        QTest::newRow("regimes: absent keys") << QByteArray("FiscalRegimeResponse") << QByteArray("{}")
                                              << QByteArray("{\"status\":\"\",\"items\":[]}");
        // The items must stay as b, a: the list is not sorted by value. Keys an item lacks are
        // filled with defaults on writing.
        QTest::newRow("regimes: in the server's order")
            << QByteArray("FiscalRegimeResponse")
            << QByteArray(
                   "{\"status\":\"ok\",\"items\":[{\"Value\":\"b\"},{\"Value\":\"a\",\"Natural\":true}]}")
            << QByteArray("{\"status\":\"ok\",\"items\":["
                          "{\"Natural\":false,\"Moral\":false,\"Name\":\"\",\"Value\":\"b\"},"
                          "{\"Natural\":true,\"Moral\":false,\"Name\":\"\",\"Value\":\"a\"}]}");
    }
    void readsAndWrites()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        // The expected literal is put through canonicalJson first, so that both sides are in the
        // same form.
        QCOMPARE(readWrite(record, input), test::canonicalJson(written));
    }

    void rejects_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("input");

        // Four keys with three faults each give twelve rows. addRow is used because it formats the
        // key into the row name, which keeps the names distinct.
        for (const char *key : {"status", "order_id", "tbai_id", "tbai_qr_url"}) {
            QTest::addRow("tbai: %s missing", key)
                << QByteArray("OrderTbaiResponse") << tbaiWith(key, nullptr);
            // Null is an error for these four keys, unlike in the delivery-zone record, where null
            // reads as the default.
            QTest::addRow("tbai: %s null", key) << QByteArray("OrderTbaiResponse") << tbaiWith(key, "null");
            QTest::addRow("tbai: %s a number", key) << QByteArray("OrderTbaiResponse") << tbaiWith(key, "1");
        }

        const QByteArray zone = "CheckDeliveryResponse";
        QTest::newRow("zone: courier code outside its table") << zone << QByteArray("{\"courier_type\":5}");
        QTest::newRow("zone: courier code as text") << zone << QByteArray("{\"courier_type\":\"4\"}");
        // A code must be a JSON integer: 4.0 is refused although 4 is a valid code. The price is
        // looser and takes either kind of number.
        QTest::newRow("zone: courier code as real") << zone << QByteArray("{\"courier_type\":4.0}");
        QTest::newRow("zone: price as text") << zone << QByteArray("{\"price\":\"3.5\"}");
        QTest::newRow("zone: status as boolean") << zone << QByteArray("{\"status\":true}");

        QTest::newRow("regime: flag as text")
            << QByteArray("FiscalRegime") << QByteArray("{\"Natural\":\"true\"}");
        // These flags take booleans only; 1 is not read as true.
        QTest::newRow("regime: flag as number") << QByteArray("FiscalRegime") << QByteArray("{\"Moral\":1}");
        QTest::newRow("regime: name as number") << QByteArray("FiscalRegime") << QByteArray("{\"Name\":601}");
        QTest::newRow("regimes: items as object")
            << QByteArray("FiscalRegimeResponse") << QByteArray("{\"items\":{}}");
        QTest::newRow("regimes: item as text")
            << QByteArray("FiscalRegimeResponse") << QByteArray("{\"items\":[\"601\"]}");
        // The first item is valid, so this shows that one bad item makes the whole list fail
        // instead of being skipped.
        QTest::newRow("regimes: bad item fails the list") << QByteArray(
            "FiscalRegimeResponse") << QByteArray("{\"items\":[{\"Value\":\"a\"},{\"Value\":1}]}");
    }
    void rejects()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, input);
        // Only ModelError counts; another exception type, or none, fails the test.
        QVERIFY_THROWS_EXCEPTION(ModelError, readWrite(record, input));
    }

    void courierTypeByCode()
    {
        // An absent code gives the enumerator none, the same as the code 0 that is written back
        // for it.
        QCOMPARE(CheckDeliveryResponse::fromJson(JsonObject()).courierType, CourierType::none);
        QCOMPARE(CheckDeliveryResponse::fromJson(json::parseObject("{\"courier_type\":4}")).courierType,
            CourierType::external);
    }

    void deliveryRequestWritesItsKeys()
    {
        // The leading empty braces fill the aggregate's first slot, which comes before the
        // restaurant id and adds no key to the JSON.
        const CheckDeliveryRequest request {{}, u"r1"_s, u"Main Street 1, Bilbao"_s};
        QCOMPARE(json::serialize(request.toJson()),
            test::canonicalJson("{\"restaurant_id\":\"r1\",\"address\":\"Main Street 1, Bilbao\"}"));
    }

    void tbaiRequestWithoutFiscalData()
    {
        OrderTbaiRequest request;
        request.orderId = u"o1"_s;
        // Without fiscal data the key is still written, as null, and an empty order gives an empty
        // list. Both sides are compared as parsed objects, not as text.
        QCOMPARE(json::parseObject(json::serialize(request.toJson())),
            json::parseObject("{\"order_id\":\"o1\",\"order_items\":[],\"fiscal_data\":null,"
                              "\"extended_tba\":false}"));
    }

    // An extended invoice carries the customer's fiscal identity, and the lines
    // go in their server form.
    void tbaiRequestOfAnExtendedInvoice()
    {
        OrderTbaiRequest request;
        request.orderId = u"o1"_s;
        PosOrderItem soup(u"m1"_s, u"Soup"_s, 4.5, 2, 1);
        soup.id = 11;
        soup.orderId = u"o1"_s;
        // Left without an id or order id, so the list also holds a line with those fields at their
        // defaults.
        PosOrderItem bread(u"m2"_s, u"Bread"_s, 1.0, 1, 1);
        request.orderItems = {soup, bread};
        FiscalData fiscal;
        fiscal.nif = u"B123"_s;
        fiscal.name = u"Casa SL"_s;
        fiscal.zip = u"48001"_s;
        request.fiscalData = fiscal;
        request.extendedTba = true;

        const JsonObject written = json::parseObject(json::serialize(request.toJson()));
        // The checks below look at single keys, so this count is what catches an extra one.
        QCOMPARE(written.keys().size(), 4);
        QCOMPARE(written.value(u"order_id"_s), JsonValue(u"o1"_s));
        QCOMPARE(written.value(u"extended_tba"_s), JsonValue(true));
        // Only nif, name and zip were set; the other four fields must appear as empty text, not be
        // left out.
        QCOMPARE(written.value(u"fiscal_data"_s).toMap(),
            json::parseObject("{\"nif\":\"B123\",\"name\":\"Casa SL\",\"doc_type\":\"\",\"doc_number\":\"\","
                              "\"address\":\"\",\"zip\":\"48001\",\"regime\":\"\"}"));
        const JsonArray lines = written.value(u"order_items"_s).toArray();
        QCOMPARE(lines.size(), 2);
        // Each line must equal the item's own toJson, in the order in which the items were added.
        QCOMPARE(lines.at(0).toMap(), soup.toJson());
        QCOMPARE(lines.at(1).toMap(), bread.toJson());
        // The promo list travels as the text "[]" inside a string, not as a JSON array.
        QCOMPARE(lines.at(0).toMap().value(u"promo_related"_s), JsonValue(u"[]"_s));
    }

    void emptyRegimeListMadeDirectly()
    {
        // Built without reading JSON, so this checks the defaults of the type itself: the list is
        // written as [] and not as null.
        const FiscalRegimeResponse none;
        QCOMPARE(json::serialize(none.toJson()), test::canonicalJson("{\"status\":\"\",\"items\":[]}"));
    }
};

QTEST_GUILESS_MAIN(TestFiscalRecords)
#include "tst_fiscal_records.moc"

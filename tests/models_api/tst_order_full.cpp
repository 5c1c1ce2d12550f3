// Server orders: the header, line, totals and list records, and their
// conversion into local orders and order lines.
#include "models/api/order_full.h"
#include "models/api/order_full_list.h"

#include "json_checks.h"
#include "json_text.h"

#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// An empty component id is written in this form, and this form is read back as an empty id.
const QString kNoGroup = u"00000000-0000-0000-0000-000000000000"_s;

// The literals carry types as well as values: 0 marks an integer key and 0.0 a real one. The
// sequence of keys counts too, since emptyRecordsWriteEveryKey compares the key lists in order.
const QByteArray kEmptyOrderOut
    = "{\"id\":\"\",\"table_id\":\"\",\"user_id\":\"\",\"restaurant_id\":\"\",\"status\":0,"
      "\"status_kitchen\":0,\"payment_method\":0,\"code\":\"\",\"created\":\"\",\"updated\":\"\","
      "\"items_count\":0,\"time_ago\":0,\"start_time\":\"\",\"today\":false,\"comment\":\"\","
      "\"ready_to_pay\":false,\"copy\":false,\"paid\":0.0,\"due\":0.0,\"delivery_rate\":\"\","
      "\"delivery_price\":0.0,\"delivery_date\":\"\",\"courier_date\":\"\",\"order_type\":0,"
      "\"order_number\":0,\"order_number_str\":\"\",\"extended_tba\":false,\"tbai_id\":\"\","
      "\"tbai_qr_url\":\"\",\"courier_type\":0,\"external_system\":\"\",\"address1\":\"\",\"address2\":\"\","
      "\"zip\":\"\",\"city\":\"\",\"country\":\"\",\"state\":\"\",\"address_comment\":\"\",\"latitude\":0.0,"
      "\"longitude\":0.0}";

// Also serves as input in fullOrderCustomerStaysAbsent, where it is the one line of an order.
const QByteArray kEmptyLine
    = "{\"key\":\"\",\"id\":0,\"index\":0,\"order_id\":\"\",\"item_parent_id\":0,"
      "\"menu_id\":\"\",\"plu\":\"\",\"name\":\"\",\"quantity\":0,\"split\":0,"
      "\"price\":0.0,\"status\":0,\"vat\":0.0,\"vat_amount\":0.0,\"discount\":0.0,"
      "\"discount_promo\":0.0,\"component_id\":\"00000000-0000-0000-0000-000000000000\"}";

// Here delivery_rate is a number, whereas the order header uses the same key for a text. This is
// also what an order read with an empty totals object must write.
const QByteArray kEmptyTotal
    = "{\"restaurant_id\":\"\",\"order_id\":\"\",\"total\":0.0,\"sub\":0.0,\"items\":0,\"combos\":0,"
      "\"paid\":0.0,\"paid_bonus\":0.0,\"delivery_rate\":0.0,\"due\":0.0,\"discounts_percent\":0.0,"
      "\"discounts\":0.0,\"other_charges\":0.0,\"service_charges_percent\":0.0,\"service_charges\":0.0,"
      "\"inclusive_tax\":0.0,\"exclusive_tax\":0.0,\"tax_data\":[],\"tips\":0.0}";

// A server order header as the list requests send it.
const QByteArray kOrderOut
    = "{\"id\":\"o1\",\"table_id\":\"t1\",\"user_id\":\"u1\",\"restaurant_id\":\"r1\",\"status\":3,"
      "\"status_kitchen\":2,\"payment_method\":2,\"code\":\"A-17\",\"created\":\"25-12-2024 13:45\","
      "\"updated\":\"25-12-2024 14:05\",\"items_count\":4,\"time_ago\":20,\"start_time\":\"13:45\","
      "\"today\":true,\"comment\":\"no salt\",\"ready_to_pay\":true,\"copy\":false,\"paid\":10,\"due\":2.5,"
      "\"delivery_rate\":\"Zone 1\",\"delivery_price\":3.5,\"delivery_date\":\"25-12-2024 15:00\","
      "\"courier_date\":\"\",\"order_type\":2,\"order_number\":1234,\"order_number_str\":\"1234\","
      "\"extended_tba\":true,\"tbai_id\":\"TB-1\",\"tbai_qr_url\":\"https://q\",\"courier_type\":3,"
      "\"external_system\":\"glovo\",\"address1\":\" Main St 1 \",\"address2\":\"\",\"zip\":\"48001\","
      "\"city\":\"Bilbao\",\"country\":\"ES\",\"state\":\"\",\"address_comment\":\"ring\",\"latitude\":43.26,"
      "\"longitude\":-2.93}";

// Returns a fresh header, so a test may change members without affecting another one.
OrderOut orderOut()
{
    return OrderOut::fromJson(json::parseObject(kOrderOut));
}

// Price and quantity are derived from the id, so lines mixed up in a conversion show: id 1 gives
// 2.5 and 2, id 3 gives 7.5 and 4. The discounts are not zero, so a conversion that drops them
// differs from one that keeps them.
OrderItemOut line(qint64 id, const QString &orderId, qint64 parentId, const QString &menuId,
    const QString &componentId = QString())
{
    OrderItemOut out;
    out.id = id;
    out.orderId = orderId;
    out.itemParentId = parentId;
    out.menuId = menuId;
    out.name = u"Dish "_s + menuId;
    out.price = 2.5 * double(id);
    out.quantity = id + 1;
    out.split = 2;
    out.discount = 1.25;
    out.discountPromo = 0.5;
    out.componentId = componentId;
    return out;
}

// "id:menu" of each line, fragments marked with "+", parents after "^".
QString summary(const QList<PosOrderItem> &items)
{
    QStringList out;
    for (const PosOrderItem &item : items) {
        QString text = u"%1:%2"_s.arg(item.id).arg(item.menuId);
        if (item.isFragment)
            text += u'+';
        // Any parent other than 0 is printed, a negative one included, so a line that kept the
        // parent -1 would read "1:a^-1".
        if (item.itemParentId != 0)
            text += u"^%1"_s.arg(item.itemParentId);
        out.append(text);
    }
    return out.join(u' ');
}

} // namespace

// The first half checks the records as JSON: defaults, rejected types and writing back. The second
// half converts them into local orders and lines. Rejections while reading and failures while
// converting are kept in separate slots, because a header with an unreadable date reads without
// error and fails only in getPosOrder.
class TestOrderFull : public QObject
{
    Q_OBJECT
private slots:
    // Absent keys take their empty values, and the writer gives every key
    // with the type the server uses.
    void emptyRecordsWriteEveryKey_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("order header") << QByteArray("OrderOut") << kEmptyOrderOut;
        QTest::newRow("order line") << QByteArray("OrderItemOut") << kEmptyLine;
        QTest::newRow("order totals") << QByteArray("OrderTotal") << kEmptyTotal;
        // The totals of a list are a map by order id and so start as an empty object, while the
        // wait list starts as null, which means that none was sent.
        QTest::newRow("order list") << QByteArray("OrderFullList")
                                    << QByteArray("{\"items\":[],\"sub_items\":[],\"totals\":{},"
                                                  "\"user_queue_items\":null}");
    }
    void emptyRecordsWriteEveryKey()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, written);
        JsonObject out;
        // A data column holds values and not types, so the record is picked by name. A misspelt
        // name would end up in the last branch and test the list instead.
        if (record == "OrderOut")
            out = OrderOut::fromJson({}).toJson();
        else if (record == "OrderItemOut")
            out = OrderItemOut::fromJson({}).toJson();
        else if (record == "OrderTotal")
            out = OrderTotal::fromJson({}).toJson();
        else
            out = OrderFullList::fromJson({}).toJson();
        QCOMPARE(throughText(out), json::parseObject(written));
        QCOMPARE(jsonKeys(throughText(out)), jsonKeys(json::parseObject(written)));
    }

    void headerReadsAndWritesBack()
    {
        const OrderOut o = orderOut();
        QCOMPARE(o.status, 3);
        QCOMPARE(o.paid, 10.0); // a JSON integer in a number key
        QCOMPARE(o.courierType, CourierType::car);
        QVERIFY(o.today && o.readyToPay && !o.copy && o.extendedTba);
        const JsonObject written = throughText(o.toJson());
        // The input had the integer 10. A number key accepts it but writes a real, so the written
        // text can differ from the one received although both read as the same header.
        QCOMPARE(written.value(u"paid"_s), JsonValue(10.0));
        QCOMPARE(written.value(u"courier_type"_s), JsonValue(qint64(3)));
        QCOMPARE(OrderOut::fromJson(written), o);
    }

    // One key at a time is replaced in a header that otherwise reads well, so the error can only
    // come from that key.
    void headerRejects_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("status as text") << u"status"_s << QByteArray("\"3\"");
        // The leniency for numbers goes one way: paid accepts the integer 10, but an integer key
        // refuses 3.0.
        QTest::newRow("status as real") << u"status"_s << QByteArray("3.0");
        QTest::newRow("code as number") << u"code"_s << QByteArray("17");
        QTest::newRow("today as 1") << u"today"_s << QByteArray("1");
        QTest::newRow("copy as text") << u"copy"_s << QByteArray("\"false\"");
        QTest::newRow("paid as text") << u"paid"_s << QByteArray("\"10\"");
        QTest::newRow("rate name as number") << u"delivery_rate"_s << QByteArray("3.5");
        // An unknown courier type already fails the reading, unlike unknown status and payment
        // codes, which read as plain integers and are replaced in getPosOrder.
        QTest::newRow("courier type unknown") << u"courier_type"_s << QByteArray("9");
        QTest::newRow("courier type as text") << u"courier_type"_s << QByteArray("\"1\"");
        QTest::newRow("latitude as object") << u"latitude"_s << QByteArray("{}");
    }
    void headerRejects()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QVERIFY_THROWS_EXCEPTION(
            ModelError, OrderOut::fromJson(withKey(json::parseObject(kOrderOut), key, value)));
    }

    void courierTypeByCode_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<CourierType>("type");
        // An empty value makes withKey remove the key. The base header has courier type 3, so none
        // can't be a leftover from it.
        QTest::newRow("absent") << QByteArray() << CourierType::none;
        QTest::newRow("null") << QByteArray("null") << CourierType::none;
        QTest::newRow("external") << QByteArray("4") << CourierType::external;
    }
    void courierTypeByCode()
    {
        QFETCH(QByteArray, value);
        QFETCH(CourierType, type);
        QCOMPARE(
            OrderOut::fromJson(withKey(json::parseObject(kOrderOut), u"courier_type"_s, value)).courierType,
            type);
    }

    // The server sends day, month, year and time without seconds. The local form starts with the
    // year and gets ":00" for the seconds.
    void serverDates_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("local"); // empty: unreadable
        QTest::newRow("christmas") << u"25-12-2024 13:45"_s << u"2024-12-25 13:45:00"_s;
        // Shows which number is the day: 01-02-2025 is the first of February. The christmas row
        // could not mislead, as there is no month 25.
        QTest::newRow("leading zeros") << u"01-02-2025 09:05"_s << u"2025-02-01 09:05:00"_s;
        QTest::newRow("two blanks") << u"01-02-2025  09:05"_s << u"2025-02-01 09:05:00"_s;
        // Nearly the local form already, but it is refused too, so a date must not be converted
        // twice.
        QTest::newRow("year first") << u"2024-12-25 13:45"_s << QString();
        QTest::newRow("no time") << u"25-12-2024"_s << QString();
        QTest::newRow("with seconds") << u"25-12-2024 13:45:10"_s << QString();
        QTest::newRow("slashes") << u"25/12/2024 13:45"_s << QString();
        QTest::newRow("no such day") << u"32-12-2024 13:45"_s << QString();
        // toLocalDate itself refuses an empty text. Allowing an empty date is left to getPosOrder,
        // as posOrderDates shows.
        QTest::newRow("empty") << QString() << QString();
    }
    void serverDates()
    {
        QFETCH(QString, server);
        QFETCH(QString, local);
        if (local.isEmpty())
            QVERIFY_THROWS_EXCEPTION(ModelError, OrderOut::toLocalDate(server));
        else
            QCOMPARE(OrderOut::toLocalDate(server), local);
    }

    void posOrderDates_data()
    {
        QTest::addColumn<QString>("updated");
        QTest::addColumn<QString>("deliveryDate");
        QTest::addColumn<QString>("courierDate");
        QTest::addColumn<QString>("localUpdated");
        QTest::addColumn<QString>("localDelivery");
        QTest::addColumn<QString>("localCourier");
        QTest::newRow("all set") << u"25-12-2024 14:05"_s << u"25-12-2024 15:00"_s << u"25-12-2024 14:40"_s
                                 << u"2024-12-25 14:05:00"_s << u"2024-12-25 15:00:00"_s
                                 << u"2024-12-25 14:40:00"_s;
        // The three optional dates treat an empty text differently from toLocalDate: updated takes
        // the created time of 13:45, while the delivery and courier dates stay empty.
        QTest::newRow("empty updated takes created")
            << QString() << QString() << QString() << u"2024-12-25 13:45:00"_s << QString() << QString();
    }
    void posOrderDates()
    {
        QFETCH(QString, updated);
        QFETCH(QString, deliveryDate);
        QFETCH(QString, courierDate);
        OrderOut o = orderOut();
        o.updated = updated;
        o.deliveryDate = deliveryDate;
        o.courierDate = courierDate;
        const PosOrder order = o.getPosOrder();
        QCOMPARE(order.created, u"2024-12-25 13:45:00"_s);
        // QTEST compares the value with the data column of that name, so these columns need no
        // QFETCH.
        QTEST(order.updated, "localUpdated");
        QTEST(order.deliveryDate, "localDelivery");
        QTEST(order.courierDate, "localCourier");
    }

    void posOrderFailsOnAnUnreadableDate_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("created empty") << u"created"_s;
        QTest::newRow("updated") << u"updated"_s;
        QTest::newRow("delivery date") << u"delivery_date"_s;
        QTest::newRow("courier date") << u"courier_date"_s;
    }
    void posOrderFailsOnAnUnreadableDate()
    {
        QFETCH(QString, key);
        // Created has no other date to fall back on, so even an empty text must fail there. The
        // other keys may be empty and therefore get a text in the wrong form.
        const QByteArray value = key == u"created" ? QByteArray("\"\"") : QByteArray("\"2024-12-25 13:45\"");
        // Reading succeeds, since the header keeps its dates as plain text; the error belongs to
        // the conversion in the next line.
        const OrderOut o = OrderOut::fromJson(withKey(json::parseObject(kOrderOut), key, value));
        QVERIFY_THROWS_EXCEPTION(ModelError, o.getPosOrder());
    }

    void posOrderStatuses_data()
    {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<qint64>("kitchen");
        QTest::addColumn<qint64>("payment");
        QTest::addColumn<OrderStatus>("orderStatus");
        QTest::addColumn<OrderStatusKitchen>("kitchenStatus");
        QTest::addColumn<PosPaymentMethod>("method");
        QTest::newRow("known codes") << qint64(8) << qint64(6) << qint64(7) << OrderStatus::canceled
                                     << OrderStatusKitchen::processing << PosPaymentMethod::other;
        QTest::newRow("first codes") << qint64(0) << qint64(0) << qint64(0) << OrderStatus::isNew
                                     << OrderStatusKitchen::isNew << PosPaymentMethod::none;
        // Codes without a local meaning become the first value of their kind instead of failing:
        // 12 is turned into isNew for the order and 9 into none for the payment. An order with
        // such a code thus remains usable.
        QTest::newRow("unknown codes") << qint64(12) << qint64(7) << qint64(9) << OrderStatus::isNew
                                       << OrderStatusKitchen::isNew << PosPaymentMethod::none;
        // Negative codes must take the same fallback, so a check against an upper limit alone
        // would not do.
        QTest::newRow("negative codes") << qint64(-1) << qint64(-1) << qint64(-1) << OrderStatus::isNew
                                        << OrderStatusKitchen::isNew << PosPaymentMethod::none;
    }
    void posOrderStatuses()
    {
        QFETCH(qint64, status);
        QFETCH(qint64, kitchen);
        QFETCH(qint64, payment);
        OrderOut o = orderOut();
        // The header holds these three as integers, which lets the test assign codes that have no
        // enum value.
        o.status = status;
        o.statusKitchen = kitchen;
        o.paymentMethod = payment;
        const PosOrder order = o.getPosOrder();
        QTEST(order.status, "orderStatus");
        QTEST(order.statusKitchen, "kitchenStatus");
        QTEST(order.paymentMethod, "method");
    }

    void posOrderTakesTheHeaderOnly()
    {
        const PosOrder order = orderOut().getPosOrder();
        QCOMPARE(order.id, u"o1"_s);
        QCOMPARE(order.code, u"A-17"_s);
        QCOMPARE(order.orderNumber, 1234);
        QCOMPARE(order.orderType, 2);
        QCOMPARE(order.userId, u"u1"_s);
        QCOMPARE(order.tableId, u"t1"_s);
        QVERIFY(order.extendedTba);
        QCOMPARE(order.comment, u"no salt"_s);
        QCOMPARE(order.deliveryRate, u"Zone 1"_s);
        QCOMPARE(order.deliveryPrice, 3.5);
        QCOMPARE(order.tbaiId, u"TB-1"_s);
        QCOMPARE(order.tbaiQrUrl, u"https://q"_s);
        QCOMPARE(order.courierType, CourierType::car);
        QCOMPARE(order.externalSystem, u"glovo"_s);
        // The header's codes translated: status 3 is paid, kitchen status 2 is ready and payment
        // method 2 is card.
        QCOMPARE(order.status, OrderStatus::paid);
        QCOMPARE(order.statusKitchen, OrderStatusKitchen::ready);
        QCOMPARE(order.paymentMethod, PosPaymentMethod::card);

        // Everything else is a new local order's.
        PosOrder expected(u"o1"_s);
        // The converted members are copied from the result itself, so they compare equal by
        // design. What the comparison really checks is the members not listed here, which must
        // still have the values of a new PosOrder.
        expected.code = order.code;
        expected.orderNumber = order.orderNumber;
        expected.orderType = order.orderType;
        expected.userId = order.userId;
        expected.tableId = order.tableId;
        expected.created = order.created;
        expected.updated = order.updated;
        expected.extendedTba = order.extendedTba;
        expected.comment = order.comment;
        expected.deliveryRate = order.deliveryRate;
        expected.deliveryPrice = order.deliveryPrice;
        expected.deliveryDate = order.deliveryDate;
        expected.tbaiId = order.tbaiId;
        expected.tbaiQrUrl = order.tbaiQrUrl;
        expected.status = order.status;
        expected.statusKitchen = order.statusKitchen;
        expected.courierType = order.courierType;
        expected.courierDate = order.courierDate;
        expected.externalSystem = order.externalSystem;
        expected.paymentMethod = order.paymentMethod;
        QCOMPARE(order, expected);
        // The header does carry "r1" and ready_to_pay true. Neither is taken over, so a caller
        // that needs the restaurant has to set it on the local order.
        QCOMPARE(order.restaurantId, QString());
        QVERIFY(!order.readyToPay);
    }

    // The parts are joined in the order of these rows, with the zip last, which is not the order
    // of the keys in the header's JSON.
    void addressString_data()
    {
        QTest::addColumn<QStringList>("parts"); // address1, address2, city, state, country, zip
        QTest::addColumn<QString>("line");
        // Blanks around a part are trimmed and empty parts are skipped together with their comma,
        // so the result is "Main St 1, Bilbao" without gaps.
        QTest::newRow("first line and city") << QStringList {u"  Main St 1 "_s, u""_s, u"Bilbao"_s, u""_s,
            u""_s, u""_s} << u"Main St 1, Bilbao"_s;
        QTest::newRow("every part") << QStringList {u"Main St 1"_s, u"2B"_s, u"Bilbao"_s, u"Bizkaia"_s,
            u"ES"_s, u"48001"_s} << u"Main St 1, 2B, Bilbao, Bizkaia, ES, 48001"_s;
        // A part made only of a blank or a tab counts as empty, so trimming has to come before the
        // check for emptiness.
        QTest::newRow("blank parts left out")
            << QStringList {u" "_s, u""_s, u""_s, u"\t"_s, u""_s, u"48001"_s} << u"48001"_s;
        QTest::newRow("nothing") << QStringList {u""_s, u""_s, u""_s, u""_s, u""_s, u""_s} << QString();
    }
    void addressString()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, line);
        OrderOut o;
        o.address1 = parts.at(0);
        o.address2 = parts.at(1);
        o.city = parts.at(2);
        o.state = parts.at(3);
        o.country = parts.at(4);
        o.zip = parts.at(5);
        QCOMPARE(o.addressString(), line);
    }

    void lineComponentThroughUuidConverter()
    {
        // The all-zero id stands for "no component" on the server's side, and locally that is an
        // empty text. Without this translation, lines without a group would all seem to share one
        // group.
        const OrderItemOut zero = OrderItemOut::fromJson(
            json::parseObject("{\"id\":5,\"component_id\":\"00000000-0000-0000-0000-000000000000\"}"));
        QCOMPARE(zero.componentId, QString());
        QCOMPARE(zero.toJson().value(u"component_id"_s), JsonValue(kNoGroup));
        // Other ids pass through unchanged in both directions, even one such as "g-1" that is not
        // shaped like a UUID.
        const OrderItemOut group = OrderItemOut::fromJson(json::parseObject("{\"component_id\":\"g-1\"}"));
        QCOMPARE(group.componentId, u"g-1"_s);
        QCOMPARE(group.toJson().value(u"component_id"_s), JsonValue(u"g-1"_s));
    }

    void recordRejects_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("input");
        const QByteArray lineRecord = "OrderItemOut";
        QTest::newRow("line id as text") << lineRecord << QByteArray("{\"id\":\"5\"}");
        QTest::newRow("line quantity as real") << lineRecord << QByteArray("{\"quantity\":1.5}");
        QTest::newRow("line component as number") << lineRecord << QByteArray("{\"component_id\":5}");
        QTest::newRow("line price as bool") << lineRecord << QByteArray("{\"price\":true}");
        const QByteArray total = "OrderTotal";
        // The text that the header accepts under this key is refused in the totals.
        QTest::newRow("total rate as text") << total << QByteArray("{\"delivery_rate\":\"Zone 1\"}");
        QTest::newRow("total items as real") << total << QByteArray("{\"items\":2.0}");
        // A tax entry must have its percent. This differs from the surrounding record, where
        // absent keys take empty values.
        QTest::newRow("total tax without percent")
            << total << QByteArray("{\"tax_data\":[{\"id\":1,\"name\":\"VAT\",\"tax_type\":2}]}");
        const QByteArray list = "OrderFullList";
        QTest::newRow("list items as object") << list << QByteArray("{\"items\":{}}");
        QTest::newRow("list totals as array") << list << QByteArray("{\"totals\":[]}");
        // The map itself is well formed here and one value in it is not, so the check has to reach
        // into the entries.
        QTest::newRow("list total as array") << list << QByteArray("{\"totals\":{\"o1\":[]}}");
        QTest::newRow("list queue as object") << list << QByteArray("{\"user_queue_items\":{}}");
        // A line that can't be read fails the whole list, whereas a header that can't be read is
        // merely left out of it, as anUnreadableOrderIsLeftOutOfTheList shows.
        QTest::newRow("list line of a bad type") << list << QByteArray("{\"sub_items\":[{\"id\":1.5}]}");
    }
    void recordRejects()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, input);
        const JsonObject object = json::parseObject(input);
        if (record == "OrderItemOut")
            QVERIFY_THROWS_EXCEPTION(ModelError, OrderItemOut::fromJson(object));
        else if (record == "OrderTotal")
            QVERIFY_THROWS_EXCEPTION(ModelError, OrderTotal::fromJson(object));
        else
            QVERIFY_THROWS_EXCEPTION(ModelError, OrderFullList::fromJson(object));
    }

    void totalsCarryTheirTaxes()
    {
        // Total and percent are sent as the integers 12 and 10, which number keys accept; the
        // count of items has to be an integer.
        const OrderTotal t = OrderTotal::fromJson(json::parseObject(
            "{\"order_id\":\"o1\",\"total\":12,\"items\":3,\"delivery_rate\":2.5,"
            "\"tax_data\":[{\"id\":1,\"name\":\"VAT\",\"tax_type\":2,\"percent\":10,\"amount\":1.1}]}"));
        QCOMPARE(t.total, 12.0);
        QCOMPARE(t.items, 3);
        QCOMPARE(t.deliveryRate, 2.5);
        QCOMPARE(t.taxData.size(), 1);
        QCOMPARE(t.taxData.first().amount, 1.1);
        QCOMPARE(
            throughText(t.toJson()).value(u"tax_data"_s).toArray().at(0).toMap(), t.taxData.first().toJson());
    }

    void listWaitListAbsentApartFromEmpty_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("count"); // -1: no wait list
        // The count doubles as the marker for a missing list: -1 expects an unset optional, 0 a
        // set one with nothing in it.
        QTest::newRow("absent") << QByteArray("{}") << -1;
        QTest::newRow("null") << QByteArray("{\"user_queue_items\":null}") << -1;
        QTest::newRow("empty") << QByteArray("{\"user_queue_items\":[]}") << 0;
        QTest::newRow("one guest") << QByteArray("{\"user_queue_items\":[{\"id\":1,\"status\":1}]}") << 1;
        // A guest of a status this terminal does not know is left out; the
        // rest of the list stays.
        QTest::newRow("one guest of an unknown status")
            << QByteArray("{\"user_queue_items\":[{\"id\":1,\"status\":1},{\"id\":2,\"status\":42}]}") << 1;
        // Leaving out the only guest gives an empty wait list and not an absent one, so the
        // terminal can still tell that a list was sent.
        QTest::newRow("only a guest of an unknown status")
            << QByteArray("{\"user_queue_items\":[{\"status\":42}]}") << 0;
    }
    void listWaitListAbsentApartFromEmpty()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, count);
        const OrderFullList list = OrderFullList::fromJson(json::parseObject(input));
        QCOMPARE(list.userQueueItems.has_value(), count >= 0);
        if (count >= 0)
            QCOMPARE(list.userQueueItems->size(), count);
        // The distinction has to survive writing: an absent wait list becomes null and an empty
        // one stays an array.
        QCOMPARE(list.toJson().value(u"user_queue_items"_s).isNull(), count < 0);
    }

    // One order the terminal cannot read is left out of the list; the rest
    // of the list is read.
    void anUnreadableOrderIsLeftOutOfTheList()
    {
        // Courier type 9 is the value that makes a single header throw in headerRejects. The list
        // has to catch that error for the one entry.
        const JsonObject odd = withKey(json::parseObject(kOrderOut), u"courier_type"_s, QByteArray("9"));
        // The unreadable header comes first, so the readable one is reached only if reading goes
        // on after the error. Both have the id "o1", which makes the size of the list the telling
        // check.
        const OrderFullList list = OrderFullList::fromJson(
            json::parseObject("{\"items\":[" + json::serialize(odd) + "," + kOrderOut + "]}"));
        QCOMPARE(list.items.size(), 1);
        QCOMPARE(list.items.first().id, u"o1"_s);
    }

    void listTotalsByOrder()
    {
        // The totals name "o2" although no header for it is sent. The entry must be kept, so a key
        // in totals does not prove that the order is in items.
        const OrderFullList list = OrderFullList::fromJson(json::parseObject("{\"items\":[" + kOrderOut
            + "],\"totals\":{\"o1\":{\"order_id\":\"o1\",\"due\":2.5},"
              "\"o2\":{\"order_id\":\"o2\"}},\"sub_items\":[{\"id\":1,\"order_id\":\"o1\"}]}"));
        QCOMPARE(list.items.size(), 1);
        QCOMPARE(list.totals.keys(), (QStringList {u"o1"_s, u"o2"_s}));
        QCOMPARE(list.totals.value(u"o1"_s).due, 2.5);
        const JsonObject written = throughText(list.toJson());
        QCOMPARE(jsonKeys(written.value(u"totals"_s).toMap()), (QStringList {u"o1"_s, u"o2"_s}));
        // Written and read again, the list equals itself, which covers the map of totals as well
        // as the items and lines.
        QCOMPARE(OrderFullList::fromJson(written), list);
    }

    void fullOrderRequiresHeaderLinesAndTotals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // empty: the key removed
        // Gives six rows, a missing and a null one for each of the three required keys. Null
        // counts as missing here and is not replaced by an empty record.
        for (const char *key : {"item", "items", "totals"}) {
            QTest::addRow("%s missing", key) << QString::fromLatin1(key) << QByteArray();
            QTest::addRow("%s null", key) << QString::fromLatin1(key) << QByteArray("null");
        }
        QTest::newRow("item as array") << u"item"_s << QByteArray("[]");
        QTest::newRow("items as object") << u"items"_s << QByteArray("{}");
        QTest::newRow("client as array") << u"client"_s << QByteArray("[]");
        // Client and address may be absent, but if one is sent it has to be readable: a client
        // without an id fails the whole order instead of being dropped.
        QTest::newRow("client without id") << u"client"_s << QByteArray("{\"first_name\":\"Ana\"}");
        QTest::newRow("address of a bad type") << u"client_address"_s << QByteArray("{\"id\":\"1\"}");
    }
    void fullOrderRequiresHeaderLinesAndTotals()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        const JsonObject complete
            = json::parseObject("{\"item\":" + kOrderOut + ",\"items\":[],\"totals\":{}}");
        // The complete object must read first. Otherwise the rejection below could have a cause
        // other than the changed key.
        QVERIFY(OrderFull::fromJson(complete).items.isEmpty());
        QVERIFY_THROWS_EXCEPTION(ModelError, OrderFull::fromJson(withKey(complete, key, value)));
    }

    void fullOrderCustomerStaysAbsent()
    {
        const OrderFull order = OrderFull::fromJson(
            json::parseObject("{\"item\":" + kOrderOut + ",\"items\":[" + kEmptyLine + "],\"totals\":{}}"));
        QVERIFY(!order.client && !order.clientAddress);
        const JsonObject written = throughText(order.toJson());
        // Compared as a list, so the order of the keys is checked too, and client and
        // client_address must be present even without a customer.
        QCOMPARE(jsonKeys(written),
            (QStringList {u"item"_s, u"items"_s, u"client"_s, u"client_address"_s, u"totals"_s}));
        QVERIFY(written.value(u"client"_s).isNull());
        QVERIFY(written.value(u"client_address"_s).isNull());
        // An empty totals object is a record here and is written with all its zero values. In
        // OrderFullList the same key is a map and stays empty.
        QCOMPARE(written.value(u"totals"_s).toMap(), json::parseObject(kEmptyTotal));

        // Starts from the written form, so this also shows that the order's own output, null
        // customer included, is accepted as input.
        const OrderFull withCustomer = OrderFull::fromJson(
            withKey(withKey(written, u"client"_s, "{\"id\":\"c1\",\"first_name\":\"Ana\"}"),
                u"client_address"_s, "{\"id\":7,\"address1\":\"Main St 1\"}"));
        QCOMPARE(withCustomer.client->firstName, u"Ana"_s);
        QCOMPARE(withCustomer.clientAddress->id, 7);
        QCOMPARE(OrderFull::fromJson(throughText(withCustomer.toJson())), withCustomer);
    }

    // Three top-level lines of groups A, A and none, an option line and a
    // line of another order.
    void lineConversions()
    {
        OrderFullList list;
        list.subItems = {line(1, u"o1"_s, 0, u"a"_s, u"A"_s), line(2, u"o2"_s, 0, u"x"_s, u"A"_s),
            line(3, u"o1"_s, 0, u"b"_s, u"A"_s), line(4, u"o1"_s, 0, u"c"_s), line(7, u"o1"_s, 0, u"d"_s),
            line(8, u"o1"_s, 7, u"e"_s), line(9, u"o1"_s, 7, u"f"_s, u"A"_s)};

        QCOMPARE(summary(list.getPosOrderItems(u"o1"_s)), u"1:a 3:b+ 4:c 7:d"_s);

        const ComponentLines members = list.getPosOrderMembers(u"o1"_s);
        QCOMPARE(members.keys(), QStringList {u"A"_s});
        // The members are the same two lines as above but without the fragment mark, and the
        // group's first line is among them. Lines without a group have no entry in the map.
        QCOMPARE(summary(members.value(u"A"_s)), u"1:a 3:b"_s);

        const OptionLines options = list.getPosOrderOptions(u"o1"_s);
        QCOMPARE(options.keys(), QList<qint64> {7});
        QCOMPARE(summary(options.value(7)), u"8:e^7 9:f^7"_s);
        // An option line keeps no component group.
        QCOMPARE(options.value(7).at(1).componentId, QString());

        QCOMPARE(summary(list.getPosOrderItems(u"o2"_s)), u"2:x"_s);
        QVERIFY(list.getPosOrderItems(u"o3"_s).isEmpty());
    }

    void convertedLineMembers()
    {
        OrderFull order;
        // One top-level line with a group and one option below it, so the same two lines feed the
        // items, members and options of both classes.
        order.items = {line(1, u"o1"_s, 0, u"a"_s, u"A"_s), line(8, u"o1"_s, 1, u"e"_s)};
        OrderFullList list;
        list.subItems = order.items;

        const PosOrderItem top = order.getPosOrderItems().first();
        QCOMPARE(top.id, 1);
        QCOMPARE(top.price, 2.5);
        QCOMPARE(top.name, u"Dish a"_s);
        QCOMPARE(top.quantity, 2);
        QCOMPARE(top.split, 2);
        QCOMPARE(top.menuId, u"a"_s);
        QCOMPARE(top.componentId, u"A"_s);
        QCOMPARE(top.itemParentId, 0);
        // One order keeps the line discounts; the list carries none.
        QCOMPARE(top.discount, 1.25);
        QCOMPARE(top.discountPromo, 0.5);
        const PosOrderItem listed = list.getPosOrderItems(u"o1"_s).first();
        // The same input had 1.25 and 0.5, so the list conversion drops the discounts on purpose.
        // Code shared by the two classes must keep this difference for items, members and options
        // alike.
        QCOMPARE(listed.discount, 0.0);
        QCOMPARE(listed.discountPromo, 0.0);
        QCOMPARE(order.getPosOrderMembers().value(u"A"_s).first().discount, 1.25);
        QCOMPARE(list.getPosOrderMembers(u"o1"_s).value(u"A"_s).first().discount, 0.0);
        QCOMPARE(order.getPosOrderOptions().value(1).first().discountPromo, 0.5);
        QCOMPARE(list.getPosOrderOptions(u"o1"_s).value(1).first().discountPromo, 0.0);

        // Everything not taken over keeps a new line's defaults.
        PosOrderItem expected;
        // As in posOrderTakesTheHeaderOnly, the copied members match by design and the comparison
        // guards the rest. A member newly taken over by the conversion has to be added here.
        expected.id = top.id;
        expected.price = top.price;
        expected.name = top.name;
        expected.quantity = top.quantity;
        expected.split = top.split;
        expected.menuId = top.menuId;
        expected.componentId = top.componentId;
        expected.discount = top.discount;
        expected.discountPromo = top.discountPromo;
        QCOMPARE(top, expected);
        QCOMPARE(top.status, OrderItemStatus::isNew);
        QCOMPARE(top.statusKitchen, OrderItemStatusKitchen::none);
        // The source line has the order "o1", but the converted line does not carry it, so whoever
        // stores these lines must set the order id.
        QCOMPARE(top.orderId, QString());
    }

    void componentGroupsKeepTheirFirstAppearance()
    {
        OrderFull order;
        // The groups appear as Z, B, Z, M. A sorted map would return B, M, Z, so the keys must
        // follow the first line of each group; only the second Z line is a fragment.
        order.items = {line(1, u"o1"_s, 0, u"a"_s, u"Z"_s), line(2, u"o1"_s, 0, u"b"_s, u"B"_s),
            line(3, u"o1"_s, 0, u"c"_s, u"Z"_s), line(4, u"o1"_s, 0, u"d"_s, u"M"_s)};
        QCOMPARE(order.getPosOrderMembers().keys(), (QStringList {u"Z"_s, u"B"_s, u"M"_s}));
        QCOMPARE(summary(order.getPosOrderItems()), u"1:a 2:b 3:c+ 4:d"_s);
    }

    // A negative parent id marks a top-level line: it is listed once, never
    // as an option.
    void negativeParentIsTopLevel()
    {
        OrderFull order;
        order.items = {line(1, u"o1"_s, -1, u"a"_s)};
        // The summary has no "^-1", so the converted line has the parent 0 and its negative value
        // does not reach the local order.
        QCOMPARE(summary(order.getPosOrderItems()), u"1:a"_s);
        // Treating every parent other than 0 as an option's parent would list the line here under
        // the key -1 and drop it from the items.
        QVERIFY(order.getPosOrderOptions().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOrderFull)
#include "tst_order_full.moc"

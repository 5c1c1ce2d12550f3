// PosOrder: its JSON and row forms, the reads that must fail, and the display
// helpers (number, dish summary, dates, fulfilment actions).
#include "models/pos_order.h"

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// Takes orders from code, JSON text and rows, and checks that PosOrder reads back what it writes,
// refuses malformed input and answers the display questions correctly. The round trips start from
// fullOrder, which gives a value to each of the 44 columns listed here, so a column dropped by the
// writer or the reader makes the final comparison fail. The list itself is compared with the keys
// of a written row. The later tests are tables of cases: each sets only the members that a helper
// looks at, calls it and compares the answer.
const QStringList kOrderColumns {u"id"_s, u"restaurant_id"_s, u"table_id"_s, u"user_id"_s, u"client_id"_s,
    u"client_address_id"_s, u"client_address_sid"_s, u"courier_id"_s, u"code"_s, u"order_type"_s, u"status"_s,
    u"status_kitchen"_s, u"close_reason"_s, u"split_type"_s, u"split_person"_s, u"comment"_s,
    u"payment_method"_s, u"guest_count"_s, u"shift_id"_s, u"shift_lid"_s, u"ready_to_pay"_s,
    u"ready_to_pay_date"_s, u"paid_bonus"_s, u"delivery_rate"_s, u"delivery_price"_s,
    u"delivery_base_price"_s, u"delivery_exclusive_tax"_s, u"delivery_date"_s, u"courier_date"_s,
    u"promo_id"_s, u"promo_bonus"_s, u"tbai_id"_s, u"tbai_qr_url"_s, u"created"_s, u"updated"_s, u"printed"_s,
    u"extended_tba"_s, u"extended_invoice"_s, u"receipt_email"_s, u"invoice_number"_s, u"order_number"_s,
    u"external_system"_s, u"courier_type"_s, u"sync_date"_s};

// Lets a raw string literal, whose quotes need no escaping, go straight to the parser.
JsonObject objectFromText(const char *text)
{
    return json::parseObject(QByteArray(text));
}

// Values of the same kind differ from one another, the six dates for instance, so two swapped
// columns are noticed as well as a lost one. The total, dishes, invoices, unprocessed and
// clientName members are left alone because no column holds them: set here, they would come back
// from a row at their defaults and break the row round trip.
PosOrder fullOrder()
{
    PosOrder o(u"1c7e0a52-1f5e-11ef-8b1a-0242ac120002"_s);
    o.restaurantId = u"r1"_s;
    o.tableId = u"t4"_s;
    o.userId = u"u9"_s;
    o.clientId = u"c2"_s;
    o.clientAddressId = 31;
    o.clientAddressSid = u"a-sid"_s;
    o.courierId = u"5b0f6a7e-1f5e-11ef-8b1a-0242ac120002"_s;
    o.code = u"A-0042"_s;
    o.orderType = 2;
    o.status = OrderStatus::paid;
    o.statusKitchen = OrderStatusKitchen::delivery;
    o.closeReason = OrderCloseReason::waste;
    o.splitType = SplitType::equal;
    o.splitPerson = 3;
    o.comment = u"no onions"_s;
    o.paymentMethod = PosPaymentMethod::card;
    o.guestCount = 4;
    o.shiftId = 12;
    o.shiftLid = u"shift-lid"_s;
    o.readyToPay = true;
    o.readyToPayDate = u"2024-05-01 13:10:00"_s;
    o.paidBonus = 1.5;
    o.deliveryRate = u"zone A"_s;
    o.deliveryPrice = 3.5;
    o.deliveryBasePrice = 3.0;
    o.deliveryExclusiveTax = 0.35;
    o.deliveryDate = u"2024-05-01 14:00:00"_s;
    o.courierDate = u"2024-05-01 13:40:00"_s;
    // A list in memory, but the text "4,9" in both written forms.
    o.promoId = {4, 9};
    o.promoBonus = 2.25;
    o.tbaiId = u"TBAI-1"_s;
    o.tbaiQrUrl = u"https://tbai.example/qr"_s;
    o.created = u"2024-05-01 13:00:00"_s;
    o.updated = u"2024-05-01 13:30:00"_s;
    o.printed = u"2024-05-01 13:05:00"_s;
    o.extendedTba = true;
    o.extendedInvoice = u"EXT-7"_s;
    o.receiptEmail = ReceiptEmail::done;
    o.invoiceNumber = u"F-100"_s;
    o.orderNumber = 117;
    o.courierType = CourierType::bicycle;
    o.externalSystem = u"glovo"_s;
    o.syncDate = 1714567890;
    return o;
}

} // namespace

// Each test makes its own PosOrder, which matters because a helper such as formatDates changes the
// order it is called on.
class TestPosOrder : public QObject
{
    Q_OBJECT
private slots:
    // The JSON form holds the 44 columns and also total, dishes and invoices, which makes 47 keys.
    // The unprocessed and clientName members are not written, so they must keep their defaults
    // here or the last comparison would fail.
    void jsonRoundTripKeepsEveryWrittenMember()
    {
        PosOrder o = fullOrder();
        o.total = 42.5;
        o.dishes = u"Soup[oid]"_s;
        o.invoices = 2;
        const JsonObject json = o.toJson();
        QCOMPARE(json.size(), 47);
        QCOMPARE(json.keys().first().toString(), u"id"_s);
        QCOMPARE(json.keys().last().toString(), u"invoices"_s);
        QVERIFY(!json.contains(u"unprocessed"_s));
        QVERIFY(!json.contains(u"clientName"_s));
        QCOMPARE(json.value(u"promo_id"_s), JsonValue(u"4,9"_s));
        QCOMPARE(json.value(u"ready_to_pay"_s), JsonValue(true));
        QCOMPARE(json.value(u"status"_s).toInteger(), enumCode(OrderStatus::paid));
        // Goes through real text, so a number that changes its kind when written, such as a real
        // 3.0 written as an integer, would have to be accepted again by the reader.
        const PosOrder back = PosOrder::fromJson(json::parseObject(json::serialize(json)));
        QCOMPARE(back, o);
    }

    // Fills five members that have no column and expects none of them in the row. A new column has
    // to be added both to toJsonDB and to the list at the top, or this comparison fails.
    void rowHasExactlyTheTableColumns()
    {
        PosOrder o = fullOrder();
        o.total = 10;
        o.dishes = u"x"_s;
        o.invoices = 1;
        o.unprocessed = 3;
        o.clientName = u"Ann"_s;
        const Row row = o.toJsonDB();
        QStringList keys = row.keys();
        QStringList expected = kOrderColumns;
        // Both lists are sorted because only the set of names matters here, not their order.
        keys.sort();
        expected.sort();
        QCOMPARE(keys, expected);
        // SQLite has no boolean type, so flags go into the row as the integers 1 and 0.
        QCOMPARE(row.value(u"ready_to_pay"_s), QVariant(qint64(1)));
        QCOMPARE(row.value(u"extended_tba"_s), QVariant(qint64(1)));
        QCOMPARE(row.value(u"promo_id"_s), QVariant(u"4,9"_s));
    }

    // An order with nothing but an id still writes all 44 columns. The unset courier becomes the
    // zero uuid and the unset promo list becomes empty text, and both must read back as empty for
    // the order to equal the original.
    void rowOfAnEmptyOrderReadsBack()
    {
        PosOrder o(u"o1"_s);
        const Row row = o.toJsonDB();
        QCOMPARE(row.size(), 44);
        QCOMPARE(row.value(u"courier_id"_s), QVariant(u"00000000-0000-0000-0000-000000000000"_s));
        QCOMPARE(row.value(u"promo_id"_s), QVariant(QString()));
        QCOMPARE(row.value(u"ready_to_pay"_s), QVariant(qint64(0)));
        QCOMPARE(PosOrder::fromJsonDB(row), o);
        const PosOrder full = fullOrder();
        QCOMPARE(PosOrder::fromJsonDB(full.toJsonDB()), full);
    }

    // A list query can send more than the order's own columns, and the same fromJson takes those
    // values in. Of the five read here, unprocessed and clientName are the two that toJson leaves
    // out. The fromPreviousDay member is not in the text and stays false.
    void listQueryMembersAreReadButOnlySomeWritten()
    {
        const PosOrder o = PosOrder::fromJson(objectFromText(
            R"({"id": "o1", "total": 12.5, "dishes": "Tea[oid]", "invoices": 2, "unprocessed": 3, "clientName": "Ann"})"));
        QCOMPARE(o.total, 12.5);
        QCOMPARE(o.invoices, 2);
        QCOMPARE(o.unprocessed, 3);
        QCOMPARE(o.clientName, u"Ann"_s);
        QCOMPARE(o.fromPreviousDay, false);
    }

    // The flag may arrive as an integer or as a boolean, and an absent key means false.
    void readyToPayFlag_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QByteArray(R"({"id": "o", "ready_to_pay": 1})") << true;
        QTest::newRow("true") << QByteArray(R"({"id": "o", "ready_to_pay": true})") << true;
        QTest::newRow("0") << QByteArray(R"({"id": "o", "ready_to_pay": 0})") << false;
        QTest::newRow("absent") << QByteArray(R"({"id": "o"})") << false;
    }
    void readyToPayFlag()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, expected);
        QCOMPARE(PosOrder::fromJson(json::parseObject(json)).readyToPay, expected);
    }

    // The id is required, and null is as bad as absent; other keys may be left out, as the cases
    // above show. Kinds are not converted: 1.0 is no integer, "3.5" is no real number, and
    // promo_id must be text such as "4,9", not an array.
    void serverOrderWithBadKeyFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no id") << QByteArray(R"({"restaurant_id": "r1", "guest_count": 2})");
        QTest::newRow("null id") << QByteArray(R"({"id": null})");
        QTest::newRow("integer id") << QByteArray(R"({"id": 17})");
        QTest::newRow("text for integer") << QByteArray(R"({"id": "o", "guest_count": "2"})");
        QTest::newRow("real for integer") << QByteArray(R"({"id": "o", "order_type": 1.0})");
        QTest::newRow("text for real") << QByteArray(R"({"id": "o", "delivery_price": "3.5"})");
        QTest::newRow("number for text") << QByteArray(R"({"id": "o", "comment": 5})");
        QTest::newRow("number for date") << QByteArray(R"({"id": "o", "created": 20240501})");
        QTest::newRow("array for id list") << QByteArray(R"({"id": "o", "promo_id": [1, 2]})");
        QTest::newRow("unknown status code") << QByteArray(R"({"id": "o", "status": 99})");
        // One bad key fails the whole read, however many good ones stand beside it, so a caller
        // never receives a half-filled order.
        QTest::newRow("unknown kitchen code, last key")
            << QByteArray(R"({"id": "o", "comment": "ok", "guest_count": 2, "status_kitchen": 42})");
    }
    void serverOrderWithBadKeyFails()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosOrder::fromJson(json::parseObject(json)));
    }

    // The payment method is more lenient than the status: status 99 makes the read throw, but
    // payment method 77 becomes none and the order is still read.
    void unknownPaymentMethodReadsAsNone()
    {
        const PosOrder o = PosOrder::fromJson(objectFromText(R"({"id": "o", "payment_method": 77})"));
        QCOMPARE(o.paymentMethod, PosPaymentMethod::none);
    }

    // The zero date and the zero uuid both mean "not set". The row writer puts the zero uuid in
    // for an unset courier, so without this step an order would seem to have a courier after one
    // save and load.
    void zeroDateAndZeroUuidReadEmpty()
    {
        const PosOrder o = PosOrder::fromJson(objectFromText(
            R"({"id": "o", "created": "0001-01-01 00:00:00", "courier_id": "00000000-0000-0000-0000-000000000000"})"));
        QCOMPARE(o.created, QString());
        QCOMPARE(o.courierId, QString());
    }

    // The display number is the last two digits, padded with a zero: 5 gives "05" and 1234 gives
    // "34". An order number of 0 means none and gives empty text, while 100 gives "00", so the two
    // cases stay distinct.
    void getNumber_data()
    {
        QTest::addColumn<qint64>("orderNumber");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << qint64(0) << QString();
        QTest::newRow("one digit") << qint64(5) << u"05"_s;
        QTest::newRow("two digits") << qint64(42) << u"42"_s;
        QTest::newRow("three digits") << qint64(100) << u"00"_s;
        QTest::newRow("four digits") << qint64(1234) << u"34"_s;
    }
    void getNumber()
    {
        QFETCH(qint64, orderNumber);
        QFETCH(QString, expected);
        PosOrder o(u"o"_s);
        o.orderNumber = orderNumber;
        QCOMPARE(o.getNumber(), expected);
    }

    // Entries are separated by [oi], and in each the name stands before [oid] and the component id
    // after it. In the second case the text splits into Menu Soup with c1, Menu Steak with c1 and
    // Tea without an id; the second c1 entry belongs to the same product and is dropped, which
    // leaves "Menu Soup, Tea".
    void getDishes_data()
    {
        QTest::addColumn<QString>("dishes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("components named once")
            << u"Menu[nbsp]Soup[oid]c1[oi]Menu[nbsp]Steak[oid]c1[oi]Tea[oid]"_s << u"Menu Soup, Tea"_s;
        // An empty id and the zero uuid both mean that there is no component, so such entries are
        // not merged even when their names are equal.
        QTest::newRow("no component id keeps both")
            << u"Tea[oid][oi]Tea[oid]00000000-0000-0000-0000-000000000000"_s << u"Tea, Tea"_s;
        // Only the first [nbsp] of a name becomes a space; a later one stays in the text as it is.
        QTest::newRow("first marker only") << u"A[nbsp]B[nbsp]C[oid]"_s << u"A B[nbsp]C"_s;
        // Equal names with different ids, c1 and c2, are two products and are both listed.
        QTest::newRow("two products")
            << u"Menu[nbsp]Soup[oid]c1[oi]Menu[nbsp]Soup[oid]c2"_s << u"Menu Soup, Menu Soup"_s;
    }
    void getDishes()
    {
        QFETCH(QString, dishes);
        QFETCH(QString, expected);
        PosOrder o(u"o"_s);
        o.dishes = dishes;
        QCOMPARE(o.getDishes(), expected);
    }

    // The dates are rewritten in place and lose their seconds: 13:04:05 ends as 13:04. Text that
    // is not a date is kept, and an empty date stays empty. After the call the order holds display
    // text, so one that is still to be saved should not be passed through here.
    void formatDates()
    {
        PosOrder o(u"o"_s);
        o.created = u"2024-05-01 13:04:05"_s;
        o.updated = u"not a date"_s;
        o.deliveryDate = u"2024-12-24 09:30:00"_s;
        o.formatDates();
        QCOMPARE(o.created, u"May 01 2024 13:04"_s);
        QCOMPARE(o.updated, u"not a date"_s);
        QCOMPARE(o.deliveryDate, u"Dec 24 2024 09:30"_s);
        QCOMPARE(o.printed, QString());
    }

    // Order type 0 is refused even when the kitchen is ready. With the flag on, the kitchen must
    // have reached ready, and processed is not enough. With the flag off, a new or processing
    // order may already go out, but one on its way or delivered may not go out again.
    void actionDeliver_data()
    {
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<OrderStatusKitchen>("kitchen");
        QTest::addColumn<bool>("statusReady");
        QTest::addColumn<bool>("expected");
        QTest::newRow("dine-in") << qint64(0) << OrderStatusKitchen::ready << true << false;
        QTest::newRow("ready flag, ready") << qint64(2) << OrderStatusKitchen::ready << true << true;
        QTest::newRow("ready flag, processed") << qint64(2) << OrderStatusKitchen::processed << true << false;
        QTest::newRow("no flag, new") << qint64(2) << OrderStatusKitchen::isNew << false << true;
        QTest::newRow("no flag, processing") << qint64(2) << OrderStatusKitchen::processing << false << true;
        QTest::newRow("no flag, delivery") << qint64(2) << OrderStatusKitchen::delivery << false << false;
        QTest::newRow("no flag, delivered") << qint64(2) << OrderStatusKitchen::delivered << false << false;
    }
    void actionDeliver()
    {
        QFETCH(qint64, orderType);
        QFETCH(OrderStatusKitchen, kitchen);
        QFETCH(bool, statusReady);
        QFETCH(bool, expected);
        PosOrder o(u"o"_s);
        o.orderType = orderType;
        o.statusKitchen = kitchen;
        QCOMPARE(o.actionDeliver(statusReady), expected);
    }

    // The action needs the flag on, an order type other than 0, a place outside the list, no
    // unprocessed lines and a kitchen status that is not yet ready. The kitchen need not have
    // finished: processing is enough, as the "counts early" case shows.
    void actionReady_data()
    {
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<OrderStatusKitchen>("kitchen");
        QTest::addColumn<bool>("statusReady");
        QTest::addColumn<bool>("inList");
        QTest::addColumn<qint64>("unprocessed");
        QTest::addColumn<bool>("expected");
        QTest::newRow("flag off") << qint64(1) << OrderStatusKitchen::processed << false << false << qint64(0)
                                  << false;
        QTest::newRow("dine-in") << qint64(0) << OrderStatusKitchen::processed << true << false << qint64(0)
                                 << false;
        QTest::newRow("pick-up, footer")
            << qint64(1) << OrderStatusKitchen::processed << true << false << qint64(0) << true;
        QTest::newRow("in list") << qint64(1) << OrderStatusKitchen::processed << true << true << qint64(0)
                                 << false;
        QTest::newRow("unprinted lines")
            << qint64(2) << OrderStatusKitchen::isNew << true << false << qint64(2) << false;
        QTest::newRow("processing counts early")
            << qint64(2) << OrderStatusKitchen::processing << true << false << qint64(0) << true;
        QTest::newRow("already ready")
            << qint64(1) << OrderStatusKitchen::ready << true << false << qint64(0) << false;
    }
    void actionReady()
    {
        QFETCH(qint64, orderType);
        QFETCH(OrderStatusKitchen, kitchen);
        QFETCH(bool, statusReady);
        QFETCH(bool, inList);
        QFETCH(qint64, unprocessed);
        QFETCH(bool, expected);
        PosOrder o(u"o"_s);
        o.orderType = orderType;
        o.statusKitchen = kitchen;
        // This count is a member of the order, while the flag and the place of display are passed
        // in by the caller.
        o.unprocessed = unprocessed;
        // Both arguments are bool, so a swap would compile; the cases where only one of them is
        // true guard their order.
        QCOMPARE(o.actionReady(statusReady, inList), expected);
    }

    // An unpaid order is not closed. Once paid, order type 0 closes whatever the flags say. For
    // type 2 the delivered flag demands the status delivered, so an order on its way waits; with
    // the flag off it closes. For type 1 the ready flag works the same way with the status ready.
    void actionClose_data()
    {
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<qint64>("orderType");
        QTest::addColumn<OrderStatusKitchen>("kitchen");
        QTest::addColumn<bool>("statusDelivered");
        QTest::addColumn<bool>("statusReady");
        QTest::addColumn<bool>("expected");
        QTest::newRow("unpaid dine-in")
            << OrderStatus::processed << qint64(0) << OrderStatusKitchen::isNew << true << true << false;
        QTest::newRow("paid dine-in")
            << OrderStatus::paid << qint64(0) << OrderStatusKitchen::isNew << true << true << true;
        QTest::newRow("delivery, delivered flag, delivered")
            << OrderStatus::paid << qint64(2) << OrderStatusKitchen::delivered << true << false << true;
        QTest::newRow("delivery, delivered flag, on the way")
            << OrderStatus::paid << qint64(2) << OrderStatusKitchen::delivery << true << false << false;
        QTest::newRow("delivery, no flag, on the way")
            << OrderStatus::paid << qint64(2) << OrderStatusKitchen::delivery << false << false << true;
        QTest::newRow("pick-up, ready flag, not ready")
            << OrderStatus::paid << qint64(1) << OrderStatusKitchen::processed << false << true << false;
        QTest::newRow("pick-up, ready flag, ready")
            << OrderStatus::paid << qint64(1) << OrderStatusKitchen::ready << false << true << true;
        QTest::newRow("pick-up, no flag")
            << OrderStatus::paid << qint64(1) << OrderStatusKitchen::isNew << false << false << true;
    }
    void actionClose()
    {
        QFETCH(OrderStatus, status);
        QFETCH(qint64, orderType);
        QFETCH(OrderStatusKitchen, kitchen);
        QFETCH(bool, statusDelivered);
        QFETCH(bool, statusReady);
        QFETCH(bool, expected);
        PosOrder o(u"o"_s);
        o.status = status;
        o.orderType = orderType;
        o.statusKitchen = kitchen;
        QCOMPARE(o.actionClose(statusDelivered, statusReady), expected);
    }
};

// The moc output is included after the class because it defines members of it and needs the full
// declaration.
QTEST_GUILESS_MAIN(TestPosOrder)
#include "tst_pos_order.moc"

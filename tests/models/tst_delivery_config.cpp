// The delivery configuration: choosing a rate, the courier types of a rate
// name, rates and tax in both forms, and the street records.
#include "models/pos_delivery_config.h"
#include "models/pos_delivery_street_area.h"
#include "record_checks.h"

#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Rows are checked against this list whether or not rates and tax are set. Adjacent literals are
// joined with nothing between them, so the space that ends the first piece is what keeps
// print_receipt and rates apart.
const QString kColumns = u"id restaurant_id active active_pickup status_ready status_delivered print_receipt "
                         "rates tax_data preparation_time city created"_s;

// A base record without rates or tax_data, so both stay unset until a test adds them.
// badRecordsFail changes one key of it per row, so this object must itself read without error, or
// those rows would pass for the wrong reason.
JsonObject required()
{
    return jsonOf("{\"id\":\"d1\",\"restaurant_id\":\"r1\",\"print_receipt\":1,"
                     "\"created\":\"2024-05-01 10:00:00\",\"preparation_time\":20}");
}

// Leaves basePrice and areaId at their defaults; bothFormsRoundTrip sets them on the first rate so
// that they are covered too.
PosDeliveryRate rate(const char *name, double amount, CourierType courier)
{
    PosDeliveryRate r;
    r.name = QString::fromLatin1(name);
    r.rate = amount;
    r.courierType = courier;
    r.deliveryTime = 30;
    return r;
}

// A 3.50 by car, A 2.00 on foot, B 5.00, A 2.00 by bicycle, C 4.00 by car twice.
PosDeliveryConfig withRates()
{
    PosDeliveryConfig c = PosDeliveryConfig::fromJson(required());
    // getRate_data refers to these rates by position, so a rate inserted or moved here also shifts
    // the expected indexes 0, 1, 3 and 4.
    c.rates = QList<PosDeliveryRate> {
        rate("A", 3.5, CourierType::car),
        rate("A", 2.0, CourierType::onFoot),
        rate("B", 5.0, CourierType::none),
        rate("A", 2.0, CourierType::bicycle),
        rate("C", 4.0, CourierType::car),
        rate("C", 6.0, CourierType::car),
    };
    return c;
}

} // namespace

class TestDeliveryConfig : public QObject
{
    Q_OBJECT
private slots:
    // The expected result is a position and not an amount, because two rates of A cost 2.00 and an
    // amount could not tell which was picked.
    void getRate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<CourierType>("courier");
        QTest::addColumn<int>("index"); // -1: none
        // Asking for CourierType::none sets no limit on the courier. Of 3.50, 2.00 and 2.00 for A,
        // the lowest price stands at positions 1 and 3, and the earlier one wins.
        QTest::newRow("cheapest of any courier, first of equals") << u"A"_s << CourierType::none << 1;
        QTest::newRow("by car") << u"A"_s << CourierType::car << 0;
        QTest::newRow("by bicycle") << u"A"_s << CourierType::bicycle << 3;
        // The wildcard works in the request only: the single rate of B has none as its own courier
        // and still does not answer a request for a bicycle.
        QTest::newRow("no such courier") << u"B"_s << CourierType::bicycle << -1;
        QTest::newRow("unknown name") << u"Z"_s << CourierType::none << -1;
        QTest::newRow("names compare exactly") << u"a"_s << CourierType::none << -1;
        QTest::newRow("cheaper of one courier") << u"C"_s << CourierType::car << 4;
    }
    void getRate()
    {
        QFETCH(QString, name);
        QFETCH(CourierType, courier);
        QFETCH(int, index);
        const PosDeliveryConfig c = withRates();
        const std::optional<PosDeliveryRate> found = c.getRate(name, courier);
        if (index < 0) {
            QVERIFY(!found);
        } else {
            // A failed QVERIFY leaves the function, so an empty optional is not dereferenced
            // below.
            QVERIFY(found);
            QCOMPARE(*found, c.rates->at(index));
        }
    }

    void courierTypes()
    {
        const PosDeliveryConfig c = withRates();
        // Couriers come in the order in which the rates first mention them, here codes 3, 1, 2,
        // not sorted. The extra parentheses stop the preprocessor from splitting the braced list
        // at its commas.
        QCOMPARE(c.getCourierTypes(u"A"_s),
            (QList<CourierType> {CourierType::car, CourierType::onFoot, CourierType::bicycle}));
        QCOMPARE(c.getCourierTypes(u"C"_s), QList<CourierType> {CourierType::car});
        QVERIFY(c.getCourierTypes(u"Z"_s).isEmpty());
    }

    void noRatesAtAll()
    {
        const PosDeliveryConfig c = PosDeliveryConfig::fromJson(required());
        QVERIFY(!c.rates);
        QVERIFY(!c.getRate(u"A"_s, CourierType::none));
        QVERIFY(c.getCourierTypes(u"A"_s).isEmpty());
        QCOMPARE(c.toJson().value(u"rates"_s), JsonValue(nullptr));
        QCOMPARE(c.toJson().value(u"tax_data"_s), JsonValue(nullptr));

        // Unset tax survives the trip through empty text, but unset rates do not stay unset, so
        // the whole records are not compared here.
        const Row row = c.toJsonDB();
        QVERIFY(rowHasColumns(row, kColumns));
        QCOMPARE(row.value(u"rates"_s), QVariant(u"[]"_s));
        QCOMPARE(row.value(u"tax_data"_s), QVariant(u""_s));
        QCOMPARE(row.value(u"print_receipt"_s), QVariant(qint64(1)));
        // "[]" reads back as an empty list, not as none.
        const PosDeliveryConfig back = PosDeliveryConfig::fromJsonDB(row);
        QVERIFY(back.rates);
        QVERIFY(back.rates->isEmpty());
        QVERIFY(!back.taxData);
        QVERIFY(!back.getRate(u"A"_s, CourierType::none));
    }

    void bothFormsRoundTrip()
    {
        PosDeliveryConfig c = withRates();
        c.active = true;
        c.statusDelivered = true;
        c.city = u"Bilbao"_s;
        c.rates->first().basePrice = 1.25;
        c.rates->first().areaId = u"z1"_s;
        PosTaxData tax;
        tax.id = 3;
        tax.name = u"IVA"_s;
        tax.taxType = TaxType::valueAdded;
        tax.percent = 10;
        c.taxData = tax;

        QCOMPARE(PosDeliveryConfig::fromJson(throughText(c.toJson())), c);
        const Row row = c.toJsonDB();
        QVERIFY(rowHasColumns(row, kColumns));
        QCOMPARE(row.value(u"active"_s), QVariant(qint64(1)));
        QCOMPARE(row.value(u"active_pickup"_s), QVariant(qint64(0)));
        // The text is compared exactly, so key order and number form count: a percent set as 10 is
        // written as 10.0.
        QCOMPARE(row.value(u"tax_data"_s),
            QVariant(u"{\"id\":3,\"name\":\"IVA\",\"tax_type\":2,\"percent\":10.0}"_s));
        // Five more rates follow in the text, so only its start is compared, up to the end of the
        // one rate that has every field set.
        QVERIFY(
            row.value(u"rates"_s)
                .toString()
                .startsWith(
                    u"[{\"name\":\"A\",\"rate\":3.5,\"base_price\":1.25,\"delivery_time\":30,\"courier_type\":3,\"area_id\":\"z1\"}"_s));
        QCOMPARE(PosDeliveryConfig::fromJsonDB(row), c);
    }

    void rateDefaults()
    {
        const PosDeliveryRate r
            = PosDeliveryRate::fromJson(jsonOf("{\"name\":\"A\",\"rate\":3,\"delivery_time\":45}"));
        QCOMPARE(r.rate, 3.0);
        QCOMPARE(r.basePrice, 0.0);
        QCOMPARE(r.courierType, CourierType::none);
        QCOMPARE(r.areaId, QString());
        QCOMPARE(r.toJson().value(u"courier_type"_s), JsonValue(0));
    }

    void badRecordsFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // empty: the key removed
        QTest::newRow("print_receipt unknown") << u"print_receipt"_s << QByteArray("2");
        QTest::newRow("print_receipt missing") << u"print_receipt"_s << QByteArray();
        QTest::newRow("preparation_time missing") << u"preparation_time"_s << QByteArray();
        QTest::newRow("created missing") << u"created"_s << QByteArray();
        // A bad element is not skipped: one unreadable rate fails the whole configuration.
        QTest::newRow("rate not an object") << u"rates"_s << QByteArray("[1]");
        QTest::newRow("rate without delivery_time")
            << u"rates"_s << QByteArray("[{\"name\":\"A\",\"rate\":1}]");
        QTest::newRow("courier type unknown")
            << u"rates"_s
            << QByteArray("[{\"name\":\"A\",\"rate\":1,\"delivery_time\":5,\"courier_type\":9}]");
        // Tax may be absent altogether, but once present it has to be complete.
        QTest::newRow("tax without percent")
            << u"tax_data"_s << QByteArray("{\"id\":1,\"name\":\"IVA\",\"tax_type\":2}");
    }
    void badRecordsFail()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosDeliveryConfig::fromJson(withKey(required(), key, value)));
    }

    void streetRecords()
    {
        // Unlike the configuration, a street record has no required keys, so an empty object reads
        // as defaults.
        const PosDeliveryStreetArea empty = PosDeliveryStreetArea::fromJson(JsonObject());
        QCOMPARE(empty.id, 0);
        QCOMPARE(empty.street, QString());

        PosDeliveryStreetArea s;
        s.id = 12;
        s.restaurantId = u"r1"_s;
        s.areaId = u"z1"_s;
        s.areaName = u"Centro"_s;
        s.street = u"Gran Vía"_s;
        const Row row = s.toJsonDB();
        QVERIFY(rowHasColumns(row, u"id restaurant_id area_id area_name street"_s));
        QCOMPARE(PosDeliveryStreetArea::fromJsonDB(row), s);
        QCOMPARE(PosDeliveryStreetArea::fromJson(throughText(s.toJson())), s);
    }
};

// Runs the slots under a QCoreApplication, without a display. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDeliveryConfig)
#include "tst_delivery_config.moc"

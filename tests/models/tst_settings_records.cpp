// The flat settings records of the restaurant: kitchen stations, payment and
// order types, tables and areas, the receipt and loyalty configurations.
#include "models/pos_area.h"
#include "models/pos_loyalty_config.h"
#include "models/pos_order_type.h"
#include "models/pos_payment_type.h"
#include "models/pos_receipt_config.h"
#include "models/pos_station.h"
#include "models/pos_table.h"
#include "record_checks.h"

#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Each record's JSON text with only its required keys, and its table's columns.
struct Kind
{
    // Names the record for the reader of the table; the checks below use the other two members.
    const char *name;
    const char *json;
    // Column names separated by spaces. The list includes those of optional fields, which the JSON
    // text leaves out and the row writes all the same.
    const char *columns;
};

const Kind kStation {
    "station", "{\"id\":1,\"restaurant_id\":\"r1\",\"name\":\"Bar\"}", "id restaurant_id name print barmod"};
// The fee is given as an integer although its field is a real, which numbersKeepTheirKinds()
// relies on.
const Kind kPaymentType {"payment type",
    "{\"id\":2,\"restaurant_id\":\"r1\",\"payment_method\":1,\"name\":\"Cash\",\"fee\":2}",
    "id restaurant_id payment_method name fee display_pos no_delete"};
const Kind kOrderType {"order type",
    "{\"id\":3,\"restaurant_id\":\"r1\",\"order_type\":2,\"name\":\"Delivery\"}",
    "id restaurant_id order_type name display_pos no_delete"};
const Kind kTableKind {"table",
    "{\"id\":\"t1\",\"restaurant_id\":\"r1\",\"num\":2,\"name\":\"T2\",\"code\":\"c\","
    "\"area_id\":\"a1\",\"x\":10,\"y\":20,\"width\":80,\"height\":60}",
    "id restaurant_id num name code area_id x y width height enable_bar_mode"};
const Kind kArea {"area",
    "{\"id\":\"a1\",\"restaurant_id\":\"r1\",\"code\":\"T\",\"num\":1,\"name\":\"Terrace\"}",
    "id restaurant_id code num name"};
const Kind kReceiptKind {"receipt",
    "{\"id\":\"rc1\",\"restaurant_id\":\"r1\",\"wifi_login\":\"guest\",\"wifi_password\":\"pw\","
    "\"company_name\":\"Casa SL\",\"city\":\"Bilbao\",\"zip\":\"48001\",\"address\":\"Mayor 1\","
    "\"phone\":\"944000000\",\"language\":\"es\",\"created\":\"2024-05-01 10:00:00\"}",
    "id restaurant_id print_auto print_number print_comment print_client print_wifi wifi_login "
    "wifi_password company_name print_address city zip address phone language tips_amounts created"};
// The loyalty table has further columns that the record neither writes nor reads.
const Kind kLoyalty {
    "loyalty", "{\"id\":\"l1\",\"restaurant_id\":\"r1\",\"max_percent\":30}", "id restaurant_id max_percent"};

// Takes one record through both forms and back. A failed QCOMPARE or QVERIFY leaves just this
// helper, so the calling slot still goes on to its next record.
template <class T> void checkForms(const Kind &kind, const char *flagToSet = nullptr)
{
    JsonObject json = jsonOf(kind.json);
    // Flags are false by default, so one that got lost on the way would go unnoticed. Setting it
    // to 1 makes the loss visible as a difference between the records.
    if (flagToSet)
        json.insert(QString::fromLatin1(flagToSet), 1);
    const T record = T::fromJson(json);
    // Passing through text catches values that would change their kind when serialized and parsed,
    // which a direct copy of the object would hide.
    QCOMPARE(T::fromJson(throughText(record.toJson())), record);
    const Row row = record.toJsonDB();
    QVERIFY(rowHasColumns(row, QString::fromLatin1(kind.columns)));
    // The JSON form holds a boolean, but the column has to be the integer 1.
    if (flagToSet)
        QCOMPARE(row.value(QString::fromLatin1(flagToSet)), QVariant(qint64(1)));
    QCOMPARE(T::fromJsonDB(row), record);
    QCOMPARE(T::fromJson(rowToJson<T>(row)), record); // rows are read with the JSON reader
}

template <class T> void checkEachRequiredKey(const Kind &kind)
{
    const JsonObject json = jsonOf(kind.json);
    // Relies on the JSON texts naming required keys and nothing else. An optional key added to one
    // of them would make this loop fail, as reading without it does not throw.
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        // The key is removed from a copy, so the object under iteration and its iterators stay
        // valid and each pass lacks a single key.
        JsonObject missing = json;
        missing.remove(it.key());
        QVERIFY_THROWS_EXCEPTION(ModelError, T::fromJson(missing));
        JsonObject nulled = json;
        // Null has to count as missing for a required key; otherwise the record would be built
        // with a default in its place.
        nulled.insert(it.key(), JsonValue(nullptr));
        QVERIFY_THROWS_EXCEPTION(ModelError, T::fromJson(nulled));
    }
}

} // namespace

class TestSettingsRecords : public QObject
{
    Q_OBJECT
private slots:
    void bothFormsRoundTrip()
    {
        checkForms<PosStation>(kStation, "barmod");
        checkForms<PosPaymentType>(kPaymentType, "display_pos");
        checkForms<PosOrderType>(kOrderType, "no_delete");
        checkForms<PosTable>(kTableKind, "enable_bar_mode");
        // Area and loyalty have no flag among their columns, so they are checked without one.
        checkForms<PosArea>(kArea);
        checkForms<PosReceiptConfig>(kReceiptKind, "tips_amounts");
        checkForms<PosLoyaltyConfig>(kLoyalty);
    }

    void everyRequiredKeyIsRequired()
    {
        checkEachRequiredKey<PosStation>(kStation);
        checkEachRequiredKey<PosPaymentType>(kPaymentType);
        checkEachRequiredKey<PosOrderType>(kOrderType);
        checkEachRequiredKey<PosTable>(kTableKind);
        checkEachRequiredKey<PosArea>(kArea);
        checkEachRequiredKey<PosReceiptConfig>(kReceiptKind);
        checkEachRequiredKey<PosLoyaltyConfig>(kLoyalty);
    }

    void flagsReadOnlyTrueOrOne_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        // An empty value means that the key is left out, not that it holds an empty text.
        QTest::newRow("absent") << QByteArray() << false;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        // Text and other numbers read as false without an error, unlike a wrong type in a text or
        // number field, which fails the whole record.
        QTest::newRow("text 1") << QByteArray("\"1\"") << false;
        QTest::newRow("2") << QByteArray("2") << false;
    }
    void flagsReadOnlyTrueOrOne()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        // Builds the JSON of a kind with one flag set to the value under test, so each record sees
        // the same input under its own key.
        const auto with = [&value](const Kind &kind, const char *key) {
            return withKey(jsonOf(kind.json), QString::fromLatin1(key), value);
        };
        QCOMPARE(PosStation::fromJson(with(kStation, "barmod")).barmod, expected);
        QCOMPARE(PosPaymentType::fromJson(with(kPaymentType, "display_pos")).displayPos, expected);
        QCOMPARE(PosTable::fromJson(with(kTableKind, "enable_bar_mode")).enableBarMode, expected);
        QCOMPARE(PosReceiptConfig::fromJson(with(kReceiptKind, "tips_amounts")).tipsAmounts, expected);
        // The row is written from the flag as it was read, not from the input: 2 reads as false
        // and is stored as 0.
        QCOMPARE(
            PosTable::fromJson(with(kTableKind, "enable_bar_mode")).toJsonDB().value(u"enable_bar_mode"_s),
            QVariant(qint64(expected ? 1 : 0)));
    }

    void numbersKeepTheirKinds()
    {
        // A real field accepts a number written without a fraction. The reverse does not hold:
        // 10.0 for the integer x fails although it is whole.
        QCOMPARE(PosPaymentType::fromJson(jsonOf(kPaymentType.json)).fee, 2.0);
        QCOMPARE(PosLoyaltyConfig::fromJson(jsonOf(kLoyalty.json)).maxPercent, 30.0);
        JsonObject table = jsonOf(kTableKind.json);
        table.insert(u"x"_s, 10.0);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosTable::fromJson(table));
    }

    void orderTypeKeyOrder()
    {
        const PosOrderType t = PosOrderType::fromJson(jsonOf(kOrderType.json));
        QCOMPARE(t.orderType, 2);
        // The flags are missing from the input but are written as false, so the output names every
        // field in the order of the table.
        QCOMPARE(json::serialize(t.toJson()),
            QByteArray("{\"id\":3,\"restaurant_id\":\"r1\",\"order_type\":2,\"name\":\"Delivery\","
                       "\"display_pos\":false,\"no_delete\":false}"));
    }

    void receiptZeroDate()
    {
        JsonObject o = jsonOf(kReceiptKind.json);
        // The required date is present, so the record reads, but the zero date stands for no date
        // and ends up empty.
        o.insert(u"created"_s, u"0001-01-01 00:00:00"_s);
        QCOMPARE(PosReceiptConfig::fromJson(o).created, QString());
    }

    void loyaltyCap_data()
    {
        QTest::addColumn<double>("maxPercent");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("cap");
        // The cap is the percentage of the amount, 25.50 × 30 / 100 = 7.65.
        QTest::newRow("30 % of 25.50") << 30.0 << 25.5 << 7.65;
        // 9.99 × 10 / 100 is 0.999, and the cap is rounded to whole cents, which gives 1.00.
        QTest::newRow("10 % of 9.99") << 10.0 << 9.99 << 1.0;
        QTest::newRow("0 %") << 0.0 << 25.5 << 0.0;
    }
    void loyaltyCap()
    {
        QFETCH(double, maxPercent);
        QFETCH(double, amount);
        QFETCH(double, cap);
        // The cap depends on the percentage and the amount, so the record needs no ids and is not
        // read from JSON.
        PosLoyaltyConfig c;
        c.maxPercent = maxPercent;
        QCOMPARE(c.bonusCap(amount), cap);
    }
};

QTEST_GUILESS_MAIN(TestSettingsRecords)
#include "tst_settings_records.moc"

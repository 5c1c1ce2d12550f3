// The restaurant record: required keys and defaults, the row's list and map
// columns, the experimental switches, the e-invoicing mode and the currency
// symbol.
#include "models/pos_restaurant.h"
#include "record_checks.h"

#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Names of the columns a restaurant row must have, handed to rowHasColumns. The compiler joins the
// adjacent literals into one string, so each piece but the last ends in a space; without it "tips
// " and "tips_required" would run together. There is no e_invoicing here, which eInvoicingMode
// relies on.
const QString kColumns
    = u"id company_id uniq_name name description website currency file_pdf file_logo tips "
      "tips_required pos_type integration enable_card_payment timezone enable_cash_payment "
      "restaurant_opening_hours language language_app service_charge acc_restaurant_bank_id "
      "acc_restaurant_cash_id acc_restaurant_safe_id tax_id enable_tbai order_series "
      "invoice_number experimental dojo_enabled enable_external_delivery external_delivery_pos "
      "enable_external_courier country address wait_lock_time multicomponent_round_up"_s;

// A server record with only its required keys.
JsonObject required()
{
    // The pieces form one JSON text, so the comma closing a piece separates it from the next. An
    // optional key added here would break requiredKeysOnly and emptyRowColumns, which count on
    // those keys being absent.
    return jsonOf(
        "{\"id\":\"r1\",\"company_id\":\"c1\",\"uniq_name\":\"casa\",\"name\":\"Casa\","
        "\"description\":\"\",\"website\":\"\",\"currency\":\"EUR\",\"file_pdf\":\"\","
        "\"file_logo\":\"logo.png\",\"pos_type\":1,\"integration\":2,\"timezone\":\"Europe/Madrid\","
        "\"language\":\"es\",\"language_app\":\"es\",\"service_charge\":10,"
        "\"acc_restaurant_bank_id\":1,\"acc_restaurant_cash_id\":2,\"acc_restaurant_safe_id\":3,"
        "\"tax_id\":\"B123\"}");
}

// Sets the two hours and leaves the other members of PosOpeningHours at their defaults. The hours
// are not ordered: full() passes 18 and 2, a span that ends at a smaller hour than it starts.
PosOpeningHours hours(qint64 from, qint64 to)
{
    PosOpeningHours h;
    h.timeFrom.hour = from;
    h.timeTo.hour = to;
    return h;
}

// Starts from the parsed required keys and gives the optional fields values that differ from what
// requiredKeysOnly expects. A field lost in a round trip then shows up in the comparison instead
// of matching its default. A new optional field should be set here too.
PosRestaurant full()
{
    PosRestaurant r = PosRestaurant::fromJson(required());
    r.tips = {5, 10, 15};
    r.tipsRequired = true;
    r.enableCardPayment = true;
    r.enableCashPayment = true;
    // The map is keyed by number, but JSON object keys are text, so 0 and 5 must come out as "0"
    // and "5" and turn back into numbers on reading.
    r.restaurantOpeningHours = {{0, hours(12, 23)}, {5, hours(18, 2)}};
    r.enableTbai = true;
    r.orderSeries = u"A"_s;
    r.invoiceNumber = 41;
    PosExperimental x;
    x.queue = true;
    x.noFinalReceipt = true;
    r.experimental = x;
    r.dojoEnabled = true;
    r.enableExternalDelivery = true;
    r.externalDeliveryPos = true;
    r.enableExternalCourier = true;
    r.country = u"ES"_s;
    r.address = u"Calle Mayor 1"_s;
    r.waitLockTime = 5;
    r.multicomponentRoundUp = true;
    return r;
}

} // namespace

// Slots ending in _data run before the slot of the same name and supply its rows; the test slot
// then runs once per row. No state is kept in the class, so each slot builds its own record from
// required() or full() and the order of the slots does not matter.
class TestPosRestaurant : public QObject
{
    Q_OBJECT
private slots:
    // An absent optional key must give an empty string, zero, false, an empty container or an
    // unset optional, and must not throw. The integer 10 for the service charge is accepted and
    // read as 10.0.
    void requiredKeysOnly()
    {
        const PosRestaurant r = PosRestaurant::fromJson(required());
        QCOMPARE(r.id, u"r1"_s);
        QCOMPARE(r.integration, RestaurantIntegration::menuOrder);
        QCOMPARE(r.serviceCharge, 10.0);
        QCOMPARE(r.orderSeries, QString());
        QCOMPARE(r.country, QString());
        QCOMPARE(r.address, QString());
        QCOMPARE(r.invoiceNumber, 0);
        QCOMPARE(r.waitLockTime, 0);
        QVERIFY(!r.experimental);
        QVERIFY(r.tips.isEmpty());
        QVERIFY(r.restaurantOpeningHours.isEmpty());
        QVERIFY(!r.tipsRequired && !r.enableCardPayment && !r.enableCashPayment && !r.enableTbai);
        QVERIFY(!r.dojoEnabled && !r.enableExternalDelivery && !r.externalDeliveryPos);
        QVERIFY(!r.enableExternalCourier && !r.multicomponentRoundUp && !r.eInvoicing);
    }

    // Each row changes or removes one key of an otherwise valid record, so the failure can be
    // traced to that key.
    void badRecordsFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // JSON text; empty: the key removed
        // A number without a matching RestaurantIntegration must be refused, not mapped to a
        // default.
        QTest::newRow("integration 0") << u"integration"_s << QByteArray("0");
        QTest::newRow("integration missing") << u"integration"_s << QByteArray();
        QTest::newRow("tax_id missing") << u"tax_id"_s << QByteArray();
        QTest::newRow("name null") << u"name"_s << QByteArray("null");
        QTest::newRow("service_charge as text") << u"service_charge"_s << QByteArray("\"10\"");
        // The value is given as JSON text because 1 and 1.0 have to stay different: pos_type
        // accepts the integer 1 but not the real 1.0.
        QTest::newRow("pos_type as real") << u"pos_type"_s << QByteArray("1.0");
        // One bad item fails the whole record. The 5 is a valid tip, yet 7.5 must be neither
        // rounded nor skipped.
        QTest::newRow("real tip") << u"tips"_s << QByteArray("[5,7.5]");
        QTest::newRow("text tip") << u"tips"_s << QByteArray("[\"5\"]");
        QTest::newRow("weekday key not a number")
            << u"restaurant_opening_hours"_s
            << QByteArray("{\"mon\":{\"time_from\":{},\"time_to\":{},\"disabled\":false}}");
        QTest::newRow("opening hours without disabled")
            << u"restaurant_opening_hours"_s << QByteArray("{\"1\":{\"time_from\":{},\"time_to\":{}}}");
        // The switches inside experimental take real booleans, unlike dojo_enabled, where the
        // number 1 counts as true.
        QTest::newRow("experimental switch as number") << u"experimental"_s << QByteArray("{\"queue\":1}");
        QTest::newRow("experimental not an object") << u"experimental"_s << QByteArray("[]");
    }
    void badRecordsFail()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosRestaurant::fromJson(withKey(required(), key, value)));
    }

    // This flag is read leniently: the number 1 and true turn it on, and text such as "true" gives
    // false without an exception.
    void dojoFlag_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("text 0") << QByteArray("\"0\"") << false;
        QTest::newRow("text true") << QByteArray("\"true\"") << false;
    }
    void dojoFlag()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        QCOMPARE(
            PosRestaurant::fromJson(withKey(required(), u"dojo_enabled"_s, value)).dojoEnabled, expected);
    }

    // Single values are checked before the round trip, because a mistake made the same way in
    // writing and reading would cancel out when only the records are compared.
    void jsonRoundTrip()
    {
        const PosRestaurant r = full();
        const JsonObject json = r.toJson();
        QCOMPARE(json.value(u"integration"_s).toInteger(), 2);
        QCOMPARE(json.value(u"tips_required"_s), JsonValue(true));
        QCOMPARE(json::serialize(json.value(u"tips"_s)), QByteArray("[5,10,15]"));
        QVERIFY(json.value(u"restaurant_opening_hours"_s).toMap().contains(u"0"_s));
        QVERIFY(json.value(u"experimental"_s).isMap());
        QCOMPARE(PosRestaurant::fromJson(throughText(json)), r);

        const JsonObject bare = PosRestaurant::fromJson(required()).toJson();
        // Unset switches are written as an explicit null and empty opening hours as an empty
        // object, so both keys stay in the JSON.
        QCOMPARE(bare.value(u"experimental"_s), JsonValue(nullptr));
        QCOMPARE(bare.value(u"restaurant_opening_hours"_s), JsonValue(JsonObject()));
    }

    // In a row, lists, maps and the switches become JSON text in a single column, and booleans
    // become the integers 1 and 0. The last comparison requires that reading the row restores the
    // whole record.
    void rowForm()
    {
        const PosRestaurant r = full();
        const Row row = r.toJsonDB();
        QVERIFY(rowHasColumns(row, kColumns));
        QCOMPARE(row.value(u"tips"_s), QVariant(u"[5,10,15]"_s));
        const JsonObject week
            = json::parseObject(row.value(u"restaurant_opening_hours"_s).toString().toUtf8());
        QCOMPARE(week.keys(), (QList<JsonValue> {u"0"_s, u"5"_s}));
        QCOMPARE(
            json::parseObject(row.value(u"experimental"_s).toString().toUtf8()), r.experimental->toJson());
        // full() turns all of these flags on, so each column must hold 1. A failed QCOMPARE leaves
        // the function, so the flags after it are then not checked.
        for (const char *flag : {"tips_required", "enable_card_payment", "enable_cash_payment", "enable_tbai",
                 "dojo_enabled", "enable_external_delivery", "external_delivery_pos",
                 "enable_external_courier", "multicomponent_round_up"})
            QCOMPARE(row.value(QString::fromLatin1(flag)), QVariant(qint64(1)));
        QCOMPARE(row.value(u"service_charge"_s), QVariant(10.0));
        QCOMPARE(row.value(u"integration"_s), QVariant(qint64(2)));
        QCOMPARE(PosRestaurant::fromJsonDB(row), r);
    }

    // An empty list is stored as "[]" and an empty map as "{}". Reading back must leave the
    // switches unset, which differs from a PosExperimental with everything off.
    void emptyRowColumns()
    {
        const PosRestaurant r = PosRestaurant::fromJson(required());
        const Row row = r.toJsonDB();
        QVERIFY(rowHasColumns(row, kColumns));
        QCOMPARE(row.value(u"tips"_s), QVariant(u"[]"_s));
        QCOMPARE(row.value(u"restaurant_opening_hours"_s), QVariant(u"{}"_s));
        QCOMPARE(row.value(u"experimental"_s), QVariant(u""_s));
        QCOMPARE(row.value(u"dojo_enabled"_s), QVariant(qint64(0)));
        QCOMPARE(PosRestaurant::fromJsonDB(row), r);
    }

    // Stored text may name just some of the switches. Here it holds queue alone, so salary and
    // noFinalReceipt must read as off instead of making the row fail.
    void storedSwitchesMissingReadOff()
    {
        Row row = PosRestaurant::fromJson(required()).toJsonDB();
        row.insert(u"experimental"_s, u"{\"queue\":true}"_s);
        const PosRestaurant r = PosRestaurant::fromJsonDB(row);
        QVERIFY(r.experimental);
        QVERIFY(r.experimental->queue);
        QVERIFY(!r.experimental->salary);
        QVERIFY(!r.experimental->noFinalReceipt);
    }

    void eInvoicingMode_data()
    {
        QTest::addColumn<bool>("withSwitches");
        QTest::newRow("without switches") << false;
        QTest::newRow("with switches") << true;
    }
    // The row has no column for the mode, so it must travel within the existing ones. Running with
    // and without switches checks that it survives in both cases and that unset switches do not
    // come back as set.
    void eInvoicingMode()
    {
        QFETCH(bool, withSwitches);
        PosRestaurant r = PosRestaurant::fromJson(withKey(required(), u"e_invoicing"_s, "true"));
        QVERIFY(r.eInvoicing);
        if (withSwitches) {
            // The optional must hold a value before the arrow is used on it, since dereferencing
            // an empty one is undefined behaviour.
            r.experimental = PosExperimental {};
            r.experimental->specialDiscount = true;
        }
        QCOMPARE(PosRestaurant::fromJson(throughText(r.toJson())), r);
        // The row keeps the mode without a column of its own.
        const Row row = r.toJsonDB();
        QVERIFY(rowHasColumns(row, kColumns));
        QCOMPARE(PosRestaurant::fromJsonDB(row), r);

        // With the mode off again, the row must read back as off while any switches set above are
        // kept.
        r.eInvoicing = false;
        QCOMPARE(PosRestaurant::fromJsonDB(r.toJsonDB()), r);
        QVERIFY(!PosRestaurant::fromJson(required()).eInvoicing);
    }

    // The match is exact and case-sensitive: "EUR" gives the sign, "eur" comes back unchanged. A
    // code without a symbol of its own is returned as it is, which includes USD, while "$" is used
    // for MXN.
    void currencySymbol_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("EUR") << u"EUR"_s << u"€"_s;
        QTest::newRow("GBP") << u"GBP"_s << u"£"_s;
        QTest::newRow("MXN") << u"MXN"_s << u"$"_s;
        QTest::newRow("USD") << u"USD"_s << u"USD"_s;
        QTest::newRow("eur") << u"eur"_s << u"eur"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void currencySymbol()
    {
        QFETCH(QString, currency);
        QFETCH(QString, symbol);
        PosRestaurant r;
        r.currency = currency;
        QCOMPARE(r.getCurrencySymbol(), symbol);
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The .moc include
// below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPosRestaurant)
#include "tst_pos_restaurant.moc"

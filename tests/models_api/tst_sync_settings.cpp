// The settings download: required keys, defaults, the configurations and
// street areas that may be absent, and the written form.
#include "models/sync_settings.h"

#include "json_checks.h"

#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Checks how the SyncSettings record is read from a settings download and written back, without a
// network. Most tests start from minimal(), change one key with withKey, and then either compare
// the record that fromJson gives or expect a ModelError. full() fills the remaining fields for the
// round trip through toJson and text. The key lists drive the generated rows and the checks of the
// written form, so a key added to the model has to be added here too, at the place where it is
// written.
const QStringList kKeys {u"status"_s, u"sync_date"_s, u"order_series"_s, u"invoice_number"_s, u"restaurant"_s,
    u"areas"_s, u"tables"_s, u"payment_types"_s, u"order_types"_s, u"stations"_s, u"users"_s, u"menu"_s,
    u"menu_filter"_s, u"finance_categories"_s, u"clients"_s, u"client_group"_s, u"client_address"_s,
    u"promotions"_s, u"loyalty_cfg"_s, u"delivery_config"_s, u"receipt_config"_s, u"pos_config"_s,
    u"finance_account"_s, u"duration"_s, u"dojo_enabled"_s, u"dictionary_category"_s,
    u"delivery_street_area"_s};

// The keys whose value is a plain list: missing or null they read as empty, and they are written
// as an empty array. delivery_street_area is left out because it keeps "not carried" apart from
// "empty".
const QStringList kLists {u"areas"_s, u"tables"_s, u"payment_types"_s, u"order_types"_s, u"stations"_s,
    u"users"_s, u"menu"_s, u"menu_filter"_s, u"finance_categories"_s, u"clients"_s, u"client_group"_s,
    u"client_address"_s, u"promotions"_s, u"loyalty_cfg"_s, u"finance_account"_s, u"duration"_s,
    u"dictionary_category"_s};

// Carries no invoice_number, dojo_enabled or e_invoicing. countersStayAsDownloaded and the
// e-invoicing tests depend on that: with those keys here, their checks for 0 and false would no
// longer show a default.
const char *const kSettingsRestaurant
    = "{\"id\":\"r1\",\"company_id\":\"c1\",\"uniq_name\":\"casa\",\"name\":\"Casa\",\"description\":\"\","
      "\"website\":\"\",\"currency\":\"EUR\",\"file_pdf\":\"\",\"file_logo\":\"logo.png\",\"pos_type\":1,"
      "\"integration\":2,\"timezone\":\"Europe/Madrid\",\"language\":\"es\",\"language_app\":\"es\","
      "\"service_charge\":10,\"acc_restaurant_bank_id\":1,\"acc_restaurant_cash_id\":2,"
      "\"acc_restaurant_safe_id\":3,\"tax_id\":\"B123\"}";

// A download with only its required keys.
JsonObject minimal()
{
    // A new object is built on each call, so a test can change its copy without touching the
    // others.
    JsonObject out;
    out.insert(u"status"_s, u"ok"_s);
    out.insert(u"sync_date"_s, u"1718000000000"_s);
    out.insert(u"order_series"_s, u"A"_s);
    out.insert(u"restaurant"_s, json::parseObject(kSettingsRestaurant));
    return out;
}

// A download with one record in every list and every configuration.
SyncSettings full()
{
    // Starts from a record that was read, so the four required fields are filled as a real
    // download would fill them, and the rest is set on top.
    SyncSettings s = SyncSettings::fromJson(minimal());
    s.invoiceNumber = 57;
    s.dojoEnabled = true;
    s.restaurant.eInvoicing = true;
    PosArea area;
    area.id = u"a1"_s;
    area.name = u"Terrace"_s;
    s.areas = {area};
    PosTable table;
    table.id = u"t1"_s;
    table.areaId = u"a1"_s;
    s.tables = {table};
    // Default records are enough for the kinds whose fields are not looked at one by one; they
    // make the list non-empty, so an element has to survive the round trip.
    s.paymentTypes = {PosPaymentType()};
    s.orderTypes = {PosOrderType()};
    s.stations = {PosStation()};
    PosUser user;
    user.id = u"u1"_s;
    user.pin = u"1234"_s;
    s.users = {user};
    PosMenu dish;
    dish.id = u"m1"_s;
    dish.price = 12.5;
    s.menu = {dish};
    s.menuFilter = {PosMenuFilter()};
    s.financeCategories = {PosFinanceCategory()};
    PosClient client;
    client.id = u"c1"_s;
    s.clients = {client};
    s.clientGroup = {PosClientGroup()};
    s.clientAddress = {PosClientAddress()};
    s.promotions = {PosPromotion()};
    s.loyaltyCfg = {PosLoyaltyConfig()};
    // The three configurations are optionals. Assigning even a default record makes them present,
    // and they are then written as objects instead of null.
    s.deliveryConfig = PosDeliveryConfig();
    s.receiptConfig = PosReceiptConfig();
    PosConfig config;
    config.restaurantId = u"r1"_s;
    s.posConfig = config;
    s.financeAccount = {PosFinanceAccount()};
    s.duration = {PosDuration()};
    s.dictionaryCategory = {PosDictionaryCategory()};
    PosDeliveryStreetArea street;
    street.id = 3;
    // The field is an optional around a list, so the list type is spelled out; the optional then
    // holds a list with one element.
    s.deliveryStreetArea = QList<PosDeliveryStreetArea> {street};
    return s;
}

} // namespace

class TestSyncSettings : public QObject
{
    Q_OBJECT
private slots:
    // Shows the result of leaving out the other 23 keys: lists are empty, configurations and
    // street areas are not present, the invoice number is 0 and the Dojo switch is off.
    void requiredKeysOnly()
    {
        const SyncSettings s = SyncSettings::fromJson(minimal());
        QCOMPARE(s.status, u"ok"_s);
        QCOMPARE(s.syncDate, u"1718000000000"_s);
        QCOMPARE(s.orderSeries, u"A"_s);
        QCOMPARE(s.restaurant.id, u"r1"_s);
        QCOMPARE(s.invoiceNumber, 0);
        QVERIFY(!s.dojoEnabled);
        QVERIFY(!s.deliveryConfig && !s.receiptConfig && !s.posConfig);
        QVERIFY(!s.deliveryStreetArea.has_value());
        QVERIFY(s.areas.isEmpty() && s.tables.isEmpty() && s.users.isEmpty() && s.menu.isEmpty());
        QVERIFY(s.promotions.isEmpty() && s.clients.isEmpty() && s.dictionaryCategory.isEmpty());
    }

    // Makes two rows for each of the four required keys, eight in all: one with the key removed
    // and one with it set to null. Null is no way around a required key.
    void requiredKeysMissingFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // empty: the key removed
        for (const char *key : {"status", "sync_date", "order_series", "restaurant"}) {
            QTest::addRow("%s missing", key) << QString::fromLatin1(key) << QByteArray();
            QTest::addRow("%s null", key) << QString::fromLatin1(key) << QByteArray("null");
        }
    }
    void requiredKeysMissingFail()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        // withKey takes the value as JSON text. An empty text removes the key, so the same call
        // serves both kinds of row.
        QVERIFY_THROWS_EXCEPTION(ModelError, SyncSettings::fromJson(withKey(minimal(), key, value)));
    }

    // Null reads like an absent key: empty lists, no configurations.
    void nullReadsLikeAbsent_data()
    {
        QTest::addColumn<QString>("key");
        // mid(3) skips status, sync_date and order_series, which stand first in kKeys; restaurant
        // is skipped by name below. That leaves 23 of the 27 keys. Moving a key within the first
        // three places would change which ones are tested.
        for (const QString &key : kKeys.mid(3)) {
            if (key != u"restaurant")
                QTest::newRow(key.toUtf8().constData()) << key;
        }
    }
    void nullReadsLikeAbsent()
    {
        QFETCH(QString, key);
        QCOMPARE(SyncSettings::fromJson(withKey(minimal(), key, "null")), SyncSettings::fromJson(minimal()));
    }

    void streetAreasKeepAbsentApartFromEmpty_data()
    {
        QTest::addColumn<QByteArray>("value"); // empty: the key removed
        QTest::addColumn<int>("count"); // -1: not carried
        QTest::newRow("absent") << QByteArray() << -1;
        QTest::newRow("null") << QByteArray("null") << -1;
        QTest::newRow("empty list") << QByteArray("[]") << 0;
        QTest::newRow("one area") << QByteArray("[{\"id\":3,\"restaurant_id\":\"r1\"}]") << 1;
    }
    void streetAreasKeepAbsentApartFromEmpty()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, count);
        const SyncSettings s = SyncSettings::fromJson(withKey(minimal(), u"delivery_street_area"_s, value));
        QCOMPARE(s.deliveryStreetArea.has_value(), count >= 0);
        // The optional may be looked into only when it holds a list; for the rows with -1 there is
        // none.
        if (count >= 0)
            QCOMPARE(s.deliveryStreetArea->size(), count);
        // Written back the same way: null when not carried, an array otherwise.
        const JsonValue written = s.toJson().value(u"delivery_street_area"_s);
        // Exactly one of the two checks is true for a row: count -1 expects null, while 0 and 1
        // expect an array. An empty list must therefore not be written as null.
        QCOMPARE(written.isNull(), count < 0);
        QCOMPARE(written.isArray(), count >= 0);
    }

    void wrongTypesFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("mark as number") << u"sync_date"_s << QByteArray("1718000000000");
        QTest::newRow("series as number") << u"order_series"_s << QByteArray("1");
        QTest::newRow("invoice number as text") << u"invoice_number"_s << QByteArray("\"5\"");
        // 5.0 is whole but written as a real, and the reader refuses it for a whole-number field.
        QTest::newRow("invoice number as real") << u"invoice_number"_s << QByteArray("5.0");
        QTest::newRow("restaurant as array") << u"restaurant"_s << QByteArray("[]");
        QTest::newRow("restaurant without its id")
            << u"restaurant"_s << QByteArray("{\"company_id\":\"c1\",\"name\":\"Casa\"}");
        QTest::newRow("dojo as 1") << u"dojo_enabled"_s << QByteArray("1");
        QTest::newRow("pos config as array") << u"pos_config"_s << QByteArray("[]");
        QTest::newRow("delivery config incomplete") << u"delivery_config"_s << QByteArray("{\"id\":1}");
        QTest::newRow("street areas as object") << u"delivery_street_area"_s << QByteArray("{}");
        QTest::newRow("user without a name")
            << u"users"_s << QByteArray("[{\"id\":\"u1\",\"role_id\":1,\"status\":1}]");
        QTest::newRow("menu element as text") << u"menu"_s << QByteArray("[\"m1\"]");
        // Adds 17 rows, one per plain list, each giving an object where an array belongs. A key
        // added to kLists is covered without a new row.
        for (const QString &key : kLists)
            QTest::newRow(qPrintable(key + u" as object"_s)) << key << QByteArray("{}");
    }
    void wrongTypesFail()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QVERIFY_THROWS_EXCEPTION(ModelError, SyncSettings::fromJson(withKey(minimal(), key, value)));
    }

    // Writes a record that was read from the required keys and checks how the absent parts look on
    // the way out: null for the optionals, an empty array for the lists, 0 and false for the two
    // plain values.
    void writtenForm()
    {
        const JsonObject written = throughText(SyncSettings::fromJson(minimal()).toJson());
        QCOMPARE(jsonKeys(written), kKeys);
        QCOMPARE(written.value(u"sync_date"_s), JsonValue(u"1718000000000"_s));
        QCOMPARE(written.value(u"invoice_number"_s), JsonValue(qint64(0)));
        QCOMPARE(written.value(u"dojo_enabled"_s), JsonValue(false));
        for (const char *key : {"delivery_config", "receipt_config", "pos_config", "delivery_street_area"})
            QVERIFY2(written.value(QString::fromLatin1(key)).isNull(), key);
        for (const QString &key : kLists)
            QVERIFY2(written.value(key).isArray() && written.value(key).toArray().isEmpty(), qPrintable(key));
        // Compared through PosRestaurant and not with the source text, because writing adds keys
        // the text lacks, such as e_invoicing.
        QCOMPARE(written.value(u"restaurant"_s).toMap(),
            PosRestaurant::fromJson(json::parseObject(kSettingsRestaurant)).toJson());
    }

    // Every list element and configuration goes out in its record's server
    // form and reads back the same.
    void fullDownloadRoundTrips()
    {
        const SyncSettings s = full();
        const JsonObject written = throughText(s.toJson());
        QCOMPARE(jsonKeys(written), kKeys);
        QCOMPARE(written.value(u"menu"_s).toArray().at(0).toMap(), s.menu.first().toJson());
        QCOMPARE(written.value(u"users"_s).toArray().at(0).toMap(), s.users.first().toJson());
        QCOMPARE(written.value(u"pos_config"_s).toMap(), s.posConfig->toJson());
        QCOMPARE(written.value(u"delivery_street_area"_s).toArray().size(), 1);
        QCOMPARE(written.value(u"invoice_number"_s), JsonValue(qint64(57)));
        // The record comparison also takes in the parts without a check of their own above, such
        // as the e-invoicing switch that full() turns on inside the restaurant.
        QCOMPARE(SyncSettings::fromJson(written), s);
    }

    // The e-invoicing mode comes inside the restaurant and is off when the
    // restaurant does not carry it.
    void eInvoicingRidesWithTheRestaurant_data()
    {
        QTest::addColumn<QByteArray>("value"); // empty: the key removed
        QTest::addColumn<bool>("on");
        QTest::newRow("not carried") << QByteArray() << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("on") << QByteArray("true") << true;
        QTest::newRow("off") << QByteArray("false") << false;
    }
    void eInvoicingRidesWithTheRestaurant()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        // The value is set inside the restaurant, and the changed restaurant is then put into the
        // download as text. Two levels are needed because withKey changes a key of the object it
        // is given.
        JsonObject restaurant = withKey(json::parseObject(kSettingsRestaurant), u"e_invoicing"_s, value);
        const SyncSettings s
            = SyncSettings::fromJson(withKey(minimal(), u"restaurant"_s, json::serialize(restaurant)));
        QCOMPARE(s.restaurant.eInvoicing, on);

        const JsonObject written = s.toJson();
        // The switch has one place in the written form. If it also appeared at the top level, two
        // values could disagree.
        QVERIFY(!written.contains(u"e_invoicing"_s));
        QCOMPARE(written.value(u"restaurant"_s).toMap().value(u"e_invoicing"_s), JsonValue(on));
    }

    // The download's own counters stay apart from the restaurant's: merging
    // them is the settings store's work.
    void countersStayAsDownloaded()
    {
        // The download says 12 and true while its restaurant carries neither key, so the two pairs
        // of fields differ and a reader that copied one into the other would be caught.
        JsonObject object = minimal();
        object.insert(u"invoice_number"_s, 12);
        object.insert(u"dojo_enabled"_s, true);
        const SyncSettings s = SyncSettings::fromJson(object);
        QCOMPARE(s.invoiceNumber, 12);
        QVERIFY(s.dojoEnabled);
        QCOMPARE(s.restaurant.invoiceNumber, 0);
        QVERIFY(!s.restaurant.dojoEnabled);
    }
};

// A core application is enough, as the test has no GUI. The .moc include that follows holds the
// meta-object code of the class defined above.
QTEST_GUILESS_MAIN(TestSyncSettings)
#include "tst_sync_settings.moc"

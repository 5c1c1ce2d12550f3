// The point-of-sale configuration: defaults of absent keys and of a missing
// record, required authorization settings, the row's flags and the PIN rule.
#include "models/pos_config.h"
#include "record_checks.h"

#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Checks how a PosConfig is read from JSON or a row, what it falls back to, and when a setting
// asks for authorization. Most tests start from required(), the smallest record that is accepted,
// and add, blank or remove a key before reading it. The two lists describe the row: this one names
// its columns, separated by spaces, and kFlags picks out those that hold yes or no. A new column
// therefore needs an entry here, and a flag needs one in both.
const QString kColumns
    = u"id restaurant_id show_floor_plan show_guest_count quick_waiter_change round_whole forbid_precheck "
      "forbid_waiter_pay duplicate_receipt hide_clients_in_terminal uses_cash_shifts_closing "
      "pass_remove_product "
      "pass_add_discount pass_remove_promotion pass_make_report pass_split_order pass_close_order "
      "pass_add_client "
      "pass_print_receipt pass_change_waiter show_full_name_on_pos_products_cards table_redirect "
      "online_receipt "
      "kitchen_time menu_button_font_size menu_show_price enabled_grouping menu_name_two_rows "
      "use_option_categories "
      "kitchen_receipt_font_big delivery_warnings kitchen_warnings kitchen_receipt_all_stations "
      "printer_disconnect_delay payment_warnings created"_s;

// The pass_ settings are not in this list, because they hold numbers such as 0 and 100. A flag
// missing here would go without its 0 or 1 check.
const char *const kFlags[] = {
    "show_floor_plan",
    "show_guest_count",
    "quick_waiter_change",
    "round_whole",
    "forbid_precheck",
    "duplicate_receipt",
    "hide_clients_in_terminal",
    "uses_cash_shifts_closing",
    "show_full_name_on_pos_products_cards",
    "table_redirect",
    "online_receipt",
    "menu_show_price",
    "forbid_waiter_pay",
    "enabled_grouping",
    "menu_name_two_rows",
    "use_option_categories",
    "kitchen_receipt_font_big",
    "delivery_warnings",
    "kitchen_warnings",
    "kitchen_receipt_all_stations",
    "payment_warnings",
};

// Holds exactly the keys that badRecordsFail() shows to be required. Two of the pass settings are
// 100 and the others 0, so a value that was read can be told from a default.
JsonObject required()
{
    return jsonOf("{\"id\":\"p1\",\"restaurant_id\":\"r1\",\"pass_remove_product\":100,"
                     "\"pass_add_discount\":0,\"pass_remove_promotion\":0,\"pass_make_report\":0,"
                     "\"pass_split_order\":0,\"pass_close_order\":100,\"pass_add_client\":0,"
                     "\"created\":\"2024-05-01 10:00:00\"}");
}

} // namespace

class TestPosConfig : public QObject
{
    Q_OBJECT
private slots:
    // The price display is on by default, unlike the other flags checked here. pass_print_receipt
    // and pass_change_waiter may be absent and become 0, while the other pass settings must be
    // given.
    void absentKeysTakeTheirDefaults()
    {
        const PosConfig c = PosConfig::fromJson(required());
        QVERIFY(c.menuShowPrice);
        QCOMPARE(c.menuButtonFontSize, 18);
        QCOMPARE(c.printerDisconnectDelay, 100);
        QCOMPARE(c.passPrintReceipt, 0);
        QCOMPARE(c.passChangeWaiter, 0);
        QCOMPARE(c.kitchenTime, 0);
        QCOMPARE(c.passRemoveProduct, 100);
        QVERIFY(!c.showFloorPlan && !c.paymentWarnings && !c.kitchenReceiptAllStations);
    }

    // Uses the three keys whose defaults are not zero, so a null read as 0 or false would be
    // noticed.
    void nullKeysTakeTheirDefaults()
    {
        JsonObject o = required();
        for (const char *key : {"menu_show_price", "menu_button_font_size", "printer_disconnect_delay"})
            o.insert(QString::fromLatin1(key), JsonValue(nullptr));
        const PosConfig c = PosConfig::fromJson(o);
        QVERIFY(c.menuShowPrice);
        QCOMPARE(c.menuButtonFontSize, 18);
        QCOMPARE(c.printerDisconnectDelay, 100);
    }

    // Not the same as a record with absent keys: the price display is off here but on there. The
    // font size 18 and the delay 100 are the same in both cases, and with pass_remove_product at 0
    // no role is asked for authorization.
    void withoutRecord()
    {
        const PosConfig c = PosConfig::withoutRecord();
        QVERIFY(!c.menuShowPrice);
        QCOMPARE(c.menuButtonFontSize, 18);
        QCOMPARE(c.printerDisconnectDelay, 100);
        QCOMPARE(c.kitchenTime, 0);
        QCOMPARE(c.passChangeWaiter, 0);
        QCOMPARE(c.passRemoveProduct, 0);
        const Row row = c.toJsonDB();
        for (const char *key : kFlags)
            QCOMPARE(row.value(QString::fromLatin1(key)), QVariant(qint64(0)));
    }

    // Since the default is on, a false value lost on the way would come back as true. The flag is
    // given as the number 0, which is accepted like a boolean.
    void menuShowPriceOff()
    {
        JsonObject o = required();
        o.insert(u"menu_show_price"_s, 0);
        const PosConfig c = PosConfig::fromJson(o);
        QVERIFY(!c.menuShowPrice);
        const Row row = c.toJsonDB();
        QCOMPARE(row.value(u"menu_show_price"_s), QVariant(qint64(0)));
        QVERIFY(!PosConfig::fromJsonDB(row).menuShowPrice);
    }

    void badRecordsFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // empty: the key removed
        for (const char *key : {"id", "restaurant_id", "created", "pass_remove_product", "pass_add_discount",
                 "pass_remove_promotion", "pass_make_report", "pass_split_order", "pass_close_order",
                 "pass_add_client"})
            QTest::addRow("%s missing", key) << QString::fromLatin1(key) << QByteArray();
        // Whole number fields refuse reals even when nothing would be lost: 100.0 fails just as
        // 18.5 does.
        QTest::newRow("pass as real") << u"pass_split_order"_s << QByteArray("100.0");
        QTest::newRow("font size as real") << u"menu_button_font_size"_s << QByteArray("18.5");
        QTest::newRow("created as number") << u"created"_s << QByteArray("20240501");
    }
    void badRecordsFail()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosConfig::fromJson(withKey(required(), key, value)));
    }

    // The key itself is required, but a zero date-time counts as no date: it reads as empty and is
    // written back as an empty text, not as zeros.
    void zeroCreatedIsEmpty()
    {
        JsonObject o = required();
        o.insert(u"created"_s, u"0001-01-01 00:00:00"_s);
        const PosConfig c = PosConfig::fromJson(o);
        QCOMPARE(c.created, QString());
        QCOMPARE(c.toJson().value(u"created"_s), JsonValue(u""_s));
    }

    // The values differ from the defaults, so a key that is not written, and would then be read as
    // its default, makes the comparison fail.
    void bothFormsRoundTrip()
    {
        PosConfig c = PosConfig::fromJson(required());
        c.showFloorPlan = true;
        c.tableRedirect = true;
        c.paymentWarnings = true;
        c.kitchenTime = 15;
        c.menuButtonFontSize = 22;
        c.printerDisconnectDelay = 250;
        c.passChangeWaiter = 100;
        QCOMPARE(PosConfig::fromJson(throughText(c.toJson())), c);
        QCOMPARE(c.toJson().value(u"show_floor_plan"_s), JsonValue(true));

        const Row row = c.toJsonDB();
        QVERIFY(rowHasColumns(row, kColumns));
        for (const char *key : kFlags) {
            const QVariant v = row.value(QString::fromLatin1(key));
            // Passes the column name as the message, because inside a loop the failing line alone
            // would not tell which flag was wrong.
            QVERIFY2(v == QVariant(qint64(0)) || v == QVariant(qint64(1)), key);
        }
        QCOMPARE(row.value(u"show_floor_plan"_s), QVariant(qint64(1)));
        QCOMPARE(row.value(u"menu_show_price"_s), QVariant(qint64(1)));
        QCOMPARE(PosConfig::fromJsonDB(row), c);
    }

    // Authorization is asked for at exactly 100 and from a waiter. The setting is not a threshold:
    // 99 and 101 both ask for nothing, and a manager or owner is not asked even at 100.
    void authorization_data()
    {
        QTest::addColumn<qint64>("setting");
        QTest::addColumn<Role>("role");
        QTest::addColumn<bool>("asks");
        QTest::newRow("waiter, 100") << qint64(100) << Role::waiter << true;
        QTest::newRow("waiter, 99") << qint64(99) << Role::waiter << false;
        QTest::newRow("waiter, 101") << qint64(101) << Role::waiter << false;
        QTest::newRow("waiter, 0") << qint64(0) << Role::waiter << false;
        QTest::newRow("manager, 100") << qint64(100) << Role::manager << false;
        QTest::newRow("owner, 100") << qint64(100) << Role::owner << false;
    }
    void authorization()
    {
        QFETCH(qint64, setting);
        QFETCH(Role, role);
        QFETCH(bool, asks);
        QCOMPARE(PosConfig::needsAuthorization(setting, role), asks);
    }
};

// Runs the tests with a core application and no GUI. The class with Q_OBJECT lives in this source
// file, so its generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestPosConfig)
#include "tst_pos_config.moc"

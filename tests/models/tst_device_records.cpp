// The records of the device: the session and its expiry, device parameters,
// synchronisation marks, PINs carried to sessions and printer configurations.
#include "models/pos_params.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_user_pin.h"
#include "models/printer_settings.h"
#include "models/printer_usb_out.h"
#include "record_checks.h"

#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

const QString kPrinterColumns
    = u"id printer printer_type printer_bluetooth_name printer_bluetooth_address printer_bluetooth_type "
      "printer_bluetooth_out_type printer_wifi printer_wifi_port is_kitchen stations paper_size open_cash_box details"_s;

// A fixed instant, equal to the expires value in sessionJson, so the expiry tests do not depend on
// the clock of the machine.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'714'560'000, Qt::UTC);

// Holds just the nine keys that a session cannot do without; badSessionsFail_data removes each in
// turn. The language, PIN, restaurant and device are left out so that their defaults can be seen.
JsonObject sessionJson()
{
    return jsonOf("{\"id\":\"u1\",\"email\":\"ana@example.com\",\"name\":\"Ana\",\"role_id\":3,"
                     "\"token\":\"tok\",\"expires\":1714560000,\"status\":1,\"sid\":\"s1\","
                     "\"created\":\"2024-05-01 10:00:00\"}");
}

// Two sessions built here differ only in the arguments, so sessionChanged can tie each result to
// the token or to the restaurant.
PosSession session(const char *token, const char *restaurant)
{
    PosSession s = PosSession::fromJson(sessionJson());
    s.token = QString::fromLatin1(token);
    s.restaurantId = QString::fromLatin1(restaurant);
    return s;
}

} // namespace

class TestDeviceRecords : public QObject
{
    Q_OBJECT
private slots:
    void sessionDefaultsAndRow()
    {
        const PosSession s = PosSession::fromJson(sessionJson());
        QCOMPARE(s.roleId, Role::waiter);
        QCOMPARE(s.language, u"en"_s);
        QCOMPARE(s.pin, QString());
        QCOMPARE(s.restaurantId, QString());

        // The optional fields get values unlike their defaults, for example es where en is the
        // default. A field dropped in writing would otherwise come back as its default and go
        // unnoticed.
        PosSession full = s;
        full.restaurantId = u"r1"_s;
        full.deviceId = u"d1"_s;
        full.pin = u"1234"_s;
        full.language = u"es"_s;
        QCOMPARE(PosSession::fromJson(throughText(full.toJson())), full);
        // Its row is its JSON form.
        const Row row = writeRow(full);
        QVERIFY(rowHasColumns(row,
            u"id email name role_id token expires status language created sid pin "
            "restaurant_id device_id"_s));
        QCOMPARE(readRow<PosSession>(row), full);
    }

    void badSessionsFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // empty: the key removed
        // addRow formats the row name from its arguments, which newRow does not do, so each of the
        // nine rows shows the key it removes.
        for (const char *key :
            {"id", "email", "name", "role_id", "token", "expires", "status", "sid", "created"})
            QTest::addRow("%s missing", key) << QString::fromLatin1(key) << QByteArray();
        // Code 9 lies inside the span of the role codes, between 7 and 10, so a plain check of
        // lowest and highest would let it through.
        QTest::newRow("role outside the table") << u"role_id"_s << QByteArray("9");
        // A fractional number is refused, not cut down to whole seconds.
        QTest::newRow("expires as real") << u"expires"_s << QByteArray("1714560000.5");
    }
    void badSessionsFail()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosSession::fromJson(withKey(sessionJson(), key, value)));
    }

    // Times are offsets from kNow, so a row reads as the age of the session. With margin 15 a
    // session 15 000 s past its expiry still counts as valid and one 16 000 s past does not, so
    // the margin is not a count of single seconds.
    void expiry_data()
    {
        QTest::addColumn<qint64>("expiresIn"); // seconds from now
        QTest::addColumn<qint64>("margin");
        QTest::addColumn<bool>("expired");
        QTest::newRow("a second ahead") << qint64(1) << qint64(0) << false;
        // The comparison is strict: at the very instant of expiry the session is still valid.
        QTest::newRow("now") << qint64(0) << qint64(0) << false;
        QTest::newRow("a second ago") << qint64(-1) << qint64(0) << true;
        QTest::newRow("14 000 s ago, margin 15") << qint64(-14000) << qint64(15) << false;
        QTest::newRow("15 000 s ago, margin 15") << qint64(-15000) << qint64(15) << false;
        QTest::newRow("16 000 s ago, margin 15") << qint64(-16000) << qint64(15) << true;
        // The offset cancels kNow, so expires becomes 0. That lies so far back that the margin
        // cannot keep the session alive.
        QTest::newRow("signed out") << -kNow.toSecsSinceEpoch() << qint64(15) << true;
    }
    void expiry()
    {
        QFETCH(qint64, expiresIn);
        QFETCH(qint64, margin);
        QFETCH(bool, expired);
        PosSession s = PosSession::fromJson(sessionJson());
        s.expires = kNow.toSecsSinceEpoch() + expiresIn;
        QCOMPARE(s.isExpired(kNow, margin), expired);
    }

    void expiryKeepsTheFractionOfASecond()
    {
        PosSession s = PosSession::fromJson(sessionJson());
        s.expires = kNow.toSecsSinceEpoch();
        QVERIFY(!s.isExpired(kNow));
        // One millisecond is enough. If the current time were cut to whole seconds first, both
        // sides would be equal and the session would still count as valid.
        QVERIFY(s.isExpired(kNow.addMSecs(1)));
    }

    // Either side may be absent. Two absent sessions count as unchanged, one absent side as a
    // change, and with both present a different token or restaurant is a change.
    void sessionChanged()
    {
        const std::optional<PosSession> none;
        QVERIFY(!PosSession::isChanged(none, none));
        QVERIFY(PosSession::isChanged(session("a", "r1"), none));
        QVERIFY(PosSession::isChanged(none, session("a", "r1")));
        QVERIFY(!PosSession::isChanged(session("a", "r1"), session("a", "r1")));
        QVERIFY(PosSession::isChanged(session("a", "r1"), session("a", "r2")));
        QVERIFY(PosSession::isChanged(session("a", "r1"), session("b", "r1")));
    }

    // The two forms treat details differently. JSON leaves them out and shows an empty value,
    // while the row stores their serialized text in the value column.
    void structuredParameter()
    {
        PosParams p;
        p.name = u"scanner"_s;
        p.type = PosParams::kStructured;
        p.details = jsonOf("{\"useTimer\":false}");
        QCOMPARE(json::serialize(p.toJson()),
            QByteArray("{\"name\":\"scanner\",\"restaurant_id\":\"\",\"type\":1,\"value\":\"\"}"));

        const Row row = p.toJsonDB();
        QVERIFY(rowHasColumns(row, u"name restaurant_id type value"_s));
        QCOMPARE(row.value(u"value"_s), QVariant(u"{\"useTimer\":false}"_s));
        // Reading fills value with the raw text as well as details with the parsed object. The
        // original had an empty value, so the fields are compared one by one and not the whole
        // records.
        const PosParams back = PosParams::fromJsonDB(row);
        QCOMPARE(back.value, u"{\"useTimer\":false}"_s);
        QCOMPARE(back.details, p.details);
    }

    void structuredParameterWithoutDetails()
    {
        PosParams p;
        p.name = u"scanner"_s;
        p.type = PosParams::kStructured;
        const Row row = p.toJsonDB();
        // Unset details are stored as empty text, and empty text reads back as unset. Text that is
        // present but cannot be parsed is an error, as the broken row below shows.
        QCOMPARE(row.value(u"value"_s), QVariant(u""_s));
        QVERIFY(!PosParams::fromJsonDB(row).details);

        Row broken = row;
        broken.insert(u"value"_s, u"{oops"_s);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosParams::fromJsonDB(broken));
    }

    void plainParameterKeepsItsValue()
    {
        PosParams p;
        p.name = u"scanner_enabled"_s;
        // The value looks like an object on purpose: with the type not set to kStructured it must
        // pass through as plain text and leave details unset.
        p.value = u"{\"not\":\"details\"}"_s;
        const Row row = p.toJsonDB();
        QCOMPARE(row.value(u"value"_s), QVariant(p.value));
        const PosParams back = PosParams::fromJsonDB(row);
        QCOMPARE(back, p);
        QVERIFY(!back.details);
    }

    void scannerDefaults()
    {
        QCOMPARE(json::serialize(PosParams::scannerDefaultDetails()),
            QByteArray("{\"useKeyDownEvent\":false,\"useTimer\":true,\"bufferDuration\":700}"));
    }

    void syncMarks()
    {
        PosSync mark;
        mark.syncType = PosSync::kOrders;
        mark.restaurantId = u"r1"_s;
        mark.userId = u"u1"_s;
        // This number does not fit in 32 bits, so a narrower integer anywhere on the way would
        // spoil the comparison.
        mark.syncDate = 1714560000123;
        const Row row = mark.toJsonDB();
        QVERIFY(rowHasColumns(row, u"id sync_type restaurant_id user_id sync_date"_s, {u"id"_s}));
        // A mark that has not been stored has no id, and its row carries null there, not 0.
        // Reading turns the null back into an unset id.
        QVERIFY(row.value(u"id"_s).isNull());
        QCOMPARE(PosSync::fromJsonDB(row), mark);

        mark.id = 7;
        QCOMPARE(mark.toJsonDB().value(u"id"_s), QVariant(qint64(7)));
        QCOMPARE(PosSync::fromJson(throughText(mark.toJson())), mark);

        // Each pass removes one key from a fresh copy, so the failure comes from that key alone.
        // The id is not in the list because a mark may lack it.
        for (const QString &key : {u"sync_type"_s, u"restaurant_id"_s, u"user_id"_s, u"sync_date"_s}) {
            Row missing = row;
            missing.remove(key);
            QVERIFY_THROWS_EXCEPTION(ModelError, PosSync::fromJsonDB(missing));
        }
    }

    void userPins()
    {
        PosUserPin pin;
        pin.id = u"u1"_s;
        // The leading zeros matter: handled as a number, this PIN would turn into 42.
        pin.pin = u"0042"_s;
        QCOMPARE(
            json::serialize(pin.toJson()), QByteArray("{\"id\":\"u1\",\"pin\":\"0042\",\"sync_date\":0}"));
        QVERIFY(rowHasColumns(pin.toJsonDB(), u"id pin sync_date"_s));
    }

    // A default printer is already a complete row: type 1 is wifi, paper size 2 is mm80, stations
    // are an empty list and unset details are empty text. Only the id is null.
    void newPrinterRow()
    {
        const Row row = PrinterSettings().toJsonDB();
        QVERIFY(rowHasColumns(row, kPrinterColumns, {u"id"_s}));
        QVERIFY(row.value(u"id"_s).isNull());
        QCOMPARE(row.value(u"printer"_s), QVariant(qint64(0)));
        QCOMPARE(row.value(u"printer_type"_s), QVariant(qint64(1)));
        QCOMPARE(row.value(u"printer_wifi_port"_s), QVariant(qint64(9100)));
        QCOMPARE(row.value(u"stations"_s), QVariant(u"[]"_s));
        QCOMPARE(row.value(u"paper_size"_s), QVariant(qint64(2)));
        QCOMPARE(row.value(u"open_cash_box"_s), QVariant(qint64(0)));
        QCOMPARE(row.value(u"details"_s), QVariant(u""_s));
        QCOMPARE(PrinterSettings::fromJsonDB(row), PrinterSettings());
    }

    void printerRoundTrip()
    {
        PrinterSettings p({3, 5});
        p.id = 2;
        p.printer = true;
        p.printerType = PrinterType::usb;
        // For a USB printer the Bluetooth name and address fields carry the product name and the
        // manufacturer, which is where fromSettings looks for them below.
        p.printerBluetoothName = u"TM-T20"_s;
        p.printerBluetoothAddress = u"EPSON"_s;
        p.printerBluetoothOutType = PrinterBluetoothOutType::classic;
        p.isKitchen = true;
        p.paperSize = PrinterPaperSize::mm58;
        p.openCashBox = true;
        p.details = jsonOf("{\"vendorId\":1208,\"productId\":3605,\"deviceId\":4}");

        const JsonObject json = p.toJson();
        // Flags are booleans in JSON but the integers 0 and 1 in the row, so both forms are
        // checked.
        QCOMPARE(json.value(u"is_kitchen"_s), JsonValue(true));
        QCOMPARE(json.value(u"paper_size"_s), JsonValue(1));
        QCOMPARE(PrinterSettings::fromJson(throughText(json)), p);

        const Row row = p.toJsonDB();
        QVERIFY(rowHasColumns(row, kPrinterColumns));
        QCOMPARE(row.value(u"stations"_s), QVariant(u"[3,5]"_s));
        QCOMPARE(row.value(u"is_kitchen"_s), QVariant(qint64(1)));
        QCOMPARE(PrinterSettings::fromJsonDB(row), p);

        const PrinterUSBOut usb = PrinterUSBOut::fromSettings(p);
        // The id of the settings, 2 here, is not carried over to the USB description.
        QCOMPARE(usb.id, QString());
        QCOMPARE(usb.name, u"TM-T20"_s);
        QCOMPARE(usb.manufacturer, u"EPSON"_s);
        QCOMPARE(usb.vendorId, 1208);
        QCOMPARE(usb.productId, 3605);
        QCOMPARE(usb.deviceId, 4);
        // The USB numbers come from details, so a printer without details yields no vendor id
        // instead of 0.
        QVERIFY(!PrinterUSBOut::fromSettings(PrinterSettings()).vendorId);
    }

    void paperSizeCodes_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<PrinterPaperSize>("size");
        QTest::newRow("1") << qint64(1) << PrinterPaperSize::mm58;
        QTest::newRow("2") << qint64(2) << PrinterPaperSize::mm80;
        // Unknown sizes fall back to mm80 and do not throw, in contrast to the printer type and
        // the Bluetooth output type, whose unknown codes fail in badPrintersFail.
        QTest::newRow("0") << qint64(0) << PrinterPaperSize::mm80;
        QTest::newRow("5") << qint64(5) << PrinterPaperSize::mm80;
    }
    void paperSizeCodes()
    {
        QFETCH(qint64, code);
        QFETCH(PrinterPaperSize, size);
        Row row = PrinterSettings().toJsonDB();
        row.insert(u"paper_size"_s, code);
        QCOMPARE(PrinterSettings::fromJsonDB(row).paperSize, size);
    }

    void printerRowsRead()
    {
        Row row = PrinterSettings().toJsonDB();
        row.insert(u"stations"_s, u"[3,5]"_s);
        QCOMPARE(PrinterSettings::fromJsonDB(row).stations, (QList<qint64> {3, 5}));
        QVERIFY(!PrinterSettings::fromJsonDB(row).details);

        // An object with only stations is enough; the rest takes the same defaults as a new
        // printer.
        const PrinterSettings fromMap = PrinterSettings::fromJson(jsonOf("{\"stations\":[]}"));
        QCOMPARE(fromMap.printerWifiPort, 9100);
        QCOMPARE(fromMap.printerType, PrinterType::wifi);
        QVERIFY(!fromMap.id);
    }

    void badPrintersFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("stations missing") << QByteArray("{}");
        // A numeric string is not converted, and one bad element fails the whole list.
        QTest::newRow("station not an integer") << QByteArray("{\"stations\":[1,\"2\"]}");
        QTest::newRow("printer type 4") << QByteArray("{\"stations\":[],\"printer_type\":4}");
        QTest::newRow("bluetooth out type 2")
            << QByteArray("{\"stations\":[],\"printer_bluetooth_out_type\":2}");
        QTest::newRow("details not a map") << QByteArray("{\"stations\":[],\"details\":[1]}");
    }
    void badPrintersFail()
    {
        QFETCH(QByteArray, json);
        // Every input parses as a JSON object, so the error expected here comes from reading the
        // fields.
        QVERIFY_THROWS_EXCEPTION(ModelError, PrinterSettings::fromJson(json::parseObject(json)));
    }

    void undecodableDetailsFail()
    {
        Row row = PrinterSettings().toJsonDB();
        // In the row details are text, so besides a wrong type, as in badPrintersFail, the text
        // itself can be malformed.
        row.insert(u"details"_s, u"{oops"_s);
        QVERIFY_THROWS_EXCEPTION(ModelError, PrinterSettings::fromJsonDB(row));
    }
};

// A core application is enough because no window is created, so the tests also run where there is
// no display.
QTEST_GUILESS_MAIN(TestDeviceRecords)
#include "tst_device_records.moc"

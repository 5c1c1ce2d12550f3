// Invoices and invoice lines: both forms, required keys, the terminal's new
// invoice, display dates.
#include "json_checks.h"
#include "models/pos_invoice.h"
#include "sqlite_table.h"

#include <QLocale>
#include <QTest>
#include <QUuid>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Takes invoices and their lines to JSON and to table rows and back, and checks that malformed
// input throws ModelError. Builder functions supply filled records; the round-trip tests convert
// one, compare its keys with a fixed list, read it back and compare the result with the original.
// Row tests also insert into a SqliteTable made from the column strings here, so a record and its
// table can't drift apart unnoticed. Slots with a _data partner run once for each row that partner
// adds.
const QString kInvoiceColumns
    = u"id TEXT PRIMARY KEY; restaurant_id TEXT; table_id TEXT; order_id TEXT; user_id TEXT; person INTEGER; "
      u"code TEXT; tips REAL; payment_method INTEGER; tx_id TEXT; payment_tx_id TEXT; amount REAL; change "
      u"REAL; "
      u"inclusive_tax REAL; exclusive_tax REAL; status INTEGER; paid_date TEXT; created TEXT; updated TEXT; "
      u"dojo_pay_id TEXT; payment_name TEXT; sync_date INTEGER"_s;
// The row an invoice line produces must have exactly these column names, so a column added to the
// table or to the record alone fails lineRoundTripsBothForms. Taxes are a TEXT column here, though
// JSON carries them as an array.
const QString kItemColumns = u"id INTEGER; invoice_id TEXT; order_item_id INTEGER; local_id TEXT; "
                             u"order_item_index INTEGER; plu TEXT; "
                             u"name TEXT; code TEXT; quantity INTEGER; split INTEGER; price REAL; "
                             u"inclusive_tax REAL; exclusive_tax REAL; "
                             u"tax_data TEXT DEFAULT '[]'; discount_amount REAL; created TEXT"_s;

// Compared character by character with the tax_data column, so key order, spacing and the ".0" of
// the percentages all matter. The values must also stay in step with the two taxes that line()
// builds.
const char *kTwoTaxes
    = R"([{"id":1,"name":"VAT 21","tax_type":2,"percent":21.0},{"id":2,"name":"Sales","tax_type":1,"percent":10.0}])";

PosTaxData namedTax(qint64 id, const QString &name, TaxType type, double percent)
{
    PosTaxData t;
    t.id = id;
    t.name = name;
    t.taxType = type;
    t.percent = percent;
    return t;
}

// Leaves id, plu, code, exclusiveTax and created at their defaults, so a round trip covers unset
// members as well as filled ones.
PosInvoiceItem line(const QString &localId, bool withTaxes)
{
    PosInvoiceItem item;
    item.invoiceId = u"inv-1"_s;
    item.orderItemId = 88;
    item.localId = localId;
    item.orderItemIndex = 2;
    item.name = u"Soup"_s;
    item.quantity = 3;
    item.split = 1;
    item.price = 4.5;
    item.inclusiveTax = 2.34;
    item.discountAmount = 0.5;
    if (withTaxes)
        item.taxData = {
            namedTax(1, u"VAT 21"_s, TaxType::valueAdded, 21), namedTax(2, u"Sales"_s, TaxType::sales, 10)};
    return item;
}

// Carries two lines, one with a local id and taxes and one with neither, so both variants pass
// through the nested list. Their invoiceId matches the id set here.
PosInvoice samplePaidInvoice()
{
    PosInvoice inv;
    inv.id = u"inv-1"_s;
    inv.restaurantId = u"r1"_s;
    inv.tableId = u"t1"_s;
    inv.orderId = u"o1"_s;
    inv.userId = u"u1"_s;
    inv.person = 2;
    inv.code = u"8c4ad3b0-5a0e-4e3f-9f54-1c3c2b9d6f10"_s;
    inv.tips = 1.5;
    inv.paymentMethod = PosPaymentMethod::card;
    inv.txId = u"tx"_s;
    inv.paymentTxId = u"ptx"_s;
    inv.amount = 13.5;
    inv.change = 0;
    inv.inclusiveTax = 2.34;
    inv.exclusiveTax = 0.1;
    inv.status = InvoiceStatus::paid;
    inv.paidDate = u"2024-05-01 13:04:05"_s;
    inv.created = u"2024-05-01 13:00:00"_s;
    inv.updated = u"2024-05-01 13:04:05"_s;
    inv.syncDate = 0;
    inv.invoiceItems = {line(u"2c1b7e6a-1b2c-11ef-9a3b-0242ac120002"_s, true), line(QString(), false)};
    inv.paymentName = u"Visa"_s;
    return inv;
}

} // namespace

class TestPosInvoice : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot once, before the first test. Fixing the time zone and the default
    // locale keeps date texts such as "Mar 05 2024 14:07" from varying with the machine's
    // settings.
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void invoiceJsonRoundTrip()
    {
        const PosInvoice inv = samplePaidInvoice();
        const JsonObject json = inv.toJson();
        // QStringList equality depends on order, so this pins the sequence that jsonKeys returns
        // as well as the set of keys. An extra key fails too.
        QCOMPARE(jsonKeys(json),
            (QStringList {u"id"_s, u"restaurant_id"_s, u"table_id"_s, u"order_id"_s, u"user_id"_s,
                u"person"_s, u"code"_s, u"tips"_s, u"payment_method"_s, u"tx_id"_s, u"payment_tx_id"_s,
                u"amount"_s, u"change"_s, u"inclusive_tax"_s, u"exclusive_tax"_s, u"status"_s, u"paid_date"_s,
                u"created"_s, u"updated"_s, u"sync_date"_s, u"invoice_items"_s, u"payment_name"_s}));
        // Enums are written as integers: card as 2 and paid as 1.
        QCOMPARE(json.value(u"payment_method"_s), JsonValue(qint64(2)));
        QCOMPARE(json.value(u"status"_s), JsonValue(qint64(1)));
        QCOMPARE(json.value(u"invoice_items"_s).toArray().size(), 2);
        QCOMPARE(PosInvoice::fromJson(throughText(json)), inv);
    }

    void invoiceRowHasNoLines()
    {
        const PosInvoice inv = samplePaidInvoice();
        const Row row = inv.toJsonDB();
        QVERIFY(!row.contains(u"invoice_items"_s));

        SqliteTable table(u"pos_invoice"_s, kInvoiceColumns);
        // Every column but the card terminal's, which the record never writes.
        QStringList columns = table.sortedColumns();
        columns.removeOne(u"dojo_pay_id"_s);
        QCOMPARE(row.keys(), columns);
        // An empty string from insert counts as success; any other text fails the comparison and
        // is printed with it.
        QCOMPARE(table.insert(row), QString());

        const Row stored = table.rows().value(0);
        QCOMPARE(stored.value(u"dojo_pay_id"_s), QVariant(QString()));
        PosInvoice back = PosInvoice::fromJsonDB(stored);
        QVERIFY(back.invoiceItems.isEmpty());
        // The row holds no lines, so they are copied from the original; without this the
        // comparison below would fail on the list even if the other members were right.
        back.invoiceItems = inv.invoiceItems;
        QCOMPARE(back, inv);
    }

    // Shows how lenient reading is beyond the six keys that must be present: an absent
    // restaurant_id becomes empty, null tips become 0, an absent status becomes isNew, and the
    // integer 12 is accepted as an amount.
    void serverInvoiceDefaults()
    {
        const PosInvoice inv = PosInvoice::fromJson(jsonOf(
            R"({"id": "i", "table_id": "t", "order_id": "o", "user_id": "u", "person": 0, "code": "c",
                "tips": null, "amount": 12, "paid_date": "0001-01-01 00:00:00", "payment_method": 99})"));
        QCOMPARE(inv.restaurantId, QString());
        QCOMPARE(inv.tips, 0.0);
        QCOMPARE(inv.status, InvoiceStatus::isNew);
        QCOMPARE(inv.amount, 12.0);
        // The year-one date is read as no date at all, and it is written back as an empty string
        // rather than in its original form.
        QCOMPARE(inv.paidDate, QString());
        // An unknown payment method falls back to none, whereas an unknown status makes the whole
        // invoice fail in badInvoiceIsRejected.
        QCOMPARE(inv.paymentMethod, PosPaymentMethod::none);
        QVERIFY(inv.invoiceItems.isEmpty());
        QCOMPARE(inv.toJson().value(u"paid_date"_s), JsonValue(QString()));
        // The amount arrived as an integer but leaves as a real number; the JSON type is kept
        // apart from the value.
        QVERIFY(inv.toJson().value(u"amount"_s).isDouble());
    }

    void badInvoiceIsRejected_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<JsonValue>("value"); // undefined: the key is removed
        // Each required key is tried both removed and null, which gives twelve rows from six keys.
        for (const char *key : {"id", "table_id", "order_id", "user_id", "person", "code"}) {
            QTest::addRow("no %s", key) << QString::fromLatin1(key) << JsonValue();
            QTest::addRow("null %s", key) << QString::fromLatin1(key) << JsonValue(nullptr);
        }
        QTest::newRow("status 7") << u"status"_s << JsonValue(qint64(7));
        // A whole number written as a real is still refused for an integer key, so 1.0 is not
        // taken as 1.
        QTest::newRow("real person") << u"person"_s << JsonValue(1.0);
        QTest::newRow("text amount") << u"amount"_s << JsonValue(u"1"_s);
        QTest::newRow("number date") << u"created"_s << JsonValue(qint64(20240501));
        // One bad line makes the whole invoice fail. The other three required line keys are
        // present, so the absent invoice_id is the only fault.
        QTest::newRow("line without invoice_id")
            << u"invoice_items"_s
            << JsonValue(json::parse(R"([{"order_item_id": 1, "local_id": "", "order_item_index": 0}])"));
    }
    // Starts from a valid invoice and alters a single key, so a ModelError can be put down to that
    // key.
    void badInvoiceIsRejected()
    {
        QFETCH(QString, key);
        QFETCH(JsonValue, value);
        JsonObject json = samplePaidInvoice().toJson();
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosInvoice::fromJson(json));
    }

    // Both invoices are made from identical arguments, so any difference in id or code must come
    // from makeNew itself.
    void newInvoiceHasTimeIdAndRandomCode()
    {
        const PosInvoice a
            = PosInvoice::makeNew(u"r1"_s, u"t1"_s, u"o1"_s, u"u1"_s, 0, u"2024-05-01 13:04:05"_s);
        const PosInvoice b
            = PosInvoice::makeNew(u"r1"_s, u"t1"_s, u"o1"_s, u"u1"_s, 0, u"2024-05-01 13:04:05"_s);
        // Text that isn't a UUID parses to a null QUuid, whose version is unknown, so this also
        // proves that the id is well formed.
        QCOMPARE(QUuid::fromString(a.id).version(), QUuid::Time);
        QCOMPARE(QUuid::fromString(a.code).version(), QUuid::Random);
        QVERIFY(a.id != b.id);
        QVERIFY(a.code != b.code);
        QCOMPARE(a.status, InvoiceStatus::isNew);
        QCOMPARE(a.created, u"2024-05-01 13:04:05"_s);
        QCOMPARE(a.orderId, u"o1"_s);
        // A fresh invoice is a readable record.
        QCOMPARE(PosInvoice::fromJson(a.toJson()), a);
    }

    void formatDates_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date-time") << u"2024-03-05 14:07:00"_s << u"Mar 05 2024 14:07"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("unreadable") << u"yesterday"_s << u"yesterday"_s;
        QTest::newRow("already shown") << u"Mar 05 2024 14:07"_s << u"Mar 05 2024 14:07"_s;
    }
    // Puts the same text into all three date members, since formatDates must convert each of them.
    // Seconds are dropped, and text that can't be read as a date stays as it was.
    void formatDates()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        PosInvoice inv;
        inv.created = value;
        inv.updated = value;
        inv.paidDate = value;
        inv.formatDates();
        QCOMPARE(inv.created, shown);
        QCOMPARE(inv.updated, shown);
        QCOMPARE(inv.paidDate, shown);
        // Formatting must be repeatable: the second call meets its own output and has to leave it
        // alone.
        inv.formatDates();
        QCOMPARE(inv.created, shown);
    }

    void lineRoundTripsBothForms_data()
    {
        QTest::addColumn<QString>("localId");
        QTest::addColumn<bool>("withTaxes");
        QTest::newRow("local id, two taxes") << u"2c1b7e6a-1b2c-11ef-9a3b-0242ac120002"_s << true;
        QTest::newRow("no local id, no taxes") << QString() << false;
    }
    void lineRoundTripsBothForms()
    {
        QFETCH(QString, localId);
        QFETCH(bool, withTaxes);
        const PosInvoiceItem item = line(localId, withTaxes);

        const JsonObject json = item.toJson();
        QCOMPARE(jsonKeys(json),
            (QStringList {u"id"_s, u"invoice_id"_s, u"order_item_id"_s, u"local_id"_s, u"order_item_index"_s,
                u"plu"_s, u"name"_s, u"quantity"_s, u"split"_s, u"price"_s, u"inclusive_tax"_s,
                u"exclusive_tax"_s, u"tax_data"_s, u"discount_amount"_s, u"code"_s, u"created"_s}));
        // An empty local id is written as the nil UUID in both forms and must come back as empty,
        // which the comparison of back.localId below confirms.
        const QString wireId = localId.isEmpty() ? u"00000000-0000-0000-0000-000000000000"_s : localId;
        QCOMPARE(json.value(u"local_id"_s).toString(), wireId);
        // In JSON the taxes are a real array, compared after parsing; in the row further down they
        // are text, compared literally.
        QCOMPARE(json.value(u"tax_data"_s), JsonValue(json::parse(withTaxes ? kTwoTaxes : "[]")));
        QCOMPARE(PosInvoiceItem::fromJson(throughText(json)), item);

        SqliteTable table(u"pos_invoice_item"_s, kItemColumns);
        const Row row = item.toJsonDB();
        QCOMPARE(row.keys(), table.sortedColumns());
        QCOMPARE(row.value(u"local_id"_s).toString(), wireId);
        QCOMPARE(row.value(u"tax_data"_s).toString(), withTaxes ? QString::fromLatin1(kTwoTaxes) : u"[]"_s);
        QCOMPARE(table.insert(row), QString());
        const PosInvoiceItem back = PosInvoiceItem::fromJsonDB(table.rows().value(0));
        QCOMPARE(back, item);
        QCOMPARE(back.localId, localId);
        QCOMPARE(back.taxData.size(), withTaxes ? 2 : 0);
    }

    void emptyTaxColumnReadsEmpty()
    {
        Row row = line(QString(), false).toJsonDB();
        // Replaces the "[]" that toJsonDB writes for a line without taxes, because an empty column
        // must read as no taxes too instead of failing as bad JSON.
        row.insert(u"tax_data"_s, QString());
        QVERIFY(PosInvoiceItem::fromJsonDB(row).taxData.isEmpty());
    }

    // Each document has one fault. Keep the texts valid JSON, because parsing runs inside the same
    // checked expression as fromJson.
    void badLineIsRejected_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no order_item_id")
            << QByteArray(R"({"invoice_id": "i", "local_id": "", "order_item_index": 0})");
        QTest::newRow("no local_id") << QByteArray(
            R"({"invoice_id": "i", "order_item_id": 1, "order_item_index": 0})");
        QTest::newRow("no order_item_index")
            << QByteArray(R"({"invoice_id": "i", "order_item_id": 1, "local_id": ""})");
        // The text form of the list belongs to the table row; in JSON even an empty list must be
        // an array.
        QTest::newRow("taxes as text") << QByteArray(
            R"({"invoice_id": "i", "order_item_id": 1, "local_id": "", "order_item_index": 0, "tax_data": "[]"})");
        QTest::newRow("tax not an object") << QByteArray(
            R"({"invoice_id": "i", "order_item_id": 1, "local_id": "", "order_item_index": 0, "tax_data": [1]})");
        QTest::newRow("tax without percent") << QByteArray(
            R"({"invoice_id": "i", "order_item_id": 1, "local_id": "", "order_item_index": 0, "tax_data": [{"id": 1, "name": "VAT", "tax_type": 2}]})");
        QTest::newRow("tax of an unknown type") << QByteArray(
            R"({"invoice_id": "i", "order_item_id": 1, "local_id": "", "order_item_index": 0, "tax_data": [{"id": 1, "name": "VAT", "tax_type": 9, "percent": 21.0}]})");
        QTest::newRow("real quantity") << QByteArray(
            R"({"invoice_id": "i", "order_item_id": 1, "local_id": "", "order_item_index": 0, "quantity": 1.5})");
    }
    void badLineIsRejected()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosInvoiceItem::fromJson(json::parseObject(json)));
    }
};

// Supplies a main that needs no GUI. The .moc include below is required because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPosInvoice)
#include "tst_pos_invoice.moc"

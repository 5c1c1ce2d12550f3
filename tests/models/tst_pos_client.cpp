// Customers, their addresses and groups: both forms, fiscal rules, address
// texts and identity.
#include "json_checks.h"
#include "models/pos_client.h"
#include "models/pos_client_address.h"
#include "models/pos_client_group.h"
#include "sqlite_table.h"

#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Holds the customer, address and group models to their JSON and database row forms, and pins the
// rules that build names, address texts and fiscal records from them. The column lists describe
// the tables that the rows are inserted into and read back from, so a key that differs from its
// column fails the round trip. Small builders make the clients and addresses, and the data slots
// pair them with expected results. Columns within a list are separated by semicolons, and their
// names must equal the keys that toJsonDB() writes.
const QString kClientColumns
    = u"id TEXT PRIMARY KEY; restaurant_id TEXT; restaurant_client_group_id INTEGER; first_name TEXT; "
      u"last_name TEXT; gender INTEGER; dob TEXT; email TEXT; phone TEXT; bonus REAL; bonus_account REAL; "
      u"comment TEXT; order_id TEXT; tax_id TEXT; fiscal_name TEXT; fiscal_doc_type TEXT; fiscal_doc_number "
      u"TEXT; "
      u"fiscal_address TEXT; fiscal_zip TEXT; fiscal_regime TEXT; number TEXT; sync_date INTEGER"_s;
// Here id is a plain INTEGER and not a primary key as in the other two tables: an address can be
// known by its sync_id alone, with id still 0.
const QString kAddressColumns
    = u"id INTEGER; sync_id TEXT; restaurant_id TEXT; client_id TEXT; delivery_rate TEXT; address1 TEXT; "
      u"address2 TEXT; zip TEXT; country TEXT; state TEXT; city TEXT; comment TEXT; latitude REAL; longitude "
      u"REAL; "
      u"created TEXT; is_deleted INTEGER; sync_date INTEGER"_s;
const QString kGroupColumns = u"id INTEGER PRIMARY KEY; restaurant_id TEXT; name TEXT; description TEXT; "
                              u"discount_type INTEGER; discount REAL"_s;

// Gives the stored fields distinct, non-default values, so a key that is dropped or swapped with
// another breaks the round trip. The order id is the exception and stays empty.
PosClient fullClient()
{
    PosClient c;
    c.id = u"6a7f0c2e-1b2c-11ef-9a3b-0242ac120002"_s;
    c.restaurantId = u"r1"_s;
    c.restaurantClientGroupId = 4;
    c.firstName = u"Ana"_s;
    c.lastName = u"Ruiz"_s;
    c.gender = 2;
    c.dob = u"1990-02-03"_s;
    c.email = u"ana@example.com"_s;
    c.phone = u"+34 600-111-222"_s;
    // A whole number in a field of type double, used to check that JSON still writes it as a real.
    c.bonus = 5;
    c.bonusAccount = 12.75;
    c.comment = u"window seat"_s;
    c.taxId = u"12345678Z"_s;
    c.fiscalName = u"Ana Ruiz SL"_s;
    c.fiscalDocType = u"02"_s;
    c.fiscalDocNumber = u"X99"_s;
    c.fiscalAddress = u"Main 1"_s;
    c.fiscalZip = u"20001"_s;
    c.fiscalRegime = u"601"_s;
    // A client with an order id counts as temporary, see clientMinimalReadsEmpty(), so the full
    // client has none.
    c.orderId = QString();
    c.number = u"12-34"_s;
    c.syncDate = 77;
    return c;
}

// The four texts share one type, so a swapped pair would still compile. Mind the order: first
// line, city, country, zip. Fields not named here keep their defaults, and the callers set what
// they need.
PosClientAddress address(
    const QString &address1, const QString &city, const QString &country, const QString &zip)
{
    PosClientAddress a;
    a.clientId = u"c1"_s;
    a.address1 = address1;
    a.city = city;
    a.country = country;
    a.zip = zip;
    return a;
}

// Takes the fields that the fiscal rules look at, in the order tax id, first name, fiscal name,
// document type, document number, regime, zip. They are all plain texts, so the compiler does not
// catch a wrong order. The fiscal address is fixed to "Main 1", which lets the tests see when a
// fiscal record leaves it out.
PosClient fiscalClient(const QString &taxId, const QString &firstName, const QString &fiscalName,
    const QString &docType, const QString &docNumber, const QString &regime, const QString &zip)
{
    PosClient c;
    c.id = u"c1"_s;
    c.taxId = taxId;
    c.firstName = firstName;
    c.fiscalName = fiscalName;
    c.fiscalDocType = docType;
    c.fiscalDocNumber = docNumber;
    c.fiscalRegime = regime;
    c.fiscalZip = zip;
    c.fiscalAddress = u"Main 1"_s;
    return c;
}

} // namespace

// Qt Test calls the private slots one after another and runs a matching _data slot first to get
// the rows. The class has no fields, so no test depends on what an earlier one left behind.
class TestPosClient : public QObject
{
    Q_OBJECT
private slots:
    // A field added to PosClient has to appear in both conversions, in this key list and in
    // kClientColumns, or one of the checks below fails.
    void clientRoundTripsBothForms()
    {
        PosClient c = fullClient();
        c.addresses = {address(u"Main 1"_s, u"Bilbao"_s, u"ES"_s, u"48001"_s)};

        const JsonObject json = c.toJson();
        // The expected list is not alphabetical, so the order in which toJson() writes the keys is
        // checked along with their names.
        QCOMPARE(jsonKeys(json),
            (QStringList {u"id"_s, u"restaurant_id"_s, u"restaurant_client_group_id"_s, u"first_name"_s,
                u"last_name"_s, u"gender"_s, u"dob"_s, u"email"_s, u"phone"_s, u"bonus"_s, u"bonus_account"_s,
                u"comment"_s, u"tax_id"_s, u"fiscal_name"_s, u"fiscal_doc_type"_s, u"fiscal_doc_number"_s,
                u"fiscal_address"_s, u"fiscal_zip"_s, u"fiscal_regime"_s, u"order_id"_s, u"number"_s,
                u"sync_date"_s}));
        // The bonus is 5, a value that could easily be written as a whole number.
        QVERIFY(json.value(u"bonus"_s).isDouble());

        SqliteTable table(u"pos_client"_s, kClientColumns);
        const Row row = c.toJsonDB();
        // Compares the full set of names, so a column known to just the row or just the table
        // fails here, before the insert.
        QCOMPARE(row.keys(), table.sortedColumns());
        // insert() reports through its returned text, and the test takes an empty one as success.
        QCOMPARE(table.insert(row), QString());

        // The addresses belong to neither form.
        PosClient withoutAddresses = c;
        withoutAddresses.addresses.clear();
        QCOMPARE(PosClient::fromJson(throughText(json)), withoutAddresses);
        QCOMPARE(PosClient::fromJsonDB(table.rows().value(0)), withoutAddresses);
    }

    // The date of birth is passed through untouched. Even "0001-01-01 00:00:00" stays as it is,
    // while the created field of an address turns that same text into an empty string.
    void dateOfBirthIsPlainText_data()
    {
        QTest::addColumn<QString>("dob");
        QTest::newRow("not given, stored form") << u"0001-01-01"_s;
        QTest::newRow("not given, empty") << QString();
        QTest::newRow("zero date-time") << u"0001-01-01 00:00:00"_s;
        QTest::newRow("a day") << u"1990-02-03"_s;
    }
    void dateOfBirthIsPlainText()
    {
        QFETCH(QString, dob);
        PosClient c = fullClient();
        c.dob = dob;
        QCOMPARE(c.toJson().value(u"dob"_s).toString(), dob);
        QCOMPARE(c.toJsonDB().value(u"dob"_s).toString(), dob);
        QCOMPARE(PosClient::fromJson(throughText(c.toJson())).dob, dob);
        QCOMPARE(PosClient::fromJsonDB(c.toJsonDB()).dob, dob);
        // Pins the constant to the text of the first data row, the stored form of a date that was
        // not given.
        QCOMPARE(PosClient::kNoDob, u"0001-01-01"_s);
    }

    // A client needs an id that is present and not null. The other rows have a valid id and one
    // field of the wrong type: numbers given as text are not parsed, and a phone given as a number
    // is not turned into text.
    void badClientIsRejected_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no id") << QByteArray(R"({"phone": "1"})");
        QTest::newRow("null id") << QByteArray(R"({"id": null})");
        QTest::newRow("text group") << QByteArray(R"({"id": "c", "restaurant_client_group_id": "4"})");
        QTest::newRow("text bonus") << QByteArray(R"({"id": "c", "bonus": "5"})");
        QTest::newRow("number phone") << QByteArray(R"({"id": "c", "phone": 600111222})");
    }
    void badClientIsRejected()
    {
        QFETCH(QByteArray, json);
        // Passes on a ModelError and on nothing else, so a record that is accepted or fails with
        // an unrelated exception type breaks the test.
        QVERIFY_THROWS_EXCEPTION(ModelError, PosClient::fromJson(json::parseObject(json)));
    }

    // The id alone is enough; the rest falls back to empty or 0. The whole number 3 is accepted
    // for the real field bonus_account, and a missing date of birth reads as empty, not as kNoDob.
    void clientMinimalReadsEmpty()
    {
        const PosClient c = PosClient::fromJson(jsonOf(R"({"id": "c", "bonus_account": 3})"));
        QCOMPARE(c.bonusAccount, 3.0);
        QCOMPARE(c.dob, QString());
        QCOMPARE(c.restaurantClientGroupId, 0);
        QVERIFY(!c.isTmp());
        // The order id is what makes a client temporary: the copy differs from c in nothing else.
        PosClient tmp = c;
        tmp.orderId = u"o1"_s;
        QVERIFY(tmp.isTmp());
    }

    // Expected texts for the name alone, the name with the phone as stored, and the name with the
    // phone cut down to digits. Empty parts take their separator with them, so no row has a stray
    // space or comma.
    void names_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("withPhone");
        QTest::addColumn<QString>("withDigits");
        // Cutting to digits also drops the leading plus: "+34 600-111-222" becomes "34600111222".
        QTest::newRow("first only") << u"Ana"_s << QString() << u"+34 600-111-222"_s << u"Ana"_s
                                    << u"Ana, +34 600-111-222"_s << u"Ana, 34600111222"_s;
        QTest::newRow("both names") << u"Ana"_s << u"Ruiz"_s << QString() << u"Ana Ruiz"_s << u"Ana Ruiz"_s
                                    << u"Ana Ruiz"_s;
        QTest::newRow("last only") << QString() << u"Ruiz"_s << u"600"_s << u"Ruiz"_s << u"Ruiz, 600"_s
                                   << u"Ruiz, 600"_s;
        // Without a name the phone stands alone, with no comma before it: "(600) 1" stays as it is
        // or becomes "6001".
        QTest::newRow("no names") << QString() << QString() << u"(600) 1"_s << QString() << u"(600) 1"_s
                                  << u"6001"_s;
        QTest::newRow("nothing") << QString() << QString() << QString() << QString() << QString()
                                 << QString();
        // "n/a" holds no digits, so nothing is left to append and the comma goes too: the result
        // is "Ana", not "Ana, ".
        QTest::newRow("phone without digits")
            << u"Ana"_s << QString() << u"n/a"_s << u"Ana"_s << u"Ana, n/a"_s << u"Ana"_s;
    }
    void names()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, phone);
        PosClient c;
        c.firstName = first;
        c.lastName = last;
        c.phone = phone;
        // QTEST reads the expected value from the named column of the current row, which is why
        // these columns are not fetched above.
        QTEST(c.fullName(), "fullName");
        QTEST(c.fullNameWithPhone(), "withPhone");
        QTEST(c.fullNameWithPhone(true), "withDigits");
    }

    // The plain rule asks for a tax id plus either a first name or a document with both type and
    // number. Series FA asks for more: T, Ana, regime 601 and zip 20001 pass, and the same client
    // without the zip fails. The two result columns are the plain answer and the FA answer.
    void hasFiscal_data()
    {
        QTest::addColumn<PosClient>("client");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<bool>("seriesFA");
        QTest::newRow("tax id and first name, no fiscal name") << fiscalClient(u"T"_s, u"Ana"_s, QString(),
            QString(), QString(), QString(), QString()) << true << false;
        QTest::newRow("FA complete") << fiscalClient(
            u"T"_s, u"Ana"_s, QString(), QString(), QString(), u"601"_s, u"20001"_s)
                                     << true << true;
        QTest::newRow("FA without zip") << fiscalClient(u"T"_s, u"Ana"_s, QString(), QString(), QString(),
            u"601"_s, QString()) << true << false;
        // Everything but the tax id is filled in, so this row shows that nothing else can stand in
        // for it.
        QTest::newRow("no tax id") << fiscalClient(QString(), u"Ana"_s, u"F"_s, u"02"_s, u"X"_s, u"601"_s,
            u"20001"_s) << false << false;
        QTest::newRow("document instead of first name") << fiscalClient(u"T"_s, QString(), QString(), u"03"_s,
            u"P1"_s, QString(), QString()) << true << false;
        // A document type without its number does not replace the missing first name; the row
        // above passes with 03 and P1.
        QTest::newRow("document type without number") << fiscalClient(u"T"_s, QString(), QString(), u"03"_s,
            QString(), QString(), QString()) << false << false;
        // Only the personal first name counts, not the fiscal name.
        QTest::newRow("fiscal name without first name")
            << fiscalClient(u"T"_s, QString(), u"Acme SL"_s, QString(), QString(), u"601"_s, u"20001"_s)
            << false << false;
    }
    void hasFiscal()
    {
        QFETCH(PosClient, client);
        QFETCH(bool, plain);
        QFETCH(bool, seriesFA);
        QCOMPARE(client.hasFiscal(), plain);
        QCOMPARE(client.hasFiscal(u"FA"_s), seriesFA);
        // FB stands for a series without its own rule: the answer has to match the one given
        // without a series.
        QCOMPARE(client.hasFiscal(u"FB"_s), plain);
    }

    // What goes into the record depends on the series. FA carries zip and regime and leaves
    // address and document blank. Without a series the address is filled in and the regime is
    // blank, and the document appears when there is no fiscal name. The name comes from the fiscal
    // name and is not replaced by the first name.
    void fiscalData_data()
    {
        QTest::addColumn<PosClient>("client");
        QTest::addColumn<QString>("series");
        QTest::addColumn<bool>("given");
        QTest::addColumn<QByteArray>("json");
        // The client has document 02 with number X and the address "Main 1", yet these come out
        // blank for FA.
        QTest::newRow("FA: no address or document")
            << fiscalClient(u"T"_s, u"Ana"_s, u"Ana SL"_s, u"02"_s, u"X"_s, u"601"_s, u"20001"_s) << u"FA"_s
            << true
            << QByteArray(
                   R"({"nif":"T","name":"Ana SL","doc_type":"","doc_number":"","address":"","zip":"20001","regime":"601"})");
        // The test uses the plain rule whatever the series: no regime still gives a record.
        QTest::newRow("FA without regime")
            << fiscalClient(u"T"_s, u"Ana"_s, QString(), QString(), QString(), QString(), QString())
            << u"FA"_s << true
            << QByteArray(
                   R"({"nif":"T","name":"","doc_type":"","doc_number":"","address":"","zip":"","regime":""})");
        // The same client as in the first row, so the differences come from the series alone: the
        // address appears and regime 601 is gone.
        QTest::newRow("no series, fiscal name hides the document")
            << fiscalClient(u"T"_s, u"Ana"_s, u"Ana SL"_s, u"02"_s, u"X"_s, u"601"_s, u"20001"_s) << QString()
            << true
            << QByteArray(
                   R"({"nif":"T","name":"Ana SL","doc_type":"","doc_number":"","address":"Main 1","zip":"20001","regime":""})");
        // The document does two jobs here: it satisfies the plain rule in place of the first name,
        // and it is written out because the fiscal name is empty.
        QTest::newRow("no series, document without fiscal name")
            << fiscalClient(u"T"_s, QString(), QString(), u"03"_s, u"P1"_s, u"601"_s, u"20001"_s) << QString()
            << true
            << QByteArray(
                   R"({"nif":"T","name":"","doc_type":"03","doc_number":"P1","address":"Main 1","zip":"20001","regime":""})");
        // A fiscal name does not satisfy the rule, even with regime and zip, so no record comes
        // back and the JSON column stays unused.
        QTest::newRow("not enough data")
            << fiscalClient(u"T"_s, QString(), u"Acme SL"_s, QString(), QString(), u"601"_s, u"20001"_s)
            << u"FA"_s << false << QByteArray();
    }
    void fiscalData()
    {
        QFETCH(PosClient, client);
        QFETCH(QString, series);
        QFETCH(bool, given);
        QFETCH(QByteArray, json);
        const std::optional<FiscalData> data = client.getFiscalData(series);
        QCOMPARE(data.has_value(), given);
        // QCOMPARE leaves the slot when it fails, so a record missing against expectation has
        // already been reported above. The comparison is on serialized bytes, which fixes the key
        // order too.
        if (data)
            QCOMPARE(json::serialize(data->toJson()), json);
    }

    // Pins both the entries and their order, so a code that is added, removed or moved has to be
    // changed here as well.
    void idTypes()
    {
        QCOMPARE(PosClient::idTypes, (QStringList {QString(), u"02"_s, u"03"_s, u"04"_s, u"05"_s, u"06"_s}));
    }

    // Sets the stored fields to distinct, non-default values, among them a negative longitude and
    // a set deletion flag, and sends them through both forms. As with the client, a new field must
    // be added to the conversions, the key list and kAddressColumns together.
    void addressRoundTripsBothForms()
    {
        PosClientAddress a = address(u"Main 1"_s, u"Bilbao"_s, u"Spain"_s, u"48001"_s);
        a.id = 15;
        a.restaurantId = u"r1"_s;
        a.syncId = u"7e2d4b1c-1b2c-11ef-9a3b-0242ac120002"_s;
        a.address2 = u"2nd floor"_s;
        a.state = u"Bizkaia"_s;
        a.comment = u"ring twice"_s;
        a.latitude = 43.263;
        a.longitude = -2.935;
        a.deliveryRate = u"Zone A"_s;
        a.created = u"2024-05-01 13:04:05"_s;
        a.isDeleted = true;
        a.syncDate = 3;

        const JsonObject json = a.toJson();
        QCOMPARE(jsonKeys(json),
            (QStringList {u"id"_s, u"restaurant_id"_s, u"client_id"_s, u"sync_id"_s, u"address1"_s,
                u"address2"_s, u"zip"_s, u"city"_s, u"country"_s, u"state"_s, u"comment"_s, u"latitude"_s,
                u"longitude"_s, u"delivery_rate"_s, u"created"_s, u"is_deleted"_s, u"sync_date"_s}));
        QCOMPARE(json.value(u"is_deleted"_s), JsonValue(true));
        QCOMPARE(PosClientAddress::fromJson(throughText(json)), a);

        SqliteTable table(u"pos_client_address"_s, kAddressColumns);
        const Row row = a.toJsonDB();
        QCOMPARE(row.keys(), table.sortedColumns());
        // The flag is a boolean in JSON but a number in the row.
        QCOMPARE(row.value(u"is_deleted"_s), QVariant(qint64(1)));
        QCOMPARE(table.insert(row), QString());
        QCOMPARE(PosClientAddress::fromJsonDB(table.rows().value(0)), a);

        // With true, the row leaves out the id.
        const Row withoutId = a.toJsonDB(true);
        QVERIFY(!withoutId.contains(u"id"_s));
        // Exactly one entry fewer, so no other column disappears together with the id.
        QCOMPARE(withoutId.size(), row.size() - 1);
        // Through the base, the row keeps its id.
        const PosModel &model = a;
        QVERIFY(model.toJsonDB().contains(u"id"_s));
    }

    // Reading is lenient in a few places: a zero date-time becomes empty, the whole number 43 is
    // accepted as a latitude, the number 0 as a false flag, and a missing id reads as 0. A
    // latitude given as text is still refused.
    void addressReadsEmptyValues()
    {
        const PosClientAddress a = PosClientAddress::fromJson(jsonOf(
            R"({"client_id": "c1", "created": "0001-01-01 00:00:00", "latitude": 43, "is_deleted": 0})"));
        QCOMPARE(a.created, QString());
        QCOMPARE(a.latitude, 43.0);
        QVERIFY(!a.isDeleted);
        QCOMPARE(a.id, 0);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosClientAddress::fromJson(jsonOf(R"({"latitude": "43"})")));
    }

    // Two addresses are the same when their ids are equal and positive, or when their sync ids are
    // equal and not empty. An id of 0 or -1 counts as no id, so two addresses that have neither
    // value do not match by accident.
    void isSame_data()
    {
        QTest::addColumn<qint64>("addressId");
        QTest::addColumn<QString>("addressSyncId");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("syncId");
        QTest::addColumn<bool>("same");
        QTest::newRow("0 and empty never match") << qint64(0) << QString() << qint64(0) << QString() << false;
        QTest::newRow("0 and empty vs stored") << qint64(5) << u"s"_s << qint64(0) << QString() << false;
        QTest::newRow("id 5 matches 5") << qint64(5) << u"s"_s << qint64(5) << QString() << true;
        QTest::newRow("id 5 vs 6") << qint64(6) << u"s"_s << qint64(5) << QString() << false;
        // Ids 9 and 7 differ, but a difference does not settle the matter: the sync id is still
        // compared, and "s" on both sides matches.
        QTest::newRow("other id, same sync id") << qint64(9) << u"s"_s << qint64(7) << u"s"_s << true;
        QTest::newRow("other id, other sync id") << qint64(9) << u"s"_s << qint64(7) << u"t"_s << false;
        QTest::newRow("sync id only") << qint64(0) << u"s"_s << qint64(0) << u"s"_s << true;
        QTest::newRow("negative ids never match")
            << qint64(-1) << QString() << qint64(-1) << QString() << false;
    }
    // The first two columns fill the address, the last two are the arguments it is compared with.
    void isSame()
    {
        QFETCH(qint64, addressId);
        QFETCH(QString, addressSyncId);
        QFETCH(qint64, id);
        QFETCH(QString, syncId);
        PosClientAddress a;
        a.id = addressId;
        a.syncId = addressSyncId;
        QTEST(a.isSame(id, syncId), "same");
    }

    // Column name and value have to switch together: sync_id with "s1" while there is no id, then
    // id with 1 once it is set. If only one of them switched, a lookup would compare a column with
    // the wrong kind of value.
    void addressRowIdentity()
    {
        PosClientAddress a;
        a.syncId = u"s1"_s;
        QCOMPARE(a.rowIdColumn(), u"sync_id"_s);
        QCOMPARE(a.rowId(), ItemId(u"s1"_s));
        a.id = 1;
        QCOMPARE(a.rowIdColumn(), u"id"_s);
        QCOMPARE(a.rowId(), ItemId(qint64(1)));
    }

    // Three layouts of the same fields. The forward text runs zip, country, state, city, first
    // line, second line. The reverse text is not an exact mirror: the second line still follows
    // the first. The delivery text has the order of the reverse one but treats blank parts
    // differently.
    void addressTexts_data()
    {
        QTest::addColumn<PosClientAddress>("address");
        QTest::addColumn<QString>("forward");
        QTest::addColumn<QString>("reverse");
        QTest::addColumn<QString>("delivery");

        // A two-letter country is left out of all three texts: "ES" vanishes here, while "Spain"
        // shows in the next row.
        QTest::newRow("two-letter country")
            << address(u"Main 1"_s, u"Bilbao"_s, u"ES"_s, u"48001"_s) << u"48001, Bilbao, Main 1"_s
            << u"Main 1, Bilbao, 48001"_s << u"Main 1, Bilbao, 48001"_s;
        QTest::newRow("country name")
            << address(u"Main 1"_s, u"Bilbao"_s, u"Spain"_s, u"48001"_s) << u"48001, Spain, Bilbao, Main 1"_s
            << u"Main 1, Bilbao, Spain, 48001"_s << u"Main 1, Bilbao, Spain, 48001"_s;

        // The delivery rate is set as well, although none of the expected texts contains it: it
        // has to be asked for, see addressStringWithRate().
        PosClientAddress full = address(u"Main 1"_s, u"Bilbao"_s, u"Spain"_s, u"48001"_s);
        full.address2 = u"2nd floor"_s;
        full.state = u"Bizkaia"_s;
        full.deliveryRate = u"Zone A"_s;
        QTest::newRow("every part") << full << u"48001, Spain, Bizkaia, Bilbao, Main 1, 2nd floor"_s
                                    << u"Main 1, 2nd floor, Bilbao, Bizkaia, Spain, 48001"_s
                                    << u"Main 1, 2nd floor, Bilbao, Bizkaia, Spain, 48001"_s;

        // Screens trim and drop blank parts; the receipt line keeps them as stored.
        const PosClientAddress blanks = address(u" Main 1 "_s, u"  "_s, QString(), u"48001"_s);
        // The delivery text joins " Main 1 ", the two-space city and the zip with ", ", which
        // gives three spaces between the commas. The empty country is skipped there too.
        QTest::newRow("blanks") << blanks << u"48001, Main 1"_s << u"Main 1, 48001"_s
                                << u" Main 1 ,   , 48001"_s;
        // The delivery text writes the first line even when it is empty, hence the leading comma;
        // the other empty parts are left out.
        QTest::newRow("no first line") << address(QString(), u"Bilbao"_s, QString(), QString()) << u"Bilbao"_s
                                       << u"Bilbao"_s << u", Bilbao"_s;
    }
    void addressTexts()
    {
        // The fetched variable hides the helper function address() within this slot.
        QFETCH(PosClientAddress, address);
        QTEST(address.addressString(), "forward");
        QTEST(address.addressStringReverse(), "reverse");
        QTEST(address.deliveryAddressString(), "delivery");
    }

    // The rate goes last and is trimmed, so " Zone A " becomes "Zone A". Without the argument it
    // is left out.
    void addressStringWithRate()
    {
        PosClientAddress a = address(u"Main 1"_s, u"Bilbao"_s, u"ES"_s, u"48001"_s);
        a.deliveryRate = u" Zone A "_s;
        QCOMPARE(a.addressString(true), u"48001, Bilbao, Main 1, Zone A"_s);
        QCOMPARE(a.addressString(), u"48001, Bilbao, Main 1"_s);
    }

    // The discount arrives as the whole number 10 and is written as 10.0, because the field is a
    // real. The empty description is accepted: the key must be there, but it may hold nothing.
    void groupRoundTripsBothForms()
    {
        const PosClientGroup g = PosClientGroup::fromJson(jsonOf(
            R"({"id": 4, "restaurant_id": "r1", "name": "VIP", "description": "", "discount_type": 2, "discount": 10})"));
        QCOMPARE(g.discountType, DiscountType::bonus);
        QCOMPARE(g.discount, 10.0);
        QCOMPARE(json::serialize(g.toJson()),
            QByteArray(
                R"({"id":4,"restaurant_id":"r1","name":"VIP","description":"","discount_type":2,"discount":10.0})"));

        SqliteTable table(u"pos_client_group"_s, kGroupColumns);
        const Row row = g.toJsonDB();
        QCOMPARE(row.keys(), table.sortedColumns());
        QCOMPARE(table.insert(row), QString());
        QCOMPARE(PosClientGroup::fromJsonDB(table.rows().value(0)), g);
    }

    void badGroupIsRejected_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<JsonValue>("value"); // undefined: the key is removed
        // None of the six keys has a default, so removing a single one makes the record invalid.
        for (const char *key : {"id", "restaurant_id", "name", "description", "discount_type", "discount"})
            QTest::addRow("no %s", key) << QString::fromLatin1(key) << JsonValue();
        // 1 and 2 are read as cashback and bonus elsewhere in these tests; 3 must raise an error
        // and not pass as an unknown type.
        QTest::newRow("discount_type 3") << u"discount_type"_s << JsonValue(qint64(3));
        QTest::newRow("text discount") << u"discount"_s << JsonValue(u"10"_s);
    }
    void badGroupIsRejected()
    {
        QFETCH(QString, key);
        QFETCH(JsonValue, value);
        JsonObject json = jsonOf(
            R"({"id": 4, "restaurant_id": "r1", "name": "VIP", "description": "", "discount_type": 1, "discount": 2.5})");
        // Reads the unchanged object first, so the failure below can only come from the one key
        // that is altered next.
        QCOMPARE(PosClientGroup::fromJson(json).discountType, DiscountType::cashback);
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosClientGroup::fromJson(json));
    }
};

QTEST_GUILESS_MAIN(TestPosClient)
#include "tst_pos_client.moc"

// The customer file: search by several words, card numbers typed or scanned
// without their dashes, the customer card with its addresses, the account
// total and the delivery streets.
#include "models/pos_invoice.h"
#include "models/pos_order.h"
#include "store_fixture.h"
#include "stores/customer_search.h"
#include "stores/customer_store.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <tuple>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Writes the row straight into the table through the model's own JSON form, so the store under
// test has no part in preparing its data. init() creates the fixture before the first call. By
// default the customer has no card number, belongs to no order and sits in restaurant r1.
void client(const QString &id, const QString &first, const QString &last, const QString &phone,
    const QString &number = {}, const QString &orderId = {}, const QString &restaurant = u"r1"_s)
{
    PosClient c;
    c.id = id;
    c.restaurantId = restaurant;
    c.firstName = first;
    c.lastName = last;
    c.phone = phone;
    c.number = number;
    c.orderId = orderId;
    StoreFixture::insert(u"pos_client"_s, c.toJsonDB());
}

// Takes the store's PosClient as well as the list's CustomerListEntry, as it needs only an id
// field. The ids are sorted, so a test doesn't depend on the order of the answer, and its expected
// ids have to be written in ascending order. Duplicates are kept: a customer returned twice fails
// the comparison.
template <class Client> QStringList idsOf(const QList<Client> &clients)
{
    QStringList ids;
    for (const Client &c : clients)
        ids.append(c.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, so every row starts from the same seven
// customers whatever the one before it inserted. The _data functions run before init() and can
// only hold values, not touch the database.
class TestCustomerStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StoreFixture> _f;
    // One store serves the whole run while the database under it is replaced for each row, which
    // is why init() sets its restaurant again: a test may have left it on r2.
    CustomerStore _store;

private slots:
    void init()
    {
        _f = std::make_unique<StoreFixture>();
        _store.setRestaurant(u"r1"_s);
        // The customers overlap on purpose. c1, c2 and c3 all answer to "ana", c3 by the last name
        // only, while c4 and c5 are each tied to an order.
        client(u"c1"_s, u"Ana"_s, u"Garcia"_s, u"600 111 222"_s, u"1234-5678"_s);
        client(u"c2"_s, u"Anabel"_s, u"Ruiz"_s, u"600111333"_s);
        client(u"c3"_s, u"Pedro"_s, u"Anaya"_s, u"611 222 333"_s, u"9999-0000"_s);
        client(u"c4"_s, u"Maria"_s, u"Lopez"_s, u"699"_s, {}, u"o1"_s);
        client(u"c5"_s, u"Juan"_s, u"Perez"_s, u"688"_s, {}, u"o2"_s);
        // The twin of c1 in another restaurant, with the same first name, phone and card number: a
        // search that forgot the restaurant would return c6 too.
        client(u"c6"_s, u"Ana"_s, u"Elsewhere"_s, u"600 111 222"_s, u"1234-5678"_s, {}, u"r2"_s);
        // The digits of c1's card with a space in place of the dash, which tells apart dropping
        // dashes from dropping everything that isn't a digit.
        client(u"c7"_s, u"Luis"_s, u"Ramos"_s, u"677"_s, u"1234 5678"_s);
    }
    // Drops the fixture before the next init() builds its own. Without this the assignment there
    // would construct the new one while the old one was still alive.
    void cleanup() { _f.reset(); }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QStringList>("expected");

        const auto ids = [](std::initializer_list<QString> list) { return QStringList(list); };
        // Without an order the customers tied to one are listed as well, so c4 and c5 are in; c6
        // is missing because it belongs to r2.
        QTest::newRow("empty: every customer of the restaurant")
            << QString() << QString() << ids({u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s, u"c5"_s, u"c7"_s});
        // c5 drops out because it is tied to o2, while customers tied to no order stay.
        QTest::newRow("empty, for an order: the file and that order's own")
            << QString() << u"o1"_s << ids({u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s, u"c7"_s});
        QTest::newRow("a name starts a first or a last name")
            << u"ana"_s << QString() << ids({u"c1"_s, u"c2"_s, u"c3"_s});
        QTest::newRow("names match only at their start") << u"uiz"_s << QString() << ids({});
        // c2 and c3 match "ana" but have no name starting with "garc", so only c1 is left.
        QTest::newRow("two words must both match") << u"ana garc"_s << QString() << ids({u"c1"_s});
        QTest::newRow("a name and a phone") << u"ana 600"_s << QString() << ids({u"c1"_s, u"c2"_s});
        // The dash is dropped from the typed word too: "12-34" becomes 1234, which begins both
        // c1's and c7's number.
        QTest::newRow("card number typed with its dashes")
            << u"12-34"_s << QString() << ids({u"c1"_s, u"c7"_s});
        // The words may match in different fields: c3 has "ana" in its last name Anaya and 333 in
        // its phone, c2 has them in its first name and phone.
        QTest::newRow("each word through any field") << u"ana 333"_s << QString() << ids({u"c2"_s, u"c3"_s});
        // c1's stored number without its dash is 12345678. c7's keeps its space and so doesn't
        // match.
        QTest::newRow("card number typed without its dashes") << u"12345678"_s << QString() << ids({u"c1"_s});
        QTest::newRow("part of a card number") << u"9999"_s << QString() << ids({u"c3"_s});
        QTest::newRow("phone digits anywhere, spaces ignored")
            << u"111"_s << QString() << ids({u"c1"_s, u"c2"_s});
        QTest::newRow("extra spaces between words") << u"  ana   garc "_s << QString() << ids({u"c1"_s});
        // Pasted into the statement, the quote would end the string and the OR would let every row
        // through. Bound as data, these are three odd words that match nobody.
        QTest::newRow("the word is data, never SQL") << u"x' OR '1'='1"_s << QString() << ids({});
        // Typed "%" and "_" are letters to find, not wildcards.
        QTest::newRow("a typed percent sign") << u"%"_s << QString() << ids({});
        // As a wildcard the underscore would stand for any letter, and "_na" would find Ana.
        QTest::newRow("a typed underscore") << u"_na"_s << QString() << ids({});
        // The C++ literal is a single backslash, and no customer has one.
        QTest::newRow("a typed backslash") << u"\\"_s << QString() << ids({});
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, orderId);
        QFETCH(QStringList, expected);
        QCOMPARE(idsOf(runTask(_store.getClientList(u"r1"_s, query, orderId))), expected);
        // The list's own search reads by the same rule.
        QCOMPARE(idsOf(runTask(customerEntries(u"r1"_s, query, orderId))), expected);
        // The six customers of r1 and c6 are all still there, so no query, the quoted one
        // included, changed the table.
        QCOMPARE(StoreFixture::rows(u"pos_client"_s).size(), 7);
    }

    // A name with a letter beyond a to z is found as it is stored, in
    // either case, by the card's search and by the list's.
    void namesWithAccentedLetters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first name as stored") << u"José"_s << QStringList {u"a1"_s};
        // É and é are different characters outside a to z, so folding the case of plain ASCII
        // letters alone would miss this row.
        QTest::newRow("first name in capitals") << u"JOSÉ"_s << QStringList {u"a1"_s};
        QTest::newRow("last name as stored") << u"Muñoz"_s << QStringList {u"a1"_s};
        QTest::newRow("last name in small letters") << u"muñoz"_s << QStringList {u"a1"_s};
        QTest::newRow("the start of a name") << u"muñ"_s << QStringList {u"a1"_s};
        QTest::newRow("stored in small letters") << u"niccolò"_s << QStringList {u"a2"_s};
        QTest::newRow("stored in small letters, typed in capitals") << u"NICCOLÒ"_s << QStringList {u"a2"_s};
        QTest::newRow("an accented capital first") << u"Émile"_s << QStringList {u"a3"_s};
        QTest::newRow("both names") << u"josé muñoz"_s << QStringList {u"a1"_s};
        // Only case is folded, accents are not stripped: è and é stay different.
        QTest::newRow("another accent is another letter") << u"josè"_s << QStringList {};
    }
    void namesWithAccentedLetters()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        client(u"a1"_s, u"José"_s, u"Muñoz"_s, u"622"_s);
        client(u"a2"_s, u"niccolò"_s, u"rossi"_s, u"633"_s);
        client(u"a3"_s, u"émile"_s, u"Zola"_s, u"644"_s);
        QCOMPARE(idsOf(runTask(_store.getClientList(u"r1"_s, query, QString()))), expected);
        QCOMPARE(idsOf(runTask(customerEntries(u"r1"_s, query, QString()))), expected);
    }

    // An accent is one letter or a letter and a combining mark, as the
    // keyboard or the server wrote it: a name is found whichever form is
    // stored and whichever is typed, by the card's search and by the list's.
    void namesInEitherUnicodeForm_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        const auto nfd = [](const QString &text) { return text.normalized(QString::NormalizationForm_D); };
        // Guards the rows below: if the literal were already decomposed in the source, both forms
        // would be the same text and the rows would prove nothing.
        QVERIFY(nfd(u"José"_s) != u"José"_s);
        QTest::newRow("composed stored, decomposed typed")
            << u"José"_s << u"Pérez"_s << nfd(u"josé"_s) << true;
        QTest::newRow("decomposed stored, composed typed")
            << nfd(u"José"_s) << u"Pérez"_s << u"josé"_s << true;
        QTest::newRow("decomposed on both sides") << nfd(u"José"_s) << u"Pérez"_s << nfd(u"JOSÉ"_s) << true;
        QTest::newRow("last name, decomposed typed") << u"Ana"_s << u"Muñoz"_s << nfd(u"muñoz"_s) << true;
        QTest::newRow("last name, decomposed stored") << u"Ana"_s << nfd(u"Muñoz"_s) << u"MUÑ"_s << true;
        QTest::newRow("small letters, decomposed stored")
            << nfd(u"niccolò"_s) << u"rossi"_s << u"Niccolò"_s << true;
        QTest::newRow("small letters, decomposed typed")
            << u"niccolò"_s << u"rossi"_s << nfd(u"NICCOLÒ"_s) << true;
        // One query holds both forms, the first word composed and the second decomposed, against a
        // customer stored the other way round.
        QTest::newRow("both names, mixed forms")
            << nfd(u"José"_s) << u"Muñoz"_s << u"josé "_s + nfd(u"muñoz"_s) << true;
        // Decomposed, both letters are an e and differ only in the combining mark, so the mark has
        // to be compared as well.
        QTest::newRow("another accent stays another letter")
            << u"José"_s << u"Pérez"_s << nfd(u"josè"_s) << false;
    }
    void namesInEitherUnicodeForm()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        client(u"u1"_s, first, last, u"655"_s);
        // The same name without accents is the bait: a search that dropped the combining marks
        // would return u2 beside u1.
        client(u"u2"_s, u"Jose"_s, u"Perez"_s, u"666"_s);
        const QStringList expected = found ? QStringList {u"u1"_s} : QStringList {};
        QCOMPARE(idsOf(runTask(_store.getClientList(u"r1"_s, typed, QString()))), expected);
        QCOMPARE(idsOf(runTask(customerEntries(u"r1"_s, typed, QString()))), expected);
    }

    // An entry carries the names and the group the list shows.
    void anEntryCarriesWhatTheListShows()
    {
        // client() has no parameter for the group, so it is set afterwards. The id alone is enough
        // here, as only one c1 is stored.
        runTask(DB::rawUpdate(u"UPDATE pos_client SET restaurant_client_group_id = 7 WHERE id = 'c1'"_s));
        const QList<CustomerListEntry> found = runTask(customerEntries(u"r1"_s, u"garc"_s, QString()));
        QCOMPARE(found, (QList<CustomerListEntry> {{u"c1"_s, u"Ana"_s, u"Garcia"_s, 7}}));
    }

    void cardNumber_data()
    {
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QString>("restaurant");
        QTest::addColumn<QString>("expected");

        QTest::newRow("digits only") << u"12345678"_s << u"r1"_s << u"c1"_s;
        QTest::newRow("as printed") << u"1234-5678"_s << u"r1"_s << u"c1"_s;
        // The scanned text is spelled just like c7's stored number, yet c1 is the answer: the scan
        // is reduced to its digits, and c7's number still has its space.
        QTest::newRow("with spaces") << u"1234 5678"_s << u"r1"_s << u"c1"_s;
        QTest::newRow("other dashes") << u"12-34-56-78"_s << u"r1"_s << u"c1"_s;
        QTest::newRow("other restaurant") << u"1234-5678"_s << u"r2"_s << u"c6"_s;
        QTest::newRow("unknown") << u"1111-2222"_s << u"r1"_s << QString();
        // Nothing is left of "card" once only digits count. c2, c4 and c5 have no card number, so
        // looking up an empty number could hit one of them.
        QTest::newRow("no digits finds no card") << u"card"_s << u"r1"_s << QString();
    }

    void cardNumber()
    {
        QFETCH(QString, scanned);
        QFETCH(QString, restaurant);
        QFETCH(QString, expected);
        const std::optional<PosClient> found = runTask(_store.getClientByNumber(scanned, restaurant));
        // No customer is turned into an empty id, which is what the rows without a match expect.
        QCOMPARE(found ? found->id : QString(), expected);
    }

    // The ids, the sync ids and the zone names are each in a different order, so the result shows
    // which of them decides.
    void theCardListsAddressesWithADeliveryZoneFirst()
    {
        const auto address
            = [](qint64 id, const QString &client, const QString &syncId, const QString &rate) {
                  PosClientAddress a;
                  a.id = id;
                  a.clientId = client;
                  a.syncId = syncId;
                  a.address1 = u"Street "_s + syncId;
                  a.deliveryRate = rate;
                  StoreFixture::insert(u"pos_client_address"_s, a.toJsonDB());
              };
        address(1, u"c1"_s, u"s1"_s, QString());
        address(2, u"c1"_s, u"s3"_s, u"Zone A"_s);
        address(3, u"c1"_s, u"s2"_s, u"Zone B"_s);
        address(4, u"c1"_s, u"s0"_s, QString());
        address(5, u"c2"_s, u"s9"_s, u"Zone A"_s);

        const std::optional<PosClient> found = runTask(_store.getClient(u"c1"_s));
        QVERIFY(found);
        QCOMPARE(found->lastName, u"Garcia"_s);
        QStringList order;
        for (const PosClientAddress &a : found->addresses)
            order.append(a.syncId);
        // Addresses with a zone come first, and within each group the sync id rises. Insertion
        // order or zone name would put s3 before s2. The address s9 is c2's and must not appear.
        QCOMPARE(order, (QStringList {u"s2"_s, u"s3"_s, u"s0"_s, u"s1"_s}));

        const std::optional<PosClient> bare = runTask(_store.getClient(u"c3"_s));
        QVERIFY(bare);
        QVERIFY(bare->addresses.isEmpty());
        // An unknown id gives no customer at all, unlike c3 above, who is found with an empty
        // address list.
        QVERIFY(!runTask(_store.getClient(u"nobody"_s)));
    }

    void theAccountTotalSumsThePaidInvoicesOfAllOrders()
    {
        const auto order = [](const QString &id, const QString &client) {
            PosOrder o(id);
            o.restaurantId = u"r1"_s;
            o.clientId = client;
            StoreFixture::insert(u"pos_order"_s, o.toJsonDB());
        };
        // An invoice names only its order, so the total has to reach the customer through the
        // order's clientId.
        const auto invoice
            = [](const QString &id, const QString &orderId, double amount, InvoiceStatus status) {
                  PosInvoice i;
                  i.id = id;
                  i.orderId = orderId;
                  i.amount = amount;
                  i.status = status;
                  StoreFixture::insert(u"pos_invoice"_s, i.toJsonDB());
              };
        order(u"o1"_s, u"c1"_s);
        order(u"o2"_s, u"c1"_s);
        order(u"o3"_s, u"c2"_s);
        invoice(u"i1"_s, u"o1"_s, 10.5, InvoiceStatus::paid);
        invoice(u"i2"_s, u"o1"_s, 3, InvoiceStatus::removed);
        invoice(u"i3"_s, u"o2"_s, 4.25, InvoiceStatus::paid);
        invoice(u"i4"_s, u"o3"_s, 100, InvoiceStatus::paid);

        const std::optional<QVariantMap> total = runTask(_store.getClientAccountHistory(u"c1"_s));
        QVERIFY(total);
        QCOMPARE(total->keys(), QStringList {u"total"_s});
        // 10.5 from o1 and 4.25 from o2 make 14.75. The removed invoice of 3 and c2's 100 are left
        // out.
        QCOMPARE(total->value(u"total"_s).toDouble(), 14.75);
        // A customer without orders has a total of zero, while an empty id, checked next, gets no
        // answer.
        QCOMPARE(runTask(_store.getClientAccountHistory(u"c3"_s))->value(u"total"_s).toDouble(), 0.0);
        QVERIFY(!runTask(_store.getClientAccountHistory(QString())));
    }

    // Another restaurant on the terminal holds a customer of the same id
    // with orders of its own: the card and the account total are the
    // signed-in restaurant's customer's.
    void aCustomerOfTheSameIdElsewhereIsNotThisOne()
    {
        client(u"c1"_s, u"Ana"_s, u"Other"_s, u"600"_s, {}, {}, u"r2"_s);
        for (const QString &restaurant : {u"r1"_s, u"r2"_s}) {
            PosOrder o(u"o-"_s + restaurant);
            o.restaurantId = restaurant;
            o.clientId = u"c1"_s;
            StoreFixture::insert(u"pos_order"_s, o.toJsonDB());
            PosInvoice i;
            i.id = u"i-"_s + restaurant;
            i.orderId = o.id;
            // The amounts differ so that a mix-up shows: adding up both restaurants would give
            // 107.5.
            i.amount = restaurant == u"r1"_s ? 7.5 : 100;
            i.status = InvoiceStatus::paid;
            StoreFixture::insert(u"pos_invoice"_s, i.toJsonDB());
        }
        for (const auto &[restaurant, lastName, total] :
            {std::tuple {u"r1"_s, u"Garcia"_s, 7.5}, std::tuple {u"r2"_s, u"Other"_s, 100.0}}) {
            // The id passed below is the same in both rounds, so this setting alone decides whose
            // card and total come back.
            _store.setRestaurant(restaurant);
            const std::optional<PosClient> found = runTask(_store.getClient(u"c1"_s));
            QVERIFY(found);
            QCOMPARE(found->lastName, lastName);
            QCOMPARE(runTask(_store.getClientAccountHistory(u"c1"_s))->value(u"total"_s).toDouble(), total);
        }
    }

    void streetsMatchFromTheStartOfTheirName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");

        // "Avenida de la Calle" has the word only at its end and "Calle Otra" belongs to r2, so
        // neither is listed.
        QTest::newRow("as written") << u"Calle"_s << QStringList {u"Calle Mayor"_s, u"calle menor"_s};
        QTest::newRow("other case") << u"cALLE m"_s << QStringList {u"Calle Mayor"_s, u"calle menor"_s};
        QTest::newRow("the middle of a name") << u"Mayor"_s << QStringList {};
        // Typing nothing lists no street, whereas an empty customer search lists everyone.
        QTest::newRow("nothing typed") << QString() << QStringList {};
        // Letters beyond a to z match in either case too.
        QTest::newRow("capital tilde n") << u"ÑAN"_s << QStringList {u"Ñandú"_s, u"ñandú"_s};
        QTest::newRow("capital accented letters") << u"PLAÇA À"_s << QStringList {u"plaça àrnau"_s};
        // An accent typed as a letter and a combining mark.
        QTest::newRow("decomposed capitals")
            << u"PLAÇA À"_s.normalized(QString::NormalizationForm_D) << QStringList {u"plaça àrnau"_s};
    }

    void streetsMatchFromTheStartOfTheirName()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        qint64 id = 1;
        // The first element spells out std::pair so that the type of the list can be deduced; the
        // plain braces after it follow that type.
        for (auto [restaurant, street] : {std::pair {u"r1"_s, u"Calle Mayor"_s}, {u"r1"_s, u"calle menor"_s},
                 {u"r1"_s, u"Avenida de la Calle"_s}, {u"r2"_s, u"Calle Otra"_s}, {u"r1"_s, u"ñandú"_s},
                 {u"r1"_s, u"Ñandú"_s}, {u"r1"_s, u"plaça àrnau"_s}}) {
            PosDeliveryStreetArea s;
            s.id = id++;
            s.restaurantId = restaurant;
            s.areaName = u"Zone"_s;
            s.street = street;
            StoreFixture::insert(u"pos_delivery_street_area"_s, s.toJsonDB());
        }
        QStringList streets;
        for (const PosDeliveryStreetArea &s : runTask(_store.getDeliveryStreets(u"r1"_s, typed)))
            streets.append(s.street);
        // Sorted by character code, capitals come before small letters, as the expected lists are
        // written: "Calle Mayor" before "calle menor", "Ñandú" before "ñandú".
        streets.sort();
        QCOMPARE(streets, expected);
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCustomerStore)
#include "tst_customer_store.moc"

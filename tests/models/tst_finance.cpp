// Cash movements, finance categories and their tree, accounts, fiscal data.
#include "json_checks.h"
#include "models/fiscal_data.h"
#include "models/pos_finance_account.h"
#include "models/pos_finance_category.h"
#include "models/pos_finance_transaction.h"
#include "sqlite_table.h"

#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// The names must match the keys of PosFinanceTransaction::toJsonDB() exactly, because
// transactionRoundTripsBothForms compares the row's keys with the table's sorted columns. A field
// added to the row but not here, or the reverse, fails that test. The order of the columns here
// does not matter to it.
const QString kTransactionColumns
    = u"local_id TEXT; restaurant_id TEXT; user_id TEXT; tr_type INTEGER; shift_tr_type INTEGER; shift_id "
      u"INTEGER; "
      u"shift_lid TEXT; tr_date TEXT; account_from INTEGER; account_to INTEGER; sum_from REAL; sum_to REAL; "
      u"finance_category_id INTEGER; comment TEXT; created TEXT; sync_date INTEGER"_s;
// The three flags are INTEGER columns because a row carries them as 1 or 0, while the JSON form
// carries true or false.
const QString kCategoryColumns
    = u"id INTEGER PRIMARY KEY; restaurant_id TEXT; name TEXT; parent_id INTEGER; "
      u"allow_income INTEGER; allow_expense INTEGER; display_pos INTEGER; uniq_name TEXT"_s;
const QString kAccountColumns
    = u"id INTEGER PRIMARY KEY; company_id TEXT; name TEXT; acc_type INTEGER; currency TEXT"_s;

// The constructor takes neither the local id, the restaurant nor the two dates, so they are set
// afterwards; syncDate keeps its default. The sum 50.25 is exact in binary, so a trip through text
// or a REAL column can be compared for equality.
PosFinanceTransaction safeDrop()
{
    PosFinanceTransaction t(3, 4, u"to the safe"_s, 0, 12, u"shift-lid"_s, ShiftTransactionType::safeDrop,
        50.25, 50.25, TransactionType::deposit, u"u1"_s);
    t.localId = u"5d0e8f4a-1b2c-11ef-9a3b-0242ac120002"_s;
    t.restaurantId = u"r1"_s;
    t.trDate = u"2024-05-01 13:04:05"_s;
    t.created = u"2024-05-01 13:04:05"_s;
    return t;
}

// A parentId of 0 makes a top-level category. The unique name is the lower-cased name, so "Tips"
// gets "tips", and displayPos is true for every category built here, which means the tree tests
// depend on the two allow flags and the parent alone.
PosFinanceCategory category(qint64 id, qint64 parentId, bool income, bool expense, const QString &name)
{
    PosFinanceCategory c;
    c.id = id;
    c.restaurantId = u"r1"_s;
    c.name = name;
    c.parentId = parentId;
    c.allowIncome = income;
    c.allowExpense = expense;
    c.displayPos = true;
    c.uniqName = name.toLower();
    return c;
}

} // namespace

// QTest runs each private slot as a test, except those ending in _data, which fill the rows for
// the slot of the same name. The two names must be changed together, or the test finds no row to
// fetch.
class TestFinance : public QObject
{
    Q_OBJECT
private slots:
    void transactionConstructorTakesFieldsInItsOrder()
    {
        // Neighbouring arguments of one type get different values, such as accounts 1 and 2 or
        // sums 5.5 and 6.5, so two swapped parameters show up as a wrong field instead of passing
        // unnoticed.
        const PosFinanceTransaction t(1, 2, u"c"_s, 3, 4, u"lid"_s, ShiftTransactionType::income, 5.5, 6.5,
            TransactionType::income, u"u"_s);
        QCOMPARE(t.accountFrom, 1);
        QCOMPARE(t.accountTo, 2);
        QCOMPARE(t.comment, u"c"_s);
        QCOMPARE(t.financeCategoryId, 3);
        QCOMPARE(t.shiftId, 4);
        QCOMPARE(t.shiftLid, u"lid"_s);
        QCOMPARE(t.shiftTrType, ShiftTransactionType::income);
        QCOMPARE(t.sumFrom, 5.5);
        QCOMPARE(t.sumTo, 6.5);
        QCOMPARE(t.trType, TransactionType::income);
        QCOMPARE(t.userId, u"u"_s);
        QCOMPARE(t.localId, QString());
        QCOMPARE(t.syncDate, 0);
    }

    void transactionRoundTripsBothForms()
    {
        const PosFinanceTransaction t = safeDrop();
        const JsonObject json = t.toJson();
        // This is the order in which the keys are written, not only the set of them: tr_date comes
        // before shift_id here, although the table declares it after shift_lid.
        QCOMPARE(jsonKeys(json),
            (QStringList {u"local_id"_s, u"restaurant_id"_s, u"user_id"_s, u"tr_type"_s, u"shift_tr_type"_s,
                u"tr_date"_s, u"shift_id"_s, u"shift_lid"_s, u"account_from"_s, u"account_to"_s,
                u"sum_from"_s, u"sum_to"_s, u"finance_category_id"_s, u"comment"_s, u"created"_s,
                u"sync_date"_s}));
        // Enums travel as their numbers: safeDrop is 103 and deposit is 2. The qint64 makes the
        // expected value an integer, which JsonValue keeps apart from a real.
        QCOMPARE(json.value(u"shift_tr_type"_s), JsonValue(qint64(103)));
        QCOMPARE(json.value(u"tr_type"_s), JsonValue(qint64(2)));
        QCOMPARE(PosFinanceTransaction::fromJson(throughText(json)), t);

        SqliteTable table(u"pos_finance_transaction"_s, kTransactionColumns);
        const Row row = t.toJsonDB();
        // Comparing the whole key list catches both a key without a column and a column that the
        // row never fills.
        QCOMPARE(row.keys(), table.sortedColumns());
        QCOMPARE(table.insert(row), QString());
        QCOMPARE(PosFinanceTransaction::fromJsonDB(table.rows().value(0)), t);
        // No key on the table: the same movement inserted again is a second row.
        QCOMPARE(table.insert(row), QString());
        QCOMPARE(table.rows().size(), 2);
    }

    void transactionDefaultsAndNumbers()
    {
        // Absent keys fall back to defaults: no tr_type reads as expense and no shift_tr_type as
        // none. The year-one date stands for no date and is read as an empty string.
        const PosFinanceTransaction t = PosFinanceTransaction::fromJson(
            jsonOf(R"({"local_id": "l1", "sum_from": 5, "tr_date": "0001-01-01 00:00:00"})"));
        QCOMPARE(t.trType, TransactionType::expense);
        QCOMPARE(t.shiftTrType, ShiftTransactionType::none);
        QCOMPARE(t.sumFrom, 5.0);
        QCOMPARE(t.trDate, QString());
        // The sum came in as the integer 5 but is held as a real, so it goes out as 5.0. Written
        // as 5, it would be read back as an integer kind.
        QVERIFY(t.toJson().value(u"sum_from"_s).isDouble());
        QCOMPARE(json::serialize(JsonValue(t.toJson().value(u"sum_from"_s))), QByteArray("5.0"));
    }

    void badTransactionIsRejected_data()
    {
        // Each row carries one bad value: an enum number that is not known, a fraction where a
        // whole id is needed, or text where a number is needed. The text "5" is refused and not
        // converted.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("tr_type 5") << QByteArray(R"({"tr_type": 5})");
        QTest::newRow("shift_tr_type 100") << QByteArray(R"({"shift_tr_type": 100})");
        QTest::newRow("real shift id") << QByteArray(R"({"shift_id": 1.5})");
        QTest::newRow("text sum") << QByteArray(R"({"sum_to": "5"})");
    }
    void badTransactionIsRejected()
    {
        QFETCH(QByteArray, json);
        // parseObject throws ModelError too, so the rows have to be well-formed JSON; otherwise
        // the test would pass without fromJson ever being reached.
        QVERIFY_THROWS_EXCEPTION(ModelError, PosFinanceTransaction::fromJson(json::parseObject(json)));
    }

    void categoryRoundTripsBothForms()
    {
        const PosFinanceCategory c = category(8, 2, true, false, u"Tips"_s);
        const JsonObject json = c.toJson();
        QCOMPARE(jsonKeys(json),
            (QStringList {u"id"_s, u"restaurant_id"_s, u"name"_s, u"parent_id"_s, u"allow_income"_s,
                u"allow_expense"_s, u"display_pos"_s, u"uniq_name"_s}));
        QCOMPARE(json.value(u"allow_income"_s), JsonValue(true));
        QCOMPARE(PosFinanceCategory::fromJson(throughText(json)), c);

        SqliteTable table(u"pos_finance_category"_s, kCategoryColumns);
        const Row row = c.toJsonDB();
        QCOMPARE(row.keys(), table.sortedColumns());
        QCOMPARE(row.value(u"allow_income"_s), QVariant(qint64(1)));
        QCOMPARE(row.value(u"allow_expense"_s), QVariant(qint64(0)));
        QCOMPARE(table.insert(row), QString());
        QCOMPARE(PosFinanceCategory::fromJsonDB(table.rows().value(0)), c);
    }

    void categoryRequiredKeys_data()
    {
        QTest::addColumn<QString>("missing");
        // The three flags are left out of this list because a category without them is still
        // accepted, as categoryMissingFlagsReadFalse shows.
        for (const char *key : {"id", "restaurant_id", "name", "parent_id", "uniq_name"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    void categoryRequiredKeys()
    {
        QFETCH(QString, missing);
        // Starting from a complete category leaves the removed key as the only reason for the
        // exception.
        JsonObject json = category(1, 0, true, true, u"Sales"_s).toJson();
        json.remove(missing);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosFinanceCategory::fromJson(json));
    }

    void categoryMissingFlagsReadFalse()
    {
        // The integer 1 is accepted as true here, besides the JSON booleans that toJson writes.
        const PosFinanceCategory c = PosFinanceCategory::fromJson(jsonOf(
            R"({"id": 1, "restaurant_id": "r1", "name": "n", "parent_id": 0, "uniq_name": "u", "allow_income": 1})"));
        QVERIFY(c.allowIncome);
        QVERIFY(!c.allowExpense);
        QVERIFY(!c.displayPos);
    }

    void categoryTree_data()
    {
        // The kind is passed as a plain int and cast back to ShiftTransactionType in categoryTree.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<qint64>>("ids");
        // Stored order: a sub-category may come before its parent.
        QTest::newRow("income") << int(ShiftTransactionType::income)
                                << QStringList {u"Sales"_s, u" - Tips"_s, u" - Deposits"_s, u"Other"_s}
                                << QList<qint64> {1, 11, 12, 3};
        QTest::newRow("expense") << int(ShiftTransactionType::expense)
                                 << QStringList {u"Sales"_s, u" - Refunds"_s, u"Supplies"_s}
                                 << QList<qint64> {1, 13, 2};
        // Only income and expense movements have categories to choose from; the other kinds tested
        // here get an empty list, even though the same categories are passed in.
        QTest::newRow("safe drop") << int(ShiftTransactionType::safeDrop) << QStringList {}
                                   << QList<qint64> {};
        QTest::newRow("none") << int(ShiftTransactionType::none) << QStringList {} << QList<qint64> {};
    }
    void categoryTree()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, labels);
        QFETCH(QList<qint64>, ids);
        // Category 21 allows income but is dropped because its parent 2 does not. Category 31
        // names a parent that is not in the list, and 41 sits below 11, itself a child, so neither
        // appears for any kind: the tree has two levels. Category 3 shows that a parent of -1
        // counts as top level, like 0.
        const QList<PosFinanceCategory> categories {
            category(11, 1, true, false, u"Tips"_s),
            category(1, 0, true, true, u"Sales"_s),
            category(2, 0, false, true, u"Supplies"_s),
            category(12, 1, true, false, u"Deposits"_s),
            category(13, 1, false, true, u"Refunds"_s),
            category(21, 2, true, false, u"Income under an expense-only parent"_s),
            category(31, 99, true, true, u"Orphan"_s),
            category(3, -1, true, false, u"Other"_s),
            category(41, 11, true, true, u"Third level"_s),
        };
        // The result is flat: each parent is followed directly by its own children, both in stored
        // order. For income, 11 is stored before 1 but comes after it, giving 1, 11, 12, 3.
        const QList<FinanceCategoryChoice> choices
            = PosFinanceCategory::choices(categories, ShiftTransactionType(kind));
        QStringList gotLabels;
        QList<qint64> gotIds;
        for (const FinanceCategoryChoice &c : choices) {
            // The label of a sub-category starts with " - ", so the depth can be seen in a plain
            // list, while the id stays that of the category.
            gotLabels.append(c.label());
            gotIds.append(c.id);
        }
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotIds, ids);
    }

    void chosenCategoryIsKeptOnlyWhenListed()
    {
        const QList<FinanceCategoryChoice> choices {{1, u"Sales"_s, false}, {11, u"Tips"_s, true}};
        // An id found among the choices is returned unchanged; any other gives 0, meaning nothing
        // chosen. This is what happens to 2 here, and to 11 once the list is empty.
        QCOMPARE(PosFinanceCategory::keptChoice(choices, 11), 11);
        QCOMPARE(PosFinanceCategory::keptChoice(choices, 2), 0);
        QCOMPARE(PosFinanceCategory::keptChoice(choices, 0), 0);
        QCOMPARE(PosFinanceCategory::keptChoice({}, 11), 0);
    }

    void accountRoundTripsBothForms()
    {
        const PosFinanceAccount a = PosFinanceAccount::fromJson(
            jsonOf(R"({"id": 3, "company_id": "c1", "name": "Till", "acc_type": 2, "currency": "EUR"})"));
        QCOMPARE(a.accType, AccountType::cash);
        // Comparing exact bytes fixes the key order and the compact spacing as well as the values;
        // acc_type 2 is the cash account.
        QCOMPARE(json::serialize(a.toJson()),
            QByteArray(R"({"id":3,"company_id":"c1","name":"Till","acc_type":2,"currency":"EUR"})"));

        SqliteTable table(u"pos_finance_account"_s, kAccountColumns);
        const Row row = a.toJsonDB();
        QCOMPARE(row.keys(), table.sortedColumns());
        QCOMPARE(table.insert(row), QString());
        QCOMPARE(PosFinanceAccount::fromJsonDB(table.rows().value(0)), a);
    }

    void badAccountIsRejected_data()
    {
        // Apart from its one defect, each row is a complete account. Unlike tr_type in a movement,
        // acc_type has no default, so leaving it out is an error, and null is not taken as an
        // empty company id.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("acc_type 3") << QByteArray(
            R"({"id": 3, "company_id": "c1", "name": "Till", "acc_type": 3, "currency": "EUR"})");
        QTest::newRow("no currency") << QByteArray(
            R"({"id": 3, "company_id": "c1", "name": "Till", "acc_type": 2})");
        QTest::newRow("no acc_type") << QByteArray(
            R"({"id": 3, "company_id": "c1", "name": "Till", "currency": "EUR"})");
        QTest::newRow("null company") << QByteArray(
            R"({"id": 3, "company_id": null, "name": "Till", "acc_type": 2, "currency": "EUR"})");
    }
    void badAccountIsRejected()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosFinanceAccount::fromJson(json::parseObject(json)));
    }

    // Every field is text, so the leading zero of "02" survives. The database form has the same
    // keys and values as the JSON form, with no conversion between them.
    void fiscalDataForms()
    {
        FiscalData f;
        f.nif = u"B123"_s;
        f.name = u"Acme"_s;
        f.docType = u"02"_s;
        f.docNumber = u"X1"_s;
        f.address = u"Main 1"_s;
        f.zip = u"20001"_s;
        f.regime = u"601"_s;
        QCOMPARE(json::serialize(f.toJson()),
            QByteArray(
                R"({"nif":"B123","name":"Acme","doc_type":"02","doc_number":"X1","address":"Main 1","zip":"20001","regime":"601"})"));
        QCOMPARE(f.toJsonDB(), f.toJson().toVariantMap());
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc include after
// it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestFinance)
#include "tst_finance.moc"

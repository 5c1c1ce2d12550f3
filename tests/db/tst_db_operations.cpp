// The generic operations of the local database: reads and writes, the list
// writes as one transaction, callers' own transactions, the safe forms, and
// the worker that keeps statements off the UI thread.
#include "db/db.h"
#include "db/db_connection.h"
#include "db/db_handle.h"
#include "db/db_log.h"
#include "db/db_records.h"
#include "db/db_rows.h"
#include "models/helpers/record.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "run_task.h"
#include "test_db_env.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// A floor-plan area, as the stored entity writes it.
struct Area : PosRecord<Area>
{
    // Each member is paired with a stored column in fields() below. The two spellings differ for
    // restaurantId, which is stored as restaurant_id.
    QString id;
    QString restaurantId;
    QString code;
    qint64 num = 0;
    QString name;

    // The list is built once, on the first call, and then shared. Each entry ties a column name to
    // a member pointer. The tests use these column names directly in their SQL and options, so a
    // changed name here must be changed there too.
    static const Fields<Area> &fields()
    {
        static const Fields<Area> f {text("id", &Area::id), text("restaurant_id", &Area::restaurantId),
            text("code", &Area::code), integer("num", &Area::num), text("name", &Area::name)};
        return f;
    }
    bool operator==(const Area &) const = default;
};

Area area(const QString &id, const QString &restaurant, const QString &code, qint64 num, const QString &name)
{
    Area a;
    a.id = id;
    a.restaurantId = restaurant;
    a.code = code;
    a.num = num;
    a.name = name;
    return a;
}

// The values are chosen so that each clause gives a different answer. By num the order is a2, a3,
// a1, a4, which is not the order of the ids. Code "A" and name "Bar" occur twice (a2 and a4),
// which serves DISTINCT and updates of several rows. Only a3 belongs to r2, so it is the row left
// over when r1 is removed.
QList<Area> fourAreas()
{
    return {area(u"a1"_s, u"r1"_s, u"C"_s, 3, u"Terrace"_s), area(u"a2"_s, u"r1"_s, u"A"_s, 1, u"Bar"_s),
        area(u"a3"_s, u"r2"_s, u"B"_s, 2, u"Hall"_s), area(u"a4"_s, u"r1"_s, u"A"_s, 4, u"Bar"_s)};
}

// Only these three columns are given. The tests of replaceList tell lines apart by local_id and
// invoices by invoice_id.
Row invoiceLineRow(const QString &invoiceId, const QString &localId, const QString &name)
{
    return {{u"invoice_id"_s, invoiceId}, {u"local_id"_s, localId}, {u"name"_s, name}};
}

// The values of one column, in result order, joined by ",".
QString column(const QList<Row> &rows, const QString &name)
{
    // A null or absent value adds an empty text, so one row holding a null and no rows at all both
    // give "". Tests that must tell these apart also need a row count.
    QStringList values;
    for (const Row &row : rows)
        values.append(row.value(name).toString());
    return values.join(u',');
}

// The table name is pasted into the SQL, because a name cannot be bound as an argument. Pass only
// literal table names here.
qint64 count(const QString &table)
{
    return runTask(DB::rawQuery({}, u"SELECT count(*) AS n FROM "_s + table))
        .value(0)
        .value(u"n"_s)
        .toLongLong();
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table of cases for the
// slot of the same name, which then runs once for each row and picks up its values with QFETCH.
class TestDbOperations : public QObject
{
    Q_OBJECT

private:
    // Each test, and each row of a data-driven test, gets its own environment, so nothing stored
    // by one case is seen by the next. The tests that check for a missing file rely on this.
    std::unique_ptr<TestDbEnv> _env;
    QString dbPath() const { return _env->databasePath(); }

private slots:
    void init() { _env = std::make_unique<TestDbEnv>(); }
    void cleanup() { _env.reset(); }

    void operationsOpenTheDatabaseOnDemand()
    {
        // The environment alone must not create the file. Without this check the later one could
        // pass although the insert had opened nothing.
        QVERIFY(!QFile::exists(dbPath()));
        runTask(DB::insert(u"pos_area"_s, area(u"a1"_s, u"r1"_s, u"A"_s, 1, u"Bar"_s).toJsonDB()));
        QVERIFY(QFile::exists(dbPath()));
        QVERIFY(!DB::openFailed());
        QCOMPARE(count(u"pos_area"_s), 1);
    }

    void operationsFailWhenTheDatabaseCannotOpen()
    {
        {
            // The inner scope closes the file, and so flushes it, before the database is opened.
            // 4096 bytes of 'x' lack the header SQLite looks for, so the file exists but is not a
            // database.
            QFile file(dbPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::query(u"pos_area"_s)));
        QVERIFY(DB::openFailed());
        // The failure is not limited to the first operation: asking for the handle afterwards must
        // throw as well.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::getDb()));
    }

    // A limit of -1 stands for no limit, and an empty column list asks for every column.
    // resultColumn names the column whose joined values are compared with expected.
    void query_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("distinct");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("resultColumn");
        QTest::addColumn<QString>("expected");

        QTest::newRow("everything") << QStringList {} << false << QString() << QVariantList {} << u"id"_s
                                    << -1 << u"id"_s << u"a1,a2,a3,a4"_s;
        // In num order the rows are a2, a3, a1, a4, hence Bar, Hall, Terrace, Bar. The repeated
        // Bar stays here and goes in the distinct case below.
        QTest::newRow("columns") << QStringList {u"name"_s, u"num"_s} << false << QString() << QVariantList {}
                                 << u"num"_s << -1 << u"name"_s << u"Bar,Hall,Terrace,Bar"_s;
        QTest::newRow("distinct") << QStringList {u"name"_s} << true << QString() << QVariantList {}
                                  << u"name"_s << -1 << u"name"_s << u"Bar,Hall,Terrace"_s;
        // Of the r1 rows, a2 has num 1 and drops out. a1 (3) and a4 (4) remain, in that order.
        QTest::newRow("where with arguments")
            << QStringList {} << false << u"restaurant_id = ? AND num > ?"_s << QVariantList {u"r1"_s, 1}
            << u"num"_s << -1 << u"id"_s << u"a1,a4"_s;
        // The limit must apply after the sorting: num descending gives 4, 3, 2, 1, and the first
        // two are a4 and a1.
        QTest::newRow("order and limit") << QStringList {} << false << QString() << QVariantList {}
                                         << u"num DESC"_s << 2 << u"id"_s << u"a4,a1"_s;
        QTest::newRow("nothing matches") << QStringList {} << false << u"code = ?"_s << QVariantList {u"Z"_s}
                                         << QString() << -1 << u"id"_s << QString();
    }

    void query()
    {
        QFETCH(QStringList, columns);
        QFETCH(bool, distinct);
        QFETCH(QString, where);
        QFETCH(QVariantList, args);
        QFETCH(QString, order);
        QFETCH(int, limit);
        QFETCH(QString, resultColumn);
        QFETCH(QString, expected);

        runTask(DB::insertList(u"pos_area"_s, fourAreas()));
        // The values are given by position, so they must follow the order of DbQuery's members.
        // The last one, the limit, starts empty and is set only for a case that has one.
        DbQuery options {columns, distinct, where, args, order, std::nullopt};
        if (limit >= 0)
            options.limit = limit;
        const QList<Row> rows = runTask(DB::query(u"pos_area"_s, options));
        QCOMPARE(column(rows, resultColumn), expected);
        // With named columns a row must hold those and no others. The check is skipped where all
        // columns were asked for, or where there is no row to look at.
        if (!columns.isEmpty() && !rows.isEmpty())
            QCOMPARE(rows.first().keys().size(), columns.size());
    }

    void rowsComeBackTyped()
    {
        runTask(DB::insert(u"pos_order_item"_s,
            {{u"id"_s, 812}, {u"local_id"_s, u"l-1"_s}, {u"price"_s, 2.5}, {u"comment"_s, QVariant()},
                {u"markup"_s, 3.0}}));
        // The row holds all 34 columns, not just the five that were written, so a change in the
        // table's column count has to be followed here.
        const Row row = runTask(DB::query(u"pos_order_item"_s)).value(0);
        QCOMPARE(row.size(), 34);
        // 812 goes in as an int and comes back as a 64-bit integer.
        QCOMPARE(row.value(u"id"_s).typeId(), QMetaType::LongLong);
        QCOMPARE(row.value(u"local_id"_s), QVariant(u"l-1"_s));
        QCOMPARE(row.value(u"price"_s), QVariant(2.5));
        // A whole number in a real column must stay a double: 3.0 must not come back as the
        // integer 3.
        QCOMPARE(row.value(u"markup"_s).typeId(), QMetaType::Double);
        // parts was not among the values written, yet it reads as an empty JSON list and not as
        // null.
        QCOMPARE(row.value(u"parts"_s), QVariant(u"[]"_s));
    }

    // Records made inside the job that read the rows are the records the
    // rows give when read one by one: computed columns, a column named twice
    // (the later one counts), nulls of an outer join, columns no field takes,
    // and rows that lack a required field.
    void recordsMadeWithTheRowsAreThoseOfTheRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sql");
        QTest::newRow("orders with computed columns")
            << u"pos_order"_s
            << u"SELECT o.*, 4.25 AS total, 'Soup[oid][oi]Tea[oid]' AS dishes, 2 AS unprocessed, "
               "'Ana' AS clientName, 1 AS invoices FROM pos_order o ORDER BY o.id"_s;
        // oi.* already brings a column called name, and the COALESCE adds a second. For l-0 the
        // menu row m-1 exists, so the later value "Soup" must win over "Dish 0". The other two
        // lines name m-none, which has no menu row, so menu_parent_id is null and the name stays
        // "Dish 1" or "Dish 2".
        QTest::newRow("lines, a name given twice, an outer join")
            << u"pos_order_item"_s
            << u"SELECT oi.*, m.parent_id AS menu_parent_id, COALESCE(m.name, oi.name) AS name "
               "FROM pos_order_item oi LEFT JOIN pos_menu m ON m.id = oi.menu_id ORDER BY oi.local_id"_s;
        QTest::newRow("lines with a column no field takes")
            << u"pos_order_item"_s << u"SELECT oi.*, 7 AS not_a_field FROM pos_order_item oi"_s;
        QTest::newRow("a required field missing") << u"pos_order"_s << u"SELECT code FROM pos_order"_s;
        // The stored ids are o-0 to o-2, so this gives an empty result and must give an empty list
        // of records.
        QTest::newRow("no rows") << u"pos_order"_s << u"SELECT * FROM pos_order WHERE id = 'none'"_s;
    }

    void recordsMadeWithTheRowsAreThoseOfTheRows()
    {
        QFETCH(QString, table);
        QFETCH(QString, sql);
        for (int i = 0; i < 3; ++i) {
            PosOrder order(u"o-%1"_s.arg(i));
            order.restaurantId = u"r1"_s;
            order.code = i == 1 ? QString() : u"A-%1"_s.arg(i);
            order.total = 4.5 * i;
            order.comment = i == 2 ? u"No salt"_s : QString();
            runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
            PosOrderItem line(i == 0 ? u"m-1"_s : u"m-none"_s, u"Dish %1"_s.arg(i), 2.5 + i, 1 + i, 1);
            line.orderId = order.id;
            line.localId = u"l-%1"_s.arg(i);
            line.comment = i == 1 ? u"Well done"_s : QString();
            line.prepareQtyParts();
            runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
        }
        runTask(DB::insert(
            u"pos_menu"_s, {{u"id"_s, u"m-1"_s}, {u"parent_id"_s, u"c-1"_s}, {u"name"_s, u"Soup"_s}}));
        const DbHandle db = runTask(DB::getDb());
        const QList<Row> rows = runTask(DB::rawQuery({}, sql));
        // The argument matters only for its type, which selects the record class. The lambda first
        // builds the expected list row by row, then has the job make the records itself, and
        // compares the two.
        const auto compare = [&](auto record) {
            using T = decltype(record);
            QList<T> expected;
            bool refused = false;
            // Whether these rows are refused is not fixed here but found out: if fromJsonDB throws
            // ModelError for a single row, the job must throw the same type for the whole read.
            try {
                for (const Row &row : rows)
                    expected.append(T::fromJsonDB(row));
            } catch (const ModelError &) {
                refused = true;
            }
            // sql is captured by value and the lambda touches nothing else outside, because it
            // runs in the job. Both the reading and the making of records happen there, and only
            // finished records come back.
            auto reading = db.run([sql](DbConnection &c) { return recordsOf<T>(DbRows::read(c, {}, sql)); });
            if (refused) {
                QVERIFY_THROWS_EXCEPTION(ModelError, runTask(std::move(reading)));
                // This leaves only the lambda, as a failed check inside it does too. Nothing may
                // be added after the calls to compare that counts on them having passed.
                return;
            }
            const QList<T> made = runTask(std::move(reading));
            QCOMPARE(made.size(), rows.size());
            QVERIFY(made == expected);
        };
        if (table == u"pos_order"_s)
            compare(PosOrder());
        else
            compare(PosOrderItem());
    }

    void insertReplacesByPrimaryKeyOnly()
    {
        QCOMPARE(
            runTask(DB::insert(u"pos_area"_s, area(u"a1"_s, u"r1"_s, u"A"_s, 1, u"Bar"_s).toJsonDB())), 1);
        // The same id with a new name: the result must be the single text "Patio". A second row
        // would show as "Bar,Patio" or the reverse.
        runTask(DB::insert(u"pos_area"_s, area(u"a1"_s, u"r1"_s, u"A"_s, 1, u"Patio"_s).toJsonDB()));
        QCOMPARE(column(runTask(DB::query(u"pos_area"_s)), u"name"_s), u"Patio"_s);

        // Without a primary key every insert adds a row.
        const Row split {{u"local_id"_s, u"s-1"_s}, {u"person"_s, 1}};
        runTask(DB::insert(u"pos_order_split"_s, split));
        runTask(DB::insert(u"pos_order_split"_s, split));
        QCOMPARE(count(u"pos_order_split"_s), 2);

        // A row without any column is refused with an exception and not passed over in silence.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::insert(u"pos_area"_s, Row {})));
    }

    void updateAndDeleteByKey()
    {
        runTask(DB::insertList(u"pos_area"_s, fourAreas()));
        // The key need not be unique: code "A" matches a2 and a4, and both get the new name while
        // a1 and a3 keep theirs.
        runTask(DB::update(u"pos_area"_s, u"code"_s, u"A"_s, {{u"name"_s, u"Bar 2"_s}, {u"num"_s, 9}}));
        QCOMPARE(column(runTask(DB::query(u"pos_area"_s, {.order = u"id"_s})), u"name"_s),
            u"Terrace,Bar 2,Hall,Bar 2"_s);

        // Removes a1, a2 and a4 in one call, again by a column that is not the primary key.
        runTask(DB::remove(u"pos_area"_s, u"restaurant_id"_s, u"r1"_s));
        QCOMPARE(column(runTask(DB::query(u"pos_area"_s)), u"id"_s), u"a3"_s);
    }

    void rawStatements()
    {
        runTask(DB::insertList(u"pos_area"_s, fourAreas()));
        // The arguments come first for rawQuery, last for the changing ones.
        const QList<Row> rows = runTask(DB::rawQuery(
            {u"r1"_s, 2}, u"SELECT id FROM pos_area WHERE restaurant_id = ? AND num >= ? ORDER BY id"_s));
        QCOMPARE(column(rows, u"id"_s), u"a1,a4"_s);
        // The result is the number of rows changed. a2 goes from 1 to 11 and a4 from 4 to 14,
        // which the delete below depends on.
        QCOMPARE(runTask(DB::rawUpdate(u"UPDATE pos_area SET num = num + 10 WHERE code = ?"_s, {u"A"_s})), 2);
        // No row has code "Z". That is a result of 0 and not an error.
        QCOMPARE(runTask(DB::rawUpdate(u"UPDATE pos_area SET num = 0 WHERE code = ?"_s, {u"Z"_s})), 0);
        // Only the two raised values, 11 and 14, are above 10. a1 with 3 and a3 with 2 remain,
        // hence the count of 2.
        QCOMPARE(runTask(DB::rawDelete(u"DELETE FROM pos_area WHERE num > ?"_s, {10})), 2);
        QCOMPARE(count(u"pos_area"_s), 2);
    }

    // The release of lost kitchen tickets at every start looks only at the
    // lines waiting for a ticket: on a restaurant's years of lines a whole
    // scan held the single worker (and the first screen) for tens of ms.
    void theLostTicketReleaseReadsOnlyTheWaitingLines()
    {
        // The three statements share this condition. SQLite picks an index by the form of the
        // condition, so keep the text in step with the statements that do the release.
        const QString lost = u"sent_to_print = 1 AND IFNULL(printed, 0) = 0"_s;
        const QStringList statements {
            u"SELECT order_id FROM pos_order_item WHERE "_s + lost,
            u"UPDATE pos_order_item SET sent_to_print = 0 WHERE "_s + lost,
            u"UPDATE pos_order_item SET kitchen_feed = 0 WHERE status_kitchen = 1 AND "_s + lost,
        };
        for (const QString &statement : statements) {
            // EXPLAIN QUERY PLAN only describes how a statement would run, so the two UPDATEs
            // change nothing and no lines need to be stored first.
            const QList<Row> plan = runTask(DB::rawQuery({}, u"EXPLAIN QUERY PLAN "_s + statement));
            QString steps;
            for (const Row &row : plan)
                steps += row.value(u"detail"_s).toString() + u"; "_s;
            // The match is on SQLite's own wording of the plan, with the index name. All steps are
            // joined first, and the text is printed on failure to show which path was taken
            // instead.
            QVERIFY2(steps.contains(u"USING INDEX pos_order_item_lost_ticket"_s),
                qPrintable(statement + u": "_s + steps));
        }
    }

    void deleteTableEmptiesTheStaff()
    {
        for (const char *id : {"u1", "u2", "u3"})
            runTask(DB::insert(u"pos_user"_s, {{u"id"_s, QString::fromLatin1(id)}}));
        runTask(DB::insert(u"pos_area"_s, area(u"a1"_s, u"r1"_s, u"A"_s, 1, u"Bar"_s).toJsonDB()));
        // Called without arguments it empties pos_user and returns the number of rows removed. The
        // area stored above shows that other tables are left alone.
        QCOMPARE(runTask(DB::deleteTable()), 3);
        QCOMPARE(count(u"pos_user"_s), 0);
        QCOMPARE(count(u"pos_area"_s), 1);
    }

    void listWritesWithAnEmptyListDoNothing()
    {
        runTask(DB::insertList(u"pos_area"_s, QList<Area> {}));
        runTask(DB::replaceList(QList<Row> {}, u"inv-1"_s));
        QCOMPARE(runTask(DB::updateList(u"pos_order_item"_s, u"local_id"_s, 0, u""_s, QList<Row> {})),
            QVariantList {});
        // Not even opened.
        QVERIFY(!QFile::exists(dbPath()));
        QVERIFY(!DB::openFailed());
    }

    void insertListIsAllOrNothing()
    {
        runTask(DB::insertList(u"pos_area"_s, fourAreas()));
        // The first row would rename the stored a1, the second would add a9, and only the third
        // fails, on its unknown column. Both earlier writes must be undone: four rows remain and
        // a1 is still "Terrace".
        QList<Row> rows {area(u"a1"_s, u"r1"_s, u"A"_s, 1, u"Changed"_s).toJsonDB(),
            area(u"a9"_s, u"r1"_s, u"A"_s, 1, u"New"_s).toJsonDB(),
            Row {{u"id"_s, u"a10"_s}, {u"no_such_column"_s, 1}}};
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::insertList(u"pos_area"_s, rows)));
        QCOMPARE(count(u"pos_area"_s), 4);
        QCOMPARE(
            column(runTask(DB::query(u"pos_area"_s, {.where = u"id = 'a1'"_s})), u"name"_s), u"Terrace"_s);
    }

    void replaceListReplacesOneInvoicesLines()
    {
        // Five old lines are replaced by three new ones with other local ids. Old lines must
        // therefore be deleted, not just overwritten, while the line of inv-2 has to survive.
        QList<Row> five;
        for (int i = 1; i <= 5; ++i)
            five.append(invoiceLineRow(u"inv-1"_s, u"old-%1"_s.arg(i), u"Old"_s));
        runTask(DB::insertList(u"pos_invoice_item"_s, five));
        runTask(DB::insertList(
            u"pos_invoice_item"_s, QList<Row> {invoiceLineRow(u"inv-2"_s, u"x"_s, u"Other"_s)}));

        const QList<Row> three {invoiceLineRow(u"inv-1"_s, u"n1"_s, u"A"_s),
            invoiceLineRow(u"inv-1"_s, u"n2"_s, u"B"_s), invoiceLineRow(u"inv-1"_s, u"n3"_s, u"C"_s)};
        runTask(DB::replaceList(three, u"inv-1"_s));
        QCOMPARE(column(runTask(DB::query(u"pos_invoice_item"_s, {.order = u"local_id"_s})), u"local_id"_s),
            u"n1,n2,n3,x"_s);

        // A failing line keeps the old ones.
        const QList<Row> broken {invoiceLineRow(u"inv-1"_s, u"m1"_s, u"A"_s), Row {{u"bogus"_s, 1}}};
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::replaceList(broken, u"inv-1"_s)));
        QCOMPARE(column(runTask(DB::query(u"pos_invoice_item"_s, {.order = u"local_id"_s})), u"local_id"_s),
            u"n1,n2,n3,x"_s);

        // An empty list leaves the stored lines alone.
        runTask(DB::replaceList(QList<Row> {}, u"inv-1"_s));
        // Three lines of inv-1 and one of inv-2.
        QCOMPARE(count(u"pos_invoice_item"_s), 4);
    }

    void callersTransactionsCommitOrRollBack()
    {
        const DbHandle db = runTask(DB::getDb());
        // What the function returns becomes the result of the transaction. The sum is read before
        // the commit and must already include both inserts: 2 + 3 = 5.
        const qint64 total = runTask(db.transaction([](DbConnection &c) {
            c.insert(u"pos_area"_s, {{u"id"_s, u"a1"_s}, {u"num"_s, 2}});
            c.insert(u"pos_area"_s, {{u"id"_s, u"a2"_s}, {u"num"_s, 3}});
            return c.rawQuery({}, u"SELECT sum(num) AS s FROM pos_area"_s)
                .value(0)
                .value(u"s"_s)
                .toLongLong();
        }));
        QCOMPARE(total, 5);

        // An exception that has nothing to do with the database must also roll back, and must
        // reach the caller with its own type. Afterwards a1 has num 2 again, not 100, and a3 is
        // gone.
        auto failing = db.transaction([](DbConnection &c) {
            c.insert(u"pos_area"_s, {{u"id"_s, u"a3"_s}});
            c.update(u"pos_area"_s, u"id"_s, u"a1"_s, {{u"num"_s, 100}});
            throw std::runtime_error("order_invalid");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(std::move(failing)));
        QCOMPARE(column(runTask(DB::query(u"pos_area"_s, {.order = u"id"_s})), u"num"_s), u"2,3"_s);
    }

    void jobsRunInIssueOrder()
    {
        runTask(DB::init());
        // Issued without waiting in between; each sees the one before.
        auto inserted = DB::insert(u"pos_area"_s, {{u"id"_s, u"a1"_s}, {u"name"_s, u"Bar"_s}});
        auto updated = DB::update(u"pos_area"_s, u"id"_s, u"a1"_s, {{u"name"_s, u"Patio"_s}});
        auto read = DB::query(u"pos_area"_s);
        auto removed = DB::remove(u"pos_area"_s, u"id"_s, u"a1"_s);
        auto readAgain = DB::query(u"pos_area"_s);
        QCOMPARE(column(runTask(std::move(read)), u"name"_s), u"Patio"_s);
        QCOMPARE(runTask(std::move(readAgain)).size(), 0);
        // The writes are waited for as well, so that an exception in one of them fails the test.
        runTask(std::move(inserted));
        runTask(std::move(updated));
        runTask(std::move(removed));
    }

    void theEventLoopRunsWhileAJobRuns()
    {
        const DbHandle db = runTask(DB::getDb());
        // The semaphore starts with no permits, so the job stays inside acquire() until the
        // release below. The job holds these locals by reference and must have ended before the
        // function returns.
        QSemaphore gate;
        // Written by the job and read by the test's thread, hence atomic.
        std::atomic<bool> started = false;
        std::atomic<QThread *> jobThread = nullptr;
        auto longJob = db.run([&](DbConnection &c) {
            started = true;
            jobThread = QThread::currentThread();
            gate.acquire(); // stands for a long statement
            return c.rawQuery({}, u"SELECT count(*) AS n FROM pos_area"_s)
                .value(0)
                .value(u"n"_s)
                .toLongLong();
        });
        // Issued while the job before it is still held, so it can only wait in the queue.
        auto queuedBehind = DB::insert(u"pos_area"_s, {{u"id"_s, u"a1"_s}});

        int ticks = 0;
        QTimer timer;
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();
        QTRY_VERIFY(started);
        // QTRY_VERIFY runs the event loop while it waits. Ten timer ticks with the gate still
        // closed show that the loop is not held up by the job.
        QTRY_VERIFY(ticks >= 10);
        QVERIFY(jobThread.load() != QThread::currentThread());

        gate.release();
        // The count inside the long job is 0 although the insert was issued before the gate
        // opened. A 1 would mean that the insert had overtaken it.
        QCOMPARE(runTask(std::move(longJob)), 0); // the insert waited behind it
        runTask(std::move(queuedBehind));
        QCOMPARE(count(u"pos_area"_s), 1);
    }

    // In the first two cases the table name is bad and the column is good; in the other three it
    // is the other way round. Even a correctly quoted column is refused, since only the bare name
    // is accepted.
    void namesMustBePlainIdentifiers_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("table with a statement") << u"pos_area; DROP TABLE pos_user"_s << u"name"_s;
        QTest::newRow("table with a comment") << u"pos_area --"_s << u"name"_s;
        QTest::newRow("column with an expression") << u"pos_area"_s << u"name = name, id"_s;
        QTest::newRow("quoted column") << u"pos_area"_s << u"\"name\""_s;
        QTest::newRow("empty column") << u"pos_area"_s << QString();
    }

    // Statements are bound and read through SQLite's own calls on the
    // driver's statement: each kind of value must be stored, and read back,
    // exactly as the Qt driver stores and reads it.
    void valuesStoreAndReadAsTheDriverDoes_data()
    {
        QTest::addColumn<QVariant>("value");
        // This is 2^53 + 1, the first whole number a double cannot hold. A detour through a double
        // would turn it into 9007199254740992.
        QTest::newRow("integer") << QVariant(qint64(9007199254740993));
        QTest::newRow("int") << QVariant(-7);
        // Above 2147483647, so it would turn negative if it were handled as a 32-bit int.
        QTest::newRow("unsigned") << QVariant(4000000000u);
        // Larger than SQLite's signed 64-bit integer can hold. No fixed result is written down:
        // what the driver makes of it is what the other ways must make of it.
        QTest::newRow("unsigned 64 bits") << QVariant(qulonglong(18446744073709551615ull));
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("real") << QVariant(2.5);
        QTest::newRow("negative zero") << QVariant(-0.0);
        QTest::newRow("text") << QVariant(u"Menú del día 😀"_s);
        // Pure ASCII here, and ASCII followed by other characters in the next case: a shortcut for
        // ASCII text must notice where it stops being valid.
        QTest::newRow("ASCII text") << QVariant(u"6f1c2f4e-9a1b-11ee-b9d1-0242ac120002"_s);
        QTest::newRow("ASCII, then other text") << QVariant(u"Table 4 \u00b7 caf\u00e9"_s);
        // Half of a surrogate pair is not valid UTF-16 and has no proper UTF-8 form, so the
        // replacement must be the same in all ways of writing.
        QTest::newRow("lone surrogate") << QVariant(QString(QChar(0xd800)) + u"x"_s);
        QTest::newRow("empty text") << QVariant(u""_s);
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("null") << QVariant();
        // The explicit length keeps the zero byte and the "b" after it. Without it the array would
        // end after "a".
        QTest::newRow("bytes") << QVariant(QByteArray("a\0b", 3));
        QTest::newRow("null bytes") << QVariant(QByteArray());
        QTest::newRow("date and time")
            << QVariant(QDateTime(QDate(2026, 12, 15), QTime(13, 5, 7, 250), Qt::UTC));
    }

    void valuesStoreAndReadAsTheDriverDoes()
    {
        QFETCH(QVariant, value);
        const DbHandle db = runTask(DB::getDb());
        runTask(db.run([&value](DbConnection &c) {
            // Column v has no declared type, so SQLite converts nothing on storing and typeof
            // shows what was really bound. A temporary table belongs to its connection, which is
            // why the whole comparison runs in one job.
            c.exec(u"CREATE TEMP TABLE kinds (way TEXT, v)"_s);
            // The driver's own binding (a null text as the empty text, as the connection has it).
            QSqlQuery driver(c.sqlDatabase());
            QVERIFY(driver.prepare(u"INSERT INTO kinds VALUES ('driver', ?)"_s));
            driver.bindValue(0,
                value.typeId() == QMetaType::QString && value.toString().isNull() ? QVariant(u""_s) : value);
            QVERIFY(driver.exec());
            driver.finish();
            c.rawUpdate(u"INSERT INTO kinds VALUES ('connection', ?)"_s, {value});
            // The third way of writing, a prepared statement bound by hand. Its positions count
            // from 0, and exec returns the number of rows changed.
            DbStatement statement(c, u"INSERT INTO kinds VALUES ('statement', ?)"_s);
            statement.bind(0, value);
            QCOMPARE(statement.exec(), 1);

            // typeof compares the storage class and quote the exact content as an SQL literal.
            // Together they tell the integer 1 from the real 1.0 or the text '1', and a null from
            // an empty text.
            const QList<Row> stored = c.rawQuery(
                {}, u"SELECT way, typeof(v) AS type, quote(v) AS text FROM kinds ORDER BY way"_s);
            QCOMPARE(stored.size(), 3);
            for (const Row &row : stored) {
                QCOMPARE(row.value(u"type"_s), stored.first().value(u"type"_s));
                QCOMPARE(row.value(u"text"_s), stored.first().value(u"text"_s));
            }

            // Read back: as the driver reads it, a NULL being the invalid value.
            QSqlQuery read(c.sqlDatabase());
            QVERIFY(read.exec(u"SELECT v FROM kinds WHERE way = 'driver'"_s));
            QVERIFY(read.next());
            // The driver returns a null that still carries a type, whereas the connection returns
            // an invalid QVariant. The expected value is brought to that form first.
            const QVariant expected = read.value(0).isNull() ? QVariant() : read.value(0);
            const QVariant got
                = c.rawQuery({}, u"SELECT v FROM kinds WHERE way = 'driver'"_s).value(0).value(u"v"_s);
            // The types are compared on their own because QVariant treats equal numbers of
            // different types as equal.
            QCOMPARE(got.typeId(), expected.typeId());
            QCOMPARE(got, expected);
            const DbRows rows = DbRows::read(c, {}, u"SELECT v FROM kinds WHERE way = 'driver'"_s);
            QCOMPARE(rows.values.value(0).value(0), expected);
            // SQLite refuses to drop a table while a SELECT on it is still open, so the driver's
            // query has to end first.
            read.finish();
            c.exec(u"DROP TABLE kinds"_s);
        }));
    }

    // A statement that fails leaves nothing running: the transaction around
    // it rolls back, the next one commits, and the statements work again.
    void aFailedStatementLeavesNothingOpen()
    {
        runTask(DB::insert(u"pos_area"_s, area(u"a1"_s, u"r1"_s, u"A"_s, 1, u"Bar"_s).toJsonDB()));
        const DbHandle db = runTask(DB::getDb());
        // The update works and the insert after it fails on an unknown column. The name must go
        // back from "Patio" to "Bar".
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(db.transaction([](DbConnection &c) {
            c.rawUpdate(u"UPDATE pos_area SET name = ? WHERE id = ?"_s, {u"Patio"_s, u"a1"_s});
            c.rawUpdate(u"INSERT INTO pos_area (id, no_such_column) VALUES (?, ?)"_s, {u"a2"_s, 1});
        })));
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(db.transaction([](DbConnection &c) {
            DbStatement statement(c, u"INSERT INTO pos_sync (id, sync_type) VALUES (?, ?)"_s);
            statement.bind(0, 1);
            statement.bind(1, 2);
            statement.exec();
            // The bound values stay in place after the first exec, so this tries to store id 1
            // again. The first row was accepted but must vanish with the rollback, hence the count
            // of 0.
            statement.exec(); // the same primary key again
        })));
        QCOMPARE(column(runTask(DB::query(u"pos_area"_s)), u"name"_s), u"Bar"_s);
        QCOMPARE(count(u"pos_sync"_s), 0);
        runTask(db.transaction([](DbConnection &c) {
            c.rawUpdate(u"UPDATE pos_area SET name = ? WHERE id = ?"_s, {u"Hall"_s, u"a1"_s});
            DbStatement statement(c, u"INSERT INTO pos_sync (id, sync_type) VALUES (?, ?)"_s);
            // Id 1 can be stored now only because the earlier attempt left no row behind. The
            // commit then shows in both tables: the name is "Hall" and pos_sync has one row.
            statement.bind(0, 1);
            statement.bind(1, 2);
            QCOMPARE(statement.exec(), 1);
        }));
        QCOMPARE(column(runTask(DB::query(u"pos_area"_s)), u"name"_s), u"Hall"_s);
        QCOMPARE(count(u"pos_sync"_s), 1);
    }

    void namesMustBePlainIdentifiers()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        // This row is the witness for the case that carries a DROP TABLE: the last count would
        // throw if the table were gone and give 0 if it were emptied.
        runTask(DB::insert(u"pos_user"_s, {{u"id"_s, u"u1"_s}}));
        // The bad column name is used as a key of the row. For insert, update and insertList it
        // arrives among the values, for remove as the key column.
        const Row row {{u"id"_s, u"a1"_s}, {column, u"x"_s}};
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::insert(table, row)));
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::update(table, u"id"_s, u"a1"_s, row)));
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::remove(table, column, u"a1"_s)));
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::insertList(table, QList<Row> {row})));
        QCOMPARE(count(u"pos_user"_s), 1);
    }

    void secretsStayOutOfDatabaseMessages()
    {
        // The unknown column makes the insert fail while secret values are bound. The message must
        // still name that column, or the error could not be traced.
        const Row session {{u"id"_s, u"u1"_s}, {u"token"_s, u"tok-SECRET"_s}, {u"sid"_s, u"sid-SECRET"_s},
            {u"pin"_s, u"9876"_s}, {u"no_such_column"_s, 1}};
        try {
            runTask(DB::insert(u"pos_session"_s, session));
            QFAIL("the insert should fail");
        } catch (const DatabaseException &e) {
            QVERIFY(e.message.contains(u"no_such_column"_s));
            QVERIFY(!e.message.contains(u"SECRET"_s));
            QVERIFY(!e.message.contains(u"9876"_s));
        }
        // The same rule for the text written to the log: the id stays readable, while the token,
        // the sid and the pin do not appear.
        const QString line = rowLogText(session);
        QVERIFY(line.contains(u"u1"_s));
        QVERIFY(!line.contains(u"SECRET"_s));
        QVERIFY(!line.contains(u"9876"_s));
    }
};

// Starts a core application without a GUI, which is enough for the event loop that the timer test
// needs. The moc output is included below because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestDbOperations)
#include "tst_db_operations.moc"

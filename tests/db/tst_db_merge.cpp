// The merge of server records into the local tables (DB::updateList): which
// rows count as known, what an update keeps of the local row, the result list,
// and that a merge is written whole and in one job.
#include "db/db.h"
#include "db/db_merge.h"
#include "db/db_rows.h"
#include "models/helpers/uuid_gen.h"
#include "order_line_record.h"
#include "run_task.h"
#include "test_db_env.h"

#include <QTest>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

using Line = OrderLineRecord;

const QString kLines = u"pos_order_item"_s;
const QString kLocal = u"6f1c2f4e-9a1b-11ee-b9d1-0242ac120002"_s;
const QString kParent = u"7a2d3e5f-9a1b-11ee-b9d1-0242ac120002"_s;

// A line as this terminal holds it: sent to the kitchen from a parent line.
Line localLine(qint64 id, const QString &localId, bool printed)
{
    Line l;
    l.id = id;
    l.localId = localId;
    l.localParentId = kParent;
    l.name = u"Soup"_s;
    l.price = 4.5;
    l.printed = printed;
    l.sentToPrint = true;
    l.statusKitchen = 1;
    l.created = u"2024-05-01 13:00:00"_s;
    return l;
}

// The same line as the server sends it back, changed on another terminal.
Line serverLine(qint64 id, const QString &localId, qint64 statusKitchen, bool printed)
{
    Line l;
    l.id = id;
    l.localId = localId;
    l.name = u"Soup (server)"_s;
    l.price = 9.99;
    l.quantity = 3;
    l.comment = u"no salt"_s;
    l.statusKitchen = statusKitchen;
    l.printed = printed;
    l.kitchenStartDate = u"2024-05-01 13:05:00"_s;
    l.created = u"2024-05-01 13:00:00"_s;
    return l;
}

QVariantList merge(const QList<Line> &lines)
{
    return runTask(DB::updateList(kLines, u"local_id"_s, 0, QString::fromUtf16(kZeroUuid), lines));
}

QList<Row> lines()
{
    return runTask(DB::query(kLines, {.order = u"rowid"_s}));
}

void store(const QList<Line> &local)
{
    runTask(DB::insertList(kLines, local));
}

const QString kShifts = u"pos_cash_shift"_s;
const QString kOwnRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4c11"_s;
const QString kOtherRestaurant = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4c12"_s;

// A cash shift as "<id> <lid> <restaurant> <num>": "." is no lid, the
// restaurant "R" (the merge's), "O" (another one) or "-" (none).
Row shift(const QString &text)
{
    const QStringList f = text.split(u' ');
    Row row;
    row.insert(u"id"_s, f.at(0).toLongLong());
    row.insert(u"lid"_s, f.at(1) == u"."_s ? QString() : f.at(1));
    row.insert(u"restaurant_id"_s,
        f.at(2) == u"R"_s       ? QVariant(kOwnRestaurant)
            : f.at(2) == u"O"_s ? QVariant(kOtherRestaurant)
                                : QVariant(QMetaType(QMetaType::QString)));
    row.insert(u"num"_s, f.at(3).toLongLong());
    return row;
}

// The stored cash shifts in that form, in their order.
QStringList storedShifts()
{
    QStringList out;
    for (const Row &row : runTask(DB::query(kShifts, {.order = u"rowid"_s}))) {
        const QString owner = row.value(u"restaurant_id"_s).toString();
        const QString lid = row.value(u"lid"_s).toString();
        out.append(QString::number(row.value(u"id"_s).toLongLong()) + u' ' + (lid.isEmpty() ? u"."_s : lid)
            + u' '
            + (owner == kOwnRestaurant          ? u"R"_s
                    : owner == kOtherRestaurant ? u"O"_s
                                                : u"-"_s)
            + u' ' + QString::number(row.value(u"num"_s).toLongLong()));
    }
    return out;
}

} // namespace

class TestDbMerge : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDbEnv> _env;

private slots:
    void init() { _env = std::make_unique<TestDbEnv>(); }
    void cleanup() { _env.reset(); }

    void knownLineKeepsItsLocalValues_data()
    {
        QTest::addColumn<bool>("localPrinted");
        QTest::addColumn<qint64>("serverStatus");
        QTest::addColumn<bool>("serverPrinted");
        QTest::addColumn<qint64>("expectedPrinted");
        QTest::newRow("printed stays printed") << true << qint64(2) << false << qint64(1);
        QTest::newRow("removed takes the server's mark") << true << qint64(6) << false << qint64(0);
        QTest::newRow("unprinted takes the server's mark") << false << qint64(2) << true << qint64(1);
        QTest::newRow("unprinted stays unprinted") << false << qint64(3) << false << qint64(0);
    }

    void knownLineKeepsItsLocalValues()
    {
        QFETCH(bool, localPrinted);
        QFETCH(qint64, serverStatus);
        QFETCH(bool, serverPrinted);
        QFETCH(qint64, expectedPrinted);
        store({localLine(812, kLocal, localPrinted)});
        const Line server = serverLine(812, kLocal, serverStatus, serverPrinted);

        QCOMPARE(merge({server}), QVariantList {qint64(812)});

        const QList<Row> rows = lines();
        QCOMPARE(rows.size(), 1);
        Row expected = server.toJsonDB();
        expected[u"printed"_s] = expectedPrinted;
        expected[u"name"_s] = u"Soup"_s;
        expected[u"price"_s] = 4.5;
        expected[u"local_parent_id"_s] = kParent;
        expected[u"sent_to_print"_s] = qint64(1);
        const Row &actual = rows.first();
        QCOMPARE(actual.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(actual.value(it.key()).toString(), it.value().toString());
    }

    void lineWithoutLocalIdIsFoundById()
    {
        store({localLine(812, kLocal, true)});
        QCOMPARE(merge({serverLine(812, QString(), 2, false)}), QVariantList {qint64(812)});

        const QList<Row> rows = lines();
        QCOMPARE(rows.size(), 1);
        const Row &row = rows.first();
        QCOMPARE(row.value(u"quantity"_s), QVariant(qint64(3)));
        // Found by its id, the printed line still keeps its mark and its
        // local values.
        QCOMPARE(row.value(u"printed"_s), QVariant(qint64(1)));
        QCOMPARE(row.value(u"name"_s), QVariant(u"Soup"_s));
        // The whole server row is written, its empty local id included.
        QCOMPARE(row.value(u"local_id"_s), QVariant(QString::fromUtf16(kZeroUuid)));
    }

    void unknownLineIsInsertedWhole()
    {
        store({localLine(812, kLocal, true)});
        const Line server = serverLine(813, QString(), 2, false);
        QCOMPARE(merge({server}), QVariantList {qint64(813)});

        const QList<Row> rows = lines();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).value(u"name"_s), QVariant(u"Soup (server)"_s));
        QCOMPARE(rows.at(1).value(u"price"_s), QVariant(9.99));
    }

    void lineNotYetNumberedIsFoundByLocalId()
    {
        store({localLine(0, kLocal, false)});
        QCOMPARE(merge({serverLine(900, kLocal, 2, false)}), QVariantList {qint64(900)});
        const QList<Row> rows = lines();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"id"_s), QVariant(qint64(900)));
    }

    void localIdZeroNeverMakesARecordKnown()
    {
        // Two lines not yet numbered by the server: sharing the id 0 does not
        // make one the other.
        const QString other = u"8b3e4f60-9a1b-11ee-b9d1-0242ac120002"_s;
        store({localLine(0, kLocal, true)});
        QCOMPARE(merge({serverLine(0, other, 2, false)}), QVariantList {qint64(0)});
        const QList<Row> rows = lines();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(u"name"_s), QVariant(u"Soup"_s));
        QCOMPARE(rows.at(1).value(u"local_id"_s), QVariant(other));
    }

    void resultFollowsTheListOrder()
    {
        const QString other = u"8b3e4f60-9a1b-11ee-b9d1-0242ac120002"_s;
        store({localLine(812, kLocal, false)});
        const QVariantList ids = merge({serverLine(950, other, 0, false), serverLine(812, kLocal, 2, false)});
        QCOMPARE(ids, (QVariantList {qint64(950), qint64(812)}));
        const QList<Row> rows = lines();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(u"quantity"_s), QVariant(qint64(3))); // updated
        QCOMPARE(rows.at(1).value(u"id"_s), QVariant(qint64(950))); // inserted
    }

    void cashShiftWithoutKeysIsInserted()
    {
        const Row shift {{u"id"_s, 0}, {u"lid"_s, QString()}, {u"user_id"_s, u"u1"_s}, {u"is_open"_s, 1}};
        runTask(DB::insert(u"pos_cash_shift"_s, shift));
        const QVariantList ids
            = runTask(DB::updateList(u"pos_cash_shift"_s, u"lid"_s, 0, QString(), QList<Row> {shift}));
        QCOMPARE(ids, QVariantList {0});
        QCOMPARE(runTask(DB::query(u"pos_cash_shift"_s)).size(), 2);
    }

    void printedRuleHoldsForLinesOnly()
    {
        // pos_order has a "printed" column of its own (a date): the server's
        // value wins there.
        const Row local {{u"id"_s, u"o-1"_s}, {u"printed"_s, u"2024-05-01 13:00:00"_s}, {u"status"_s, 0}};
        runTask(DB::insert(u"pos_order"_s, local));
        Row server = local;
        server[u"printed"_s] = QString();
        server[u"status"_s] = 2;
        QCOMPARE(runTask(DB::updateList(u"pos_order"_s, u"id"_s, QString(), QString(), QList<Row> {server})),
            QVariantList {u"o-1"_s});
        const Row row = runTask(DB::query(u"pos_order"_s)).value(0);
        QCOMPARE(row.value(u"printed"_s), QVariant(QString()));
        QCOMPARE(row.value(u"status"_s), QVariant(qint64(2)));
    }

    void valuesAreComparedByType()
    {
        // A waiter shift numbered 5 and an order line whose local id is the
        // text "5" have nothing in common.
        const Row shift {{u"id"_s, 5}, {u"lid"_s, u"s-5"_s}, {u"user_id"_s, u"u1"_s}};
        runTask(DB::insert(u"pos_user_shift"_s, shift));
        Row textual = shift;
        textual[u"id"_s] = u"5"_s;
        textual[u"user_id"_s] = u"u2"_s;
        runTask(DB::updateList(u"pos_user_shift"_s, u"id"_s, 0, 0, QList<Row> {textual}));
        QCOMPARE(runTask(DB::query(u"pos_user_shift"_s)).size(), 2);
    }

    void failingRowWritesNothing()
    {
        const QString other = u"8b3e4f60-9a1b-11ee-b9d1-0242ac120002"_s;
        store({localLine(812, kLocal, false)});
        Row broken = serverLine(951, u"9c4f5071-9a1b-11ee-b9d1-0242ac120002"_s, 0, false).toJsonDB();
        broken[u"no_such_column"_s] = 1;
        const QList<Row> rows {serverLine(812, kLocal, 2, false).toJsonDB(),
            serverLine(950, other, 0, false).toJsonDB(), broken};
        QVERIFY_THROWS_EXCEPTION(DatabaseException,
            runTask(DB::updateList(kLines, u"local_id"_s, 0, QString::fromUtf16(kZeroUuid), rows)));
        const QList<Row> stored = lines();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(u"quantity"_s), QVariant(qint64(1)));
    }

    void lookUpAndWritesAreOneJob()
    {
        // Two merges of the same new line issued together: the second sees the
        // first one's row, so the table (which has no key) holds it once.
        runTask(DB::init());
        const QList<Line> incoming {serverLine(812, kLocal, 2, false)};
        auto first = DB::updateList(kLines, u"local_id"_s, 0, QString::fromUtf16(kZeroUuid), incoming);
        auto second = DB::updateList(kLines, u"local_id"_s, 0, QString::fromUtf16(kZeroUuid), incoming);
        runTask(std::move(first));
        runTask(std::move(second));
        QCOMPARE(lines().size(), 1);
    }

    void longListsAreLookedUpInParts()
    {
        // A list several look-up parts long, whose known records sit in
        // different parts.
        const qsizetype count = 3 * DbMerge::kLookupChunk + 7;
        QList<Line> many;
        for (qsizetype i = 0; i < count; ++i)
            many.append(serverLine(i + 1, newTimeUuid(), 0, false));
        QList<Line> stored;
        for (qsizetype i : {qsizetype(0), DbMerge::kLookupChunk + 1, count - 1}) {
            Line local = localLine(many.at(i).id, many.at(i).localId, true);
            stored.append(local);
        }
        store(stored);
        QCOMPARE(merge(many).size(), count);
        const QList<Row> rows = lines();
        QCOMPARE(rows.size(), count);
        // The three known lines were updated, not inserted again.
        for (qsizetype i = 0; i < stored.size(); ++i) {
            QCOMPARE(rows.at(i).value(u"quantity"_s), QVariant(qint64(3)));
            QCOMPARE(rows.at(i).value(u"printed"_s), QVariant(qint64(1)));
        }
    }

    void rowsOfOneListWithOtherColumnsOrRulesAreEachWrittenTheirWay()
    {
        // One list mixing printed and unprinted known lines, a line that
        // brings fewer columns, and new lines: each row is written with its
        // own columns and its own keep rules.
        const QString a = u"8b3e4f60-9a1b-11ee-b9d1-0242ac120002"_s;
        const QString b = u"9c4f5071-9a1b-11ee-b9d1-0242ac120002"_s;
        const QString c = u"ad506182-9a1b-11ee-b9d1-0242ac120002"_s;
        store({localLine(812, kLocal, true), localLine(813, a, false), localLine(814, b, true)});
        Row fewer {{u"id"_s, qint64(814)}, {u"local_id"_s, b}, {u"quantity"_s, qint64(7)},
            {u"status_kitchen"_s, qint64(2)}, {u"printed"_s, qint64(0)}};
        const QList<Row> incoming {serverLine(812, kLocal, 2, false).toJsonDB(),
            serverLine(813, a, 2, true).toJsonDB(), fewer, serverLine(815, c, 0, false).toJsonDB(),
            serverLine(816, QString(), 0, true).toJsonDB()};
        QCOMPARE(runTask(DB::updateList(kLines, u"local_id"_s, 0, QString::fromUtf16(kZeroUuid), incoming)),
            (QVariantList {qint64(812), qint64(813), qint64(814), qint64(815), qint64(816)}));

        const QList<Row> rows = lines();
        QCOMPARE(rows.size(), 5);
        const auto at
            = [&rows](int i, const char *column) { return rows.at(i).value(QString::fromLatin1(column)); };
        QCOMPARE(at(0, "printed"), QVariant(qint64(1))); // printed here, kept
        QCOMPARE(at(0, "quantity"), QVariant(qint64(3)));
        QCOMPARE(at(1, "printed"), QVariant(qint64(1))); // the server's mark
        QCOMPARE(at(2, "printed"), QVariant(qint64(1))); // printed here, kept
        QCOMPARE(at(2, "quantity"), QVariant(qint64(7)));
        QCOMPARE(at(2, "name"), QVariant(u"Soup"_s)); // a column it does not bring stays
        QCOMPARE(at(2, "comment"), QVariant(QString()));
        QCOMPARE(at(3, "local_id"), QVariant(c));
        QCOMPARE(at(4, "printed"), QVariant(qint64(1)));
        for (int i = 0; i < 2; ++i)
            QCOMPARE(at(i, "comment"), QVariant(u"no salt"_s));
    }

    // The rows of one merge bind only what changed from the row before;
    // each row must still be stored exactly as if written alone.
    void eachRowIsStoredWithItsOwnValues_data()
    {
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::newRow("the same text again") << QVariant(u"Bar"_s) << QVariant(u"Bar"_s);
        QTest::newRow("the same integer again") << QVariant(qint64(7)) << QVariant(qint64(7));
        QTest::newRow("text, then the integer of its digits") << QVariant(u"5"_s) << QVariant(qint64(5));
        QTest::newRow("integer, then the text of its digits") << QVariant(qint64(5)) << QVariant(u"5"_s);
        QTest::newRow("integer, then the same real") << QVariant(qint64(5)) << QVariant(5.0);
        QTest::newRow("0.0, then -0.0") << QVariant(0.0) << QVariant(-0.0);
        QTest::newRow("null, then a null text") << QVariant() << QVariant(QString());
        QTest::newRow("empty text, then null") << QVariant(u""_s) << QVariant();
        QTest::newRow("one real, then another") << QVariant(0.1) << QVariant(0.30000000000000004);
    }

    void eachRowIsStoredWithItsOwnValues()
    {
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        const auto row = [](qint64 id, const QVariant &value) {
            return Row {{u"id"_s, id}, {u"local_id"_s, u"l-%1"_s.arg(id)}, {u"v"_s, value}};
        };
        const DbHandle db = runTask(DB::getDb());
        const QList<Row> stored = runTask(db.transaction([&](DbConnection &c) {
            // A column without a type stores each value as it is bound.
            c.exec(u"CREATE TEMP TABLE bound_values (id INTEGER, local_id TEXT, v)"_s);
            const QString zero = QString::fromUtf16(kZeroUuid);
            DbMerge::updateList(
                c, u"bound_values"_s, u"local_id"_s, 0, zero, {row(1, first), row(2, second)});
            DbMerge::updateList(c, u"bound_values"_s, u"local_id"_s, 0, zero, {row(3, second)}); // alone
            const QList<Row> rows
                = c.rawQuery({}, u"SELECT id, typeof(v) AS t, quote(v) AS q FROM bound_values ORDER BY id"_s);
            c.exec(u"DROP TABLE bound_values"_s);
            return rows;
        }));
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.at(1).value(u"t"_s), stored.at(2).value(u"t"_s));
        QCOMPARE(stored.at(1).value(u"q"_s), stored.at(2).value(u"q"_s));
    }

    // An update leaves out an indexed column whose stored value it already
    // holds; the stored row must still end with the last value the answer
    // gives it, however the rows of one answer reach it (by local id or by
    // id, one after the other).
    void indexedColumnsEndWithTheAnswersLastValue_data()
    {
        QTest::addColumn<QStringList>("answer"); // per row "L:" (with the local id) or "-:", then the order
        QTest::addColumn<QString>("order");
        QTest::newRow("unchanged") << QStringList {u"L:o-1"_s} << u"o-1"_s;
        QTest::newRow("moved to another order") << QStringList {u"L:o-2"_s} << u"o-2"_s;
        QTest::newRow("moved, then back by local id") << QStringList {u"L:o-2"_s, u"L:o-1"_s} << u"o-1"_s;
        QTest::newRow("moved by local id, then back by id")
            << QStringList {u"L:o-2"_s, u"-:o-1"_s} << u"o-1"_s;
    }

    void indexedColumnsEndWithTheAnswersLastValue()
    {
        QFETCH(QStringList, answer);
        QFETCH(QString, order);
        Line stored = localLine(812, kLocal, false);
        stored.orderId = u"o-1"_s;
        store({stored, localLine(813, u"8b3e4f60-9a1b-11ee-b9d1-0242ac120002"_s, false)});
        QList<Line> incoming;
        for (const QString &spec : answer) {
            Line line = serverLine(812, spec.startsWith(u'L') ? kLocal : QString(), 2, false);
            line.orderId = spec.mid(2);
            incoming.append(line);
        }
        merge(incoming);
        const QList<Row> rows = lines();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(u"order_id"_s), QVariant(order));
        QCOMPARE(rows.at(0).value(u"quantity"_s), QVariant(qint64(3)));
        QCOMPARE(rows.at(1).value(u"order_id"_s), QVariant(u"o-1"_s));
    }

    // A record that an answer gives twice is stored once, with the values
    // it is given last, whichever way it is known.
    void recordGivenTwiceIsStoredOnce_data()
    {
        QTest::addColumn<QString>("localId");
        QTest::addColumn<qint64>("id");
        QTest::newRow("by local id") << u"8b3e4f60-9a1b-11ee-b9d1-0242ac120002"_s << qint64(950);
        QTest::newRow("by local id, not yet numbered")
            << u"8b3e4f60-9a1b-11ee-b9d1-0242ac120002"_s << qint64(0);
        QTest::newRow("by id") << QString() << qint64(950);
    }
    void recordGivenTwiceIsStoredOnce()
    {
        QFETCH(QString, localId);
        QFETCH(qint64, id);
        Line first = serverLine(id, localId, 2, false);
        Line second = first;
        second.quantity = 5;
        QCOMPARE(merge({first, second}), (QVariantList {id, id}));
        const QList<Row> rows = lines();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"quantity"_s), QVariant(qint64(5)));
    }

    // One answer that gives a local line twice: the second record meets the
    // row as the first one left it. The last record's server id stays (and
    // stays on the next round with the same answer: the id does not flip),
    // and a record given by its id alone finds the row the first numbered.
    void aKeyGivenTwiceMeetsTheRowAsTheFirstLeftIt_data()
    {
        QTest::addColumn<qint64>("storedId");
        QTest::addColumn<bool>("storedPrinted");
        QTest::addColumn<QString>("secondKey"); // empty: the record comes by its id alone
        QTest::addColumn<qint64>("firstId");
        QTest::addColumn<qint64>("secondId");
        QTest::addColumn<qint64>("printed"); // the row's mark at the end
        const QString key = kLocal;
        QTest::newRow("two server ids, the stored one last")
            << qint64(812) << false << key << qint64(950) << qint64(812) << qint64(0);
        QTest::newRow("two server ids, the stored one first")
            << qint64(812) << false << key << qint64(812) << qint64(950) << qint64(0);
        QTest::newRow("not yet numbered, two server ids")
            << qint64(0) << false << key << qint64(950) << qint64(951) << qint64(0);
        QTest::newRow("numbered, then by its id alone")
            << qint64(0) << false << QString() << qint64(950) << qint64(950) << qint64(0);
        QTest::newRow("printed, numbered, then by its id alone")
            << qint64(0) << true << QString() << qint64(950) << qint64(950) << qint64(1);
    }
    void aKeyGivenTwiceMeetsTheRowAsTheFirstLeftIt()
    {
        QFETCH(qint64, storedId);
        QFETCH(bool, storedPrinted);
        QFETCH(QString, secondKey);
        QFETCH(qint64, firstId);
        QFETCH(qint64, secondId);
        QFETCH(qint64, printed);
        store({localLine(storedId, kLocal, storedPrinted)});
        const Line first = serverLine(firstId, kLocal, 2, false);
        Line second = serverLine(secondId, secondKey, 2, false);
        second.quantity = 7;
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(merge({first, second}), (QVariantList {firstId, secondId}));
            const QList<Row> rows = lines();
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().value(u"id"_s), QVariant(secondId));
            QCOMPARE(rows.first().value(u"quantity"_s), QVariant(qint64(7)));
            QCOMPARE(rows.first().value(u"printed"_s), QVariant(printed));
        }
    }

    // Which stored rows each record of an answer reaches: the rows of its key
    // (else of its id) within the restaurant, as the rows stand when the
    // record comes, after the records before it in the answer.
    void eachRecordReachesTheRowsOfItsKeyAsTheyStand_data()
    {
        QTest::addColumn<bool>("scoped");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QStringList>("expected");
        const auto L = [](std::initializer_list<const char *> texts) {
            QStringList out;
            for (const char *t : texts)
                out.append(QString::fromLatin1(t));
            return out;
        };
        QTest::newRow("a known key") << true << L({"1 L1 R 0"}) << L({"1 L1 R 5"}) << L({"1 L1 R 5"});
        QTest::newRow("a key given twice with two ids")
            << true << L({"1 L1 R 0"}) << L({"5 L1 R 1", "6 L1 R 2"}) << L({"6 L1 R 2"});
        QTest::newRow("a key held by two rows")
            << true << L({"1 L1 R 0", "2 L1 R 0"}) << L({"3 L1 R 4"}) << L({"3 L1 R 4", "3 L1 R 4"});
        QTest::newRow("the key of another restaurant too")
            << true << L({"1 L1 R 0", "1 L1 O 0"}) << L({"1 L1 R 4"}) << L({"1 L1 R 4", "1 L1 O 0"});
        QTest::newRow("the key of another restaurant, unscoped")
            << false << L({"1 L1 R 0", "1 L1 O 0"}) << L({"1 L1 R 4"}) << L({"1 L1 R 4", "1 L1 R 4"});
        QTest::newRow("a row naming no restaurant")
            << true << L({"1 L1 - 0"}) << L({"1 L1 R 4"}) << L({"1 L1 R 4"});
        QTest::newRow("by its id after a key took that id")
            << true << L({"7 L2 R 0", "8 L3 R 0"}) << L({"8 L2 R 1", "8 . R 2"}) << L({"8 . R 2", "8 . R 2"});
        QTest::newRow("by an id a key took away")
            << true << L({"5 L1 R 0"}) << L({"6 L1 R 1", "5 . R 2"}) << L({"6 L1 R 1"});
        QTest::newRow("a key that found the id's row first")
            << true << L({"5 L1 R 0", "6 L2 R 0"}) << L({"5 L2 R 1", "5 . R 2"}) << L({"5 . R 2", "5 . R 2"});
        QTest::newRow("two keys swap their ids")
            << true << L({"1 L1 R 0", "2 L2 R 0"}) << L({"2 L1 R 1", "1 L2 R 2"})
            << L({"2 L1 R 1", "1 L2 R 2"});
        QTest::newRow("a new record given twice")
            << true << L({}) << L({"9 L9 R 1", "9 L9 R 2"}) << L({"9 L9 R 2"});
        QTest::newRow("the id of another restaurant's row")
            << true << L({"3 L7 O 0"}) << L({"3 L8 R 1"}) << L({"3 L7 O 0", "3 L8 R 1"});
        // Keys and ids are told apart by type: the text "5" is no id 5.
        QTest::newRow("an id that is a found row's key as text")
            << true << L({"1 5 R 0"}) << L({"1 5 R 1", "5 . R 3"}) << L({"1 5 R 1", "5 . R 3"});
        QTest::newRow("a key that is a found row's id as text")
            << true << L({"5 . R 0"}) << L({"5 . R 1", "1 5 R 3"}) << L({"5 . R 1", "1 5 R 3"});
    }
    void eachRecordReachesTheRowsOfItsKeyAsTheyStand()
    {
        QFETCH(bool, scoped);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, answer);
        QFETCH(QStringList, expected);
        QList<Row> rows;
        for (const QString &s : std::as_const(stored))
            rows.append(shift(s));
        runTask(DB::insertRows(kShifts, rows));
        QList<Row> records;
        QVariantList ids;
        for (const QString &s : std::as_const(answer)) {
            records.append(shift(s));
            ids.append(records.last().value(u"id"_s));
        }
        const DbHandle db = runTask(DB::getDb());
        const QVariantList written = runTask(db.transaction([&](DbConnection &c) {
            return DbMerge::updateList(
                c, kShifts, u"lid"_s, qint64(0), QString(), records, scoped ? kOwnRestaurant : QString());
        }));
        QCOMPARE(written, ids);
        QCOMPARE(storedShifts(), expected);
    }

    void duplicateLocalRowsAllTakeTheServersId()
    {
        // Two local rows with one local id (left by an earlier double insert)
        // and different ids: an update by local id gives both the server's id.
        store({localLine(812, kLocal, false), localLine(0, kLocal, false)});
        merge({serverLine(812, kLocal, 2, false)});
        const QList<Row> rows = lines();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(u"id"_s), QVariant(qint64(812)));
        QCOMPARE(rows.at(1).value(u"id"_s), QVariant(qint64(812)));
    }

    // Rows by position (as the synchronisation hands its records over) go
    // through the same rules as rows as maps: each way a row is found, the
    // local values kept, the inserts, and the result list.
    void rowsByPositionMergeAsRowsAsMaps()
    {
        const QString other = u"8b3e4f60-9a1b-11ee-b9d1-0242ac120002"_s;
        const QString third = u"a05f6182-9a1b-11ee-b9d1-0242ac120002"_s;
        const QString fresh = u"9c4f5071-9a1b-11ee-b9d1-0242ac120002"_s;
        const QList<Line> local {
            localLine(812, kLocal, true), localLine(0, other, false), localLine(700, third, true)};
        const QList<Line> answer {
            serverLine(812, kLocal, 2, false), // by local id: printed and local values kept
            serverLine(813, other, 0, true), // not yet numbered: takes the server's id
            serverLine(700, QString(), 6, false), // by id, removed: loses its printed mark
            serverLine(951, fresh, 0, false), // new
        };
        const auto mergeWith = [&](bool byPosition) {
            runTask(DB::rawDelete(u"DELETE FROM pos_order_item"_s));
            store(local);
            const DbHandle db = runTask(DB::getDb());
            const QVariantList ids = runTask(db.transaction([&](DbConnection &c) {
                const QString zero = QString::fromUtf16(kZeroUuid);
                if (!byPosition) {
                    QList<Row> rows;
                    for (const Line &line : answer)
                        rows.append(line.toJsonDB());
                    return DbMerge::updateList(c, kLines, u"local_id"_s, 0, zero, rows);
                }
                DbRows rows;
                rows.columns = Line::dbColumns();
                for (const Line &line : answer)
                    rows.values.append(line.toDbValues());
                return DbMerge::updateList(c, kLines, u"local_id"_s, 0, zero, rows);
            }));
            return std::pair {ids, lines()};
        };
        const auto [mapIds, mapRows] = mergeWith(false);
        QCOMPARE(mapIds, (QVariantList {qint64(812), qint64(813), qint64(700), qint64(951)}));
        QCOMPARE(mapRows.size(), 4);
        QCOMPARE(mapRows.at(0).value(u"name"_s), QVariant(u"Soup"_s));
        QCOMPARE(mapRows.at(2).value(u"printed"_s), QVariant(qint64(0)));
        const auto [positionIds, positionRows] = mergeWith(true);
        QCOMPARE(positionIds, mapIds);
        QCOMPARE(positionRows, mapRows);
    }

    void aRowByPositionOfAnotherLengthWritesNothing()
    {
        store({localLine(812, kLocal, false)});
        DbRows rows;
        rows.columns = Line::dbColumns();
        rows.values = {serverLine(812, kLocal, 2, false).toDbValues(), QVariantList {qint64(950)}};
        const DbHandle db = runTask(DB::getDb());
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(db.transaction([&](DbConnection &c) {
            return DbMerge::updateList(c, kLines, u"local_id"_s, 0, QString::fromUtf16(kZeroUuid), rows);
        })));
        const QList<Row> stored = lines();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(u"quantity"_s), QVariant(qint64(1)));
    }
};

QTEST_GUILESS_MAIN(TestDbMerge)
#include "tst_db_merge.moc"

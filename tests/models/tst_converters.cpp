/*
 * Checks how flags, dates, uuids and comma-separated lists pass between JSON and memory, and how
 * an item is identified by either its local uuid or its server id. The table tests come in pairs:
 * a `_data` slot declares typed columns and fills rows, and the slot with the same base name
 * fetches those columns by name for each row. Column names and types must therefore agree between
 * the two. The converters are called without an object and the tests keep no state, so they can
 * run in any order.
 */
#include "models/helpers/converters.h"
#include "models/helpers/item_id.h"

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

class TestConverters : public QObject
{
    Q_OBJECT
private slots:
    // Only a real true and the number one count as true. Any other number or text gives false,
    // even the text "true", so this is stricter than the usual variant-to-bool conversion.
    void boolFromJson_data()
    {
        QTest::addColumn<JsonValue>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << JsonValue(true) << true;
        QTest::newRow("1") << JsonValue(qint64(1)) << true;
        QTest::newRow("1.0") << JsonValue(1.0) << true;
        QTest::newRow("null") << JsonValue(nullptr) << false;
        QTest::newRow("false") << JsonValue(false) << false;
        QTest::newRow("0") << JsonValue(qint64(0)) << false;
        // Two is false: the number is matched against one, not tested for being non-zero.
        QTest::newRow("2") << JsonValue(qint64(2)) << false;
        QTest::newRow("text 1") << JsonValue(QStringLiteral("1")) << false;
        QTest::newRow("text true") << JsonValue(QStringLiteral("true")) << false;
        QTest::newRow("text yes") << JsonValue(QStringLiteral("yes")) << false;
    }
    void boolFromJson()
    {
        QFETCH(JsonValue, value);
        QFETCH(bool, expected);
        QCOMPARE(BoolConverter::fromJson(value), expected);
    }

    // One expected value serves both directions. The zero date becomes empty on reading and on
    // writing alike, so an empty date is not turned back into the zero date, unlike the zero uuid
    // below.
    void dateBothWays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero date") << QStringLiteral("0001-01-01 00:00:00") << QString();
        QTest::newRow("bare date") << QStringLiteral("2024-05-01") << QStringLiteral("2024-05-01");
        QTest::newRow("date time") << QStringLiteral("2024-05-01 13:04:05") << QStringLiteral("2024-05-01 13:04:05");
        // Text in another layout passes through unchanged; it is neither rejected nor reformatted.
        QTest::newRow("other format") << QStringLiteral("01/05/2024") << QStringLiteral("01/05/2024");
        QTest::newRow("empty") << QString() << QString();
    }
    void dateBothWays()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DateConverter::fromJson(text), expected);
        QCOMPARE(DateConverter::toJson(text), expected);
    }

    // Three columns are needed because reading and writing are not exact opposites: an empty wire
    // value is empty in memory but is written back as the zero uuid. Letter case is kept.
    void uuid_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("memory");
        QTest::addColumn<QString>("written");
        const QString zero = QStringLiteral("00000000-0000-0000-0000-000000000000");
        const QString upper = QStringLiteral("AB3D0000-0000-11EE-8000-0000000000FF");
        QTest::newRow("zero") << zero << QString() << zero;
        QTest::newRow("capitals kept") << upper << upper << upper;
        QTest::newRow("empty writes zero") << QString() << QString() << zero;
    }
    void uuid()
    {
        QFETCH(QString, wire);
        QFETCH(QString, memory);
        QFETCH(QString, written);
        QCOMPARE(UuidConverter::fromJson(wire), memory);
        QCOMPARE(UuidConverter::toJson(memory), written);
    }

    void uuids_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("list");
        // Split at the commas this gives " a ", " ", "b" and "". Each piece is trimmed and the
        // empty ones are dropped, leaving a and b.
        QTest::newRow("blanks and empties") << QStringLiteral(" a , ,b,") << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void uuids()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, list);
        QCOMPARE(UuidsConverter::fromJson(text), list);
        // Writing drops empty entries too, so no doubled comma can appear. These two checks do not
        // use the table and simply repeat for each row.
        QCOMPARE(UuidsConverter::toJson(QStringList{u"a"_s, QString(), u"b"_s}), u"a,b"_s);
        QCOMPARE(UuidsConverter::toJson({}), QString());
    }

    void ids_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("list");
        QTest::newRow("zeros and junk dropped") << QStringLiteral("3,0,x,12") << QList<qint64>{3, 12};
        QTest::newRow("empty") << QString() << QList<qint64>{};
        // Only zero and unreadable pieces are dropped; a negative id is kept.
        QTest::newRow("negative kept") << QStringLiteral("-4,5") << QList<qint64>{-4, 5};
    }
    void ids()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, list);
        QCOMPARE(IdsConverter::fromJson(text), list);
    }
    void idsToJson()
    {
        // Zeros are left out on writing as well, so 0, 5, 0, 7 becomes "5,7".
        QCOMPARE(IdsConverter::toJson({0, 5, 0, 7}), u"5,7"_s);
        QCOMPARE(IdsConverter::toJson({}), QString());
    }

    void itemIdentity_data()
    {
        QTest::addColumn<QString>("localId");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QVariant>("preferLocal");
        QTest::addColumn<QVariant>("preferServer");
        QTest::addColumn<QString>("column");
        const QString uuid = QStringLiteral("6f1c2f4e-9a1b-11ee-b9d1-0242ac120002");
        const QString zero = QStringLiteral("00000000-0000-0000-0000-000000000000");
        QTest::newRow("no local id, id 17") << QString() << qint64(17) << QVariant(qint64(17))
                                            << QVariant(qint64(17)) << u"id"_s;
        // With nothing usable on either side the two preferences differ in type: local-first ends
        // at the integer 0, server-first at an empty text.
        QTest::newRow("no local id, id 0")
            << QString() << qint64(0) << QVariant(qint64(0)) << QVariant(QString()) << u"id"_s;
        QTest::newRow("zero uuid counts as none")
            << zero << qint64(9) << QVariant(qint64(9)) << QVariant(qint64(9)) << u"id"_s;
        // Only here are both ids usable, so only here does the preference choose between two real
        // ids.
        QTest::newRow("usable uuid and id 17")
            << uuid << qint64(17) << QVariant(uuid) << QVariant(qint64(17)) << u"local_id"_s;
    }
    void itemIdentity()
    {
        QFETCH(QString, localId);
        QFETCH(qint64, id);
        QFETCH(QVariant, preferLocal);
        QFETCH(QVariant, preferServer);
        QFETCH(QString, column);
        const ItemId local = chooseItemId(localId, id);
        // The third argument turns the preference round, so the server id wins when it is not
        // zero.
        const ItemId server = chooseItemId(localId, id, false);
        // The variant keeps the type: compare type and value.
        QCOMPARE(std::holds_alternative<QString>(local), preferLocal.typeId() == QMetaType::QString);
        QCOMPARE(itemIdToVariant(local), preferLocal);
        QCOMPARE(std::holds_alternative<QString>(server), preferServer.typeId() == QMetaType::QString);
        QCOMPARE(itemIdToVariant(server), preferServer);
        // The column is derived from the local id alone. It therefore matches the default,
        // local-first choice; a server-first choice may yield the number 17 while this still says
        // "local_id".
        QCOMPARE(itemIdColumn(localId), column);
    }

    void textNeverEqualsInteger()
    {
        // The two alternatives of a variant never compare equal, whatever they hold, so the number
        // 5 and the text "5" stay different items.
        QVERIFY(ItemId(qint64(5)) != ItemId(u"5"_s));
        QVERIFY(ItemId(qint64(5)) == ItemId(qint64(5)));
    }
};

QTEST_GUILESS_MAIN(TestConverters)
#include "tst_converters.moc"

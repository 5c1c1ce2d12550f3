// The field-table machinery on a small record that holds every field kind.
#include "models/helpers/record.h"
#include "models/helpers/scaled_integer.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_config.h"
#include "models/pos_delivery_rate.h"
#include "models/pos_reservation.h"
#include "models/pos_restaurant.h"
#include "models/pos_time.h"
#include "models/sync_orders.h"

#include <QTest>

#include <algorithm>
#include <limits>
#include <variant>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// The smallest record with a required key. It serves both as a list element and as a nested object
// of Sample. As an aggregate with a base class it is written Tax {{}, 1, 21.0}, where the empty
// braces initialize the base.
struct Tax : JsonRecord<Tax>
{
    qint64 taxId = 0;
    double percentage = 0;
    static const Fields<Tax> &fields()
    {
        // The table is a local static, built once on the first call and shared by later ones. Its
        // order is also the order of the keys in the JSON text.
        static const Fields<Tax> f {
            integer("tax_id", &Tax::taxId).required(), real("percentage", &Tax::percentage)};
        return f;
    }
    // The comparison covers all members and the base, so a field that gets lost on a round trip
    // makes the records differ.
    bool operator==(const Tax &) const = default;
};

// Has a member for each kind of field, and through PosRecord also the database row form next to
// the JSON one. A member added here needs an entry in fields(), or neither form will carry it.
struct Sample : PosRecord<Sample>
{
    qint64 id = 0;
    QString name;
    double price = 0;
    bool active = false;
    QString createdAt;
    QString localId;
    QStringList tags;
    QList<qint64> stations;
    // The initializer doubles as the value for an absent key: reading leaves the member as it is
    // when the JSON does not name it.
    OrderStatus status = OrderStatus::processed;
    // An optional enumeration tolerates a code it does not know and holds no value then, whereas
    // the plain status field rejects the whole record.
    std::optional<PromotionRewards> rewards;
    QList<Tax> taxes;
    std::optional<Tax> mainTax;
    qint64 unprinted = 0; // filled by a query, never written

    static const Fields<Sample> &fields()
    {
        // The options change single entries: required() fails on a missing or null key, readOnly()
        // keeps the field out of whatever is written, and nullInRow() sets the column value used
        // when the nested object is absent.
        static const Fields<Sample> f {
            integer("id", &Sample::id).required(),
            text("name", &Sample::name),
            real("price", &Sample::price),
            flag("active", &Sample::active),
            date("created_at", &Sample::createdAt),
            uuid("local_id", &Sample::localId),
            uuids("tags", &Sample::tags),
            ids("stations", &Sample::stations),
            enumeration("status", &Sample::status),
            enumeration("rewards", &Sample::rewards),
            list("taxes", &Sample::taxes),
            object("main_tax", &Sample::mainTax).nullInRow(QString()),
            integer("unprinted", &Sample::unprinted).readOnly(),
        };
        return f;
    }
    bool operator==(const Sample &) const = default;
};

JsonObject objectFromText(const char *text)
{
    return json::parseObject(QByteArray(text));
}

// Fills the written members with values other than their defaults, so that a dropped field cannot
// pass unnoticed. unprinted stays 0: it is never written, and another value would break the
// equality after a round trip.
Sample full()
{
    Sample s;
    s.id = 7;
    s.name = u"Café"_s;
    s.price = 12.5;
    s.active = true;
    s.createdAt = u"2024-05-01 13:04:05"_s;
    s.localId = u"6f1c2f4e-9a1b-11ee-b9d1-0242ac120002"_s;
    s.tags = {u"a"_s, u"b"_s};
    s.stations = {1, 3};
    s.status = OrderStatus::paid;
    s.rewards = PromotionRewards::fixedBonusGoodsPrice;
    s.taxes = {Tax {{}, 1, 21.0}, Tax {{}, 2, 10.0}};
    s.mainTax = Tax {{}, 1, 21.0};
    return s;
}

// What one field of a record reads from a value, through the record's own
// field table.
template <class T> qint64 readField(const QString &key, qint64 T::*member, qint64 value)
{
    // The member starts at its default and just the field with the given key is applied. A
    // misspelt key matches nothing and gives that default back instead of an error.
    T record {};
    for (const Field<T> &f : T::fields()) {
        if (f.key == key)
            f.read(record, JsonValue(value));
    }
    return record.*member;
}

using FieldReader = std::function<qint64(qint64)>;

} // namespace

// Needed to pass the types through the columns of a data table, which store their values as
// QVariant. The macro has to stand outside any namespace, hence its place after the unnamed one
// closes.
Q_DECLARE_METATYPE(Sample)
Q_DECLARE_METATYPE(FieldReader)

class TestRecord : public QObject
{
    Q_OBJECT
private slots:
    void absentKeysTakeTheirDefaults()
    {
        // Null for a field that is not required counts as absent, and a key without a field is
        // skipped whatever its value holds.
        const Sample s = Sample::fromJson(objectFromText(R"({"id": 1, "name": null, "unknown_key": [1,2]})"));
        QCOMPARE(s.id, 1);
        QCOMPARE(s.name, QString());
        QCOMPARE(s.price, 0.0);
        QCOMPARE(s.active, false);
        QCOMPARE(s.status, OrderStatus::processed);
        QVERIFY(!s.rewards.has_value());
        QVERIFY(s.taxes.isEmpty());
        QVERIFY(!s.mainTax.has_value());
    }

    void zeroConstantsReadAsEmpty()
    {
        // The server's zero date and zero UUID stand for "no value" and become empty text in the
        // record, so callers need to test just one form.
        const Sample s = Sample::fromJson(objectFromText(
            R"({"id": 1, "created_at": "0001-01-01 00:00:00", "local_id": "00000000-0000-0000-0000-000000000000"})"));
        QCOMPARE(s.createdAt, QString());
        QCOMPARE(s.localId, QString());
        // Writing turns the empty id back into the zero UUID, so the JSON never carries an empty
        // text for it.
        QCOMPARE(s.toJson().value(u"local_id"_s).toString(), u"00000000-0000-0000-0000-000000000000"_s);
    }

    void wrongTypesFailTheWholeRecord_data()
    {
        QTest::addColumn<QByteArray>("json");
        // A number written with a fraction is a real, even when it is whole, and an integer field
        // does not round it.
        QTest::newRow("real for integer") << QByteArray(R"({"id": 1.0})");
        QTest::newRow("text for integer") << QByteArray(R"({"id": "1"})");
        QTest::newRow("number for text") << QByteArray(R"({"id": 1, "name": 5})");
        QTest::newRow("text for real") << QByteArray(R"({"id": 1, "price": "5"})");
        QTest::newRow("number for date") << QByteArray(R"({"id": 1, "created_at": 20240501})");
        QTest::newRow("number for uuid") << QByteArray(R"({"id": 1, "local_id": 0})");
        // A list of ids travels as one text such as "1,3", so a genuine JSON array is the wrong
        // type here.
        QTest::newRow("array for id list") << QByteArray(R"({"id": 1, "stations": [1, 2]})");
        QTest::newRow("text for list") << QByteArray(R"({"id": 1, "taxes": "[]"})");
        QTest::newRow("number in list") << QByteArray(R"({"id": 1, "taxes": [5]})");
        // The missing tax_id sits in a list element, and its failure has to reach the outer record
        // instead of dropping the element.
        QTest::newRow("nested required missing") << QByteArray(R"({"id": 1, "taxes": [{"percentage": 5}]})");
        QTest::newRow("unknown strict code") << QByteArray(R"({"id": 1, "status": 42})");
        // 3 is a valid status code, but written as 3.0 it is a real and fails like any other
        // integer field.
        QTest::newRow("real enum code") << QByteArray(R"({"id": 1, "status": 3.0})");
        QTest::newRow("exponent for integer") << QByteArray(R"({"id": 1e0})");
        QTest::newRow("required missing") << QByteArray(R"({"name": "x"})");
        QTest::newRow("required null") << QByteArray(R"({"id": null})");
    }
    void wrongTypesFailTheWholeRecord()
    {
        // The local variable does not hide the namespace of the same name: in front of :: the
        // compiler looks up namespaces and types, not variables.
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ModelError, Sample::fromJson(json::parseObject(json)));
        // The reader that takes the object, its lists item by item, as well.
        QVERIFY_THROWS_EXCEPTION(ModelError, readJsonTaking<Sample>(json::parseObject(json)));
    }

    void optionalEnumReadsUnknownAsNoValueAndWritesZero()
    {
        // No reward has the code 0, so it reads as no value, and no value is written as 0 again.
        // The record survives the trip in both the JSON and the row.
        const Sample s = Sample::fromJson(objectFromText(R"({"id": 1, "rewards": 0})"));
        QVERIFY(!s.rewards.has_value());
        QCOMPARE(s.toJson().value(u"rewards"_s).toInteger(), 0);
        QCOMPARE(s.toJsonDB().value(u"rewards"_s), QVariant(qint64(0)));
    }

    void jsonRoundTrip()
    {
        const Sample s = full();
        const JsonObject json = s.toJson();
        // A read-only field must not appear even as 0, or writing the record would overwrite what
        // a query fills in.
        QVERIFY(!json.contains(u"unprinted"_s));
        // In JSON a flag is a real boolean, while the row form holds it as the integer 1.
        QCOMPARE(json.value(u"active"_s), JsonValue(true));
        QCOMPARE(json.value(u"tags"_s), JsonValue(u"a,b"_s));
        QCOMPARE(json.value(u"stations"_s), JsonValue(u"1,3"_s));
        QCOMPARE(json.value(u"status"_s).toInteger(), 3);
        QCOMPARE(json.value(u"rewards"_s).toInteger(), 3);
        // Through text, as it travels.
        const JsonObject back = json::parseObject(json::serialize(json));
        // The ordinary reader and the one that takes the object apart have to build the same
        // record. Each gets a freshly parsed object, as the second may use up its input.
        QCOMPARE(Sample::fromJson(back), s);
        QCOMPARE(readJsonTaking<Sample>(json::parseObject(json::serialize(json))), s);
    }

    void rowForm()
    {
        Sample s = full();
        const Row row = s.toJsonDB();
        QCOMPARE(row.value(u"active"_s), QVariant(qint64(1)));
        // Nested lists and objects are stored as compact JSON text in one column. Reals keep their
        // fraction, so 21 is written as 21.0.
        QCOMPARE(row.value(u"taxes"_s).toString(),
            u"[{\"tax_id\":1,\"percentage\":21.0},{\"tax_id\":2,\"percentage\":10.0}]"_s);
        QCOMPARE(row.value(u"main_tax"_s).toString(), u"{\"tax_id\":1,\"percentage\":21.0}"_s);
        QCOMPARE(row.value(u"status"_s), QVariant(qint64(3)));
        QVERIFY(!row.contains(u"unprinted"_s));
        QCOMPARE(Sample::fromJsonDB(row), s);

        s.taxes.clear();
        s.mainTax.reset();
        s.active = false;
        const Row empty = s.toJsonDB();
        // An empty list is stored as "[]", but an absent object as empty text. Both have to read
        // back to the same empty record.
        QCOMPARE(empty.value(u"taxes"_s).toString(), u"[]"_s);
        QCOMPARE(empty.value(u"main_tax"_s).toString(), QString());
        QCOMPARE(empty.value(u"active"_s), QVariant(qint64(0)));
        QCOMPARE(Sample::fromJsonDB(empty), s);
    }

    void rowNestedColumnsEmptyTextOrNullReadEmpty_data()
    {
        QTest::addColumn<QVariant>("taxes");
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("empty array") << QVariant(u"[]"_s);
        QTest::newRow("null") << QVariant();
    }
    void rowNestedColumnsEmptyTextOrNullReadEmpty()
    {
        QFETCH(QVariant, taxes);
        Row row {{u"id"_s, qint64(1)}, {u"taxes"_s, taxes}, {u"active"_s, qint64(1)}};
        // Reading takes nested text apart, which must not show in the caller's row; the copy lets
        // the end of the test prove it.
        const Row before = row;
        const Sample s = Sample::fromJsonDB(row);
        QVERIFY(s.taxes.isEmpty());
        // The flag proves that an empty nested column does not stop the reading of other columns.
        QVERIFY(s.active);
        QCOMPARE(row, before);
    }

    void undecodableColumnFails()
    {
        // Broken JSON text is an error and must not pass for an empty list, because the record
        // would then be saved back without its taxes.
        const Row row {{u"id"_s, qint64(1)}, {u"taxes"_s, u"[{oops"_s}};
        QVERIFY_THROWS_EXCEPTION(ModelError, Sample::fromJsonDB(row));
    }

    void realColumnIsNotAnInteger()
    {
        // A row that holds a real under an integer column fails like JSON does.
        const Row row {{u"id"_s, 1.0}};
        QVERIFY_THROWS_EXCEPTION(ModelError, Sample::fromJsonDB(row));
    }

    // The row reader takes shortcuts past the JSON object; what it reads, and
    // the error it gives, stay those of the JSON reader on the row's object.
    void rowReaderMatchesJsonReader_data()
    {
        QTest::addColumn<Row>("row");
        const QString zeroUuid = QStringView(kZeroUuid).toString();
        QTest::newRow("full") << full().toJsonDB();
        QTest::newRow("zero uuid, unknown column, nulls")
            << Row {{u"id"_s, qint64(1)}, {u"local_id"_s, zeroUuid}, {u"extra"_s, u"x"_s},
                   {u"name"_s, QVariant()}, {u"taxes"_s, QVariant()}};
        QTest::newRow("number in a text column") << Row {{u"id"_s, qint64(1)}, {u"name"_s, qint64(5)}};
        QTest::newRow("text in an integer column") << Row {{u"id"_s, u"1"_s}};
        QTest::newRow("required missing") << Row {{u"name"_s, u"n"_s}};
        // Two columns are bad at once, so this row fixes which error is reported: the shortcut
        // must fail with the same message as the JSON reader, not merely fail.
        QTest::newRow("bad JSON text after a bad value")
            << Row {{u"id"_s, u"x"_s}, {u"taxes"_s, u"[{oops"_s}};
        // The column holds the text of a JSON null, which differs from both an empty column and an
        // SQL NULL.
        QTest::newRow("JSON null text") << Row {{u"id"_s, qint64(2)}, {u"main_tax"_s, u"null"_s}};
    }
    void rowReaderMatchesJsonReader()
    {
        QFETCH(Row, row);
        // Turns a read into a value that can be compared: the record on success, the message on
        // failure. Other exceptions are not caught and fail the test. The return type is spelled
        // out because the two returns have different types.
        const auto outcome = [](const auto &read) -> std::variant<Sample, QString> {
            try {
                return read();
            } catch (const ModelError &e) {
                return QString::fromUtf8(e.what());
            }
        };
        const auto viaJson = outcome([&] { return readJson<Sample>(rowToJson<Sample>(row)); });
        // The row as a map, and the same row by position (as selects read
        // it): the same columns in the same order, found once for all rows.
        const auto direct = outcome([&] { return readRow<Sample>(row); });
        // keys() and values() of the map run in the same order, so position i names the same
        // column in both. RowReader resolves the columns once and then reads rows by position
        // alone.
        const auto byPosition = outcome([&] { return RowReader<Sample>(row.keys()).read(row.values()); });
        for (const auto &read : {direct, byPosition}) {
            // The kinds are compared first, as std::get throws on the wrong alternative. QCOMPARE
            // leaves the function on a mismatch, so the access below it always fits.
            QCOMPARE(read.index(), viaJson.index());
            if (read.index() == 0)
                QCOMPARE(std::get<Sample>(read), std::get<Sample>(viaJson));
            else
                QCOMPARE(std::get<QString>(read), std::get<QString>(viaJson));
        }
    }

    void rowByPositionOfAnotherLengthFails()
    {
        // The reader is bound to two columns. A row with one value has to fail, since reading on
        // would go past its end or pair values with the wrong columns.
        const RowReader<Sample> reader({u"id"_s, u"name"_s});
        QCOMPARE(reader.read({qint64(1), u"n"_s}).name, u"n"_s);
        QVERIFY_THROWS_EXCEPTION(ModelError, reader.read({qint64(1)}));
    }

    // The row writer takes text, number and flag columns straight from the
    // members; each column stays what the JSON value would give: the same type, the same
    // value, and never the null text (the driver would bind it as NULL); and
    // the row reads back as the JSON value does.
    void rowWriterMatchesJsonValues_data()
    {
        QTest::addColumn<Sample>("record");
        QTest::newRow("full") << full();
        QTest::newRow("empty") << Sample {};
        Sample zero;
        // A record that was read never holds the zero date, as reading empties it. Setting it by
        // hand checks that the row and JSON writers still agree on it.
        zero.createdAt = QString::fromUtf16(kZeroDate);
        zero.name = u""_s;
        QTest::newRow("zero date, empty name") << zero;
    }
    void rowWriterMatchesJsonValues()
    {
        QFETCH(Sample, record);
        const Row row = record.toJsonDB();
        const JsonObject json = record.toJson();
        // Walks the columns actually written and looks up the JSON value of the same key, so
        // read-only fields do not come up.
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            const JsonValue value = json.value(it.key());
            if (value.isInteger() || value.isDouble() || value.isBool()) {
                // Numbers and flags too are written straight from the members.
                const QVariant column = jsonToColumn(value);
                // The types are compared on their own because QVariant treats equal numbers of
                // different types as equal: the integer 1 and the real 1.0 would otherwise pass
                // for the same column.
                QCOMPARE(it.value().typeId(), column.typeId());
                QCOMPARE(it.value(), column);
                continue;
            }
            // What remains are nested lists and objects, whose column is text while the JSON value
            // is not. The comparison of the whole records after the loop covers them.
            if (!value.isString())
                continue;
            QCOMPARE(it.value().typeId(), QMetaType::QString);
            QVERIFY2(!it.value().toString().isNull(), qPrintable(it.key()));
            QCOMPARE(it.value().toString(), value.toString());
        }
        QCOMPARE(Sample::fromJsonDB(row), Sample::fromJson(json));
        // The row by position is the same row without its map.
        QCOMPARE(Sample::dbColumns(), row.keys());
        // The names from dbColumns() and the values from toDbValues() are used by position, so
        // both must follow the order of the row's keys. A change of order in one alone would put
        // values into the wrong columns.
        QCOMPARE(record.toDbValues(), row.values());
    }

    // Minutes, hours and milliseconds from the server are scaled by the
    // code (by 60, by 1000): a huge value is kept at a bound that cannot
    // overflow, in the JSON and in the row alike (both read through the
    // field), while real values stay as they are.
    void scaledIntegersAreBounded_data()
    {
        QTest::addColumn<FieldReader>("read");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("expected");
        // An opening hour's parts have a bound of their own: a day and the
        // night after it, never below zero.
        struct Bounded
        {
            // The bounds default to the common limit in both directions, so just the entries with
            // a range of their own have to name one.
            const char *key;
            FieldReader read;
            qint64 lowest = -kScaledIntegerBound;
            qint64 highest = kScaledIntegerBound;
        };
        // The records have different types, so each field is wrapped in a function from number to
        // number. That lets one table and one test body serve them all.
        const Bounded fields[] = {
            {"delivery_time",
                [](qint64 v) { return readField(u"delivery_time"_s, &PosDeliveryRate::deliveryTime, v); }},
            {"wait_lock_time",
                [](qint64 v) { return readField(u"wait_lock_time"_s, &PosRestaurant::waitLockTime, v); }},
            {"duration", [](qint64 v) { return readField(u"duration"_s, &PosReservation::duration, v); }},
            {"printer_disconnect_delay of the settings",
                [](qint64 v) {
                    return readField(u"printer_disconnect_delay"_s, &PosConfig::printerDisconnectDelay, v);
                }},
            {"printer_disconnect_delay of the orders answer",
                [](qint64 v) {
                    return readField(u"printer_disconnect_delay"_s, &SyncOrders::printerDisconnectDelay, v);
                }},
            {"hour", [](qint64 v) { return readField(u"hour"_s, &PosTime::hour, v); }, 0, 48},
            {"min", [](qint64 v) { return readField(u"min"_s, &PosTime::min, v); }, 0, 48 * 60},
        };
        constexpr qint64 huge = std::numeric_limits<qint64>::max();
        constexpr qint64 hugeNegative = std::numeric_limits<qint64>::min();
        for (const auto &[key, read, lowest, highest] : fields) {
            // 90 is an ordinary value that should come through unchanged, but it is above the 48
            // allowed for an hour. The minimum gives 48 there and 90 for the minutes, whose limit
            // is 2880.
            QTest::addRow("%s: 90", key) << read << qint64(90) << std::min(qint64(90), highest);
            // The value fits into 64 bits, but 60 times it is 1.2e19, past the maximum of about
            // 9.2e18. It has to be cut down on reading, before any code multiplies it.
            QTest::addRow("%s: past the overflow of minutes", key)
                << read << qint64(200'000'000'000'000'000) << highest;
            QTest::addRow("%s: largest", key) << read << huge << highest;
            // The most negative value ends at the lower bound: the negated common limit for most
            // fields, and 0 for the hour and minute.
            QTest::addRow("%s: smallest", key) << read << hugeNegative << lowest;
        }
    }
    void scaledIntegersAreBounded()
    {
        QFETCH(FieldReader, read);
        QFETCH(qint64, value);
        QFETCH(qint64, expected);
        QCOMPARE(read(value), expected);
    }

    void keyOrderIsKept()
    {
        // The keys follow the field table and not the alphabet, which would put percentage first.
        QCOMPARE(json::serialize(Tax {{}, 3, 5.0}.toJson()), QByteArray(R"({"tax_id":3,"percentage":5.0})"));
    }
};

QTEST_GUILESS_MAIN(TestRecord)
#include "tst_record.moc"

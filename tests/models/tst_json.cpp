/*
 * Checks the JSON reader and writer by parsing text, inspecting the value and, in many tests,
 * serializing it to compare with the expected bytes. The parser has to keep integers apart from
 * reals, keep keys in order and report bad input by throwing ModelError. Most large inputs are
 * written in the serializer's own compact form, so the input doubles as the expected output. Range
 * limits on amounts are a separate step: json::toReal applies them to a value that has already
 * been parsed. The tests share no state and can run in any order.
 */
#include "models/helpers/json.h"
#include "models/helpers/model_error.h"

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

class TestJson : public QObject
{
    Q_OBJECT
private slots:
    void numbersKeepIntegerAndReal_data()
    {
        // The spelling decides the kind, not the value: 3 is an integer, while 3.0 and 1e2 are
        // reals although both are whole. The last row is 2 to the power 64, too large for a 64-bit
        // integer, so it becomes a real instead of failing.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << QByteArray("3") << true << 3.0;
        QTest::newRow("negative integer") << QByteArray("-12") << true << -12.0;
        QTest::newRow("whole real") << QByteArray("3.0") << false << 3.0;
        QTest::newRow("exponent") << QByteArray("1e2") << false << 100.0;
        QTest::newRow("fraction") << QByteArray("0.125") << false << 0.125;
        QTest::newRow("beyond 64 bits")
            << QByteArray("18446744073709551616") << false << 18446744073709551616.0;
    }
    void numbersKeepIntegerAndReal()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, integer);
        QFETCH(double, value);
        const JsonValue v = json::parse(text);
        QCOMPARE(v.isInteger(), integer);
        // The value is read through the accessor of its own kind, then compared as a double so
        // that one column serves both.
        QCOMPARE(integer ? double(v.toInteger()) : v.toDouble(), value);
        // Written and read again, it keeps its kind.
        QCOMPARE(json::parse(json::serialize(v)).isInteger(), integer);
    }

    void stringsAndEscapes()
    {
        const JsonObject o
            = json::parseObject("{\"a\":\"x\\\"y\\\\z\\n\\u00e9\\ud83d\\ude00/\",\"b\":[true,false,null]}");
        QCOMPARE(o.value(u"a"_s).toString(), u"x\"y\\z\n\u00e9\U0001F600/"_s);
        QVERIFY(o.value(u"b"_s).toArray().at(2).isNull());
        // Objects are compared here and not text, since the same character may be written escaped
        // or as it is.
        QCOMPARE(json::parseObject(json::serialize(o)), o);
    }

    void malformedFails_data()
    {
        // Every text goes through parseObject, so "[1]" fails although it is valid JSON. The last
        // three rows have sound syntax but exceed the largest double, about 1.8e308: 400 nines are
        // refused, whereas the 20 digits of 2 to the power 64 are read as a real.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("unterminated object") << QByteArray("{\"a\":1");
        QTest::newRow("trailing comma") << QByteArray("{\"a\":1,}");
        QTest::newRow("bare word") << QByteArray("nope");
        QTest::newRow("trailing text") << QByteArray("{} x");
        QTest::newRow("unterminated string") << QByteArray("{\"a\":\"b");
        QTest::newRow("leading dot") << QByteArray(".5");
        QTest::newRow("array for object") << QByteArray("[1]");
        QTest::newRow("number beyond a double") << QByteArray("{\"price\":1e999}");
        QTest::newRow("negative number beyond a double") << QByteArray("{\"price\":-1e400}");
        QTest::newRow("integer digits beyond a double")
            << (QByteArray("{\"a\":") + QByteArray(400, '9') + '}');
    }
    void malformedFails()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(ModelError, json::parseObject(text));
    }

    void keyOrderIsKept()
    {
        const QByteArray text = "{\"z\":1,\"a\":2.5,\"m\":\"t\"}";
        QCOMPARE(json::serialize(json::parseObject(text)), text);
    }

    // Objects large enough to index their keys read the same as small ones:
    // every key once, in order, under its own value.
    void largeObjectsKeepEveryKey()
    {
        QByteArray text = "{";
        for (int i = 0; i < 3000; ++i)
            text
                += (i ? "," : "") + QByteArray("\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
        text += '}';
        const JsonObject o = json::parseObject(text);
        QCOMPARE(o.size(), 3000);
        QCOMPARE(o.value(u"k2999"_s).toInteger(), 2999);
        QCOMPARE(json::serialize(o), text);
    }

    // A repeated key keeps its last value and appears once, however large the
    // object and however deep the value it repeats.
    void repeatedKeyKeepsLastValue_data()
    {
        QTest::addColumn<int>("keys");
        QTest::newRow("small object") << 3;
        QTest::newRow("indexed object") << 40;
    }
    void repeatedKeyKeepsLastValue()
    {
        QFETCH(int, keys);
        // The first value of "dup" is an object holding an array, so replacing it means dropping a
        // whole subtree and not just one scalar.
        QByteArray text = "{\"dup\":{\"x\":[1,2]}";
        for (int i = 0; i < keys; ++i)
            text += ",\"k" + QByteArray::number(i) + "\":\"\u00e9" + QByteArray::number(i) + '"';
        text += ",\"dup\":{\"y\":true},\"last\":1}";
        const JsonObject o = json::parseObject(text);
        // The two extra keys are "dup", counted once, and "last": 3 filler keys give 5, and 40
        // give 42.
        QCOMPARE(o.size(), keys + 2);
        QCOMPARE(json::serialize(o.value(u"dup"_s)), QByteArray("{\"y\":true}"));
        QCOMPARE(o.value(u"k0"_s).toString(), u"\u00e90"_s);
        QCOMPARE(o.value(u"last"_s).toInteger(), 1);
        // The repeat is inside an inner object, and the key that follows in the outer one must be
        // unaffected.
        const JsonObject nested = json::parseObject("{\"a\":{\"b\":1,\"b\":2},\"c\":3}");
        QCOMPARE(json::serialize(nested), QByteArray("{\"a\":{\"b\":2},\"c\":3}"));
    }

    // Large documents are decoded part by part as they are read; what comes
    // out is the same values in the same order, whatever the shape, and
    // whether or not the parser may give back the text it has read.
    void largeDocumentsReadWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        // The 300 filler characters make each item longer than 300 bytes, so the size of a
        // document follows from its item count: 5000 items exceed 1.5 million bytes.
        const auto item = [](int i) {
            return "{\"id\":" + QByteArray::number(i) + ",\"name\":\"Pizza \u00e8 " + QByteArray::number(i)
                + "\",\"price\":12.5,\"tags\":[true,null,\"x\"],\"text\":\"" + QByteArray(300, 'd') + "\"}";
        };
        // Ids run from the first number upwards, so list(400, 400) holds 400 to 799. A part that
        // is lost, doubled or out of place therefore changes the output.
        const auto list = [&](int from, int count) {
            QByteArray out = "[";
            for (int i = 0; i < count; ++i)
                out += (i ? "," : "") + item(from + i);
            return out + ']';
        };
        const QByteArray items = "{\"items\":" + list(0, 5000) + ",\"after\":1}";
        QTest::newRow("long array of objects") << items << items;

        QByteArray strings = "[";
        for (int i = 0; i < 60000; ++i)
            strings += (i ? ",\"s" : "\"s") + QByteArray::number(i) + '"';
        strings += ']';
        QTest::newRow("long array of strings") << strings << strings;

        // Objects of many keys whose values are large arrays, inside arrays
        // of such objects: parts within parts.
        QByteArray nested = "[";
        // Each object has 30 keys with 30 items each, using ids from g * 1000 to g * 1000 + 899,
        // so no id occurs in two objects.
        for (int g = 0; g < 6; ++g) {
            nested += g ? ",{" : "{";
            for (int k = 0; k < 30; ++k)
                nested += (k ? ",\"k" : "\"k") + QByteArray::number(k) + "\":" + list(g * 1000 + k * 30, 30);
            nested += '}';
        }
        // Arrays directly inside arrays, then an empty array and an empty object, cover the shapes
        // that the loop does not build.
        nested += ",[" + list(0, 400) + ',' + list(400, 400) + "],[],{}]";
        QTest::newRow("nested large containers") << nested << nested;

        // The repeated key also takes the place of its last occurrence: "a" comes first in the
        // input but after "b" in the expected text.
        const QByteArray repeated = "{\"a\":" + list(0, 600) + ",\"b\":2,\"a\":" + list(600, 600) + '}';
        QTest::newRow("a repeated key over a large value")
            << repeated << "{\"b\":2,\"a\":" + list(600, 600) + '}';

        // With 25000 items this text is over 7.5 million bytes, the largest in the table.
        const QByteArray big = "{\"items\":" + list(0, 25000) + '}';
        QTest::newRow("large enough to be given back as read") << big << big;
    }
    void largeDocumentsReadWhole()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        const JsonValue kept = json::parse(text);
        QCOMPARE(json::serialize(kept), expected);
        // A text of its own, handed over.
        QByteArray own(text.constData(), text.size());
        // The bytes were copied explicitly because an ordinary QByteArray copy shares its buffer
        // with the source. This way the parser receives the sole owner and may release what it has
        // read, without touching the text used again below.
        const JsonValue taken = json::parse(std::move(own));
        QCOMPARE(json::serialize(taken), expected);
        // The text given to the parser by reference is left as it was.
        QCOMPARE(json::serialize(json::parse(text)), expected);
    }

    void invalidUtf8BecomesReplacement()
    {
        const JsonObject o = json::parseObject("{\"a\":\"x\xff\xfey\",\"b\":\"\\ud800\"}");
        QVERIFY(o.value(u"a"_s).toString().startsWith(u'x'));
        QVERIFY(o.value(u"a"_s).toString().endsWith(u'y'));
        QCOMPARE(o.value(u"b"_s).toString().size(), 1);
    }

    // Amounts a cent rounding cannot hold are refused where they are read.
    void realsOutOfRangeAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        // In cents, 89999999999999999 is about 9.0e18, just under the signed 64-bit limit of about
        // 9.22e18, while 922337203685477580 would be about 9.2e19. The sign does not matter, as
        // the -1e30 row shows.
        QTest::newRow("ordinary price") << QByteArray("12.5") << true;
        QTest::newRow("large but roundable") << QByteArray("89999999999999999") << true;
        QTest::newRow("integer beyond cent rounding") << QByteArray("922337203685477580") << false;
        QTest::newRow("real beyond cent rounding") << QByteArray("-1e30") << false;
    }
    void realsOutOfRangeAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        // Parsing stays outside the exception check, so an error here fails the test: the refusal
        // has to come from toReal.
        const JsonValue v = json::parseObject("{\"price\":" + text + '}').value(u"price"_s);
        if (accepted)
            QCOMPARE(json::toReal(v, u"price"_s), v.isInteger() ? double(v.toInteger()) : v.toDouble());
        else
            QVERIFY_THROWS_EXCEPTION(ModelError, json::toReal(v, u"price"_s));
    }
};

// This file has a main of its own, so it must be built as a separate program from the finance
// tests.
QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"

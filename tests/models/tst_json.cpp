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
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << QByteArray("3") << true << 3.0;
        QTest::newRow("negative integer") << QByteArray("-12") << true << -12.0;
        QTest::newRow("whole real") << QByteArray("3.0") << false << 3.0;
        QTest::newRow("exponent") << QByteArray("1e2") << false << 100.0;
        QTest::newRow("fraction") << QByteArray("0.125") << false << 0.125;
        QTest::newRow("beyond 64 bits") << QByteArray("18446744073709551616") << false << 18446744073709551616.0;
    }
    void numbersKeepIntegerAndReal()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, integer);
        QFETCH(double, value);
        const JsonValue v = json::parse(text);
        QCOMPARE(v.isInteger(), integer);
        QCOMPARE(integer ? double(v.toInteger()) : v.toDouble(), value);
        // Written and read again, it keeps its kind.
        QCOMPARE(json::parse(json::serialize(v)).isInteger(), integer);
    }

    void stringsAndEscapes()
    {
        const JsonObject o = json::parseObject(
            "{\"a\":\"x\\\"y\\\\z\\n\\u00e9\\ud83d\\ude00/\",\"b\":[true,false,null]}");
        QCOMPARE(o.value(u"a"_s).toString(), u"x\"y\\z\n\u00e9\U0001F600/"_s);
        QVERIFY(o.value(u"b"_s).toArray().at(2).isNull());
        QCOMPARE(json::parseObject(json::serialize(o)), o);
    }

    void malformedFails_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("unterminated object") << QByteArray("{\"a\":1");
        QTest::newRow("trailing comma") << QByteArray("{\"a\":1,}");
        QTest::newRow("bare word") << QByteArray("nope");
        QTest::newRow("trailing text") << QByteArray("{} x");
        QTest::newRow("unterminated string") << QByteArray("{\"a\":\"b");
        QTest::newRow("leading dot") << QByteArray(".5");
        QTest::newRow("array for object") << QByteArray("[1]");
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
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"

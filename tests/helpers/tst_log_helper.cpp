/*
 * Checks what the log file holds after calls to logi, logd and loge: when a record reaches the
 * disk, how it is laid out, how the file is kept within its size and which values are blanked out
 * before they are written. The tests share one LogHelper instance and one file, which init empties
 * before each of them, and read the file back through fileText. An info record is buffered, so a
 * test that wants to see it calls flush first or waits; an error record needs neither.
 */
#include "helpers/log_helper.h"
#include "test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// Opens the file anew on each call, so it sees what is on disk at that moment and nothing that is
// still buffered. A file that cannot be opened reads as empty text, which would satisfy a check
// that something is absent; several tests therefore also look for a text that must be there.
QString fileText()
{
    QFile file(LogHelper::getFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestLogHelper : public QObject
{
    Q_OBJECT
    test::TestEnv _env;

private slots:
    // Qt Test calls init before each test function and each data row, so records of an earlier
    // test cannot satisfy or spoil a later check.
    void init() { LogHelper::instance().cleanFile(); }

    void fileIsInTheLogDirectory()
    {
        QCOMPARE(LogHelper::getFilePath(), _env.documentsPath() + u"/quelby_logs.txt"_s);
    }

    void debugLinesNeverReachTheFile()
    {
        logd(u"debug only"_s);
        logi(u"info line"_s);
        // Without the flush the missing debug line would prove nothing, since the info line would
        // not be in the file yet either.
        LogHelper::instance().flush();
        QVERIFY(!fileText().contains(u"debug only"_s));
        QVERIFY(fileText().contains(u"info line"_s));
    }

    void errorIsOnDiskAtOnce()
    {
        loge(u"the printer failed"_s, u"connection_failed"_s);
        // No flush and no event loop turn: the record is already written.
        const QString text = fileText();
        QVERIFY(text.contains(u"the printer failed"_s));
        QVERIFY(text.contains(u"connection_failed"_s));
    }

    void infoArrivesWithinTwoSeconds()
    {
        logi(u"buffered record"_s);
        // Shows that the record is still buffered, so that the wait below really observes a
        // delayed write.
        QVERIFY(!fileText().contains(u"buffered record"_s));
        // The macro keeps processing events while it polls, which lets a timer in this thread
        // fire. 4000 ms is twice the two seconds of the test's name, as room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(fileText().contains(u"buffered record"_s), 4000);
    }

    void recordLayout()
    {
        // The space before the line break is part of the text and must survive, so the search
        // below includes it.
        logi(u"ServerUrl: Switch from balancer \nsecond line"_s);
        LogHelper::instance().flush();
        const QStringList lines = fileText().split(u'\n');
        const int at = lines.indexOf(u"ServerUrl: Switch from balancer "_s);
        // indexOf gives -1 for a missing line, and 0 would leave no line before it to hold the
        // time; both fail here before at - 1 is used as an index.
        QVERIFY(at > 0);
        QCOMPARE(lines.at(at + 1), u"second line"_s);
        static const QRegularExpression timeLine(u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$"_s);
        QVERIFY2(timeLine.match(lines.at(at - 1)).hasMatch(), qPrintable(lines.at(at - 1)));
    }

    void errorRecordCarriesTextAndAtMostEightFrames()
    {
        // The empty last argument means that no stack is given, yet frames are expected below, so
        // formatRecord has to collect them itself. The order is error text, frames, then T and msg
        // as the last two lines.
        const QStringList lines = LogHelper::formatRecord(u"T"_s, u"msg"_s, u"bad\nthing"_s, QString());
        QCOMPARE(lines.at(0), u"bad"_s);
        QCOMPARE(lines.at(1), u"thing"_s);
        int frames = 0;
        for (const QString &line : lines) {
            if (line.startsWith(u'#')) {
                // frames is both the count so far and the number the next frame must carry: the
                // first starts with #0, the second with #1, without gaps.
                QVERIFY(line.startsWith(u"#%1   "_s.arg(frames)));
                ++frames;
            }
        }
        QVERIFY(frames >= 1);
        QVERIFY(frames <= 8);
        QCOMPARE(lines.at(lines.size() - 2), u"T"_s);
        QCOMPARE(lines.last(), u"msg"_s);
    }

    void givenStackIsRenumbered()
    {
        // The given numbers 7 and 8 are replaced by 0 and 1, and the blank line between the frames
        // yields no frame of its own.
        const QStringList lines = LogHelper::formatRecord(u"T"_s, u"m"_s, u"e"_s, u"#7 first\n\n#8 second"_s);
        QCOMPARE(lines, (QStringList {u"e"_s, u"#0   first"_s, u"#1   second"_s, u"T"_s, u"m"_s}));
    }

    void cleanFileKeepsOnlyLaterRecords()
    {
        logi(u"before clean"_s);
        LogHelper::instance().cleanFile();
        logi(u"after clean"_s);
        LogHelper::instance().flush();
        QVERIFY(!fileText().contains(u"before clean"_s));
        QVERIFY(fileText().contains(u"after clean"_s));
    }

    void secretsNeverReachTheFile()
    {
        // token, sid and the nested pin must vanish, while the name and the restaurant id must
        // stay. The second half keeps a redaction that simply drops the whole object from passing.
        const JsonObject session {{u"token"_s, u"SECRET-TOKEN"_s}, {u"sid"_s, u"SECRET-SID"_s},
            {u"user"_s, JsonObject {{u"pin"_s, u"4321"_s}, {u"name"_s, u"Ana"_s}}},
            {u"restaurant_id"_s, u"r1"_s}};
        logi(u"session: "_s + logJson(session));
        LogHelper::instance().flush();
        const QString text = fileText();
        QVERIFY(text.contains(u"Ana"_s));
        QVERIFY(text.contains(u"r1"_s));
        QVERIFY(!text.contains(u"SECRET"_s));
        QVERIFY(!text.contains(u"4321"_s));
        // A row is a QVariantMap and not a JsonObject, so it takes another overload of logJson,
        // which must blank the token too.
        const QVariantMap row {{u"token"_s, u"SECRET-ROW"_s}, {u"user_name"_s, u"Ana"_s}};
        logi(logJson(row));
        LogHelper::instance().flush();
        QVERIFY(!fileText().contains(u"SECRET-ROW"_s));
    }

    // The file never grows past its bound: past it the oldest records go,
    // half of the bound is left, the newest records are all there, and the
    // first line says what was dropped.
    void fileStaysWithinItsBound()
    {
        // 10000 records with 1000 characters of filler each come to more than 10 million bytes,
        // enough to make the file drop its oldest records.
        const QString filler(1000, u'x');
        for (int i = 0; i < 10000; ++i)
            logi(u"record %1 "_s.arg(i) + filler);
        // The error is written at once, and no flush follows. As record 9999 is looked for right
        // after it, the write must also carry the info records still buffered, in front of the
        // error.
        loge(u"the newest record"_s, u"its error"_s);
        const qint64 size = QFileInfo(LogHelper::getFilePath()).size();
        QVERIFY2(size <= LogHelper::kMaxFileBytes, qPrintable(QString::number(size)));
        const QString text = fileText();
        QVERIFY(text.startsWith(u"LogHelper: "_s));
        QVERIFY(text.contains(u"bytes of older records dropped\n"_s));
        QVERIFY(!text.contains(u"record 0 "_s));
        QVERIFY(text.contains(u"record 9999 "_s));
        QVERIFY(text.contains(u"the newest record"_s));
        // Every line after the first is whole.
        for (const QString &line : text.split(u'\n').mid(1)) {
            // A record line starts with its number and ends with the full filler, so one that lost
            // its end fails here.
            if (line.startsWith(u"record "_s))
                QVERIFY(line.endsWith(filler));
        }
    }

    // Secrets and personal data are found by the parts of their keys, at any
    // depth, also inside lists of lists and inside JSON text held in a string.
    void redactsByKeyParts_data()
    {
        // Each value that must disappear contains the word HIDDEN, and kept is a value that must
        // still be readable, so blanking too little and blanking everything both fail.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("kept");
        QTest::newRow("access token") << QByteArray("{\"access_token\":\"HIDDEN\",\"id\":\"k1\"}") << u"k1"_s;
        QTest::newRow("refresh token, camel case")
            << QByteArray("{\"refreshToken\":\"HIDDEN\",\"id\":\"k1\"}") << u"k1"_s;
        QTest::newRow("new pin") << QByteArray("{\"new_pin\":\"HIDDEN\",\"id\":\"k1\"}") << u"k1"_s;
        QTest::newRow("client secret")
            << QByteArray("{\"data\":{\"client-secret\":\"HIDDEN\"},\"id\":\"k1\"}") << u"k1"_s;
        QTest::newRow("password upper case")
            << QByteArray("{\"PASSWORD\":\"HIDDEN\",\"id\":\"k1\"}") << u"k1"_s;
        QTest::newRow("nested arrays")
            << QByteArray("{\"a\":[[{\"token\":\"HIDDEN\",\"id\":\"k1\"}]]}") << u"k1"_s;
        // The payload value is itself the text of a JSON object. Its pin has to go while the id
        // inside the same string stays, so the string must be parsed and not just kept or dropped
        // whole.
        QTest::newRow("JSON text in a string")
            << QByteArray("{\"payload\":\"{\\\"pin\\\":\\\"HIDDEN\\\",\\\"id\\\":\\\"k1\\\"}\"}") << u"k1"_s;
        QTest::newRow("customer contact") << QByteArray(
            "{\"phone\":\"HIDDEN\",\"email\":\"HIDDEN\",\"first_name\":\"HIDDEN\","
            "\"last_name\":\"HIDDEN\",\"address1\":\"HIDDEN\",\"tax_id\":\"HIDDEN\",\"id\":\"k1\"}")
                                          << u"k1"_s;
        // The identity a fiscal receipt request sends, as a whole and by key.
        QTest::newRow("fiscal receipt request")
            << QByteArray("{\"order_id\":\"k1\",\"fiscal_data\":{\"nif\":\"HIDDEN\",\"name\":\"HIDDEN\","
                          "\"doc_number\":\"HIDDEN\",\"address\":\"HIDDEN\",\"zip\":\"HIDDEN\"}}")
            << u"k1"_s;
        QTest::newRow("tax and document numbers anywhere")
            << QByteArray("{\"data\":{\"nif\":\"HIDDEN\",\"docNumber\":\"HIDDEN\"},\"id\":\"k1\"}")
            << u"k1"_s;
        QTest::newRow("the order's customer name")
            << QByteArray("{\"id\":\"k1\",\"clientName\":\"HIDDEN\",\"client_name\":\"HIDDEN\"}") << u"k1"_s;
        QTest::newRow("a server order's customer and address")
            << QByteArray("{\"id\":\"k1\",\"client\":{\"id\":\"c\",\"number\":\"HIDDEN\"},"
                          "\"client_address\":{\"street\":\"HIDDEN\"},\"item\":{\"address1\":\"HIDDEN\","
                          "\"city\":\"HIDDEN\","
                          "\"state\":\"HIDDEN\",\"country\":\"HIDDEN\",\"comment\":\"HIDDEN\"}}")
            << u"k1"_s;
        // A name is a person's only beside a person's data.
        QTest::newRow("a reservation's guest name")
            << QByteArray("{\"id\":\"k1\",\"name\":\"HIDDEN\",\"phone\":\"HIDDEN\"}") << u"k1"_s;
        QTest::newRow("a dish keeps its name") << QByteArray("{\"name\":\"k1\",\"price\":2.5}") << u"k1"_s;
        // Words that merely contain a marked part are no such keys.
        QTest::newRow("shipping and opening")
            << QByteArray("{\"shipping\":\"k1\",\"opening_hours\":\"k2\",\"spinner\":\"k3\"}") << u"k3"_s;
    }
    void redactsByKeyParts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, kept);
        const QString line = logJson(json::parseObject(json));
        QVERIFY2(!line.contains(u"HIDDEN"_s), qPrintable(line));
        QVERIFY2(line.contains(kept), qPrintable(line));
        // Rows (QVariantMap) are redacted the same way.
        const QString row = logJson(json::toQJson(json::parseObject(json)).toVariantMap());
        QVERIFY2(!row.contains(u"HIDDEN"_s), qPrintable(row));
    }

    // Text from outside, as an error answer brings it: JSON is redacted as
    // JSON; text that is no JSON, or JSON cut short, loses the value of every
    // marked key, quoted, bare or nested.
    void redactsOutsideText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("JSON echo") << u"{\"message\":\"invalid k1\",\"password\":\"HIDDEN\"}"_s << u"k1"_s;
        QTest::newRow("JSON cut short")
            << u"{\"errors\":[\"k1\"],\"user\":{\"pin\": \"HIDDEN\",\"new_password\":\"HID\\\"DEN\",\"na"_s
            << u"k1"_s;
        // The marked key holds an object here, so its whole nested value must go, although the
        // outer array and object are never closed.
        QTest::newRow("nested value cut short")
            << u"[{\"id\":\"k1\",\"address\":{\"street\":\"HIDDEN\"},\"x\":1"_s << u"k1"_s;
        QTest::newRow("form echo") << u"user=k1&password=HIDDEN&pin=HIDDEN"_s << u"k1"_s;
        QTest::newRow("plain text") << u"bad request k1; token: HIDDEN, Access-Token=HIDDEN"_s << u"k1"_s;
        // A colon after a word is not enough to make a secret: user is no marked key, and the text
        // must come back whole.
        QTest::newRow("nothing marked") << u"user:blocked k1"_s << u"user:blocked k1"_s;
        QTest::newRow("fiscal echo cut inside the identity")
            << u"{\"errors\":[\"k1\"],\"fiscal_data\":{\"nif\":\"HIDDEN\",\"name\":\"HID"_s << u"k1"_s;
        QTest::newRow("form echo of a fiscal identity")
            << u"order=k1&nif=HIDDEN&doc_number=HIDDEN&clientName=HIDDEN"_s << u"k1"_s;
    }
    void redactsOutsideText()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        const QString shown = redactOutsideText(text);
        // Looks for HID and not HIDDEN, because some rows split the word with an escaped quote or
        // end in the middle of it.
        QVERIFY2(!shown.contains(u"HID"_s), qPrintable(shown));
        QVERIFY2(shown.contains(kept), qPrintable(shown));
    }

#ifndef QUELBY_DEV_BUILD
    // In a release build a debug line's text is not even made.
    void debugTextIsNotBuiltInRelease()
    {
        int built = 0;
        // Counts how often the text is made. An ordinary function call would evaluate text()
        // before logd ran, so built stays 0 only if logd leaves its argument out.
        const auto text = [&built] {
            ++built;
            return u"costly"_s;
        };
        logd(text());
        QCOMPARE(built, 0);
    }
#endif

    void prettyJson()
    {
        // The result is a quoted JSON string: each inner quote and the backslash get a backslash
        // in front, and the line break becomes a backslash and an n.
        QCOMPARE(toPrettyJson(u"a \"b\" \\ c\nd"_s), u"\"a \\\"b\\\" \\\\ c\\nd\""_s);
    }
};

QTEST_GUILESS_MAIN(TestLogHelper)
#include "tst_log_helper.moc"

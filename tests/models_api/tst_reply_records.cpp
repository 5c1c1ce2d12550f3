// Reply envelopes, card terminals and the application configuration.
#include "models/api/api_response.h"
#include "models/api/app_config.h"
#include "models/api/base_response.h"
#include "models/api/dojo_terminal.h"

#include "json_text.h"
#include <QFile>

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// A data row can carry a record's name but not its C++ type, so the name is turned into the
// template argument here. A ModelError thrown while reading passes through to the caller, which
// rejects() relies on.
QByteArray readWrite(const QByteArray &record, const QByteArray &input)
{
    if (record == "BaseResponse")
        return test::rewrittenJson<BaseResponse>(input);
    if (record == "ApiResponse")
        return test::rewrittenJson<ApiResponse>(input);
    if (record == "DojoTerminal")
        return test::rewrittenJson<DojoTerminal>(input);
    if (record == "AppConfig")
        return test::rewrittenJson<AppConfig>(input);
    // An unknown name ends the whole run, so a misspelt row can never count as a rejected input.
    qFatal("unknown record");
}

// This sample is input and expected output of the "every key" row and the base from which the
// rejection rows are built. A key added to AppConfig as required has to be added here too.
const QByteArray kAppConfig
    = "{\"serverUrl\":\"http://127.0.0.1:1\",\"fallbackServerUrl\":\"http://"
      "127.0.0.1:2\",\"networkTimeout\":15,"
      "\"termsAndConditionsUrl\":\"http://127.0.0.1:1/t\",\"privacyPolicyUrl\":\"http://127.0.0.1:1/p\","
      "\"minVersion\":\"1.2.0\",\"minCriticalVersion\":\"1.0.0\",\"live\":true,\"goingLiveAt\":\"\","
      "\"underConstruction\":false,\"production\":false}";

// The configuration with one key taken out or replaced.
QByteArray appConfigWith(const QString &key, const char *value)
{
    // The sample is parsed afresh on each call, so a change made for one row does not carry over
    // to the next.
    JsonObject object = json::parseObject(kAppConfig);
    // A null pointer removes the key, while the text "null" keeps the key with a JSON null as its
    // value. The two make separate rejection rows.
    if (value)
        object.insert(key, json::parse(QByteArray(value)));
    else
        object.remove(key);
    return json::serialize(object);
}

} // namespace

class TestReplyRecords : public QObject
{
    Q_OBJECT
private slots:
    // The rows fix what happens to keys that are absent, null or empty on the way in, and with
    // what value each of them is written back out.
    void readsAndWrites_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");

        QTest::newRow("base: errors stay absent")
            << QByteArray("BaseResponse") << QByteArray("{\"status\":\"ok\"}")
            << QByteArray("{\"status\":\"ok\",\"errors\":null}");
        QTest::newRow("base: null errors stay absent")
            << QByteArray("BaseResponse") << QByteArray("{\"status\":\"ok\",\"errors\":null}")
            << QByteArray("{\"status\":\"ok\",\"errors\":null}");
        // An empty list is not the same as no list: it comes back as [], whereas absent errors
        // come back as null.
        QTest::newRow("base: empty errors stay empty")
            << QByteArray("BaseResponse") << QByteArray("{\"status\":\"error\",\"errors\":[]}")
            << QByteArray("{\"status\":\"error\",\"errors\":[]}");
        QTest::newRow("base: errors")
            << QByteArray("BaseResponse")
            << QByteArray("{\"errors\":[\"email:not_found\"],\"status\":\"error\"}")
            << QByteArray("{\"status\":\"error\",\"errors\":[\"email:not_found\"]}");

        QTest::newRow("card: only a status")
            << QByteArray("ApiResponse") << QByteArray("{\"status\":\"S\"}")
            << QByteArray("{\"status\":\"S\",\"id\":\"\",\"errors\":null,\"msg\":null,\"invoice\":null}");
        // An empty object is accepted here, while BaseResponse refuses one without a status. The
        // texts fall back to empty and the optional members are written as null.
        QTest::newRow("card: absent keys")
            << QByteArray("ApiResponse") << QByteArray("{}")
            << QByteArray("{\"status\":\"\",\"id\":\"\",\"errors\":null,\"msg\":null,\"invoice\":null}");
        QTest::newRow("card: null invoice stays absent")
            << QByteArray("ApiResponse") << QByteArray("{\"status\":\"ok\",\"invoice\":null}")
            << QByteArray("{\"status\":\"ok\",\"id\":\"\",\"errors\":null,\"msg\":null,\"invoice\":null}");
        // An empty msg that was sent stays an empty text; only a msg that was not sent becomes
        // null.
        QTest::newRow("card: every key")
            << QByteArray("ApiResponse")
            << QByteArray("{\"status\":\"ok\",\"id\":\"p1\",\"errors\":[\"wrong:credential\"],\"msg\":\"\"}")
            << QByteArray("{\"status\":\"ok\",\"id\":\"p1\",\"errors\":[\"wrong:credential\"],\"msg\":\"\","
                          "\"invoice\":null}");

        QTest::newRow("terminal: absent keys")
            << QByteArray("DojoTerminal") << QByteArray("{}")
            << QByteArray("{\"tid\":\"\",\"status\":\"\",\"currency\":\"\",\"location\":\"\"}");
        // The input lists the keys in reverse, so reading must go by name and not by position.
        QTest::newRow("terminal: every key")
            << QByteArray("DojoTerminal")
            << QByteArray(
                   "{\"location\":\"Bar\",\"currency\":\"GBP\",\"status\":\"Available\",\"tid\":\"T1\"}")
            << QByteArray(
                   "{\"tid\":\"T1\",\"status\":\"Available\",\"currency\":\"GBP\",\"location\":\"Bar\"}");

        QTest::newRow("config: every key") << QByteArray("AppConfig") << kAppConfig << kAppConfig;
    }
    void readsAndWrites()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        // The expected text is typed by hand, so it goes through canonicalJson before it is
        // compared with what readWrite returns.
        QCOMPARE(readWrite(record, input), test::canonicalJson(written));
    }

    void rejects_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("input");

        const QByteArray config = "AppConfig";
        const JsonObject full = json::parseObject(kAppConfig);
        // Each key of the sample gives three rows, 33 for its eleven keys, so a key added to the
        // sample is covered without further work here.
        for (auto it = full.constBegin(); it != full.constEnd(); ++it) {
            const QString key = it.key().toString();
            // addRow formats its name in printf style and needs a plain char pointer; k keeps
            // those bytes alive for the three calls.
            const QByteArray k = key.toUtf8();
            QTest::addRow("config: %s missing", k.constData()) << config << appConfigWith(key, nullptr);
            QTest::addRow("config: %s null", k.constData()) << config << appConfigWith(key, "null");
            // Each key with a value of a type it does not have.
            const char *other = it.value().isString() ? "1" : "\"1\"";
            // A text is replaced by the number 1 and everything else by the text "1":
            // networkTimeout 15 becomes "1", and so does the flag live.
            QTest::addRow("config: %s of another type", k.constData()) << config << appConfigWith(key, other);
        }
        // 15.0 has the same value as 15 but is a real number in the JSON, and the time-out has to
        // be an integer. The next row likewise refuses 0 in place of false.
        QTest::newRow("config: real time-out") << config << appConfigWith(u"networkTimeout"_s, "15.0");
        QTest::newRow("config: numeric flag") << config << appConfigWith(u"production"_s, "0");

        const QByteArray base = "BaseResponse";
        QTest::newRow("base: status missing") << base << QByteArray("{\"errors\":[]}");
        QTest::newRow("base: status null") << base << QByteArray("{\"status\":null}");
        QTest::newRow("base: errors as text") << base << QByteArray("{\"status\":\"ok\",\"errors\":\"x\"}");
        // The list itself is of the right type here, so the reader has to check every element and
        // not just the container.
        QTest::newRow("base: number in errors") << base << QByteArray("{\"status\":\"ok\",\"errors\":[1]}");

        const QByteArray card = "ApiResponse";
        QTest::newRow("card: message as object") << card << QByteArray("{\"msg\":{}}");
        QTest::newRow("card: id as number") << card << QByteArray("{\"id\":5}");
        QTest::newRow("card: errors as object") << card << QByteArray("{\"errors\":{}}");
        QTest::newRow("card: invoice as list") << card << QByteArray("{\"invoice\":[]}");
        // An invoice that is present is held to its own required keys, and its failure must reach
        // the caller of ApiResponse as a ModelError.
        QTest::newRow("card: invoice without its id")
            << card
            << QByteArray("{\"invoice\":{\"table_id\":\"t\",\"order_id\":\"o\",\"user_id\":\"u\","
                          "\"person\":0,\"code\":\"c\"}}");

        QTest::newRow("terminal: tid as number") << QByteArray("DojoTerminal") << QByteArray("{\"tid\":1}");
    }
    void rejects()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, input);
        // Only a ModelError passes; no exception or one of an unrelated type fails the row. All
        // inputs are well-formed JSON, so the refusal comes from the record's rules and not from a
        // syntax error.
        QVERIFY_THROWS_EXCEPTION(ModelError, readWrite(record, input));
    }

    // The loop in rejects_data() can only cover what the sample holds: a key lost from it would
    // drop three rows without any failure there.
    void configSampleHoldsElevenKeys()
    {
        // The rejection table takes out and spoils each key of this sample.
        QCOMPARE(json::parseObject(kAppConfig).size(), 11);
    }

    void configReadsTheStandInFixture()
    {
        // The stand-in server answers the version check with this file.
        QFile file(
            qEnvironmentVariable("QUELBY_TEST_SOURCE_DIR") + u"/tools/standin/fixtures/app_data.json"_s);
        // Without the environment variable the path starts at /tools and opening the file normally
        // fails here. QVERIFY then leaves the function before anything is read.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const AppConfig config = AppConfig::fromJson(json::parseObject(file.readAll()));
        QCOMPARE(config.networkTimeout, 15);
        QVERIFY(!config.underConstruction);
        QVERIFY(!config.production);
        // The built-in sample says 1.0.0 for this key, so 0.9.0 shows that the value came from the
        // fixture.
        QCOMPARE(config.minCriticalVersion, u"0.9.0"_s);
    }

    void cardAnswerOfOnlyAStatusHoldsNothingElse()
    {
        const ApiResponse answer = ApiResponse::fromJson(json::parseObject("{\"status\":\"S\"}"));
        QCOMPARE(answer.status, u"S"_s);
        // The id is a plain string with no absent state, unlike the three optional members checked
        // below.
        QCOMPARE(answer.id, QString());
        QVERIFY(!answer.errors.has_value());
        QVERIFY(!answer.msg.has_value());
        QVERIFY(!answer.invoice.has_value());
    }

    // The invoice of a card payment arrives in the invoice's server form and
    // goes back out in the same form.
    void cardAnswerCarriesItsInvoice()
    {
        // Answer and invoice both have an id and a status, with different values, so a mix-up of
        // the two levels would show. The payment method 2 and the status 1 are read as the enum
        // values card and paid.
        const QByteArray text = "{\"status\":\"ok\",\"id\":\"p1\",\"invoice\":{\"id\":\"inv-1\","
                                "\"table_id\":\"t1\",\"order_id\":\"o1\",\"user_id\":\"u1\",\"person\":0,"
                                "\"code\":\"c1\",\"payment_method\":2,\"amount\":12.5,\"status\":1}}";
        const ApiResponse answer = ApiResponse::fromJson(json::parseObject(text));
        // This has to come before the lines below, because using -> on an empty optional is
        // undefined behaviour and QVERIFY returns on failure.
        QVERIFY(answer.invoice.has_value());
        QCOMPARE(answer.invoice->id, u"inv-1"_s);
        QCOMPARE(answer.invoice->paymentMethod, PosPaymentMethod::card);
        QCOMPARE(answer.invoice->amount, 12.5);
        QCOMPARE(answer.invoice->status, InvoiceStatus::paid);

        const JsonObject written = answer.toJson();
        QVERIFY(written.value(u"invoice"_s).isMap());
        // The nested map must equal what the invoice writes on its own, so the answer adds and
        // drops nothing around it.
        QCOMPARE(written.value(u"invoice"_s).toMap(), answer.invoice->toJson());
        // The last step goes through real text, so number and enum types also have to survive
        // being serialized and parsed again.
        QCOMPARE(ApiResponse::fromJson(json::parseObject(json::serialize(written))), answer);
    }
};

QTEST_GUILESS_MAIN(TestReplyRecords)
#include "tst_reply_records.moc"

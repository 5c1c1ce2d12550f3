#include "l10n/app_localizations.h"
#include "network/network_exception_msg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace quelby;

namespace {

enum class Lookup { networkError, dojoMessage, payError, btnAction };

QString ask(const AppLocalizations &catalogue, Lookup lookup, const QString &key)
{
    switch (lookup) {
    case Lookup::networkError:
        return catalogue.networkError(key);
    case Lookup::dojoMessage:
        return catalogue.dojoMessage(key);
    case Lookup::payError:
        return catalogue.payError(key);
    case Lookup::btnAction:
        return catalogue.btnAction(key);
    }
    return {};
}

// Every key each lookup lists.
const QList<QPair<Lookup, QStringList>> &listedKeys()
{
    static const QList<QPair<Lookup, QStringList>> keys {
        {Lookup::networkError,
            {u"invalid_http_method"_s, u"common_error"_s, u"no_internet_exception"_s, u"need_captcha"_s,
                u"wrong_auth"_s, u"wait_two_minutes"_s, u"user_blocked"_s, u"unauthorized"_s,
                u"item_not_found"_s}},
        {Lookup::dojoMessage,
            {u"TRANSACTION_STARTED"_s, u"PRESENT_CARD"_s, u"PIN_ENTRY"_s, u"PLEASE_WAIT"_s, u"REMOVE_CARD"_s,
                u"CONNECTING"_s, u"CONNECTION_MADE"_s, u"APPROVED"_s, u"DECLINED"_s,
                u"SIGNATURE_VERIFICATION_IN_PROGRESS"_s, u"SIGNATURE_VERIFICATION_PROCESS_COMPLETED"_s,
                u"SIGNATURE_VERIFICATION_PROCESS_COULD_NOT_BE_COMPLETED"_s, u"UNSUCCESSFUL"_s, u"RETRYING"_s,
                u"CANCELLED"_s}},
        {Lookup::payError,
            {u"session_expired"_s, u"order_invalid"_s, u"order_locked"_s, u"person_invalid"_s,
                u"order_paid"_s, u"invoice_invalid"_s, u"amount_invalid"_s}},
        {Lookup::btnAction,
            {u"ACCEPT"_s, u"CANCEL"_s, u"IN_PREPARATION"_s, u"READY"_s, u"DELIVERING"_s, u"DELIVERED"_s,
                u"FINISH"_s}},
    };
    return keys;
}

struct Unfinished
{
    QStringList texts;
    QString error;
};

// The texts of a translation file that have no finished translation.
Unfinished unfinishedIn(const QString &path)
{
    Unfinished found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        found.error = u"cannot read "_s + path;
        return found;
    }
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            const QString type = xml.attributes().value(u"type"_s).toString();
            const QString text = xml.readElementText();
            if (type == u"vanished" || type == u"obsolete")
                continue; // no longer in the sources
            if (type == u"unfinished" || text.trimmed().isEmpty())
                found.texts.append(context + u": "_s + source);
        }
    }
    if (xml.hasError())
        found.error = path + u": "_s + xml.errorString();
    return found;
}

} // namespace

Q_DECLARE_METATYPE(Lookup)

class TestAppLocalizations : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { AppLocalizations::setCurrent(QLocale(QLocale::English)); }

    void lookupsAnswerTheirTables_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Lookup>("lookup");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        const QString serverTrouble = NetworkExceptionMsg::getMsg(503).message;
        QTest::newRow("en wrong auth")
            << u"en"_s << Lookup::networkError << u"wrong_auth"_s << u"Wrong e-mail or password"_s;
        QTest::newRow("es wrong auth")
            << u"es"_s << Lookup::networkError << u"wrong_auth"_s << u"Correo o contraseña incorrecta"_s;
        QTest::newRow("it wrong auth")
            << u"it"_s << Lookup::networkError << u"wrong_auth"_s << u"Email e/o password errata"_s;
        QTest::newRow("it unauthorized") << u"it"_s << Lookup::networkError << u"unauthorized"_s
                                         << u"La sessione è scaduta, effettua nuovamente l'accesso"_s;
        QTest::newRow("en server error")
            << u"en"_s << Lookup::networkError << serverTrouble
            << u"Sorry, we have a technical problems right now. Please come back a bit later."_s;
        QTest::newRow("es server error")
            << u"es"_s << Lookup::networkError << serverTrouble
            << u"Estamos teniendo problemas técnicos, por favor inténtalo más tarde."_s;
        QTest::newRow("it unlisted")
            << u"it"_s << Lookup::networkError << u"bad_request"_s
            << u"Ci scusiamo, al momento abbiamo problemi tecnici. Per favore riprova più tardi."_s;
        QTest::newRow("es empty key")
            << u"es"_s << Lookup::networkError << QString()
            << u"Estamos teniendo problemas técnicos, por favor inténtalo más tarde."_s;
        QTest::newRow("en pin entry") << u"en"_s << Lookup::dojoMessage << u"PIN_ENTRY"_s << u"Pin entry"_s;
        QTest::newRow("es signature")
            << u"es"_s << Lookup::dojoMessage << u"SIGNATURE_VERIFICATION_PROCESS_COULD_NOT_BE_COMPLETED"_s
            << u"El proceso de verificación de firma no pudo completarse"_s;
        QTest::newRow("it cancelled") << u"it"_s << Lookup::dojoMessage << u"CANCELLED"_s << u"Annullato"_s;
        QTest::newRow("it unlisted status")
            << u"it"_s << Lookup::dojoMessage << u"CARD_EXPIRED"_s << u"CARD_EXPIRED"_s;
        QTest::newRow("en order paid")
            << u"en"_s << Lookup::payError << u"order_paid"_s << u"Order is already paid"_s;
        QTest::newRow("es amount") << u"es"_s << Lookup::payError << u"amount_invalid"_s
                                   << u"Monto no válido"_s;
        QTest::newRow("it invoice") << u"it"_s << Lookup::payError << u"invoice_invalid"_s
                                    << u"Fattura pagamento parziale non trovata"_s;
        QTest::newRow("es unlisted code") << u"es"_s << Lookup::payError << u"no_tbai"_s << u"no_tbai"_s;
        QTest::newRow("en delivering") << u"en"_s << Lookup::btnAction << u"DELIVERING"_s << u"Deliver"_s;
        QTest::newRow("es cancel") << u"es"_s << Lookup::btnAction << u"CANCEL"_s << u"Cancelar"_s;
        QTest::newRow("it finish") << u"it"_s << Lookup::btnAction << u"FINISH"_s << u"Termina"_s;
        QTest::newRow("keys are case-sensitive")
            << u"es"_s << Lookup::btnAction << u"accept"_s << u"accept"_s;
        QTest::newRow("en unlisted type") << u"en"_s << Lookup::btnAction << u"REJECT"_s << u"REJECT"_s;
    }
    void lookupsAnswerTheirTables()
    {
        QFETCH(QString, language);
        QFETCH(Lookup, lookup);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(ask(AppLocalizations::lookup(language), lookup, key), text);
    }

    void everyListedKeyIsTranslated()
    {
        const AppLocalizations &en = AppLocalizations::lookup(u"en"_s);
        for (const auto &[lookup, keys] : listedKeys()) {
            for (const QString &key : keys) {
                const QString english = ask(en, lookup, key);
                QVERIFY2(english != key, qPrintable(key));
                for (const QString &language : {u"es"_s, u"it"_s}) {
                    const QString text = ask(AppLocalizations::lookup(language), lookup, key);
                    QVERIFY2(!text.isEmpty() && text != english, qPrintable(language + u' ' + key));
                }
            }
        }
    }

    void supportedLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("en_US") << u"en_US"_s << true << u"en"_s;
        QTest::newRow("es") << u"es"_s << true << u"es"_s;
        QTest::newRow("es_MX") << u"es_MX"_s << true << u"es"_s;
        QTest::newRow("it_CH") << u"it_CH"_s << true << u"it"_s;
        QTest::newRow("fr_FR") << u"fr_FR"_s << false << QString();
        QTest::newRow("de") << u"de"_s << false << QString();
    }
    void supportedLocales()
    {
        QFETCH(QString, locale);
        QFETCH(bool, supported);
        QFETCH(QString, catalogue);
        QCOMPARE(AppLocalizations::isSupported(QLocale(locale)), supported);
        if (supported)
            QCOMPARE(AppLocalizations::load(QLocale(locale)).localeName(), catalogue);
        else
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AppLocalizations::load(QLocale(locale)));
    }

    void unsupportedLanguageNamesTheLocale()
    {
        try {
            AppLocalizations::lookup(u"fr"_s);
            QFAIL("no error");
        } catch (const std::invalid_argument &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(u"\"fr\""_s));
        }
    }

    void activeCatalogueTranslatesTheApplication()
    {
        QCOMPARE(AppLocalizations::current().localeName(), u"en"_s);
        AppLocalizations::setCurrent(QLocale(u"es_ES"_s));
        QCOMPARE(AppLocalizations::current().localeName(), u"es"_s);
        QCOMPARE(QCoreApplication::translate("BtnAction", "Accept"), u"Aceptar"_s);
        AppLocalizations::setCurrent(QLocale(u"it"_s));
        QCOMPARE(QCoreApplication::translate("BtnAction", "Accept"), u"Accetta"_s);
        AppLocalizations::setCurrent(QLocale(u"en_GB"_s));
        QCOMPARE(QCoreApplication::translate("BtnAction", "Accept"), u"Accept"_s);
        QCOMPARE(AppLocalizations::current().networkError(u"wrong_auth"_s), u"Wrong e-mail or password"_s);
    }

    // Every text of the sources, not only those of the catalogue, must have a
    // finished Spanish and Italian translation.
    void everyTextHasAFinishedTranslation_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("es") << u"quelby_es.ts"_s;
        QTest::newRow("it") << u"quelby_it.ts"_s;
    }
    void everyTextHasAFinishedTranslation()
    {
        QFETCH(QString, file);
        const QString sourceDir = qEnvironmentVariable("QUELBY_TEST_SOURCE_DIR");
        const QString lupdate = qEnvironmentVariable("QUELBY_LUPDATE");
        QVERIFY2(!sourceDir.isEmpty() && !lupdate.isEmpty(), "run through ctest");

        const QString committed = sourceDir + u"/translations/"_s + file;
        const Unfinished stored = unfinishedIn(committed);
        QVERIFY2(stored.error.isEmpty(), qPrintable(stored.error));
        QVERIFY2(stored.texts.isEmpty(), qPrintable(u"not translated: "_s + stored.texts.join(u"; "_s)));

        // Texts in the sources that the file does not hold yet come out of the
        // tool as unfinished.
        QTemporaryDir work;
        const QString updated = work.filePath(file);
        QVERIFY(QFile::copy(committed, updated));
        QFile::setPermissions(updated, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess tool;
        tool.start(
            lupdate, {u"-silent"_s, u"-locations"_s, u"none"_s, sourceDir + u"/src"_s, u"-ts"_s, updated});
        QVERIFY(tool.waitForFinished(120000));
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
            tool.readAllStandardError().constData());
        const Unfinished fresh = unfinishedIn(updated);
        QVERIFY2(fresh.error.isEmpty(), qPrintable(fresh.error));
        QVERIFY2(
            fresh.texts.isEmpty(), qPrintable(u"not in "_s + file + u": "_s + fresh.texts.join(u"; "_s)));
    }
};

QTEST_GUILESS_MAIN(TestAppLocalizations)
#include "tst_app_localizations.moc"

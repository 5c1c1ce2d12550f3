/*
 * Checks the English, Spanish and Italian texts of the application at three levels. The lookups of
 * AppLocalizations and the refusal sentences are compared by key, the translation files are read
 * as XML and run through lupdate to find missing or outdated entries, and the compiled catalogues
 * are asked for single screen texts. AppLocalizations::setCurrent changes the language for the
 * whole process, so cleanup sets it back to English after each test.
 */
#include "l10n/app_localizations.h"
#include "network/network_exception_msg.h"
#include "orders/engine_refusals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace quelby;

namespace {

// Names the four lookups as values, so that a table row can say which of them it asks and ask()
// can call the matching method.
enum class Lookup { networkError, dojoMessage, payError, btnAction };

// The switch has no default, so a compiler can warn when a new Lookup value is not handled; the
// empty string after it is reached only by a value outside the enum.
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
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the loop that uses it. Keys are case-sensitive and must be written as the server
    // or terminal code is passed to the lookup. A key added to a lookup is covered by
    // everyListedKeyIsTranslated once it is added here too.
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
                u"order_paid"_s, u"invoice_invalid"_s, u"amount_invalid"_s, u"amount_changed"_s,
                u"bonus_changed"_s}},
        {Lookup::btnAction,
            {u"ACCEPT"_s, u"CANCEL"_s, u"IN_PREPARATION"_s, u"READY"_s, u"DELIVERING"_s, u"DELIVERED"_s,
                u"FINISH"_s}},
    };
    return keys;
}

// The result of reading one translation file. When error is set, the two lists hold only what was
// found up to that point, so the callers check error before they trust an empty list.
struct Unfinished
{
    QStringList texts; // no finished translation
    QStringList gone; // no longer in the sources
    // Empty when the file was opened and read to its end as well-formed XML.
    QString error;
};

// The texts of a translation file that have no finished translation, and
// those the sources no longer hold.
Unfinished unfinishedIn(const QString &path)
{
    Unfinished found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        found.error = u"cannot read "_s + path;
        // Returns early with both lists empty; without the error text this would look like a fully
        // translated file.
        return found;
    }
    QXmlStreamReader xml(&file);
    // These two carry over from one element to the next. A translation file gives the name once
    // for a whole context and the source before its translation, so when a translation is reached
    // they hold the values that belong to it.
    QString context;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        // Text, end tags and comments are passed over; the text of the three elements of interest
        // is taken by readElementText below.
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            // readElementText moves on to the end tag of the element and treats a child element as
            // an error. Names, sources and translations are therefore expected to be plain text;
            // anything nested in them ends the loop and shows up in error.
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // The type has to be read before the text, because readElementText leaves the reader
            // on the end tag, where there are no attributes any more.
            const QString type = xml.attributes().value(u"type"_s).toString();
            const QString text = xml.readElementText();
            // The outdated types are tested first, so a vanished entry with an empty text counts
            // as gone and not as untranslated. An entry with no type but only blanks as its text
            // counts as unfinished: lupdate did not mark it, yet a screen would show nothing
            // useful.
            if (type == u"vanished" || type == u"obsolete")
                found.gone.append(context + u": "_s + source);
            else if (type == u"unfinished" || text.trimmed().isEmpty())
                found.texts.append(context + u": "_s + source);
        }
    }
    // The loop also ends on an error, since atEnd() is true then. A file cut short would otherwise
    // pass for a complete one with fewer entries.
    if (xml.hasError())
        found.error = path + u": "_s + xml.errorString();
    return found;
}

// A file that cannot be opened gives the same empty bytes as an empty file. The one test that
// compares two files this way has already read both through unfinishedIn and checked their errors.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Makes the enum known to the meta-type system, through which QTest::addColumn stores a value and
// QFETCH gets it back. The macro has to stand outside any namespace and before the first use of
// the type as a column.
Q_DECLARE_METATYPE(Lookup)

class TestAppLocalizations : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, also after a failed one. Tests that switch
    // to Spanish or Italian need not switch back, and activeCatalogueTranslatesTheApplication can
    // expect English when it starts.
    void cleanup() { AppLocalizations::setCurrent(QLocale(QLocale::English)); }

    void lookupsAnswerTheirTables_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Lookup>("lookup");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // The key is taken from the message made for HTTP status 503 and not written out, so the
        // rows using it cover the way from a status code to the sentence on the screen. If that
        // key changes, they follow it.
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
        // networkError does not hand an unknown key back: bad_request is not listed and gets the
        // general sentence about technical problems, so no raw server code reaches the screen. The
        // empty key in the next row is treated the same way.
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
        // Unlike networkError, dojoMessage returns an unlisted status unchanged. payError does so
        // too with no_tbai below, and btnAction with REJECT.
        QTest::newRow("it unlisted status")
            << u"it"_s << Lookup::dojoMessage << u"CARD_EXPIRED"_s << u"CARD_EXPIRED"_s;
        QTest::newRow("en order paid")
            << u"en"_s << Lookup::payError << u"order_paid"_s << u"Order is already paid"_s;
        QTest::newRow("es amount") << u"es"_s << Lookup::payError << u"amount_invalid"_s
                                   << u"Monto no válido"_s;
        QTest::newRow("it invoice") << u"it"_s << Lookup::payError << u"invoice_invalid"_s
                                    << u"Fattura pagamento parziale non trovata"_s;
        QTest::newRow("es unlisted code") << u"es"_s << Lookup::payError << u"no_tbai"_s << u"no_tbai"_s;
        // The key names a state, but the text is for a button that leads to it, hence Deliver for
        // DELIVERING.
        QTest::newRow("en delivering") << u"en"_s << Lookup::btnAction << u"DELIVERING"_s << u"Deliver"_s;
        QTest::newRow("es cancel") << u"es"_s << Lookup::btnAction << u"CANCEL"_s << u"Cancelar"_s;
        QTest::newRow("it finish") << u"it"_s << Lookup::btnAction << u"FINISH"_s << u"Termina"_s;
        // Only ACCEPT in capitals is listed, so the lower case form counts as unknown and comes
        // back as it was given.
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
        // Asks the catalogue of the row's language directly, without setCurrent, so the result
        // does not depend on the active language.
        QCOMPARE(ask(AppLocalizations::lookup(language), lookup, key), text);
    }

    void everyListedKeyIsTranslated()
    {
        const AppLocalizations &en = AppLocalizations::lookup(u"en"_s);
        for (const auto &[lookup, keys] : listedKeys()) {
            for (const QString &key : keys) {
                const QString english = ask(en, lookup, key);
                // dojoMessage, payError and btnAction give an unlisted key back unchanged, so for
                // them an answer that differs from the key shows that the key is really in the
                // table.
                QVERIFY2(english != key, qPrintable(key));
                for (const QString &language : {u"es"_s, u"it"_s}) {
                    const QString text = ask(AppLocalizations::lookup(language), lookup, key);
                    // A text equal to the English one counts as untranslated, which is how a
                    // missing entry would look. A key whose Spanish or Italian wording is rightly
                    // the same as the English cannot be listed in listedKeys without changing this
                    // check.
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
        // The region is dropped when the catalogue is chosen: es_MX has no texts of its own and
        // uses those of es, as it_CH uses those of it.
        QTest::newRow("es_MX") << u"es_MX"_s << true << u"es"_s;
        QTest::newRow("it_CH") << u"it_CH"_s << true << u"it"_s;
        // The catalogue column is left empty for an unsupported locale, because the test reads it
        // only when supported is true.
        QTest::newRow("fr_FR") << u"fr_FR"_s << false << QString();
        QTest::newRow("de") << u"de"_s << false << QString();
    }
    void supportedLocales()
    {
        QFETCH(QString, locale);
        QFETCH(bool, supported);
        QFETCH(QString, catalogue);
        QCOMPARE(AppLocalizations::isSupported(QLocale(locale)), supported);
        // load must agree with isSupported: it gives a catalogue for the bare language if the
        // locale is supported and throws if not. It does not fall back to English by itself, so a
        // caller has to ask isSupported first or handle the exception.
        if (supported)
            QCOMPARE(AppLocalizations::load(QLocale(locale)).localeName(), catalogue);
        else
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AppLocalizations::load(QLocale(locale)));
    }

    void unsupportedLanguageNamesTheLocale()
    {
        try {
            AppLocalizations::lookup(u"fr"_s);
            // Reached only when lookup did not throw. QFAIL records the failure and leaves the
            // function, so a missing exception cannot pass unnoticed; an exception of another type
            // is not caught below and fails the test as well.
            QFAIL("no error");
        } catch (const std::invalid_argument &e) {
            // The message must hold the refused locale in quotes, so that a log line tells which
            // one was asked for.
            QVERIFY(QString::fromUtf8(e.what()).contains(u"\"fr\""_s));
        }
    }

    void activeCatalogueTranslatesTheApplication()
    {
        // Holds because nothing has set another language or because cleanup has set English again.
        QCOMPARE(AppLocalizations::current().localeName(), u"en"_s);
        AppLocalizations::setCurrent(QLocale(u"es_ES"_s));
        QCOMPARE(AppLocalizations::current().localeName(), u"es"_s);
        // Goes through QCoreApplication and not through the catalogue object, which shows that
        // setCurrent also changes what tr() and translate() answer in the rest of the program.
        QCOMPARE(QCoreApplication::translate("BtnAction", "Accept"), u"Aceptar"_s);
        AppLocalizations::setCurrent(QLocale(u"it"_s));
        // The step from Spanish to Italian shows that the later catalogue wins and that the
        // earlier one does not keep answering.
        QCOMPARE(QCoreApplication::translate("BtnAction", "Accept"), u"Accetta"_s);
        AppLocalizations::setCurrent(QLocale(u"en_GB"_s));
        // English is the source language, so the text comes back as it stands. A translator left
        // over from the Italian step would still answer Accetta here.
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
        // Both paths come from the environment, which the ctest run provides. Started by hand
        // without them the test fails with a hint and is not skipped, so a setup that lacks them
        // is noticed.
        const QString sourceDir = qEnvironmentVariable("QUELBY_TEST_SOURCE_DIR");
        const QString lupdate = qEnvironmentVariable("QUELBY_LUPDATE");
        QVERIFY2(!sourceDir.isEmpty() && !lupdate.isEmpty(), "run through ctest");

        const QString committed = sourceDir + u"/translations/"_s + file;
        // The first pass reads the committed file as it is. It finds entries already marked as
        // unfinished or vanished, but it cannot know of texts that were added to the sources since
        // the last update; the second pass below is for those.
        const Unfinished stored = unfinishedIn(committed);
        QVERIFY2(stored.error.isEmpty(), qPrintable(stored.error));
        QVERIFY2(stored.texts.isEmpty(), qPrintable(u"not translated: "_s + stored.texts.join(u"; "_s)));
        QVERIFY2(
            stored.gone.isEmpty(), qPrintable(u"no longer in the sources: "_s + stored.gone.join(u"; "_s)));

        // Texts in the sources that the file does not hold yet come out of the
        // tool as unfinished.
        QTemporaryDir work;
        // The tool rewrites the file it is given, so it works on a copy and leaves the source tree
        // untouched. The temporary directory removes itself when the function ends, also when a
        // failed check returns early.
        const QString updated = work.filePath(file);
        QVERIFY(QFile::copy(committed, updated));
        // QFile::copy takes the permissions over with the contents. From a read-only source tree
        // the copy would be read-only as well, and the tool could not write to it.
        QFile::setPermissions(updated, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess tool;
        // Leaving out the locations keeps file names and line numbers out of the result, so the
        // comparison at the end does not fail merely because code has moved. Nothing asks the tool
        // to drop obsolete entries, so texts without a source stay in the copy, marked as
        // vanished, and can be reported.
        tool.start(
            lupdate, {u"-silent"_s, u"-locations"_s, u"none"_s, sourceDir + u"/src"_s, u"-ts"_s, updated});
        // False when the tool could not be started or has not ended after two minutes; both count
        // as a failure.
        QVERIFY(tool.waitForFinished(120000));
        // The exit status comes first, because the exit code means something only after a normal
        // exit. What the tool wrote to its error output becomes the failure message.
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
            tool.readAllStandardError().constData());
        // Reads the updated copy with the same function, so the two passes apply the same rule for
        // what counts as finished. An entry found only now is one that the sources have and the
        // committed file lacks.
        const Unfinished fresh = unfinishedIn(updated);
        QVERIFY2(fresh.error.isEmpty(), qPrintable(fresh.error));
        QVERIFY2(
            fresh.texts.isEmpty(), qPrintable(u"not in "_s + file + u": "_s + fresh.texts.join(u"; "_s)));
        // A text that a file holds and no source does any more comes out
        // as vanished: the screens then show it in English.
        QVERIFY2(fresh.gone.isEmpty(),
            qPrintable(u"in "_s + file + u" but in no source: "_s + fresh.gone.join(u"; "_s)));
        // And the file stands as the tool writes it, so that an update
        // changes nothing and merges stay in order.
        QCOMPARE(readAll(updated), readAll(committed));
    }

    // Every refusal code of the order engine that can reach a screen reads
    // as its sentence in the active language, from the one table the screens
    // ask; a text that is no refusal code has none.
    void engineRefusalsReadAsSentences_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("texts"); // English, Spanish, Italian
        // Uses the code both as the name of the row and as its first column, so the output names
        // the failing code, and a code listed twice would show up as two rows of the same name.
        const auto row = [](const char *code, const QStringList &texts) {
            QTest::newRow(code) << QString::fromLatin1(code) << texts;
        };
        // The limits are written out in the sentences, here 1 and 9999. When the engine's range
        // changes, the three texts have to change with it, in the catalogue and here.
        row("quantity_invalid",
            {u"The quantity must be from 1 to 9999"_s, u"La cantidad debe estar entre 1 y 9999"_s,
                u"La quantità deve essere tra 1 e 9999"_s});
        row("weight_invalid",
            {u"The weight must be from 1 to 1000000 grams"_s,
                u"El peso debe estar entre 1 y 1000000 gramos"_s,
                u"Il peso deve essere tra 1 e 1000000 grammi"_s});
        row("price_invalid",
            {u"The price must be from 0 to 1000000"_s, u"El precio debe estar entre 0 y 1000000"_s,
                u"Il prezzo deve essere tra 0 e 1000000"_s});
        row("order_read_only",
            {u"A bill of this order is paid: its items can no longer be changed"_s,
                u"Una cuenta de este pedido está pagada: sus productos ya no se pueden cambiar"_s,
                u"Un conto di questo ordine è pagato: i suoi prodotti non si possono più modificare"_s});
        row("item_paid",
            {u"This item is paid and can no longer be changed"_s,
                u"Este producto está pagado y ya no se puede cambiar"_s,
                u"Questo prodotto è pagato e non si può più modificare"_s});
        row("session_expired", {u"Session expired"_s, u"Sesión expirada"_s, u"Sessione scaduta"_s});
        row("order_invalid",
            {u"Order is not found or not valid"_s, u"Pedido no encontrado o no válido"_s,
                u"Ordine non trovato o non valido"_s});
        // Shares its sentence with order_invalid above: two codes that remain distinct for the
        // program read the same on the screen.
        row("order_not_found",
            {u"Order is not found or not valid"_s, u"Pedido no encontrado o no válido"_s,
                u"Ordine non trovato o non valido"_s});
        row("order_locked", {u"Order is locked"_s, u"Pedido bloqueado"_s, u"Ordine bloccato"_s});
        row("person_invalid",
            {u"Invalid order bill"_s, u"Factura de pedido no válida"_s, u"Conto ordine non valido"_s});
        row("order_paid",
            {u"Order is already paid"_s, u"El pedido ya está pagado"_s, u"Ordine già pagato"_s});
        row("invoice_invalid",
            {u"Partial payment invoice not found"_s, u"Factura de pago parcial no encontrada"_s,
                u"Fattura pagamento parziale non trovata"_s});
        row("amount_invalid", {u"Invalid amount"_s, u"Monto no válido"_s, u"Importo non valido"_s});
        // This code is also a key of networkError, but here it is asked through engineRefusalText,
        // where an unlisted text has no answer at all instead of a general sentence.
        row("item_not_found",
            {u"The order item not found, try to repeat the action"_s,
                u"No se ha encontrado el artículo, intenta otra vez"_s,
                u"Elemento dell'ordine non trovato, riprova l'azione"_s});
        row("card_attempt_open",
            {u"A card payment of this order is still waiting for the terminal's answer"_s,
                u"Un pago con tarjeta de este pedido sigue esperando la respuesta del terminal"_s,
                u"Un pagamento con carta di questo ordine è ancora in attesa della risposta del terminale"_s});
        // This name and the next stand for inputs that are no codes; the test replaces them before
        // it asks. Their empty texts mean that no sentence is expected in any of the three
        // languages.
        row("not a code", {QString(), QString(), QString()});
        row("empty", {QString(), QString(), QString()});
    }
    void engineRefusalsReadAsSentences()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, texts);
        // A row needs a readable name, so the two special names are turned into the real input
        // here: a plain sentence for the first and an empty string for the second. For the other
        // rows the code itself is asked.
        const QString asked = code == u"not a code"_s ? u"Something else went wrong"_s
            : code == u"empty"_s                      ? QString()
                                                      : code;
        const QStringList languages {u"en"_s, u"es"_s, u"it"_s};
        // The position in this list is also the position in texts, so both must keep the order
        // English, Spanish, Italian.
        for (qsizetype i = 0; i < languages.size(); ++i) {
            // engineRefusalText takes no language, so the active one has to be switched before
            // each question. After the last round Italian is still active, and cleanup sets
            // English again.
            AppLocalizations::setCurrent(QLocale(languages.at(i)));
            QCOMPARE(engineRefusalText(asked), texts.at(i));
            const std::runtime_error failure(asked.toStdString());
            // refusalTextOr reads the code from the exception's message. With no sentence for it,
            // the message itself is returned: Something else went wrong comes out unchanged in all
            // three languages, while order_locked gives Pedido bloqueado in Spanish.
            QCOMPARE(refusalTextOr(failure), texts.at(i).isEmpty() ? asked : texts.at(i));
        }
    }

    // The Spanish and Italian texts of the screens and controls, letter for
    // letter, as the catalogue holds them.
    void screenTextsInEachLanguage_data()
    {
        // The context is the class name with its namespace, as tr() uses it, for example
        // quelby::BarMenu; Dialogs and StepFailure are contexts without one. Context and English
        // text together form the key of an entry, so both must match the sources exactly.
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("spanish");
        QTest::addColumn<QString>("italian");
        QTest::newRow("Dialogs Continue offline") << QByteArray("Dialogs") << u"Continue offline"_s
                                                  << u"Continuar sin conexión"_s << u"Continua offline"_s;
        // The word is the same in all three languages. The row still has a use, because a
        // QTranslator gives an empty string for an entry it does not hold, not the English text.
        QTest::newRow("Dialogs No") << QByteArray("Dialogs") << u"No"_s << u"No"_s << u"No"_s;
        QTest::newRow("Dialogs Yes") << QByteArray("Dialogs") << u"Yes"_s << u"Si"_s << u"Sì"_s;
        QTest::newRow("Dialogs Cancel")
            << QByteArray("Dialogs") << u"Cancel"_s << u"Cancelar"_s << u"Annulla"_s;
        // The English text serves as a key here and must be spelled as in the sources, letter for
        // letter. With any other spelling, even a better one, the entry would not be found, and
        // the row could change only together with the source text and the translation files.
        QTest::newRow("StepFailure An error occured while recieving data")
            << QByteArray("StepFailure") << u"An error occured while recieving data"_s
            << u"Ha ocurrió un error al recibir la información"_s
            << u"Si è verificato un errore durante la ricezione dei dati"_s;
        QTest::newRow("BarMenu Orders")
            << QByteArray("quelby::BarMenu") << u"Orders"_s << u"Pedidos"_s << u"Ordini"_s;
        QTest::newRow("BarMenu Reservation")
            << QByteArray("quelby::BarMenu") << u"Reservation"_s << u"Reserva"_s << u"Prenotazione"_s;
        QTest::newRow("BarMenu Tables")
            << QByteArray("quelby::BarMenu") << u"Tables"_s << u"Mesas"_s << u"Tavoli"_s;
        QTest::newRow("BarMenu Online mode")
            << QByteArray("quelby::BarMenu") << u"Online mode"_s << u"En línea"_s << u"Modalità online"_s;
        QTest::newRow("BarMenu Wait list")
            << QByteArray("quelby::BarMenu") << u"Wait list"_s << u"Lista de espera"_s << u"Lista d'attesa"_s;
        // The row name holds just the beginning of a long text and is only a label for the output.
        // What is looked up is the full text in the english column.
        QTest::newRow("CashShiftAddForm To better manage your cash flows, please co")
            << QByteArray("quelby::CashShiftAddForm")
            << u"To better manage your cash flows, please count of cash in the cashbox and open the cash shift"_s
            << u"Por favor cuenta el efectivo en la caja e inicia el turno"_s
            << u"Per gestire meglio i flussi di cassa, conta i contanti nel cassetto e apri il turno di cassa"_s;
        QTest::newRow("CashShiftAddForm Balance")
            << QByteArray("quelby::CashShiftAddForm") << u"Balance"_s << u"Saldo"_s << u"Saldo"_s;
        QTest::newRow("CashShiftAddForm Opening time")
            << QByteArray("quelby::CashShiftAddForm") << u"Opening time"_s << u"Hora de apertura"_s
            << u"Orario di apertura"_s;
        QTest::newRow("CashShiftAddForm Open")
            << QByteArray("quelby::CashShiftAddForm") << u"Open"_s << u"Abrir"_s << u"Apri"_s;
        QTest::newRow("CashShiftAddScreen Start cash shift")
            << QByteArray("quelby::CashShiftAddScreen") << u"Start cash shift"_s << u"Iniciar turno de caja"_s
            << u"Inizia turno di cassa"_s;
        QTest::newRow("CourierDropdown On foot or by bike")
            << QByteArray("quelby::CourierDropdown") << u"On foot or by bike"_s << u"A pie o en bicicleta"_s
            << u"A piedi o in bicicletta"_s;
        QTest::newRow("CourierDropdown By motorbike")
            << QByteArray("quelby::CourierDropdown") << u"By motorbike"_s << u"En moto"_s << u"In moto"_s;
        QTest::newRow("CourierDropdown By car")
            << QByteArray("quelby::CourierDropdown") << u"By car"_s << u"En coche"_s << u"In auto"_s;
        QTest::newRow("CourierDropdown External")
            << QByteArray("quelby::CourierDropdown") << u"External"_s << u"Externo"_s << u"Esterno"_s;
        QTest::newRow("CourierDropdown Not selected")
            << QByteArray("quelby::CourierDropdown") << u"Not selected"_s << u"Sin selección"_s
            << u"Non selezionato"_s;
        QTest::newRow("CourierDropdown Choose a courier")
            << QByteArray("quelby::CourierDropdown") << u"Choose a courier"_s << u"Selecciona un repartidor"_s
            << u"Scegli un corriere"_s;
        QTest::newRow("CourierDropdown External Courier")
            << QByteArray("quelby::CourierDropdown") << u"External Courier"_s << u"Repartidor externo"_s
            << u"Corriere Esterno"_s;
        QTest::newRow("CourierDropdown External system")
            << QByteArray("quelby::CourierDropdown") << u"External system"_s << u"Sistema externo"_s
            << u"Sistema esterno"_s;
        QTest::newRow("ErrorScreen We need to resync the data to update the app, pl")
            << QByteArray("quelby::ErrorScreen")
            << u"We need to resync the data to update the app, please wait a few minutes."_s
            << u"Necesitamos sincronizar la base de datos, por favor espere unos minutos."_s
            << u"È necessario risincronizzare i dati per aggiornare l'app, attendi qualche minuto."_s;
        QTest::newRow("ErrorScreen Continue")
            << QByteArray("quelby::ErrorScreen") << u"Continue"_s << u"Continuar"_s << u"Continua"_s;
        QTest::newRow("FiscalRegimeDropdown Fiscal regime")
            << QByteArray("quelby::FiscalRegimeDropdown") << u"Fiscal regime"_s << u"Régimen fiscal"_s
            << u"Regime fiscale"_s;
        QTest::newRow("FunctionsButton Functions")
            << QByteArray("quelby::FunctionsButton") << u"Functions"_s << u"Funciones"_s << u"Funzioni"_s;
        QTest::newRow("LoginForm You don't have access to any restaurants")
            << QByteArray("quelby::LoginForm") << u"You don't have access to any restaurants"_s
            << u"No tienes acceso a ningún restaurante"_s << u"Non hai accesso a nessun ristorante"_s;
        // OK and ok are two entries, because the key is case-sensitive; a file that held only one
        // of them would fail one of these two rows.
        QTest::newRow("LoginForm OK") << QByteArray("quelby::LoginForm") << u"OK"_s << u"OK"_s << u"OK"_s;
        QTest::newRow("LoginForm ok") << QByteArray("quelby::LoginForm") << u"ok"_s << u"ok"_s << u"ok"_s;
        QTest::newRow("LoginForm An error occured while recieving data")
            << QByteArray("quelby::LoginForm") << u"An error occured while recieving data"_s
            << u"Ha ocurrió un error al recibir la información"_s
            << u"Si è verificato un errore durante la ricezione dei dati"_s;
        QTest::newRow("LoginForm Enter your data to access your account")
            << QByteArray("quelby::LoginForm") << u"Enter your data to access your account"_s
            << u"Ingresa tus datos para poder entrar a tu cuenta"_s
            << u"Inserisci i tuoi dati per accedere al tuo account"_s;
        QTest::newRow("LoginForm Enter your email")
            << QByteArray("quelby::LoginForm") << u"Enter your email"_s << u"Ingresa tu correo electrónico"_s
            << u"Inserisci la tua email"_s;
        // The Spanish is just the word for password and not a sentence like the English. Expected
        // texts are the catalogue's own wording, not literal translations.
        QTest::newRow("LoginForm Enter your password")
            << QByteArray("quelby::LoginForm") << u"Enter your password"_s << u"Contraseña"_s
            << u"Inserisci la password"_s;
        QTest::newRow("LoginForm Continue")
            << QByteArray("quelby::LoginForm") << u"Continue"_s << u"Continuar"_s << u"Continua"_s;
        QTest::newRow("LoginForm Sign in")
            << QByteArray("quelby::LoginForm") << u"Sign in"_s << u"Ingresar"_s << u"Accedi"_s;
        // The same English text is also listed for CashShiftAddScreen. Each context has an entry
        // of its own, so a change to one translation does not reach the other, and both need a
        // row.
        QTest::newRow("LoginScreen Start cash shift")
            << QByteArray("quelby::LoginScreen") << u"Start cash shift"_s << u"Iniciar turno de caja"_s
            << u"Inizia turno di cassa"_s;
        QTest::newRow("LoginScreen Start shift") << QByteArray("quelby::LoginScreen") << u"Start shift"_s
                                                 << u"Empezar turno"_s << u"Inizia turno"_s;
        QTest::newRow("LoginScreen ok") << QByteArray("quelby::LoginScreen") << u"ok"_s << u"ok"_s << u"ok"_s;
        QTest::newRow("NoOrder Back")
            << QByteArray("quelby::NoOrder") << u"Back"_s << u"Atras"_s << u"Indietro"_s;
        QTest::newRow("NoOrder The order not found")
            << QByteArray("quelby::NoOrder") << u"The order not found"_s << u"No se encontró el pedido"_s
            << u"Ordine non trovato"_s;
        QTest::newRow("NoOrder The information may be out of date, please get back ")
            << QByteArray("quelby::NoOrder")
            << u"The information may be out of date, please get back and try again"_s
            << u"La información puede estar desactualizada, por favor regresa e intenta de nuevo"_s
            << u"Le informazioni potrebbero non essere aggiornate, torna indietro e riprova"_s;
        QTest::newRow("NotificationsList Notifications")
            << QByteArray("quelby::NotificationsList") << u"Notifications"_s << u"Notificaciones"_s
            << u"Notifiche"_s;
        QTest::newRow("NotificationsList The list is empty")
            << QByteArray("quelby::NotificationsList") << u"The list is empty"_s << u"La lista está vacía"_s
            << u"La lista è vuota"_s;
        // The Spanish says only Pedidos, the same word that BarMenu uses for Orders, while the
        // Italian keeps the word for all.
        QTest::newRow("OrderTypeDropdown All orders")
            << QByteArray("quelby::OrderTypeDropdown") << u"All orders"_s << u"Pedidos"_s
            << u"Tutti gli ordini"_s;
        QTest::newRow("OrderTypeDropdown Order type")
            << QByteArray("quelby::OrderTypeDropdown") << u"Order type"_s << u"Tipo de pedido"_s
            << u"Tipo di ordine"_s;
        // This text differs from the one for SyncStatusBox below by a single word, technical
        // against a technical. They are separate keys with different Spanish sentences, although
        // the Italian is the same for both.
        QTest::newRow("PassForm Sorry, we have technical problems right now. Please")
            << QByteArray("quelby::PassForm")
            << u"Sorry, we have technical problems right now. Please come back a bit later."_s
            << u"Lo sentimos, estamos experimentando problemas técnicos. Por favor, inténtalo de nuevo en unos minutos."_s
            << u"Ci scusiamo, al momento abbiamo problemi tecnici. Per favore riprova più tardi."_s;
        QTest::newRow("PassForm Invalid pin") << QByteArray("quelby::PassForm") << u"Invalid pin"_s
                                              << u"Pin incorrecto"_s << u"PIN non valido"_s;
        QTest::newRow("PassGate Enter authorization PIN")
            << QByteArray("quelby::PassGate") << u"Enter authorization PIN"_s
            << u"Ingresar PIN de autorización"_s << u"Inserisci PIN di autorizzazione"_s;
        QTest::newRow("PinCheckForm Enter your PIN")
            << QByteArray("quelby::PinCheckForm") << u"Enter your PIN"_s << u"Ingresa tu PIN"_s
            << u"Inserisci il PIN"_s;
        QTest::newRow("PinCheckForm Invalid pin") << QByteArray("quelby::PinCheckForm") << u"Invalid pin"_s
                                                  << u"Pin incorrecto"_s << u"PIN non valido"_s;
        QTest::newRow("PinSetForm Create PIN")
            << QByteArray("quelby::PinSetForm") << u"Create PIN"_s << u"Crea tu PIN"_s << u"Crea PIN"_s;
        QTest::newRow("PinSetForm Re-enter your PIN")
            << QByteArray("quelby::PinSetForm") << u"Re-enter your PIN"_s << u"Reingresa tu PIN"_s
            << u"Reinserisci il PIN"_s;
        QTest::newRow("PinSetForm Pin codes do not match")
            << QByteArray("quelby::PinSetForm") << u"Pin codes do not match"_s
            << u"Los códigos PIN no coinciden"_s << u"I codici PIN non corrispondono"_s;
        // The Spanish text ends with a space, and the comparison counts it. An editor that trims
        // strings would break this row.
        QTest::newRow("RestoreButton Having trouble logging in?")
            << QByteArray("quelby::RestoreButton") << u"Having trouble logging in?"_s
            << u"¿Tienes problemas para iniciar sesión? "_s << u"Problemi con l'accesso?"_s;
        QTest::newRow("RestoreButton Restore your password")
            << QByteArray("quelby::RestoreButton") << u"Restore your password"_s
            << u"Recupera tu contraseña"_s << u"Recupera la password"_s;
        QTest::newRow("RestoreScreen ok")
            << QByteArray("quelby::RestoreScreen") << u"ok"_s << u"ok"_s << u"ok"_s;
        QTest::newRow("RestoreScreen Password reset")
            << QByteArray("quelby::RestoreScreen") << u"Password reset"_s << u"Reestablecer contraseña"_s
            << u"Reimpostazione password"_s;
        QTest::newRow("RestoreScreen Enter your email")
            << QByteArray("quelby::RestoreScreen") << u"Enter your email"_s
            << u"Ingresa tu correo electrónico"_s << u"Inserisci la tua email"_s;
        QTest::newRow("RestoreScreen Password reset instructions have been sent to ")
            << QByteArray("quelby::RestoreScreen")
            << u"Password reset instructions have been sent to your email address"_s
            << u"Las instrucciones para restablecer tu contraseña se han enviado a tu email"_s
            << u"Le istruzioni per reimpostare la password sono state inviate al tuo indirizzo email"_s;
        QTest::newRow("RestoreScreen Sign in")
            << QByteArray("quelby::RestoreScreen") << u"Sign in"_s << u"Ingresar"_s << u"Accedi"_s;
        QTest::newRow("RestoreScreen Continue")
            << QByteArray("quelby::RestoreScreen") << u"Continue"_s << u"Continuar"_s << u"Continua"_s;
        QTest::newRow("RestoreScreen Cancel")
            << QByteArray("quelby::RestoreScreen") << u"Cancel"_s << u"Cancelar"_s << u"Annulla"_s;
        QTest::newRow("ShiftStatus An error occured while recieving data")
            << QByteArray("quelby::ShiftStatus") << u"An error occured while recieving data"_s
            << u"Ha ocurrió un error al recibir la información"_s
            << u"Si è verificato un errore durante la ricezione dei dati"_s;
        // StartLogo and StartScreen use the same English text but different translations: a
        // question in Spanish here and an exclamation there, with different Italian wording too.
        // Looking up the text without its context could not tell them apart.
        QTest::newRow("StartLogo Time to open") << QByteArray("quelby::StartLogo") << u"Time to open"_s
                                                << u"¿Hora de abrir?"_s << u"Orario di apertura"_s;
        QTest::newRow("StartScreen ok") << QByteArray("quelby::StartScreen") << u"ok"_s << u"ok"_s << u"ok"_s;
        // The Spanish is a short welcome and leaves out the rest of the English sentence, while
        // the Italian renders it in full.
        QTest::newRow("StartScreen Welcome to Quelby, your assistant to increase yo")
            << QByteArray("quelby::StartScreen")
            << u"Welcome to Quelby, your assistant to increase your sales in your restaurant and the satisfaction of your customers"_s
            << u"Bienvenido de nuevo a Quelby"_s
            << u"Benvenuto in Quelby, il tuo assistente per aumentare le vendite nel tuo ristorante e la soddisfazione dei tuoi clienti"_s;
        QTest::newRow("StartScreen Time to open") << QByteArray("quelby::StartScreen") << u"Time to open"_s
                                                  << u"¡Hora de abrir!"_s << u"Tempo all'apertura"_s;
        QTest::newRow("SyncProcess Sorry, we have technical problems right now. Ple")
            << QByteArray("quelby::SyncProcess")
            << u"Sorry, we have technical problems right now. Please come back a bit later."_s
            << u"Lo sentimos, estamos experimentando problemas técnicos. Por favor, inténtalo de nuevo en unos minutos."_s
            << u"Ci scusiamo, al momento abbiamo problemi tecnici. Per favore riprova più tardi."_s;
        QTest::newRow("SyncProcess Try again")
            << QByteArray("quelby::SyncProcess") << u"Try again"_s << u"Intenta de nuevo"_s << u"Riprova"_s;
        QTest::newRow("SyncStatusBox Sync status") << QByteArray("quelby::SyncStatusBox") << u"Sync status"_s
                                                   << u"Estados"_s << u"Stato sincronizzazione"_s;
        QTest::newRow("SyncStatusBox Offline mode. Sales will be synced when your'r")
            << QByteArray("quelby::SyncStatusBox")
            << u"Offline mode. Sales will be synced when your're connected to the Internet again"_s
            << u"Modo sin conexión. Las ventas serán sincronizadas cuando te vuelvas a conectar a un red nuevamente"_s
            << u"Modalità offline. Le vendite verranno sincronizzate quando sarai di nuovo connesso a Internet"_s;
        QTest::newRow("SyncStatusBox An error occured while recieving data")
            << QByteArray("quelby::SyncStatusBox") << u"An error occured while recieving data"_s
            << u"Ha ocurrió un error al recibir la información"_s
            << u"Si è verificato un errore durante la ricezione dei dati"_s;
        QTest::newRow("SyncStatusBox Sorry, we have a technical problems right now.")
            << QByteArray("quelby::SyncStatusBox")
            << u"Sorry, we have a technical problems right now. Please come back a bit later."_s
            << u"Estamos teniendo problemas técnicos, por favor inténtalo más tarde."_s
            << u"Ci scusiamo, al momento abbiamo problemi tecnici. Per favore riprova più tardi."_s;
        QTest::newRow("SyncStatusBox Your data has been synced")
            << QByteArray("quelby::SyncStatusBox") << u"Your data has been synced"_s
            << u"Datos actualizados"_s << u"I tuoi dati sono stati sincronizzati"_s;
        // The leading space belongs to the key as well as to both translations. Without it in the
        // source text no entry is found, and without it in a translation the comparison fails.
        QTest::newRow("SyncStatusBox  a few seconds ago")
            << QByteArray("quelby::SyncStatusBox") << u" a few seconds ago"_s << u" hace unos segundos"_s
            << u" pochi secondi fa"_s;
        QTest::newRow("SyncStatusBox Sync settings")
            << QByteArray("quelby::SyncStatusBox") << u"Sync settings"_s << u"Sincronizar configuración"_s
            << u"Impostazioni di sincronizzazione"_s;
        QTest::newRow("UserBox User")
            << QByteArray("quelby::UserBox") << u"User"_s << u"Usuario"_s << u"Utente"_s;
        QTest::newRow("UserBox Exit")
            << QByteArray("quelby::UserBox") << u"Exit"_s << u"Salir"_s << u"Esci"_s;
        QTest::newRow("UserDropdown Select user") << QByteArray("quelby::UserDropdown") << u"Select user"_s
                                                  << u"Seleccionar usuario"_s << u"Seleziona utente"_s;
        QTest::newRow("UserForm Sorry, we have technical problems right now. Please")
            << QByteArray("quelby::UserForm")
            << u"Sorry, we have technical problems right now. Please come back a bit later."_s
            << u"Lo sentimos, estamos experimentando problemas técnicos. Por favor, inténtalo de nuevo en unos minutos."_s
            << u"Ci scusiamo, al momento abbiamo problemi tecnici. Per favore riprova più tardi."_s;
        QTest::newRow("UserForm Try again")
            << QByteArray("quelby::UserForm") << u"Try again"_s << u"Intenta de nuevo"_s << u"Riprova"_s;
        QTest::newRow("UserForm Select user") << QByteArray("quelby::UserForm") << u"Select user"_s
                                              << u"Seleccionar usuario"_s << u"Seleziona utente"_s;
        QTest::newRow("UserShiftAddForm Opening time")
            << QByteArray("quelby::UserShiftAddForm") << u"Opening time"_s << u"Hora de apertura"_s
            << u"Orario di apertura"_s;
        QTest::newRow("UserShiftAddForm Open")
            << QByteArray("quelby::UserShiftAddForm") << u"Open"_s << u"Abrir"_s << u"Apri"_s;
        QTest::newRow("UserShiftAddScreen Start shift")
            << QByteArray("quelby::UserShiftAddScreen") << u"Start shift"_s << u"Empezar turno"_s
            << u"Inizia turno"_s;
        // The ending consists of three separate full stops; the single ellipsis character would
        // make a different key and a different translation.
        QTest::newRow("VersionCheck Problem with internet connection...")
            << QByteArray("quelby::VersionCheck") << u"Problem with internet connection..."_s
            << u"Parece que hay un problema con la conexión a internet..."_s
            << u"Problema con la connessione Internet..."_s;
        QTest::newRow("VersionCheck Sorry, we have technical problems right now. Pl")
            << QByteArray("quelby::VersionCheck")
            << u"Sorry, we have technical problems right now. Please come back a bit later."_s
            << u"Lo sentimos, estamos experimentando problemas técnicos. Por favor, inténtalo de nuevo en unos minutos."_s
            << u"Ci scusiamo, al momento abbiamo problemi tecnici. Per favore riprova più tardi."_s;
        QTest::newRow("VersionCheck Please update the app to a newer version, this ")
            << QByteArray("quelby::VersionCheck")
            << u"Please update the app to a newer version, this version is no longer supported"_s
            << u"Por favor actualiza la aplicación, esta versión ya no está soportada"_s
            << u"Per favore aggiorna l'app a una versione più recente, questa versione non è più supportata"_s;
        QTest::newRow("VersionCheck retry")
            << QByteArray("quelby::VersionCheck") << u"retry"_s << u"Intentar de nuevo"_s << u"Riprova"_s;
        // The Spanish drops the closing or and so matches the wording for Try again elsewhere,
        // while the Italian keeps it.
        QTest::newRow("VersionCheck Try again or") << QByteArray("quelby::VersionCheck") << u"Try again or"_s
                                                   << u"Intenta de nuevo"_s << u"Riprova o"_s;
        QTest::newRow("VersionCheck Continue offline")
            << QByteArray("quelby::VersionCheck") << u"Continue offline"_s << u"Continuar sin conexión"_s
            << u"Continua offline"_s;
        // The other places that name the external courier or the external
        // orders' tab, and texts once left in English.
        for (const char *context :
            {"quelby::HistoryReceipt", "quelby::OrderFilter", "quelby::TablesApiScreen"})
            QTest::addRow("%s External", context)
                << QByteArray(context) << u"External"_s << u"Externo"_s << u"Esterno"_s;
        QTest::newRow("HistoryReceipt Courier type")
            << QByteArray("quelby::HistoryReceipt") << u"Courier type"_s << u"Tipo de repartidor"_s
            << u"Tipo di corriere"_s;
        QTest::newRow("CustomerTabs Additional info")
            << QByteArray("quelby::CustomerTabs") << u"Additional info"_s << u"Información adicional"_s
            << u"Informazioni aggiuntive"_s;
        QTest::newRow("CustomerTabs Select")
            << QByteArray("quelby::CustomerTabs") << u"Select"_s << u"Seleccionar"_s << u"Seleziona"_s;
        QTest::newRow("MenuOptionCategories No category")
            << QByteArray("quelby::MenuOptionCategories") << u"No category"_s << u"Sin categoría"_s
            << u"Nessuna categoria"_s;
        QTest::newRow("SettingsPrinter delete")
            << QByteArray("quelby::SettingsPrinter") << u"Are you sure you wish to delete the printer?"_s
            << u"¿Estás seguro de que deseas eliminar la impresora?"_s
            << u"Sei sicuro di voler eliminare la stampante?"_s;
        // As with No above, the text is the same in all languages, and the row shows that the
        // entry exists in both files.
        QTest::newRow("PaymentForm max")
            << QByteArray("quelby::PaymentForm") << u"max."_s << u"max."_s << u"max."_s;
        QTest::newRow("PassGate title")
            << QByteArray("quelby::PassGate") << u"Enter authorization PIN"_s
            << u"Ingresar PIN de autorización"_s << u"Inserisci PIN di autorizzazione"_s;
    }
    void screenTextsInEachLanguage()
    {
        QFETCH(QByteArray, context);
        QFETCH(QString, english);
        QFETCH(QString, spanish);
        QFETCH(QString, italian);
        // QTranslator takes the source text as UTF-8 bytes. The array is a named variable because
        // constData() below points into it and must stay valid through both rounds of the loop.
        const QByteArray source = english.toUtf8();
        // Pairs each compiled catalogue with its column, so one row checks Spanish first and then
        // Italian. English has no file in this list, as its texts are the keys themselves.
        for (const auto &[file, expected] :
            {std::pair {u":/i18n/quelby_es.qm"_s, spanish}, std::pair {u":/i18n/quelby_it.qm"_s, italian}}) {
            // A new translator for each file, asked directly and not installed in the application.
            // The result therefore depends neither on the active language nor on the catalogue of
            // the previous round.
            QTranslator translator;
            // The path starting with a colon lies in the resources built into the program. A
            // catalogue that was not compiled or not added there stops the test here, before any
            // text is compared.
            QVERIFY(translator.load(file));
            // QTranslator::translate returns an empty string for an unknown entry, whereas
            // QCoreApplication::translate would return the English text. Asking the translator
            // itself keeps a missing entry from passing where both wordings are equal.
            QCOMPARE(translator.translate(context.constData(), source.constData()), expected);
        }
    }
};

// Creates a QCoreApplication without a GUI before the tests run, which the translators and
// QCoreApplication::translate rely on. The class is declared in this source file and not in a
// header, so the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestAppLocalizations)
#include "tst_app_localizations.moc"

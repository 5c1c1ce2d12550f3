/*
 * Turns message keys, terminal statuses and action types into interface text. Each lookup finds
 * the English source text of its key in a static table, then hands it to translate() with the
 * table's context, where the catalogue's own translator is asked and the English text is the
 * fallback. Catalogues are built on first request and live until the program ends, so the
 * references handed out and the pointer kept in active() stay valid. setCurrent() exchanges the
 * translator installed in the application and then moves that pointer.
 */
#include "l10n/app_localizations.h"

#include "helpers/log_helper.h"

#include <QCoreApplication>
#include <QTranslator>

#include <stdexcept>

namespace quelby {

namespace {

// Both pointers refer to string literals, so find() can hand out the text without copying it.
struct Entry
{
    const char *key;
    // Serves as the lookup key in the compiled translations as well as the English text, so a
    // reworded entry shows in English until the translations carry the new wording.
    const char *text;
};

// The English texts are marked here for the translation tools; the lookups
// below translate them at run time.
const Entry kNetworkErrors[] = {
    // Not a server key: the network layer's own, for an answer past its
    // size bound, which must not read as a technical problem of the server.
    {"answer_too_large", QT_TRANSLATE_NOOP("NetworkError", "The restaurant's data is too large to download")},
    {"invalid_http_method", QT_TRANSLATE_NOOP("NetworkError", "Invalid http method")},
    {"common_error", QT_TRANSLATE_NOOP("NetworkError", "Unexpected error ocurred")},
    {"no_internet_exception", QT_TRANSLATE_NOOP("NetworkError", "Please check your internet connection")},
    {"need_captcha", QT_TRANSLATE_NOOP("NetworkError", "Please confirm that you are not a robot")},
    {"wrong_auth", QT_TRANSLATE_NOOP("NetworkError", "Wrong e-mail or password")},
    {"wait_two_minutes",
        QT_TRANSLATE_NOOP(
            "NetworkError", "You have used up all your attempts, please try again in 2 minutes")},
    {"user_blocked", QT_TRANSLATE_NOOP("NetworkError", "The user is blocked, access denied")},
    {"unauthorized",
        QT_TRANSLATE_NOOP("NetworkError", "The session has expired, please re-login the application")},
    {"item_not_found",
        QT_TRANSLATE_NOOP("NetworkError", "The order item not found, try to repeat the action")},
};
// Kept apart from the table because it answers for keys not listed there, but marked with the same
// context, since networkError() translates both with "NetworkError".
const char *const kNetworkErrorOther = QT_TRANSLATE_NOOP(
    "NetworkError", "Sorry, we have a technical problems right now. Please come back a bit later.");

// The context in these marks must equal the one dojoMessage() passes to translate(); under another
// context the translation would not be found. The same holds for each table and its method.
const Entry kDojoMessages[] = {
    {"TRANSACTION_STARTED", QT_TRANSLATE_NOOP("DojoMessage", "Transaction started")},
    {"PRESENT_CARD", QT_TRANSLATE_NOOP("DojoMessage", "Present card")},
    {"PIN_ENTRY", QT_TRANSLATE_NOOP("DojoMessage", "Pin entry")},
    {"PLEASE_WAIT", QT_TRANSLATE_NOOP("DojoMessage", "Please wait")},
    {"REMOVE_CARD", QT_TRANSLATE_NOOP("DojoMessage", "Remove card")},
    {"CONNECTING", QT_TRANSLATE_NOOP("DojoMessage", "Connecting")},
    {"CONNECTION_MADE", QT_TRANSLATE_NOOP("DojoMessage", "Connection made")},
    {"APPROVED", QT_TRANSLATE_NOOP("DojoMessage", "Approved")},
    {"DECLINED", QT_TRANSLATE_NOOP("DojoMessage", "Declined")},
    {"SIGNATURE_VERIFICATION_IN_PROGRESS",
        QT_TRANSLATE_NOOP("DojoMessage", "Signature verification in progress")},
    {"SIGNATURE_VERIFICATION_PROCESS_COMPLETED",
        QT_TRANSLATE_NOOP("DojoMessage", "Signature verification process completed")},
    {"SIGNATURE_VERIFICATION_PROCESS_COULD_NOT_BE_COMPLETED",
        QT_TRANSLATE_NOOP("DojoMessage", "Signature verification process could not be completed")},
    {"UNSUCCESSFUL", QT_TRANSLATE_NOOP("DojoMessage", "Unsuccessful")},
    {"RETRYING", QT_TRANSLATE_NOOP("DojoMessage", "Retrying")},
    {"CANCELLED", QT_TRANSLATE_NOOP("DojoMessage", "Cancelled")},
};

const Entry kPayErrors[] = {
    {"session_expired", QT_TRANSLATE_NOOP("PayError", "Session expired")},
    {"order_invalid", QT_TRANSLATE_NOOP("PayError", "Order is not found or not valid")},
    {"order_locked", QT_TRANSLATE_NOOP("PayError", "Order is locked")},
    {"person_invalid", QT_TRANSLATE_NOOP("PayError", "Invalid order bill")},
    {"order_paid", QT_TRANSLATE_NOOP("PayError", "Order is already paid")},
    {"invoice_invalid", QT_TRANSLATE_NOOP("PayError", "Partial payment invoice not found")},
    {"amount_invalid", QT_TRANSLATE_NOOP("PayError", "Invalid amount")},
    // The card attempt's own refusals, beside the engine's payment codes.
    {"card_attempt_open",
        QT_TRANSLATE_NOOP(
            "PayError", "A card payment of this order is still waiting for the terminal's answer")},
    {"card_attempt_cancelled",
        QT_TRANSLATE_NOOP("PayError",
            "The card payment could not be recorded on this till, so it was cancelled at the terminal")},
    {"card_charge_taken",
        QT_TRANSLATE_NOOP(
            "PayError", "The card terminal took a payment for this order: it is recorded as received")},
    // A confirmed figure the order no longer asks: nothing was recorded.
    {"amount_changed",
        QT_TRANSLATE_NOOP(
            "PayError", "The amount due changed meanwhile: nothing was paid, check it and pay again")},
    {"bonus_changed",
        QT_TRANSLATE_NOOP("PayError",
            "The customer's bonus balance changed meanwhile: nothing was paid, check it and pay again")},
};

const Entry kBtnActions[] = {
    {"ACCEPT", QT_TRANSLATE_NOOP("BtnAction", "Accept")},
    {"CANCEL", QT_TRANSLATE_NOOP("BtnAction", "Cancel")},
    {"IN_PREPARATION", QT_TRANSLATE_NOOP("BtnAction", "In preparation")},
    {"READY", QT_TRANSLATE_NOOP("BtnAction", "Ready")},
    {"DELIVERING", QT_TRANSLATE_NOOP("BtnAction", "Deliver")},
    {"DELIVERED", QT_TRANSLATE_NOOP("BtnAction", "Delivered")},
    {"FINISH", QT_TRANSLATE_NOOP("BtnAction", "Finish")},
};

// Scans in order for an exact, case-sensitive match: "APPROVED" is found, "approved" is not. The
// array size is deduced, so entries can be added without keeping a count. The result is null for
// an unlisted key, and each caller picks its own fallback.
template <std::size_t N> const char *find(const Entry (&entries)[N], const QString &key)
{
    for (const Entry &entry : entries) {
        if (key == QLatin1String(entry.key))
            return entry.text;
    }
    return nullptr;
}

// Returns a reference to the pointer itself, so that setCurrent() can assign through it. It is
// null until the first such assignment, which current() reads as English.
const AppLocalizations *&active()
{
    static const AppLocalizations *catalogue = nullptr;
    return catalogue;
}

} // namespace

AppLocalizations::AppLocalizations(QString localeName, const QString &translations)
    : _localeName(std::move(localeName))
{
    // Without a translator, translate() returns the source text directly and setCurrent() has
    // nothing to install or remove.
    if (translations.isEmpty())
        return;
    _translator = std::make_unique<QTranslator>();
    // A failed load is logged and not thrown: the translator stays but finds nothing, so this
    // catalogue shows English texts.
    if (!_translator->load(translations))
        loge(QStringLiteral("AppLocalizations: cannot load ") + translations);
}

// Defined here because the header only forward-declares QTranslator, and the unique_ptr needs the
// complete type to delete it.
AppLocalizations::~AppLocalizations() = default;

AppLocalizationsEn::AppLocalizationsEn()
    : AppLocalizations(QStringLiteral("en"), {})
{ }

// The ":/" path names a Qt resource, so the translation has to be built into the program.
AppLocalizationsEs::AppLocalizationsEs()
    : AppLocalizations(QStringLiteral("es"), QStringLiteral(":/i18n/quelby_es.qm"))
{ }

AppLocalizationsIt::AppLocalizationsIt()
    : AppLocalizations(QStringLiteral("it"), QStringLiteral(":/i18n/quelby_it.qm"))
{ }

QString AppLocalizations::translate(const char *context, const char *sourceText) const
{
    if (_translator) {
        const QString text = _translator->translate(context, sourceText);
        // An empty result means there is no translation for this text; returning it would leave a
        // blank on the screen.
        if (!text.isEmpty())
            return text;
    }
    return QString::fromUtf8(sourceText);
}

QString AppLocalizations::networkError(const QString &key) const
{
    const char *text = find(kNetworkErrors, key);
    // An unlisted key such as "timeout" takes the general apology, so the raw key is not shown.
    return translate("NetworkError", text ? text : kNetworkErrorOther);
}

QString AppLocalizations::dojoMessage(const QString &status) const
{
    const char *text = find(kDojoMessages, status);
    // The table text is translated, but an unlisted status has no source text and is returned as
    // it came.
    return text ? translate("DojoMessage", text) : status;
}

QString AppLocalizations::payError(const QString &code) const
{
    const char *text = find(kPayErrors, code);
    return text ? translate("PayError", text) : code;
}

QString AppLocalizations::btnAction(const QString &type) const
{
    const char *text = find(kBtnActions, type);
    return text ? translate("BtnAction", text) : type;
}

bool AppLocalizations::isSupported(const QLocale &locale)
{
    // The region is ignored, so es_MX passes like es_ES. This list must agree with the codes in
    // lookup(): a language accepted here but absent there would make load() throw.
    switch (locale.language()) {
    case QLocale::English:
    case QLocale::Spanish:
    case QLocale::Italian:
        return true;
    default:
        return false;
    }
}

const AppLocalizations &AppLocalizations::load(const QLocale &locale)
{
    // Reduces the locale to its language code: es_MX gives "es", while fr_FR gives "fr", for which
    // lookup() throws.
    return lookup(QLocale::languageToCode(locale.language()));
}

const AppLocalizations &AppLocalizations::lookup(const QString &languageCode)
{
    if (languageCode == u"en") {
        // Constructed on the first request for this language and reused afterwards, so repeated
        // lookups return the same object.
        static const AppLocalizationsEn english;
        return english;
    }
    if (languageCode == u"es") {
        static const AppLocalizationsEs spanish;
        return spanish;
    }
    if (languageCode == u"it") {
        static const AppLocalizationsIt italian;
        return italian;
    }
    throw std::invalid_argument("AppLocalizations: no catalogue for the locale \""
        + languageCode.toStdString() + "\"; only en, es and it are supported");
}

const AppLocalizations &AppLocalizations::current()
{
    const AppLocalizations *catalogue = active();
    return catalogue ? *catalogue : lookup(QStringLiteral("en"));
}

void AppLocalizations::setCurrent(const QLocale &locale)
{
    // Comes first because it throws for an unsupported locale, which then leaves the installed
    // translator and the active catalogue unchanged.
    const AppLocalizations &next = load(locale);
    // Has to be read before active() is reassigned, or the old translator could no longer be found
    // for removal.
    const AppLocalizations &previous = current();
    // Removing before installing also covers choosing the active language again: its translator is
    // taken out and put back once. A change to English only removes, and tr() falls back to the
    // source texts.
    if (previous._translator)
        QCoreApplication::removeTranslator(previous._translator.get());
    if (next._translator)
        QCoreApplication::installTranslator(next._translator.get());
    active() = &next;
}

} // namespace quelby

#pragma once

#include <QLocale>
#include <QString>

#include <memory>

class QTranslator;

namespace quelby {

// The interface text in English, Spanish and Italian. English texts are the
// source texts of Qt's translation system; each language's catalogue looks
// them up in its own compiled translation, so any catalogue can be asked at
// any time. One catalogue is the active one: its translation is installed in
// the application, so every tr() of the screens follows it.
class AppLocalizations
{
public:
    virtual ~AppLocalizations();
    AppLocalizations(const AppLocalizations &) = delete;
    AppLocalizations &operator=(const AppLocalizations &) = delete;

    // "en", "es" or "it".
    QString localeName() const { return _localeName; }

    // The text of a NetworkException's message key; a fixed apology for any
    // key not listed.
    QString networkError(const QString &key) const;
    // A card-terminal status; an unlisted status is shown unchanged.
    QString dojoMessage(const QString &status) const;
    // A payment refusal code of the order engine; unlisted codes unchanged.
    QString payError(const QString &code) const;
    // The caption of an outside-channel order action; unlisted types unchanged.
    QString btnAction(const QString &type) const;
    // A text marked with QT_TRANSLATE_NOOP(context, ...) in this catalogue's
    // language, whatever the active language is (printed documents).
    QString translate(const char *context, const char *sourceText) const;

    // True for English, Spanish and Italian locales of any region.
    static bool isSupported(const QLocale &locale);
    // The catalogue of a supported locale's language.
    static const AppLocalizations &load(const QLocale &locale);
    // The catalogue by language code; any other code is a programming error
    // (std::invalid_argument naming the locale).
    static const AppLocalizations &lookup(const QString &languageCode);

    // The active catalogue (English until another is chosen).
    static const AppLocalizations &current();
    // Makes the supported locale's catalogue the active one and installs its
    // translation in the application.
    static void setCurrent(const QLocale &locale);

protected:
    // `translations` is the compiled translation to load, empty for the
    // source language.
    AppLocalizations(QString localeName, const QString &translations);

private:
    QString _localeName;
    std::unique_ptr<QTranslator> _translator;
};

class AppLocalizationsEn final : public AppLocalizations
{
public:
    AppLocalizationsEn();
};

class AppLocalizationsEs final : public AppLocalizations
{
public:
    AppLocalizationsEs();
};

class AppLocalizationsIt final : public AppLocalizations
{
public:
    AppLocalizationsIt();
};

} // namespace quelby

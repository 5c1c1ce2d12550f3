#pragma once

#include <QWidget>

#include <functional>

namespace quelby {

class ProviderTree;

// Draws nothing: follows the restaurant's application language. Each time
// the restaurant's record loads with a language code, the interface switches
// to it; an empty code leaves the language as it is.
class AppLanguage : public QWidget
{
    Q_OBJECT
public:
    // Switches the interface to a language code; the application root gives
    // it (widgets cannot reach the root themselves).
    using SetLocale = std::function<void(const QString &languageCode)>;

    AppLanguage(ProviderTree &providers, SetLocale setLocale, QWidget *parent = nullptr);

private:
    void handleLanguage(const QString &code);

    SetLocale _setLocale;
};

} // namespace quelby

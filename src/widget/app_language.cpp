/*
 * Passes each language code signalled by the restaurant provider to the function given at
 * construction; being a widget only ties the connection to its parent's lifetime.
 */
#include "app_language.h"

#include "helpers/log_helper.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"

using namespace Qt::StringLiterals;

namespace quelby {

AppLanguage::AppLanguage(ProviderTree &providers, SetLocale setLocale, QWidget *parent)
    : QWidget(parent)
    , _setLocale(std::move(setLocale))
{
    logd(u"AppLanguage initState"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    connect(&providers.restaurant(), &RestaurantProvider::appLanguage, this, &AppLanguage::handleLanguage);
}

void AppLanguage::handleLanguage(const QString &code)
{
    // Calling an empty std::function would throw, so a missing one is skipped too.
    if (code.isEmpty() || !_setLocale)
        return;
    _setLocale(code);
}

} // namespace quelby

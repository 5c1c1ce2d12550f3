/*
 * Gathers the settings and texts a printed document needs into one value. `fromProvider` copies
 * the provider's cached settings and the clock's time, so later changes there do not reach a
 * document being built; the other methods look things up in that copy.
 */
#include "printer/print_context.h"

#include "helpers/clock.h"
#include "l10n/app_localizations.h"
#include "providers/restaurant_provider.h"

namespace quelby {

QString PrintContext::text(const char *sourceText) const
{
    // Without a catalogue the English one is used, matching `languageCode`.
    const AppLocalizations &texts = catalogue ? *catalogue : AppLocalizations::lookup(QStringLiteral("en"));
    return texts.translate("PrintReceiptHelper", sourceText);
}

QString PrintContext::languageCode() const
{
    return catalogue ? catalogue->localeName() : QStringLiteral("en");
}

// The pointer leads into `waiters` and holds only while that list is unchanged; null for an
// unknown id.
const PosUser *PrintContext::waiter(const QString &userId) const
{
    for (const PosUser &user : waiters) {
        if (user.id == userId)
            return &user;
    }
    return nullptr;
}

QString PrintContext::restaurantName() const
{
    return restaurant ? restaurant->name : QString();
}

PrintContext PrintContext::fromProvider(
    RestaurantProvider &provider, const AppLocalizations &catalogue, const Clock &clock)
{
    PrintContext context;
    // Kept as a pointer: the catalogue must outlive the context.
    context.catalogue = &catalogue;
    context.restaurant = provider.restaurant();
    context.receiptConfig = provider.receiptConfig();
    context.posConfig = provider.posConfig();
    context.paymentTypes = provider.paymentTypes();
    context.orderTypes = provider.orderTypes();
    context.waiters = provider.waiters();
    context.tables = provider.tableMap();
    context.areas = provider.areaMap();
    context.serviceCharge = RestaurantProvider::serviceCharge();
    context.paymentSiteUrl = defaultPaymentSiteUrl();
    context.now = clock.now();
    return context;
}

QString PrintContext::defaultPaymentSiteUrl()
{
    const QString fromEnvironment = qEnvironmentVariable("QUELBY_PAYMENT_URL");
    QString url = fromEnvironment.isEmpty() ? QStringLiteral("https://pay.quelbypos.com") : fromEnvironment;
    // Two trailing slashes both go.
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

} // namespace quelby

#pragma once

#include <QString>

namespace quelby {

class AppContext;
class Navigator;
class ProviderTree;

// The route table of the application's navigator.
class AppRoutes
{
public:
    // The route the navigator opens first.
    static QString initial() { return QStringLiteral("/"); }

    // Every route with the builder of its screen; each screen gets the
    // context and the providers.
    static void registerAll(Navigator &navigator, AppContext &context, ProviderTree &providers);

    AppRoutes() = delete;
};

} // namespace quelby

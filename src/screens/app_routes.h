#pragma once

#include <QString>
#include <QStringList>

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

    // The routes whose screen is not part of the program yet: each shows a
    // placeholder naming it and takes whatever argument it is given.
    static QStringList placeholderRoutes();

    AppRoutes() = delete;
};

} // namespace quelby

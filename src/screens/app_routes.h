#pragma once

#include <QString>

namespace quelby {

class AppContext;
class Navigator;

// The route table of the application's navigator.
class AppRoutes
{
public:
    // The route the navigator opens first.
    static QString initial() { return QStringLiteral("/"); }

    // Every route with the builder of its screen. A route whose screen is
    // not part of the program yet shows a placeholder naming it.
    static void registerAll(Navigator &navigator, AppContext &context);

    AppRoutes() = delete;
};

} // namespace quelby

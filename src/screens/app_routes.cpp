#include "screens/app_routes.h"

#include "screens/placeholder_screen.h"
#include "services/app_context.h"
#include "widget/navigator.h"

namespace quelby {

void AppRoutes::registerAll(Navigator &navigator, AppContext &context)
{
    Q_UNUSED(context)
    const QString start = initial();
    navigator.addRoute(start, [start]() -> QWidget * { return new PlaceholderScreen(start); });
}

} // namespace quelby

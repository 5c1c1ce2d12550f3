/*
 * Prepares the session token source and the theme before building the root view.
 */
#include "app.h"

#include "providers/session_provider.h"
#include "screens/app_root.h"
#include "widget/theme.h"

#include <QApplication>

namespace quelby {

AppRoot *createApplicationView(AppContext &context, QWidget *parent)
{
    // Authorised server calls carry the current session's token.
    SessionProvider::installTokenSource();
    // Themed once per process; without a QApplication the flag stays false, so a later call can
    // still apply it.
    static bool themed = false;
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()); app && !themed) {
        Theme::apply(*app);
        themed = true;
    }
    return AppRoot::create(context, parent);
}

} // namespace quelby

#include "main_window.h"
#include "platform_services.h"

#include "services/app_context.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuelbyPOS"));
    QApplication::setOrganizationName(QStringLiteral("Quelby"));
    QApplication::setApplicationVersion(QStringLiteral(QUELBY_VERSION));
    // Closing the main window ends the program; nothing runs in the
    // background without a window.
    QApplication::setQuitOnLastWindowClosed(true);

    // Every platform service is in place before the application library
    // makes its first call on one.
    quelby::AppContext context;
    quelby::registerPlatformServices(context);

    quelby::MainWindow window(context);
    window.show();
    return QApplication::exec();
}

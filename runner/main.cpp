#include "main_window.h"
#include "platform_services.h"

#include "services/app_context.h"

#include <QApplication>

#ifdef QUELBY_EARLY_FONT_CONFIGURATION
#include <fontconfig/fontconfig.h>

#include <thread>
#endif

int main(int argc, char *argv[])
{
#ifdef QUELBY_EARLY_FONT_CONFIGURATION
    // Reading the system's font configuration (some fifty files, and the
    // font caches) is the longest step before the first screen can show
    // text. It runs beside the toolkit's and the application's own set-up
    // instead of after them, and is done before the event loop lays out the
    // first screen; the toolkit then finds it read.
    std::thread fontConfiguration([] { FcInit(); });
#endif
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
#ifdef QUELBY_EARLY_FONT_CONFIGURATION
    fontConfiguration.join();
#endif
    return QApplication::exec();
}

/*
 * Fills the application context with the desktop's implementation of each service, handing over
 * ownership by unique_ptr. The wake lock is chosen when the program is built, by
 * QUELBY_DESKTOP_WAKE_LOCK.
 */
#include "platform_services.h"

#include "desktop_sound_player.h"
#include "desktop_url_launcher.h"

#include "services/app_context.h"
#include "services/application_package_info.h"
#include "services/http_map_image_service.h"
#ifdef QUELBY_DESKTOP_WAKE_LOCK
#include "desktop_wake_lock.h"
#else
#include "services/logging_wake_lock.h"
#endif
#include "services/standard_app_directories.h"
#include "services/system_network_info.h"

namespace quelby {

void registerPlatformServices(AppContext &context)
{
    // Cheap at start: the real player is made, or its module loaded, at the first sound.
    context.registerSoundPlayer(std::make_unique<DesktopSoundPlayer>());
    context.registerNetworkInfo(std::make_unique<SystemNetworkInfo>());
    context.registerPackageInfo(
        std::make_unique<ApplicationPackageInfo>(QStringLiteral(QUELBY_BUILD_NUMBER)));
    context.registerDirectories(std::make_unique<StandardAppDirectories>());
    context.registerUrlLauncher(std::make_unique<DesktopUrlLauncher>());
#ifdef QUELBY_DESKTOP_WAKE_LOCK
    // No D-Bus connection is made here; the lock opens the session bus when first enabled.
    context.registerWakeLock(std::make_unique<DesktopWakeLock>());
#else
    // macOS: its power assertion is not built yet (see the README).
    context.registerWakeLock(std::make_unique<LoggingWakeLock>());
#endif
    context.registerMapImages(std::make_unique<HttpMapImageService>());
}

} // namespace quelby

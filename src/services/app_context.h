#pragma once

#include "services/app_directories.h"
#include "services/map_image_service.h"
#include "services/network_info.h"
#include "services/package_info.h"
#include "services/sound_player.h"
#include "services/url_launcher.h"
#include "services/wake_lock.h"

#include <QStringList>

#include <memory>

namespace quelby {

class Clock;

// What the application receives from its host at construction: the platform
// services (registered by the program before the application starts; tests
// register fakes) and the clock. The context owns the services; whoever
// builds it keeps it alive longer than the application view.
class AppContext
{
public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // Each registration replaces an earlier one of the same service.
    void registerSoundPlayer(std::unique_ptr<SoundPlayer> service);
    void registerNetworkInfo(std::unique_ptr<NetworkInfo> service);
    void registerPackageInfo(std::unique_ptr<PackageInfo> service);
    void registerDirectories(std::unique_ptr<AppDirectories> service);
    void registerUrlLauncher(std::unique_ptr<UrlLauncher> service);
    void registerWakeLock(std::unique_ptr<WakeLock> service);
    void registerMapImages(std::unique_ptr<MapImageService> service);
    // The system clock unless another is set; the clock is not owned.
    void setClock(const Clock &clock) { _clock = &clock; }

    // A service that was never registered is a fault of the host:
    // std::logic_error naming the service.
    SoundPlayer &soundPlayer() const;
    NetworkInfo &networkInfo() const;
    PackageInfo &packageInfo() const;
    AppDirectories &directories() const;
    UrlLauncher &urlLauncher() const;
    WakeLock &wakeLock() const;
    MapImageService &mapImages() const;
    const Clock &clock() const { return *_clock; }

    // The names of the services not registered yet.
    QStringList missing() const;

private:
    std::unique_ptr<SoundPlayer> _sound;
    std::unique_ptr<NetworkInfo> _network;
    std::unique_ptr<PackageInfo> _package;
    std::unique_ptr<AppDirectories> _directories;
    std::unique_ptr<UrlLauncher> _urls;
    std::unique_ptr<WakeLock> _wakeLock;
    std::unique_ptr<MapImageService> _maps;
    const Clock *_clock;
};

} // namespace quelby

/*
 * Keeps the platform services in owning slots, filled by the register functions and read through
 * accessors that throw on an empty slot. missing() reports the same gaps without throwing, so a
 * host can check its set-up before a service is asked for.
 */
#include "services/app_context.h"

#include "helpers/clock.h"

#include <stdexcept>
#include <string>

namespace quelby {

namespace {

// Shared by the service accessors, so an empty slot ends in an exception with the service's name
// and not in a null dereference.
template <class T> T &required(const std::unique_ptr<T> &service, const char *name)
{
    if (!service)
        throw std::logic_error(std::string("platform service not registered: ") + name);
    return *service;
}

} // namespace

// The clock alone has a default, which lets clock() dereference its pointer without a check.
AppContext::AppContext()
    : _clock(&Clock::system())
{ }

AppContext::~AppContext() = default;

void AppContext::registerSoundPlayer(std::unique_ptr<SoundPlayer> service)
{
    // The move destroys the service held before, so references to it from soundPlayer() become
    // invalid; a null argument empties the slot. The other registrations work alike.
    _sound = std::move(service);
}

void AppContext::registerNetworkInfo(std::unique_ptr<NetworkInfo> service)
{
    _network = std::move(service);
}

void AppContext::registerPackageInfo(std::unique_ptr<PackageInfo> service)
{
    _package = std::move(service);
}

void AppContext::registerDirectories(std::unique_ptr<AppDirectories> service)
{
    _directories = std::move(service);
}

void AppContext::registerUrlLauncher(std::unique_ptr<UrlLauncher> service)
{
    _urls = std::move(service);
}

void AppContext::registerWakeLock(std::unique_ptr<WakeLock> service)
{
    _wakeLock = std::move(service);
}

SoundPlayer &AppContext::soundPlayer() const
{
    return required(_sound, "sound player");
}

NetworkInfo &AppContext::networkInfo() const
{
    return required(_network, "network info");
}

PackageInfo &AppContext::packageInfo() const
{
    return required(_package, "package info");
}

AppDirectories &AppContext::directories() const
{
    return required(_directories, "directories");
}

UrlLauncher &AppContext::urlLauncher() const
{
    return required(_urls, "URL launcher");
}

WakeLock &AppContext::wakeLock() const
{
    return required(_wakeLock, "wake lock");
}

void AppContext::registerMapImages(std::unique_ptr<MapImageService> service)
{
    _maps = std::move(service);
}

MapImageService &AppContext::mapImages() const
{
    return required(_maps, "map images");
}

QStringList AppContext::missing() const
{
    // Tests the slots that required() guards, under the same names as in its exceptions. A new
    // service needs an entry here too, or its absence shows only at first use.
    QStringList names;
    if (!_sound)
        names << QStringLiteral("sound player");
    if (!_network)
        names << QStringLiteral("network info");
    if (!_package)
        names << QStringLiteral("package info");
    if (!_directories)
        names << QStringLiteral("directories");
    if (!_urls)
        names << QStringLiteral("URL launcher");
    if (!_wakeLock)
        names << QStringLiteral("wake lock");
    if (!_maps)
        names << QStringLiteral("map images");
    return names;
}

} // namespace quelby

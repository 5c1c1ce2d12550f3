#pragma once

namespace quelby {

class AppContext;

// Registers the desktop's platform services with the application context,
// in this order: sound playback, network information, package information,
// standard directories, URL opening and the display wake lock. (Printing
// and the SQLite library need nothing registered: Qt's print support and
// its SQL driver are reached directly.)
void registerPlatformServices(AppContext &context);

} // namespace quelby

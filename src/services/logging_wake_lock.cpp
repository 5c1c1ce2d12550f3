/*
 * Keeps an on/off flag without touching the display. disable() leaves _told set, so enabling again
 * logs nothing more.
 */
#include "services/logging_wake_lock.h"

#include "helpers/log_helper.h"

namespace quelby {

void LoggingWakeLock::enable()
{
    if (!_told) {
        logd(QStringLiteral(
            "WakeLock enable: not offered on this platform, the system's power settings apply"));
        _told = true;
    }
    _enabled = true;
}

void LoggingWakeLock::disable()
{
    _enabled = false;
}

} // namespace quelby

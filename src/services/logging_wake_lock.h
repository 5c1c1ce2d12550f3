#pragma once

#include "services/wake_lock.h"

namespace quelby {

// For platforms where the program has no way to hold the display awake: it
// keeps the state and says once in the log that the system's own power
// settings decide.
class LoggingWakeLock final : public WakeLock
{
public:
    void enable() override;
    void disable() override;
    bool isEnabled() const override { return _enabled; }

private:
    bool _enabled = false;
    bool _told = false;
};

} // namespace quelby

#pragma once

namespace quelby {

// Keeps the display from sleeping while the terminal runs.
class WakeLock
{
public:
    virtual ~WakeLock() = default;
    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual bool isEnabled() const = 0;
};

} // namespace quelby

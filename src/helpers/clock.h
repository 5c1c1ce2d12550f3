#pragma once

#include <QDateTime>

namespace quelby {

// The time source that screens and providers receive, so tests can drive it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // The real wall clock.
    static const Clock &system();
};

} // namespace quelby

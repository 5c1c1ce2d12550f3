/*
 * Supplies the local wall-clock time through one shared instance, made on first use.
 */
#include "helpers/clock.h"

namespace quelby {

namespace {

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}

} // namespace quelby

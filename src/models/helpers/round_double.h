#pragma once

#include <cmath>
#include <cstdint>

namespace quelby {

// The largest amount whose cents a 64-bit integer holds with room to spare.
// Amounts read from outside beyond it (or not finite) are refused where they
// are read, so that money arithmetic never meets one.
inline constexpr double kMaxAmount = 9.0e16;

inline bool isAmountInRange(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kMaxAmount;
}

// Brings a money amount to cents: the product with 100 is taken as the
// double-precision result (so 2.675 gives 2.68 and 1.005 gives 1.0), rounded
// half away from zero. An amount out of range (which the readers refuse) is
// handed back as it came instead of being cast into a wrapped-around integer.
inline double roundDouble(double value)
{
    if (!isAmountInRange(value))
        return value;
    const double cents = value * 100.0;
    return static_cast<double>(static_cast<std::int64_t>(std::llround(cents))) / 100.0;
}

} // namespace quelby

#pragma once

#include <cmath>
#include <cstdint>

namespace quelby {

// Brings a money amount to cents: the product with 100 is taken as the
// double-precision result (so 2.675 gives 2.68 and 1.005 gives 1.0), rounded
// half away from zero.
inline double roundDouble(double value)
{
    const double cents = value * 100.0;
    return static_cast<double>(static_cast<std::int64_t>(std::llround(cents))) / 100.0;
}

} // namespace quelby

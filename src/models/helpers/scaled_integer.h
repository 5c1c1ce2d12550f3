#pragma once

#include "models/helpers/record.h"

#include <algorithm>

namespace quelby {

// The bound of an integer that the code scales (minutes or hours to seconds,
// milliseconds to a timer) or adds to another (units to buy and units given
// in a deal): far beyond any real setting or order, and small enough that
// scaling it by 60 and by 1000, or a sum of two, stays within range.
inline constexpr qint64 kScaledIntegerBound = 1'000'000'000;

// An integer field that the code scales or sums: a larger value from a broken or
// hostile server (or a row it wrote) is kept at the bound when read, so that
// the arithmetic on it cannot overflow.
template <class T> Field<T> scaledInteger(const char *key, qint64 T::*m)
{
    Field<T> f = integer(key, m);
    f.read = [m, k = f.key](T &t, const JsonValue &v) {
        t.*m = std::clamp(json::toInteger(v, k), -kScaledIntegerBound, kScaledIntegerBound);
    };
    return f;
}

} // namespace quelby

#pragma once

#include <algorithm>
#include <vector>

namespace quelby::bench {

// The middle of the measured times (the mean of the two middle ones for an
// even count); 0 for none. Less moved by one slow round than the mean.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace quelby::bench

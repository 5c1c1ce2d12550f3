#pragma once

#include <QThreadPool>

#include <functional>
#include <tuple>
#include <utility>

namespace quelby {

// Lets go of values on a pool thread. Freeing a large cache (20,000 menu
// entries, each with its texts) takes about as long as building it: the
// window's thread swaps the new value in and hands the old one here instead
// of freeing it in its own turn. The values must be implicitly shared or
// owned outright: nothing else may still change them.
template <class... T> void releaseAside(T &&...values)
{
    std::function<void()> release
        = [held = std::make_tuple(std::forward<T>(values)...)]() mutable { held = {}; };
    QThreadPool::globalInstance()->start(std::move(release));
}

} // namespace quelby

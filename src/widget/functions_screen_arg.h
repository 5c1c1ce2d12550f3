#pragma once

namespace quelby {

// The argument of the functions page "/functions"; the route without one
// is the point-of-sale menu.
struct FunctionsScreenArg
{
    bool onlineMode = false;

    bool operator==(const FunctionsScreenArg &) const = default;
};

} // namespace quelby

#pragma once

#include "models/pos_enums.h"
#include "providers/session_provider.h"

#include <optional>

namespace quelby {

// The role the bars go by: the current waiter's, else the session's; none
// without either.
inline std::optional<Role> barRole()
{
    if (const auto &waiter = SessionProvider::waiter())
        return waiter->roleId;
    if (const auto &session = SessionProvider::session())
        return session->roleId;
    return std::nullopt;
}

} // namespace quelby

#pragma once

#include <QString>

namespace quelby {

// The argument of the sign-in route "/login".
struct LoginScreenArg
{
    bool offline = true; // the local point-of-sale sign-in
    bool queue = false; // the online mode opens on the wait list
    bool skipPin = false; // only a switch of mode, without the PIN
    QString userId {}; // preselected for the PIN; empty for none
    bool sessionEnded = false; // the server refused the session: said before the sign-in

    bool operator==(const LoginScreenArg &) const = default;
};

} // namespace quelby

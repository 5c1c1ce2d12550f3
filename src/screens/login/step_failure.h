#pragma once

#include <QString>

#include <exception>

namespace quelby {

// How the sign-in parts report a failed action: logged as "<where>
// DatabaseException" for a database failure and "<where> error" for anything
// else (a server failure as "<where> NetworkException" when `networkApart`),
// with the error and the stack. Returns what staff are shown: the localized
// "An error occured while recieving data" for a database failure, the
// failure's own text otherwise.
QString reportStepFailure(const QString &where, std::exception_ptr error, bool networkApart = false);

} // namespace quelby

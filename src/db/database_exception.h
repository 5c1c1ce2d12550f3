#pragma once

#include <QString>

#include <stdexcept>

namespace quelby {

// A failed SQL statement, a database that could not be opened, or an operation
// that found no open database. The text names the statement and the driver's
// error; it never carries a bound value. `damaged` says that SQLite found the
// file itself broken (malformed, or not a database).
class DatabaseException : public std::runtime_error
{
public:
    explicit DatabaseException(const QString &message, bool damaged = false)
        : std::runtime_error(message.toStdString())
        , message(message)
        , damaged(damaged)
    { }

    QString message;
    bool damaged;
};

} // namespace quelby

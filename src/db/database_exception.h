#pragma once

#include <QString>

#include <stdexcept>

namespace quelby {

// A failed SQL statement, a database that could not be opened, or an operation
// that found no open database. The text names the statement and the driver's
// error; it never carries a bound value.
class DatabaseException : public std::runtime_error
{
public:
    explicit DatabaseException(const QString &message)
        : std::runtime_error(message.toStdString())
        , message(message)
    { }

    QString message;
};

} // namespace quelby

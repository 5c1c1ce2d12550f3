#pragma once

#include <QString>

#include <stdexcept>

namespace quelby {

// A record could not be read: a wrong JSON type, a missing required key, an
// unknown enumeration code or an undecodable JSON column. No partial record
// is ever returned alongside it.
class ModelError : public std::runtime_error
{
public:
    explicit ModelError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

} // namespace quelby

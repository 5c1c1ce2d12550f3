#pragma once

#include <QString>

namespace quelby {

// The application's own directories. The documents directory holds the
// database "quelby.db", the log "quelby_logs.txt" and "deviceID.txt"; the
// support directory holds the downloaded pictures. Each path is created when
// asked for; an empty path means the platform gave none.
class AppDirectories
{
public:
    virtual ~AppDirectories() = default;
    virtual QString documentsPath() const = 0;
    virtual QString supportPath() const = 0;
};

} // namespace quelby

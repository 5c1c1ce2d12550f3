#pragma once

#include <QString>

namespace quelby {

// The application's own name and version, as installed.
class PackageInfo
{
public:
    virtual ~PackageInfo() = default;
    virtual QString appName() const = 0;
    // "1.2.3"; empty when unknown.
    virtual QString version() const = 0;
    // The build number that goes with the version; empty when unknown.
    virtual QString buildNumber() const = 0;
};

} // namespace quelby

#pragma once

#include "services/package_info.h"

namespace quelby {

// The name and version the program gave its application object, with the
// build number it was built with.
class ApplicationPackageInfo final : public PackageInfo
{
public:
    explicit ApplicationPackageInfo(QString buildNumber = {});

    QString appName() const override;
    QString version() const override;
    QString buildNumber() const override { return _buildNumber; }

private:
    QString _buildNumber;
};

} // namespace quelby

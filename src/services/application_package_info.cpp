/*
 * Reads the name and version from QCoreApplication at each call, so later changes there are seen;
 * only the build number is stored here.
 */
#include "services/application_package_info.h"

#include <QCoreApplication>

namespace quelby {

ApplicationPackageInfo::ApplicationPackageInfo(QString buildNumber)
    : _buildNumber(std::move(buildNumber))
{ }

QString ApplicationPackageInfo::appName() const
{
    return QCoreApplication::applicationName();
}

QString ApplicationPackageInfo::version() const
{
    return QCoreApplication::applicationVersion();
}

} // namespace quelby

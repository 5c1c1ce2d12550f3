#pragma once

#include "models/api/app_config.h"

#include <QCoroTask>

namespace quelby {

// The application configuration that the version check reads before the
// online mode. Needs no session; a read, so it may be repeated on the direct
// host after a failure of the first.
class AppConfigApi
{
public:
    static QCoro::Task<AppConfig> loadAppConfig();
};

} // namespace quelby

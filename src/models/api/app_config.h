#pragma once

#include "models/helpers/record.h"

namespace quelby {

// The application configuration downloaded before the online mode. Every key
// must be present with its type, or the configuration is not usable.
struct AppConfig : JsonRecord<AppConfig>
{
    QString serverUrl;
    QString fallbackServerUrl;
    qint64 networkTimeout = 0;
    QString termsAndConditionsUrl;
    QString privacyPolicyUrl;
    QString minVersion; // below it: a warning before working online
    QString minCriticalVersion; // below it: no online work at all
    bool live = false;
    QString goingLiveAt;
    bool underConstruction = false; // maintenance
    bool production = false;

    static const Fields<AppConfig> &fields();
    bool operator==(const AppConfig &) const = default;
};

} // namespace quelby

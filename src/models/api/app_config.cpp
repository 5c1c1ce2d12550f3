/*
 * Ties each configuration key to its member and value type. All fields are marked required(), so
 * the struct's initial values are not meant to stand in for missing keys.
 */
#include "models/api/app_config.h"

namespace quelby {

const Fields<AppConfig> &AppConfig::fields()
{
    // Built once, on the first call; a new key needs required() too, or its absence would go
    // unnoticed.
    static const Fields<AppConfig> f {
        text("serverUrl", &AppConfig::serverUrl).required(),
        text("fallbackServerUrl", &AppConfig::fallbackServerUrl).required(),
        integer("networkTimeout", &AppConfig::networkTimeout).required(),
        text("termsAndConditionsUrl", &AppConfig::termsAndConditionsUrl).required(),
        text("privacyPolicyUrl", &AppConfig::privacyPolicyUrl).required(),
        text("minVersion", &AppConfig::minVersion).required(),
        text("minCriticalVersion", &AppConfig::minCriticalVersion).required(),
        boolean("live", &AppConfig::live).required(),
        text("goingLiveAt", &AppConfig::goingLiveAt).required(),
        boolean("underConstruction", &AppConfig::underConstruction).required(),
        boolean("production", &AppConfig::production).required(),
    };
    return f;
}

} // namespace quelby

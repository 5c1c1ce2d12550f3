#pragma once

#include "models/api/settings.h"

#include <QCoroTask>
#include <QString>

namespace quelby {

// The restaurant setting that the online functions menu switches.
class SettingsApi
{
public:
    // A read, repeated on the direct host after a failure of the first host.
    static QCoro::Task<Settings> getSettings(QString restaurantId);
    // Sends the given settings (the JSON form of `Settings`) and returns the
    // answer's status. Not sent a second time by itself.
    static QCoro::Task<QString> updateSettings(JsonObject values);
};

} // namespace quelby

/*
 * Fetches the application configuration with one GET sent without a session and builds it from the
 * answer's "data" object; a missing or wrongly typed "data" throws ModelError.
 */
#include "network/app_config_api.h"

#include "helpers/log_helper.h"
#include "network/api_reply.h"
#include "network/network.h"

using namespace Qt::StringLiterals;

namespace quelby {

QCoro::Task<AppConfig> AppConfigApi::loadAppConfig()
{
    logd(u"AppConfigApi: loadAppConfig"_s);
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::get, u"/app-data"_s, false);
    logd(u"AppConfigApi: loadAppConfig result done, before AppConfig.fromJson"_s);
    co_return AppConfig::fromJson(api_reply::object(answer, u"data"_s));
}

} // namespace quelby

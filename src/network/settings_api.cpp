/*
 * Reads a restaurant's settings and posts changed ones, one request each. The read names the
 * restaurant in its path; the write has a fixed path and sends just the given values.
 */
#include "network/settings_api.h"

#include "helpers/log_helper.h"
#include "network/api_reply.h"
#include "network/network.h"

using namespace Qt::StringLiterals;

namespace quelby {

QCoro::Task<Settings> SettingsApi::getSettings(QString restaurantId)
{
    logd(u"SettingsApi: getSettings"_s);
    const JsonObject answer = co_await Network::sendRequest(
        HttpMethod::get, u"/api/settings/"_s + Network::pathSegment(restaurantId), true);
    co_return Settings::fromJson(api_reply::object(answer, u"item"_s));
}

QCoro::Task<QString> SettingsApi::updateSettings(JsonObject values)
{
    logd(u"SettingsApi: updateSettings"_s);
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::post, u"/api/settings"_s, true,
        RequestOptions().withBody(json::serialize(values)).withIdempotency(Idempotency::notIdempotent));
    logd(u"SettingsApi updateSettings result done"_s);
    // Only the status is taken from the answer, so a caller that wants the stored settings after a
    // change asks getSettings for them.
    co_return api_reply::status(answer);
}

} // namespace quelby

#include "network/sync_api.h"

#include "helpers/log_helper.h"
#include "network/network.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace quelby {

QCoro::Task<SyncLock> SyncApi::syncPosLock(QString restaurantId, OrderLock lock, std::optional<int> timeout)
{
    const JsonObject body = lock.toJson();
    logd(u"SyncApi: syncPosLock: "_s + logJson(body) + u' '
        + (timeout ? QString::number(*timeout) : u"null"_s));
    RequestOptions options
        = RequestOptions().withBody(json::serialize(body)).withIdempotency(Idempotency::idempotent);
    if (timeout)
        options = options.withTimeout(*timeout);
    const JsonObject answer = co_await Network::sendRequest(
        HttpMethod::post, u"/pos/sync-pos-lock/"_s + Network::pathSegment(restaurantId), true, options);
    logd(u"SyncApi: syncPosLock result done, before SyncLock.fromJson"_s);
    co_return SyncLock::fromJson(answer);
}

QCoro::Task<SyncSettings> SyncApi::syncPosSettings(QString restaurantId, QString deviceId, bool reset)
{
    logd(u"SyncApi: syncPosSettings"_s);
    QString path = u"/pos/sync-pos-settings/"_s + Network::pathSegment(restaurantId) + u'/'
        + Network::pathSegment(deviceId);
    if (reset)
        path += u"?reset=true"_s;
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::get, path, true);
    logd(u"SyncApi: syncPosSettings result done, before SyncSettings.fromJson"_s);
    co_return SyncSettings::fromJson(answer);
}

QCoro::Task<SyncOrders> SyncApi::syncPosOrders(QString restaurantId, SyncOrders orders)
{
    logd(u"SyncApi: syncPosOrders"_s);
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::post,
        u"/pos/sync-pos-orders/"_s + Network::pathSegment(restaurantId), true,
        RequestOptions().withBody(json::serialize(orders.toJson())).withIdempotency(Idempotency::idempotent));
    logd(u"SyncApi: syncPosOrders result done, before SyncOrders.fromJson"_s);
    co_return SyncOrders::fromJson(answer);
}

QCoro::Task<BaseResponse> SyncApi::sendLogFile(QString restaurantId, QString deviceId, QString file)
{
    logd(u"SyncApi: sendLogFile"_s);
    const QString path
        = u"/pos/logs/"_s + Network::pathSegment(restaurantId) + u'/' + Network::pathSegment(deviceId);
    const JsonObject answer = co_await Network::sendFile(
        path, file, QFileInfo(file).fileName(), true, Idempotency::notIdempotent);
    logd(u"SyncApi: sendLogFile result done, before BaseResponse.fromJson"_s);
    co_return BaseResponse::fromJson(answer);
}

} // namespace quelby

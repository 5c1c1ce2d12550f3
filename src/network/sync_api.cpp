#include "network/sync_api.h"

#include "helpers/log_helper.h"
#include "network/network.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The answer taken out of `answer` into a holder of its own. Qt's CBOR
// containers have no move constructor: "moving" one copies a reference, so
// the giver would keep the whole tree alive, and whichever holder let go
// last, often the window's thread at the end of its coroutine, would free a
// large restaurant's answer (hundreds of thousands of values) in one turn.
// Swapped into the holder, the answer has one owner.
std::shared_ptr<JsonObject> handOver(JsonObject &answer)
{
    auto held = std::make_shared<JsonObject>();
    held->swap(answer);
    return held;
}

// Turns an answer into its records on a worker thread: a large restaurant's
// settings or a full orders round take seconds, which the window's thread
// never spends. The answer goes with the work and is freed there, a long
// list's items as their records are made. A conversion that fails throws
// here, as it would in place.
template <typename Record> QCoro::Task<Record> convertOffThread(std::shared_ptr<JsonObject> answer)
{
    // The records are handed over by pointer: copies of them that share
    // their lists could be made to copy every record by a later change.
    struct Outcome
    {
        std::shared_ptr<Record> record;
        std::exception_ptr failure;
    };
    // Named, never a temporary of the co_await: GCC 12 can destroy those twice.
    QFuture<Outcome> converting = QtConcurrent::run([answer = std::move(answer)]() mutable {
        Outcome out;
        try {
            out.record = std::make_shared<Record>(Record::fromJsonTaking(std::move(*answer)));
        } catch (...) {
            out.failure = std::current_exception();
        }
        // Whatever the conversion left of the answer goes here, off the window's thread.
        answer.reset();
        return out;
    });
    const Outcome outcome = co_await converting;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.record);
}

} // namespace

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
    JsonObject answer = co_await Network::sendRequest(
        HttpMethod::get, path, true, RequestOptions().withMaxAnswerBytes(Network::kMaxSettingsAnswerBytes));
    logd(u"SyncApi: syncPosSettings result done, before SyncSettings.fromJson"_s);
    QCoro::Task<SyncSettings> converting = convertOffThread<SyncSettings>(handOver(answer));
    co_return co_await std::move(converting);
}

QCoro::Task<SyncOrders> SyncApi::syncPosOrders(QString restaurantId, SyncOrders orders)
{
    logd(u"SyncApi: syncPosOrders"_s);
    JsonObject answer = co_await Network::sendRequest(HttpMethod::post,
        u"/pos/sync-pos-orders/"_s + Network::pathSegment(restaurantId), true,
        RequestOptions().withBody(json::serialize(orders.toJson())).withIdempotency(Idempotency::idempotent));
    logd(u"SyncApi: syncPosOrders result done, before SyncOrders.fromJson"_s);
    QCoro::Task<SyncOrders> converting = convertOffThread<SyncOrders>(handOver(answer));
    co_return co_await std::move(converting);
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

/*
 * Turns each change of the wait list into one post and returns the status read from its answer.
 * The public methods only build the body and choose the path; the shared helper sends it and logs
 * the step's name alone, not the body with the guest's data.
 */
#include "network/queue_api.h"

#include "helpers/log_helper.h"
#include "network/api_reply.h"
#include "network/network.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

JsonObject entryOf(const QString &restaurantId, qint64 queueId)
{
    JsonObject body;
    body.insert(u"restaurant_id"_s, restaurantId);
    body.insert(u"user_queue_id"_s, queueId);
    return body;
}

// The parameters are taken by value because the public methods return this task at once: their own
// arguments are gone while the request may still be running, and the coroutine needs copies that
// live as long as it does.
QCoro::Task<QString> post(QString what, QString path, JsonObject body)
{
    logd(u"QueueApi: "_s + what);
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::post, path, true,
        RequestOptions().withBody(json::serialize(body)).withIdempotency(Idempotency::notIdempotent));
    logd(u"QueueApi: "_s + what + u" result done"_s);
    co_return api_reply::status(answer);
}

} // namespace

QCoro::Task<QString> QueueApi::add(UsersQueue entry)
{
    return post(u"add"_s, u"/api/user-queue/add"_s, entry.toJson());
}

QCoro::Task<QString> QueueApi::seated(QString restaurantId, qint64 queueId)
{
    return post(u"seated"_s, u"/api/user-queue/seat"_s, entryOf(restaurantId, queueId));
}

QCoro::Task<QString> QueueApi::invite(QString restaurantId, qint64 queueId, QString tableId)
{
    JsonObject body = entryOf(restaurantId, queueId);
    body.insert(u"table_id"_s, tableId);
    return post(u"invite"_s, u"/api/user-queue/invite"_s, body);
}

QCoro::Task<QString> QueueApi::cancel(QString restaurantId, qint64 queueId, QString message)
{
    JsonObject body = entryOf(restaurantId, queueId);
    body.insert(u"message"_s, message);
    return post(u"cancel"_s, u"/api/user-queue/cancel"_s, body);
}

} // namespace quelby

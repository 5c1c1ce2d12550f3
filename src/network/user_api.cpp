/*
 * Sends the account requests and turns their answers into records. login and refreshToken read the
 * session from the answer's "user" object, while restore reads the answer as a whole. login and
 * restore serve someone who is not signed in and so go out without a session's token; refreshToken
 * needs one.
 */
#include "network/user_api.h"

#include "helpers/log_helper.h"
#include "network/api_reply.h"
#include "network/network.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
const QString kUser = u"user"_s;
} // namespace

QCoro::Task<PosSession> UserApi::login(QString email, QString password)
{
    logd(u"UserApi: login"_s);
    JsonObject body;
    body.insert(u"email"_s, email);
    body.insert(u"password"_s, password);
    // The answer brings a new token, and the request is marked so for that reason; the mark keeps
    // the answer out of the log.
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::post, u"/auth/authenticate"_s, false,
        RequestOptions()
            .withBody(json::serialize(body))
            .withIdempotency(Idempotency::notIdempotent)
            .withAnswerCarryingToken());
    logd(u"AuthApi: login result done, before Session.fromJson"_s);
    co_return PosSession::fromJson(api_reply::object(answer, kUser));
}

QCoro::Task<PosSession> UserApi::refreshToken()
{
    logd(u"UserApi: refresh"_s);
    // The body is an empty object: the stored session's token alone tells the server which session
    // to renew.
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::post, u"/auth/refresh-token"_s, true,
        RequestOptions()
            .withBody(json::serialize(JsonObject()))
            .withIdempotency(Idempotency::notIdempotent)
            .withAnswerCarryingToken());
    logd(u"AuthApi: refresh result done, before Session.fromJson"_s);
    co_return PosSession::fromJson(api_reply::object(answer, kUser));
}

QCoro::Task<BaseResponse> UserApi::restore(QString email)
{
    logd(u"UserApi: restore"_s);
    JsonObject body;
    body.insert(u"email"_s, email);
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::post, u"/auth/restore"_s, false,
        RequestOptions().withBody(json::serialize(body)).withIdempotency(Idempotency::notIdempotent));
    logd(u"AuthApi: restore result done, before BaseResponse.fromJson"_s);
    co_return BaseResponse::fromJson(answer);
}

} // namespace quelby

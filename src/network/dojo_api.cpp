/*
 * Turns card-terminal operations into server calls of two kinds. Those that act on a card build a
 * JSON body and share act(), a POST marked as not idempotent; the status query and the terminal
 * list are plain GETs. Except for the terminal list, the answers end in decode(), which logs them
 * and reads them as an ApiResponse.
 */
#include "network/dojo_api.h"

#include "helpers/log_helper.h"
#include "network/api_reply.h"
#include "network/network.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

ApiResponse decode(const QString &what, const JsonObject &answer)
{
    // Logged before parsing, so that an answer fromJson rejects can still be found in the log.
    logd(u"DojoApi: "_s + what + u" result done, before DojoApi.fromJson "_s + logJson(answer));
    return ApiResponse::fromJson(answer);
}

// A card-terminal action: it must never reach the terminal twice.
QCoro::Task<ApiResponse> act(QString what, QString path, JsonObject body)
{
    logd(u"DojoApi: "_s + what);
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::post, path, true,
        RequestOptions().withBody(json::serialize(body)).withIdempotency(Idempotency::notIdempotent));
    co_return decode(what, answer);
}

// The common start of the cancel, manual and verification bodies; the last two add their flag to
// it.
JsonObject withId(const QString &id)
{
    JsonObject body;
    body.insert(u"id"_s, id);
    return body;
}

} // namespace

QCoro::Task<ApiResponse> DojoApi::dojoPay(QString restaurantId, QString orderId, qint64 person, double amount,
    double tips, QString currency, QString terminalId)
{
    JsonObject body;
    body.insert(u"order_id"_s, orderId);
    body.insert(u"person"_s, person);
    // The tips stay out of the amount: 12.5 with tips of 1.5 travels as two numbers, not as 14.
    body.insert(u"amount"_s, amount);
    body.insert(u"tips"_s, tips);
    body.insert(u"currency"_s, currency);
    body.insert(u"terminal_id"_s, terminalId);
    // The task is handed back without being awaited here, so act() must take its arguments by
    // value: this body and path are gone once dojoPay returns.
    return act(u"dojoPay"_s, u"/auth/dojo-pay/"_s + Network::pathSegment(restaurantId), body);
}

QCoro::Task<ApiResponse> DojoApi::dojoCheck(QString restaurantId, QString id)
{
    const QString what = u"dojoCheck"_s;
    logd(u"DojoApi: "_s + what);
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::get,
        u"/auth/dojo-check/"_s + Network::pathSegment(restaurantId) + u'/' + Network::pathSegment(id), true);
    co_return decode(what, answer);
}

QCoro::Task<ApiResponse> DojoApi::dojoCancel(QString restaurantId, QString id)
{
    return act(u"dojoCancel"_s, u"/auth/dojo-cancel/"_s + Network::pathSegment(restaurantId), withId(id));
}

QCoro::Task<ApiResponse> DojoApi::dojoManual(QString restaurantId, QString id, bool success)
{
    JsonObject body = withId(id);
    body.insert(u"success"_s, success);
    return act(u"dojoManual"_s, u"/auth/dojo-manual/"_s + Network::pathSegment(restaurantId), body);
}

QCoro::Task<ApiResponse> DojoApi::dojoVerification(QString restaurantId, QString id, bool accepted)
{
    JsonObject body = withId(id);
    // A refusal is sent too, as an explicit false rather than a missing key.
    body.insert(u"accepted"_s, accepted);
    return act(
        u"dojoVerification"_s, u"/auth/dojo-verification/"_s + Network::pathSegment(restaurantId), body);
}

QCoro::Task<ApiResponse> DojoApi::dojoRefund(QString restaurantId, QString payId, QString terminalId)
{
    // The payment is named by "pay_id" here, so withId(), which writes "id", does not fit.
    JsonObject body;
    body.insert(u"pay_id"_s, payId);
    body.insert(u"terminal_id"_s, terminalId);
    return act(u"dojoRefund"_s, u"/auth/dojo-refund/"_s + Network::pathSegment(restaurantId), body);
}

QCoro::Task<QList<DojoTerminal>> DojoApi::listDojoTerminals(QString restaurantId)
{
    logd(u"DojoApi: listDojoTerminals"_s);
    const JsonObject answer = co_await Network::sendRequest(
        HttpMethod::get, u"/auth/dojo-terminals/"_s + Network::pathSegment(restaurantId), true);
    logd(u"DojoApi: listDojoTerminals result done, before DojoApi.fromJson"_s);
    const JsonValue data = answer.value(u"data"_s);
    // An absent or null "data" means no terminals, and so does a "data" object without
    // "terminals"; a value of another type in either place throws ModelError.
    if (json::isNullish(data))
        co_return QList<DojoTerminal>();
    co_return api_reply::listOrEmpty<DojoTerminal>(json::toObject(data, u"data"_s), u"terminals"_s);
}

} // namespace quelby

/*
 * Defines the table of failure kinds and finds entries in it by exception code. Each entry is a
 * constant built at program start; values() copies them into one list on its first call and
 * getMsg() searches that list, so an entry missing from the list cannot be found by its code.
 * values() must not run during another file's static initialisation, when the entries may still be
 * unbuilt and the list would keep empty copies.
 */
#include "network/network_exception_msg.h"

namespace quelby {

namespace {
// Stands above the entries because constants of one file are initialised in order; below them, the
// four server errors could copy an empty string.
const QString kServerTrouble
    = QStringLiteral("Sorry, we have a technical problems right now. Please come back a bit later.");
}

// An answer past its size bound: for the settings download, the restaurant's
// data as a whole.
const NetworkExceptionMsg NetworkExceptionMsg::answerTooLarge {
    QStringLiteral("answerTooLarge"), -4, QStringLiteral("answer_too_large")};
// Negative codes lie outside the HTTP status range, so a status looked up with getMsg cannot hit
// one of them by accident.
const NetworkExceptionMsg NetworkExceptionMsg::invalidHttpMethod {
    QStringLiteral("invalidHttpMethod"), -3, QStringLiteral("invalid_http_method")};
const NetworkExceptionMsg NetworkExceptionMsg::commonError {
    QStringLiteral("commonError"), -2, QStringLiteral("common_error")};
const NetworkExceptionMsg NetworkExceptionMsg::noInternetException {
    QStringLiteral("noInternetException"), -1, QStringLiteral("no_internet_exception")};
const NetworkExceptionMsg NetworkExceptionMsg::needCaptcha {
    QStringLiteral("needCaptcha"), 4001, QStringLiteral("need_captcha")};
const NetworkExceptionMsg NetworkExceptionMsg::wrongAuth {
    QStringLiteral("wrongAuth"), 4002, QStringLiteral("wrong_auth")};
const NetworkExceptionMsg NetworkExceptionMsg::authTimeout {
    QStringLiteral("authTimeout"), 4003, QStringLiteral("wait_two_minutes")};
const NetworkExceptionMsg NetworkExceptionMsg::userBlocked {
    QStringLiteral("userBlocked"), 4004, QStringLiteral("user_blocked")};
const NetworkExceptionMsg NetworkExceptionMsg::badRequest {
    QStringLiteral("badRequest"), 400, QStringLiteral("bad_request")};
const NetworkExceptionMsg NetworkExceptionMsg::unauthorized {
    QStringLiteral("unauthorized"), 401, QStringLiteral("unauthorized")};
const NetworkExceptionMsg NetworkExceptionMsg::internalServerError {
    QStringLiteral("internalServerError"), 500, kServerTrouble};
const NetworkExceptionMsg NetworkExceptionMsg::badGateway {QStringLiteral("badGateway"), 502, kServerTrouble};
const NetworkExceptionMsg NetworkExceptionMsg::serviceUnavailable {
    QStringLiteral("serviceUnavailable"), 503, kServerTrouble};
const NetworkExceptionMsg NetworkExceptionMsg::gatewayTimeout {
    QStringLiteral("gatewayTimeout"), 504, kServerTrouble};

const QList<NetworkExceptionMsg> &NetworkExceptionMsg::values()
{
    static const QList<NetworkExceptionMsg> all {answerTooLarge, invalidHttpMethod, commonError,
        noInternetException, needCaptcha, wrongAuth, authTimeout, userBlocked, badRequest, unauthorized,
        internalServerError, badGateway, serviceUnavailable, gatewayTimeout};
    return all;
}

// 502 gives badGateway; 404 is in no entry and gives commonError, whose code is -2, so a caller
// that needs the 404 must keep it. A match is the list's copy, not the named constant: compare
// with ==, not by address.
const NetworkExceptionMsg &NetworkExceptionMsg::getMsg(int code)
{
    for (const NetworkExceptionMsg &entry : values()) {
        if (entry.code == code)
            return entry;
    }
    return commonError;
}

QString NetworkExceptionMsg::toString() const
{
    // The message goes in last, so a % sign in it is not taken for a placeholder.
    return QStringLiteral("StatusCode(%1, %2)").arg(code).arg(message);
}

} // namespace quelby

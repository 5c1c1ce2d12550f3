#pragma once

#include <QList>
#include <QString>

namespace quelby {

// The failure kinds of server calls: each has the exception code and the text
// catalogue key (or, for the server errors, the English sentence) that screens
// pass to the catalogue's networkError.
struct NetworkExceptionMsg
{
    QString name;
    int code = 0;
    QString message;

    static const NetworkExceptionMsg answerTooLarge;
    static const NetworkExceptionMsg invalidHttpMethod;
    static const NetworkExceptionMsg commonError;
    static const NetworkExceptionMsg noInternetException;
    static const NetworkExceptionMsg needCaptcha;
    static const NetworkExceptionMsg wrongAuth;
    static const NetworkExceptionMsg authTimeout;
    static const NetworkExceptionMsg userBlocked;
    static const NetworkExceptionMsg badRequest;
    static const NetworkExceptionMsg unauthorized;
    static const NetworkExceptionMsg internalServerError;
    static const NetworkExceptionMsg badGateway;
    static const NetworkExceptionMsg serviceUnavailable;
    static const NetworkExceptionMsg gatewayTimeout;

    // Every entry, in declaration order.
    static const QList<NetworkExceptionMsg> &values();
    // The first entry with this code, else commonError.
    static const NetworkExceptionMsg &getMsg(int code);

    QString toString() const;
    bool operator==(const NetworkExceptionMsg &) const = default;
};

} // namespace quelby

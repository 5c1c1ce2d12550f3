#pragma once

// Small helpers of the stand-in's request handling: refusals and strict
// readers of request bodies.

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace quelby::standin {

// An answer other than the call's result: a status with its body.
struct Refusal
{
    int status = 400;
    QByteArray body;
    QByteArray contentType = "application/json; charset=UTF-8";

    // {"detail": text}
    static Refusal detail(int status, const QString &text);
    // Plain text lines, as the sign-in refusals come ("wrong:auth").
    static Refusal lines(int status, const QByteArray &text);
};

namespace body {

// The request body as a JSON object; a refusal 400 when it is not one.
QJsonObject parse(const QByteArray &bytes);

// Strict readers of one key; a refusal 400 when the key is missing or of
// another type.
QString text(const QJsonObject &object, const QString &key);
qint64 integer(const QJsonObject &object, const QString &key);
double number(const QJsonObject &object, const QString &key);
bool flag(const QJsonObject &object, const QString &key);
QJsonObject object(const QJsonObject &object, const QString &key);

// The same for keys that may be absent or null.
std::optional<QString> optionalText(const QJsonObject &object, const QString &key);
std::optional<bool> optionalFlag(const QJsonObject &object, const QString &key);

} // namespace body

QByteArray compact(const QJsonObject &object);

// Local time as the server writes it in records: "yyyy-MM-dd HH:mm:ss".
QString rowTime(const QDateTime &time);
// Day first, to the minute, as the server's order headers carry it.
QString dayFirstTime(const QDateTime &time);
// A fresh random identifier in the UUID form.
QString newId();
// Money to cents, halves away from zero.
double cents(double value);

} // namespace quelby::standin

/*
 * Turns request bodies into typed values, and bad input into a thrown Refusal. A request goes
 * through parse() first, which yields an object, and its keys are then read one at a time; a
 * reader that finds nothing usable throws status 400, so code after the read holds a value of the
 * right type. The readers share present() and refuse(), which keeps their messages alike. The
 * remaining helpers fix one form for JSON, times, identifiers and money.
 */
#include "standin_json.h"

#include <QJsonDocument>
#include <QUuid>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby::standin {

Refusal Refusal::detail(int status, const QString &text)
{
    Refusal r;
    r.status = status;
    r.body = compact(QJsonObject {{u"detail"_s, text}});
    return r;
}

Refusal Refusal::lines(int status, const QByteArray &text)
{
    Refusal r;
    r.status = status;
    r.body = text;
    r.contentType = "text/plain; charset=UTF-8";
    return r;
}

namespace body {

namespace {
// Does not return, so a reader may go on after the call as if its check had passed. Both texts go
// in with a single arg() call, which leaves a "%2" inside the key as it is.
[[noreturn]] void refuse(const QString &key, const char *what)
{
    throw Refusal::detail(400, u"\"%1\" must be %2"_s.arg(key, QLatin1StringView(what)));
}

QJsonValue present(const QJsonObject &object, const QString &key, const char *what)
{
    // value() gives Undefined for a missing key, so a missing key and an explicit null end in the
    // same refusal.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        refuse(key, what);
    return value;
}
} // namespace

QJsonObject parse(const QByteArray &bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON that is an array, such as [1], is refused too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw Refusal::detail(400, u"the body must be a JSON object"_s);
    return document.object();
}

QString text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key, "a text");
    if (!value.isString())
        refuse(key, "a text");
    return value.toString();
}

qint64 integer(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key, "an integer");
    const double d = value.toDouble();
    if (!value.isDouble() || d != std::floor(d))
        refuse(key, "an integer");
    return static_cast<qint64>(d);
}

double number(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key, "a number");
    if (!value.isDouble())
        refuse(key, "a number");
    return value.toDouble();
}

bool flag(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key, "true or false");
    if (!value.isBool())
        refuse(key, "true or false");
    return value.toBool();
}

QJsonObject object(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = present(object, key, "an object");
    if (!value.isObject())
        refuse(key, "an object");
    return value.toObject();
}

std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    // Absent and null give nullopt, but a value of another type still ends in the refusal of
    // text().
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return text(object, key);
}

std::optional<bool> optionalFlag(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return flag(object, key);
}

} // namespace body

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString rowTime(const QDateTime &time)
{
    return time.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString dayFirstTime(const QDateTime &time)
{
    return time.toString(u"dd-MM-yyyy HH:mm"_s);
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

double cents(double value)
{
    // Example: 0.125 becomes 12.5, rounds to 13 and gives 0.13.
    return std::round(value * 100.0) / 100.0;
}

} // namespace quelby::standin

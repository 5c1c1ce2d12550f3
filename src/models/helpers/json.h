#pragma once

// JSON values as records see them. Qt's QJsonValue turns a whole real such as
// 1.0 into the integer 1, which would let a real pass as an integer; the CBOR
// value types keep integer and real apart (and keep key order), so records read
// and write these, and the JSON text goes through the parser and writer below.

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonObject>
#include <QString>

#include "models/helpers/model_error.h"

namespace quelby {

using JsonValue = QCborValue;
using JsonObject = QCborMap;
using JsonArray = QCborArray;

namespace json {

// A document whose values would take many times the memory of its text
// (millions of empty containers or of small numbers, say) is refused while
// it is read, before those values are made.
class TooCostly : public ModelError
{
public:
    using ModelError::ModelError;
};

// Parses JSON text; a number written with a fraction or exponent is a real,
// otherwise an integer. Throws ModelError on malformed text, TooCostly on a
// document whose values would pass kMaxValueBytes + kMaxValueFactor times
// the text read so far.
inline constexpr qsizetype kMaxValueBytes = 16 * 1024 * 1024;
inline constexpr qsizetype kMaxValueFactor = 4;
JsonValue parse(const QByteArray &text);
JsonObject parseObject(const QByteArray &text);
// The same, taking the text: of a large text that no other QByteArray
// shares, the part already read is given back to the system while the rest
// is read, so that a large answer is never held whole as text and as values.
JsonValue parse(QByteArray &&text);
JsonObject parseObject(QByteArray &&text);
// Writes compact JSON text, keys in insertion order; reals always carry a
// fraction or exponent so they read back as reals.
QByteArray serialize(const JsonValue &value);
inline QByteArray serialize(const JsonObject &object)
{
    return serialize(JsonValue(object));
}
inline QByteArray serialize(const JsonArray &array)
{
    return serialize(JsonValue(array));
}

// Conversions at the edges where Qt's JSON types are expected.
QJsonObject toQJson(const JsonObject &object);
JsonObject fromQJson(const QJsonObject &object);

bool isNullish(const JsonValue &value); // absent (undefined) or null

// Strict readers of one present, non-null value; `key` names the field in the
// error. Each throws ModelError on a value of another JSON type.
QString toText(const JsonValue &value, const QString &key);
qint64 toInteger(const JsonValue &value, const QString &key);
double toReal(const JsonValue &value, const QString &key);
bool toStrictBool(const JsonValue &value, const QString &key);
JsonObject toObject(const JsonValue &value, const QString &key);
JsonArray toArray(const JsonValue &value, const QString &key);

} // namespace json
} // namespace quelby

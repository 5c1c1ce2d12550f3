#pragma once

#include "models/helpers/json.h"

namespace quelby::test {

// JSON text as the record writers give it (compact, keys in the given order,
// reals with a fraction), so a written record can be compared with text
// typed in a test.
inline QByteArray canonicalJson(const QByteArray &text)
{
    return json::serialize(json::parseObject(text));
}

// Reads the text as record R and gives what R writes back.
template <class R> QByteArray rewrittenJson(const QByteArray &text)
{
    return json::serialize(R::fromJson(json::parseObject(text)).toJson());
}

} // namespace quelby::test

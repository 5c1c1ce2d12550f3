#pragma once

#include <QString>

namespace quelby {

// The request methods of the server API; the endpoints use only get and post.
enum class HttpMethod { get, post, put, delete_ };

// The method's name as log lines show it: "get", "post", "put", "delete".
inline QString httpMethodName(HttpMethod method)
{
    switch (method) {
    case HttpMethod::get:
        return QStringLiteral("get");
    case HttpMethod::post:
        return QStringLiteral("post");
    case HttpMethod::put:
        return QStringLiteral("put");
    case HttpMethod::delete_:
        return QStringLiteral("delete");
    }
    return {};
}

} // namespace quelby

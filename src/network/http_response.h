#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace quelby {

// One answer of the server as it arrived: status, headers and the body bytes
// (already decoded when the server sent them gzip-compressed).
struct HttpResponse
{
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of the first header of that name (case-insensitive), or empty.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

} // namespace quelby

#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <chrono>

class QNetworkReply;

namespace quelby {

// How a bounded read of an answer ended.
struct BoundedRead
{
    enum class End { finished, tooLarge, timedOut };
    End end = End::finished;
    QByteArray body; // what arrived, when finished
};

// Reads a reply to its end, for at most `timeout` in all, whether or not
// bytes keep arriving. The transport keeps at most kReadBufferBytes ahead of
// this reader, and the exchange is cut off once the body passes `maxBytes`
// (announced or received): a server that sends without end fills neither the
// memory nor the window's event queue. The caller keeps the reply; on
// tooLarge and timedOut it has been aborted.
QCoro::Task<BoundedRead> readBounded(
    QNetworkReply *reply, qsizetype maxBytes, std::chrono::milliseconds timeout);

// Bytes the transport may hold for a reply before the reader takes them.
inline constexpr qint64 kReadBufferBytes = 256 * 1024;

} // namespace quelby

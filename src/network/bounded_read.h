#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QPointer>

#include <chrono>

class QNetworkAccessManager;
class QNetworkRequest;

namespace quelby {

// How a bounded read of an answer ended.
struct BoundedRead
{
    enum class End {
        finished,
        tooLarge,
        timedOut,
        gone, // the reply was deleted before its end (its client went away)
    };
    End end = End::finished;
    QByteArray body; // what arrived, when finished
};

// Reads a reply to its end, for at most `timeout` in all, whether or not
// bytes keep arriving, and whatever the method and framing. The transport
// keeps at most kReadBufferBytes ahead of this reader, and the exchange is
// cut off once the body passes `maxBytes` (announced or received): a server
// that sends without end fills neither the memory nor the window's event
// queue. Bytes are taken on every signal of the reply and on a short timer
// besides, in slices that leave the window its frames. The caller keeps the
// reply; on tooLarge and timedOut it has been aborted. On gone, the reply no
// longer exists: the caller must not touch it.
QCoro::Task<BoundedRead> readBounded(
    QNetworkReply *reply, qsizetype maxBytes, std::chrono::milliseconds timeout);

// Bytes the transport may hold for a reply before the reader takes them.
inline constexpr qint64 kReadBufferBytes = 256 * 1024;

// Owns a reply for one exchange: deletes it later when the exchange's frame
// ends, unless its client has deleted it first.
class ReplyOwner
{
public:
    explicit ReplyOwner(QNetworkReply *reply)
        : _reply(reply)
    { }
    ~ReplyOwner();
    ReplyOwner(const ReplyOwner &) = delete;
    ReplyOwner &operator=(const ReplyOwner &) = delete;

    // Null once the reply has been deleted by someone else.
    QNetworkReply *get() const { return _reply.data(); }

private:
    QPointer<QNetworkReply> _reply;
};

// How a fetch outside the server's API (a menu picture, a map) ended.
struct BoundedFetch
{
    BoundedRead::End end = BoundedRead::End::finished;
    int status = 0; // the HTTP status, 0 when none arrived
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body; // when finished

    // A complete 2xx answer.
    bool ok() const
    {
        return end == BoundedRead::End::finished && error == QNetworkReply::NoError && status >= 200
            && status <= 299;
    }
};

// Gets `request` over `client` through readBounded. A redirect is never
// followed: it would carry the request's address and key to whatever host
// it names; it ends as its 3xx status. The answer is asked for, and read,
// as it is sent, never inflated by the transport.
QCoro::Task<BoundedFetch> fetchBounded(QNetworkAccessManager &client, QNetworkRequest request,
    qsizetype maxBytes, std::chrono::milliseconds timeout);

} // namespace quelby

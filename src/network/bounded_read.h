#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QUrl>

#include <chrono>

namespace quelby {

class TransferSet;

// How a bounded read of an answer ended.
struct BoundedRead
{
    enum class End {
        finished,
        tooLarge,
        timedOut,
        gone, // cancelled before its end (its client went away)
    };
    End end = End::finished;
    QByteArray body; // what arrived, when finished
};

// How a fetch outside the server's API (a menu picture, a map) ended.
struct BoundedFetch
{
    BoundedRead::End end = BoundedRead::End::finished;
    int status = 0; // the HTTP status, 0 when none arrived
    QNetworkReply::NetworkError error = QNetworkReply::NoError; // the transport's failure, if any
    QByteArray body; // when finished

    // A complete 2xx answer.
    bool ok() const
    {
        return end == BoundedRead::End::finished && error == QNetworkReply::NoError && status >= 200
            && status <= 299;
    }
};

// Gets `url` without any header of the application, for at most `timeout`
// in all, whatever the pace of the bytes, and never past `maxBytes` of body
// (announced or received). A redirect is never followed: it would carry the
// request's address and key to whatever host it names; it ends as its 3xx
// status. The answer is asked for, and read, as it is sent, never inflated.
// With `owner`, the fetch ends as gone when the owner is destroyed first;
// the owner is not touched after the fetch has started.
QCoro::Task<BoundedFetch> fetchBounded(
    QUrl url, qsizetype maxBytes, std::chrono::milliseconds timeout, TransferSet *owner = nullptr);

} // namespace quelby

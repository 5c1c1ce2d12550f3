/*
 * Runs one fetch through the libcurl transport under a byte and a time bound, then restates its
 * HttpAnswer as a BoundedFetch. One mapping gives how the fetch ended, the other a Qt error code,
 * and callers need both to tell a success from a failure.
 */
#include "network/bounded_read.h"

#include "network/http_transport.h"

#include <memory>
#include <utility>

namespace quelby {

namespace {

// The transport's failure as the fetch's callers have always read it.
QNetworkReply::NetworkError fetchErrorOf(const HttpAnswer &answer)
{
    switch (answer.end) {
    case HttpAnswer::End::answered:
        return QNetworkReply::NoError;
    case HttpAnswer::End::cancelled:
        return QNetworkReply::OperationCanceledError;
    case HttpAnswer::End::tooLarge:
        // Shares its code with a cancellation; only the fetch's `end` tells the two apart.
        return QNetworkReply::OperationCanceledError;
    case HttpAnswer::End::timedOut:
        return QNetworkReply::TimeoutError;
    case HttpAnswer::End::failed:
        break;
    }
    // A refused connection is a socket error and gives UnknownNetworkError; an answer whose head
    // is too long is not, and gives ProtocolFailure.
    return answer.isSocketError() ? QNetworkReply::UnknownNetworkError : QNetworkReply::ProtocolFailure;
}

// A failed exchange also counts as finished, so `finished` alone proves nothing: the error beside
// it must be NoError.
BoundedRead::End fetchEndOf(HttpAnswer::End end)
{
    switch (end) {
    case HttpAnswer::End::answered:
    case HttpAnswer::End::failed:
        break;
    case HttpAnswer::End::tooLarge:
        return BoundedRead::End::tooLarge;
    case HttpAnswer::End::timedOut:
        return BoundedRead::End::timedOut;
    case HttpAnswer::End::cancelled:
        return BoundedRead::End::gone;
    }
    return BoundedRead::End::finished;
}

} // namespace

QCoro::Task<BoundedFetch> fetchBounded(
    QUrl url, qsizetype maxBytes, std::chrono::milliseconds timeout, TransferSet *owner)
{
    HttpRequest request;
    request.url = std::move(url);
    // The transport inflates nothing behind the bound: an answer comes as sent.
    request.addHeader("Accept-Encoding", "identity");
    request.maxBytes = maxBytes;
    request.timeout = timeout;
    std::shared_ptr<HttpTransfer> transfer = HttpTransfer::start(std::move(request));
    if (owner)
        owner->add(transfer);
    QCoro::Task<HttpAnswer> finishing = HttpTransfer::finish(std::move(transfer));
    HttpAnswer answer = co_await std::move(finishing);
    BoundedFetch fetched;
    fetched.end = fetchEndOf(answer.end);
    // A 404 comes back as finished with NoError; its status alone makes ok() false.
    fetched.status = answer.status;
    fetched.error = fetchErrorOf(answer);
    if (answer.answered())
        fetched.body = std::move(answer.body);
    co_return fetched;
}

} // namespace quelby

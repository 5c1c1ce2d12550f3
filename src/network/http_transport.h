#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <vector>

namespace quelby {

// One request to anything outside the process.
struct HttpRequest
{
    enum class Method { get, post, put, delete_ };
    Method method = Method::get;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers; // sent as given, nothing added but the transport's own
    QByteArray body; // sent with post and put
    // Whether the body may be handed to the server a second time. The
    // transport sends a request again by itself when a kept-alive connection
    // turns out closed before any answer; a body that may not be repeated is
    // given out once, and such a request then fails instead.
    bool bodyRepeatable = true;
    qsizetype maxBytes = 0; // the answer's body is never read past this
    std::chrono::milliseconds timeout {15000}; // the whole exchange, from the start

    void addHeader(QByteArray name, QByteArray value)
    {
        headers.append(qMakePair(std::move(name), std::move(value)));
    }
};

// How one exchange ended.
struct HttpAnswer
{
    enum class End {
        answered, // a whole answer arrived, whatever its status
        tooLarge, // the body (announced or received) or the head passed its bound
        timedOut,
        failed, // the transport failed: see `code`
        cancelled,
    };
    End end = End::failed;
    int code = 0; // the transport's result (a CURLcode)
    QString error; // the transport's description of a failure, for the log
    int status = 0; // the HTTP status of the answer, 0 when none arrived
    QByteArray reason; // its reason phrase
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body; // as sent: nothing is inflated
    qint64 bodyBytesGiven = 0; // how much of the request's body went to the connection

    bool answered() const { return end == End::answered; }
    // No byte of the request can have reached the server (no connection was
    // ever made, or its TLS handshake failed).
    bool neverConnected() const;
    // The failure is the connection's (refused, not found, reset, closed
    // early, the handshake): the server may be unreachable from here.
    bool isSocketError() const;
    // The exchange was cut off by the transport's own time-out.
    bool isTimeout() const { return end == End::timedOut; }
};

class HttpTransfer;

// Ends every transfer added to it when it is destroyed: a client that owns
// its requests ends them with itself, and their callers learn they were
// cancelled.
class TransferSet
{
public:
    TransferSet() = default;
    ~TransferSet() { cancelAll(); }
    TransferSet(const TransferSet &) = delete;
    TransferSet &operator=(const TransferSet &) = delete;

    void add(const std::shared_ptr<HttpTransfer> &transfer);
    void cancelAll();

private:
    std::vector<std::weak_ptr<HttpTransfer>> _transfers;
};

// One exchange on the process's transport: libcurl driven by a thread of its
// own, which reads every socket, checks every bound between two reads and
// keeps the connections for reuse. Nothing of an exchange runs on the
// caller's thread but its end, which resumes the awaiting coroutine there.
class HttpTransfer
{
public:
    // Starts the exchange at once on the transport's thread.
    static std::shared_ptr<HttpTransfer> start(HttpRequest request);
    // Awaits the end of a started exchange, on the caller's thread. Should
    // the awaiting frame be destroyed first, the transfer is cancelled.
    static QCoro::Task<HttpAnswer> finish(std::shared_ptr<HttpTransfer> transfer);
    // Both: starts and awaits one exchange.
    static QCoro::Task<HttpAnswer> exchange(HttpRequest request);

    // Ends the exchange as cancelled unless it has ended already. Safe from
    // any thread, at any time.
    void cancel();

    // The certificates (PEM) trusted instead of the system's store, for tests
    // with a stand-in of their own; empty restores the system's store.
    static void setTrustedCertificates(QByteArray pem);
    // The longest answer head (status line and headers) read.
    static constexpr qsizetype kMaxHeadBytes = 256 * 1024;

    struct State; // shared with the transport's thread
    explicit HttpTransfer(std::shared_ptr<State> state);

private:
    std::shared_ptr<State> _state;
};

} // namespace quelby

#pragma once

#include "models/helpers/json.h"
#include "network/http_method.h"
#include "network/http_response.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quelby {

// Whether a request may be sent a second time, on the direct host, when the
// load-balanced host failed after the request may already have reached it. A
// request that never left (connection refused, host not found, TLS handshake
// failed) is always sent again.
enum class Idempotency {
    byMethod, // get, put and delete may be repeated, post may not
    idempotent, // the server treats a repeat as the same call (reads, upserts)
    notIdempotent, // a repeat could act twice (payments, refunds, additions)
};

// How one request is sent, e.g. RequestOptions().withBody(json).withTimeout(2).
struct RequestOptions
{
    static constexpr int kDefaultTimeoutSecs = 15;

    QByteArray body; // JSON text, sent with post only
    int timeout = kDefaultTimeoutSecs; // whole seconds for the whole exchange
    Idempotency idempotency = Idempotency::byMethod;
    bool answerCarriesToken = false; // the answer is never written to the log
    bool pathHasPersonalData = false; // logs show the address without its last segment
    qsizetype maxAnswerBytes = 0; // the answer's bound; 0 for Network::kMaxAnswerBytes

    RequestOptions withBody(QByteArray json) const
    {
        RequestOptions o = *this;
        o.body = std::move(json);
        return o;
    }
    RequestOptions withTimeout(int seconds) const
    {
        RequestOptions o = *this;
        o.timeout = seconds;
        return o;
    }
    RequestOptions withIdempotency(Idempotency value) const
    {
        RequestOptions o = *this;
        o.idempotency = value;
        return o;
    }
    RequestOptions withAnswerCarryingToken() const
    {
        RequestOptions o = *this;
        o.answerCarriesToken = true;
        return o;
    }
    RequestOptions withMaxAnswerBytes(qsizetype bytes) const
    {
        RequestOptions o = *this;
        o.maxAnswerBytes = bytes;
        return o;
    }
    RequestOptions withPersonalDataInPath() const
    {
        RequestOptions o = *this;
        o.pathHasPersonalData = true;
        return o;
    }
};

// The one way to the server. Every request goes to the current base address
// (ServerUrl), carries the fixed header set and, when asked, the session's
// bearer token, must be answered completely within its time-out, and fails
// only with NetworkException (or, for a 2xx answer to a read that is no JSON
// object, with the JSON reader's error). A failure says whether the server
// may have acted (`mayHaveArrived`): no answer, a time-out, a connection lost
// after sending, a gateway's 502 or 504, and an unreadable 2xx answer to a
// change; only the server's readable answer is a success or a refusal.
class Network
{
public:
    // No answer is read beyond this many bytes, as received or once
    // inflated: many times the largest settings download a restaurant has,
    // small enough that a broken or hostile server cannot exhaust the memory.
    static constexpr qsizetype kMaxAnswerBytes = 32 * 1024 * 1024;
    // The settings download's own bound: the one answer that carries a whole
    // restaurant (every customer with their addresses, every menu entry). A
    // customer takes about 550 bytes of it and a menu entry about 850, so
    // 200,000 customers and 20,000 menu entries come to about 130 MB; this
    // leaves half as much again. Parsed, such an answer stays within three
    // times its size.
    static constexpr qsizetype kMaxSettingsAnswerBytes = 192 * 1024 * 1024;
    // Answers from this size up are inflated and parsed on a worker thread.
    static constexpr qsizetype kOffThreadBytes = 256 * 1024;
    // How much of an error answer's body details and log lines keep.
    static constexpr qsizetype kMaxBodyExcerpt = 2048;

    // The stored session's token, or none when no session is stored. Set once
    // at start-up by whoever owns the session; until then there is none.
    using SessionTokenSource = std::function<std::optional<QString>()>;
    // Resolves a host name to its addresses (empty when it cannot).
    using HostResolver = std::function<QCoro::Task<QList<QHostAddress>>(QString host)>;

    static void setSessionTokenSource(SessionTokenSource source);
    // The resolver of checkInternetConnection; null restores the system's.
    static void setHostResolver(HostResolver resolver);
    // The server requests under way now (on the GUI thread), so that a
    // window can be taken down once nothing will answer into it.
    static int requestsInFlight();
    // How long one second of a request's time-out lasts. Tests shorten it to
    // see a time-out of the full default length without waiting for it;
    // the application never changes it.
    static void setTimeoutSecond(std::chrono::milliseconds length);
    // How long a time-out of `seconds` lasts.
    static std::chrono::milliseconds timeoutLength(int seconds);

    // Sends a request and returns the answer's JSON object.
    static QCoro::Task<JsonObject> sendRequest(
        HttpMethod method, QString path, bool auth, RequestOptions options = {});
    // A get without the token, returning the answer as it came, whatever its status.
    static QCoro::Task<HttpResponse> rawRequest(QString path);
    // Uploads a file gzip-compressed as the form field "file", named name + ".gz".
    static QCoro::Task<JsonObject> sendFile(
        QString path, QString file, QString name, bool auth, Idempotency idempotency = Idempotency::byMethod);

    // The answer rules: a 2xx answer's JSON object, or the NetworkException of
    // any other status.
    // The body is handed to the parser: pass the response by move when it is
    // no longer needed.
    static JsonObject getResult(HttpResponse response, bool logAnswer = true);
    // The body as text, by the character set of its Content-Type (UTF-8 when
    // none is named, JSON's own encoding).
    static QString decodeBody(const HttpResponse &response);

    static QString getFullUrl(const QString &path);
    // A value placed in a URL path, percent-encoded as exactly one segment.
    // Throws NetworkException for "." and "..", which no encoding keeps
    // from being read as steps in the path.
    static QString pathSegment(const QString &value);
    // The start of an answer body as details and log lines show it: at most
    // kMaxBodyExcerpt characters, with the size of the rest.
    static QString bodyExcerpt(const QString &body);

    // True when one of the probe hosts resolves (or is a literal address).
    static QCoro::Task<bool> checkInternetConnection();
    // The probe hosts: a setting beside the server addresses, the compiled
    // public names unless QUELBY_PROBE_HOSTS (comma-separated) names others.
    static QStringList probeHosts();
};

} // namespace quelby

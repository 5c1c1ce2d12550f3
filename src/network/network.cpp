#include "network/network.h"

#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "network/gzip.h"
#include "network/http_transport.h"
#include "network/network_exception_msg.h"
#include "network/server_url.h"

#include <QFile>
#include <QHostInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>

namespace quelby {

namespace {

enum class Failure { none, timeout, socket, other, tooLarge };

struct Attempt
{
    Failure failure = Failure::none;
    bool mayHaveArrived = true; // the server may have received the request
    QString error; // the transport's description of the failure
    HttpResponse response;
};

struct Exchange
{
    QString method; // the method's name in log lines; empty for the file upload
    bool auth = false;
    bool json = true; // the request carries the JSON content type
    int timeoutSecs = RequestOptions::kDefaultTimeoutSecs;
    bool repeatable = false; // may be repeated after it may have reached the server
    bool pathHasPersonalData = false;
    qsizetype maxAnswerBytes = Network::kMaxAnswerBytes;
    HttpRequest::Method verb = HttpRequest::Method::get;
    QByteArray body; // with post
    QByteArray contentType; // of a body that is no JSON
};

Network::SessionTokenSource &tokenSource()
{
    static Network::SessionTokenSource source;
    return source;
}

Network::HostResolver &hostResolver()
{
    static Network::HostResolver resolver;
    return resolver;
}

NetworkException failureOf(int code, const QString &details)
{
    return NetworkException(code, details, NetworkExceptionMsg::getMsg(code).message);
}

bool isGzip(const QByteArray &contentEncoding)
{
    const QList<QByteArray> codings = contentEncoding.split(',');
    for (const QByteArray &coding : codings) {
        const QByteArray name = coding.trimmed().toLower();
        if (name == "gzip" || name == "x-gzip")
            return true;
    }
    return false;
}

QString tooLargeText(qsizetype maxBytes)
{
    return QStringLiteral("Answer too large: more than %1 bytes").arg(maxBytes);
}

// Decodes a gzip-encoded answer. Its inflated size is unknown until it is
// inflated, and a few kilobytes can become hundreds of megabytes: only what
// inflates to a small answer is decoded here; anything larger is decoded
// again, whole, on a worker thread, so that the window keeps answering.
QCoro::Task<gzip::Inflated> inflateAnswer(QByteArray body, qsizetype maxBytes)
{
    if (body.size() < Network::kOffThreadBytes) {
        gzip::Inflated small = gzip::decompress(body, Network::kOffThreadBytes);
        if (small.status != gzip::Inflated::Status::tooLarge)
            co_return small;
    }
    // Named, never a temporary of the co_await: GCC 12 can destroy those twice.
    QFuture<std::shared_ptr<gzip::Inflated>> inflating
        = QtConcurrent::run([body = std::move(body), maxBytes] {
              return std::make_shared<gzip::Inflated>(gzip::decompress(body, maxBytes));
          });
    const std::shared_ptr<gzip::Inflated> inflated = co_await inflating;
    co_return std::move(*inflated);
}

std::chrono::milliseconds &timeoutSecond()
{
    static std::chrono::milliseconds length {1000};
    return length;
}

// Sends one attempt, which ends within `timeoutSecs` in all, and sorts out
// how it ended; the answer is read within its size bound.
QCoro::Task<Attempt> settleAttempt(HttpRequest request, int timeoutSecs)
{
    const qsizetype maxBytes = request.maxBytes;
    QCoro::Task<HttpAnswer> exchanging = HttpTransfer::exchange(std::move(request));
    HttpAnswer answer = co_await std::move(exchanging);
    Attempt attempt;
    switch (answer.end) {
    case HttpAnswer::End::answered:
        break;
    case HttpAnswer::End::cancelled:
        // Only the end of the process cancels a request of the server's.
        attempt.failure = Failure::other;
        attempt.error = answer.error;
        co_return attempt;
    case HttpAnswer::End::tooLarge:
        attempt.failure = Failure::tooLarge;
        attempt.error = tooLargeText(maxBytes);
        co_return attempt;
    case HttpAnswer::End::timedOut:
        attempt.failure = Failure::timeout;
        attempt.error = QStringLiteral("no complete answer within %1 s").arg(timeoutSecs);
        co_return attempt;
    case HttpAnswer::End::failed:
        attempt.failure = answer.isSocketError() ? Failure::socket : Failure::other;
        attempt.mayHaveArrived = !answer.neverConnected();
        attempt.error = answer.error;
        co_return attempt;
    }
    // Any status is an answer (a 407 too: no proxy stands between), and
    // the answer rules judge it.
    attempt.response.statusCode = answer.status;
    attempt.response.headers = std::move(answer.headers);
    attempt.response.body = std::move(answer.body);
    // Asked for in gzip, and inflated here within the bound; bytes without
    // the gzip signature are taken as they are.
    if (isGzip(attempt.response.header("Content-Encoding")) && attempt.response.body.startsWith("\x1f\x8b")) {
        auto inflating = inflateAnswer(std::move(attempt.response.body), maxBytes);
        gzip::Inflated plain = co_await std::move(inflating);
        attempt.response.body.clear();
        if (plain.status == gzip::Inflated::Status::tooLarge) {
            attempt.failure = Failure::tooLarge;
            attempt.error = tooLargeText(maxBytes) + QStringLiteral(" once inflated");
            co_return attempt;
        }
        if (plain.status != gzip::Inflated::Status::ok) {
            attempt.failure = Failure::other;
            attempt.error = QStringLiteral("the gzip-encoded answer cannot be decoded");
            co_return attempt;
        }
        attempt.response.body = std::move(plain.data);
    }
    co_return attempt;
}

HttpRequest makeRequest(const QString &address, const std::optional<QString> &token, const Exchange &how)
{
    HttpRequest request;
    request.url = QUrl(address);
    request.method = how.verb;
    if (how.json)
        request.addHeader("Content-Type", "application/json; charset=UTF-8");
    else if (!how.contentType.isEmpty())
        request.addHeader("Content-Type", how.contentType);
    request.addHeader("Accept-Language", QLocale::system().name().toUtf8());
    request.addHeader("Accept-Encoding", "gzip");
    if (token)
        request.addHeader("Authorization", "Bearer " + token->toUtf8());
    // Only the headers above: no cookies kept from earlier answers, no
    // credentials kept from earlier exchanges, and a redirect is never
    // followed (it would carry the bearer token to another host and turn a
    // post into a get of another address): the 3xx answer fails by the
    // answer rules.
    request.body = how.body;
    // A request that must not act twice is never sent twice by the transport.
    request.bodyRepeatable = how.repeatable;
    request.maxBytes = how.maxAnswerBytes;
    request.timeout = Network::timeoutLength(how.timeoutSecs);
    return request;
}

QString addressForLog(const QString &address, bool pathHasPersonalData)
{
    if (!pathHasPersonalData)
        return address;
    const QUrl url(address);
    QString path = url.path();
    path.truncate(path.lastIndexOf(u'/') + 1);
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString() + path + QStringLiteral("***");
}

std::optional<QString> currentToken()
{
    const Network::SessionTokenSource &source = tokenSource();
    return source ? source() : std::nullopt;
}

// Sends one request with the host switch: a time-out or connection failure on
// the load-balanced host moves to the direct host and, when the request cannot
// act twice, repeats it there once.
int inFlight = 0;

QCoro::Task<HttpResponse> exchange(QString path, Exchange how)
{
    ++inFlight;
    const auto done = qScopeGuard([] { --inFlight; });
    std::optional<QString> token;
    if (how.auth) {
        token = currentToken();
        if (!token)
            throw failureOf(401, QStringLiteral("No session available"));
    }
    // Whether any attempt may have reached the server: the caller learns
    // that what it asked may have been done although no answer says so.
    bool mayHaveArrived = false;
    for (bool repeated = false;; repeated = true) {
        const QString address = Network::getFullUrl(path);
        const bool onBalancer = ServerUrl::useBalancer();
        Attempt attempt = co_await settleAttempt(makeRequest(address, token, how), how.timeoutSecs);
        if (attempt.failure == Failure::none)
            co_return std::move(attempt.response);

        if (attempt.failure == Failure::tooLarge) {
            const QString text
                = attempt.error + QStringLiteral(" from ") + addressForLog(address, how.pathHasPersonalData);
            loge(QStringLiteral("Network: answer refused"), text);
            // The server answered: it had the request.
            NetworkException failure = failureOf(NetworkExceptionMsg::answerTooLarge.code, text);
            failure.mayHaveArrived = true;
            throw failure;
        }
        mayHaveArrived = mayHaveArrived || attempt.mayHaveArrived;
        const QString kind = attempt.failure == Failure::timeout ? QStringLiteral("TimeoutException")
            : attempt.failure == Failure::socket                 ? QStringLiteral("SocketException")
                                                                 : QStringLiteral("Error");
        const QString text = kind + QStringLiteral(" while sending network request ")
            + (how.method.isEmpty() ? QString() : how.method + u' ')
            + addressForLog(address, how.pathHasPersonalData);
        loge(text, attempt.error);
        // A request sent before the server address setting changed says
        // nothing of the host now configured: it neither switches nor repeats.
        // One that failed together with another, which has already moved to
        // the direct host, still repeats its own request there once.
        const bool sameHost = ServerUrl::balancerUrl() + path == address;
        if (attempt.failure != Failure::other && onBalancer && !repeated && sameHost) {
            if (ServerUrl::useBalancer())
                ServerUrl::switchBalancer();
            if (how.repeatable || !attempt.mayHaveArrived)
                continue;
            logi(QStringLiteral(
                "Network: not repeated on the direct host, the request may have reached the server"));
        }
        NetworkException failure = failureOf(500, text);
        failure.mayHaveArrived = mayHaveArrived;
        throw failure;
    }
}

bool repeatable(Idempotency idempotency, HttpMethod method)
{
    switch (idempotency) {
    case Idempotency::idempotent:
        return true;
    case Idempotency::notIdempotent:
        return false;
    case Idempotency::byMethod:
        break;
    }
    return method != HttpMethod::post;
}

QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> params = contentType.split(';');
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QByteArray param = params.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.toLower();
    }
    return {};
}

// UTF-8 is JSON's own encoding, taken when the answer names none.
bool isUtf8(const QByteArray &charset)
{
    return charset.isEmpty() || charset == "utf-8" || charset == "utf8";
}

bool isLatin1(const QByteArray &charset)
{
    return charset == "iso-8859-1" || charset == "latin1" || charset == "latin-1" || charset == "us-ascii"
        || charset == "ascii";
}

// A body in another character set, in UTF-8 for the parser: decoded a piece at
// a time, so that the answer is never held whole as UTF-16 text beside its
// bytes and its UTF-8 form. The body is consumed. One of an unknown character
// set is taken as UTF-8.
QByteArray utf8Of(QByteArray body, const QByteArray &charset)
{
    QStringDecoder decoder
        = isLatin1(charset) ? QStringDecoder(QStringConverter::Latin1) : QStringDecoder(charset.constData());
    if (!decoder.isValid())
        return body;
    constexpr qsizetype kPiece = 1024 * 1024;
    QByteArray out;
    out.reserve(body.size() + body.size() / 8);
    for (qsizetype at = 0; at < body.size(); at += kPiece)
        out += QString(
            decoder.decode(QByteArrayView(body.constData() + at, std::min(kPiece, body.size() - at))))
                   .toUtf8();
    // The bytes as they came go now: a parameter lives until the end of the
    // caller's whole expression, here the parse of what is returned, and
    // would be held beside the text and its values.
    body = QByteArray();
    return out;
}

// The answer rules; a large body is parsed on a worker thread.
QCoro::Task<JsonObject> readResult(HttpResponse response, bool logAnswer)
{
    if (response.body.size() < Network::kOffThreadBytes)
        co_return Network::getResult(std::move(response), logAnswer);
    struct Outcome
    {
        JsonObject answer;
        std::exception_ptr failure;
    };
    // By pointer, and moved out: a copy of the answer left in the future's
    // result would share its values, and a later change would copy them all.
    QFuture<std::shared_ptr<Outcome>> reading
        = QtConcurrent::run([response = std::move(response), logAnswer]() mutable {
              auto out = std::make_shared<Outcome>();
              try {
                  out->answer = Network::getResult(std::move(response), logAnswer);
              } catch (...) {
                  out->failure = std::current_exception();
              }
              return out;
          });
    const std::shared_ptr<Outcome> outcome = co_await reading;
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    // Swapped out, not moved: Qt's CBOR map has no move constructor, and a
    // "moved" copy would leave the future's result sharing the whole answer
    // until the future goes, so that the window's thread, not the worker
    // that turns the answer into records, would be the one to free it.
    JsonObject answer;
    answer.swap(outcome->answer);
    co_return answer;
}

// The answer rules for a request of its kind. A change the server may not
// see twice (`repeatable` false) that was answered 2xx has been carried out
// whatever its body holds: a body that cannot be read (a gateway's page, an
// answer cut short) tells nothing of the outcome, so the caller learns that
// it may have happened, never a parser's message, and never repeats it
// blindly. A read, or a post a repeat cannot harm, keeps the plain error.
QCoro::Task<JsonObject> readAnswer(HttpResponse response, bool logAnswer, bool repeatable)
{
    const int status = response.statusCode;
    QCoro::Task<JsonObject> reading = readResult(std::move(response), logAnswer);
    try {
        co_return co_await std::move(reading);
    } catch (const NetworkException &) {
        throw;
    } catch (const ModelError &e) {
        if (repeatable)
            throw;
        NetworkException failure = failureOf(500,
            QStringLiteral("The answer (HTTP %1) could not be read: %2")
                .arg(status)
                .arg(QString::fromUtf8(e.what())));
        failure.mayHaveArrived = true;
        loge(QStringLiteral("Network: unreadable answer to a change"), failure.details);
        throw failure;
    }
}

QCoro::Task<QList<QHostAddress>> systemResolve(QString host)
{
    // Named, never a temporary of the co_await: GCC 12 destroyed the lambda
    // twice there, which dropped one reference of the name too many; the name
    // was then freed under the probe's list and the heap broke, aborting the
    // program when it ended.
    QFuture<QHostInfo> looking = QtConcurrent::run([host] { return QHostInfo::fromName(host); });
    const QHostInfo info = co_await looking;
    co_return info.addresses();
}

} // namespace

void Network::setSessionTokenSource(SessionTokenSource source)
{
    tokenSource() = std::move(source);
}

void Network::setHostResolver(HostResolver resolver)
{
    hostResolver() = std::move(resolver);
}

int Network::requestsInFlight()
{
    return inFlight;
}

void Network::setTimeoutSecond(std::chrono::milliseconds length)
{
    timeoutSecond() = length;
}

std::chrono::milliseconds Network::timeoutLength(int seconds)
{
    return seconds * timeoutSecond();
}

QCoro::Task<JsonObject> Network::sendRequest(
    HttpMethod method, QString path, bool auth, RequestOptions options)
{
    Exchange how;
    how.method = httpMethodName(method);
    how.auth = auth;
    how.timeoutSecs = options.timeout;
    how.repeatable = repeatable(options.idempotency, method);
    how.pathHasPersonalData = options.pathHasPersonalData;
    if (options.maxAnswerBytes > 0)
        how.maxAnswerBytes = options.maxAnswerBytes;
    switch (method) {
    case HttpMethod::get:
        how.verb = HttpRequest::Method::get;
        break;
    case HttpMethod::post:
        how.verb = HttpRequest::Method::post;
        how.body = options.body;
        break;
    case HttpMethod::put:
        how.verb = HttpRequest::Method::put;
        break;
    case HttpMethod::delete_:
        how.verb = HttpRequest::Method::delete_;
        break;
    }
    const bool repeatableHow = how.repeatable;
    HttpResponse response = co_await exchange(std::move(path), std::move(how));
    QCoro::Task<JsonObject> reading
        = readAnswer(std::move(response), !options.answerCarriesToken, repeatableHow);
    co_return co_await std::move(reading);
}

QCoro::Task<HttpResponse> Network::rawRequest(QString path)
{
    Exchange how;
    how.method = httpMethodName(HttpMethod::get);
    how.repeatable = true;
    co_return co_await exchange(std::move(path), std::move(how));
}

QCoro::Task<JsonObject> Network::sendFile(
    QString path, QString file, QString name, bool auth, Idempotency idempotency)
{
    // The file (a log of up to a few megabytes) is read and compressed on a
    // pool thread: the window goes on meanwhile.
    struct Packed
    {
        QByteArray compressed;
        QString error; // set when the file could not be read
    };
    // Named, never a temporary of the co_await: GCC 12 can destroy those twice.
    QFuture<Packed> packing = QtConcurrent::run([file] {
        Packed out;
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly)) {
            out.error = source.errorString();
            return out;
        }
        out.compressed = gzip::compress(source.readAll());
        return out;
    });
    const Packed packed = co_await packing;
    if (!packed.error.isEmpty()) {
        const QString text = QStringLiteral("Error while sending network request ") + getFullUrl(path);
        loge(text, QStringLiteral("cannot read ") + file + QStringLiteral(": ") + packed.error);
        throw failureOf(500, text);
    }
    const QByteArray &compressed = packed.compressed;

    QString fileName = name + QStringLiteral(".gz");
    fileName.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    Exchange how;
    how.auth = auth;
    how.json = false;
    how.repeatable = repeatable(idempotency, HttpMethod::post);
    // An upload that may not be repeated is given to the transport once.
    const QByteArray boundary = "quelby-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray form = "--" + boundary + "\r\n";
    form += "Content-Disposition: form-data; name=\"file\"; filename=\"" + fileName.toUtf8() + "\"\r\n";
    form += "Content-Type: application/octet-stream\r\n\r\n";
    form += compressed + "\r\n--" + boundary + "--\r\n";
    how.verb = HttpRequest::Method::post;
    how.body = std::move(form);
    how.contentType = "multipart/form-data; boundary=" + boundary;
    const bool repeatableHow = how.repeatable;
    HttpResponse response = co_await exchange(std::move(path), std::move(how));
    QCoro::Task<JsonObject> reading = readAnswer(std::move(response), true, repeatableHow);
    co_return co_await std::move(reading);
}

QString Network::decodeBody(const HttpResponse &response)
{
    const QByteArray charset = charsetOf(response.header("Content-Type"));
    if (isUtf8(charset))
        return QString::fromUtf8(response.body);
    if (isLatin1(charset))
        return QString::fromLatin1(response.body);
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return QString::fromUtf8(response.body);
    return decoder.decode(response.body);
}

JsonObject Network::getResult(HttpResponse response, bool logAnswer)
{
    const int status = response.statusCode;
    if (status >= 200 && status <= 299) {
        // Parsed from the bytes as they came, and handed over to the parser:
        // an answer of tens of megabytes is never copied whole into text and
        // back, nor kept whole as text beside its values.
        const qsizetype size = response.body.size();
        const QByteArray charset = charsetOf(response.header("Content-Type"));
        JsonObject answer;
        try {
            answer = json::parseObject(
                isUtf8(charset) ? std::move(response.body) : utf8Of(std::move(response.body), charset));
        } catch (const json::TooCostly &e) {
            // Within the bound of its bytes, past the memory its values may
            // take: refused as too large, before those values are made.
            NetworkException failure = failureOf(NetworkExceptionMsg::answerTooLarge.code,
                QStringLiteral("Answer too large: ") + QString::fromUtf8(e.what()));
            // Accepted by the server, whose answer is not read.
            failure.mayHaveArrived = true;
            loge(QStringLiteral("Network: answer refused"), failure.details);
            throw failure;
        }
        // What arrived, never its content: answers carry customers' names,
        // phones and addresses.
        if (logAnswer)
            logd(QStringLiteral("Network: Response: %1 keys, %2 bytes").arg(answer.size()).arg(size));
        return answer;
    }
    if (status >= 300 && status <= 399) {
        // Redirects are not followed (see makeRequest); the target is not
        // shown, it may carry anything.
        const NetworkException failure = failureOf(status,
            QStringLiteral("The server answered with a redirect (HTTP %1), which is not followed")
                .arg(status));
        loge(QStringLiteral("Network response error status %1").arg(status), failure.toString());
        throw failure;
    }
    const QString text = decodeBody(response);
    int code = status;
    if (status == 400) {
        const QStringList lines = text.trimmed().split(u'\n');
        if (lines.contains(QStringLiteral("user:blocked")))
            code = NetworkExceptionMsg::userBlocked.code;
        else if (lines.contains(QStringLiteral("auth:timeout")))
            code = NetworkExceptionMsg::authTimeout.code;
        else if (lines.contains(QStringLiteral("wrong:auth")))
            code = NetworkExceptionMsg::wrongAuth.code;
        else if (lines.contains(QStringLiteral("need:captcha")))
            code = NetworkExceptionMsg::needCaptcha.code;
    }
    // The server may echo the request, typed password and all: what the
    // details (and so the log) keep of the body is redacted first.
    NetworkException failure = failureOf(code, toPrettyJson(bodyExcerpt(redactOutsideText(text))));
    // A gateway's word, not the server's: it lost the server's answer (502)
    // or gave up waiting for it (504) after passing the request on, so the
    // server may have acted. A 503 says the request was not taken.
    failure.mayHaveArrived = status == NetworkExceptionMsg::badGateway.code
        || status == NetworkExceptionMsg::gatewayTimeout.code;
    loge(QStringLiteral("Network response error status %1").arg(status), failure.toString());
    throw failure;
}

QString Network::getFullUrl(const QString &path)
{
    return ServerUrl::getServerUrl() + path;
}

QString Network::pathSegment(const QString &value)
{
    // "." and ".." would be taken as steps in the path, not as values, and
    // no encoding keeps them apart: "%2E" means "." to URLs and servers alike.
    if (value == u"." || value == u"..")
        throw failureOf(NetworkExceptionMsg::commonError.code,
            QStringLiteral("\"%1\" cannot be placed in a URL path").arg(value));
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString Network::bodyExcerpt(const QString &body)
{
    if (body.size() <= kMaxBodyExcerpt)
        return body;
    return body.left(kMaxBodyExcerpt)
        + QStringLiteral("... (%1 more characters)").arg(body.size() - kMaxBodyExcerpt);
}

QStringList Network::probeHosts()
{
    QStringList hosts;
    const QStringList configured = qEnvironmentVariable("QUELBY_PROBE_HOSTS").split(u',');
    for (const QString &host : configured) {
        if (!host.trimmed().isEmpty())
            hosts.append(host.trimmed());
    }
    if (hosts.isEmpty())
        hosts = {QStringLiteral("google.com"), QStringLiteral("amazon.com")};
    return hosts;
}

QCoro::Task<bool> Network::checkInternetConnection()
{
    logd(QStringLiteral("Network: checkInternetConnection"));
    const HostResolver resolver = hostResolver() ? hostResolver() : HostResolver(systemResolve);
    const QStringList hosts = probeHosts();
    for (const QString &host : hosts) {
        // A literal address needs no name service: it counts as reachable.
        if (!QHostAddress(host).isNull())
            co_return true;
        QCoro::Task<QList<QHostAddress>> resolving = resolver(host);
        const QList<QHostAddress> addresses = co_await resolving;
        for (const QHostAddress &address : addresses) {
            if (!address.isNull())
                co_return true;
        }
    }
    co_return false;
}

} // namespace quelby

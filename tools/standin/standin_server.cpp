#include "standin_server.h"

#include "standin_json.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <thread>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quelby::standin {

namespace {

constexpr const char *kHost = "127.0.0.1";

QByteArray gzipped(const QByteArray &data)
{
    std::string out;
    httplib::detail::gzip_compressor compressor;
    compressor.compress(
        data.constData(), static_cast<size_t>(data.size()), true, [&out](const char *chunk, size_t n) {
            out.append(chunk, n);
            return true;
        });
    return QByteArray::fromStdString(out);
}

// Calls `visit` with each socket of this process on the server's port and
// the port of its peer (0 for the listening socket), until it returns false.
void forEachSocketOn(int serverPort, const std::function<bool(int fd, int peerPort)> &visit)
{
    rlimit limit {};
    int maxFd = 4096;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        maxFd = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536));
    for (int fd = 0; fd < maxFd; ++fd) {
        sockaddr_in local {};
        sockaddr_in peer {};
        socklen_t length = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0 || local.sin_family != AF_INET
            || ntohs(local.sin_port) != serverPort)
            continue;
        length = sizeof peer;
        const bool listening = getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0;
        if (!visit(fd, listening ? 0 : ntohs(peer.sin_port)))
            return;
    }
}

// Closes the server's end of connections on the port: the one that carries a
// request from `remotePort`, or every one when it is 0. The client sees the
// connection dropped before a byte of the answer.
void shutdownConnections(int serverPort, int remotePort)
{
    forEachSocketOn(serverPort, [remotePort](int fd, int peerPort) {
        if (peerPort == 0 || (remotePort != 0 && peerPort != remotePort))
            return true;
        ::shutdown(fd, SHUT_RDWR);
        return remotePort == 0;
    });
}

// The library listens with a queue of 5 connections not yet accepted; a
// burst of clients beyond it would wait a second for the handshake to be
// repeated. The queue the system allows instead.
void widenListenQueue(int serverPort)
{
    forEachSocketOn(serverPort, [](int fd, int peerPort) {
        if (peerPort != 0)
            return true;
        ::listen(fd, SOMAXCONN);
        return false;
    });
}

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits until the socket is ready for `events` or the time is up; false on
// time-out. A peer's close or error counts as ready: the next call says it.
bool waitFor(int fd, short events, milliseconds timeout)
{
    const Clock::time_point until = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
        pollfd ready {fd, events, 0};
        const int n = ::poll(&ready, 1, static_cast<int>(std::max<milliseconds::rep>(0, left.count())));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// One connection of the plain front, read and written by the worker that
// serves it. The head of each request must arrive within a total time
// however slowly its bytes trickle in (the library's own time-out counts
// per read, so a byte every few seconds would hold a worker for ever); and a
// request whose body is refused unread ends the connection with a lingering
// close.
class Connection final : public httplib::Stream
{
public:
    Connection(int fd, milliseconds readTimeout, milliseconds writeTimeout)
        : _fd(fd)
        , _readTimeout(readTimeout)
        , _writeTimeout(writeTimeout)
    { }

    bool is_readable() const override
    {
        if (_begin < _end)
            return true;
        // Past its time, a head or body is not read on, even when a byte of
        // it is waiting: a trickle would otherwise never run out of time.
        if (Clock::now() >= (_inHead ? _headUntil : _bodyUntil))
            return false;
        return waitFor(_fd, POLLIN, readWait());
    }
    bool is_writable() const override { return waitFor(_fd, POLLOUT, _writeTimeout); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (_begin == _end) {
            if (!is_readable()) {
                _readFailed = true;
                return -1;
            }
            const ssize_t n = receive(_buffer, sizeof _buffer);
            if (n <= 0)
                return n;
            _begin = 0;
            _end = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, _end - _begin);
        std::copy_n(_buffer + _begin, n, ptr);
        _begin += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t n = 0;
        do {
            n = ::send(_fd, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address(false, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address(true, ip, port); }
    socket_t socket() const override { return _fd; }

    // Waits for the next request of the connection (its first byte), then
    // starts the clock of its head.
    bool nextRequest(milliseconds idle, milliseconds headTimeout)
    {
        if (_begin == _end && !waitFor(_fd, POLLIN, idle))
            return false;
        _headUntil = Clock::now() + headTimeout;
        _bodyUntil = Clock::time_point::max();
        _inHead = true;
        _readFailed = false;
        return true;
    }
    // The head has arrived whole: the body, if any, must arrive within
    // `bodyTimeout` in all, however its bytes trickle in.
    void headDone(milliseconds bodyTimeout)
    {
        _inHead = false;
        _bodyUntil = Clock::now() + bodyTimeout;
    }
    // True when the head or body did not arrive (in time): the connection
    // ends, for what follows is no request.
    bool readFailed() const { return _readFailed; }

    void endAfterAnswer() { _endAfterAnswer = true; }
    bool endsAfterAnswer() const { return _endAfterAnswer; }

    // Sends the end of the answer (the peer reads it whole, then sees the
    // end), then reads and drops what the peer still sends, within bounds,
    // before closing. A close with unread input would send the peer a reset
    // that can destroy the answer before the peer reads it.
    void lingeringClose(milliseconds time, qint64 bytes)
    {
        ::shutdown(_fd, SHUT_WR);
        const Clock::time_point until = Clock::now() + time;
        qint64 dropped = static_cast<qint64>(_end - _begin);
        while (dropped < bytes) {
            const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
            if (left.count() <= 0 || !waitFor(_fd, POLLIN, left))
                break;
            const ssize_t n = receive(_buffer, sizeof _buffer);
            if (n <= 0)
                break; // the peer closed (or reset) its side
            dropped += n;
        }
        ::close(_fd);
    }

    void close()
    {
        ::shutdown(_fd, SHUT_RDWR);
        ::close(_fd);
    }

private:
    milliseconds readWait() const
    {
        const auto left = std::chrono::ceil<milliseconds>((_inHead ? _headUntil : _bodyUntil) - Clock::now());
        return std::clamp(left, milliseconds(0), _readTimeout);
    }

    ssize_t receive(char *ptr, size_t size)
    {
        ssize_t n = 0;
        do {
            n = ::recv(_fd, ptr, size, 0);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void address(bool local, std::string &ip, int &port) const
    {
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        auto *any = reinterpret_cast<sockaddr *>(&address);
        if ((local ? ::getsockname(_fd, any, &length) : ::getpeername(_fd, any, &length)) != 0)
            return;
        char host[NI_MAXHOST] = {};
        char service[NI_MAXSERV] = {};
        if (::getnameinfo(
                any, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV)
            != 0)
            return;
        ip = host;
        port = std::atoi(service);
    }

    int _fd;
    milliseconds _readTimeout;
    milliseconds _writeTimeout;
    char _buffer[16 * 1024];
    size_t _begin = 0;
    size_t _end = 0;
    Clock::time_point _headUntil;
    Clock::time_point _bodyUntil;
    bool _inHead = false;
    bool _readFailed = false;
    bool _endAfterAnswer = false;
};

// The workers: a thread is started only when a connection finds every
// other busy, up to the most; the threads wait for work until the server
// stops.
class GrowingPool final : public httplib::TaskQueue
{
public:
    explicit GrowingPool(size_t most)
        : _most(most)
    { }
    ~GrowingPool() override { shutdown(); }
    GrowingPool(const GrowingPool &) = delete;
    GrowingPool &operator=(const GrowingPool &) = delete;

    void enqueue(std::function<void()> fn) override
    {
        std::lock_guard lock(_mutex);
        if (_stopping)
            return;
        _jobs.push_back(std::move(fn));
        if (_idle < _jobs.size() && _threads.size() < _most)
            _threads.emplace_back([this] { work(); });
        _wake.notify_one();
    }

    void shutdown() override
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
            threads.swap(_threads);
        }
        _wake.notify_all();
        for (std::thread &thread : threads)
            thread.join();
    }

private:
    void work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(_mutex);
                ++_idle;
                _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
                --_idle;
                // The connections already taken are served to their end.
                if (_jobs.empty())
                    return;
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            job();
        }
    }

    const size_t _most;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    std::vector<std::thread> _threads;
    size_t _idle = 0;
    bool _stopping = false;
};

// The connection the calling worker serves on the plain front; none on the
// TLS front, whose connections the library keeps.
thread_local Connection *t_connection = nullptr;

// The plain front: the library's server with connections of our own.
class PlainFront final : public httplib::Server
{
public:
    using HeadTimeout = std::function<milliseconds()>;
    explicit PlainFront(HeadTimeout headTimeout)
        : _headTimeout(std::move(headTimeout))
    { }

private:
    bool process_and_close_socket(socket_t sock) override
    {
        const auto duration = [](time_t sec, time_t usec) {
            return milliseconds(static_cast<milliseconds::rep>(sec) * 1000 + usec / 1000);
        };
        Connection connection(sock, duration(read_timeout_sec_, read_timeout_usec_),
            duration(write_timeout_sec_, write_timeout_usec_));
        t_connection = &connection;
        bool served = false;
        const milliseconds idle(static_cast<milliseconds::rep>(keep_alive_timeout_sec_) * 1000);
        for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            if (!connection.nextRequest(idle, _headTimeout()))
                break;
            bool closed = false;
            served = process_request(connection, left == 1, closed, nullptr);
            if (!served || closed || connection.endsAfterAnswer() || connection.readFailed())
                break;
        }
        t_connection = nullptr;
        // A peer whose request ran out of time gets no lingering either: it
        // would hold the worker while the trickle goes on.
        if (connection.endsAfterAnswer() && !connection.readFailed())
            connection.lingeringClose(StandinServer::kLingerTime, StandinServer::kLingerBytes);
        else
            connection.close();
        return served;
    }

    HeadTimeout _headTimeout;
};

} // namespace

// ---- Fault

Fault Fault::delay(int ms)
{
    Fault f;
    f.delayMs = ms;
    return f;
}

Fault Fault::timeout()
{
    Fault f;
    f.timeOut = true;
    return f;
}

Fault Fault::drop()
{
    Fault f;
    f.dropConnection = true;
    return f;
}

Fault Fault::lostAnswer()
{
    Fault f;
    f.loseAnswer = true;
    return f;
}

Fault Fault::trickle(int ms)
{
    Fault f;
    f.trickleMs = ms;
    return f;
}

Fault Fault::answer(int status, const QByteArray &body, const QByteArray &contentType)
{
    Fault f;
    f.status = status;
    f.body = body;
    f.contentType = contentType;
    return f;
}

Fault Fault::jsonAnswer(const QJsonObject &object, int status)
{
    return answer(status, compact(object), "application/json; charset=UTF-8");
}

Fault Fault::redirect(int status, const QByteArray &location)
{
    Fault f = answer(status, QByteArray());
    f.location = location;
    return f;
}

Fault Fault::gzipped()
{
    Fault f;
    f.gzip = true;
    return f;
}

Fault Fault::broken()
{
    Fault f;
    f.brokenJson = true;
    return f;
}

Fault Fault::once() const
{
    Fault f = *this;
    f.times = 1;
    return f;
}

// ---- RecordedRequest

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.cbegin(), headers.cend(),
        [&name](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// ---- StandinServer

StandinServer::StandinServer(std::shared_ptr<StandinState> state, const std::optional<TlsIdentity> &tls)
    : _state(state ? std::move(state) : std::make_shared<StandinState>())
    , _tls(tls.has_value())
{
    if (tls) {
        _server = std::make_unique<httplib::SSLServer>(
            tls->certificateFile.toLocal8Bit().constData(), tls->keyFile.toLocal8Bit().constData());
    } else {
        _server = std::make_unique<PlainFront>([this] { return _headTimeout.load(); });
    }
    _server->set_payload_max_length(kDefaultMaxBodyBytes);
    _server->new_task_queue = [] { return new GrowingPool(kWorkers); };
    installRoutes();
    // A body is refused, when it must be, before a byte of it is read; any
    // other is read here, within the limit, whatever its framing. On the
    // TLS front (whose connections the library keeps) every body is read
    // counted, so that nothing unread is left on a connection kept open.
    _server->set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        return refuseBeforeBody(req, res) != 0 ? httplib::Server::HandlerResponse::Handled
                                               : httplib::Server::HandlerResponse::Unhandled;
    });
    // A client that waits for leave to send its body is refused before it
    // sends a byte of it.
    _server->set_expect_100_continue_handler([this](const httplib::Request &req, httplib::Response &res) {
        const int refused = refuseBeforeBody(req, res);
        return refused != 0 ? refused : 100;
    });
    const auto any = [this](const httplib::Request &req, httplib::Response &res) { serve(req, res); };
    const auto withBody = [this](const httplib::Request &req, httplib::Response &res,
                              const httplib::ContentReader &reader) { readAndServe(req, res, reader); };
    _server->Get(".*", any);
    _server->Post(".*", withBody);
    _server->Put(".*", withBody);
    _server->Patch(".*", withBody);
    _server->Delete(".*", withBody);
}

StandinServer::~StandinServer()
{
    stop();
}

QJsonObject StandinServer::fixture(const QString &name)
{
    QFile file(QStringLiteral(":/standin/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool StandinServer::isPublicPath(const QString &path)
{
    static const QRegularExpression open(
        QStringLiteral("^(/app-data|/auth/authenticate|/auth/restore"
                       "|/auth/restaurant/[^/]+/i/[^/]+|/auth/menu/[^/]+/i/[^/]+"
                       "|/pos/proxy/google-maps/(autocomplete|details))$"));
    return open.match(path).hasMatch();
}

void StandinServer::on(const std::string &method, const QString &pattern, Route route)
{
    _routes.append({method, pattern.split(u'/', Qt::SkipEmptyParts), std::move(route)});
}

QJsonObject StandinServer::Call::json() const
{
    return body::parse(QByteArray::fromStdString(request.body));
}

void StandinServer::dispatch(
    const httplib::Request &req, const std::optional<StandinAccounts::Account> &caller, Answer &answer) const
{
    // Matched on the path as sent, segment by segment, so that an encoded
    // "/" inside a value stays inside its segment.
    const std::string raw = req.target.substr(0, req.target.find('?'));
    QStringList segments;
    for (const QByteArray &piece : QByteArray::fromStdString(raw).split('/')) {
        if (!piece.isEmpty())
            segments.append(QString::fromUtf8(QByteArray::fromPercentEncoding(piece)));
    }
    for (const RouteEntry &entry : _routes) {
        if (entry.method != req.method || entry.segments.size() != segments.size())
            continue;
        QStringList params;
        bool match = true;
        for (qsizetype i = 0; match && i < segments.size(); ++i) {
            if (entry.segments.at(i) == u":")
                params.append(segments.at(i));
            else
                match = entry.segments.at(i) == segments.at(i);
        }
        if (!match)
            continue;
        try {
            answer.body = compact(entry.route(Call {req, params, caller}));
        } catch (const Refusal &refusal) {
            answer.status = refusal.status;
            answer.body = refusal.body;
            answer.contentType = refusal.contentType;
        }
        return;
    }
    // Unknown to the server.
    answer.status = 404;
    answer.body = compact(QJsonObject {{QStringLiteral("detail"), QStringLiteral("Not Found")}});
}

void StandinServer::serve(const httplib::Request &req, httplib::Response &res)
{
    const QString path = QString::fromStdString(req.path);
    // The token is checked before anything of the request is kept: an
    // unknown caller's body is neither stored nor looked at.
    const bool open = isPublicPath(path);
    const std::optional<StandinAccounts::Account> caller = callerOf(req);
    record(req, open || caller.has_value());
    const Fault fault = takeFault(path).value_or(Fault());

    if (fault.delayMs > 0 && !pause(fault.delayMs))
        return;
    while (fault.gate && !fault.gate->isOpen()) {
        if (!pause(1))
            return;
    }
    if (fault.timeOut) {
        // Released only by the server's stop, and even then no answer goes out.
        pause(-1);
        shutdownConnections(_port, req.remote_port);
        return;
    }
    if (fault.dropConnection) {
        shutdownConnections(_port, req.remote_port);
        return;
    }

    Answer answer;
    if (!open && !caller) {
        answer = unauthorized();
        send(res, answer, fault.gzip, fault.trickleMs);
        return;
    }
    if (fault.status != 0) {
        answer.status = fault.status;
        answer.body = fault.body;
        answer.contentType = fault.contentType;
        answer.location = fault.location;
    } else if (fault.brokenJson) {
        answer.body = "{\"status\": \"ok\", \"items\": [";
    } else if (!(req.method == "GET" && servePicture(path, answer))) {
        dispatch(req, caller, answer);
    }
    if (fault.loseAnswer) {
        shutdownConnections(_port, req.remote_port);
        return;
    }
    send(res, answer, fault.gzip, fault.trickleMs);
}

StandinServer::Answer StandinServer::unauthorized()
{
    Answer answer;
    answer.status = 401;
    answer.body = compact(QJsonObject {{QStringLiteral("detail"), QStringLiteral("unauthorized")}});
    return answer;
}

StandinServer::Answer StandinServer::tooLarge()
{
    Answer answer;
    answer.status = 413;
    answer.body = compact(QJsonObject {{QStringLiteral("detail"), QStringLiteral("Request body too large")}});
    return answer;
}

std::optional<StandinAccounts::Account> StandinServer::callerOf(const httplib::Request &req) const
{
    const QString path = QString::fromStdString(req.path);
    if (isPublicPath(path))
        return std::nullopt;
    const std::string authorization = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (authorization.rfind(prefix, 0) != 0)
        return std::nullopt;
    return _state->accounts().accountOf(
        QString::fromStdString(authorization.substr(prefix.size())), path == u"/auth/refresh-token");
}

std::optional<StandinServer::Answer> StandinServer::refusalBeforeBody(const httplib::Request &req) const
{
    const bool chunked = req.has_header("Transfer-Encoding");
    const bool announced = req.has_header("Content-Length") && !chunked;
    const uint64_t length = announced ? req.get_header_value<uint64_t>("Content-Length") : 0;
    // The library reads a body for these methods: of the announced length,
    // in chunks, or, with neither, until the connection ends; for PRI too.
    const bool bodyMethod
        = req.method == "POST" || req.method == "PUT" || req.method == "DELETE" || req.method == "PATCH";
    const bool readToEnd = !chunked && !announced && (bodyMethod || req.method == "PRI");
    if (!chunked && length == 0 && !readToEnd)
        return std::nullopt;
    // No other method carries a body here: it is refused unread, whoever
    // sends it, and never taken for the connection's next request.
    if (!bodyMethod) {
        Answer answer;
        answer.status = 400;
        answer.body = compact(QJsonObject {{QStringLiteral("detail"), QStringLiteral("Unexpected body")}});
        return answer;
    }
    if (!isPublicPath(QString::fromStdString(req.path)) && !callerOf(req))
        return unauthorized();
    if (announced && length > _maxBodyBytes)
        return tooLarge();
    return std::nullopt;
}

int StandinServer::refuseBeforeBody(const httplib::Request &req, httplib::Response &res)
{
    if (t_connection == nullptr)
        return 0;
    t_connection->headDone(_bodyTimeout.load());
    const std::optional<Answer> refusal = refusalBeforeBody(req);
    if (!refusal)
        return 0;
    refuseUnread(req, res, *refusal);
    return refusal->status;
}

void StandinServer::refuseUnread(const httplib::Request &req, httplib::Response &res, const Answer &answer)
{
    // An unknown caller leaves a trace of its call; a body too large, none.
    if (answer.status != 413)
        record(req, false);
    res.status = answer.status;
    res.set_header("Connection", "close");
    res.set_content(answer.body.toStdString(), answer.contentType.toStdString());
    // Whatever is left of the body stays unread: the connection ends after
    // the answer, or the library would take the body for the next request.
    if (t_connection != nullptr)
        t_connection->endAfterAnswer();
}

void StandinServer::readAndServe(
    const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader)
{
    // Counted as it arrives, inflated when gzip-encoded: neither a length
    // the request does not announce nor a small compressed body makes the
    // server hold more than the limit. An unknown caller's body (read only
    // on the TLS front) is passed over without being kept.
    const bool keep = isPublicPath(QString::fromStdString(req.path)) || callerOf(req).has_value();
    httplib::Request full = req;
    const size_t limit = _maxBodyBytes;
    size_t total = 0;
    const auto within = [&total, limit](size_t n) {
        total += n;
        return total <= limit;
    };
    bool read = false;
    if (keep && req.is_multipart_form_data()) {
        std::vector<httplib::MultipartFormData> parts;
        read = reader(
            [&parts](const httplib::MultipartFormData &part) {
                parts.push_back(part);
                return true;
            },
            [&parts, &within](const char *data, size_t n) {
                if (!within(n) || parts.empty())
                    return false;
                parts.back().content.append(data, n);
                return true;
            });
        for (httplib::MultipartFormData &part : parts) {
            std::string field = part.name;
            full.files.emplace(std::move(field), std::move(part));
        }
    } else {
        // Kept in the pieces it arrives in until it is whole: a body grown in
        // one block would leave each worker's allocator holding twice the
        // limit after a refusal halfway.
        std::vector<std::string> pieces;
        read = reader([&pieces, &within, keep](const char *data, size_t n) {
            if (!within(n))
                return false;
            if (keep)
                pieces.emplace_back(data, n);
            return true;
        });
        if (read) {
            full.body.reserve(total);
            for (const std::string &piece : pieces)
                full.body += piece;
        }
    }
    if (read) {
        serve(full, res);
        return;
    }
    // Past the limit (or announced above it, which the library refuses on
    // its own), or a body that could not be read.
    Answer answer = tooLarge();
    if (total <= limit && res.status != 413) {
        answer.status = 400;
        answer.body = compact(QJsonObject {{QStringLiteral("detail"), QStringLiteral("Unreadable body")}});
    }
    refuseUnread(req, res, answer);
#if defined(__GLIBC__)
    // The pieces of a refused body go back to the system: each worker's
    // allocator would otherwise keep up to the limit for good.
    malloc_trim(0);
#endif
}

bool StandinServer::servePicture(const QString &path, Answer &answer) const
{
    static const QRegularExpression picture(QStringLiteral("^/auth/(restaurant|menu)/[^/]+/i/([^/]+)$"));
    const QRegularExpressionMatch match = picture.match(path);
    if (!match.hasMatch())
        return false;
    QString name = match.captured(2);
    // Menu pictures are asked for in their 360 x 360 form.
    if (match.captured(1) == u"menu" && name.startsWith(QStringLiteral("360_360_")))
        name = name.mid(8);
    QFile file(QStringLiteral(":/standin/fixtures/pictures/") + name);
    if (name.contains(u'/') || !file.open(QIODevice::ReadOnly)) {
        answer.status = 404;
        answer.body = compact(QJsonObject {{QStringLiteral("detail"), QStringLiteral("Not Found")}});
        return true;
    }
    answer.body = file.readAll();
    answer.contentType = "image/png";
    return true;
}

void StandinServer::send(httplib::Response &res, const Answer &answer, bool gzip, int trickleMs)
{
    res.status = answer.status;
    if (!answer.location.isEmpty())
        res.set_header("Location", answer.location.toStdString());
    const QByteArray bytes = gzip ? gzipped(answer.body) : answer.body;
    if (gzip)
        res.set_header("Content-Encoding", "gzip");
    if (bytes.isEmpty()) {
        res.set_content(std::string(), answer.contentType.toStdString());
        return;
    }
    // Served through a provider of known length, so the library sends the
    // bytes as they are and never compresses them on its own.
    auto content = std::make_shared<const QByteArray>(bytes);
    res.set_content_provider(static_cast<size_t>(content->size()), answer.contentType.toStdString(),
        [this, content, trickleMs](size_t offset, size_t length, httplib::DataSink &sink) {
            if (trickleMs <= 0)
                return sink.write(content->constData() + offset, length);
            constexpr int kPieces = 10;
            const size_t piece = std::max<size_t>(1, static_cast<size_t>(content->size()) / kPieces);
            if (!pause(trickleMs / kPieces))
                return false;
            return sink.write(content->constData() + offset, std::min(piece, length));
        });
}

std::optional<Fault> StandinServer::takeFault(const QString &path)
{
    std::lock_guard lock(_mutex);
    const auto it = _faults.find(path);
    if (it == _faults.end())
        return std::nullopt;
    const Fault fault = *it;
    if (it->times > 0 && --it->times == 0)
        _faults.erase(it);
    return fault;
}

void StandinServer::record(const httplib::Request &req, bool withBody)
{
    RecordedRequest request;
    request.method = QString::fromStdString(req.method);
    request.target = QString::fromStdString(req.target);
    request.path = QString::fromStdString(req.path);
    const auto query = req.target.find('?');
    if (query != std::string::npos)
        request.query = QString::fromStdString(req.target.substr(query + 1));
    for (const auto &[name, value] : req.headers) {
        // The library's own notes about the connection are no headers.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        request.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
    }
    qsizetype bytes = 0;
    if (withBody) {
        request.body = QByteArray::fromStdString(req.body);
        bytes += request.body.size();
        for (const auto &[field, part] : req.files) {
            request.files.append({QString::fromStdString(part.name), QString::fromStdString(part.filename),
                QString::fromStdString(part.content_type), QByteArray::fromStdString(part.content)});
            bytes += request.files.last().content.size();
        }
    }
    std::lock_guard lock(_mutex);
    _requests.append(request);
    _recordedBytes += bytes;
    // The oldest go first: a long run or a flood of large uploads keeps the
    // memory of the latest ones only.
    while (_requests.size() > _maxRecorded || (_recordedBytes > _maxRecordedBytes && _requests.size() > 1)) {
        const RecordedRequest &oldest = _requests.first();
        _recordedBytes -= oldest.body.size();
        for (const RecordedRequest::File &file : oldest.files)
            _recordedBytes -= file.content.size();
        _requests.removeFirst();
    }
}

void StandinServer::setHistoryLimits(qsizetype requests, qsizetype bytes)
{
    std::lock_guard lock(_mutex);
    _maxRecorded = requests;
    _maxRecordedBytes = bytes;
}

void StandinServer::setMaxBodyBytes(size_t bytes)
{
    _maxBodyBytes = bytes;
    _server->set_payload_max_length(bytes);
}

void StandinServer::setRequestBodyTimeout(std::chrono::milliseconds timeout)
{
    _bodyTimeout = timeout;
}

void StandinServer::setRequestHeadTimeout(std::chrono::milliseconds timeout)
{
    _headTimeout = timeout;
}

bool StandinServer::pause(int ms)
{
    std::unique_lock lock(_stopMutex);
    if (ms < 0) {
        _stopped.wait(lock, [this] { return _stopping; });
        return false;
    }
    return !_stopped.wait_for(lock, std::chrono::milliseconds(ms), [this] { return _stopping; });
}

void StandinServer::setFault(const QString &path, const Fault &fault)
{
    std::lock_guard lock(_mutex);
    _faults.insert(path, fault);
}

void StandinServer::clearFaults()
{
    std::lock_guard lock(_mutex);
    _faults.clear();
}

QList<RecordedRequest> StandinServer::requests() const
{
    std::lock_guard lock(_mutex);
    return _requests;
}

QList<RecordedRequest> StandinServer::requests(const QString &path) const
{
    std::lock_guard lock(_mutex);
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : _requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

void StandinServer::clearRequests()
{
    std::lock_guard lock(_mutex);
    _requests.clear();
    _recordedBytes = 0;
}

bool StandinServer::start(int port)
{
    if (!_server->is_valid())
        return false;
    if (port == 0)
        _port = _server->bind_to_any_port(kHost);
    else
        _port = _server->bind_to_port(kHost, port) ? port : -1;
    if (_port <= 0)
        return false;
    widenListenQueue(_port);
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // Bound already, so connections queue; wait until the loop accepts them.
    while (!_server->is_running())
        std::this_thread::yield();
    return true;
}

bool StandinServer::listenBlocking(int port)
{
    if (!_server->bind_to_port(kHost, port))
        return false;
    _port = port;
    widenListenQueue(_port);
    return _server->listen_after_bind();
}

void StandinServer::stop()
{
    {
        std::lock_guard lock(_stopMutex);
        _stopping = true;
    }
    _stopped.notify_all();
    // Idle keep-alive connections would hold the workers for seconds: close
    // them, and any that comes up meanwhile, until the workers are gone.
    std::atomic<bool> done = false;
    std::thread sweeper;
    if (_server->is_running()) {
        sweeper = std::thread([this, &done] {
            while (!done) {
                shutdownConnections(_port, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    _server->stop();
    if (_thread.joinable())
        _thread.join();
    done = true;
    if (sweeper.joinable())
        sweeper.join();
}

QString StandinServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(_port);
}

} // namespace quelby::standin

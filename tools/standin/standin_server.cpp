#include "standin_server.h"

#include "standin_json.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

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

// Closes the server's end of connections on the port: the one that carries a
// request from `remotePort`, or every one when it is 0. The client sees the
// connection dropped before a byte of the answer.
void shutdownConnections(int serverPort, int remotePort)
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
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
            continue; // the listening socket
        if (remotePort != 0 && ntohs(peer.sin_port) != remotePort)
            continue;
        ::shutdown(fd, SHUT_RDWR);
        if (remotePort != 0)
            return;
    }
}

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
        _server = std::make_unique<httplib::Server>();
    }
    _server->set_payload_max_length(kDefaultMaxBodyBytes);
    installRoutes();
    const auto any = [this](const httplib::Request &req, httplib::Response &res) { serve(req, res); };
    _server->Get(".*", any);
    _server->Post(".*", any);
    _server->Put(".*", any);
    _server->Delete(".*", any);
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
    std::optional<StandinAccounts::Account> caller;
    const bool open = isPublicPath(path);
    if (!open) {
        const std::string authorization = req.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        if (authorization.rfind(prefix, 0) == 0)
            caller = _state->accounts().accountOf(
                QString::fromStdString(authorization.substr(prefix.size())), path == u"/auth/refresh-token");
    }
    record(req, open || caller.has_value());
    const Fault fault = takeFault(path).value_or(Fault());

    if (fault.delayMs > 0 && !pause(fault.delayMs))
        return;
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
        answer.status = 401;
        answer.body = compact(QJsonObject {{QStringLiteral("detail"), QStringLiteral("unauthorized")}});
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
    send(res, answer, fault.gzip, fault.trickleMs);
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
    _server->set_payload_max_length(bytes);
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
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // Bound already, so connections queue; wait until the loop accepts them.
    while (!_server->is_running())
        std::this_thread::yield();
    return true;
}

bool StandinServer::listenBlocking(int port)
{
    _port = port;
    return _server->listen(kHost, port);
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

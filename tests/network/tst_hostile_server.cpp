#include "helpers/exceptions.h"
#include "network/gzip.h"
#include "network/http_transport.h"
#include "network/menu_picture_fetch.h"
#include "network/network.h"
#include "network/server_url.h"
#include "network/sync_api.h"
#include "peak_memory.h"
#include "places/place_search_client.h"
#include "printer/print_service_printer.h"
#include "self_signed_tls.h"
#include "services/http_map_image_service.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <ctime>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;
using namespace quelby;

namespace {

// One accepted connection of the hostile server, plain or TLS, read and
// written without blocking for long, so that the server can stop at once.
class ServerConnection
{
public:
    ServerConnection(int fd, SSL_CTX *tls)
        : _fd(fd)
    {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        if (tls) {
            _ssl = SSL_new(tls);
            SSL_set_fd(_ssl, fd);
            SSL_set_accept_state(_ssl);
        }
    }
    ~ServerConnection()
    {
        if (!_ssl)
            return;
        if (!_reset)
            SSL_shutdown(_ssl);
        SSL_free(_ssl);
    }
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    // Bytes read (> 0), none yet (0) or the client gone (< 0).
    int read(char *into, int size)
    {
        if (!_ssl) {
            if (!waitFor(POLLIN))
                return 0;
            const ssize_t n = ::recv(_fd, into, size_t(size), 0);
            return n > 0 ? int(n) : (n < 0 && errno == EAGAIN ? 0 : -1);
        }
        const int n = SSL_read(_ssl, into, size);
        return n > 0 ? n : settle(n);
    }
    // Bytes written (> 0), none yet (0) or the client gone (< 0).
    int write(const char *from, int size)
    {
        if (!_ssl) {
            if (!waitFor(POLLOUT))
                return 0;
            const ssize_t n = ::send(_fd, from, size_t(size), MSG_NOSIGNAL);
            return n > 0 ? int(n) : (n < 0 && errno == EAGAIN ? 0 : -1);
        }
        const int n = SSL_write(_ssl, from, size);
        return n > 0 ? n : settle(n);
    }
    // Ends the connection with a reset instead of an orderly close.
    void reset()
    {
        const linger abort {1, 0};
        ::setsockopt(_fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        _reset = true;
    }

private:
    bool waitFor(short event)
    {
        pollfd ready {_fd, event, 0};
        return ::poll(&ready, 1, 20) > 0;
    }
    int settle(int result)
    {
        switch (SSL_get_error(_ssl, result)) {
        case SSL_ERROR_WANT_READ:
            waitFor(POLLIN);
            return 0;
        case SSL_ERROR_WANT_WRITE:
            waitFor(POLLOUT);
            return 0;
        default:
            ERR_clear_error();
            return -1;
        }
    }

    int _fd = -1;
    SSL *_ssl = nullptr;
    bool _reset = false;
};

// A server on 127.0.0.1 that answers every request the way its case says,
// byte by byte if need be, over plain HTTP or TLS, in a thread of its own so
// that the window's event loop measured here only carries the client. No
// HTTP library would send what these cases send.
class HostileServer
{
public:
    // Writes the answer; false from `send` means the client has gone.
    using Behaviour = std::function<void(
        const std::function<bool(const QByteArray &)> &send, const std::function<bool(int ms)> &pause)>;

    // `markBytes`: the sent bytes from which the client should have refused
    // the answer; the moment they have gone out is kept. With `warmUp`, the
    // first request on a connection is answered at once with a small valid
    // answer that keeps the connection open, and the case's answer goes to
    // the next request on that same connection, as a running terminal's
    // requests meet the server.
    // With `tls`, the server speaks TLS with that context's certificate.
    // With `resetAtEnd`, each connection ends with a reset once its answer
    // has been written.
    explicit HostileServer(Behaviour behaviour, qint64 markBytes = 0, bool warmUp = false,
        SSL_CTX *tls = nullptr, bool resetAtEnd = false)
        : _behaviour(std::move(behaviour))
        , _markBytes(markBytes)
        , _warmUp(warmUp)
        , _tls(tls)
        , _resetAtEnd(resetAtEnd)
    {
        _clock.start();
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(_listener, reinterpret_cast<sockaddr *>(&address), length);
        ::listen(_listener, 16);
        ::getsockname(_listener, reinterpret_cast<sockaddr *>(&address), &length);
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { run(); });
    }
    ~HostileServer()
    {
        _stop = true;
        _thread.join();
        ::close(_listener);
    }
    HostileServer(const HostileServer &) = delete;
    HostileServer &operator=(const HostileServer &) = delete;

    // The small answer to the first request of a connection, with `warmUp`.
    static constexpr QByteArrayView kWarmUpAnswer
        = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";

    QString url() const { return (_tls ? u"https://127.0.0.1:%1"_s : u"http://127.0.0.1:%1"_s).arg(_port); }
    int port() const { return _port; }
    int connections() const { return _connections; }
    // The requests read in whole.
    int requests() const { return _requests; }
    // A request came on the connection after its small first answer.
    bool reusedConnection() const { return _reusedConnection; }
    qint64 sent() const { return _sent; }
    // How long ago the marked bytes had all gone out, or -1 if they have not.
    qint64 sinceMarkMs() const
    {
        const qint64 at = _markedAt;
        return at < 0 ? -1 : _clock.elapsed() - at;
    }
    // How many bytes the client let through past the marked ones, or -1 if
    // they were never all sent. A client that refuses at its bound stops the
    // stream within the sockets' buffers, however slowly a busy machine
    // runs it; one that reads on sends without end.
    qint64 sentPastMark() const { return _markedAt < 0 ? -1 : _sent - _markBytes; }

private:
    void run()
    {
        // A client gone under a TLS write ends that write, not the test.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!_stop) {
            pollfd waiting {_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int fd = ::accept(_listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++_connections;
            {
                ServerConnection connection(fd, _tls);
                serve(connection);
                if (_resetAtEnd)
                    connection.reset();
            }
            ::close(fd);
        }
    }
    // Reads one byte: true when one came, false when the client has gone or
    // the server stops.
    bool readByte(ServerConnection &connection, char &byte)
    {
        while (!_stop) {
            const int n = connection.read(&byte, 1);
            if (n > 0)
                return true;
            if (n < 0)
                return false;
        }
        return false;
    }
    // Reads one request: its head, up to its blank line, then its body (a
    // small one of the announced length), so that closing the connection
    // after the answer never resets it under the client. False when the
    // client has gone.
    bool readRequest(ServerConnection &connection)
    {
        QByteArray head;
        char byte = 0;
        while (!head.endsWith("\r\n\r\n") && head.size() < 65536) {
            if (!readByte(connection, byte))
                return false;
            head += byte;
        }
        const qsizetype lengthAt = head.toLower().indexOf("content-length:");
        qsizetype body = lengthAt < 0
            ? 0
            : head.mid(lengthAt + 15, head.indexOf('\r', lengthAt) - lengthAt - 15).trimmed().toLongLong();
        while (body > 0 && body < 65536) {
            if (!readByte(connection, byte))
                return false;
            --body;
        }
        ++_requests;
        return !_stop;
    }
    // Writes all of `bytes`; false when the client has gone.
    bool writeAll(ServerConnection &connection, const QByteArray &bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size() && !_stop) {
            const int n = connection.write(bytes.constData() + sent, int(bytes.size() - sent));
            if (n < 0)
                return false;
            sent += n;
            _sent += n;
            if (_markBytes > 0 && _sent >= _markBytes && _markedAt < 0)
                _markedAt = _clock.elapsed();
        }
        return !_stop;
    }
    void serve(ServerConnection &connection)
    {
        if (!readRequest(connection))
            return;
        // Only the first connection: a request sent again opens another.
        if (_warmUp && _connections == 1) {
            if (!writeAll(connection, kWarmUpAnswer.toByteArray()) || !readRequest(connection))
                return;
            _reusedConnection = true;
        }
        const auto send
            = [this, &connection](const QByteArray &bytes) { return writeAll(connection, bytes); };
        // The server's own pace, cut short when the case ends.
        const auto pause = [this](int ms) {
            QElapsedTimer waited;
            waited.start();
            while (!_stop && waited.elapsed() < ms)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return !_stop.load();
        };
        _behaviour(send, pause);
    }

    Behaviour _behaviour;
    const qint64 _markBytes;
    const bool _warmUp;
    SSL_CTX *const _tls;
    const bool _resetAtEnd;
    QElapsedTimer _clock;
    std::atomic<qint64> _sent = 0;
    std::atomic<qint64> _markedAt = -1;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stop = false;
    std::atomic<int> _connections = 0;
    std::atomic<int> _requests = 0;
    std::atomic<bool> _reusedConnection = false;
    std::thread _thread;
};

// The processor time of the whole process (every thread), in ms.
qint64 processCpuMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

HostileServer::Behaviour endlessChunks()
{
    return [](const auto &send, const auto &) {
        if (!send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"))
            return;
        const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, ' ') + "\r\n";
        while (send(chunk)) { }
    };
}

HostileServer::Behaviour lengthlessStream()
{
    return [](const auto &send, const auto &) {
        if (!send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"))
            return;
        const QByteArray piece(0x10000, ' ');
        while (send(piece)) { }
    };
}

// Chunks of one byte each, without end, a few hundred at a time: never near
// any bound, always something to read.
HostileServer::Behaviour drip()
{
    return [](const auto &send, const auto &pause) {
        if (!send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"))
            return;
        for (int n = 1;; ++n) {
            if (!send("1\r\n \r\n") || (n % 64 == 0 && !pause(1)))
                return;
        }
    };
}

// A head that never ends: header lines without end.
HostileServer::Behaviour endlessHead()
{
    return [](const auto &send, const auto &) {
        if (!send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"))
            return;
        const QByteArray line = "X-Filler: " + QByteArray(1000, 'f') + "\r\n";
        while (send(line)) { }
    };
}

// The head of an answer that announces two bytes of body, then sends on
// without end.
const QByteArray kLyingHead
    = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n";
HostileServer::Behaviour lyingLength()
{
    return [](const auto &send, const auto &) {
        if (!send(kLyingHead + "{}"))
            return;
        const QByteArray piece(0x10000, ' ');
        while (send(piece)) { }
    };
}

// A body in chunks, then a reset where its last chunk should come.
HostileServer::Behaviour bodyThenReset()
{
    return [](const auto &send, const auto &) {
        send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
             "7\r\n{\"a\":1}\r\n");
    };
}

HostileServer::Behaviour answerOf(QByteArray head, QByteArray body)
{
    return [head, body](const auto &send, const auto &) {
        send(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    };
}

// A whole answer made beforehand, sent without a copy; chunked in pieces of
// 64 KB when `chunked`, else with its length.
HostileServer::Behaviour prebuilt(
    const QByteArray &body, bool chunked, const QByteArray &contentType = "application/json")
{
    return [body, chunked, contentType](const auto &send, const auto &) {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\n";
        head += chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                        : "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        if (!send(head))
            return;
        if (!chunked) {
            send(body);
            return;
        }
        for (qsizetype at = 0; at < body.size(); at += 0x10000) {
            const qsizetype n = std::min<qsizetype>(0x10000, body.size() - at);
            if (!send(QByteArray::number(n, 16) + "\r\n")
                || !send(QByteArray::fromRawData(body.constData() + at, n)) || !send("\r\n"))
                return;
        }
        send("0\r\n\r\n");
    };
}

// The answer's head and body one byte every `ms`.
HostileServer::Behaviour trickled(QByteArray answer, int ms)
{
    return [answer, ms](const auto &send, const auto &pause) {
        for (const char byte : answer) {
            if (!send(QByteArray(1, byte)) || !pause(ms))
                return;
        }
    };
}

// 200 members of a megabyte of blanks each: 200 MB from about 200 KB.
QByteArray gzipBomb()
{
    const QByteArray member = gzip::compress(QByteArray(1024 * 1024, ' '));
    QByteArray bomb;
    for (int i = 0; i < 200; ++i)
        bomb += member;
    return bomb;
}

// A valid answer that never ends in time: a byte every 50 ms, far quicker
// than any pause a transport would call a stall, 20 s in all.
HostileServer::Behaviour slowAnswer()
{
    return trickled(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 340\r\n\r\n{\"a\":\""
            + QByteArray(332, 'x') + "\"}",
        50);
}

struct Outcome
{
    bool done = false;
    QString error; // the failure's details (network) or message (the others)
    QString message; // the network failure's message (a catalogue key)
    qsizetype bytes = 0; // the body, when it was taken
};

template <typename T> QCoro::Task<> capture(QCoro::Task<T> task, Outcome &outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            const T value = co_await std::move(task);
            if constexpr (std::is_same_v<T, QByteArray>)
                outcome.bytes = value.size();
        }
    } catch (const NetworkException &e) {
        outcome.error = e.details;
        outcome.message = e.message;
    } catch (const PlaceRequestError &e) {
        outcome.error = e.message();
    } catch (const PrintException &e) {
        outcome.error = e.code;
    } catch (const std::exception &e) {
        outcome.error = QString::fromUtf8(e.what());
    }
    outcome.done = true;
}

enum class Client { get, post, repeatablePost, picture, map, places, print };
enum class Framing {
    endlessChunks,
    lengthless,
    slow,
    gzipBomb,
    redirect,
    drip,
    endlessHead,
    lyingLength,
    resetAfterBody
};
// The valid answers of many values.
enum class Shape { items, emptyArrays, emptyObjects, longArray };

// The processor time this thread has used, in ms.
qint64 threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The longest time one turn of the window thread's event loop takes while it
// runs, on the clock and in the thread's own processor time: on a busy
// machine the thread may wait for a processor, which is no work holding the
// loop.
class LoopWatch
{
public:
    LoopWatch()
    {
        _ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_ticker, &QTimer::timeout, &_ticker, [this] {
            _stall = std::max(_stall, _sinceTick.restart());
            const qint64 cpu = threadCpuMs();
            _busy = std::max(_busy, cpu - _lastCpu);
            _lastCpu = cpu;
        });
        _lastCpu = threadCpuMs();
        _sinceTick.start();
        _ticker.start(5);
    }
    qint64 stall() const { return _stall; }
    qint64 busy() const { return _busy; }

private:
    QTimer _ticker;
    QElapsedTimer _sinceTick;
    qint64 _stall = 0;
    qint64 _busy = 0;
    qint64 _lastCpu = 0;
};

} // namespace

Q_DECLARE_METATYPE(HostileServer::Behaviour)
Q_DECLARE_METATYPE(Client)
Q_DECLARE_METATYPE(Framing)
Q_DECLARE_METATYPE(Shape)

class TestHostileServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        _env = std::make_unique<test::TestEnv>();
        _tls = std::make_unique<test::SelfSignedTls>();
        // The stand-ins' certificate, made now, and only it, is trusted.
        HttpTransfer::setTrustedCertificates(_tls->certificatePem());
    }
    void cleanupTestCase()
    {
        HttpTransfer::setTrustedCertificates({});
        Network::setTimeoutSecond(std::chrono::milliseconds(1000));
        qunsetenv("QUELBY_MAPS_URL");
        _env.reset();
    }

    // Every client, asked with every method it uses, ends every hostile
    // answer with its error: past the size bound within moments of the
    // bytes that passed it, past the time-out however the bytes trickle in,
    // in bounded memory, without following a redirect, and without holding
    // the window's event loop.
    void everyHostileAnswerEndsCleanly_data() { hostileRows(false); }
    void everyHostileAnswerEndsCleanly()
    {
        QFETCH(Client, client);
        QFETCH(Framing, framing);
        QFETCH(QString, error);
        QFETCH(bool, reused);
        QFETCH(bool, tls);

        const qint64 cap = client == Client::picture ? MenuPictureFetch::kMaxPictureBytes
            : client == Client::map                  ? HttpMapImageService::kMaxPictureBytes
            : client == Client::places               ? PlaceSearchClient::kMaxAnswerBytes
                                                     : Network::kMaxAnswerBytes;
        const bool slow = framing == Framing::slow || framing == Framing::drip;
        // Only the slow rows meet the time-out, and they meet it whatever
        // the machine's speed; the other rows are given all the time a busy
        // machine can take to read up to the bound.
        const std::chrono::milliseconds timeout = slow ? kSlowTimeout : std::chrono::milliseconds(60000);
        Network::setTimeoutSecond(timeout / RequestOptions::kDefaultTimeoutSecs);

        // A redirect names this second server; nothing may reach it.
        HostileServer watcher(answerOf("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n", "{}"), 0,
            false, tlsContext(tls));
        const QByteArray target = watcher.url().toLatin1() + "/elsewhere";
        HostileServer::Behaviour behaviour;
        switch (framing) {
        case Framing::endlessChunks:
            behaviour = endlessChunks();
            break;
        case Framing::lengthless:
            behaviour = lengthlessStream();
            break;
        case Framing::slow:
            behaviour = slowAnswer();
            break;
        case Framing::gzipBomb:
            behaviour
                = answerOf("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n",
                    gzipBomb());
            break;
        case Framing::redirect:
            behaviour = answerOf("HTTP/1.1 302 Found\r\nLocation: " + target + "\r\n", {});
            break;
        case Framing::drip:
            behaviour = drip();
            break;
        case Framing::endlessHead:
            behaviour = endlessHead();
            break;
        case Framing::lyingLength:
            behaviour = lyingLength();
            break;
        case Framing::resetAfterBody:
            behaviour = bodyThenReset();
            break;
        }
        // The client can refuse the answer once this much has gone out
        // (after the small first answer, when the connection is reused).
        const qint64 mark = framing == Framing::endlessHead ? HttpTransfer::kMaxHeadBytes
            : framing == Framing::lyingLength               ? kLyingHead.size() + 2
                                                            : cap;
        HostileServer server(behaviour, reused ? mark + HostileServer::kWarmUpAnswer.size() : mark, reused,
            tlsContext(tls), framing == Framing::resetAfterBody);
        qputenv("QUELBY_SERVER_URL", server.url().toUtf8());
        qputenv("QUELBY_DIRECT_SERVER_URL", server.url().toUtf8());
        ServerUrl::reset();
        if (reused) {
            Outcome first;
            QCoro::Task<> warming
                = capture(Network::sendRequest(HttpMethod::get, u"/app-data"_s, false), first);
            QTRY_VERIFY_WITH_TIMEOUT(first.done, 10000);
            QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
        }

        // The measure of memory starts first: clearing the kernel's peak
        // takes the thread a while, which is no work of the client's.
        const test::PeakMemory memory;
        const LoopWatch loop;
        QElapsedTimer took;
        took.start();
        const qint64 cpuAtStart = processCpuMs();
        Outcome outcome;
        std::unique_ptr<PlaceSearchClient> places;
        std::unique_ptr<HttpMapImageService> maps;
        QCoro::Task<> running;
        const RequestOptions posting = RequestOptions().withBody("{\"orders\":[]}");
        switch (client) {
        case Client::get:
            running = capture(Network::sendRequest(HttpMethod::get, u"/app-data"_s, false), outcome);
            break;
        case Client::post:
            running = capture(Network::sendRequest(HttpMethod::post, u"/orders/sync"_s, false,
                                  posting.withIdempotency(Idempotency::notIdempotent)),
                outcome);
            break;
        case Client::repeatablePost:
            running = capture(Network::sendRequest(HttpMethod::post, u"/orders/sync"_s, false,
                                  posting.withIdempotency(Idempotency::idempotent)),
                outcome);
            break;
        case Client::picture:
            running = capture(MenuPictureFetch::fetch(u"m"_s, u"p.png"_s), outcome);
            break;
        case Client::map:
            qputenv("QUELBY_MAPS_URL", server.url().toUtf8());
            maps = std::make_unique<HttpMapImageService>();
            maps->setTimeout(timeout);
            running = capture(
                maps->fetchMap(StaticMapRequest::make(1, 2, u"Via Roma 1"_s, 300, 200, 16)), outcome);
            break;
        case Client::places:
            places = std::make_unique<PlaceSearchClient>(server.url());
            places->setTimeout(timeout);
            running = capture(places->details(u"p"_s), outcome);
            break;
        case Client::print:
            QSKIP("the print service has a table of its own");
        }
        // A busy machine: for a while the window's thread loses the processor
        // for tens of milliseconds at every turn, while the transport's
        // thread goes on reading. The bound must hold from the first byte.
        QTimer busy;
        QElapsedTimer busyFor;
        if (reused) {
            busyFor.start();
            QObject::connect(&busy, &QTimer::timeout, &busy, [&busy, &busyFor] {
                if (busyFor.elapsed() > kBusyMs)
                    busy.stop();
                else
                    QThread::msleep(kBusyTurnMs);
            });
            busy.start(0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 3 * 60000);
        const qint64 sinceMark = server.sinceMarkMs();
        const qint64 peakMb = memory.riseMb();
        qInfo("%s: %lld ms (%lld ms after the bound), %lld KB sent past the bound, peak memory +%lld MB, "
              "longest event-loop stall %lld ms (%lld ms of it working)",
            QTest::currentDataTag(), took.elapsed(), sinceMark, server.sentPastMark() >> 10, peakMb,
            loop.stall(), loop.busy());

        if (error.isEmpty()) {
            QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
            QVERIFY(outcome.bytes < 1024 * 1024); // as sent, not inflated
        } else {
            QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
            if (error.startsWith(u"Answer too large"_s) || error == u"once inflated"_s)
                QCOMPARE(outcome.message, u"answer_too_large"_s);
        }
        QCOMPARE(watcher.connections(), 0);
        // A time-out on the balancer repeats a read once on the direct
        // host, which is this same server.
        const int attempts = server.connections();
        QVERIFY(attempts >= 1 && attempts <= 2);
        if (reused)
            QVERIFY(server.reusedConnection());
        // The answer up to the largest bound here (32 MB), what was read
        // past it, and the transport's and the encryption's buffers: 65 MB
        // for a row alone, 95 MB over TLS after the other rows.
        QVERIFY2(peakMb < test::memoryBoundMb(112), qPrintable(u"peak memory +%1 MB"_s.arg(peakMb)));
        QVERIFY2(
            loop.busy() < kMaxStallMs, qPrintable(u"event loop held for %1 ms of work"_s.arg(loop.busy())));
        if (slow) {
            // The time-out counts from the start, whatever the pace.
            QVERIFY2(took.elapsed() < attempts * timeout.count() + kMaxRefusalMs,
                qPrintable(u"ended after %1 ms"_s.arg(took.elapsed())));
        } else {
            // No answer here is read by the bound: it ends within the
            // sockets' buffers past the bytes that passed it, or, when
            // smaller than the bound (a bomb, a redirect), within moments
            // of work. Both are counted in what the machine did (bytes, the
            // process's processor time), not in the time a busy machine
            // took to do it.
            const qint64 pastMark = server.sentPastMark();
            QVERIFY2(pastMark < kMaxBytesPastBound,
                qPrintable(u"%1 MB sent past the bound"_s.arg(pastMark >> 20)));
            if (pastMark < 0) {
                const qint64 cpu = processCpuMs() - cpuAtStart;
                QVERIFY2(cpu < kMaxRefusalMs, qPrintable(u"refusal took %1 ms of work"_s.arg(cpu)));
            }
        }
    }

    void everyHostileAnswerEndsCleanlyOverTls_data() { hostileRows(true); }
    void everyHostileAnswerEndsCleanlyOverTls() { everyHostileAnswerEndsCleanly(); }

    // A valid answer of nearly the whole bound is taken in and parsed from
    // its bytes, with a length or in chunks, in whatever character set it
    // names, in a few times its size: the text is never copied whole (into
    // UTF-16 and back), never held whole beside its CBOR form or beside the
    // finished values. A shape whose values would cost many times its text
    // (millions of empty containers or of small numbers) is refused as too
    // large before its values are made.
    void largeValidAnswerIsParsedFromItsBytes_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QString>("error");
        // The bound on the peak, in times the answer's size. An answer taken
        // whole: its bytes as they came, the text the parser reads (for
        // another character set, the UTF-8 made from them, the bytes let go
        // before the parse) and the values made from it (its texts as they
        // came and 16 bytes a value), about three times, up to a third more
        // as the transport's reads and the heap's growth fall.
        QTest::addColumn<int>("factor");
        QTest::newRow("with its length") << Shape::items << false << QByteArray() << QString() << 4;
        QTest::newRow("in chunks") << Shape::items << true << QByteArray() << QString() << 4;
        // Turned into UTF-8 piece by piece, never whole into UTF-16 text;
        // the bytes as they came go before the parse: at most the UTF-8
        // and its values together, about two and a half times.
        QTest::newRow("Latin-1") << Shape::items << true << "ISO-8859-1"_ba << QString() << 3;
        QTest::newRow("windows-1252") << Shape::items << true << "windows-1252"_ba << QString() << 4;
        // Refused early: an empty container's value costs many times its
        // two characters, so the parser's cost bound is reached while
        // little of the text is read; the bytes and a little beside them.
        QTest::newRow("empty arrays repeated")
            << Shape::emptyArrays << true << QByteArray() << u"Answer too large"_s << 2;
        QTest::newRow("empty objects repeated, at the top")
            << Shape::emptyObjects << true << QByteArray() << u"Answer too large"_s << 2;
        // A number's value (16 bytes) costs eight times its two characters:
        // the values are made up to the parser's cost bound (16 MB and four
        // times the text read) before the refusal, beside the bytes, about
        // four times the answer's size.
        QTest::newRow("ten million numbers")
            << Shape::longArray << false << QByteArray() << u"Answer too large"_s << 5;
    }
    void largeValidAnswerIsParsedFromItsBytes()
    {
        QFETCH(Shape, shape);
        QFETCH(bool, chunked);
        QFETCH(QByteArray, charset);
        QFETCH(QString, error);
        QFETCH(int, factor);
        Network::setTimeoutSecond(std::chrono::milliseconds(4000));
        const qsizetype size = 31 * 1024 * 1024;
        QByteArray body;
        body.reserve(size + 1024);
        int count = 0;
        // What the last description ends with, as the answer's character set
        // writes it and as text.
        const QByteArray accent = charset.isEmpty() ? "e"_ba
            : charset == "windows-1252"             ? "\x80"_ba
                                                    : "\xe9"_ba;
        const QString accentText = charset.isEmpty() ? u"e"_s
            : charset == "windows-1252"              ? u"\u20ac"_s
                                                     : u"\u00e9"_s;
        switch (shape) {
        case Shape::items:
            // Settings-like: menu items with their names, descriptions and
            // prices.
            body = "{\"items\":[";
            while (body.size() < size - 256) {
                if (count > 0)
                    body += ',';
                body += "{\"id\":" + QByteArray::number(count)
                    + ",\"name\":\"Pizza margherita con mozzarella di bufala " + QByteArray::number(count)
                    + "\",\"price\":12.5,\"picture\":\"item_" + QByteArray::number(count)
                    + ".png\",\"description\":\"" + QByteArray(360, 'd') + accent.repeated(40) + "\"}";
                ++count;
            }
            body += "]}";
            break;
        case Shape::emptyArrays:
            body = "{\"customers\":[[]";
            while (body.size() < size)
                body += ",[],[],[],[],[],[],[],[]";
            body += "]}";
            break;
        case Shape::emptyObjects:
            body = "[{}";
            while (body.size() < size)
                body += ",{},{},{},{},{},{},{},{}";
            body += "]";
            break;
        case Shape::longArray:
            count = 10 * 1000 * 1000;
            body = "{\"values\":[1";
            body += QByteArray(",1").repeated(count - 1);
            body += "]}";
            break;
        }
        HostileServer server(prebuilt(body, chunked,
            charset.isEmpty() ? "application/json"_ba : "application/json; charset=" + charset));
        qputenv("QUELBY_SERVER_URL", server.url().toUtf8());
        qputenv("QUELBY_DIRECT_SERVER_URL", server.url().toUtf8());
        ServerUrl::reset();

        const test::PeakMemory memory;
        JsonObject answer;
        Outcome outcome;
        auto reading = [](JsonObject &into, Outcome &outcome) -> QCoro::Task<> {
            try {
                QCoro::Task<JsonObject> asking = Network::sendRequest(HttpMethod::get, u"/app-data"_s, false);
                into = co_await std::move(asking);
            } catch (const NetworkException &e) {
                outcome.error = e.details;
                outcome.message = e.message;
            } catch (const std::exception &e) {
                outcome.error = QString::fromUtf8(e.what());
            }
            outcome.done = true;
        };
        QCoro::Task<> running = reading(answer, outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 60000);
        const qint64 peakMb = memory.riseMb();
        // As the parser takes it: in UTF-8, where an accented letter of
        // Latin-1 takes two bytes and the euro sign three.
        const qsizetype utf8Size = body.size()
            + (shape == Shape::items ? qsizetype(count) * 40 * (accentText.toUtf8().size() - 1) : 0);
        const qint64 sizeMb = (utf8Size + (1 << 19)) >> 20;
        qInfo("%s: %lld MB answer, peak memory +%lld MB", QTest::currentDataTag(), sizeMb, peakMb);
        if (error.isEmpty()) {
            QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
            QCOMPARE(answer.value(u"items"_s).toArray().size(), count);
            QVERIFY(answer.value(u"items"_s)
                        .toArray()
                        .last()
                        .toMap()
                        .value(u"description"_s)
                        .toString()
                        .endsWith(accentText.repeated(40)));
        } else {
            QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
            QCOMPARE(outcome.message, u"answer_too_large"_s);
        }
        QVERIFY2(
            peakMb < test::memoryBoundMb(factor * sizeMb), qPrintable(u"peak memory +%1 MB"_s.arg(peakMb)));
    }

    // The settings download carries a whole restaurant and has a bound of
    // its own, past the one of every other answer: a restaurant's settings
    // above the general bound are taken and turned into records off the
    // window's thread; past the settings bound, the download fails with the
    // message that says so.
    void settingsDownloadHasItsOwnBound_data()
    {
        QTest::addColumn<bool>("endless");
        QTest::addColumn<bool>("menu");
        // The bound on the peak, in times the answer's size: the answer's
        // bytes, its values and the records made from them live together
        // for a while. A customer's values are a few long texts (about the
        // text again) and its record keeps them in UTF-16 (twice): about
        // four times. A menu entry's are some fifty short fields of about
        // seventeen characters each, every one a 16-byte value beside its
        // key kept again as text in a container of its own, and a record of
        // as many members: about seven times. Each with a tenth or more of
        // headroom.
        QTest::addColumn<int>("factor");
        QTest::newRow("above the general bound") << false << false << 5;
        QTest::newRow("past the settings bound") << true << false << 0;
        QTest::newRow("menu entries") << false << true << 8;
    }
    void settingsDownloadHasItsOwnBound()
    {
        QFETCH(bool, endless);
        QFETCH(bool, menu);
        QFETCH(int, factor);
        Network::setTimeoutSecond(std::chrono::milliseconds(8000));
        QFile fixture(
            qEnvironmentVariable("QUELBY_TEST_SOURCE_DIR") + u"/tools/standin/fixtures/restaurants.json"_s);
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const JsonObject restaurant
            = json::parseObject(fixture.readAll()).value(u"restaurants"_s).toArray().at(0).toMap();
        QByteArray body = "{\"status\":\"ok\",\"sync_date\":\"1700000000\",\"order_series\":\"A\","
                          "\"restaurant\":"
            + json::serialize(restaurant) + (menu ? ",\"menu\":[" : ",\"clients\":[");
        // Customers of about 550 bytes each, as the largest restaurants send
        // them, up past the general bound; or menu entries of about 850
        // bytes, 31 MB of them.
        const qsizetype size = menu ? 31 * 1024 * 1024 : Network::kMaxAnswerBytes + 8 * 1024 * 1024;
        body.reserve(size + 1024);
        int count = 0;
        while (menu && body.size() < size) {
            if (count > 0)
                body += ',';
            const QByteArray n = QByteArray::number(count);
            body += "{\"id\":\"7e000000-0000-4000-8000-" + n.rightJustified(12, '0')
                + "\",\"restaurant_id\":\"r1\",\"parent_id\":\"00000000-0000-0000-0000-000000000000\","
                  "\"plu\":\"\",\"num\":"
                + n + ",\"name\":\"Dish " + n
                + "\",\"description\":\"\","
                  "\"name_es\":\"Plato "
                + n
                + "\",\"description_es\":\"\",\"name_fr\":\"Plat\","
                  "\"description_fr\":\"\",\"name_eu\":\"Platera\",\"description_eu\":\"\","
                  "\"name_it\":\"Piatto\",\"description_it\":\"\",\"product_type\":0,\"price\":12.5,"
                  "\"disabled\":0,\"delivery\":1,\"allergens\":[],\"exclude_loyalty\":0,"
                  "\"with_option\":0,\"option_name\":\"\",\"option_name_es\":\"\",\"option_name_fr\":\"\","
                  "\"option_name_eu\":\"\",\"is_option\":0,\"color\":\"#4CAF50\",\"file_pdf\":\"\","
                  "\"is_pdf\":0,\"additions_limit\":0,\"is_product\":1,\"tax_id\":\"\",\"tax_data\":[],"
                  "\"station_id\":1,\"filter_id\":0,\"dictionary_category_id\":0,\"multicomponent\":0,"
                  "\"is_weight\":0,\"is_custom_price\":0}";
            ++count;
        }
        while (!menu && !endless && body.size() < size) {
            if (count > 0)
                body += ',';
            const QByteArray n = QByteArray::number(count);
            body += "{\"id\":\"c-" + n + "\",\"restaurant_id\":\"r1\",\"first_name\":\"Maria " + n
                + "\",\"last_name\":\"Garcia "
                  "Fernandez\",\"gender\":1,\"dob\":\"1980-01-01\",\"email\":\"maria"
                + n + "@example.com\",\"phone\":\"+34600" + n + "\",\"bonus\":1.5,\"bonus_account\":0,"
                + "\"comment\":\"" + QByteArray(250, 'c') + "\",\"tax_id\":\"X" + n
                + "\",\"fiscal_name\":\"\",\"sync_date\":1700000000}";
            ++count;
        }
        body += "]}";
        HostileServer server(endless ? endlessChunks() : prebuilt(body, true));
        qputenv("QUELBY_SERVER_URL", server.url().toUtf8());
        qputenv("QUELBY_DIRECT_SERVER_URL", server.url().toUtf8());
        ServerUrl::reset();
        Network::setSessionTokenSource([] { return std::optional<QString>(u"session-token"_s); });
        const auto signedOut = qScopeGuard([] { Network::setSessionTokenSource({}); });

        const test::PeakMemory memory;
        const LoopWatch loop;
        SyncSettings settings;
        Outcome outcome;
        auto reading = [](SyncSettings &into, Outcome &outcome) -> QCoro::Task<> {
            try {
                QCoro::Task<SyncSettings> asking = SyncApi::syncPosSettings(u"r1"_s, u"d1"_s, true);
                into = co_await std::move(asking);
            } catch (const NetworkException &e) {
                outcome.error = e.details;
                outcome.message = e.message;
            }
            outcome.done = true;
        };
        QCoro::Task<> running = reading(settings, outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 120000);
        const qint64 peakMb = memory.riseMb();
        qInfo("%s: %lld MB sent, peak memory +%lld MB, longest event-loop stall %lld ms (%lld ms of it "
              "working)",
            QTest::currentDataTag(), server.sent() >> 20, peakMb, loop.stall(), loop.busy());
        if (endless) {
            QCOMPARE(outcome.message, u"answer_too_large"_s);
            QVERIFY2(outcome.error.contains(QString::number(Network::kMaxSettingsAnswerBytes)),
                qPrintable(outcome.error));
            // The answer up to its bound, and beside it the transport's
            // buffers and the program's threads' heaps: about 65 to 95 MB in
            // the measures.
            QVERIFY2(peakMb < test::memoryBoundMb(Network::kMaxSettingsAnswerBytes / (1024 * 1024) + 128),
                qPrintable(u"peak memory +%1 MB"_s.arg(peakMb)));
            QVERIFY2(loop.busy() < kMaxStallMs,
                qPrintable(u"event loop held for %1 ms of work"_s.arg(loop.busy())));
        } else {
            QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
            if (menu) {
                QCOMPARE(settings.menu.size(), count);
                QCOMPARE(std::as_const(settings).menu.last().name, u"Dish %1"_s.arg(count - 1));
            } else {
                QCOMPARE(settings.clients.size(), count);
                QCOMPARE(std::as_const(settings).clients.last().id, u"c-%1"_s.arg(count - 1));
            }
            // The records themselves take about twice the text (their texts
            // in UTF-16) and live beside the parsed answer while they are
            // made: the answer, its values and its records, never copies.
            const qint64 sizeMb = (body.size() + (1 << 19)) >> 20;
            // The sanitizer gives each of the records' many small blocks a
            // redzone of its own, which the other rows' few large buffers do
            // not pay: about four times the memory of the records here.
#if defined(QUELBY_SANITIZED_BUILD)
            constexpr qint64 kSmallBlockCost = 4;
#else
            constexpr qint64 kSmallBlockCost = 1;
#endif
            QVERIFY2(peakMb < test::memoryBoundMb(kSmallBlockCost * factor * sizeMb),
                qPrintable(u"peak memory +%1 MB"_s.arg(peakMb)));
            // The window's longest turn while the records are made is the
            // benchmark's measure (bench_answer_turns); here, only that the
            // work never runs on the window's thread as a whole.
            QVERIFY2(loop.busy() < 4 * kMaxStallMs,
                qPrintable(u"event loop held for %1 ms of work"_s.arg(loop.busy())));
        }
    }

    // A client deleted while its answer trickles in ends its fetch at once:
    // the caller learns it was cancelled, and nothing of the fetch (its
    // timers, its reply) is left to act later on what was freed.
    void deletingTheClientMidwayEndsTheFetch_data()
    {
        QTest::addColumn<Client>("client");
        QTest::addColumn<bool>("search");
        QTest::addColumn<QString>("error");
        QTest::newRow("place details") << Client::places << false << u"cancelled"_s;
        QTest::newRow("place search") << Client::places << true << u"cancelled"_s;
        QTest::newRow("map") << Client::map << false << u"could not be fetched"_s;
    }
    void deletingTheClientMidwayEndsTheFetch()
    {
        QFETCH(Client, client);
        QFETCH(bool, search);
        QFETCH(QString, error);
        HostileServer server(slowAnswer());
        Outcome outcome;
        QCoro::Task<> running;
        std::unique_ptr<PlaceSearchClient> places;
        std::unique_ptr<HttpMapImageService> maps;
        if (client == Client::places) {
            places = std::make_unique<PlaceSearchClient>(server.url());
            running = search ? capture(places->autocomplete(u"Via"_s, u"r"_s, {}), outcome)
                             : capture(places->details(u"p"_s), outcome);
        } else {
            qputenv("QUELBY_MAPS_URL", server.url().toUtf8());
            maps = std::make_unique<HttpMapImageService>();
            running = capture(
                maps->fetchMap(StaticMapRequest::make(1, 2, u"Via Roma 1"_s, 300, 200, 16)), outcome);
        }
        QTRY_VERIFY(server.sent() >= 3);
        places.reset();
        maps.reset();
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 2000);
        QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
    }

    // A request that must not act twice goes out once: when the kept-alive
    // connection it went out on closes before any answer, the transport does
    // not send it again by itself, since the server may have acted on it. One
    // that may be repeated is sent again, which shows the case is met.
    void aRequestThatMustNotActTwiceGoesOutOnce_data()
    {
        QTest::addColumn<Client>("client");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<int>("sent"); // how often the server read the request
        QTest::addColumn<QString>("error");
        QTest::newRow("post") << Client::post << false << 1 << u"SocketException"_s;
        QTest::newRow("post, https") << Client::post << true << 1 << u"SocketException"_s;
        QTest::newRow("print service") << Client::print << false << 1 << u"print_unconfirmed"_s;
        // Again by the transport on a new connection, then once more on the
        // direct host (here the same server).
        QTest::newRow("repeatable post") << Client::repeatablePost << false << 3 << u"SocketException"_s;
    }
    void aRequestThatMustNotActTwiceGoesOutOnce()
    {
        QFETCH(Client, client);
        QFETCH(bool, tls);
        QFETCH(int, sent);
        QFETCH(QString, error);
        // The first request of the connection is answered and the connection
        // kept; every later one is read whole and the connection closed.
        HostileServer server([](const auto &, const auto &) {}, 0, true, tlsContext(tls));
        qputenv("QUELBY_SERVER_URL", server.url().toUtf8());
        qputenv("QUELBY_DIRECT_SERVER_URL", server.url().toUtf8());
        ServerUrl::reset();
        Network::setTimeoutSecond(std::chrono::milliseconds(1000));
        PrinterSettings printer;
        printer.printerWifiPort = server.port();
        PrintServicePrinter service;
        const auto send = [&](Outcome &outcome) {
            const RequestOptions posting = RequestOptions().withBody("{\"payment\":1}");
            switch (client) {
            case Client::print:
                return capture(service.send(printer, "receipt", {}, {}), outcome);
            case Client::repeatablePost:
                return capture(Network::sendRequest(HttpMethod::post, u"/orders/sync"_s, false,
                                   posting.withIdempotency(Idempotency::idempotent)),
                    outcome);
            default:
                return capture(Network::sendRequest(HttpMethod::post, u"/auth/dojo-pay/r1"_s, false,
                                   posting.withIdempotency(Idempotency::notIdempotent)),
                    outcome);
            }
        };
        Outcome first;
        QCoro::Task<> warming = send(first);
        QTRY_VERIFY_WITH_TIMEOUT(first.done, 10000);
        QVERIFY2(first.error.isEmpty(), qPrintable(first.error));

        Outcome outcome;
        QCoro::Task<> running = send(outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 20000);
        QVERIFY(server.reusedConnection());
        QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
        QCOMPARE(server.requests() - 1, sent);
    }

private:
    // The rows of one scheme: the table runs as two functions, one a scheme,
    // so that neither entry of a split run takes more than a minute.
    static void hostileRows(bool tls)
    {
        QTest::addColumn<Client>("client");
        QTest::addColumn<Framing>("framing");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("reused");
        QTest::addColumn<bool>("tls");

        const QList<std::pair<Client, const char *>> clients {{Client::get, "get"}, {Client::post, "post"},
            {Client::repeatablePost, "repeatable post"}, {Client::picture, "menu picture"},
            {Client::map, "map"}, {Client::places, "place search"}};
        const char *scheme = tls ? ", https" : "";
        for (const auto &entry : clients) {
            // Named copies, not structured bindings: clang 14 cannot
            // capture a binding in the lambda below.
            const Client client = entry.first;
            const char *const name = entry.second;
            const bool network
                = client == Client::get || client == Client::post || client == Client::repeatablePost;
            const QString tooLarge = network ? u"Answer too large"_s
                : client == Client::picture  ? u"picture too large"_s
                : client == Client::map      ? u"could not be fetched"_s
                                             : u"too large"_s;
            const QString late = network    ? u"TimeoutException"_s
                : client == Client::picture ? u"picture not available"_s
                : client == Client::map     ? u"could not be fetched"_s
                                            : u"Receive timeout"_s;
            // The network layer inflates what it asked for in gzip, up to
            // its bound; the others ask for the answer as it is and never
            // inflate.
            const QString bomb = network   ? u"once inflated"_s
                : client == Client::places ? u"unreadable maps answer"_s
                                           : QString();
            const QString redirect = network ? u"redirect"_s
                : client == Client::picture  ? u"picture not available"_s
                : client == Client::map      ? u"could not be fetched"_s
                                             : u"Found"_s;
            // A head without end is a broken answer, not a lost server.
            const QString endlessHead = network ? u"Error while sending network request"_s
                : client == Client::picture     ? u"picture not available"_s
                : client == Client::map         ? u"could not be fetched"_s
                                                : u"Please check the internet connection"_s;
            // What a lying length announced is taken, and nothing after it.
            const QString lying = client == Client::places ? u"unreadable maps answer"_s : QString();
            const QString reset = network   ? u"SocketException"_s
                : client == Client::picture ? u"picture not available"_s
                : client == Client::map     ? u"could not be fetched"_s
                                            : u"Something went wrong"_s;
            // The server's connections are kept open and used again: each
            // case of the server's own client comes once more after a get
            // on the same connection.
            for (const bool reused : network ? QList<bool> {false, true} : QList<bool> {false}) {
                const char *after = reused ? ", after a get" : "";
                const auto row = [&](const char *framingName, Framing framing, const QString &expected) {
                    QTest::addRow("%s, %s%s%s", framingName, name, after, scheme)
                        << client << framing << expected << reused << tls;
                };
                row("endless chunks", Framing::endlessChunks, tooLarge);
                row("no length", Framing::lengthless, tooLarge);
                row("slow", Framing::slow, late);
                row("dripping", Framing::drip, late);
                row("gzip bomb", Framing::gzipBomb, bomb);
                row("redirect", Framing::redirect, redirect);
                row("endless head", Framing::endlessHead, endlessHead);
                row("lying length", Framing::lyingLength, lying);
                row("reset after the body", Framing::resetAfterBody, reset);
            }
        }
    }

    // Work that holds the loop this long is a hang (the whole answer taken
    // in one turn), whatever the machine's load; how short a turn stays is
    // measured in bench/, not here.
    static constexpr qint64 kMaxStallMs = 5000;
    // The sanitizer build runs several times slower.
#if defined(QUELBY_SANITIZED_BUILD)
    static constexpr qint64 kMaxRefusalMs = 6000;
#else
    static constexpr qint64 kMaxRefusalMs = 2000;
#endif
    // Loopback's send and receive buffers hold a few megabytes; an answer
    // read on past the bound for even a second sends far more.
    static constexpr qint64 kMaxBytesPastBound = 48LL * 1024 * 1024;
    // How long, and how hard, the window's thread is kept from its work
    // after a request on a reused connection.
    static constexpr qint64 kBusyMs = 400;
    static constexpr unsigned long kBusyTurnMs = 40;
    // The whole time-out of the slow rows.
    static constexpr std::chrono::milliseconds kSlowTimeout {1500};
    SSL_CTX *tlsContext(bool tls) const
    {
        return tls ? _tls->serverContext() : nullptr;
    }

    std::unique_ptr<test::TestEnv> _env;
    std::unique_ptr<test::SelfSignedTls> _tls;
};

QTEST_GUILESS_MAIN(TestHostileServer)
#include "tst_hostile_server.moc"

#include "peak_memory.h"
#include "standin_server.h"

#include <QElapsedTimer>
#include <QTest>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using quelby::standin::StandinServer;

namespace {

constexpr size_t kLimit = 1024 * 1024;
constexpr qint64 kOffered = 64LL * 1024 * 1024;
constexpr qint64 kBoundMb
    = quelby::test::memoryBoundMb(qint64(StandinServer::kWorkers) * kLimit / (1024 * 1024) + 16);

// The next piece of a body; empty when it has ended.
using Body = std::function<QByteArray()>;

// A plain connection to the stand-in, for what no HTTP client sends.
class RawClient
{
public:
    enum class End { closed, reset, timedOut };

    explicit RawClient(int port)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(port));
        _connected = ::connect(_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(_fd); }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return _connected; }
    // Whether the client ends its side once its body is sent (a body
    // without a length ends so).
    void setEndAfterBody(bool end) { _endAfterBody = end; }
    bool send(const QByteArray &bytes)
    {
        return ::send(_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    // Sends the head, then the body's pieces as long as the server takes
    // them and has not answered (as a sound client does), and reads the
    // answer until the server closes the connection or `ms` have passed.
    QByteArray exchange(const QByteArray &head, const Body &body, int ms, End &end)
    {
        end = End::timedOut;
        if (!send(head))
            return {};
        QByteArray pending = body();
        QByteArray answer;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            const bool sending = answer.isEmpty() && !pending.isEmpty();
            pollfd ready {_fd, short(POLLIN | (sending ? POLLOUT : 0)), 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            if (ready.revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[16384];
                const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
                if (n == 0) {
                    end = End::closed;
                    break;
                }
                if (n < 0) {
                    end = End::reset;
                    break;
                }
                answer.append(buffer, n);
            } else if (ready.revents & POLLOUT) {
                const ssize_t n
                    = ::send(_fd, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    pending.remove(0, n);
                    if (pending.isEmpty())
                        pending = body();
                    if (pending.isEmpty() && _endAfterBody)
                        ::shutdown(_fd, SHUT_WR);
                } else if (errno != EAGAIN && errno != EINTR) {
                    pending.clear();
                }
            }
        }
        return answer;
    }

private:
    int _fd = -1;
    bool _connected = false;
    bool _endAfterBody = false;
};

QByteArray statusLineOf(const QByteArray &answer)
{
    return answer.left(answer.indexOf("\r\n"));
}

// `total` bytes of blanks (-1: without end) in pieces of 64 KB, each framed
// by `frame`.
Body blanks(qint64 total, QByteArray (*frame)(const QByteArray &))
{
    auto left = std::make_shared<qint64>(total);
    return [left, frame] {
        if (*left == 0)
            return QByteArray();
        const qint64 size = *left < 0 ? 0x10000 : std::min<qint64>(*left, 0x10000);
        if (*left > 0)
            *left -= size;
        return frame(QByteArray(qsizetype(size), ' '));
    };
}

QByteArray asIs(const QByteArray &piece)
{
    return piece;
}

QByteArray asChunk(const QByteArray &piece)
{
    return QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
}

Body once(const QByteArray &bytes)
{
    auto sent = std::make_shared<bool>(false);
    return [bytes, sent] {
        if (*sent)
            return QByteArray();
        *sent = true;
        return bytes;
    };
}

// One gzip stream of `mb` megabytes of blanks, compressed a megabyte at a time.
QByteArray gzipBomb(int mb)
{
    std::string bomb;
    httplib::detail::gzip_compressor compressor;
    const QByteArray megabyte(1024 * 1024, ' ');
    for (int i = 0; i < mb; ++i)
        compressor.compress(
            megabyte.constData(), size_t(megabyte.size()), i == mb - 1, [&bomb](const char *data, size_t n) {
                bomb.append(data, n);
                return true;
            });
    return QByteArray::fromStdString(bomb);
}

enum class Framing { announced, endlessChunks, lengthless, gzipBomb, expectContinue };

// Clients that send their request's head one line every few seconds, for
// as long as they are let.
class SlowClients
{
public:
    // Each client sends `start` at once, then a line of its head (or, when
    // `start` holds the whole head, a byte of its body) at every `pace`.
    SlowClients(int port, int count, std::chrono::milliseconds pace,
        const QByteArray &start = "POST /app-data HTTP/1.1\r\n")
    {
        const bool inBody = start.endsWith("\r\n\r\n");
        for (int i = 0; i < count; ++i) {
            _clients.push_back(std::make_unique<RawClient>(port));
            _clients.back()->send(start);
        }
        _thread = std::thread([this, pace, inBody] {
            std::unique_lock lock(_mutex);
            for (int line = 0; !_stopped.wait_for(lock, pace, [this] { return _stop; }); ++line) {
                for (const auto &client : _clients)
                    client->send(inBody ? QByteArray("x") : "X-Slow-" + QByteArray::number(line) + ": 1\r\n");
            }
        });
    }
    ~SlowClients()
    {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _stopped.notify_all();
        _thread.join();
    }
    SlowClients(const SlowClients &) = delete;
    SlowClients &operator=(const SlowClients &) = delete;

private:
    std::vector<std::unique_ptr<RawClient>> _clients;
    std::mutex _mutex;
    std::condition_variable _stopped;
    bool _stop = false;
    std::thread _thread;
};

} // namespace

Q_DECLARE_METATYPE(Framing)

class TestStandinBodies : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { _bomb = gzipBomb(200); }

    // Every framing of a body too large, or from an unknown caller, is
    // refused without the stand-in holding it, and the refusal reaches the
    // client every time, even while it is still sending: many clients at
    // once, each trying many times.
    void refusesEveryFramingOfAnOversizedBody_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<Framing>("framing");
        QTest::addColumn<QByteArray>("status");

        for (const auto &[who, token, status] :
            {std::tuple {"unknown caller", QByteArray("forged"), QByteArray("HTTP/1.1 401 Unauthorized")},
                std::tuple {"signed in", QByteArray("t"), QByteArray("HTTP/1.1 413 Payload Too Large")}}) {
            QTest::addRow("%s, announced 64 MB", who) << token << Framing::announced << status;
            QTest::addRow("%s, chunks without end", who) << token << Framing::endlessChunks << status;
            QTest::addRow("%s, no length", who) << token << Framing::lengthless << status;
            QTest::addRow("%s, gzip inflating to 200 MB", who) << token << Framing::gzipBomb << status;
            QTest::addRow("%s, 64 MB after 100-continue", who) << token << Framing::expectContinue << status;
        }
    }
    void refusesEveryFramingOfAnOversizedBody()
    {
        QFETCH(QByteArray, token);
        QFETCH(Framing, framing);
        QFETCH(QByteArray, status);

        StandinServer server;
        server.setMaxBodyBytes(kLimit);
        QVERIFY(server.start());
        server.state().addToken(u"t"_s);

        QByteArray head = "POST /api/menu HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token
            + "\r\nContent-Type: application/json\r\n";
        switch (framing) {
        case Framing::announced:
        case Framing::expectContinue:
            head += "Content-Length: " + QByteArray::number(kOffered) + "\r\n";
            if (framing == Framing::expectContinue)
                head += "Expect: 100-continue\r\n";
            break;
        case Framing::endlessChunks:
            head += "Transfer-Encoding: chunked\r\n";
            break;
        case Framing::lengthless:
            break;
        case Framing::gzipBomb:
            head += "Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(_bomb.size()) + "\r\n";
            break;
        }
        head += "\r\n";
        const QByteArray bomb = _bomb;
        const auto body = [framing, bomb]() -> Body {
            switch (framing) {
            case Framing::endlessChunks:
                return blanks(-1, asChunk);
            case Framing::lengthless:
                return blanks(-1, asIs);
            case Framing::gzipBomb:
                return once(bomb);
            default:
                return blanks(kOffered, asIs);
            }
        };

        constexpr int kClients = 5;
        constexpr int kTries = 10;
        std::mutex mutex;
        QStringList failures;
        std::atomic<bool> failed = false;
        int refused = 0;
        const quelby::test::PeakMemory memory;
        QElapsedTimer took;
        took.start();
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&] {
                for (int t = 0; t < kTries && !failed; ++t) {
                    RawClient client(server.port());
                    RawClient::End end = RawClient::End::timedOut;
                    const QByteArray answer
                        = client.connected() ? client.exchange(head, body(), 5000, end) : QByteArray();
                    const bool closed = end == RawClient::End::closed;
                    std::lock_guard lock(mutex);
                    if (statusLineOf(answer) == status && answer.contains("\r\nConnection: close\r\n")
                        && closed) {
                        ++refused;
                        continue;
                    }
                    failed = true;
                    failures.append(
                        u"got \"%1\", connection %2"_s.arg(QString::fromLatin1(statusLineOf(answer)),
                            end == RawClient::End::closed      ? u"closed"_s
                                : end == RawClient::End::reset ? u"reset"_s
                                                               : u"still open after 5 s"_s));
                }
            });
        }
        for (std::thread &client : clients)
            client.join();
        const qint64 riseMb = memory.riseMb();
        qInfo("%s: %d of %d refused in %lld ms, memory +%lld MB", QTest::currentDataTag(), refused,
            kClients * kTries, took.elapsed(), riseMb);

        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"; "_s)));
        QCOMPARE(refused, kClients * kTries);
        // Each worker may hold a body up to the limit (and its allocator
        // keep it after), where the bodies offered would take gigabytes.
        QVERIFY2(riseMb < kBoundMb, qPrintable(u"+%1 MB"_s.arg(riseMb)));
        for (const auto &request : server.requests())
            QVERIFY(request.body.isEmpty());

        // The stand-in serves on.
        RawClient next(server.port());
        RawClient::End end = RawClient::End::timedOut;
        QCOMPARE(statusLineOf(
                     next.exchange("GET /app-data HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
                         once({}), 5000, end)),
            QByteArray("HTTP/1.1 200 OK"));
    }

    // A method that carries no body here has any body refused unread, from
    // anyone, whatever its framing: neither kept, nor read whole, nor taken
    // for the connection's next request.
    void refusesTheBodyOfEveryOtherMethod_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("chunked");
        for (const char *method : {"PRI", "GET", "OPTIONS", "HEAD"}) {
            QTest::addRow("%s, announced 64 MB", method) << QByteArray(method) << false;
            QTest::addRow("%s, chunks without end", method) << QByteArray(method) << true;
        }
    }
    void refusesTheBodyOfEveryOtherMethod()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, chunked);
        StandinServer server;
        QVERIFY(server.start());
        const QByteArray head = method + " /app-data HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            + (chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                       : "Content-Length: " + QByteArray::number(kOffered) + "\r\n")
            + "\r\n";
        const quelby::test::PeakMemory memory;
        QElapsedTimer took;
        took.start();
        RawClient client(server.port());
        RawClient::End end = RawClient::End::timedOut;
        const QByteArray answer
            = client.exchange(head, chunked ? blanks(-1, asChunk) : blanks(kOffered, asIs), 5000, end);
        qInfo("%s: refused in %lld ms, memory +%lld MB", QTest::currentDataTag(), took.elapsed(),
            memory.riseMb());
        QCOMPARE(statusLineOf(answer), QByteArray("HTTP/1.1 400 Bad Request"));
        QCOMPARE(end, RawClient::End::closed);
        QVERIFY(memory.riseMb() < 16);
        for (const auto &request : server.requests())
            QVERIFY(request.body.isEmpty());
    }

    // A body within the limit is read whatever its framing, inflated when
    // gzip-encoded, and served.
    void readsEveryFramingWithinTheLimit_data()
    {
        QTest::addColumn<QByteArray>("framing");
        QTest::addColumn<QByteArray>("body");

        const QByteArray json = R"({"status":"ok"})";
        QTest::newRow("announced") << "Content-Length: " + QByteArray::number(json.size()) + "\r\n" << json;
        QTest::newRow("no length, ended by the client") << QByteArray() << json;
        QTest::newRow("chunked") << QByteArray("Transfer-Encoding: chunked\r\n")
                                 << asChunk(json.left(5)) + asChunk(json.mid(5)) + "0\r\n\r\n";
        std::string packed;
        httplib::detail::gzip_compressor compressor;
        compressor.compress(
            json.constData(), size_t(json.size()), true, [&packed](const char *data, size_t n) {
                packed.append(data, n);
                return true;
            });
        QTest::newRow("gzip") << "Content-Encoding: gzip\r\nContent-Length: "
                + QByteArray::number(qsizetype(packed.size()))
                + "\r\n" << QByteArray::fromStdString(packed);
    }
    void readsEveryFramingWithinTheLimit()
    {
        QFETCH(QByteArray, framing);
        QFETCH(QByteArray, body);

        StandinServer server;
        server.setMaxBodyBytes(kLimit);
        QVERIFY(server.start());
        server.state().addToken(u"t"_s);
        RawClient client(server.port());
        client.setEndAfterBody(framing.isEmpty());
        RawClient::End end = RawClient::End::timedOut;
        const QByteArray answer
            = client.exchange("POST /auth/logs HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: "
                              "Bearer t\r\nConnection: close\r\n"
                    + framing + "\r\n",
                once(body), 5000, end);
        QCOMPARE(statusLineOf(answer).left(12), QByteArray("HTTP/1.1 404"));
        const auto recorded = server.requests(u"/auth/logs"_s);
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded.first().body, QByteArray(R"({"status":"ok"})"));
    }

    // Connections that send their request's head slowly hold a worker each
    // for a bounded time only, and never every worker: a normal request is
    // answered within the bound beside them.
    void slowClientsDoNotStarveTheOthers_data()
    {
        QTest::addColumn<int>("slow");
        QTest::addColumn<bool>("inBody");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("boundMs");

        // Each holds a worker of its own until its head runs out of time;
        // the normal request is answered at once, or at the latest once
        // the heads run out of time.
        QTest::newRow("12 slow heads") << 12 << false << 5000 << 1000;
        QTest::newRow("40 slow heads") << 40 << false << 1000 << 2500;
        // Signed-in callers sending their bodies a byte at a time.
        QTest::newRow("40 slow bodies") << 40 << true << 1000 << 2500;
        // A hundred that would hold their workers far longer than the bound:
        // answered beside them, not after them (the bound guards a hang).
        QTest::newRow("100 slow heads") << 100 << false << 60000 << 5000;
        QTest::newRow("100 slow bodies") << 100 << true << 60000 << 5000;
    }
    void slowClientsDoNotStarveTheOthers()
    {
        QFETCH(int, slow);
        QFETCH(bool, inBody);
        QFETCH(int, timeoutMs);
        QFETCH(int, boundMs);

        StandinServer server;
        server.setRequestHeadTimeout(std::chrono::milliseconds(inBody ? 5000 : timeoutMs));
        server.setRequestBodyTimeout(std::chrono::milliseconds(inBody ? timeoutMs : 30000));
        QVERIFY(server.start());
        server.state().addToken(u"t"_s);
        const SlowClients slowClients(server.port(), slow, std::chrono::milliseconds(inBody ? 300 : 3000),
            inBody ? QByteArray("POST /api/menu HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer t\r\n"
                                "Content-Length: 100000\r\n\r\n")
                   : QByteArray("POST /app-data HTTP/1.1\r\n"));

        QElapsedTimer took;
        took.start();
        RawClient client(server.port());
        RawClient::End end = RawClient::End::timedOut;
        const QByteArray answer = client.exchange(
            "GET /app-data HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", once({}), 10000, end);
        qInfo("answered beside %d slow clients in %lld ms", slow, took.elapsed());
        QCOMPARE(statusLineOf(answer), QByteArray("HTTP/1.1 200 OK"));
        QVERIFY2(took.elapsed() < boundMs, qPrintable(QString::number(took.elapsed())));
    }

    // Refused bodies leave nothing behind: once many signed-in callers'
    // bodies were read up to the limit and refused, the stand-in holds
    // about what it held before.
    void refusedBodiesAreHandedBack()
    {
        constexpr size_t kBodyLimit = 8 * 1024 * 1024;
        constexpr int kClients = 8;
        constexpr int kTries = 5;
        StandinServer server;
        server.setMaxBodyBytes(kBodyLimit);
        QVERIFY(server.start());
        server.state().addToken(u"t"_s);
        const QByteArray head = "POST /api/menu HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer t\r\n"
                                "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
        const quelby::test::PeakMemory memory;
        std::atomic<int> refused = 0;
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&] {
                for (int t = 0; t < kTries; ++t) {
                    RawClient client(server.port());
                    RawClient::End end = RawClient::End::timedOut;
                    const QByteArray answer = client.exchange(head, blanks(-1, asChunk), 60000, end);
                    if (statusLineOf(answer) == "HTTP/1.1 413 Payload Too Large")
                        ++refused;
                }
            });
        }
        for (std::thread &client : clients)
            client.join();
        qInfo("%d refused, peak +%lld MB, held +%lld MB", refused.load(), memory.riseMb(), memory.heldMb());
        QCOMPARE(refused.load(), kClients * kTries);
#if defined(QUELBY_SANITIZED_BUILD)
        // The sanitizer's allocator keeps freed blocks in its quarantine and
        // hands nothing back to the system on request: what is held there says
        // nothing of the stand-in.
        QSKIP("memory handed back is measured without the sanitizer");
#else
        QVERIFY2(
            memory.heldMb() < quelby::test::memoryBoundMb(16), qPrintable(u"+%1 MB"_s.arg(memory.heldMb())));
#endif
    }

private:
    QByteArray _bomb;
};

QTEST_GUILESS_MAIN(TestStandinBodies)
#include "tst_standin_bodies.moc"

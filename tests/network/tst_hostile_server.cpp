#include "helpers/exceptions.h"
#include "network/gzip.h"
#include "network/network.h"
#include "network/server_url.h"
#include "peak_memory.h"
#include "places/place_search_client.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;
using namespace quelby;

namespace {

// A server on 127.0.0.1 that answers every request the way its case says,
// byte by byte if need be, in a thread of its own so that the window's event
// loop measured here only carries the client. No HTTP library would send
// what these cases send.
class HostileServer
{
public:
    // Writes the answer; false from `send` means the client has gone.
    using Behaviour = std::function<void(
        const std::function<bool(const QByteArray &)> &send, const std::function<bool(int ms)> &pause)>;

    explicit HostileServer(Behaviour behaviour)
        : _behaviour(std::move(behaviour))
    {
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

    QString url() const { return u"http://127.0.0.1:%1"_s.arg(_port); }
    int connections() const { return _connections; }

private:
    void run()
    {
        while (!_stop) {
            pollfd waiting {_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int fd = ::accept(_listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++_connections;
            serve(fd);
            ::close(fd);
        }
    }
    void serve(int fd)
    {
        // The request's head, up to its blank line; its body is never read.
        QByteArray head;
        char byte = 0;
        while (!_stop && !head.endsWith("\r\n\r\n") && head.size() < 65536) {
            pollfd readable {fd, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0)
                continue;
            if (::recv(fd, &byte, 1, 0) != 1)
                return;
            head += byte;
        }
        const auto send = [this, fd](const QByteArray &bytes) {
            qsizetype sent = 0;
            while (sent < bytes.size() && !_stop) {
                pollfd writable {fd, POLLOUT, 0};
                if (::poll(&writable, 1, 20) <= 0)
                    continue;
                const ssize_t n
                    = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    return false;
                sent += n;
            }
            return !_stop;
        };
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
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stop = false;
    std::atomic<int> _connections = 0;
    std::thread _thread;
};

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

HostileServer::Behaviour answerOf(QByteArray head, QByteArray body)
{
    return [head, body](const auto &send, const auto &) {
        send(head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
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

struct Outcome
{
    bool done = false;
    QString error; // the failure's details (network) or message (place search)
};

QCoro::Task<> capture(QCoro::Task<JsonObject> task, Outcome &outcome)
{
    try {
        co_await std::move(task);
    } catch (const NetworkException &e) {
        outcome.error = e.details;
    }
    outcome.done = true;
}

QCoro::Task<> capture(QCoro::Task<PlaceLocation> task, Outcome &outcome)
{
    try {
        co_await std::move(task);
    } catch (const PlaceRequestError &e) {
        outcome.error = e.message();
    }
    outcome.done = true;
}

enum class Client { network, places };

// The processor time this thread has used, in ms.
qint64 threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

Q_DECLARE_METATYPE(HostileServer::Behaviour)
Q_DECLARE_METATYPE(Client)

class TestHostileServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        _env = std::make_unique<test::TestEnv>();
        // The time-out of the server's requests, 15 "seconds", lasts 4.5 s
        // here and 7.5 s in the sanitizer build: taking 32 MB in takes about
        // a second here, several times that in the sanitizer build, and
        // longer again on a busy machine. A slow server slows down as much.
        Network::setTimeoutSecond(std::chrono::milliseconds(kSecondMs));
    }
    void cleanupTestCase()
    {
        Network::setTimeoutSecond(std::chrono::milliseconds(1000));
        _env.reset();
    }

    // Every answer ends with its error, within its time-out, in bounded
    // memory and without holding the window's event loop.
    void everyHostileAnswerEndsCleanly_data()
    {
        QTest::addColumn<Client>("client");
        QTest::addColumn<HostileServer::Behaviour>("behaviour");
        QTest::addColumn<QString>("error");

        QTest::newRow("endless chunks at full speed")
            << Client::network << endlessChunks() << u"Answer too large"_s;
        QTest::newRow("length-less stream") << Client::network << lengthlessStream() << u"Answer too large"_s;
        // 200 members of a megabyte of blanks each: 200 MB from about 200 KB.
        const QByteArray member = gzip::compress(QByteArray(1024 * 1024, ' '));
        QByteArray bomb;
        for (int i = 0; i < 200; ++i)
            bomb += member;
        QTest::newRow("small gzip inflating to 200 MB")
            << Client::network
            << answerOf(
                   "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n", bomb)
            << u"once inflated"_s;
        QTest::newRow("20 MB error body") << Client::network
                                          << answerOf("HTTP/1.1 500 Internal Server Error\r\n",
                                                 "broken\n" + QByteArray(20 * 1024 * 1024, 'e'))
                                          << u"more characters"_s;
        QTest::newRow("slow redirect")
            << Client::network
            << trickled("HTTP/1.1 302 Found\r\nLocation: {watcher}\r\n"
                        "Content-Length: 40\r\n\r\n0123456789012345678901234567890123456789",
                   kSecondMs)
            << u"TimeoutException"_s;
        QTest::newRow("place search redirected")
            << Client::places << answerOf("HTTP/1.1 307 Temporary Redirect\r\nLocation: {watcher}\r\n", {})
            << u"Temporary Redirect"_s;
        QTest::newRow("place search at 1 byte a second")
            << Client::places
            << trickled(
                   "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}", 1000)
            << u"Receive timeout in connection with API server"_s;
    }
    void everyHostileAnswerEndsCleanly()
    {
        QFETCH(Client, client);
        QFETCH(HostileServer::Behaviour, behaviour);
        QFETCH(QString, error);

        // A redirect names this second server; nothing may reach it.
        HostileServer watcher(answerOf("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n", "{}"));
        const QByteArray target = watcher.url().toLatin1() + "/pos/proxy/google-maps/details?placeid=p";
        HostileServer server([behaviour, target](const auto &send, const auto &pause) {
            behaviour(
                [&send, &target](const QByteArray &bytes) {
                    QByteArray out = bytes;
                    return send(out.replace("{watcher}", target));
                },
                pause);
        });

        // The longest time one turn of the event loop takes meanwhile, on
        // the clock and in the window thread's own processor time: on a
        // busy machine the thread may wait for a processor, which is no
        // work holding the loop.
        QElapsedTimer sinceTick;
        qint64 stall = 0;
        qint64 busy = 0;
        qint64 lastCpu = threadCpuMs();
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        connect(&ticker, &QTimer::timeout, this, [&] {
            stall = std::max(stall, sinceTick.restart());
            const qint64 cpu = threadCpuMs();
            busy = std::max(busy, cpu - lastCpu);
            lastCpu = cpu;
        });

        const test::PeakMemory memory;
        QElapsedTimer took;
        took.start();
        sinceTick.start();
        ticker.start(5);
        Outcome outcome;
        std::unique_ptr<PlaceSearchClient> places;
        QCoro::Task<> running;
        if (client == Client::network) {
            qputenv("QUELBY_SERVER_URL", server.url().toUtf8());
            qputenv("QUELBY_DIRECT_SERVER_URL", server.url().toUtf8());
            ServerUrl::reset();
            running = capture(Network::sendRequest(HttpMethod::get, u"/app-data"_s, false), outcome);
        } else {
            places = std::make_unique<PlaceSearchClient>(server.url());
            places->setTimeout(std::chrono::milliseconds(1500));
            running = capture(places->details(u"p"_s), outcome);
        }
        QTRY_VERIFY_WITH_TIMEOUT(outcome.done, 100 * kSecondMs);
        ticker.stop();
        const qint64 peakMb = memory.riseMb();
        qInfo("%s: %lld ms, peak memory +%lld MB, longest event-loop stall %lld ms (%lld ms of it working)",
            QTest::currentDataTag(), took.elapsed(), peakMb, stall, busy);

        QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
        QCOMPARE(watcher.connections(), 0);
        // A time-out on the balancer repeats a read once on the direct
        // host, which is this same server.
        QVERIFY(server.connections() >= 1 && server.connections() <= 2);
        QVERIFY2(peakMb < test::memoryBoundMb(100), qPrintable(u"peak memory +%1 MB"_s.arg(peakMb)));
        QVERIFY2(busy < kMaxStallMs, qPrintable(u"event loop held for %1 ms of work"_s.arg(busy)));
    }

private:
    // Work that holds the loop longer than this fails. Today a cut-off
    // stream still costs the loop up to about 150 ms of work in a debug
    // build (a frame is 16 ms); an answer inflated or parsed on this thread
    // cost it 0.45 to 1.8 s. The sanitizer build runs several times slower.
#if defined(QUELBY_SANITIZED_BUILD)
    static constexpr qint64 kMaxStallMs = 800;
    // One "second" of the server's request time-outs.
    static constexpr int kSecondMs = 500;
#else
    static constexpr qint64 kMaxStallMs = 300;
    static constexpr int kSecondMs = 300;
#endif
    std::unique_ptr<test::TestEnv> _env;
};

QTEST_GUILESS_MAIN(TestHostileServer)
#include "tst_hostile_server.moc"

#include "peak_memory.h"
#include "standin_server.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

using namespace Qt::StringLiterals;
using quelby::standin::StandinServer;

namespace {

constexpr size_t kLimit = 1024 * 1024;
constexpr qint64 kOffered = 300LL * 1024 * 1024;

// A plain connection to the stand-in, for what no HTTP client sends.
class RawClient
{
public:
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
    bool send(const QByteArray &bytes)
    {
        return ::send(_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) > 0;
    }

    // Sends the head, then the body's pieces as long as the server takes
    // them, and returns the status line of the answer (empty when none came
    // within 10 s), with the number of body bytes the server took.
    QByteArray offer(const QByteArray &head, const std::function<QByteArray()> &nextPiece, qint64 &taken)
    {
        taken = 0;
        if (!send(head))
            return {};
        QByteArray pending = nextPiece();
        QByteArray answer;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000 && !answer.contains("\r\n")) {
            pollfd ready {_fd, short(POLLIN | (pending.isEmpty() ? 0 : POLLOUT)), 0};
            if (::poll(&ready, 1, 50) <= 0)
                continue;
            if (ready.revents & POLLIN) {
                char buffer[4096];
                const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                answer.append(buffer, n);
                continue;
            }
            if (ready.revents & POLLOUT) {
                const ssize_t n
                    = ::send(_fd, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0) {
                    pending.clear();
                    continue;
                }
                taken += n;
                pending.remove(0, n);
                if (pending.isEmpty())
                    pending = nextPiece();
            }
        }
        return answer.left(answer.indexOf("\r\n"));
    }

private:
    int _fd = -1;
    bool _connected = false;
};

// `total` bytes of blanks in pieces of 64 KB, framed by `frame`.
std::function<QByteArray()> blanks(qint64 total, std::function<QByteArray(const QByteArray &)> frame)
{
    auto left = std::make_shared<qint64>(total);
    return [left, frame] {
        if (*left <= 0)
            return QByteArray();
        const QByteArray piece(int(std::min<qint64>(*left, 0x10000)), ' ');
        *left -= piece.size();
        return frame(piece);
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

} // namespace

class TestStandinBodies : public QObject
{
    Q_OBJECT
private slots:
    // Every framing of a body too large, or from an unknown caller, is
    // refused without the stand-in holding it; it serves on afterwards.
    void refusesEveryFramingOfAnOversizedBody_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("framing"); // the headers that say how the body comes
        QTest::addColumn<QByteArray>("body"); // sent whole when given, else 300 MB of blanks
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("status");

        const QByteArray announced = "Content-Length: " + QByteArray::number(kOffered) + "\r\n";
        const QByteArray chunked = "Transfer-Encoding: chunked\r\n";
        const QByteArray lengthless = "Connection: close\r\n";
        // One gzip stream of 500 MB of blanks, about 500 KB, compressed a
        // megabyte at a time.
        std::string bomb;
        httplib::detail::gzip_compressor compressor;
        const QByteArray megabyte(1024 * 1024, ' ');
        for (int i = 0; i < 500; ++i)
            compressor.compress(
                megabyte.constData(), size_t(megabyte.size()), i == 499, [&bomb](const char *data, size_t n) {
                    bomb.append(data, n);
                    return true;
                });
        const QByteArray gzip = "Content-Encoding: gzip\r\nContent-Length: "
            + QByteArray::number(qsizetype(bomb.size())) + "\r\n";

        for (const auto &[who, token, refusal] : {std::tuple {"unknown caller", QByteArray("forged"), 401},
                 std::tuple {"signed in", QByteArray("t"), 413}}) {
            QTest::addRow("%s, announced length", who)
                << token << announced << QByteArray() << false << refusal;
            QTest::addRow("%s, chunked", who) << token << chunked << QByteArray() << true << refusal;
            QTest::addRow("%s, no length", who) << token << lengthless << QByteArray() << false << refusal;
            QTest::addRow("%s, gzip inflating to 500 MB", who)
                << token << gzip << QByteArray::fromStdString(bomb) << false << refusal;
        }
    }
    void refusesEveryFramingOfAnOversizedBody()
    {
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, framing);
        QFETCH(QByteArray, body);
        QFETCH(bool, chunked);
        QFETCH(int, status);

        StandinServer server;
        server.setMaxBodyBytes(kLimit);
        QVERIFY(server.start());
        server.state().addToken(u"t"_s);

        const quelby::test::PeakMemory memory;
        RawClient client(server.port());
        QVERIFY(client.connected());
        const QByteArray head = "POST /api/menu HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token
            + "\r\nContent-Type: application/json\r\n" + framing + "\r\n";
        qint64 taken = 0;
        bool sent = false;
        const QByteArray statusLine = client.offer(head,
            body.isEmpty() ? blanks(kOffered, chunked ? asChunk : asIs)
                           : std::function<QByteArray()>([&body, &sent] {
                                 if (sent)
                                     return QByteArray();
                                 sent = true;
                                 return body;
                             }),
            taken);
        const qint64 riseMb = memory.riseMb();
        qInfo("%s: answered \"%s\" after %lld MB taken, stand-in memory +%lld MB", QTest::currentDataTag(),
            statusLine.constData(), taken / (1024 * 1024), riseMb);

        QCOMPARE(statusLine,
            "HTTP/1.1 " + QByteArray::number(status)
                + (status == 401 ? " Unauthorized" : " Payload Too Large"));
        QVERIFY2(riseMb < 48, qPrintable(u"+%1 MB"_s.arg(riseMb)));
        for (const auto &request : server.requests())
            QVERIFY(request.body.isEmpty());

        // The stand-in serves on.
        RawClient next(server.port());
        qint64 none = 0;
        QCOMPARE(next.offer(
                     "GET /app-data HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", [] { return QByteArray(); }, none),
            QByteArray("HTTP/1.1 200 OK"));
    }

    // Connections that send their request slowly, or not at all, hold a
    // worker each; the others are still answered at once.
    void slowClientsDoNotStarveTheOthers()
    {
        StandinServer server;
        QVERIFY(server.start());
        std::vector<std::unique_ptr<RawClient>> slow;
        for (int i = 0; i < 16; ++i) {
            slow.push_back(std::make_unique<RawClient>(server.port()));
            QVERIFY(slow.back()->send("POST /app-data HTTP/1.1\r\n"));
        }
        QNetworkAccessManager manager;
        QElapsedTimer took;
        took.start();
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(server.baseUrl() + u"/app-data"_s)));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(reply->isFinished() || done.wait(10000));
        qInfo("answered beside 16 slow clients in %lld ms", took.elapsed());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // The read time-out of a silent client is 5 s: far below it.
        QVERIFY2(took.elapsed() < 3000, qPrintable(QString::number(took.elapsed())));
        reply->deleteLater();
    }
};

QTEST_GUILESS_MAIN(TestStandinBodies)
#include "tst_standin_bodies.moc"

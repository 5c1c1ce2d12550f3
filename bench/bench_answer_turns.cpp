// The window thread's longest turn while the largest restaurant's settings
// download (200,000 customers, about 110 MB) is read, parsed and turned into
// records, beside its longest turn over the same time without any answer, in
// the same run. The goal: no turn over 50 ms with the answer. Each turn's
// length is given beside the window thread's own CPU time in it, which tells
// the program's work from waiting on a busy machine; by that CPU time, no
// turn of the download over 50 ms and no idle turn over a few ms.
#include "goal_line.h"
#include "helpers/release_aside.h"
#include "longest_turn.h"
#include "models/helpers/json.h"
#include "models/sync_settings.h"
#include "network/network.h"
#include "network/server_url.h"
#include "network/sync_api.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>
#include <QTimer>

#include <QCoroTask>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

constexpr int kClients = 200000;
constexpr qint64 kGoalMs = 50;
// An idle loop's turns cost the window thread next to nothing.
constexpr double kIdleGoalMs = 5;
// The turns after the download ends that are still its own.
constexpr qint64 kTailMs = 500;

// The settings answer of a restaurant with kClients customers of about 550
// bytes each.
QByteArray settingsAnswer()
{
    QByteArray body
        = "{\"status\":\"ok\",\"sync_date\":\"1700000000\",\"order_series\":\"A\",\"restaurant\":{"
          "\"id\":\"r1\",\"company_id\":\"c1\",\"uniq_name\":\"casa\",\"name\":\"Casa\","
          "\"description\":\"\",\"website\":\"\",\"currency\":\"EUR\",\"file_pdf\":\"\","
          "\"file_logo\":\"\",\"pos_type\":1,\"integration\":2,\"timezone\":\"Europe/Madrid\","
          "\"language\":\"es\",\"language_app\":\"es\",\"service_charge\":0,"
          "\"acc_restaurant_bank_id\":1,\"acc_restaurant_cash_id\":2,\"acc_restaurant_safe_id\":3,"
          "\"tax_id\":\"B1\"},\"clients\":[";
    body.reserve(kClients * 560);
    for (int i = 0; i < kClients; ++i) {
        if (i > 0)
            body += ',';
        const QByteArray n = QByteArray::number(i);
        body += "{\"id\":\"c-" + n + "\",\"restaurant_id\":\"r1\",\"first_name\":\"Maria " + n
            + "\",\"last_name\":\"Garcia Fernandez\",\"gender\":1,\"dob\":\"1980-01-01\",\"email\":\"maria"
            + n + "@example.com\",\"phone\":\"+34600" + n
            + "\",\"bonus\":1.5,\"bonus_account\":0,\"comment\":\"" + QByteArray(250, 'c')
            + "\",\"tax_id\":\"X" + n + "\",\"fiscal_name\":\"\",\"sync_date\":1700000000}";
    }
    body += "]}";
    return body;
}

// Answers every request on 127.0.0.1 with `body`, from a thread of its own.
class AnswerServer
{
public:
    explicit AnswerServer(QByteArray body)
        : _body(std::move(body))
    {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(_listener, reinterpret_cast<sockaddr *>(&address), length);
        ::listen(_listener, 4);
        ::getsockname(_listener, reinterpret_cast<sockaddr *>(&address), &length);
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { run(); });
    }
    ~AnswerServer()
    {
        _stop = true;
        _thread.join();
        ::close(_listener);
    }
    AnswerServer(const AnswerServer &) = delete;
    AnswerServer &operator=(const AnswerServer &) = delete;
    QString url() const { return u"http://127.0.0.1:%1"_s.arg(_port); }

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
            QByteArray head;
            char byte = 0;
            while (!_stop && !head.endsWith("\r\n\r\n") && ::recv(fd, &byte, 1, 0) == 1)
                head += byte;
            const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(_body.size()) + "\r\n\r\n";
            sendAll(fd, answer);
            sendAll(fd, _body);
            ::close(fd);
        }
    }
    void sendAll(int fd, const QByteArray &bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size() && !_stop) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }

    const QByteArray _body;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stop = false;
    std::thread _thread;
};

QCoro::Task<> download(std::optional<SyncSettings> &into, QString &failure, bool &done)
{
    try {
        QCoro::Task<SyncSettings> asking = SyncApi::syncPosSettings(u"r1"_s, u"d1"_s, true);
        into = co_await std::move(asking);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    done = true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray body = settingsAnswer();
    AnswerServer server(body);
    qputenv("QUELBY_SERVER_URL", server.url().toUtf8());
    qputenv("QUELBY_DIRECT_SERVER_URL", server.url().toUtf8());
    ServerUrl::reset();
    Network::setSessionTokenSource([] { return std::optional<QString>(u"bench-token"_s); });
    // A whole download of this size over loopback, however slow the machine.
    Network::setTimeoutSecond(std::chrono::milliseconds(10000));

    std::optional<SyncSettings> settings;
    QString failure;
    bool done = false;
    QElapsedTimer took;
    qint64 withAnswer = 0;
    double withAnswerCpu = 0;
    double withAnswerBusiest = 0;
    qint64 withAnswerEnded = 0;
    {
        const bench::LongestTurn turn;
        took.start();
        QCoro::Task<> running = download(settings, failure, done);
        bench::spin(&done, 0);
        // The download's own tail (its futures and their watchers, let go
        // in the turns that follow) is the download's, not the floor's.
        bench::spin(nullptr, kTailMs);
        withAnswer = turn.longest();
        withAnswerCpu = turn.longestCpuMs();
        withAnswerBusiest = turn.busiestCpuMs();
        withAnswerEnded = turn.longestEndedAt();
    }
    const qint64 length = took.elapsed();
    // The records go as the program lets a large value go: on a pool thread
    // (releaseAside), not in a turn of the window's. Freed here, their
    // hundreds of thousands of values would leave the allocator's deferred
    // tidying to whatever frees next on this thread, inside the floor.
    const qsizetype customers = settings ? settings->clients.size() : 0;
    releaseAside(std::move(settings));
    QThreadPool::globalInstance()->waitForDone();
    bench::spin(nullptr, kTailMs);
    qint64 without = 0;
    double withoutCpu = 0;
    double withoutBusiest = 0;
    qint64 withoutEnded = 0;
    {
        const bench::LongestTurn turn;
        bench::spin(nullptr, length);
        without = turn.longest();
        withoutCpu = turn.longestCpuMs();
        withoutBusiest = turn.busiestCpuMs();
        withoutEnded = turn.longestEndedAt();
    }
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "the download failed: %s\n", qPrintable(failure));
        return 1;
    }
    if (customers != kClients) {
        std::fprintf(stderr, "the download gave %lld customers of %d\n", qint64(customers), kClients);
        return 1;
    }
    std::printf("settings download of %d customers (%lld MB) in %lld ms: longest turn %lld ms (%.1f ms of it "
                "the window thread's own CPU; ended at %lld ms of the monotonic clock), busiest turn %.1f ms "
                "of CPU; without the answer: longest turn %lld ms (%.1f ms CPU; ended at %lld ms), busiest "
                "%.1f ms of CPU\n",
        kClients, qint64(body.size() >> 20), length, withAnswer, withAnswerCpu, withAnswerEnded,
        withAnswerBusiest, without, withoutCpu, withoutEnded, withoutBusiest);
    bench::printGoalLine({"longest window turn, settings download", double(withAnswer), double(without), "ms",
        "<= 50 ms", withAnswer <= kGoalMs});
    // The same by the window thread's own CPU time in one turn: what the
    // program itself spends there, however busy the machine is.
    bench::printGoalLine({"busiest window turn by its own CPU time, settings download", withAnswerBusiest,
        withoutBusiest, "ms", "<= 50 ms", withAnswerBusiest <= kGoalMs});
    bench::printGoalLine({"busiest window turn by its own CPU time, no answer (the floor)", withoutBusiest, 0,
        "ms", "<= 5 ms", withoutBusiest <= kIdleGoalMs});
    return 0;
}

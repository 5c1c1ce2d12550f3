// The window thread's longest turn while the largest restaurant's settings
// download (200,000 customers, about 110 MB) is read, parsed and turned into
// records, beside its longest turn over the same time without any answer, in
// the same run. The goal: no turn over 50 ms with the answer.
#include "goal_line.h"
#include "longest_turn.h"
#include "models/helpers/json.h"
#include "models/sync_settings.h"
#include "network/network.h"
#include "network/server_url.h"
#include "network/sync_api.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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

// Runs the event loop until `done` or for `ms` when no flag is given.
void spin(const bool *done, qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    while (done ? !*done : clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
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
    {
        const bench::LongestTurn turn;
        took.start();
        QCoro::Task<> running = download(settings, failure, done);
        spin(&done, 0);
        withAnswer = turn.longest();
    }
    const qint64 length = took.elapsed();
    settings.reset();
    qint64 without = 0;
    {
        const bench::LongestTurn turn;
        spin(nullptr, length);
        without = turn.longest();
    }
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "the download failed: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("settings download of %d customers (%lld MB) in %lld ms: longest turn %lld ms, "
                "%lld ms without the answer\n",
        kClients, qint64(body.size() >> 20), length, withAnswer, without);
    bench::printGoalLine({"longest window turn, settings download", double(withAnswer), double(without), "ms",
        "<= 50 ms", withAnswer <= kGoalMs});
    return 0;
}

#pragma once

#include "standin_state.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace httplib {
class Server;
class ContentReader;
struct Request;
struct Response;
} // namespace httplib

namespace quelby::standin {

// Where a held request waits until the test opens it.
class FaultGate
{
public:
    void open() { _open = true; }
    bool isOpen() const { return _open; }

private:
    std::atomic<bool> _open {false};
};

// What the server does with the requests for one path instead of (or on top
// of) its normal answer. Several may be combined, e.g. a delay with gzip.
struct Fault
{
    int delayMs = 0; // wait this long before answering
    bool timeOut = false; // never answer: the request waits until the server stops
    bool dropConnection = false; // close the connection without sending anything
    // Carry the request out as usual, then close the connection without
    // sending the answer: the server acted, the caller never hears of it.
    bool loseAnswer = false;
    int trickleMs = 0; // send the answer in small pieces spread over this time
    int status = 0; // answer this status and body instead of the path's own answer
    QByteArray body;
    QByteArray contentType = "text/plain; charset=UTF-8";
    bool gzip = false; // send the answer gzip-compressed
    bool brokenJson = false; // answer 200 with a body that is not valid JSON
    QByteArray location; // a Location header beside the status (redirects)
    int times = -1; // how many requests it applies to; -1 for every one
    // Hold the request, before it is carried out, until the gate opens (or
    // the server stops): a later request overtakes it.
    std::shared_ptr<FaultGate> gate;

    static Fault delay(int ms);
    static Fault timeout();
    static Fault drop();
    static Fault lostAnswer();
    static Fault trickle(int ms);
    static Fault answer(
        int status, const QByteArray &body, const QByteArray &contentType = "text/plain; charset=UTF-8");
    static Fault jsonAnswer(const QJsonObject &object, int status = 200);
    // A redirect of the given status (301, 302, 307 ...) to the address.
    static Fault redirect(int status, const QByteArray &location);
    static Fault gzipped();
    static Fault broken();
    Fault once() const;
};

// One request as the server received it.
struct RecordedRequest
{
    struct File
    {
        QString field;
        QString fileName;
        QString contentType;
        QByteArray content;
    };

    QString method;
    QString target; // as sent, still percent-encoded
    QString path; // decoded, without the query
    QString query; // without the "?"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QList<File> files;

    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// A certificate and its private key (PEM files) to serve over TLS with.
struct TlsIdentity
{
    QString certificateFile;
    QString keyFile;
};

// The stand-in server. It listens only on 127.0.0.1, answers every call of
// the terminal from its state in memory (loaded from the JSON fixtures
// compiled into it, ":/standin/fixtures/..."), checks the bearer token where
// the real server does, records the latest requests (bodies only of those
// that passed the token check), refuses bodies above a limit with 413,
// bodies of unknown callers with 401 and bodies of methods that carry none
// with 400 (before reading them, whatever their framing), and can be told per
// path to misbehave.
class StandinServer
{
public:
    // The largest request body accepted (a log upload of a busy week fits).
    static constexpr size_t kDefaultMaxBodyBytes = 32 * 1024 * 1024;
    // The history of requests keeps at most this many, and drops the oldest
    // bodies once they hold more than kMaxRecordedBytes in all.
    static constexpr qsizetype kMaxRecorded = 2000;
    static constexpr qsizetype kMaxRecordedBytes = 64 * 1024 * 1024;
    // Connections served at once, a thread each, started only when every
    // other is busy: clients that send slowly or keep an idle connection
    // open each hold one, and the others are still served at once beside a
    // hundred of them. More wait for a worker.
    static constexpr size_t kWorkers = 256;
    // The whole head of a request (its line and headers) must arrive within
    // this time, however its bytes trickle in: a terminal sends it at once.
    static constexpr std::chrono::milliseconds kDefaultRequestHeadTimeout {5000};
    // A request's whole body must arrive within this time after its head,
    // however its bytes trickle in, or the request fails and its worker is
    // free again (on the plain front, which the tests and terminals use).
    static constexpr std::chrono::milliseconds kDefaultRequestBodyTimeout {30000};
    // After a refusal with the body unread, what the client still sends is
    // read and dropped for at most this long and this much (more than the
    // socket buffers of a loopback connection hold in flight), so that the
    // refusal reaches it before the connection closes.
    static constexpr std::chrono::milliseconds kLingerTime {2000};
    static constexpr qint64 kLingerBytes = 16 * 1024 * 1024;

    explicit StandinServer(
        std::shared_ptr<StandinState> state = {}, const std::optional<TlsIdentity> &tls = {});
    ~StandinServer();
    StandinServer(const StandinServer &) = delete;
    StandinServer &operator=(const StandinServer &) = delete;

    // Starts listening on the port (0: any free port) in a thread of its own.
    bool start(int port = 0);
    void stop();
    // Serves in the calling thread until stop() is called from elsewhere.
    bool listenBlocking(int port);

    // Before start(): the body limit (413 above it).
    void setMaxBodyBytes(size_t bytes);
    // The time the head of each request has to arrive in whole.
    void setRequestHeadTimeout(std::chrono::milliseconds timeout);
    // The time the body of each request has to arrive in whole.
    void setRequestBodyTimeout(std::chrono::milliseconds timeout);
    // How many requests, and how many body bytes in all, the history keeps.
    void setHistoryLimits(qsizetype requests, qsizetype bytes);

    int port() const { return _port; }
    QString baseUrl() const;

    StandinState &state() { return *_state; }
    std::shared_ptr<StandinState> sharedState() const { return _state; }

    // Faults by path (without the query), for every method.
    void setFault(const QString &path, const Fault &fault);
    void clearFaults();

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QString &path) const;
    void clearRequests();

    // Paths the real server serves without a session.
    static bool isPublicPath(const QString &path);
    static QJsonObject fixture(const QString &name);

private:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json; charset=UTF-8";
        QByteArray location;
    };
    // One call as a route sees it.
    struct Call
    {
        const httplib::Request &request;
        QStringList params; // the path's variable segments, decoded
        std::optional<StandinAccounts::Account> caller; // none on public paths
        QJsonObject json() const; // the body as a JSON object, or a refusal 400
        const StandinAccounts::Account &account() const { return *caller; }
    };
    using Route = std::function<QJsonObject(const Call &)>;
    struct RouteEntry
    {
        std::string method;
        QStringList segments; // ":" stands for any one segment
        Route route;
    };

    void installRoutes();
    void on(const std::string &method, const QString &pattern, Route route);
    void serve(const httplib::Request &req, httplib::Response &res);
    // The refusal of a request whose body must not be read at all: from an
    // unknown caller, or announced above the limit. None when the body may
    // be read, counted as it arrives.
    std::optional<Answer> refusalBeforeBody(const httplib::Request &req) const;
    // On the plain front, once the head is in: answers that refusal, if any,
    // and gives its status (0: none).
    int refuseBeforeBody(const httplib::Request &req, httplib::Response &res);
    // Answers the refusal of a request whose body is left unread (in part
    // or whole), and ends the connection after it.
    void refuseUnread(const httplib::Request &req, httplib::Response &res, const Answer &answer);
    // Reads the body within the limit, then serves the request.
    void readAndServe(
        const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader);
    // The account of the request's token; none on public paths.
    std::optional<StandinAccounts::Account> callerOf(const httplib::Request &req) const;
    static Answer unauthorized();
    static Answer tooLarge();
    void dispatch(const httplib::Request &req, const std::optional<StandinAccounts::Account> &caller,
        Answer &answer) const;
    void send(httplib::Response &res, const Answer &answer, bool gzip, int trickleMs);
    std::optional<Fault> takeFault(const QString &path);
    void record(const httplib::Request &req, bool withBody);
    // A picture of the demo restaurants ("/auth/restaurant/:id/i/:name",
    // "/auth/menu/:id/i/:name"); false when the path asks for none.
    bool servePicture(const QString &path, Answer &answer) const;
    // Waits up to `ms` (forever when negative); false when the server stops meanwhile.
    bool pause(int ms);

    std::shared_ptr<StandinState> _state;
    std::unique_ptr<httplib::Server> _server;
    bool _tls = false;
    std::thread _thread;
    int _port = 0;
    std::atomic<size_t> _maxBodyBytes = kDefaultMaxBodyBytes;
    std::atomic<std::chrono::milliseconds> _headTimeout = kDefaultRequestHeadTimeout;
    std::atomic<std::chrono::milliseconds> _bodyTimeout = kDefaultRequestBodyTimeout;
    QList<RouteEntry> _routes;

    mutable std::mutex _mutex;
    QHash<QString, Fault> _faults;
    QList<RecordedRequest> _requests;
    qsizetype _recordedBytes = 0;
    qsizetype _maxRecorded = kMaxRecorded;
    qsizetype _maxRecordedBytes = kMaxRecordedBytes;

    std::mutex _stopMutex;
    std::condition_variable _stopped;
    bool _stopping = false;
};

} // namespace quelby::standin

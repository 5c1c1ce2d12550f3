#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace quelby::standin {

// What the server does with the requests for one path instead of (or on top
// of) its normal answer. Several may be combined, e.g. a delay with gzip.
struct Fault
{
    int delayMs = 0; // wait this long before answering
    bool timeOut = false; // never answer: the request waits until the server stops
    bool dropConnection = false; // close the connection without sending anything
    int trickleMs = 0; // send the answer in small pieces spread over this time
    int status = 0; // answer this status and body instead of the path's own answer
    QByteArray body;
    QByteArray contentType = "text/plain; charset=UTF-8";
    bool gzip = false; // send the answer gzip-compressed
    bool brokenJson = false; // answer 200 with a body that is not valid JSON
    int times = -1; // how many requests it applies to; -1 for every one

    static Fault delay(int ms);
    static Fault timeout();
    static Fault drop();
    static Fault trickle(int ms);
    static Fault answer(
        int status, const QByteArray &body, const QByteArray &contentType = "text/plain; charset=UTF-8");
    static Fault jsonAnswer(const QJsonObject &object, int status = 200);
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

// The server's own data, shared by the load-balanced and the direct host
// (both are fronts of one server).
class StandinState
{
public:
    void addToken(const QString &token);
    void removeToken(const QString &token);
    bool hasToken(const QString &token) const;

private:
    mutable std::mutex _mutex;
    QSet<QString> _tokens;
};

// A certificate and its private key (PEM files) to serve over TLS with.
struct TlsIdentity
{
    QString certificateFile;
    QString keyFile;
};

// The stand-in server. It listens only on 127.0.0.1, answers from JSON
// fixtures compiled into it (":/standin/fixtures/..."), checks the bearer
// token where the real server does, records every request, and can be told
// per path to misbehave.
class StandinServer
{
public:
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
    };
    using Handler = std::function<void(const httplib::Request &, Answer &)>;

    void installRoutes();
    void get(const std::string &pattern, Handler handler);
    void post(const std::string &pattern, Handler handler);
    void serve(const httplib::Request &req, httplib::Response &res, const Handler &handler);
    void send(httplib::Response &res, const Answer &answer, bool gzip, int trickleMs);
    std::optional<Fault> takeFault(const QString &path);
    void record(const httplib::Request &req);
    // Waits up to `ms` (forever when negative); false when the server stops meanwhile.
    bool pause(int ms);

    std::shared_ptr<StandinState> _state;
    std::unique_ptr<httplib::Server> _server;
    bool _tls = false;
    std::thread _thread;
    int _port = 0;

    mutable std::mutex _mutex;
    QHash<QString, Fault> _faults;
    QList<RecordedRequest> _requests;

    std::mutex _stopMutex;
    std::condition_variable _stopped;
    bool _stopping = false;
};

} // namespace quelby::standin

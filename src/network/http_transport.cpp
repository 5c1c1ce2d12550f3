#include "network/http_transport.h"

#include <QMetaObject>
#include <QObject>

#include <curl/curl.h>

#include <csignal>
#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <coroutine>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace quelby {

struct HttpTransfer::State
{
    explicit State(HttpRequest r)
        : request(std::move(r))
        , address(request.url.toEncoded())
    { }

    // Set at the start, then read by the transport's thread only.
    const HttpRequest request;
    const QByteArray address;

    // The transport's thread only, while the exchange runs.
    CURL *easy = nullptr;
    curl_slist *headerList = nullptr;
    qsizetype bodyAt = 0;
    QByteArray received;
    qsizetype headBytes = 0;
    bool bodyTooLarge = false;
    bool headTooLarge = false;
    QByteArray reason;
    QList<QPair<QByteArray, QByteArray>> headers;
    char errorText[CURL_ERROR_SIZE] = {};

    // Under the mutex.
    std::mutex mutex;
    bool ended = false;
    bool cancelled = false;
    HttpAnswer answer;
    QObject *resumer = nullptr; // lives in the awaiting thread, with the awaiting frame
    std::coroutine_handle<> waiting;
};

namespace {

using State = HttpTransfer::State;

size_t receiveBody(char *data, size_t size, size_t count, void *user)
{
    auto *state = static_cast<State *>(user);
    const size_t n = size * count;
    // Checked here, between two reads of the socket: nothing past the bound
    // is kept, and the exchange ends at once.
    if (state->received.size() + qsizetype(n) > state->request.maxBytes) {
        state->bodyTooLarge = true;
        return 0;
    }
    state->received.append(data, qsizetype(n));
    return n;
}

size_t receiveHeader(char *data, size_t size, size_t count, void *user)
{
    auto *state = static_cast<State *>(user);
    const size_t n = size * count;
    state->headBytes += qsizetype(n);
    if (state->headBytes > HttpTransfer::kMaxHeadBytes) {
        state->headTooLarge = true;
        return 0;
    }
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer (after an interim one): only its own head counts.
        state->headers.clear();
        const QList<QByteArray> parts = line.split(' ');
        state->reason
            = parts.size() > 2 ? line.mid(parts.at(0).size() + parts.at(1).size() + 2) : QByteArray();
        return n;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        state->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return n;
}

// Gives a body that may not be repeated: once, and with no way back, so
// that the transport cannot send it a second time by itself.
size_t giveBody(char *buffer, size_t size, size_t count, void *user)
{
    auto *state = static_cast<State *>(user);
    const qsizetype n
        = std::min<qsizetype>(qsizetype(size * count), state->request.body.size() - state->bodyAt);
    std::memcpy(buffer, state->request.body.constData() + state->bodyAt, size_t(n));
    state->bodyAt += n;
    return size_t(n);
}

// The libcurl engine: one thread, one multi handle (so one pool of
// connections for every exchange), woken for each new exchange and each
// cancellation.
class Engine
{
    // Resumes a frame whose exchange ended before it began to wait.
    friend class Awaiting;

public:
    static Engine &instance()
    {
        static Engine engine;
        return engine;
    }

    void submit(std::shared_ptr<State> state)
    {
        {
            const std::lock_guard lock(_mutex);
            _incoming.push_back(std::move(state));
        }
        curl_multi_wakeup(_multi);
    }

    void cancel(std::shared_ptr<State> state)
    {
        {
            const std::lock_guard lock(_mutex);
            _cancelling.push_back(std::move(state));
        }
        curl_multi_wakeup(_multi);
    }

    void setTrusted(QByteArray pem)
    {
        const std::lock_guard lock(_mutex);
        _trusted = std::move(pem);
    }

    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

private:
    Engine()
    {
        // Also sets up the TLS library, whose own clean-up at exit is thus
        // registered before this engine's: the thread ends first.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        _multi = curl_multi_init();
        _thread = std::thread([this] { run(); });
    }
    ~Engine()
    {
        {
            const std::lock_guard lock(_mutex);
            _stop = true;
        }
        curl_multi_wakeup(_multi);
        _thread.join();
        curl_multi_cleanup(_multi);
    }

    void run()
    {
        // A write to a connection the server has closed fails here, rather
        // than ending the process with SIGPIPE (the TLS library writes to the
        // socket itself).
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        for (;;) {
            std::vector<std::shared_ptr<State>> incoming;
            std::vector<std::shared_ptr<State>> cancelling;
            QByteArray trusted;
            bool stop = false;
            {
                const std::lock_guard lock(_mutex);
                incoming.swap(_incoming);
                cancelling.swap(_cancelling);
                trusted = _trusted;
                stop = _stop;
            }
            if (stop)
                break;
            for (std::shared_ptr<State> &state : incoming)
                begin(std::move(state), trusted);
            for (const std::shared_ptr<State> &state : cancelling) {
                if (state->easy && _active.count(state->easy))
                    end(state->easy, CURLE_ABORTED_BY_CALLBACK, true);
            }
            int running = 0;
            curl_multi_perform(_multi, &running);
            int left = 0;
            while (CURLMsg *message = curl_multi_info_read(_multi, &left)) {
                if (message->msg == CURLMSG_DONE)
                    end(message->easy_handle, message->data.result, false);
            }
            curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
        }
        // The process ends: whatever is still under way ends as cancelled.
        while (!_active.empty())
            end(_active.begin()->first, CURLE_ABORTED_BY_CALLBACK, true);
        const std::lock_guard lock(_mutex);
        for (const std::shared_ptr<State> &state : _incoming)
            settle(*state, cancelledAnswer());
        _incoming.clear();
    }

    static HttpAnswer cancelledAnswer()
    {
        HttpAnswer answer;
        answer.end = HttpAnswer::End::cancelled;
        answer.code = CURLE_ABORTED_BY_CALLBACK;
        answer.error = QStringLiteral("the request was cancelled");
        return answer;
    }

    void begin(std::shared_ptr<State> state, const QByteArray &trusted)
    {
        {
            const std::lock_guard lock(state->mutex);
            if (state->cancelled) {
                state->ended = true;
                state->answer = cancelledAnswer();
                notify(*state);
                return;
            }
        }
        CURL *easy = curl_easy_init();
        if (!easy) {
            HttpAnswer failed;
            failed.code = CURLE_OUT_OF_MEMORY;
            failed.error = QStringLiteral("the transport could not start the request");
            settle(*state, std::move(failed));
            return;
        }
        State &s = *state;
        const HttpRequest &request = s.request;
        s.easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, s.address.constData());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, s.errorText);
        // A redirect is never followed: it would carry the request (its
        // token, its body) to whatever host it names.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // No proxy, whatever the environment says: the server and the local
        // print service are reached directly, and a proxy named by a variable
        // of the environment would see every request and its token.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!trusted.isEmpty()) {
            curl_blob blob {const_cast<char *>(trusted.constData()), size_t(trusted.size()), CURL_BLOB_COPY};
            curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
        }
        // HTTP/1.1, one exchange per connection at a time: every bound and
        // every failure below is the one the tests see.
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        // An answer is kept as it was sent: a gzip answer is inflated by its
        // reader, within its bound, never here behind it.
        curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(std::max<qint64>(1, request.timeout.count())));
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receiveBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, state.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, receiveHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, state.get());

        for (const auto &[name, value] : request.headers)
            s.headerList = curl_slist_append(s.headerList, (name + ": " + value).constData());
        // The body follows the head at once, never after a wait for a
        // "continue" that a server may not send; and no header is sent that
        // the caller did not give.
        s.headerList = curl_slist_append(s.headerList, "Expect:");
        const bool accepts = std::any_of(request.headers.cbegin(), request.headers.cend(),
            [](const auto &header) { return header.first.compare("Accept", Qt::CaseInsensitive) == 0; });
        if (!accepts)
            s.headerList = curl_slist_append(s.headerList, "Accept:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, s.headerList);

        const bool withBody
            = request.method == HttpRequest::Method::post || request.method == HttpRequest::Method::put;
        if (withBody) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            if (request.bodyRepeatable) {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
            } else {
                // No seek function: a body given once cannot be given again.
                curl_easy_setopt(easy, CURLOPT_READFUNCTION, giveBody);
                curl_easy_setopt(easy, CURLOPT_READDATA, state.get());
            }
            if (request.method == HttpRequest::Method::put)
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            if (request.method == HttpRequest::Method::delete_)
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
        }
        _active.emplace(easy, std::move(state));
        curl_multi_add_handle(_multi, easy);
    }

    // Ends an exchange of this engine with its result.
    void end(CURL *easy, CURLcode result, bool cancelled)
    {
        const auto found = _active.find(easy);
        if (found == _active.end())
            return;
        std::shared_ptr<State> state = std::move(found->second);
        _active.erase(found);
        State &s = *state;
        HttpAnswer answer;
        answer.code = result;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t uploaded = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
        answer.status = int(status);
        answer.bodyBytesGiven = std::max<qint64>(s.bodyAt, qint64(uploaded));
        if (cancelled) {
            answer = cancelledAnswer();
            answer.bodyBytesGiven = std::max<qint64>(s.bodyAt, qint64(uploaded));
        } else if (result == CURLE_OK) {
            answer.end = HttpAnswer::End::answered;
            answer.reason = std::move(s.reason);
            answer.headers = std::move(s.headers);
            answer.body = std::move(s.received);
        } else if (s.headTooLarge) {
            answer.end = HttpAnswer::End::failed;
            answer.error = QStringLiteral("the answer's head is longer than %1 bytes")
                               .arg(HttpTransfer::kMaxHeadBytes);
        } else if (s.bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            answer.end = HttpAnswer::End::tooLarge;
            answer.error = QStringLiteral("the answer is longer than %1 bytes").arg(s.request.maxBytes);
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            answer.end = HttpAnswer::End::timedOut;
            answer.error = QString::fromUtf8(curl_easy_strerror(result));
        } else {
            answer.end = HttpAnswer::End::failed;
            answer.error = QString::fromUtf8(s.errorText[0] ? s.errorText : curl_easy_strerror(result));
        }
        curl_multi_remove_handle(_multi, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(s.headerList);
        s.headerList = nullptr;
        s.easy = nullptr;
        s.received.clear();
        settle(s, std::move(answer));
    }

    static void settle(State &state, HttpAnswer answer)
    {
        const std::lock_guard lock(state.mutex);
        if (state.ended)
            return;
        state.ended = true;
        state.answer = std::move(answer);
        notify(state);
    }

    // Resumes the awaiting frame on its own thread, if it still waits. Under
    // the state's mutex: the frame cannot go meanwhile.
    static void notify(State &state)
    {
        if (!state.resumer)
            return;
        QMetaObject::invokeMethod(
            state.resumer, [waiting = state.waiting] { waiting.resume(); }, Qt::QueuedConnection);
        state.resumer = nullptr;
    }

    CURLM *_multi = nullptr;
    std::thread _thread;
    std::mutex _mutex;
    std::vector<std::shared_ptr<State>> _incoming;
    std::vector<std::shared_ptr<State>> _cancelling;
    QByteArray _trusted;
    bool _stop = false;
    std::unordered_map<CURL *, std::shared_ptr<State>> _active; // the engine's thread only
};

// The awaiting side of one exchange, in the awaiting frame: should the frame
// be destroyed before the end, the exchange is cancelled and nothing resumes
// what is gone.
class Awaiting
{
public:
    explicit Awaiting(std::shared_ptr<State> state)
        : _state(std::move(state))
    { }
    ~Awaiting()
    {
        bool ended = false;
        {
            const std::lock_guard lock(_state->mutex);
            _state->resumer = nullptr;
            _state->waiting = {};
            ended = _state->ended;
            if (!ended)
                _state->cancelled = true;
        }
        if (!ended)
            Engine::instance().cancel(_state);
        // _resumer goes last, with any resumption posted to it.
    }
    Awaiting(const Awaiting &) = delete;
    Awaiting &operator=(const Awaiting &) = delete;

    // What the frame awaits: the end of the exchange.
    struct Ending
    {
        Awaiting &of;
        // An answer always arrives through the event loop, even one that
        // ended before the frame got here (a refusal on loopback takes less
        // than a millisecond): the caller that started the request (a
        // screen's constructor, a test changing a setting) runs to its end
        // before the answer is acted on, as it did when answers came from
        // Qt's own transport.
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> waiting)
        {
            const std::lock_guard lock(of._state->mutex);
            of._state->resumer = &of._resumer;
            of._state->waiting = waiting;
            if (of._state->ended)
                Engine::notify(*of._state);
        }
        HttpAnswer await_resume()
        {
            const std::lock_guard lock(of._state->mutex);
            return std::move(of._state->answer);
        }
    };
    Ending ending() { return Ending {*this}; }

private:
    std::shared_ptr<State> _state;
    QObject _resumer;
};

bool isOneOf(int code, std::initializer_list<CURLcode> codes)
{
    return std::find(codes.begin(), codes.end(), CURLcode(code)) != codes.end();
}

} // namespace

bool HttpAnswer::neverConnected() const
{
    // Nothing was sent: no connection, or one whose handshake failed before
    // a byte of the request went through it.
    return end == End::failed
        && isOneOf(code,
            {CURLE_COULDNT_CONNECT, CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_RESOLVE_PROXY,
                CURLE_SSL_CONNECT_ERROR, CURLE_PEER_FAILED_VERIFICATION, CURLE_SSL_CACERT_BADFILE,
                CURLE_SSL_CERTPROBLEM, CURLE_SSL_CIPHER, CURLE_SSL_PINNEDPUBKEYNOTMATCH,
                CURLE_SSL_INVALIDCERTSTATUS, CURLE_UNSUPPORTED_PROTOCOL});
}

bool HttpAnswer::isSocketError() const
{
    return end == End::failed
        && (neverConnected()
            || isOneOf(code,
                {CURLE_SEND_ERROR, CURLE_RECV_ERROR, CURLE_GOT_NOTHING, CURLE_PARTIAL_FILE,
                    // Closed before the answer, and the body could not be sent again.
                    CURLE_SEND_FAIL_REWIND, CURLE_HTTP2, CURLE_HTTP2_STREAM}));
}

HttpTransfer::HttpTransfer(std::shared_ptr<State> state)
    : _state(std::move(state))
{ }

std::shared_ptr<HttpTransfer> HttpTransfer::start(HttpRequest request)
{
    auto state = std::make_shared<State>(std::move(request));
    Engine::instance().submit(state);
    return std::make_shared<HttpTransfer>(std::move(state));
}

QCoro::Task<HttpAnswer> HttpTransfer::finish(std::shared_ptr<HttpTransfer> transfer)
{
    Awaiting awaiting(transfer->_state);
    co_return co_await awaiting.ending();
}

QCoro::Task<HttpAnswer> HttpTransfer::exchange(HttpRequest request)
{
    QCoro::Task<HttpAnswer> finishing = finish(start(std::move(request)));
    co_return co_await std::move(finishing);
}

void HttpTransfer::cancel()
{
    {
        const std::lock_guard lock(_state->mutex);
        if (_state->ended || _state->cancelled)
            return;
        _state->cancelled = true;
    }
    Engine::instance().cancel(_state);
}

void HttpTransfer::setTrustedCertificates(QByteArray pem)
{
    Engine::instance().setTrusted(std::move(pem));
}

void TransferSet::add(const std::shared_ptr<HttpTransfer> &transfer)
{
    std::erase_if(_transfers, [](const std::weak_ptr<HttpTransfer> &t) { return t.expired(); });
    _transfers.push_back(transfer);
}

void TransferSet::cancelAll()
{
    for (const std::weak_ptr<HttpTransfer> &held : std::exchange(_transfers, {})) {
        if (const std::shared_ptr<HttpTransfer> transfer = held.lock())
            transfer->cancel();
    }
}

} // namespace quelby

#include "network/bounded_read.h"

#include <QElapsedTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <coroutine>
#include <memory>
#include <utility>

namespace quelby {

namespace {

// How often the reader looks for bytes when no signal tells it: a post's
// reply in Qt 6.4 may hold its bytes for seconds without readyRead.
constexpr std::chrono::milliseconds kPollInterval {10};
// The longest one turn of reading may hold the window's thread.
constexpr qint64 kSliceMs = 4;
// The most one read takes from the reply at once.
constexpr qint64 kPieceBytes = 1024 * 1024;
// From this size on, the pieces of a body are joined on a worker thread.
constexpr qsizetype kJoinOffThreadBytes = 4 * 1024 * 1024;

// The state of one read. It lives in the reading coroutine's frame, and so do
// its timers and connections: nothing of it outlives the read, whatever
// happens to the reply.
class Reader
{
public:
    Reader(QNetworkReply *reply, qsizetype maxBytes, std::chrono::milliseconds timeout)
        : _reply(reply)
        , _maxBytes(maxBytes)
        , _links(std::make_unique<QObject>())
    {
        bindReadBuffer();
        QObject *links = _links.get();
        // The transport's thread takes the read buffer's size only once the
        // exchange has started; one set before that is lost for a post, whose
        // start is queued, and the whole answer is then read in as fast as it
        // comes. A request without a body has started here; one with a body
        // is bound by the body itself as it is sent (see the network layer).
        // It is set again at each step of the exchange besides.
        QObject::connect(reply, &QNetworkReply::socketStartedConnecting, links, [this] { bindReadBuffer(); });
        QObject::connect(reply, &QNetworkReply::requestSent, links, [this] { bindReadBuffer(); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, links, [this] {
            bindReadBuffer();
            drain(true);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, links, [this] { drain(true); });
        QObject::connect(reply, &QNetworkReply::finished, links, [this] {
            drain(false);
            end(BoundedRead::End::finished);
        });
        QObject::connect(reply, &QObject::destroyed, links, [this] { end(BoundedRead::End::gone); });
        _deadline.setSingleShot(true);
        QObject::connect(&_deadline, &QTimer::timeout, links, [this] { end(BoundedRead::End::timedOut); });
        QObject::connect(&_poll, &QTimer::timeout, links, [this] {
            if (++_ticks <= 3)
                bindReadBuffer();
            drain(true);
        });
        _deadline.start(timeout);
        _poll.start(kPollInterval);
        if (reply->isFinished()) {
            drain(false);
            end(BoundedRead::End::finished);
        }
    }

    // Awaits the read's end.
    struct Ending
    {
        Reader &reader;
        bool await_ready() const noexcept { return reader._ended; }
        void await_suspend(std::coroutine_handle<> waiting) { reader._waiting = waiting; }
        void await_resume() const noexcept { }
    };
    Ending ending() { return Ending {*this}; }

    // How the read ended.
    BoundedRead::End endedAs() const { return _end; }

    // What arrived, as it was read: the body of announced length, or the
    // pieces of one without.
    struct Parts
    {
        QByteArray body;
        QList<QByteArray> pieces;
        qsizetype size = 0;
    };
    Parts takeParts()
    {
        Parts parts {std::move(_body), std::move(_pieces), _size};
        _body.clear();
        _pieces.clear();
        return parts;
    }

private:
    void bindReadBuffer()
    {
        if (_reply)
            _reply->setReadBufferSize(kReadBufferBytes);
    }

    // Takes what has arrived; with `sliced`, only for a few milliseconds,
    // the rest at the next signal or tick.
    void drain(bool sliced)
    {
        if (_ended || !_reply)
            return;
        const QVariant announced = _reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > _maxBytes) {
            end(BoundedRead::End::tooLarge);
            return;
        }
        // A body of known length is made once, not grown piece by piece.
        if (_size == 0 && _body.capacity() == 0 && announced.isValid() && announced.toLongLong() > 0)
            _body.reserve(announced.toLongLong());
        QElapsedTimer slice;
        slice.start();
        for (;;) {
            const qint64 available = _reply->bytesAvailable();
            if (available <= 0)
                return;
            if (_size + available > _maxBytes) {
                end(BoundedRead::End::tooLarge);
                return;
            }
            const qint64 wanted = std::min(available, kPieceBytes);
            if (_pieces.isEmpty() && _body.capacity() - _body.size() >= wanted) {
                // Announced: read straight into the body made for it.
                const qsizetype at = _body.size();
                _body.resize(at + wanted);
                const qint64 n = std::max<qint64>(0, _reply->read(_body.data() + at, wanted));
                _body.resize(at + n);
                _size += n;
            } else {
                QByteArray piece = _reply->read(wanted);
                _size += piece.size();
                _pieces.append(std::move(piece));
            }
            if (sliced && slice.elapsed() >= kSliceMs)
                return;
        }
    }

    void end(BoundedRead::End how)
    {
        if (_ended)
            return;
        _ended = true;
        _end = how;
        _deadline.stop();
        _poll.stop();
        // Nothing the reply does from here on reaches this reader.
        _links.reset();
        if (how == BoundedRead::End::tooLarge || how == BoundedRead::End::timedOut) {
            // Up to the bound of what was read is freed on a worker: giving
            // back a few hundred megabytes takes longer than a frame.
            if (_size >= kJoinOffThreadBytes) {
                QThreadPool::globalInstance()->start(
                    [body = std::exchange(_body, {}), pieces = std::exchange(_pieces, {})] {});
            }
            _body.clear();
            _pieces.clear();
            // At once, even from inside the reply's own signal: whatever the
            // transport has queued meanwhile would be taken in first.
            if (_reply)
                _reply->abort();
        }
        if (_waiting) {
            // Never from inside the reply's signal or its destructor: the
            // reader's caller may delete the reply, or be deleted with it.
            QMetaObject::invokeMethod(
                &_resumer, [waiting = _waiting] { waiting.resume(); }, Qt::QueuedConnection);
        }
    }

    QPointer<QNetworkReply> _reply;
    const qsizetype _maxBytes;
    QObject _resumer; // a queued resumption dies with the frame
    std::unique_ptr<QObject> _links; // the context of every connection
    QTimer _deadline;
    QTimer _poll;
    int _ticks = 0;
    QByteArray _body; // the body of announced length
    QList<QByteArray> _pieces; // or the pieces of one without
    qsizetype _size = 0;
    bool _ended = false;
    BoundedRead::End _end = BoundedRead::End::finished;
    std::coroutine_handle<> _waiting;
};

// The parts of a body as one.
QByteArray joined(Reader::Parts parts)
{
    if (parts.pieces.isEmpty())
        return std::move(parts.body);
    if (parts.pieces.size() == 1 && parts.body.isEmpty())
        return std::move(parts.pieces.front());
    QByteArray body;
    body.reserve(parts.size);
    body += parts.body;
    parts.body.clear();
    for (QByteArray &piece : parts.pieces) {
        body += piece;
        piece.clear();
    }
    return body;
}

} // namespace

QCoro::Task<BoundedRead> readBounded(
    QNetworkReply *reply, qsizetype maxBytes, std::chrono::milliseconds timeout)
{
    Reader reader(reply, maxBytes, timeout);
    co_await reader.ending();
    BoundedRead read;
    read.end = reader.endedAs();
    if (read.end != BoundedRead::End::finished)
        co_return read;
    Reader::Parts parts = reader.takeParts();
    if (parts.pieces.size() <= 1 || parts.size < kJoinOffThreadBytes) {
        read.body = joined(std::move(parts));
        co_return read;
    }
    // Copying tens of megabytes into one piece takes the window's thread
    // longer than a frame: it is done on a worker.
    // The body comes back by pointer and is moved out: a copy left in the
    // future's result would keep it shared, and the parser that takes it
    // over would then copy it instead of giving its pages back.
    QFuture<std::shared_ptr<QByteArray>> joining = QtConcurrent::run([parts = std::move(parts)]() mutable {
        return std::make_shared<QByteArray>(joined(std::move(parts)));
    });
    const std::shared_ptr<QByteArray> body = co_await joining;
    read.body = std::move(*body);
    co_return read;
}

ReplyOwner::~ReplyOwner()
{
    if (_reply)
        _reply->deleteLater();
}

QCoro::Task<BoundedFetch> fetchBounded(QNetworkAccessManager &client, QNetworkRequest request,
    qsizetype maxBytes, std::chrono::milliseconds timeout)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The transport inflates nothing behind the bound: an answer comes as sent.
    request.setRawHeader("Accept-Encoding", "identity");
    const ReplyOwner owner(client.get(request));
    QCoro::Task<BoundedRead> reading = readBounded(owner.get(), maxBytes, timeout);
    BoundedRead read = co_await std::move(reading);
    BoundedFetch fetched;
    fetched.end = read.end;
    fetched.body = std::move(read.body);
    if (QNetworkReply *reply = owner.get()) {
        fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        fetched.error = reply->error();
    }
    co_return fetched;
}

} // namespace quelby

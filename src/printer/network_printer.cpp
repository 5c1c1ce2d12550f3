#include "printer/network_printer.h"

#include "helpers/completion.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"

#include <QCoroTimer>
#include <QScopeGuard>
#include <QTimer>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#if defined(Q_OS_LINUX)
#include <linux/sockios.h>
#endif

#include <algorithm>
#include <cerrno>
#include <optional>

#include <memory>

namespace quelby {

namespace {

using namespace std::chrono;

// Resumes the awaiting job when any of the socket's events arrives, or when
// `timeout` has passed.
class SocketWait
{
public:
    SocketWait(QTcpSocket *socket, milliseconds timeout)
        : _completion(Completion::create())
    {
        auto *completion = _completion.get();
        const auto wake = [completion] { completion->complete(); };
        QObject::connect(socket, &QTcpSocket::connected, completion, wake);
        QObject::connect(socket, &QTcpSocket::disconnected, completion, wake);
        QObject::connect(socket, &QTcpSocket::errorOccurred, completion, wake);
        QObject::connect(socket, &QTcpSocket::bytesWritten, completion, wake);
        QObject::connect(socket, &QTcpSocket::stateChanged, completion, wake);
        _timer.setSingleShot(true);
        QObject::connect(&_timer, &QTimer::timeout, completion, [this, completion] {
            _timedOut = true;
            completion->complete();
        });
        _timer.start(timeout);
    }

    QCoro::Task<> wait() { return Completion::wait(_completion); }
    bool timedOut() const { return _timedOut; }

private:
    std::shared_ptr<Completion> _completion;
    QTimer _timer;
    bool _timedOut = false;
};

// Bytes the system still holds for the connection: written but not yet
// acknowledged by the printer. Nothing when it cannot be told.
std::optional<qint64> kernelUnsent(qintptr descriptor)
{
    int queued = 0;
#if defined(Q_OS_LINUX)
    if (::ioctl(int(descriptor), SIOCOUTQ, &queued) != 0)
        return std::nullopt;
#elif defined(Q_OS_MACOS)
    socklen_t length = sizeof queued;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_NWRITE, &queued, &length) != 0)
        return std::nullopt;
#else
    Q_UNUSED(descriptor);
    return std::nullopt;
#endif
    return qint64(queued);
}

// False when the printer reset the connection or it broke: the socket holds
// an error, or a look at what came in finds one. A printer that only closed
// its side after taking the document is no fault.
bool connectionSound(qintptr descriptor)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return false;
    char byte = 0;
    const ssize_t peeked = ::recv(int(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked >= 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

// Ends the job with the error code.
[[noreturn]] void fail(const QString &code)
{
    throw PrintException(code);
}

} // namespace

QByteArray NetworkPrinter::prefix()
{
    return QByteArray("\x1B\x40\x1C\x2E", 4);
}

bool NetworkPrinter::isBusy() const
{
    return std::any_of(
        _sockets.cbegin(), _sockets.cend(), [](const auto &socket) { return !socket.isNull(); });
}

QCoro::Task<> NetworkPrinter::send(
    PrinterSettings printer, QByteArray document, milliseconds delay, PrintJobPtr job)
{
    if (printer.printerWifi.isEmpty())
        fail(QStringLiteral("no_printer_chosen"));

    const auto socket = std::make_shared<QTcpSocket>();
    const QPointer<QTcpSocket> own(socket.get());
    _sockets.append(own);
    const auto release = qScopeGuard([this, &job, own] {
        job->released();
        _sockets.removeAll(own);
        _sockets.removeAll(QPointer<QTcpSocket>());
    });
    // Status bytes a printer sends are read and dropped: unread data would
    // make the final close a reset, which can throw away the document's end.
    QObject::connect(
        socket.get(), &QTcpSocket::readyRead, socket.get(), [raw = socket.get()] { raw->readAll(); });

    const QString host = printer.printerWifi;
    // A port from the settings outside the TCP range would wrap to another
    // port of the printer's host: nothing is sent anywhere.
    if (printer.printerWifiPort < 1 || printer.printerWifiPort > 65535) {
        loge(QStringLiteral(
            "printReceiptWifi connect failed %1:%2 (delay %3): Error. Printer connection timeout")
                 .arg(host)
                 .arg(printer.printerWifiPort)
                 .arg(delay.count()));
        fail(QStringLiteral("connection_failed"));
    }
    const auto port = quint16(printer.printerWifiPort);
    socket->connectToHost(host, port);
    // A cancel of this job closes this connection only; jobs running beside
    // it keep theirs. A job cancelled before it got here ends at once.
    job->holds([own] {
        logd(QStringLiteral("PrintReceiptHelper _networkPrinter disconnect"));
        if (own)
            own->abort();
    });
    const auto connectBy = steady_clock::now() + _timing.connect;
    while (socket->state() != QAbstractSocket::ConnectedState
        && socket->state() != QAbstractSocket::UnconnectedState && steady_clock::now() < connectBy) {
        SocketWait wait(socket.get(), duration_cast<milliseconds>(connectBy - steady_clock::now()));
        co_await wait.wait();
    }
    if (socket->state() != QAbstractSocket::ConnectedState) {
        loge(QStringLiteral(
                 "printReceiptWifi connect failed %1:%2 (delay %3): Error. Printer connection timeout")
                 .arg(host)
                 .arg(port)
                 .arg(delay.count()),
            socket->errorString());
        socket->abort();
        fail(QStringLiteral("connection_failed"));
    }

    // A second descriptor of the connection, so that its counts can still be
    // read once Qt has closed its own: a printer that closes its side or
    // resets right after taking the last byte ends Qt's socket at once.
    int watched = ::dup(int(socket->socketDescriptor()));
    const auto closeWatched = qScopeGuard([&watched] {
        if (watched >= 0)
            ::close(watched);
    });
    // Bytes Qt handed to the system; what Qt still held when the connection
    // ended never left.
    qint64 handed = 0;
    QObject::connect(
        socket.get(), &QTcpSocket::bytesWritten, socket.get(), [&handed](qint64 n) { handed += n; });

    const QByteArray out = prefix() + document;
    if (watched < 0 || socket->write(out) != out.size()) {
        loge(QStringLiteral("printReceiptWifi writeBytes failed"), socket->errorString());
        socket->abort();
        fail(QStringLiteral("print_failed"));
    }

    // The job is done only when the printer has acknowledged every byte: Qt
    // hands the bytes to the system, whose own count of unacknowledged bytes
    // then decides, whatever the printer does with the connection after
    // that. The stall guard runs on progress: it restarts each time the
    // printer takes more, and ends a job whose printer stopped reading.
    const auto unsentOf = [&]() -> std::optional<qint64> {
        const std::optional<qint64> queued = kernelUnsent(watched);
        if (!queued)
            return std::nullopt;
        return (out.size() - handed) + *queued;
    };
    // The most the printer is known to have taken. A reset empties the
    // system's queue, so a later look can only overstate it, never hide it.
    qint64 acknowledged = 0;
    const auto noteAcknowledged = [&](std::optional<qint64> unsent) {
        acknowledged = unsent ? std::max(acknowledged, out.size() - *unsent) : std::max(acknowledged, handed);
    };
    const auto failed = [&](const QString &why) {
        const std::optional<qint64> unsent = unsentOf();
        noteAcknowledged(unsent);
        loge(QStringLiteral("printReceiptWifi writeBytes failed"),
            QStringLiteral("%1; %2 of %3 bytes unsent, %4 acknowledged")
                .arg(why, unsent ? QString::number(*unsent) : QStringLiteral("?"))
                .arg(out.size())
                .arg(acknowledged));
        // Once given up, nothing more may reach the printer: a normal close
        // would let the system go on delivering what it still holds, so the
        // connection is reset instead. The reset takes the last descriptor,
        // so the duplicate goes first.
        const int own = int(socket->socketDescriptor());
        const linger reset {1, 0};
        if (own >= 0) {
            ::close(watched);
            watched = -1;
            ::setsockopt(own, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        } else if (watched >= 0) {
            ::setsockopt(watched, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(watched);
            watched = -1;
        }
        socket->abort();
        // A printer that took any byte of the document may print what it
        // took: that is no failure to send again blindly.
        fail(acknowledged > prefix().size() ? QStringLiteral("print_unconfirmed")
                                            : QStringLiteral("print_failed"));
    };
    qint64 unsent = out.size();
    auto stallBy = steady_clock::now() + _timing.stall;
    for (;;) {
        const std::optional<qint64> now = unsentOf();
        if (!now)
            failed(QStringLiteral("the unsent count cannot be read"));
        if (*now == 0)
            break;
        if (socket->state() != QAbstractSocket::ConnectedState || !connectionSound(watched))
            failed(QStringLiteral("the printer closed or reset the connection: ") + socket->errorString());
        noteAcknowledged(now);
        if (*now < unsent) {
            unsent = *now;
            stallBy = steady_clock::now() + _timing.stall;
        }
        const auto left = duration_cast<milliseconds>(stallBy - steady_clock::now());
        if (left <= 0ms)
            failed(QStringLiteral("the printer took nothing for %1 ms").arg(_timing.stall.count()));
        // The system's queue drains without any event: look again shortly,
        // or at once when the socket reports something.
        SocketWait wait(socket.get(), std::min(left, _timing.poll));
        co_await wait.wait();
    }
    if (socket->state() != QAbstractSocket::ConnectedState)
        co_return; // the printer had every byte before it went: the job is done

    // Every byte is with the printer: end the sending side and close. Status
    // bytes it sent are read first, so that the close is no reset.
    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    socket->readAll();
    socket->close();
}

QCoro::Task<> NetworkPrinter::disconnect(milliseconds delay)
{
    if (!isBusy())
        co_return;
    logd(QStringLiteral("PrintReceiptHelper _networkPrinter disconnect"));
    // The jobs running now: by the end of the delay the next job may have
    // its own connection, which it must keep.
    const QList<QPointer<QTcpSocket>> cancelled = _sockets;
    co_await QCoro::sleepFor(delay);
    for (const QPointer<QTcpSocket> &socket : cancelled) {
        if (socket)
            socket->abort();
    }
}

} // namespace quelby

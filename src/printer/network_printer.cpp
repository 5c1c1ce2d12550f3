#include "printer/network_printer.h"

#include "helpers/completion.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"

#include <QCoroTimer>
#include <QTimer>

#include <sys/socket.h>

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

QCoro::Task<> NetworkPrinter::send(PrinterSettings printer, QByteArray document, milliseconds delay)
{
    if (printer.printerWifi.isEmpty())
        fail(QStringLiteral("no_printer_chosen"));

    const auto socket = std::make_shared<QTcpSocket>();
    _socket = socket.get();
    // Status bytes a printer sends are read and dropped: unread data would
    // make the final close a reset, which can throw away the document's end.
    QObject::connect(
        socket.get(), &QTcpSocket::readyRead, socket.get(), [raw = socket.get()] { raw->readAll(); });

    const QString host = printer.printerWifi;
    const auto port = quint16(printer.printerWifiPort);
    socket->connectToHost(host, port);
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

    const QByteArray out = prefix() + document;
    if (socket->write(out) != out.size()) {
        loge(QStringLiteral("printReceiptWifi writeBytes failed"), socket->errorString());
        socket->abort();
        fail(QStringLiteral("print_failed"));
    }
    // Every byte goes to the printer before the connection closes.
    while (socket->bytesToWrite() > 0) {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            loge(QStringLiteral("printReceiptWifi writeBytes failed"),
                QStringLiteral("connection closed with %1 of %2 bytes unsent: %3")
                    .arg(socket->bytesToWrite())
                    .arg(out.size())
                    .arg(socket->errorString()));
            fail(QStringLiteral("print_failed"));
        }
        SocketWait wait(socket.get(), _timing.stall);
        co_await wait.wait();
        if (wait.timedOut()) {
            loge(QStringLiteral("printReceiptWifi writeBytes failed"),
                QStringLiteral("the printer took nothing for %1 ms; %2 of %3 bytes unsent")
                    .arg(_timing.stall.count())
                    .arg(socket->bytesToWrite())
                    .arg(out.size()));
            socket->abort();
            fail(QStringLiteral("print_failed"));
        }
    }

    // Graceful close: end the sending side, so the system still delivers
    // what it holds, and give the printer time to close its own side.
    if (socket->state() == QAbstractSocket::ConnectedState) {
        ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        const auto until = steady_clock::now() + _timing.close;
        while (socket->state() == QAbstractSocket::ConnectedState && steady_clock::now() < until) {
            SocketWait wait(socket.get(), duration_cast<milliseconds>(until - steady_clock::now()));
            co_await wait.wait();
            if (wait.timedOut())
                break;
        }
        socket->readAll();
        socket->close();
    }

    co_await QCoro::sleepFor(delay);
    if (_socket == socket.get())
        _socket.clear();
}

QCoro::Task<> NetworkPrinter::disconnect(milliseconds delay)
{
    if (_socket.isNull())
        co_return;
    logd(QStringLiteral("PrintReceiptHelper _networkPrinter disconnect"));
    co_await QCoro::sleepFor(delay);
    if (!_socket.isNull())
        _socket->abort();
    _socket.clear();
}

} // namespace quelby

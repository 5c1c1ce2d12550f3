/*
 * Searches a network for hosts that accept a TCP connection on one port. `start` checks its input
 * and queues the first probe. A probe ends by connecting, by a socket error or by time-out, and
 * `probed` then queues the next one until the host number passes the last; an error that is more
 * than an absent host ends the run in `socketFailed`. Queued steps carry the run number they were
 * made in and do nothing once `_run` has moved on, and socket handlers ignore a socket that is no
 * longer `_socket`.
 */
#include "printer/port_sweep.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

bool isSubnet(const QString &subnet)
{
    const QStringList parts = subnet.split(u'.');
    if (parts.size() != 3)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || part.size() > 3 || value < 0 || value > 255)
            return false;
    }
    return true;
}

} // namespace

PortSweep::PortSweep(QObject *parent)
    : QObject(parent)
    , _timeout(new QTimer(this))
{
    _timeout->setSingleShot(true);
    _timeout->setInterval(kProbeTimeout);
    connect(_timeout, &QTimer::timeout, this, [this] { probed(false); });
}

PortSweep::~PortSweep()
{
    // The socket is a child that QObject's destructor would delete after this class's members are
    // gone, so its signals are cut here first.
    dropSocket();
}

QString PortSweep::sweepAddress(const QString &localAddress)
{
    const QString configured = qEnvironmentVariable("QUELBY_PRINTER_SWEEP_ADDRESS").trimmed();
    QHostAddress parsed;
    // A host name or an IPv6 address in the variable is ignored, and the local address is used.
    if (!configured.isEmpty() && parsed.setAddress(configured)
        && parsed.protocol() == QAbstractSocket::IPv4Protocol)
        return parsed.toString();
    return localAddress;
}

void PortSweep::start(const QString &subnet, qint64 port)
{
    cancel();
    // Taken after `cancel` has bumped the counter, so steps queued by the earlier run no longer
    // match.
    const quint64 run = _run;
    _running = true;
    QString error;
    if (port < 1 || port > 65535)
        error = u"Incorrect port"_s;
    else if (!isSubnet(subnet))
        error = u"Incorrect subnet"_s;
    if (!error.isEmpty()) {
        // Reported from the event loop, like every other outcome, so the
        // caller has connected and set its state before it arrives.
        QTimer::singleShot(0, this, [this, run, error] {
            if (run != _run)
                return;
            _running = false;
            emit failed(error);
            if (run == _run)
                emit finished();
        });
        return;
    }
    _subnet = subnet;
    _port = quint16(port);
    _host = 0;
    QTimer::singleShot(0, this, [this, run] {
        if (run == _run)
            probeNext();
    });
}

void PortSweep::cancel()
{
    ++_run;
    _running = false;
    _timeout->stop();
    dropSocket();
}

void PortSweep::probeNext()
{
    ++_host;
    // `_host` starts at 0 and is raised first: the first probe goes to .1, and 256 ends the sweep.
    if (_host > kLastHost) {
        end();
        return;
    }
    auto *socket = new QTcpSocket(this);
    _socket = socket;
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        if (socket == _socket)
            probed(true);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        if (socket == _socket)
            socketFailed();
    });
    _timeout->start();
    socket->connectToHost(_subnet + u'.' + QString::number(_host), _port);
}

void PortSweep::probed(bool open)
{
    _timeout->stop();
    dropSocket();
    const quint64 run = _run;
    if (open) {
        emit found(_subnet + u'.' + QString::number(_host));
        // The listener may have cancelled or restarted the sweep.
        if (run != _run)
            return;
    }
    QTimer::singleShot(0, this, [this, run] {
        if (run == _run)
            probeNext();
    });
}

void PortSweep::socketFailed()
{
    // Both are read before `dropSocket` clears `_socket`.
    const QAbstractSocket::SocketError error = _socket->error();
    const QString text = _socket->errorString();
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::SocketAccessError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::SocketAddressNotAvailableError:
    case QAbstractSocket::RemoteHostClosedError:
        probed(false);
        return;
    case QAbstractSocket::NetworkError:
        // A host that is down or unreachable is just not there; a network
        // that cannot be reached at all ends the search.
        if (!text.contains(u"Network unreachable"_s, Qt::CaseInsensitive)) {
            probed(false);
            return;
        }
        break;
    default:
        break;
    }
    _timeout->stop();
    dropSocket();
    const quint64 run = _run;
    // Cleared before the signal, so a listener may start a new sweep from `failed`; the run number
    // then differs and the old run sends no `finished`.
    _running = false;
    emit failed(text);
    if (run == _run)
        emit finished();
}

void PortSweep::end()
{
    _running = false;
    emit finished();
}

void PortSweep::dropSocket()
{
    if (QTcpSocket *socket = _socket) {
        // Forgotten and disconnected before `abort`, so that closing reports nothing back.
        // Deletion is deferred because this can run inside one of the socket's own signals.
        _socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace quelby

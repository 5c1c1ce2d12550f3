#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

class QTcpSocket;
class QTimer;

namespace quelby {

// The printer search of the local network: probes subnet.1 to subnet.255 on
// one TCP port, one host at a time and in ascending order, and reports each
// host whose port opens within the probe time-out. Nothing is sent: the
// connection is dropped as soon as it opens. Refused, unreachable or silent
// hosts just count as not found; any other socket error ends the sweep with
// `failed`. The caller decides which network is swept (the subnet it
// passes), so tests point it at loopback.
class PortSweep : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kProbeTimeout {400};
    static constexpr int kLastHost = 255;

    explicit PortSweep(QObject *parent = nullptr);
    ~PortSweep() override;

    // `subnet` is the first three dotted parts of an IPv4 address. A port
    // outside 1 to 65535 (never narrowed to 16 bits) or a subnet that is not
    // three numbers ends the sweep at once with `failed`, no host probed.
    // Starting again cancels the sweep that runs.
    void start(const QString &subnet, qint64 port);
    // The address whose network the printer search sweeps: the environment
    // variable QUELBY_PRINTER_SWEEP_ADDRESS when it holds an IPv4 address (a
    // stand-in printer on 127.0.0.1), else `localAddress`.
    static QString sweepAddress(const QString &localAddress);
    // Stops at once; nothing more is reported, not even `finished`.
    void cancel();
    bool isRunning() const { return _running; }

signals:
    void found(const QString &address);
    // Ends the sweep; `finished` follows.
    void failed(const QString &error);
    void finished();

private:
    void probeNext();
    void probed(bool open);
    void socketFailed();
    void end();
    void dropSocket();

    QString _subnet;
    quint16 _port = 0;
    int _host = 0;
    bool _running = false;
    // Bumped by every start and cancel, so a late report of an earlier run
    // is dropped.
    quint64 _run = 0;
    QPointer<QTcpSocket> _socket;
    QTimer *_timeout;
};

} // namespace quelby

/*
 * Prints documents on a paired classic Bluetooth printer over a serial connection. The channel
 * class wraps Qt's event-driven socket in awaitable calls, each wait bounded by a time-out; the
 * printer class above it checks the pairing, registers the job's cancel action, then connects,
 * sends the document in pieces and closes. All jobs share one channel, and a running count tells
 * which job started last. Details of a failure go to the log, while the caller of send() gets a
 * PrintException with one of two short codes.
 */
#include "printer/bluetooth_printer.h"

#include "helpers/completion.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"

#include <QBluetoothAddress>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QCoroTimer>
#include <QScopeGuard>
#include <QTimer>

#include <stdexcept>

namespace quelby {

namespace {

using namespace std::chrono;

// Longest wait for a connection or for written bytes to be sent.
constexpr milliseconds kChannelTimeout {10000};

// The system's classic Bluetooth: the serial port profile over RFCOMM.
class QtBluetoothChannel final : public BluetoothChannel
{
public:
    QCoro::Task<bool> isPaired(QString address) override
    {
        // Without a usable adapter the pairing cannot be known, so this throws instead of
        // answering false; send() reports both as "connection_failed".
        QBluetoothLocalDevice local;
        if (!local.isValid())
            throw std::runtime_error("no Bluetooth adapter");
        const QBluetoothAddress device(address);
        // Addresses are compared as written: the system writes them in
        // capitals, and a differently written address is another device.
        if (device.isNull() || device.toString() != address)
            co_return false;
        // Paired and authorized-paired devices both count.
        co_return local.pairingStatus(device) != QBluetoothLocalDevice::Unpaired;
    }

    bool adapterOn() const override
    {
        QBluetoothLocalDevice local;
        return local.isValid() && local.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
    }

    QCoro::Task<bool> open(QString address) override
    {
        close();
        _socket = std::make_unique<QBluetoothSocket>(QBluetoothServiceInfo::RfcommProtocol);
        _socket->connectToService(
            QBluetoothAddress(address), QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
        // The result is not needed: after a time-out the socket is still looking up or connecting,
        // so the state test below gives false. That test also covers a close() during the wait,
        // which leaves no socket.
        co_await until([this] {
            return _socket->state() != QBluetoothSocket::SocketState::ConnectingState
                && _socket->state() != QBluetoothSocket::SocketState::ServiceLookupState;
        });
        co_return _socket && _socket->state() == QBluetoothSocket::SocketState::ConnectedState;
    }

    QCoro::Task<> write(QByteArray bytes) override
    {
        // A partly accepted piece counts as refused, since the rest of it would be missing from
        // the receipt.
        if (!isOpen() || _socket->write(bytes) != bytes.size())
            throw std::runtime_error("Bluetooth write refused");
        // The condition also ends the wait when the connection drops, as the bytes would then
        // never leave. True therefore does not prove that they were sent, and the connection is
        // tested again below.
        const bool sent = co_await until([this] { return !isOpen() || _socket->bytesToWrite() == 0; });
        if (!sent || !isOpen())
            throw std::runtime_error("Bluetooth write not sent");
    }

    bool isOpen() const override
    {
        return _socket && _socket->state() == QBluetoothSocket::SocketState::ConnectedState;
    }

    void close() override
    {
        // abort() drops the connection at once and discards unsent bytes, so a caller that wants
        // its data out must wait for write() first.
        if (_socket)
            _socket->abort();
        _socket.reset();
    }

private:
    // Waits for the socket's events until `done` holds; false after the
    // time-out.
    template <class Done> QCoro::Task<bool> until(Done done)
    {
        // One deadline for the whole wait: it is set before the loop, so a run of socket events
        // cannot push it back.
        const auto by = steady_clock::now() + kChannelTimeout;
        while (_socket && !done()) {
            if (steady_clock::now() >= by)
                co_return false;
            // Each round waits on a fresh completion, woken by a state change, an error, written
            // bytes or the timer, and then tests the condition again. The completion is also the
            // context object of the connections, so they end when it is destroyed.
            auto completion = Completion::create();
            auto *raw = completion.get();
            const auto wake = [raw] { raw->complete(); };
            QObject::connect(_socket.get(), &QBluetoothSocket::stateChanged, raw, wake);
            QObject::connect(_socket.get(), &QBluetoothSocket::errorOccurred, raw, wake);
            QObject::connect(_socket.get(), &QBluetoothSocket::bytesWritten, raw, wake);
            QTimer::singleShot(duration_cast<milliseconds>(by - steady_clock::now()), raw, wake);
            co_await Completion::wait(completion);
        }
        // Also reached when close() removed the socket during the wait, so callers must check the
        // socket themselves.
        co_return true;
    }

    // Null while closed; open() makes a new one each time.
    std::unique_ptr<QBluetoothSocket> _socket;
};

} // namespace

BluetoothPrinter::BluetoothPrinter()
    : BluetoothPrinter(std::make_unique<QtBluetoothChannel>(), Timing {})
{ }

// Takes ownership of the channel, which must not be null: the methods use it without a test.
BluetoothPrinter::BluetoothPrinter(std::unique_ptr<BluetoothChannel> channel, Timing timing)
    : _channel(std::move(channel))
    , _timing(timing)
{ }

BluetoothPrinter::~BluetoothPrinter() = default;

// The delay parameter is not used; the pauses come from the timing given at construction. The
// pairing is checked before the job takes a number, so an unpaired address leaves a running job's
// claim on the channel as it was.
QCoro::Task<> BluetoothPrinter::send(
    PrinterSettings printer, QByteArray document, milliseconds, PrintJobPtr job)
{
    bool paired = false;
    try {
        paired = co_await _channel->isPaired(printer.printerBluetoothAddress);
    } catch (const std::exception &e) {
        loge(QStringLiteral("scanBondedDevices error"), e);
        throw PrintException(QStringLiteral("connection_failed"));
    }
    if (!paired) {
        loge(QStringLiteral("scanBondedDevices bonded device not found"));
        loge(QStringLiteral("scanBondedDevices error"), QStringLiteral("bonded device not found"));
        throw PrintException(QStringLiteral("connection_failed"));
    }
    // The channel serves one job at a time, and the next job takes it over:
    // a cancel of this job closes it only while this job holds it.
    const quint64 mine = ++_jobs;
    // If this is job 1 and job 2 has started since, the count is 2 and this callback leaves the
    // channel alone.
    job->holds([this, mine] {
        if (_jobs == mine)
            _channel->close();
    });
    // Runs on every way out from here, exceptions included.
    const auto release = qScopeGuard([&job] { job->released(); });
    // The job may have been cancelled during the pairing check, before there was a callback to act
    // on it.
    if (job->isCancelled())
        throw PrintException(QStringLiteral("print_failed"));
    try {
        co_await print(printer.printerBluetoothAddress, document);
    } catch (const std::exception &e) {
        loge(QStringLiteral("printReceiptBluetooth error"), e);
        _channel->close();
        throw PrintException(QStringLiteral("print_failed"));
    }
    logd(QStringLiteral("printReceiptBluetooth result: printed"));
}

QCoro::Task<> BluetoothPrinter::print(QString address, QByteArray document)
{
    _channel->close();
    if (!_channel->adapterOn()) {
        loge(QStringLiteral("printReceiptBluetooth failed"), QStringLiteral("Bluetooth is off"));
        throw std::runtime_error("Bluetooth is off");
    }
    if (!co_await _channel->open(address)) {
        _channel->close();
        loge(QStringLiteral("printReceiptBluetooth failed"), QStringLiteral("not connected"));
        throw std::runtime_error("Bluetooth connection not established");
    }
    // 120 bytes go out as 50, 50 and 20, as mid() shortens the last piece. The pause follows each
    // piece, the last one too; with the default timing that makes 150 ms of pauses before the
    // hold. An empty document still connects and holds, but writes nothing.
    for (qsizetype at = 0; at < document.size(); at += kPieceBytes) {
        co_await _channel->write(document.mid(at, kPieceBytes));
        co_await QCoro::sleepFor(_timing.pause);
    }
    // write() only knows that the socket's buffer is empty, not that the printer has finished, and
    // close() cuts the connection at once. Without this wait the end of a receipt could be lost.
    co_await QCoro::sleepFor(_timing.hold);
    _channel->close();
}

// The delay is ignored here too. Only an established connection is closed, so calling this with
// none open does nothing.
QCoro::Task<> BluetoothPrinter::disconnect(milliseconds)
{
    if (!_channel->isOpen())
        co_return;
    logd(QStringLiteral("PrintReceiptHelper _classicPrinterManager disconnect"));
    _channel->close();
}

} // namespace quelby
